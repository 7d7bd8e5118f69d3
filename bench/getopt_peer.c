/* The peer of the start-up comparison: a C program that reads the same three options with
 * the C library's getopt_long_only and prints them one per line. bench/CMakeLists.txt builds
 * it with spanimport's own flags and link, so that the two programs' costs compare like for
 * like. Its grammar and diagnostics are getopt's, not spanimport's. */
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    static const struct option options[] = {{"file", required_argument, NULL, 'f'},
                                            {"columnStart", required_argument, NULL, 's'},
                                            {"columnEnd", required_argument, NULL, 'e'},
                                            {NULL, 0, NULL, 0}};
    const char* file = "";
    long long column_start = 0;
    long long column_end = 1;
    int option = 0;
    while ((option = getopt_long_only(argc, argv, "", options, NULL)) != -1) {
        switch (option) {
            case 'f': file = optarg; break;
            case 's': column_start = strtoll(optarg, NULL, 0); break;
            case 'e': column_end = strtoll(optarg, NULL, 0); break;
            default: return 2;
        }
    }
    printf("%s\n%lld\n%lld\n", file, column_start, column_end);
    return 0;
}

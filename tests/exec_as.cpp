// exec_as NAME PROGRAM [ARGUMENT...]: starts PROGRAM with NAME as its argv[0], the
// arguments after it and no environment, writing nothing itself: a tracer starts a program
// with its path as argv[0], and this stands between them to give it another. A shell would
// do it too, but may write to the program's streams (a locale it cannot set, a BASH_ENV).
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 127;
    char* const program = argv[2];
    argv[2] = argv[1];
    char* empty_environment[] = {nullptr};
    execve(program, argv + 2, empty_environment);
    return 127;
}

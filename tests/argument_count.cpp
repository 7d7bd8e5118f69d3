// argument_count: exits with its argc, so that a test sees whether this kernel starts a
// program given an empty argument vector with none (0), or with an empty argv[0] (1), as
// Linux does from 5.18 on.
int main(int argc, char** /*argv*/) { return argc; }

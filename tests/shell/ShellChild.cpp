// A small program for the tests of starting programs:
//   shell_child args A B ...   prints each argument as "[A]" on a line of its own
//   shell_child exit N         ends with exit code N
//   shell_child sleep MS       sleeps MS milliseconds, then ends with 0
//   shell_child cwd            prints the current folder
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    if (std::strcmp(argv[1], "args") == 0) {
        for (int i = 2; i < argc; ++i)
            std::printf("[%s]\n", argv[i]);
        return 0;
    }
    if (std::strcmp(argv[1], "exit") == 0 && argc > 2)
        return std::atoi(argv[2]);
    if (std::strcmp(argv[1], "sleep") == 0 && argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (std::strcmp(argv[1], "cwd") == 0) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            std::printf("%s\n", buffer);
        return 0;
    }
    return 101;
}

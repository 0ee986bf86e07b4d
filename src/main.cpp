// Entry point: reads the command line, sets the data directory and hands over to the shell.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/shell.h"

int main(int argc, char** argv)
{
    const char* dataDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("heshuan %s\n", HESHUAN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (std::strncmp(argv[i], "--data=", 7) == 0) {
            dataDir = argv[i] + 7;
        } else {
            std::fprintf(stderr, "usage: %s [--data DIR] [--version]\n", argv[0]);
            return 2;
        }
    }
    InitDataDirectories(dataDir);
    return WinMain(1, 0, "", 0);
}

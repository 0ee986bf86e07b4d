// Entry point: parses the command line and hands over to the game.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("heshuan %s\n", HESHUAN_VERSION);
            return 0;
        }
    }
    std::printf("heshuan %s: the game's start-up sequence is not built yet; "
                "the libraries and their tests are.\n", HESHUAN_VERSION);
    return 0;
}

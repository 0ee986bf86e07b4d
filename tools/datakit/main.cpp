// Builds the free data set: heshuan-datakit OUTDIR
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    std::printf("heshuan-datakit: no data file writers are built yet\n");
    return 0;
}

// Builds the free data set: heshuan-datakit OUTDIR [--sources DIR]
// DIR is the folder of the data-set sources (the source tree's data/ by default).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/free_data_set.h"

int main(int argc, char** argv)
{
    std::string outDir;
    std::string sourceDir = HESHUAN_SOURCE_DIR "/data";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sources") == 0 && i + 1 < argc) {
            sourceDir = argv[++i];
        } else if (outDir.empty() && argv[i][0] != '-') {
            outDir = argv[i];
        } else {
            outDir.clear();
            break;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: %s OUTDIR [--sources DIR]\n", argv[0]);
        return 2;
    }
    std::vector<DataFileImage> files;
    std::string error;
    if (!BuildFreeDataSet(sourceDir, &files, &error) || !WriteDataFiles(outDir, files, &error)) {
        std::fprintf(stderr, "heshuan-datakit: %s\n", error.c_str());
        return 1;
    }
    size_t total = 0;
    for (const DataFileImage& file : files) total += file.bytes.size();
    std::printf("heshuan-datakit: %zu data files (%zu bytes) in %s\n", files.size(), total, outDir.c_str());
    return 0;
}

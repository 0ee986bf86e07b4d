// Builds the free data set: heshuan-datakit OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "datakit/message_asm.h"

namespace {

bool Report(const char* file, const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "heshuan-datakit: %s\n", e.c_str());
    if (errors.empty()) std::printf("heshuan-datakit: wrote %s\n", file);
    return errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string data = std::string(HESHUAN_SOURCE_DIR) + "/data";
    bool ok = true;
    std::vector<std::string> errors;
    WriteMessageFile(data + "/messages", out + "/MESSAGE.HN", &errors);
    ok = Report("MESSAGE.HN", errors) && ok;
    return ok ? 0 : 1;
}

// Fuzz target: the 8-colour compressed picture decoder.
#include "picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length)
{
    std::vector<uint8_t> pixels;
    FuzzPicture p;
    if (!SplitFuzzInput(input, length, pixels, p)) return 0;
    DecodePicture8Colour(p.target, p.x, p.y, p.w, p.h, p.data, p.size, p.ringWidth);
    return 0;
}

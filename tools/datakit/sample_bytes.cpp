/*
 * Fills a buffer of n bytes from a seed in one of three styles, for feeding codecs. Two styles
 * append a byte at a time; the mixed one lets a small xorshift generator pick whole pieces, some
 * copied from what the buffer already holds, and trims the end.
 */
#include "datakit/sample_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

class SampleRandom {
public:
    explicit SampleRandom(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t m_state;
};

// MakeSampleBytes measures these with strlen, so none may hold a zero byte. The 0x1B phrases are
// split in two literals because the hex escape would otherwise swallow the letters after it as
// digits.
const char* const PHRASES[] = {
    "the river rises in spring ",
    "grain stores of the eastern city ",
    "soldiers 12000 ",
    "gold 350 ",
    "\xB3\xC7\xB3\xD8",
    "\xB1\xF8\xC1\xA6",
    "\xBD\xF0\xC7\xAE",
    "\x1B"
    "CA",
    "\x1B"
    "CF",
    "\r\n",
};

}  // namespace

std::vector<uint8_t> MakeSampleBytes(SampleKind kind, size_t n, uint32_t seed)
{
    SampleRandom random(seed);
    std::vector<uint8_t> out;
    out.reserve(n);
    if (kind == SampleKind::RANDOM) {
        while (out.size() < n) out.push_back(static_cast<uint8_t>(random.Next() >> 24));
        return out;
    }
    if (kind == SampleKind::REPETITIVE) {
        const uint8_t pattern[] = {7, 7, 7, 1, 2, 3, 250};
        while (out.size() < n) out.push_back(pattern[out.size() % sizeof pattern]);
        return out;
    }
    while (out.size() < n) {
        uint32_t pick = random.Below(10);
        if (pick < 5) {
            const char* phrase = PHRASES[random.Below(sizeof PHRASES / sizeof PHRASES[0])];
            out.insert(out.end(), phrase, phrase + std::strlen(phrase));
        } else if (pick < 7) {
            out.insert(out.end(), 4 + random.Below(120), static_cast<uint8_t>(random.Below(16)));
        } else if (pick < 8) {
            for (uint32_t k = 8 + random.Below(60); k > 0; --k)
                out.push_back(static_cast<uint8_t>(random.Next() >> 24));
        } else if (!out.empty()) {
            // A near-copy of an earlier stretch, as picture rows and repeated records give.
            size_t length = std::min<size_t>(out.size(), 16 + random.Below(300));
            // The copied stretch lies wholly in the bytes already there: 100 bytes and a length of
            // 40 give 0..60.
            size_t from = random.Below(static_cast<uint32_t>(out.size() - length + 1));
            for (size_t k = 0; k < length; ++k) {
                uint8_t b = out[from + k];
                out.push_back(random.Below(40) == 0 ? static_cast<uint8_t>(b + 1) : b);
            }
        }
    }
    // The last piece may run past n.
    out.resize(n);
    return out;
}

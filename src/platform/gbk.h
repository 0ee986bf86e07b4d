#pragma once
// The game's texts are GBK bytes at run time while the sources are UTF-8. A text is written
// as "..."_gbk: the UTF-8 literal is converted through iconv the first time that expression
// runs, and the GBK bytes are kept for the rest of the run (the pointer stays valid until exit).

#include <cstddef>
#include "host/gbk_text.h"

// A string literal carried as a template argument, so that each literal gets its own storage.
template <std::size_t N>
struct FixedString {
    char chars[N]{};
    constexpr FixedString(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i) {
            chars[i] = text[i];
        }
    }
    constexpr std::size_t Length() const { return N - 1; }
};

// Converts one literal and keeps the result for good; a character without a GBK form becomes '?'.
const char* InternGbkLiteral(const char* utf8, std::size_t length);

template <FixedString S>
const char* operator""_gbk()
{
    static const char* const converted = InternGbkLiteral(S.chars, S.Length());
    return converted;
}

#pragma once
// Whole-text conversions between UTF-8 and GBK through iconv, for the backends (window titles,
// typed text), the literals of the game and the tests and tools. A character that has no form in
// the other encoding, or a malformed byte, becomes one '?', and the rest of the text is still
// converted.

#include <string>
#include <string_view>

std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

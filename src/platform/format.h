#pragma once
// The game's own printf engine. It walks a format and hands every produced byte, one at a time,
// to a character sink, so GBK pairs and the text-stream codes pass through unchanged.
//
// Conversions: d i u o x X c s, with the flags space # + - 0 and "=" (centre), a width and a
// precision (digits or "*"), and one ignored size letter (F N h l). An unknown conversion letter
// writes nothing and takes no argument.
//
// Arguments are a typed list: each is a 32-bit number or a text. A conversion that finds no
// argument, or one of the other kind, gets 0 or an empty text.

#include "platform/support.h"

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

// Receives the produced bytes (only the low byte of c matters).
struct CharSink {
    void (*put)(void* context, int c);
    void* context;
    void Put(int c) const { put(context, c); }
};

// A sink that calls f(c); f must outlive the sink.
template <typename F>
CharSink MakeCharSink(F& f)
{
    return CharSink{[](void* context, int c) { (*static_cast<F*>(context))(c); }, &f};
}

// One argument of a format. Integers of every width are taken as their low 32 bits.
class FormatArg {
public:
    constexpr FormatArg() = default;
    template <typename T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) constexpr FormatArg(T v)
        : isText_(false), number_(static_cast<u32>(v))
    {}
    constexpr FormatArg(const char* text) : isText_(true), text_(text) {}
    constexpr FormatArg(std::nullptr_t) : isText_(true) {}
    FormatArg(const unsigned char* text) : FormatArg(reinterpret_cast<const char*>(text)) {}

    u32 Number() const { return isText_ ? 0 : number_; }
    const char* Text() const { return isText_ && text_ != nullptr ? text_ : ""; }

private:
    bool isText_ = false;
    u32 number_ = 0;
    const char* text_ = nullptr;
};

using FormatArgList = std::span<const FormatArg>;

template <typename... A>
concept FormatArgs = (std::is_constructible_v<FormatArg, const A&> && ...);

template <typename... A>
requires FormatArgs<A...> std::array<FormatArg, sizeof...(A)> MakeFormatArgs(const A&... args)
{
    return {FormatArg(args)...};
}

// Returns the number of bytes handed to the sink.
i32 FormatToSink(const CharSink& sink, const char* format, FormatArgList args);

// The sink of FormatString: stores at the cursor it is given as context and advances it.
void AppendToFormatBuffer(void* cursor, int c);

// Formats into buffer and terminates it; the buffer must hold the whole result. Returns the
// number of bytes written before the terminator.
i32 FormatString(char* buffer, const char* format, FormatArgList args);

// Formats into a buffer of capacity bytes (terminator included). What does not fit is cut, never
// in the middle of a double-byte character. Returns the number of bytes stored before the
// terminator; with capacity 0 nothing is stored.
i32 FormatStringBounded(char* buffer, std::size_t capacity, const char* format, FormatArgList args);

template <typename... A>
requires FormatArgs<A...> i32 FormatToSink(const CharSink& sink, const char* format, const A&... args)
{
    return FormatToSink(sink, format, FormatArgList(MakeFormatArgs(args...)));
}

template <typename... A>
requires FormatArgs<A...> i32 FormatString(char* buffer, const char* format, const A&... args)
{
    return FormatString(buffer, format, FormatArgList(MakeFormatArgs(args...)));
}

template <typename... A>
requires FormatArgs<A...> i32 FormatStringBounded(char* buffer, std::size_t capacity, const char* format,
                                                  const A&... args)
{
    return FormatStringBounded(buffer, capacity, format, FormatArgList(MakeFormatArgs(args...)));
}

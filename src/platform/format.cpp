/*
 * Walks a printf-style format once and pushes each produced byte into a CharSink, so one engine
 * serves plain buffers, bounded buffers and other sinks. FormatToSink builds a short-lived Engine
 * whose loop copies plain text and hands each conversion to a parser, which takes arguments in
 * order and passes them to the number or text writer. All output goes through one method that also
 * counts it. FormatString and FormatStringBounded supply sinks that move a cursor, then add the
 * terminator themselves, because the engine does not send one.
 */
#include "platform/format.h"

#include <cstring>

namespace {

constexpr u8 FLAG_LEFT = 0x01;
constexpr u8 FLAG_PLUS = 0x02;
constexpr u8 FLAG_ZERO = 0x04;
constexpr u8 FLAG_SPACE = 0x08;
constexpr u8 FLAG_ALTERNATE = 0x10;
// The next two have no format character: Conversion sets them to tell Number about the "x" of a
// "0x" prefix and about a negative value.
constexpr u8 FLAG_PREFIX_LETTER = 0x20;
constexpr u8 FLAG_MINUS = 0x40;
constexpr u8 FLAG_CENTRE = 0x80;

// Good for one run only, since the argument index and the byte count are not reset. It refers to
// the sink and the arguments without copying them, so both must live until Run returns.
class Engine {
public:
    Engine(const CharSink& sink, FormatArgList args) : sink_(sink), args_(args) {}

    i32 Run(const char* format)
    {
        const char* p = format;
        while (*p != 0) {
            if (*p != '%') {
                Put(*p++);
                continue;
            }
            ++p;
            if (*p == '%') {
                Put(*p++);
                continue;
            }
            p = Conversion(p);
            if (p == nullptr) {
                break;  // the format ended inside a conversion
            }
        }
        return count_;
    }

private:
    void Put(int c)
    {
        sink_.Put(c & 0xFF);
        ++count_;
    }

    void PutRepeated(int c, i32 n)
    {
        for (i32 i = 0; i < n; ++i) {
            Put(c);
        }
    }

    // Past the end of the list this returns a shared default argument, which reads as 0 or as an
    // empty text, and the index stays where it is.
    const FormatArg& NextArg()
    {
        static const FormatArg missing;
        return next_ < args_.size() ? args_[next_++] : missing;
    }

    // Reads decimal digits or "*"; the value saturates instead of overflowing.
    i32 ReadCount(const char*& p)
    {
        if (*p == '*') {
            ++p;
            // A "*" takes its argument before the value does: "%*.*s" uses up width, precision and
            // text in that order. A negative width simply yields no padding.
            return static_cast<i32>(NextArg().Number());
        }
        i64 value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
            if (value > 0x7FFFFFFF) {
                value = 0x7FFFFFFF;
            }
        }
        return static_cast<i32>(value);
    }

    // p is just behind the "%"; returns the position behind the conversion letter, or null when
    // the format ends first.
    const char* Conversion(const char* p)
    {
        u8 flags = 0;
        for (;; ++p) {
            if (*p == ' ') {
                flags |= FLAG_SPACE;
            } else if (*p == '#') {
                flags |= FLAG_ALTERNATE;
            } else if (*p == '+') {
                flags |= FLAG_PLUS;
            } else if (*p == '-') {
                flags |= FLAG_LEFT;
            } else if (*p == '0') {
                flags |= FLAG_ZERO;
            } else if (*p == '=') {
                flags |= FLAG_CENTRE;
            } else {
                break;
            }
        }
        // Zeros are only filled in for right-aligned output, so "-" and "=" cancel "0".
        if (flags & (FLAG_LEFT | FLAG_CENTRE)) {
            flags &= u8(~FLAG_ZERO);
        }
        if (flags & FLAG_PLUS) {
            flags &= u8(~FLAG_SPACE);
        }
        i32 width = ReadCount(p);
        i32 precision = 0;
        if (*p == '.') {
            ++p;
            precision = ReadCount(p);
        }
        if (precision < 0) {
            precision = 0;
        }
        if (*p == 'F' || *p == 'N' || *p == 'h' || *p == 'l') {
            ++p;
        }
        char letter = *p;
        if (letter == 0) {
            return nullptr;
        }
        ++p;
        switch (letter) {
            case 'd':
            case 'i': {
                flags &= u8(~FLAG_ALTERNATE);
                i32 v = static_cast<i32>(NextArg().Number());
                u32 magnitude = static_cast<u32>(v);
                if (v < 0) {
                    // Negating as unsigned also works for the lowest value: -2147483648 becomes
                    // the magnitude 2147483648, which has no positive i32.
                    magnitude = 0u - magnitude;
                    flags = u8((flags & ~FLAG_PLUS) | FLAG_MINUS);
                }
                Number(magnitude, 10, false, flags, width, precision);
                break;
            }
            case 'u': Number(NextArg().Number(), 10, false, u8(flags & ~FLAG_ALTERNATE), width, precision); break;
            case 'o':
                Number(NextArg().Number(), 8, false, u8(flags & ~(FLAG_PLUS | FLAG_SPACE)), width, precision);
                break;
            case 'x':
            case 'X': {
                flags &= u8(~(FLAG_PLUS | FLAG_SPACE));
                if (flags & FLAG_ALTERNATE) {
                    flags |= FLAG_PREFIX_LETTER;
                }
                Number(NextArg().Number(), 16, letter == 'X', flags, width, precision);
                break;
            }
            // Flags, width and precision have no effect here; exactly one byte is written.
            case 'c': Put(static_cast<int>(NextArg().Number() & 0xFF)); break;
            case 's': String(NextArg().Text(), flags, width, precision); break;
            default: break;  // unknown: nothing written, no argument taken
        }
        return p;
    }

    void Number(u32 value, u32 base, bool upper, u8 flags, i32 width, i32 precision)
    {
        // Base 8 is the longest case: 32 bits take at most 11 digits plus the terminator.
        char digits[40];
        UnsignedToString(value, digits, base);
        if (upper) {
            for (char* d = digits; *d != 0; ++d) {
                if (*d >= 'a' && *d <= 'z') {
                    *d = char(*d - 'a' + 'A');
                }
            }
        }
        i32 len = StringLength(digits);
        // One character at most stands in front, and the later tests win: a minus replaces a
        // space. For "#" that character is the "0", and hexadecimal adds its letter as the
        // separate prefix.
        char sign = 0;
        if (flags & FLAG_PLUS) {
            sign = '+';
        }
        if (flags & FLAG_SPACE) {
            sign = ' ';
        }
        if (flags & FLAG_ALTERNATE) {
            sign = '0';
        }
        if (flags & FLAG_MINUS) {
            sign = '-';
        }
        bool prefix = (flags & FLAG_PREFIX_LETTER) != 0;
        i32 zeros = precision > len ? precision - len : 0;
        // Computed in 64 bits because a width near either i32 limit could overflow in the
        // subtraction. For "%+06d" with 42 this gives 6 - 0 - 2 - 1 = 3, and the output is
        // "+00042".
        i64 padding = i64{width} - (prefix ? 1 : 0) - (len + zeros) - (sign ? 1 : 0);
        i32 pad = padding > 0 ? static_cast<i32>(padding) : 0;

        auto head = [&] {
            if (sign) {
                Put(sign);
            }
            if (prefix) {
                Put(upper ? 'X' : 'x');
            }
        };
        auto body = [&] {
            PutRepeated('0', zeros);
            for (i32 i = 0; i < len; ++i) {
                Put(digits[i]);
            }
        };
        if (flags & FLAG_LEFT) {
            head();
            body();
            PutRepeated(' ', pad);
        } else if (flags & FLAG_ZERO) {
            // The sign and prefix go out before the fill, so that the zeros land between them and
            // the digits.
            head();
            PutRepeated('0', pad);
            body();
        } else if (flags & FLAG_CENTRE) {
            // An odd remainder goes to the right: a pad of 5 puts 2 spaces before and 3 behind.
            PutRepeated(' ', pad / 2);
            head();
            body();
            PutRepeated(' ', pad - pad / 2);
        } else {
            PutRepeated(' ', pad);
            head();
            body();
        }
    }

    void String(const char* text, u8 flags, i32 width, i32 precision)
    {
        i32 length = StringLength(text);
        // A precision of 0 means no limit, the same as leaving it out. The test against the length
        // also keeps the scan below inside the text.
        if (precision != 0 && precision <= length) {
            // The precision counts bytes; a double-byte character it would cut is left out.
            i32 cut = 0;
            while (cut < precision) {
                i32 step = IsGbkLeadByte(u8(text[cut])) && text[cut + 1] != 0 ? 2 : 1;
                // With precision 3 and two double-byte characters, the first brings cut to 2 and
                // the second would need 4, so 2 bytes are kept.
                if (cut + step > precision) {
                    break;
                }
                cut += step;
            }
            length = cut;
        }
        // Padding is measured from the shortened length, so the field still reaches its full
        // width.
        i32 pad = width > length ? width - length : 0;
        if (flags & FLAG_LEFT) {
            for (i32 i = 0; i < length; ++i) {
                Put(text[i]);
            }
            PutRepeated(' ', pad);
            return;
        }
        i32 before = (flags & FLAG_CENTRE) ? pad / 2 : pad;
        PutRepeated((flags & FLAG_ZERO) ? '0' : ' ', before);
        for (i32 i = 0; i < length; ++i) {
            Put(text[i]);
        }
        PutRepeated(' ', pad - before);
    }

    const CharSink& sink_;
    FormatArgList args_;
    std::size_t next_ = 0;
    i32 count_ = 0;
};

// The bounded sink keeps room for the terminator and for the trail byte of a pair it starts.
struct BoundedCursor {
    char* cursor;
    char* last;  // where the terminator goes when the buffer is full
    bool inPair;
    bool full;
};

// Once full is set, everything after it is dropped, so a narrow character cannot slip in behind a
// wide one that did not fit.
void AppendBounded(void* context, int c)
{
    auto& b = *static_cast<BoundedCursor*>(context);
    if (b.full) {
        return;
    }
    char byte = static_cast<char>(c);
    // The trail byte needs no room check, as its lead byte was only accepted with two bytes free.
    // It must be handled before the lead test, because a trail byte can have the value of a lead
    // byte.
    if (b.inPair) {
        *b.cursor++ = byte;
        b.inPair = false;
        return;
    }
    // The terminator's place is not counted. With capacity 4 there are 3 bytes: one pair leaves 1,
    // so a second pair sets full and the result is 2 bytes long.
    std::size_t room = static_cast<std::size_t>(b.last - b.cursor);
    bool lead = IsGbkLeadByte(static_cast<u8>(c));
    if (room < (lead ? 2u : 1u)) {
        b.full = true;
        return;
    }
    *b.cursor++ = byte;
    b.inPair = lead;
}

}  // namespace

i32 FormatToSink(const CharSink& sink, const char* format, FormatArgList args)
{
    if (format == nullptr) {
        return 0;
    }
    Engine engine(sink, args);
    return engine.Run(format);
}

// The context is the address of the caller's cursor, not the cursor itself, so FormatString sees
// how far it moved. Nothing here checks the buffer's size.
void AppendToFormatBuffer(void* cursor, int c)
{
    char*& p = *static_cast<char**>(cursor);
    *p++ = static_cast<char>(c);
}

i32 FormatString(char* buffer, const char* format, FormatArgList args)
{
    char* cursor = buffer;
    FormatToSink(CharSink{AppendToFormatBuffer, &cursor}, format, args);
    *cursor = 0;
    return static_cast<i32>(cursor - buffer);
}

i32 FormatStringBounded(char* buffer, std::size_t capacity, const char* format, FormatArgList args)
{
    if (capacity == 0) {
        return 0;
    }
    // last points at the final byte of the buffer, which is kept for the terminator.
    BoundedCursor bounded{buffer, buffer + capacity - 1, false, false};
    FormatToSink(CharSink{AppendBounded, &bounded}, format, args);
    *bounded.cursor = 0;
    // Taken from the cursor and not from FormatToSink, whose count includes bytes the sink
    // dropped.
    return static_cast<i32>(bounded.cursor - buffer);
}

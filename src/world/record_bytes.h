#pragma once
// Little-endian field-by-field access to record images (saved games, scenario records).
// Internal to the world's record readers and writers.

#include <cstring>
#include <vector>

#include "platform/support.h"

struct DiskFile;

// Whole record images at the file's position: false unless every byte was read or written.
bool ReadRecordImage(DiskFile* file, std::vector<u8>& image, std::size_t size);
bool WriteRecordImage(DiskFile* file, const std::vector<u8>& image);

class RecordReader {
public:
    explicit RecordReader(const u8* bytes) : at_(bytes) {}
    u8 Byte() { return *at_++; }
    u16 Word()
    {
        u16 v = static_cast<u16>(at_[0] | (at_[1] << 8));
        at_ += 2;
        return v;
    }
    u32 Dword()
    {
        u32 v = static_cast<u32>(at_[0]) | (static_cast<u32>(at_[1]) << 8) | (static_cast<u32>(at_[2]) << 16) |
                (static_cast<u32>(at_[3]) << 24);
        at_ += 4;
        return v;
    }
    void Bytes(void* out, std::size_t n)
    {
        std::memcpy(out, at_, n);
        at_ += n;
    }

private:
    const u8* at_;
};

class RecordWriter {
public:
    explicit RecordWriter(u8* bytes) : at_(bytes) {}
    void Byte(u8 v) { *at_++ = v; }
    void Word(u16 v)
    {
        at_[0] = static_cast<u8>(v);
        at_[1] = static_cast<u8>(v >> 8);
        at_ += 2;
    }
    void Dword(u32 v)
    {
        for (int i = 0; i < 4; ++i) {
            at_[i] = static_cast<u8>(v >> (8 * i));
        }
        at_ += 4;
    }
    void Bytes(const void* in, std::size_t n)
    {
        std::memcpy(at_, in, n);
        at_ += n;
    }

private:
    u8* at_;
};

/*
 * Decodes single entries of a compressed pack and checks that a pack's directory is sound.
 * ReadPackEntry loads the literal table and the entry's size and offset, then draws numbers from a
 * PackBitReader placed at that offset. A number below 256 yields one byte through the table; a
 * larger one gives a distance, and a second number gives the length to copy from output already
 * written. CheckPackDirectory walks the entries in order and can run the same decoder over each
 * one that holds data.
 */
#include "platform/pack.h"

#include <climits>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"

namespace {

constexpr uint32_t PACK_INPUT_BUFFER_SIZE = 1024;

// Reads the bit stream MSB first through a 1,024-byte buffer. `bits` holds the next stream bits
// at its top; `count` of them are real. Bits below `count` may already hold the following bytes
// (the eight-byte refill loads ahead), which later refills OR in again unchanged.
class PackBitReader {
public:
    PackBitReader(DataFile* file, int64_t offset) : m_file(file), m_offset(offset) {}

    // Returns false for an overlong prefix or a stream that ends inside the number.
    bool ReadNumber(uint32_t* number)
    {
        Refill();
        uint64_t inverted = ~m_bits;
        // The count of leading ones is the count of leading zeros of the inverse. All ones is
        // handled apart because __builtin_clzll is undefined for 0.
        uint32_t ones = inverted == 0 ? 64 : static_cast<uint32_t>(__builtin_clzll(inverted));
        // Past the end of the stream the low bits are zero and would pass for the closing zero;
        // requiring ones < m_count makes sure that zero was really read.
        if (ones > PACK_MAX_PREFIX_ONES || ones >= m_count) return false;
        uint32_t width = ones + 1;
        Consume(width);
        // A number can take 31 + 31 = 62 bits, more than one refill promises, so the value bits
        // may need a second one.
        if (m_count < width) Refill();
        if (m_count < width) return false;
        // For the bits 1 0 1 1, ones is 1 and width is 2; the value bits 11 give 3, and the result
        // is (4 - 2) + 3 = 5. The subtraction makes each width start where the shorter one
        // stopped: width 1 covers 0 and 1, width 2 covers 2 to 5.
        uint64_t value = m_bits >> (64 - width);
        Consume(width);
        *number = static_cast<uint32_t>(((uint64_t{1} << width) - 2) + value);
        return true;
    }

private:
    void Consume(uint32_t n)
    {
        m_bits <<= n;
        m_count -= n;
    }

    void Refill()
    {
        if (m_count >= 56) return;
        if (m_end - m_cur >= 8) {
            m_bits |= LoadU64Be(m_cur) >> m_count;
            // Only whole bytes that fit are counted. With m_count at 10, (63 - 10) >> 3 is 6
            // bytes, so the count becomes 58 and the 6 bits beyond them are loaded again next
            // time.
            uint32_t bytes = (63 - m_count) >> 3;
            m_cur += bytes;
            m_count += bytes * 8;
            return;
        }
        // Near the end of the buffer bytes go in singly, which lets a number run across two buffer
        // loads. When the file ends, m_count just stays low and ReadNumber fails on it.
        while (m_count <= 56) {
            if (m_cur == m_end && !FillBuffer()) return;
            m_bits |= static_cast<uint64_t>(*m_cur++) << (56 - m_count);
            m_count += 8;
        }
    }

    bool FillBuffer()
    {
        if (m_offset > INT32_MAX) return false;
        uint32_t got = ReadDataFileAt(m_file, static_cast<int32_t>(m_offset), m_buffer, PACK_INPUT_BUFFER_SIZE);
        m_offset += got;
        m_cur = m_buffer;
        m_end = m_buffer + got;
        return got > 0;
    }

    DataFile* m_file;
    int64_t m_offset;
    uint8_t m_buffer[PACK_INPUT_BUFFER_SIZE];
    const uint8_t* m_cur = m_buffer;
    const uint8_t* m_end = m_buffer;
    uint64_t m_bits = 0;
    uint32_t m_count = 0;
};

bool ReadDirectoryEntry(DataFile* file, uint32_t n, uint32_t* size, uint32_t* offset)
{
    // Entry 2 starts at 272 + 2 * 12 = 296. The sum is made in 64 bits so that a large n is
    // refused instead of wrapping.
    int64_t at = PACK_DIRECTORY_OFFSET + static_cast<int64_t>(n) * PACK_DIRECTORY_ENTRY_SIZE;
    if (at > INT32_MAX) return false;
    uint8_t entry[PACK_DIRECTORY_ENTRY_SIZE];
    if (ReadDataFileAt(file, static_cast<int32_t>(at), entry, sizeof entry) != sizeof entry) return false;
    *size = LoadU32Be(entry + 4);
    *offset = LoadU32Be(entry + 8);
    return true;
}

void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length)
{
    const uint8_t* from = out - distance;
    if (distance >= length) {
        std::memcpy(out, from, length);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        // Source and target overlap here, so bytes must be copied in rising order: after "ab",
        // distance 2 and length 5 give "ababa", reading bytes this loop has just written.
        for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
    }
}

}  // namespace

int GetPackEntrySize(DataFile* file, uint32_t n, uint32_t* size)
{
    uint32_t offset;
    return ReadDirectoryEntry(file, n, size, &offset) ? 1 : 0;
}

uint32_t ReadPackEntry(DataFile* file, uint32_t n, uint8_t* buffer, uint32_t capacity)
{
    uint8_t table[PACK_TABLE_SIZE];
    if (ReadDataFileAt(file, PACK_TABLE_OFFSET, table, sizeof table) != sizeof table) return 0;
    uint32_t size, offset;
    if (!ReadDirectoryEntry(file, n, &size, &offset)) return 0;
    if (size > capacity) return 0;

    PackBitReader reader(file, offset);
    uint32_t written = 0;
    while (written < size) {
        uint32_t number;
        if (!reader.ReadNumber(&number)) return 0;
        if (number < PACK_MATCH_BASE) {
            buffer[written++] = table[number];
            continue;
        }
        uint32_t distance = number - PACK_MATCH_BASE;
        // A match may only reach back into bytes already written, so a stream cannot begin with
        // one.
        if (distance == 0 || distance > written) return 0;
        uint32_t lengthNumber;
        if (!reader.ReadNumber(&lengthNumber)) return 0;
        // The largest number, 2^32 - 3, plus 3 no longer fits 32 bits, so the sum needs 64.
        uint64_t length = static_cast<uint64_t>(lengthNumber) + PACK_MIN_MATCH;
        if (length > size - written) length = size - written;  // cut at the end
        CopyMatch(buffer + written, distance, static_cast<uint32_t>(length));
        written += static_cast<uint32_t>(length);
    }
    return size;
}

bool CheckPackDirectory(DataFile* file, uint32_t fileSize, uint32_t decodeLimit)
{
    if (fileSize < PACK_DIRECTORY_OFFSET + PACK_DIRECTORY_ENTRY_SIZE) return false;
    // Shrinks to the lowest stream offset seen so far, which bounds the directory: if the first
    // stream starts at 296, there is room for (296 - 272) / 12 = 2 entries and the loop ends at n
    // = 2.
    uint64_t directoryEnd = fileSize;
    std::vector<uint8_t> buffer;
    for (uint32_t n = 0;; ++n) {
        const uint64_t entryEnd = PACK_DIRECTORY_OFFSET + static_cast<uint64_t>(n + 1) * PACK_DIRECTORY_ENTRY_SIZE;
        if (entryEnd > directoryEnd) return n > 0;
        uint32_t size, offset;
        if (!ReadDirectoryEntry(file, n, &size, &offset)) return false;
        if (size == 0) continue;  // an entry without data points nowhere
        if (offset < entryEnd || offset >= fileSize) return false;
        if (offset < directoryEnd) directoryEnd = offset;
        if (decodeLimit == 0) continue;
        if (size > decodeLimit) return false;
        buffer.resize(size);
        if (ReadPackEntry(file, n, buffer.data(), size) != size) return false;
    }
}

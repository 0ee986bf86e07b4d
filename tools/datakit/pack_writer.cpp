/*
 * Packs byte entries in two passes. BuildPackFile first has ChoosePackLiteralTable parse all the
 * entries to rank byte values, then parses each entry again under the final table and writes the
 * tokens as numbers. MatchParser hands its result on as Token lists; the counting step reads only
 * the literals, and EncodePackStream feeds everything to BitWriter. Parser and writer must use the
 * same table, because the parser weighs a match against what its bytes would cost as literals.
 */
#include "datakit/pack_writer.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "platform/byte_order.h"
#include "platform/pack.h"

namespace {

constexpr uint32_t HASH_BITS = 16;
constexpr uint32_t MAX_CHAIN = 64;
constexpr uint32_t NICE_LENGTH = 512;
constexpr uint32_t MAX_DISTANCE = 1u << 20;
constexpr uint32_t MAX_MATCH = 1u << 24;
constexpr int32_t NO_POSITION = -1;

struct Token {
    uint32_t distance;  // 0 for a literal
    uint32_t value;  // the literal byte, or the match length
};

struct Match {
    uint32_t distance = 0;
    uint32_t length = 0;
    int64_t gain = 0;  // bits saved against spelling the bytes as literals
};

class BitWriter {
public:
    void Put(uint64_t value, uint32_t width)
    {
        // Fewer than 8 bits are pending between calls, so a width of up to 56 fits. The value must
        // have no bits above width, or it would corrupt the bits already queued.
        m_bits = (m_bits << width) | value;
        m_count += width;
        while (m_count >= 8) {
            m_out.push_back(static_cast<uint8_t>(m_bits >> (m_count - 8)));
            m_count -= 8;
        }
        m_bits &= (uint64_t{1} << m_count) - 1;
    }
    void PutNumber(uint64_t v)
    {
        // The number is split into a prefix of ones ended by a zero, which tells the width, and an
        // offset of equal width. For v = 3 the width is 2 and the prefix 2, giving 10 then 01; for
        // v = 6 the width is 3 and the prefix 6, giving 110 then 000.
        uint32_t width = PackNumberBits(v) / 2;  // k + 1
        uint64_t prefix = (uint64_t{1} << width) - 2;
        Put(prefix, width);
        Put(v - prefix, width);
    }
    std::vector<uint8_t> Finish()
    {
        // The last bits move to the top of their byte. The buffer is moved out, so this ends the
        // writer's use.
        if (m_count > 0) m_out.push_back(static_cast<uint8_t>(m_bits << (8 - m_count)));
        return std::move(m_out);
    }

private:
    std::vector<uint8_t> m_out;
    uint64_t m_bits = 0;
    uint32_t m_count = 0;
};

// Splits an entry into literals and matches, given what each literal byte costs.
class MatchParser {
public:
    MatchParser(const uint8_t* data, size_t n, const std::array<uint32_t, 256>& literalBits)
        : m_data(data),
          m_n(n),
          m_head(size_t{1} << HASH_BITS, NO_POSITION),
          m_prev(n, NO_POSITION),
          m_literalPrefix(n + 1, 0)
    {
        // Running totals make the literal cost of any range a single subtraction, however long the
        // match.
        for (size_t i = 0; i < n; ++i) m_literalPrefix[i + 1] = m_literalPrefix[i] + literalBits[data[i]];
    }

    std::vector<Token> Parse()
    {
        std::vector<Token> tokens;
        size_t i = 0;
        bool haveNext = false;
        Match next;
        while (i < m_n) {
            // A match found while looking ahead is reused, not searched for again: its position is
            // already in the chains, and a second insert would link it to itself.
            Match here = haveNext ? next : FindAndInsert(i);
            haveNext = false;
            size_t inserted = i + 1;
            if (here.gain > 0 && i + 1 < m_n) {
                next = FindAndInsert(i + 1);
                inserted = i + 2;
                // If starting one byte later saves more, this byte goes out as a literal. With
                // gains of 10 here and 14 at i + 1, the later match becomes the current one and is
                // itself compared with i + 2.
                if (next.gain > here.gain) {
                    tokens.push_back({0, m_data[i]});
                    ++i;
                    haveNext = true;
                    continue;
                }
            }
            if (here.gain > 0) {
                tokens.push_back({here.distance, here.length});
                // Positions inside the match become sources for later ones. The loop starts at
                // inserted because the search has already entered i, and i + 1 too if it was
                // looked at.
                for (size_t p = inserted; p < i + here.length; ++p) Insert(p);
                i += here.length;
            } else {
                tokens.push_back({0, m_data[i]});
                ++i;
            }
        }
        return tokens;
    }

private:
    uint32_t Hash(size_t p) const
    {
        uint32_t v = (uint32_t{m_data[p]} << 16) | (uint32_t{m_data[p + 1]} << 8) | m_data[p + 2];
        return (v * 2654435761u) >> (32 - HASH_BITS);
    }

    void Insert(size_t p)
    {
        if (p + PACK_MIN_MATCH > m_n) return;
        uint32_t h = Hash(p);
        // The newest position heads the chain and links to the previous one, so a walk goes from
        // near to far.
        m_prev[p] = m_head[h];
        m_head[h] = static_cast<int32_t>(p);
    }

    Match FindAndInsert(size_t i)
    {
        Match best;
        if (i + PACK_MIN_MATCH <= m_n) {
            size_t limit = std::min<size_t>(m_n - i, MAX_MATCH);
            int32_t candidate = m_head[Hash(i)];
            for (uint32_t steps = 0; candidate != NO_POSITION && steps < MAX_CHAIN; ++steps) {
                size_t distance = i - static_cast<size_t>(candidate);
                // Distances only grow along a chain, so nothing after this candidate can be in
                // reach.
                if (distance > MAX_DISTANCE) break;
                const uint8_t* a = m_data + candidate;
                const uint8_t* b = m_data + i;
                // Source and target may overlap: at distance 1 a run of one byte value matches up
                // to the limit.
                size_t length = 0;
                while (length < limit && a[length] == b[length]) ++length;
                if (length >= PACK_MIN_MATCH) {
                    int64_t gain = static_cast<int64_t>(m_literalPrefix[i + length] - m_literalPrefix[i]) -
                                   PackNumberBits(PACK_MATCH_BASE + distance) - PackNumberBits(length - PACK_MIN_MATCH);
                    // The best gain starts at 0, so a match that saves no bits is never returned,
                    // and on equal gain the nearer one stays.
                    if (gain > best.gain) {
                        best = {static_cast<uint32_t>(distance), static_cast<uint32_t>(length), gain};
                    }
                    if (length >= NICE_LENGTH) break;
                }
                candidate = m_prev[static_cast<size_t>(candidate)];
            }
        }
        // Inserting after the search keeps a position from finding itself at distance 0.
        Insert(i);
        return best;
    }

    const uint8_t* m_data;
    size_t m_n;
    std::vector<int32_t> m_head;
    std::vector<int32_t> m_prev;
    std::vector<uint64_t> m_literalPrefix;
};

// The number each byte value is written as, and its cost, under a table.
std::array<uint32_t, 256> LiteralBitsFor(const PackLiteralTable& table, std::array<uint32_t, 256>* numberOf)
{
    std::array<uint32_t, 256> bits{};
    for (uint32_t c = 0; c < 256; ++c) {
        (*numberOf)[table[c]] = c;
        bits[table[c]] = PackNumberBits(c);
    }
    return bits;
}

PackLiteralTable TableByFrequency(const std::array<uint64_t, 256>& counts)
{
    PackLiteralTable table;
    std::iota(table.begin(), table.end(), 0);
    // A stable sort leaves equally frequent bytes in ascending order, so the same counts give the
    // same table.
    std::stable_sort(table.begin(), table.end(), [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
    return table;
}

}  // namespace

// Twice the floor of log2(v + 2): v = 5 gives 7, so 4 bits, and v = 6 gives 8, so 6 bits. Adding 2
// also keeps the argument of the bit count from being zero for v = 0.
uint32_t PackNumberBits(uint64_t v) { return 2 * static_cast<uint32_t>(63 - __builtin_clzll(v + 2)); }

PackLiteralTable ChoosePackLiteralTable(const std::vector<std::vector<uint8_t>>& entries)
{
    // First guess from the raw bytes, then count what the parser actually leaves as literals.
    std::array<uint64_t, 256> raw{};
    for (const std::vector<uint8_t>& entry : entries) {
        for (uint8_t b : entry) ++raw[b];
    }
    std::array<uint32_t, 256> numberOf{};
    std::array<uint32_t, 256> bits = LiteralBitsFor(TableByFrequency(raw), &numberOf);
    // These counts come from a parse under the first table. The final encoding parses under the
    // new one and may pick other matches, so they are a close guide and not an exact tally.
    std::array<uint64_t, 256> literals{};
    for (const std::vector<uint8_t>& entry : entries) {
        for (const Token& t : MatchParser(entry.data(), entry.size(), bits).Parse()) {
            if (t.distance == 0) ++literals[t.value];
        }
    }
    return TableByFrequency(literals);
}

std::vector<uint8_t> EncodePackStream(const uint8_t* data, size_t n, const PackLiteralTable& table)
{
    std::array<uint32_t, 256> numberOf{};
    std::array<uint32_t, 256> bits = LiteralBitsFor(table, &numberOf);
    BitWriter writer;
    for (const Token& t : MatchParser(data, n, bits).Parse()) {
        if (t.distance == 0) {
            writer.PutNumber(numberOf[t.value]);
        } else {
            // The distance is raised by PACK_MATCH_BASE because it shares the first number of a
            // token with the literals; the length follows as its excess over the minimum.
            writer.PutNumber(PACK_MATCH_BASE + uint64_t{t.distance});
            writer.PutNumber(t.value - PACK_MIN_MATCH);
        }
    }
    return writer.Finish();
}

bool BuildPackFile(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out)
{
    PackLiteralTable table = ChoosePackLiteralTable(entries);
    uint64_t directoryEnd = PACK_DIRECTORY_OFFSET + uint64_t{PACK_DIRECTORY_ENTRY_SIZE} * entries.size();
    if (directoryEnd > INT32_MAX) return false;
    std::vector<uint8_t> bytes(directoryEnd, 0);
    const char magic[] = "HESHUAN\x1APACK";
    // Twelve bytes are copied, which leaves out the string's closing zero.
    std::copy(magic, magic + 12, bytes.begin());
    StoreU32Be(bytes.data() + 12, static_cast<uint32_t>(entries.size()));
    std::copy(table.begin(), table.end(), bytes.begin() + PACK_TABLE_OFFSET);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].size() > UINT32_MAX) return false;
        std::vector<uint8_t> stream = EncodePackStream(entries[i].data(), entries[i].size(), table);
        if (bytes.size() + stream.size() > INT32_MAX) return false;
        // The directory slot is located anew for each entry, since the insert below can reallocate
        // the buffer. It is also filled before that insert, while the buffer's size is still the
        // offset where the stream will start.
        uint8_t* field = bytes.data() + PACK_DIRECTORY_OFFSET + i * PACK_DIRECTORY_ENTRY_SIZE;
        StoreU32Be(field, static_cast<uint32_t>(stream.size()));
        StoreU32Be(field + 4, static_cast<uint32_t>(entries[i].size()));
        StoreU32Be(field + 8, static_cast<uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), stream.begin(), stream.end());
    }
    *out = std::move(bytes);
    return true;
}

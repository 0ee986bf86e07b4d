/*
 * Writes packs with BuildPackFile and reads them back through the platform's own reader, so the
 * two sides are checked against each other and not against stored bytes. ExpectRoundTrip proves
 * that the data survives, but a writer that found no matches could still pass it. StreamSize
 * therefore sets upper limits on the compressed size. The last two tests look directly at the
 * choice of literal table and at the length of the number code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datakit/pack_writer.h"
#include "datakit/sample_bytes.h"
#include "platform/byte_order.h"
#include "platform/memory.h"
#include "platform/pack.h"

namespace {

using Entries = std::vector<std::vector<uint8_t>>;

// Builds a pack of the entries and decodes every one of them back.
void ExpectRoundTrip(const Entries& entries)
{
    std::vector<uint8_t> pack;
    ASSERT_TRUE(BuildPackFile(entries, &pack));
    DataFile file;
    ASSERT_EQ(OpenDataFileFromBytes(&file, pack.data(), static_cast<uint32_t>(pack.size())), 1);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> out(entries[i].size());
        EXPECT_EQ(ReadPackEntry(&file, i, out.data(), static_cast<uint32_t>(out.size())), entries[i].size());
        EXPECT_TRUE(out == entries[i]);
        // An empty entry must be skipped here: out.size() - 1 would wrap round to a huge room
        // instead of being one byte short.
        if (!entries[i].empty()) {
            // One byte less room than the entry needs is refused.
            EXPECT_EQ(ReadPackEntry(&file, i, out.data(), static_cast<uint32_t>(out.size() - 1)), 0u);
        }
    }
    ReleaseDataFileCache(&file);
}

// Takes the size from the first big-endian word of the directory, so the directory itself does not
// count towards the limits below.
size_t StreamSize(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> pack;
    EXPECT_TRUE(BuildPackFile({data}, &pack));
    return LoadU32Be(pack.data() + PACK_DIRECTORY_OFFSET);
}

TEST(PackWriter, RoundTripsThroughTheReader)
{
    struct Case {
        const char* what;
        Entries entries;
    };
    const Case cases[] = {
        {"empty entry", {{}}},
        {"no entries", {}},
        {"one byte", {{42}}},
        {"two bytes", {{0, 255}}},
        {"random", {MakeSampleBytes(SampleKind::RANDOM, 50000, 1)}},
        {"repetitive", {MakeSampleBytes(SampleKind::REPETITIVE, 70000, 2)}},
        {"zeros", {std::vector<uint8_t>(100000, 0)}},
        {"mixed", {MakeSampleBytes(SampleKind::MIXED, 120000, 3)}},
        {"several entries sharing the table",
         {MakeSampleBytes(SampleKind::MIXED, 3000, 4),
          {},
          MakeSampleBytes(SampleKind::RANDOM, 700, 5),
          MakeSampleBytes(SampleKind::REPETITIVE, 5000, 6),
          {9, 9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(c.entries);
    }
}

TEST(PackWriter, RandomSizesAndSeeds)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Seed 1 gives 2919 bytes and seed 2 gives 838; the second entry grows from 13 to 520
        // bytes. The cast below relies on the sample kinds being numbered 0 to 2.
        size_t n = (seed * 7919u) % 5000;
        SampleKind kind = static_cast<SampleKind>(seed % 3);
        ExpectRoundTrip({MakeSampleBytes(kind, n, seed), MakeSampleBytes(SampleKind::MIXED, seed * 13, seed + 100)});
    }
}

TEST(PackWriter, MatchesDoTheWork)
{
    EXPECT_LT(StreamSize(MakeSampleBytes(SampleKind::REPETITIVE, 100000, 1)), 100u);
    EXPECT_LT(StreamSize(std::vector<uint8_t>(1000000, 0)), 50u);
    // Mixed data: well below a byte per byte, far below literals alone (at least 2 bits each).
    std::vector<uint8_t> mixed = MakeSampleBytes(SampleKind::MIXED, 200000, 9);
    EXPECT_LT(StreamSize(mixed), mixed.size() / 3);
}

TEST(PackWriter, LiteralTableGivesFrequentBytesShortNumbers)
{
    // Bytes drawn mostly from 'e', then 't', with noise so few matches form.
    std::vector<uint8_t> data = MakeSampleBytes(SampleKind::RANDOM, 20000, 77);
    for (size_t i = 0; i < data.size(); ++i) {
        // With evenly spread bytes about 100 of 256 values become 'e' and 50 become 't', while
        // each other value keeps about one in 256. That leaves no doubt about the first two
        // places.
        if (data[i] < 100)
            data[i] = 'e';
        else if (data[i] < 150)
            data[i] = 't';
    }
    PackLiteralTable table = ChoosePackLiteralTable({data});
    EXPECT_EQ(table[0], 'e');
    EXPECT_EQ(table[1], 't');
    std::vector<uint8_t> sorted(table.begin(), table.end());
    // Once sorted, a full permutation reads 0, 1, 2 and so on up to 255; a doubled or lost value
    // shifts the rest.
    std::sort(sorted.begin(), sorted.end());
    for (int b = 0; b < 256; ++b) ASSERT_EQ(sorted[b], b) << "every byte value appears once";
}

TEST(PackWriter, NumberCodeLengths)
{
    struct Case {
        uint64_t v;
        uint32_t bits;
    };
    // The expected length is twice the whole part of log2(v + 2): 5 gives log2(7), so 4 bits, and
    // 6 gives log2(8), so 6 bits. Several cases sit on both sides of such a step.
    const Case cases[] = {{0, 2},  {1, 2},  {2, 4},    {5, 4},    {6, 6},
                          {13, 6}, {14, 8}, {255, 16}, {257, 16}, {0xFFFFFFFDu, 62}};
    for (const Case& c : cases) EXPECT_EQ(PackNumberBits(c.v), c.bits) << c.v;
}

}  // namespace

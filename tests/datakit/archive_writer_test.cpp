/*
 * Builds indexed archives in memory and reads them back through the platform's own reader, then
 * checks that entries beyond the limits are refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/sample_bytes.h"
#include "platform/archive.h"

namespace {

using Entries = std::vector<std::vector<uint8_t>>;

TEST(ArchiveWriter, RoundTripsThroughTheReader)
{
    // The cases run from no entries and a single empty one to an entry of the greatest size, with
    // an empty one before it, and to 300 entries, more than one byte could count.
    const Entries cases[] = {
        {},
        {{}},
        {{1, 2, 3}, {}, MakeSampleBytes(SampleKind::RANDOM, ARCHIVE_MAX_ENTRY_SIZE, 1)},
        Entries(300, MakeSampleBytes(SampleKind::MIXED, 77, 2)),
    };
    for (const Entries& entries : cases) {
        SCOPED_TRACE(entries.size());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildIndexedArchive(entries, &bytes));
        IndexedArchive archive;
        ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        ASSERT_EQ(archive.count, entries.size());
        for (uint32_t i = 0; i < entries.size(); ++i) {
            std::vector<uint8_t> out(GetArchiveEntrySize(&archive, i));
            EXPECT_EQ(ReadArchiveEntry(&archive, i, out.data(), static_cast<uint32_t>(out.size())), entries[i].size());
            EXPECT_TRUE(out == entries[i]) << i;
        }
        CloseIndexedArchive(&archive);
    }
}

TEST(ArchiveWriter, RefusesWhatTheIndexCannotHold)
{
    // Filled beforehand to show that a refused build leaves the caller's bytes untouched.
    std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(BuildIndexedArchive({std::vector<uint8_t>(ARCHIVE_MAX_ENTRY_SIZE + 1)}, &bytes));
    EXPECT_FALSE(BuildIndexedArchive(Entries(ARCHIVE_MAX_ENTRIES + 1), &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    // Exactly the greatest count still fits; one more was refused above.
    EXPECT_TRUE(BuildIndexedArchive(Entries(ARCHIVE_MAX_ENTRIES), &bytes));
}

}  // namespace

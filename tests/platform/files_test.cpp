/*
 * Tests opening, reading, writing, seeking and caching of data files against temporary data and
 * user directories. Tests put files on disk, open them through the disk-file or data-file calls,
 * then check the returned counts, the bytes, and the counters of reads and open handles. Data
 * files are covered in three forms: preloaded into memory, opened anew for each access, and kept
 * open. The remaining tests cover how names and directories are resolved.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "support/temp_dirs.h"

namespace {

// The values count up and wrap at 256, so with first = 0 the byte at offset p is p % 256 and a
// read shows which offset it came from.
std::vector<uint8_t> Bytes(uint32_t n, uint8_t first = 0)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

class FilesTest : public ::testing::Test {
protected:
    void TearDown() override { ResetMemory(); }
    ScopedGameDirs dirs;
};

TEST_F(FilesTest, PrefixIsDroppedAndCaseIgnored)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("Message.hn"), {1, 2, 3}));
    // The first two characters are dropped whatever they are: "xy" goes the same way as "A:",
    // leaving "mEssage.HN" to match without regard to case.
    for (const char* name : {"A:MESSAGE.HN", "C:message.hn", "xymEssage.HN"}) {
        SCOPED_TRACE(name);
        DiskFile file;
        ASSERT_EQ(OpenDiskFile(&file, name, FILE_MODE_READ), 1);
        EXPECT_EQ(GetDiskFileSize(&file), 3);
        CloseFileHandle(file.handle);
    }
    EXPECT_EQ(DataDirectoryPath("MESSAGE.HN"), dirs.DataPath("Message.hn"));
}

TEST_F(FilesTest, BadNamesAndModesOpenNothingAndFail)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("X.HN"), {1}));
    struct Case {
        const char* name;
        int32_t mode;
    };
    // The names have nothing left after a two-character prefix, or name no file. The modes lie
    // outside 0 to 7; 12 shows that the game bit does not excuse the unknown bit 8.
    const Case cases[] = {{nullptr, 0},   {"", 0},       {"A", 0},       {"A:", 0},
                          {"A:X.HN", -1}, {"A:X.HN", 8}, {"A:X.HN", 12}, {"A:MISSING.HN", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "(null)") << " mode " << c.mode);
        DiskFile file;
        EXPECT_EQ(OpenDiskFile(&file, c.name, c.mode), 0);
        EXPECT_EQ(file.handle, INVALID_FILE_HANDLE);
    }
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    // The name is one character over the limit once the prefix is gone. Create mode is used so
    // that a missing file cannot be the reason for the failure.
    std::string tooLong = "A:" + std::string(MAX_DATA_FILE_NAME + 1, 'N');
    DiskFile file;
    EXPECT_EQ(OpenDiskFile(&file, tooLong.c_str(), FILE_MODE_CREATE), 0);
}

TEST_F(FilesTest, ModesWithAndWithoutTheGameBit)
{
    struct Case {
        int32_t mode;
        bool fileExists;
        bool opens;
        bool reads;
        bool writes;
        int32_t sizeAfterOpen;
    };
    // Adding the game bit, 4, changes nothing: 4 acts like 0, 6 like 2 and 7 like 3. Only create
    // mode empties an existing file or makes a missing one; 0 and 2 fail without a file. The size
    // of -1 is not checked, as the loop moves on when nothing opens.
    const Case cases[] = {
        {0, true, true, true, false, 4},     {4, true, true, true, false, 4}, {1, true, true, false, true, 4},
        {2, true, true, true, true, 4},      {6, true, true, true, true, 4},  {3, true, true, true, true, 0},
        {7, true, true, true, true, 0},      {7, false, true, true, true, 0}, {0, false, false, false, false, -1},
        {2, false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.fileExists ? " existing" : " missing"));
        // Create mode leaves a file behind, which would spoil a later case that expects none.
        unlink(dirs.DataPath("F.HN").c_str());
        if (c.fileExists) {
            ASSERT_TRUE(WriteTestFile(dirs.DataPath("F.HN"), {9, 9, 9, 9}));
        }
        DiskFile file;
        ASSERT_EQ(OpenDiskFile(&file, "A:F.HN", c.mode), c.opens ? 1 : 0);
        if (!c.opens) continue;
        EXPECT_EQ(GetDiskFileSize(&file), c.sizeAfterOpen);
        uint8_t b = 5;
        EXPECT_EQ(WriteFileBytes(file.handle, &b, 1), c.writes ? 1u : 0u);
        // The write moved the position, so go back to read the same byte. After create mode, that
        // byte is all the file holds.
        SeekFileHandle(file.handle, 0, SEEK_FROM_BEGIN);
        EXPECT_EQ(ReadFileBytes(file.handle, &b, 1), c.reads ? 1u : 0u);
        CloseFileHandle(file.handle);
    }
}

TEST_F(FilesTest, WrittenFilesGoToTheUserDirectory)
{
    // The names are recognised in either case, but a new file keeps the spelling it was given.
    for (const char* name : {"A:SAVEDATA.HN", "A:swapfile.hn", "A:NBDATA.HN"}) {
        SCOPED_TRACE(name);
        DiskFile file;
        ASSERT_EQ(OpenDiskFile(&file, name, FILE_MODE_CREATE | FILE_MODE_GAME_BIT), 1);
        CloseFileHandle(file.handle);
    }
    EXPECT_TRUE(TestFileExists(dirs.UserPath("SAVEDATA.HN")));
    EXPECT_TRUE(TestFileExists(dirs.UserPath("swapfile.hn")));
    EXPECT_FALSE(TestFileExists(dirs.DataPath("SAVEDATA.HN")));
    // Other names stay in the data directory even when written.
    DiskFile other;
    ASSERT_EQ(OpenDiskFile(&other, "A:OTHER.HN", FILE_MODE_CREATE), 1);
    CloseFileHandle(other.handle);
    EXPECT_TRUE(TestFileExists(dirs.DataPath("OTHER.HN")));
}

TEST_F(FilesTest, UserDirectoryIsCreatedWhenMissing)
{
    // The parents a and b are missing too, so the whole chain has to be made and not just the last
    // directory.
    std::string nested = dirs.Root() + "/a/b/heshuan";
    SetUserDirectory(nested.c_str());
    DiskFile file;
    ASSERT_EQ(OpenDiskFile(&file, "A:SAVEDATA.HN", FILE_MODE_CREATE), 1);
    CloseFileHandle(file.handle);
    EXPECT_TRUE(TestFileExists(nested + "/SAVEDATA.HN"));
}

TEST_F(FilesTest, ShippedRegistrationFileIsCopiedOnceThenTheUserCopyWins)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("nbdata.hn"), {7, 7}));
    DataFile file;
    ASSERT_EQ(OpenDataFile(&file, "A:NBDATA.HN", FILE_MODE_READ_WRITE), 1);
    uint8_t b[2] = {};
    EXPECT_EQ(ReadDataFileAt(&file, 0, b, 2), 2u);
    EXPECT_EQ(b[0], 7);
    uint8_t changed = 1;
    // This write goes to the user copy made by the open, so the shipped file still holds 7, 7.
    EXPECT_EQ(WriteDataFileAt(&file, 0, &changed, 1), 1u);
    CloseDataFile(&file);
    EXPECT_EQ(ReadTestFile(dirs.DataPath("nbdata.hn")), (std::vector<uint8_t>{7, 7}));
    // Change the shipped file so the two can be told apart: a second copy would make the next read
    // return 8, while the kept user copy returns 1.
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("nbdata.hn"), {8, 8}));
    DataFile again;
    ASSERT_EQ(OpenDataFile(&again, "A:NBDATA.HN", FILE_MODE_READ), 1);
    EXPECT_EQ(ReadDataFileAt(&again, 0, b, 2), 2u);
    EXPECT_EQ(b[0], 1);
    CloseDataFile(&again);
}

TEST(DataDirectories, StartUpRule)
{
    ScopedGameDirs dirs;
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    // A path that is passed in is taken as it stands. Without one, the working directory is used
    // if it holds the message file in any letter case, otherwise the free data set.
    InitDataDirectories("/some/where");
    EXPECT_STREQ(GetDataDirectory(), "/some/where");

    ASSERT_EQ(chdir(dirs.Root().c_str()), 0);
    InitDataDirectories(nullptr);
    EXPECT_EQ(GetDataDirectory(), FreeDataSetDirectory());
    ASSERT_TRUE(WriteTestFile(dirs.Root() + "/message.HN", {0}));
    InitDataDirectories("");
    EXPECT_STREQ(GetDataDirectory(), dirs.Root().c_str());
    ASSERT_EQ(chdir(cwd), 0);

    // A later setenv may invalidate what getenv returned, so the text is copied first. The old
    // pointers then serve only as null tests, which tell whether to restore a variable or unset
    // it.
    const char* oldXdg = getenv("XDG_DATA_HOME");
    const char* oldHome = getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DefaultUserDirectory(), "/xdg/data/heshuan");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DefaultUserDirectory(), "/home/someone/.local/share/heshuan");
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(FilesTest, FindFileResolvesEachPartIgnoringCase)
{
    ASSERT_EQ(mkdir(dirs.DataPath("Music").c_str(), 0755), 0);
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("Music/Track02.OGG"), {1}));
    std::string path;
    EXPECT_TRUE(FindFileInDirectory(GetDataDirectory(), "music/track02.ogg", &path));
    EXPECT_EQ(path, dirs.DataPath("Music/Track02.OGG"));
    // A failed search still fills in the path, with the directory's real spelling and the last
    // part as asked for.
    EXPECT_FALSE(FindFileInDirectory(GetDataDirectory(), "music/track03.ogg", &path));
    EXPECT_EQ(path, dirs.DataPath("Music/track03.ogg"));
}

TEST_F(FilesTest, PreloadedFileIsReadOnceAndOpeningAgainKeepsTheCache)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("BIG.HN"), Bytes(70000)));
    DataFile file;
    ASSERT_EQ(OpenGameDataFile(&file, "A:BIG.HN", DATA_FILE_PRELOAD), 1);
    uint32_t readsAfterFirst = GetDiskFileCounters().reads;
    // 70000 bytes arrive as 32768 + 32768 + 4464, with no extra read to find the end.
    EXPECT_EQ(readsAfterFirst, 3u);  // 32 KiB pieces
    ASSERT_EQ(OpenGameDataFile(&file, "A:BIG.HN", DATA_FILE_PRELOAD), 1);
    EXPECT_EQ(GetDiskFileCounters().reads, readsAfterFirst);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    EXPECT_EQ(GetDataFileSize(&file), 70000);
    uint8_t b = 0;
    EXPECT_EQ(ReadDataFileAt(&file, 69999, &b, 1), 1u);
    // 69999 is cut to a byte, 69999 % 256 = 111, just as the test data wraps.
    EXPECT_EQ(b, static_cast<uint8_t>(69999));
    ReleaseDataFileCache(&file);
    EXPECT_EQ(file.cached, 0);
    EXPECT_EQ(file.cache, nullptr);
}

TEST_F(FilesTest, CachedSeekAndReadTable)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("HUNDRED.HN"), Bytes(100)));
    DataFile file;
    ASSERT_EQ(OpenDataFile(&file, "A:HUNDRED.HN", DATA_FILE_PRELOAD), 1);
    struct Case {
        int32_t start, offset, method, expected;
    };
    // In a cached file of 100 bytes, a seek from the end counts backwards: 30 gives 70, and 200
    // stops at 0. From the current position, 95 + 10 stops at 100, but a seek from the start may
    // pass the end. An unknown method leaves the position alone.
    const Case cases[] = {{0, 120, SEEK_FROM_BEGIN, 120},
                          {95, 10, SEEK_FROM_CURRENT, 100},
                          {50, 30, SEEK_FROM_END, 70},
                          {50, 200, SEEK_FROM_END, 0},
                          {40, 7, 9, 40},
                          {10, 0, SEEK_FROM_END, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " method " << c.method << " from " << c.start);
        SeekDataFile(&file, c.start, SEEK_FROM_BEGIN);
        EXPECT_EQ(SeekDataFile(&file, c.offset, c.method), c.expected);
    }
    uint8_t buffer[64] = {};
    // Only 20 bytes remain after offset 80, so the read is cut short and the position stops at the
    // end.
    EXPECT_EQ(ReadDataFileAt(&file, 80, buffer, 50), 20u);
    EXPECT_EQ(buffer[0], 80);
    EXPECT_EQ(file.position, 100);
    // A position past the end moves nothing (not a negative count).
    SeekDataFile(&file, 150, SEEK_FROM_BEGIN);
    EXPECT_EQ(ReadDataFile(&file, buffer, 10), 0u);
    EXPECT_EQ(ReadDataFileAt(&file, -5, buffer, 10), 0u);
    EXPECT_EQ(WriteDataFileAt(&file, 150, buffer, 10), 0u);
    ReleaseDataFileCache(&file);
}

TEST_F(FilesTest, CachedWriteLeavesTheDiskUnchanged)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("W.HN"), Bytes(10)));
    DataFile file;
    ASSERT_EQ(OpenDataFile(&file, "A:W.HN", DATA_FILE_PRELOAD | FILE_MODE_READ_WRITE), 1);
    const uint8_t patch[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // The cache does not grow: of four bytes at offset 8 in a file of 10, two fit and the rest are
    // dropped.
    EXPECT_EQ(WriteDataFileAt(&file, 8, patch, 4), 2u);
    uint8_t back[2] = {};
    EXPECT_EQ(ReadDataFileAt(&file, 8, back, 2), 2u);
    EXPECT_EQ(back[0], 0xAA);
    EXPECT_EQ(ReadTestFile(dirs.DataPath("W.HN")), Bytes(10));
    ReleaseDataFileCache(&file);
}

TEST_F(FilesTest, PerAccessFileHoldsNoHandleBetweenAccesses)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("P.HN"), Bytes(20)));
    DataFile file;
    ASSERT_EQ(OpenDataFile(&file, "A:P.HN", DATA_FILE_PER_ACCESS | FILE_MODE_READ_WRITE), 1);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    uint8_t b[4] = {1, 2, 3, 4};
    // The handle is opened and closed within the call, so the count is 0 again afterwards, yet the
    // bytes do reach the disk.
    EXPECT_EQ(WriteDataFileAt(&file, 16, b, 4), 4u);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    EXPECT_EQ(ReadDataFileAt(&file, 2, b, 4), 4u);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(GetDataFileSize(&file), 20);
    CloseDataFile(&file);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    EXPECT_EQ(ReadTestFile(dirs.DataPath("P.HN"))[16], 1);

    DataFile missing;
    // A missing file is reported at open, even though no handle would be kept.
    EXPECT_EQ(OpenDataFile(&missing, "A:NONE.HN", DATA_FILE_PER_ACCESS), 0);
}

TEST_F(FilesTest, KeptOpenFileReadsFromDiskAndReopenDoesNotLeak)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("K.HN"), Bytes(30)));
    DataFile file;
    ASSERT_EQ(OpenGameDataFile(&file, "A:K.HN", 0), 1);
    // Opening again with the same DataFile must not leave the first handle behind, so the count
    // stays at 1.
    ASSERT_EQ(OpenGameDataFile(&file, "A:K.HN", 0), 1);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 1);
    // Uncached files seek as the OS does: a distance from the end is signed.
    EXPECT_EQ(SeekDataFile(&file, -5, SEEK_FROM_END), 25);
    uint8_t b[10] = {};
    EXPECT_EQ(ReadDataFile(&file, b, 10), 5u);
    EXPECT_EQ(b[0], 25);
    EXPECT_EQ(ReadDataFileAt(&file, 28, b, 10), 2u);
    EXPECT_EQ(GetDataFileSize(&file), 30);
    CloseDataFile(&file);
    EXPECT_EQ(GetDiskFileCounters().openHandles, 0);
    EXPECT_EQ(file.handle, INVALID_FILE_HANDLE);
}

TEST_F(FilesTest, CacheThatCannotBeAllocatedFallsBackToDisk)
{
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("M.HN"), Bytes(50)));
    // The hook refuses each allocation. Preloading is then given up without an error, and the open
    // succeeds with reads served from disk.
    SetMemoryAllocHook([](uint32_t) { return false; });
    DataFile file;
    ASSERT_EQ(OpenDataFile(&file, "A:M.HN", DATA_FILE_PRELOAD), 1);
    EXPECT_EQ(file.cached, 0);
    EXPECT_EQ(file.cache, nullptr);
    uint8_t b = 0;
    EXPECT_EQ(ReadDataFileAt(&file, 49, &b, 1), 1u);
    EXPECT_EQ(b, 49);
    CloseDataFile(&file);
}

}  // namespace

/*
 * Saves a small two-force world to a file in a temporary directory, then checks the file's bytes,
 * loads it back or damages it to see the load refused. The fixture builds the world and owns the
 * dialog watch that answers menus and questions in place of a player. Tests of failure usually
 * take a snapshot of the live world, or a copy of the file, and require it unchanged afterwards.
 * The dialog tests must queue their answers before they run a command. The rest covers the file
 * lock, the random numbers tied to the date and the check for remaining player forces.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "flow/month.h"
#include "flow/save_commands.h"
#include "platform/gbk.h"
#include "platform/support.h"
#include "support/dialog_watch.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "support/world_snapshot.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/saves.h"
#include "world/world.h"

namespace {

// Takes n numbers from the game's shared random state and so moves it on. The round-trip test uses
// this both to record the sequence that follows a save and, with the result dropped, to disturb
// the state before the load.
std::vector<i32> NextDraws(int n)
{
    std::vector<i32> draws;
    for (int i = 0; i < n; ++i) {
        draws.push_back(NextRandom());
    }
    return draws;
}

// Reads a 16-bit value with its low byte first: C3 00 gives 195. There is no bounds check, so at +
// 1 must lie inside the vector.
u32 ReadU16(const std::vector<u8>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// The members are built in the order of their declaration and before the constructor's body, so
// the harness, the temporary directories and the empty world exist when the body fills them. The
// dialog watch is declared last and therefore goes first at the end.
class SavesTest : public ::testing::Test {
protected:
    SavesTest()
    {
        harness.StartGraphics();
        ResetSaves();
        UseFreeSetMessages();
        ResetTurnEngine();
        // Two forces, a free officer and an item: every table holds something of its own.
        red = world.AddForce(5, {.name = "赤王", .war = 80});
        blue = world.AddForce(30, {.name = "蓝王"});
        world.AddOfficer(red, 5, {.soldiers = 3000});
        world.AddOfficer(red, 6);
        world.AddOfficer(blue, 30, {.fame = 400});
        world.AddFreeOfficer(12);
        world.GiveItem(GetForceRuler(blue), 3);
        world.Ally(red, blue, 6);
        // 12345 is 0x3039 and needs more than one byte; the layout test looks for its low byte,
        // 0x39, in the force's record.
        SetForceGold(red, 12345);
        SetYear(195);
        g_worldHeader.month = 7;
        g_worldHeader.season = SEASON_AUTUMN;
        // The order can only be built once both forces exist, and the index and current force are
        // read from it afterwards. Index 1 picks the second force to move, so a saved index can be
        // told from a zeroed byte.
        BuildForceTurnOrder();
        SetTurnIndex(1);
        g_currentForce = GetTurnForce();
    }
    // The body runs while the members still live, so the save module is reset before the temporary
    // directories and the harness go.
    ~SavesTest() override { ResetSaves(); }

    std::string SavePath() const { return dirs.UserPath("SAVEDATA.HN"); }
    std::vector<u8> SaveFile() const { return ReadTestFile(SavePath()); }
    std::size_t SlotAt(u32 slot) const { return GetSaveSlotOffset(slot); }
    // The files beside the saved-games file, by name.
    std::vector<std::string> UserFiles() const
    {
        // A directory is listed in no fixed order; the names are sorted so that tests can compare
        // the whole list.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dirs.UserPath(""))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks for a leftover of an unfinished write under either name: anything that begins with
    // SAVEDATA.HN.tmp, or exactly SAVEDATA.HN.new. The .lock and .bad files do not count.
    bool HasTemporary() const
    {
        for (const std::string& name : UserFiles()) {
            if (name.rfind("SAVEDATA.HN.tmp", 0) == 0 || name == "SAVEDATA.HN.new") {
                return true;
            }
        }
        return false;
    }

    HeadlessHarness harness;
    ScopedGameDirs dirs;
    WorldFixture world;
    u32 red = 0;
    u32 blue = 0;
    // Answers the next dialogs: questions, then menus, in order (the fixture's own confirms the
    // notices of failed loads and saves).
    void Answer(std::vector<int> questions, std::vector<u32> menus) { dialogs.emplace(questions, menus); }
    // The message boxes shown, as UTF-8.
    std::vector<std::string> Boxes() const
    {
        // The watch also records the menus, as lines that begin with "menu "; these are dropped so
        // that box counts and indexes do not depend on how often a list was shown.
        std::vector<std::string> boxes;
        for (const std::string& line : dialogs->Utf8Lines()) {
            if (line.rfind("menu ", 0) != 0) {
                boxes.push_back(line);
            }
        }
        return boxes;
    }

    // Optional so that Answer can replace it in the middle of a test. The replaced watch takes its
    // recorded lines with it, so after Answer both Boxes and PendingAnswers speak only of what
    // came later.
    std::optional<DialogWatch> dialogs{std::in_place};
};

// Pins the format byte by byte. Ten slots of 35,996 bytes follow 12 bytes at the start of the
// file: slot 9 begins at 12 + 9 x 35,996 = 323,976 and ends at 359,972, the size of the file.
TEST_F(SavesTest, LayoutOfTheFileAndOfSlotNine)
{
    EXPECT_EQ(GetSaveSlotSize(), 35996u);
    ASSERT_EQ(SaveGameToSlot(9), 1u);
    std::vector<u8> file = SaveFile();
    ASSERT_EQ(file.size(), 359972u);

    // Only bytes 323,976..359,971 were written; the other slots stay empty.
    ASSERT_EQ(SlotAt(9), 323976u);
    // ASSERT stops at the first wrong byte; EXPECT could report more than three hundred thousand
    // of them.
    for (std::size_t i = 0; i < SlotAt(9); ++i) {
        ASSERT_EQ(file[i], 0) << "byte " << i;
    }
    // The slot header takes 14 bytes: two for the year, one each for month, in-use mark and
    // scenario, and nine for the name. The in-use mark at + 3 is the byte the other tests look at
    // to see whether a slot holds a save.
    std::size_t s = SlotAt(9);
    EXPECT_EQ(ReadU16(file, s), 195u);  // header: year, month, in use, scenario
    EXPECT_EQ(file[s + 2], 7);
    EXPECT_EQ(file[s + 3], 1);
    EXPECT_EQ(file[s + 4], GetScenarioNumber());
    EXPECT_EQ(file[s + 5 + 8], 0);  // the name is terminated inside its 9 bytes
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[s + 5])), std::string(GetForceRulerName(g_currentForce)));
    // Each block at its offset.
    EXPECT_EQ(ReadU16(file, s + SLOT_GAME_STATE_OFFSET + 2), GetOptionFlags());
    EXPECT_EQ(file[s + SLOT_GAME_STATE_OFFSET + 12], 1);  // turn index
    EXPECT_EQ(ReadU16(file, s + SLOT_WORLD_HEADER_OFFSET), 195u);
    EXPECT_EQ(file[s + SLOT_WORLD_HEADER_OFFSET + 6], 7);
    // Cities, forces and officers are numbered from 1, so the record of number n is at n - 1: city
    // 5 is the fifth record of 30 bytes, at 4 x 30. Item owners are indexed by the item number
    // itself, hence 3 x 2 for item 3 further down.
    EXPECT_EQ(file[s + SLOT_CITY_STATES_OFFSET + 4 * 30 + 24], red);  // city 5's owner
    EXPECT_EQ(std::memcmp(&file[s + SLOT_CITY_INFOS_OFFSET + 29 * 32], GetCityInfo(30)->name, 12), 0);
    u32 redRuler = GetForceRuler(red);
    EXPECT_EQ(ReadU16(file, s + SLOT_FORCES_OFFSET + (red - 1) * 77), redRuler);
    EXPECT_EQ(file[s + SLOT_FORCES_OFFSET + (red - 1) * 77 + 14], 12345 & 0xFF);
    EXPECT_EQ(file[s + SLOT_OFFICER_STATES_OFFSET + (redRuler - 1) * 31 + 18 + 2], 5);  // city
    EXPECT_EQ(std::memcmp(&file[s + SLOT_OFFICER_PROFILES_OFFSET + (redRuler - 1) * 38],
                          GetOfficerProfile(redRuler)->name, 20),
              0);
    EXPECT_EQ(file[s + SLOT_OFFICER_EXTRAS_OFFSET + (redRuler - 1) * 7 + 2], GetOfficerExtra(redRuler)->stamina);
    EXPECT_EQ(ReadU16(file, s + SLOT_ITEM_OWNERS_OFFSET + 3 * 2), GetForceRuler(blue));
    EXPECT_EQ(g_saveSlotHeaders[9].inUse, 1);
}

// The slot's places follow from the records' sizes; they must stay those of the files
// already saved.
TEST(SaveFileLayout, SlotPlacesAreTheFixedOnes)
{
    // Each place is the one before plus that block's records. For example, city states start at
    // 1001 and fill 1,410 bytes, 47 records of 30, so city infos start at 2411. A field added to a
    // record moves the places after it and fails here.
    const std::pair<u32, u32> places[] = {
        {SLOT_GAME_STATE_OFFSET, 14},
        {SLOT_WORLD_HEADER_OFFSET, 591},
        {SLOT_CITY_STATES_OFFSET, 1001},
        {SLOT_CITY_INFOS_OFFSET, 2411},
        {SLOT_FORCES_OFFSET, 3915},
        {SLOT_OFFICER_STATES_OFFSET, 5532},
        {SLOT_OFFICER_PROFILES_OFFSET, 17932},
        {SLOT_OFFICER_EXTRAS_OFFSET, 33132},
        {SLOT_ITEM_OWNERS_OFFSET, 35932},
        {SAVE_SLOT_SIZE, 35996},
        {GetSaveSlotOffset(9), 323976},
        {SAVE_FILE_SIZE, 359972},
    };
    for (const auto& [derived, fixed] : places) {
        EXPECT_EQ(derived, fixed);
    }
}

// The snapshot and the eight draws are both taken after the save. If the load restores the random
// state too, the same eight numbers must come again.
TEST_F(SavesTest, RoundTripRestoresEveryTableAndTheRandomState)
{
    ASSERT_EQ(SaveGameToSlot(4), 1u);
    const World saved = SnapshotWorld();
    std::vector<i32> drawsAfterSave = NextDraws(8);

    // The game goes on and changes everything; then the save is loaded.
    ResetWorld();
    // The reset, the three extra draws and the ruler 77 make the live state differ from the saved
    // one, so agreement afterwards can only come from the load.
    SetForceCount(0);
    NextDraws(3);
    g_currentRuler = 77;
    ASSERT_EQ(LoadGameFromSlot(4), 1u);

    EXPECT_EQ(GetLastSaveProblem(), SAVE_PROBLEM_NONE);
    EXPECT_TRUE(SnapshotWorld() == saved) << "a table differs after the load";
    EXPECT_EQ(NextDraws(8), drawsAfterSave);
    // The current ruler is not brought back to its value at the save: a load leaves it at 0xFFFF,
    // whatever it was before.
    EXPECT_EQ(g_currentRuler, 0xFFFFu);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST_F(SavesTest, SavingKeepsTheOtherSlots)
{
    ASSERT_EQ(SaveGameToSlot(0), 1u);
    std::vector<u8> first = SaveFile();
    SetForceGold(red, 99);
    ASSERT_EQ(SaveGameToSlot(1), 1u);
    std::vector<u8> second = SaveFile();
    ASSERT_EQ(second.size(), first.size());
    // The two ranges leave out just slot 1: from the file's start up to slot 1, and from slot 2 to
    // the end. Both must be the same bytes as before the second save.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + SlotAt(1), second.begin()));
    EXPECT_TRUE(std::equal(first.begin() + SlotAt(2), first.end(), second.begin() + SlotAt(2)));
    EXPECT_FALSE(HasTemporary());
}

// Makes the save fail at each stage of the write in turn. The old file must stay whole each time,
// which requires that the new content is written elsewhere and put in place only by the final
// rename.
TEST_F(SavesTest, AnInterruptedOrFailedWriteLeavesTheOldFile)
{
    ASSERT_EQ(SaveGameToSlot(2), 1u);
    std::vector<u8> before = SaveFile();
    // With the gold changed, a save that got through would write other bytes, so an equal file
    // shows that nothing was replaced.
    SetForceGold(red, 1);

    for (SaveWriteStage stage : {SAVE_WRITE_CREATE, SAVE_WRITE_DATA, SAVE_WRITE_FLUSH, SAVE_WRITE_RENAME}) {
        SCOPED_TRACE(stage);
        // The stage is passed through a static variable because the hook's lambda captures
        // nothing. The hook returns false at the chosen stage to make it fail, and true at the
        // others to let them go on.
        static SaveWriteStage failing;
        failing = stage;
        SetSaveWriteFaultHook([](SaveWriteStage s) { return s != failing; });
        EXPECT_EQ(SaveGameToSlot(2), 0u);
        EXPECT_EQ(GetLastSaveProblem(), SAVE_PROBLEM_WRITE_FAILED);
        EXPECT_EQ(SaveFile(), before);
        // Killed after the write, the new file is left beside the old one; otherwise nothing.
        EXPECT_EQ(HasTemporary(), stage == SAVE_WRITE_RENAME);
    }
    // The next save clears what a killed one left, under either name, and nothing else.
    ASSERT_TRUE(WriteTestFile(SavePath() + ".new", {1, 2, 3}));
    ASSERT_TRUE(WriteTestFile(SavePath() + ".bad", {4}));
    // The hook stays installed after the loop and must be removed here, or the next save would
    // fail at the rename again.
    SetSaveWriteFaultHook(nullptr);
    ASSERT_EQ(SaveGameToSlot(2), 1u);
    EXPECT_NE(SaveFile(), before);
    EXPECT_EQ(UserFiles(), (std::vector<std::string>{"SAVEDATA.HN", "SAVEDATA.HN.bad", "SAVEDATA.HN.lock"}));
}

// A file of another size cannot be loaded, but it does not stand in the way of a save: it is
// renamed aside, never over an earlier one, the player is told its new name and a fresh file
// holds the save.
TEST_F(SavesTest, ASaveMovesAForeignFileAsideAndStartsAFreshOne)
{
    // One file is too short and the other one byte too long, with different fill bytes, so that
    // the two files set aside can be told apart afterwards.
    const std::vector<u8> first(1000, 1);
    const std::vector<u8> second(SAVE_FILE_SIZE + 1, 2);
    ASSERT_TRUE(WriteTestFile(SavePath(), first));
    ASSERT_EQ(SaveGameToSlot(0), 1u);
    EXPECT_EQ(ReadTestFile(SavePath() + ".bad"), first);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("已将它改名为SAVEDATA.HN.bad，"), std::string::npos) << Boxes()[0];
    std::vector<u8> file = SaveFile();
    ASSERT_EQ(file.size(), SAVE_FILE_SIZE);
    EXPECT_EQ(file[SlotAt(0) + 3], 1);
    EXPECT_EQ(file[SlotAt(1) + 3], 0);

    // Through the command, before the list is shown.
    ASSERT_TRUE(WriteTestFile(SavePath(), second));
    // One yes for the question and slot 3 for the list. The watch is new, so the notice about the
    // renamed file is box 0 again.
    Answer({1}, {3});
    EXPECT_EQ(RunSaveGameCommand(), 1u);
    EXPECT_EQ(ReadTestFile(SavePath() + ".bad"), first);
    EXPECT_EQ(ReadTestFile(SavePath() + ".bad.1"), second);
    EXPECT_NE(Boxes()[0].find("SAVEDATA.HN.bad.1"), std::string::npos) << Boxes()[0];
    file = SaveFile();
    // Slot 0 is empty because the command began a fresh file; the earlier save in slot 0 was
    // overwritten by the foreign file written above.
    EXPECT_EQ(file[SlotAt(0) + 3], 0);
    EXPECT_EQ(file[SlotAt(3) + 3], 1);
}

// Another running copy of the game that is saving holds the lock: a save waits a moment for
// it, goes ahead when it ends and is refused, the file untouched, when it does not.
TEST_F(SavesTest, ASaveWaitsForAnotherCopysSave)
{
    // This first save also creates the .lock file, which the open below needs, as it does not pass
    // O_CREAT.
    ASSERT_EQ(SaveGameToSlot(1), 1u);
    const std::vector<u8> before = SaveFile();
    int other = open((SavePath() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, not to the process, so this descriptor
    // shuts out the game's own one although both are in this process. LOCK_NB makes an unexpected
    // holder fail the test instead of hanging it.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(SaveGameToSlot(2), 0u);
    EXPECT_EQ(GetLastSaveProblem(), SAVE_PROBLEM_FILE_BUSY);
    EXPECT_EQ(SaveFile(), before);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().rfind("confirm 另一个正在运行的游戏正在保存", 0), 0u) << Boxes().back();
    Answer({}, {NO_EVENT_ID});
    EXPECT_EQ(RunSaveGameCommand(), 0u);
    // The cancel queued for the list is still unused, so the command gave up before it showed one.
    EXPECT_EQ(dialogs->PendingAnswers(), 1u) << "no list while another copy saves";

    // The lock is let go after 200 milliseconds, while the save below is already waiting; the save
    // has to wait at least that long to succeed. The descriptor is closed only after the join, so
    // the thread never unlocks a closed one.
    std::thread otherEnds([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        flock(other, LOCK_UN);
    });
    EXPECT_EQ(SaveGameToSlot(2), 1u);
    otherEnds.join();
    close(other);
    EXPECT_EQ(SaveFile()[SlotAt(2) + 3], 1);
}

// Four files that cannot be loaded, each with the problem it must report. A refused load must
// leave both the live world and the file on disk as they were.
TEST_F(SavesTest, BadFilesAreRefusedAndNothingChanges)
{
    ASSERT_EQ(SaveGameToSlot(3), 1u);
    const std::vector<u8> good = SaveFile();

    struct Case {
        const char* what;
        std::vector<u8> file;  // empty: no file
        SaveProblem problem;
    };
    std::vector<u8> truncated(good.begin(), good.end() - 100);
    std::vector<u8> oversized = good;
    oversized.push_back(0);
    std::vector<u8> noise = good;
    // The noise starts after the 14 bytes of the slot header, so the slot still counts as in use.
    // The load then has to find the damage in the blocks instead of reporting an empty slot.
    for (std::size_t i = SlotAt(3) + 14; i < SlotAt(4); ++i) {
        noise[i] = static_cast<u8>(i * 37 + 11);
    }
    const Case cases[] = {
        {"vanished", {}, SAVE_PROBLEM_FILE_MISSING},
        {"truncated", truncated, SAVE_PROBLEM_FILE_WRONG_SIZE},
        {"oversized", oversized, SAVE_PROBLEM_FILE_WRONG_SIZE},
        {"corrupt", noise, SAVE_PROBLEM_SLOT_DAMAGED},
    };
    // The saved gold was 12345; with 777 in the live world, a load that installed even that one
    // value would show in the snapshot.
    SetForceGold(red, 777);
    const World live = SnapshotWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is removed first, so that the case without a file really has none.
        std::remove(SavePath().c_str());
        if (!c.file.empty()) {
            ASSERT_TRUE(WriteTestFile(SavePath(), c.file));
        }
        EXPECT_EQ(LoadGameFromSlot(3), 0u);
        EXPECT_EQ(GetLastSaveProblem(), c.problem);
        EXPECT_TRUE(SnapshotWorld() == live);
        if (!c.file.empty()) {
            EXPECT_EQ(SaveFile(), c.file);
        }
    }
}

// Each patch puts bad bytes over a good slot, and the load must name the problem and change
// nothing. Values of two bytes have the low byte first: 0x91, 0x01 is 401. Some patches are single
// values out of range; others are in range by themselves but contradict another table.
TEST_F(SavesTest, SlotsWithBadValuesAreRefused)
{
    ASSERT_EQ(SaveGameToSlot(5), 1u);
    const std::vector<u8> good = SaveFile();
    const std::size_t s = SlotAt(5);
    const u32 redRuler = GetForceRuler(red);
    const std::size_t redRulerState = s + SLOT_OFFICER_STATES_OFFSET + (redRuler - 1) * 31;

    struct Patch {
        const char* what;
        std::size_t at;
        std::vector<u8> bytes;
        SaveProblem problem;
    };
    // The contradictions, by example: city 5 linked to itself makes a chain without end; item 3 is
    // given to red's ruler while blue's ruler holds it; red's ruler is marked as blue's officer;
    // three forces are counted where two exist.
    const Patch patches[] = {
        {"empty slot", s + 3, {0}, SAVE_PROBLEM_SLOT_EMPTY},
        {"turn index past the order", s + SLOT_GAME_STATE_OFFSET + 12, {3}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"force twice in the order", s + SLOT_GAME_STATE_OFFSET + 13, {2, 2}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"force 22 in the order", s + SLOT_GAME_STATE_OFFSET + 13, {22}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"scenario 0", s + SLOT_GAME_STATE_OFFSET + 11, {0}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"food buy rate 0", s + SLOT_GAME_STATE_OFFSET + 505, {0}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"401 officers", s + SLOT_WORLD_HEADER_OFFSET + 2, {0x91, 0x01}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"381 appearing officers", s + SLOT_WORLD_HEADER_OFFSET + 4, {0x7D, 0x01}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"month 13", s + SLOT_WORLD_HEADER_OFFSET + 6, {13}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"season 4", s + SLOT_WORLD_HEADER_OFFSET + 7, {4}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"officer in city 48", redRulerState + 20, {48}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"officer list link 401", redRulerState + 2, {0x91, 0x01}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"city chain loop", s + SLOT_CITY_STATES_OFFSET + 4 * 30 + 23, {5}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"item owner 500", s + SLOT_ITEM_OWNERS_OFFSET, {0xF4, 0x01}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"item held by another than its owner",
         s + SLOT_ITEM_OWNERS_OFFSET + 3 * 2,
         {static_cast<u8>(redRuler), 0},
         SAVE_PROBLEM_SLOT_DAMAGED},
        {"city reserve above its cap", s + SLOT_CITY_STATES_OFFSET + 4 * 30 + 2, {0xFF}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"ruler of another force", redRulerState + 21, {static_cast<u8>(blue)}, SAVE_PROBLEM_SLOT_DAMAGED},
        {"one force too many counted", s + SLOT_WORLD_HEADER_OFFSET + 8, {3}, SAVE_PROBLEM_SLOT_DAMAGED},
    };
    SetForceGold(red, 4242);
    const World live = SnapshotWorld();
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<u8> file = good;
        std::copy(p.bytes.begin(), p.bytes.end(), file.begin() + p.at);
        ASSERT_TRUE(WriteTestFile(SavePath(), file));
        EXPECT_EQ(LoadGameFromSlot(5), 0u);
        EXPECT_EQ(GetLastSaveProblem(), p.problem);
        EXPECT_TRUE(SnapshotWorld() == live);
    }
    // The unpatched slot still loads.
    ASSERT_TRUE(WriteTestFile(SavePath(), good));
    // This shows that the refusals came from the patches and not from the slot they were applied
    // to.
    EXPECT_EQ(LoadGameFromSlot(5), 1u);
}

// Every byte of a slot, sampled, with one bit, the top bit or all bits changed: a load either
// installs a world that keeps its rules or is refused and changes nothing.
TEST_F(SavesTest, NoOneByteChangeOfASlotInstallsABrokenWorld)
{
    // Works on a slot in memory, without the file, because the loops make over fifteen thousand
    // loads. The slot header is left out, and from there every seventh byte is tried.
    std::vector<u8> slot(SAVE_SLOT_SIZE);
    WriteSaveSlot(slot.data());
    const World live = SnapshotWorld();
    u32 installed = 0;
    u32 refused = 0;
    for (std::size_t at = SLOT_HEADER_SIZE; at < SAVE_SLOT_SIZE; at += 7) {
        for (u8 change : {0x01, 0x80, 0xFF}) {
            std::vector<u8> changed = slot;
            changed[at] ^= change;
            if (ReadSaveSlot(changed.data(), changed.size()) == 1) {
                ++installed;
                ASSERT_TRUE(WorldInvariantsHold()) << "byte " << at << " changed by " << int{change};
                // A changed slot that was accepted has replaced the world. The original is put
                // back, or the next refusal would be compared with the wrong one.
                InstallWorld(live);
            } else {
                ++refused;
                ASSERT_TRUE(SnapshotWorld() == live) << "byte " << at << " changed by " << int{change};
            }
        }
    }
    // Both counts must be above zero: a loader that refused or accepted everything would otherwise
    // not be noticed.
    EXPECT_GT(installed, 0u);
    EXPECT_GT(refused, 0u);
}

// All nine bytes of the name are filled, which leaves no terminator. The load must put one in the
// ninth, so eight letters remain.
TEST_F(SavesTest, AnUnterminatedRulerNameIsCutAtItsLastByte)
{
    ASSERT_EQ(SaveGameToSlot(6), 1u);
    std::vector<u8> file = SaveFile();
    std::memset(&file[SlotAt(6) + 5], 'A', 9);
    ASSERT_TRUE(WriteTestFile(SavePath(), file));
    ASSERT_EQ(LoadGameFromSlot(6), 1u);
    EXPECT_EQ(std::string(g_saveSlotHeaders[6].rulerName), "AAAAAAAA");
}

TEST_F(SavesTest, AFreshFileHasTenEmptySlots)
{
    // The image starts as 0xEE, so the zero in-use marks must have been written by
    // FillFreshSaveFile and not found there.
    std::vector<u8> image(SAVE_FILE_SIZE, 0xEE);
    FillFreshSaveFile(image.data());
    ASSERT_TRUE(ReplaceSaveFile(image.data()));
    std::vector<u8> file = SaveFile();
    ASSERT_EQ(file.size(), 359972u);
    for (u32 slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        EXPECT_EQ(file[SlotAt(slot) + 3], 0) << "slot " << slot;
        EXPECT_STREQ(FormatSaveSlotRow(slot), "---");
    }
    EXPECT_EQ(LoadGameFromSlot(0), 0u);
    EXPECT_EQ(GetLastSaveProblem(), SAVE_PROBLEM_SLOT_EMPTY);
}

// These draws depend only on the date seed, the year, the month and the two numbers given, so
// asking again gives the same answer until the seed changes. The numbers enter as a sum, so their
// order does not matter. A limit of 0 or 1 gives 0.
TEST_F(SavesTest, DateSeededDrawsRepeatUntilReseeded)
{
    SetDateSeed(0x1234);
    EXPECT_EQ(DateSeededRandom(0, 5, 6), 0u);
    EXPECT_EQ(DateSeededRandom(1, 5, 6), 0u);
    // ((seed x year x month x (a + b)) x 1103515245 + 12345) >> 16 & 0x7FFF, mod n
    u32 v = 0x1234u * 195u * 7u * 11u * 1103515245u + 12345u;
    EXPECT_EQ(DateSeededRandom(1000, 5, 6), ((v >> 16) & 0x7FFF) % 1000);
    EXPECT_EQ(DateSeededRandom(1000, 6, 5), DateSeededRandom(1000, 5, 6));
    EXPECT_FALSE(DateSeededChance(0, 5, 6));
    EXPECT_TRUE(DateSeededChance(100, 5, 6));

    std::vector<u32> before;
    for (u32 a = 1; a <= 20; ++a) {
        before.push_back(DateSeededRandom(100, a, 3));
    }
    SeedRandom(99);
    u32 draw = RandomBelow(0xFFFF);
    // Seeding with 99 again makes ReseedDateRandom take the very number drawn above, so the new
    // date seed can be worked out.
    SeedRandom(99);
    ReseedDateRandom();
    EXPECT_EQ(GetDateSeed(), draw * 1103515245u + 12345u);
    std::vector<u32> after;
    for (u32 a = 1; a <= 20; ++a) {
        after.push_back(DateSeededRandom(100, a, 3));
    }
    EXPECT_NE(before, after);
}

TEST_F(SavesTest, NoPlayerForceLeft)
{
    // Both forces of the fixture belong to the computer, so no player is left from the start. A
    // ruler of 0xFFFF marks a force's slot as empty.
    EXPECT_TRUE(IsNoPlayerForceLeft());
    SetForcePlayerControlled(blue);
    EXPECT_FALSE(IsNoPlayerForceLeft());
    // The flag of an empty slot does not count.
    SetForceRuler(blue, 0xFFFF);
    EXPECT_TRUE(IsNoPlayerForceLeft());
}

// The slot list, a pop-up menu of the ten slots, answered as a player would.

TEST_F(SavesTest, TheSlotListShowsDateScenarioAndRuler)
{
    ASSERT_EQ(SaveGameToSlot(4), 1u);
    Answer({}, {NO_EVENT_ID});
    EXPECT_EQ(ChooseSaveSlot(false), NO_SAVE_SLOT);
    // The single line is the list itself: cancelling it raises no box.
    EXPECT_EQ(dialogs->Utf8Lines().size(), 1u);
    EXPECT_EQ(GbkToUtf8(FormatSaveSlotRow(4)), " 195年 7月  剧本１  " + GbkToUtf8(GetForceRulerName(g_currentForce)));
    EXPECT_STREQ(FormatSaveSlotRow(3), "---");
}

TEST_F(SavesTest, LoadingAnEmptySlotIsRefusedAndTheListComesBack)
{
    ASSERT_EQ(SaveGameToSlot(4), 1u);
    std::string row = GbkToUtf8(FormatSaveSlotRow(4));
    // The menu answers are slot 2, which is empty and brings a notice, then slot 4 twice, because
    // the first question is answered no and the list returns. All the answers must be used up at
    // the end.
    Answer({0, 1}, {2, 4, 4});
    EXPECT_EQ(ChooseSaveSlot(false), 4u);
    std::string question = "ask 「" + row + "」\n要读取这个进度吗？";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"timed 这里没有保存的进度。", question, question}));
    EXPECT_EQ(dialogs->PendingAnswers(), 0u);
}

TEST_F(SavesTest, TheLoadCommandLeavesTheGameToResume)
{
    ASSERT_EQ(SaveGameToSlot(8), 1u);
    SetForceGold(red, 5);
    // The flag is set after the save, so the load has to clear it; otherwise the resumed game
    // would still count as unified.
    SetStateFlags(GAME_STATE_UNIFIED);
    Answer({1}, {8});
    EXPECT_EQ(RunLoadGameCommand(), 1u);
    EXPECT_EQ(GetForceGold(red), 12345u);
    EXPECT_TRUE(TestOptionFlag(OPTION_JUST_LOADED));
    EXPECT_FALSE(TestStateFlag(GAME_STATE_UNIFIED));

    // Cancelled, nothing changes.
    Answer({}, {NO_EVENT_ID});
    // The successful load left this flag set, so it is cleared to show that a cancelled command
    // does not set it.
    ClearOptionFlags(OPTION_JUST_LOADED);
    EXPECT_EQ(RunLoadGameCommand(), 0u);
    EXPECT_FALSE(TestOptionFlag(OPTION_JUST_LOADED));
}

TEST_F(SavesTest, TheSaveCommandMakesTheFileAndAsksBeforeWriting)
{
    Answer({}, {NO_EVENT_ID});
    EXPECT_EQ(RunSaveGameCommand(), 0u);
    EXPECT_EQ(SaveFile().size(), 359972u) << "the first save makes the file before the list";
    // Slot 6 is chosen, the question is answered no, the list comes back, and slot 6 is chosen
    // again with yes.
    Answer({0, 1}, {6, 6});
    EXPECT_EQ(RunSaveGameCommand(), 1u);
    EXPECT_EQ(SaveFile()[SlotAt(6) + 3], 1);
    EXPECT_EQ(Boxes().back(), "ask 要把进度保存在这里吗？");
}

TEST_F(SavesTest, AFileOfAnotherSizeIsNotListed)
{
    ASSERT_TRUE(WriteTestFile(SavePath(), std::vector<u8>(1000, 1)));
    // Slot 0 is queued in case a list appears; it must remain unused, since the size is checked
    // before any list is shown.
    Answer({}, {0});
    EXPECT_EQ(ChooseSaveSlot(false), 0xFFFFu);
    EXPECT_EQ(dialogs->PendingAnswers(), 1u) << "the list was not shown";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("confirm 存档文件SAVEDATA.HN的大小不对", 0), 0u);
}

}  // namespace

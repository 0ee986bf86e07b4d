// The registration editor played on the free data set with scripted input: an officer
// registered with a name from the palette, a face and rolled abilities; another modified with a
// parent and children; one deleted; the file saved, read back and brought into a new game; the
// menu, the name palette and the editor as golden pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "host/gbk_text.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "setup/new_game.h"
#include "setup/registration_screens.h"
#include "platform/bitmap.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "support/dialog_watch.h"
#include "support/golden.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/toolkit_fixture.h"
#include "toolkit/list_window.h"
#include "toolkit/number_input.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

// Officers are addressed as S + i throughout, so S + 1 is the second registration slot whatever
// number the first one has.
constexpr u32 S = FIRST_REGISTERED_OFFICER;

// One step of a player's script: wait until a window of the size is in front, then click at a
// point of it (computed then); or a check run at that moment.
struct Act {
    i32 w = 0, h = 0;
    std::function<Point(Window*)> where;
    u32 button = HOST_BUTTON_LEFT;
    std::function<void()> check;
};
std::vector<Act> g_acts;
// Index of the next act to take. It moves on as soon as an act is taken, so an act that finds its
// window gone has to step it back to be tried again.
size_t g_nextAct = 0;

Window* Front()
{
    // A front window that is not open counts as no window, so callers need only the null test.
    Window* f = g_windowManager.front;
    return f != nullptr && (f->flags & WINDOW_OPEN) != 0 ? f : nullptr;
}

bool InFront(i32 w, i32 h);

// Plays the script as a chain: each call takes one act, queues its host steps, and the last of
// those steps calls back here. Only one act is queued at a time, so where and check see the state
// left by the acts before them. The chain ends when the index reaches the end of g_acts.
void RunNextAct()
{
    if (g_nextAct >= g_acts.size()) return;
    // Copied, not referenced, because the queued lambdas run after this call has returned.
    const Act a = g_acts[g_nextAct++];
    if (!a.where && !a.check) {
        headless::When([a] { return InFront(a.w, a.h); });
        headless::IdlePolls(8);
        headless::Do([a] {
            // The window may have gone during the idle polls. Stepping back makes the next call
            // take the same wait again: if act 4 was taken the index is 5, and it returns to 4.
            if (!InFront(a.w, a.h)) --g_nextAct;
            RunNextAct();
        });
        return;
    }
    if (a.check) {
        // Steps that the check itself queues go in before those of the next act, since RunNextAct
        // is called only after it. Slide and the checks that call headless::When rely on this
        // order.
        headless::Do([a] {
            a.check();
            RunNextAct();
        });
        return;
    }
    headless::When([a] { return InFront(a.w, a.h); });
    headless::IdlePolls(8);
    headless::Do([a] {
        // A box that opened in the meantime (a second question) is waited out first.
        if (!InFront(a.w, a.h)) {
            --g_nextAct;
            RunNextAct();
            return;
        }
        Window* f = Front();
        const Point o = f->GetScreenOrigin();
        // The point is computed only now, with the window in front, so where can read the
        // positions of live buttons and list rows. It is relative to the window, and the origin
        // turns it into a screen position.
        const Point p = a.where(f);
        ScriptHeldClick(o.x + p.x, o.y + p.y, 4, a.button);
        headless::IdlePolls(4);
        headless::Do(RunNextAct);
    });
}

Act At(i32 w, i32 h, Point p, u32 button = HOST_BUTTON_LEFT)
{
    return Act{w, h, [p](Window*) { return p; }, button, {}};
}
// A press on the name palette held while the pointer moves through the points (window
// coordinates), released at the last.
Act Slide(std::vector<Point> path)
{
    // Built as a check, because a click act presses and releases at one point and cannot drag. It
    // therefore does its own waiting, by window type instead of size. The path needs at least one
    // point, as the first is pressed and the last is released without a test for empty.
    return Act{0, 0, {}, HOST_BUTTON_LEFT, [path] {
                   headless::When([] { return dynamic_cast<NameEntryWindow*>(Front()) != nullptr; });
                   headless::IdlePolls(8);
                   const Point o = {g_gameAreaRect.pos.x, g_gameAreaRect.pos.y};
                   headless::Press(o.x + path[0].x, o.y + path[0].y);
                   for (size_t i = 1; i < path.size(); ++i) {
                       headless::IdlePolls(4);
                       headless::MoveTo(o.x + path[i].x, o.y + path[i].y);
                   }
                   headless::IdlePolls(4);
                   headless::Release(o.x + path.back().x, o.y + path.back().y);
                   headless::IdlePolls(4);
               }};
}
Act Check(std::function<void()> f) { return Act{0, 0, {}, HOST_BUTTON_LEFT, std::move(f)}; }
Act Wait(i32 w, i32 h) { return Act{w, h, {}, HOST_BUTTON_LEFT, {}}; }

constexpr i32 MENU_W = 240, MENU_H = 112;
constexpr i32 AREA_W = 640, AREA_H = 400;
Act Menu(u32 id)
{
    // Indexed by distance from REG_MENU_LEAVE, so the five menu ids must be consecutive with
    // REG_MENU_LEAVE the lowest. An id outside that range would read past the table.
    const Point centres[5] = {{208, 20}, {160, 20}, {184, 46}, {184, 70}, {184, 94}};
    return At(MENU_W, MENU_H, centres[id - REG_MENU_LEAVE]);
}
Act Editor(Point p) { return At(EDITOR_WIDTH, EDITOR_HEIGHT, p); }
Act Group(u32 g)
{
    // Five group buttons to a row, each 64 by 20, clicked in the middle. Group 3 gives (4 + 192 +
    // 32, 306) = (228, 306); group 10 is the first of the third row, at (36, 346).
    return At(AREA_W, AREA_H, {4 + 64 * static_cast<i32>(g % 5) + 32, 296 + 20 * static_cast<i32>(g / 5) + 10});
}
Act Cell(u32 c)
{
    // Ten cells to a row, each 24 square, clicked in the middle. Cell 0 is at (380, 76) and cell
    // 12 at (368 + 48 + 12, 64 + 24 + 12) = (428, 100).
    return At(AREA_W, AREA_H, {368 + 24 * static_cast<i32>(c % 10) + 12, 64 + 24 * static_cast<i32>(c / 10) + 12});
}
Act NameOk() { return At(AREA_W, AREA_H, {524, 34}); }
// A key of the number pad by id, then its OK.
Act NumberKey(u32 id)
{
    return Act{NUMBER_BOX_WIDTH,
               NUMBER_BOX_HEIGHT,
               [id](Window*) {
                   // The button is looked up when the click is due, since the number box has to be
                   // open for its buttons to be there. Entries may be null. An unknown id fails
                   // the test but still yields a point, so the script goes on.
                   for (BitmapButton* b : g_numberInput.buttons) {
                       if (b != nullptr && b->id == id) {
                           return Point{b->rect.pos.x + b->rect.size.x / 2, b->rect.pos.y + b->rect.size.y / 2};
                       }
                   }
                   ADD_FAILURE() << "no key " << id;
                   return Point{0, 0};
               },
               HOST_BUTTON_LEFT,
               {}};
}
// A row of the officer table, or its OK button (w of -1 waits for the table).
constexpr i32 LIST = -1;
// The row is a position in the list as shown, not an officer slot: in a list of possible children,
// row 0 can be officer 2. The row must already be visible, because nothing scrolls to it. Row 3
// with topRow 0 is clicked 70 pixels below the list origin.
Act ListRow(u32 row)
{
    return Act{LIST,
               LIST,
               [row](Window*) {
                   const ListWindow& l = *g_openOfficerList;
                   return Point{l.listOrigin.x + 30, l.listOrigin.y + 20 * static_cast<i32>(row - l.topRow) + 10};
               },
               HOST_BUTTON_LEFT,
               {}};
}
Act ListOk()
{
    return Act{LIST,
               LIST,
               [](Window*) {
                   const View& ok = *g_openOfficerList->okButton;
                   return Point{ok.rect.pos.x + ok.rect.size.x / 2, ok.rect.pos.y + ok.rect.size.y / 2};
               },
               HOST_BUTTON_LEFT,
               {}};
}

bool InFront(i32 w, i32 h)
{
    Window* f = Front();
    // The officer table is recognised by identity, not by size. Other windows are matched by size
    // alone, so two kinds of window with equal dimensions could not be told apart here.
    if (w == LIST) return f != nullptr && f == g_openOfficerList;
    return f != nullptr && f->rect.size.x == w && f->rect.size.y == h;
}

class RegistrationScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartup();
        HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
        dirs.emplace();
        SetDataDirectory(FreeDataSetDirectory().c_str());
        g_acts.clear();
        g_nextAct = 0;
        // This watch covers only the dialogs of InitGame. It is dropped below, and Play installs a
        // new one with the answers of the script.
        dialogs.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);
        headless::SetUsableDisplaySize(1024, 768);
        ASSERT_EQ(InitInstance(1, 0), 1);
        ASSERT_FALSE(harness.Run([] { InitGame(); }).has_value());
        dialogs.reset();
        ResetRegistration();
    }
    void TearDown() override
    {
        SeedRandom(savedSeed_);  // later tests draw as they would without these
        dialogs.reset();
        ResetStartup();
        ResetHelpContextStack();
        dirs.reset();
        // Put back for every test, since SetUp switches the process-wide glyph source to the
        // synthetic one.
        HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    }
    // The script played against the whole editor, with the questions answered in order.
    void Play(std::vector<Act> acts, std::vector<int> answers)
    {
        g_acts = std::move(acts);
        g_nextAct = 0;
        dialogs.emplace(std::move(answers));
        // Queued before the run starts, so that the first act is already waiting when the editor
        // begins to poll for input.
        headless::Do(RunNextAct);
        ASSERT_FALSE(harness
                         .Run([] {
                             FillScreenWithBackdrop();
                             FadeInSeasonMapPalette();
                             RunOfficerRegistration();
                         })
                         .has_value());
        // The index equals the size once the last act has been taken, which is why scripts end
        // with the click that leaves the menu.
        EXPECT_EQ(g_nextAct, g_acts.size()) << "the editor ended before the script";
    }
    // NBDATA.HN of four officers: 0 aged 45, 1 aged 20, 2 aged 2 and 3 aged 3.
    void WriteFamilyFile()
    {
        ASSERT_TRUE(LoadRegisteredOfficers());
        // All slots are emptied first, so that exactly four are in use whatever the data set came
        // with. The list rows and the counts expected later depend on that.
        for (u32 o = S; o <= LAST_REGISTERED_OFFICER; ++o) {
            SetOfficerCharisma(o, 0);
            GetOfficerProfile(o)->personId = NO_PERSON;
        }
        const u32 ages[4] = {45, 20, 2, 3};
        const char* const NAMES[4] = {"甲一", "乙二", "丙三", "丁四"};
        for (u32 i = 0; i < 4; ++i) {
            SetOfficerCharisma(S + i, 60);
            SetOfficerWar(S + i, 50);
            OfficerProfile& p = *GetOfficerProfile(S + i);
            // Wiped before the fields are set, so no kin group, trait or rest of an older name
            // survives. The name is then copied without its terminator, and the limit of size - 1
            // keeps the last byte untouched.
            p = OfficerProfile{};
            const std::string name = Utf8ToGbk(NAMES[i]);
            std::memcpy(p.name, name.data(), std::min(name.size(), sizeof p.name - 1));
            // The same number serves as person, face and parent reference. Officers 0 to 3 get 600
            // to 603, so a parentId of 600 means officer 0 and face 601 is officer 1's.
            p.personId = static_cast<u16>(600 + i);
            p.parentId = NO_PERSON;
            // The age is kept as a distance from a base, so the older officer has the smaller
            // value: age 45 is stored 25 lower than age 20.
            p.birth = static_cast<u8>(REGISTRATION_BIRTH_BASE - ages[i]);
        }
        ASSERT_TRUE(SaveRegisteredOfficers());
    }

    HeadlessHarness harness;
    std::optional<ScopedGameDirs> dirs;
    std::optional<DialogWatch> dialogs;
    // Initialised when the fixture is constructed, before SetUp runs InitGame, so it holds the
    // seed from before this test drew any random number.
    i32 savedSeed_ = g_randomSeed;
};

TEST_F(RegistrationScreens, ANewOfficerIsRegisteredSavedAndComesIntoANewGame)
{
    ASSERT_TRUE(LoadRegisteredOfficers());
    const u32 before = CountRegisteredOfficers();
    // Taken before the script runs, while the slot is still free. The editor is expected to choose
    // the same one, and the checks after the run look for the officer there.
    const u32 slot = FindFreeRegistrationSlot();
    u32 war = 0;
    Play(
        {
            Menu(REG_MENU_NEW),
            Slide({{164, 306}, {228, 306}, {200, 200}}),  // over Ｃ and Ｄ, let go above the buttons
            Check([] {
                auto* entry = dynamic_cast<NameEntryWindow*>(Front());
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->group, 3u) << "the last button the pointer was on";
            }),
            Group(10),  // Ｌ
            Cell(0),
            Cell(1),
            Cell(1),
            At(AREA_W, AREA_H, {404, 34}),  // erase the third
            NameOk(),
            NumberKey(NUMBER_KEY_CLEAR),
            NumberKey(NUMBER_KEY_1 + 1),  // age 20
            NumberKey(NUMBER_KEY_0),
            NumberKey(NUMBER_OK_ID),
            At(160, 64, {40, 32}),  // male
            At(576, 384, {36, 32 + 44}),  // the first free face
            Editor({324, 42}),  // re-roll
            Check([&war] { war = g_editAbilities[0]; }),
            Editor({376, 64}),  // one point on war
            Check([&war] {
                // A point given by hand changes the current ability but not g_previousRoll, which
                // still holds the rolled value.
                EXPECT_EQ(g_editAbilities[0], war + 1);
                EXPECT_EQ(g_previousRoll[0], war);
            }),
            Editor({352, 18}),  // finish; points are left: yes
            Menu(REG_MENU_LEAVE),  // unsaved: save
        },
        {1, 1});
    const auto lines = dialogs->Utf8Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "confirm 保存完毕。"), lines.end());

    // The file holds him; read back as a new game does.
    ResetOfficers();
    ASSERT_TRUE(LoadRegisteredOfficers());
    EXPECT_EQ(CountRegisteredOfficers(), before + 1);
    const OfficerProfile& p = *GetOfficerProfile(slot);
    const u32 first = GetPaletteCode(10, 0);
    const u32 second = GetPaletteCode(10, 1);
    // Palette codes are two-byte characters with the high byte in front. The name is cells 0 and 1
    // of group 10, as the second click on cell 1 was erased, and the fifth byte ends the string.
    const char name[5] = {static_cast<char>(first >> 8), static_cast<char>(first), static_cast<char>(second >> 8),
                          static_cast<char>(second), 0};
    EXPECT_STREQ(p.name, name);
    EXPECT_EQ(p.name[9], 0) << "no Latin name";
    EXPECT_EQ(p.birth, REGISTRATION_BIRTH_BASE - 20);
    EXPECT_EQ(p.traits & TRAIT_FLAG_FEMALE, 0);
    EXPECT_EQ(GetOfficerBaseWar(slot), war + 1);
    EXPECT_EQ(p.personId, GetRegistrationFace(0, 0)) << "508 is nobody's in the free set";
    EXPECT_TRUE(HasOfficerManagerDuty(slot, MANAGER_SPECIAL));

    NewGameChoices choices;
    choices.scenario = 1;
    // Registered officers are asked for in the settings of the new game, so this has to be set
    // before SetUpNewGame.
    choices.settings.registeredOfficers = true;
    ASSERT_EQ(SetUpNewGame(choices), NewGameStatus::STARTED);
    EXPECT_STREQ(GetOfficerName(slot), name);
    EXPECT_EQ(GetOfficerStatus(slot), OFFICER_STATUS_WAITING) << "he comes into the world later";
}

TEST_F(RegistrationScreens, ModifyWithParentAndChildrenThenDeleteAndSave)
{
    WriteFamilyFile();
    Play(
        {
            Menu(REG_MENU_MODIFY),
            ListRow(1),  // officer 1
            Editor({24, 150}),  // 亲: officer 0, and yes
            ListRow(0),
            Editor({24, 174}),  // 子: officers 2 and 3, and yes
            ListRow(0),
            ListRow(1),
            ListOk(),
            Editor({108, 58}),  // 武将名: a name, then cancelled by a right click
            Cell(5),
            At(AREA_W, AREA_H, {100, 100}, HOST_BUTTON_RIGHT),
            Check([] {
                // D2D2 is the GBK code of 乙, the first character of the loaded name 乙二. Index 2
                // would be a third character, so it has to be zero.
                EXPECT_EQ(g_nameCodes[0], 0xD2D2u) << "the cancel puts the loaded name back";
                EXPECT_EQ(g_nameCodes[2], 0u);
                EXPECT_EQ(g_currentRegisteredOfficer, S + 1);
            }),
            Editor({352, 18}),  // finish
            Wait(MENU_W, MENU_H),
            Check([] {
                const OfficerProfile& parent = *GetOfficerProfile(S);
                EXPECT_EQ(GetOfficerProfile(S + 1)->parentId, 600);
                EXPECT_EQ(GetOfficerProfile(S + 2)->parentId, 601);
                EXPECT_EQ(GetOfficerProfile(S + 3)->parentId, 601);
                EXPECT_NE(parent.kinGroup, 0);
                // Officer 0 was linked only to officer 1, yet officers 2 and 3 must match him too:
                // kin group and compatibility pass down through officer 1 to his children.
                for (u32 i = 1; i < 4; ++i) {
                    EXPECT_EQ(GetOfficerProfile(S + i)->kinGroup, parent.kinGroup) << i;
                    EXPECT_EQ(GetOfficerProfile(S + i)->compatibility, parent.compatibility) << i;
                }
            }),
            Menu(REG_MENU_DELETE),
            ListRow(3),  // officer 3
            ListOk(),
            Wait(MENU_W, MENU_H),
            Check([] {
                EXPECT_FALSE(IsRegistrationSlotInUse(S + 3));
                EXPECT_EQ(FindRegisteredOfficerByFace(603), NO_OFFICER);
                EXPECT_EQ(g_registeredCount, 3u);
            }),
            Menu(REG_MENU_SAVE),
            Menu(REG_MENU_LEAVE),  // nothing unsaved: no question
        },
        {1, 1, 1, 1, 1});
    EXPECT_EQ(dialogs->PendingAnswers(), 0u);
    EXPECT_EQ(dialogs->Lines().back(), std::string("ask ") + "保存结束。"_gbk) << "the saved editor leaves unasked";
    EXPECT_EQ(g_registrationModified, 0u);
    // A copy, since ResetOfficers clears the table that GetOfficerProfile points into. Without
    // that reset the checks below could be met by values still in memory instead of by the file.
    const OfficerProfile family = *GetOfficerProfile(S + 2);
    ResetOfficers();
    ASSERT_TRUE(LoadRegisteredOfficers());
    EXPECT_EQ(CountRegisteredOfficers(), 3u);
    EXPECT_EQ(GetOfficerProfile(S + 2)->kinGroup, family.kinGroup);
    EXPECT_EQ(GetOfficerProfile(S + 2)->parentId, 601);
}

TEST_F(RegistrationScreens, ANewOfficersSetUpAsksForParentsAndChildren)
{
    WriteFamilyFile();
    const u32 slot = FindFreeRegistrationSlot();
    Play(
        {
            Menu(REG_MENU_NEW),
            Cell(0),
            NameOk(),
            NumberKey(NUMBER_KEY_CLEAR),
            NumberKey(NUMBER_KEY_1 + 1),  // age 20
            NumberKey(NUMBER_KEY_0),
            NumberKey(NUMBER_OK_ID),
            At(160, 64, {120, 32}),  // female
            At(576, 384, {36, 32 + 44}),
            ListRow(0),  // parents: yes, officer 0 (45)
            ListRow(0),  // children: yes, officers 2 and 3 (2 and 3)
            ListRow(1),
            ListOk(),
            Check([slot] {
                EXPECT_EQ(g_editParent, S);
                EXPECT_EQ(g_editChildren[0], S + 2);
                EXPECT_EQ(g_editChildren[1], S + 3);
                EXPECT_EQ(g_editFace, GetRegistrationFace(1, 0));
                EXPECT_EQ(g_currentRegisteredOfficer, slot);
            }),
            Editor({392, 18}),  // cancel: nothing is written
            Menu(REG_MENU_LEAVE),
        },
        {1, 1});
    const auto lines = dialogs->Utf8Lines();
    ASSERT_GE(lines.size(), 2u);
    // A result of 0 from rfind with start 0 means that the line begins with this text, so the rest
    // of the question may vary.
    EXPECT_EQ(lines[0].rfind("ask 要为", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("子女"), std::string::npos) << lines[1];
    EXPECT_FALSE(IsRegistrationSlotInUse(slot));
    // The chosen links lived only in g_editParent and g_editChildren, so cancelling must leave the
    // child's own profile without a parent.
    EXPECT_EQ(GetOfficerProfile(S + 2)->parentId, NO_PERSON);
}

TEST_F(RegistrationScreens, HoldingAPlusMarkRaisesOnceThenAfterAPauseOnEveryThirdFrame)
{
    WriteFamilyFile();
    // Static so that the lambdas can write to it without capturing it, and cleared on the next
    // line in case the test runs more than once in a process.
    static uint32_t raisedAt[5];
    std::fill(std::begin(raisedAt), std::end(raisedAt), 0u);
    // Screen coordinates, because the button is pressed directly and not through Editor. The
    // editor stands at (112, 104) in the game area and the mark at (376, 64) in the editor.
    const Point plus{g_gameAreaRect.pos.x + 112 + 376, g_gameAreaRect.pos.y + 104 + 64};  // war's plus mark
    Play(
        {
            Menu(REG_MENU_MODIFY),
            ListRow(1),
            Wait(EDITOR_WIDTH, EDITOR_HEIGHT),
            Check([plus] {
                headless::Do([] {
                    // Five points to give from war 10, far below its cap.
                    g_editAbilities[0] = g_previousRoll[0] = 10;
                    // Index 4 holds the points still to be given. Five of them take war from 10 to
                    // 15, one recorded time for each.
                    g_editAbilities[4] = 5;
                });
                headless::Press(plus.x, plus.y);
                for (u32 k = 0; k < 5; ++k) {
                    // Waits for each exact value, 11 to 15 in turn, so the times are those of
                    // single points. A jump of two at once would leave the wait unmet.
                    headless::When([k] { return g_editAbilities[0] == 11 + k; });
                    headless::Do([k] { raisedAt[k] = headless::Now(); });
                }
                headless::IdlePolls(40);  // held on with no points left
                headless::Release(plus.x, plus.y);
                headless::IdlePolls(8);
            }),
            Check([] {
                EXPECT_EQ(g_editAbilities[0], 15u);
                EXPECT_EQ(g_editAbilities[4], 0u) << "the points stop it";
                // The gap between the first two points is the pause, and the later gaps are the
                // repeat steps. With steps of 50 the pause has to be longer than 100.
                const uint32_t pause = raisedAt[1] - raisedAt[0];
                for (u32 k = 2; k < 5; ++k) {
                    const uint32_t step = raisedAt[k] - raisedAt[k - 1];
                    EXPECT_LE(step, 60u) << "then a point every three frames, a tick of 50 ms";
                    EXPECT_GE(step, 40u);
                    EXPECT_GT(pause, 2 * step) << "after the pause of up to ten frames";
                }
            }),
            Editor({392, 18}),  // cancel
            Menu(REG_MENU_LEAVE),
        },
        {});
}

TEST_F(RegistrationScreens, ChangingTheGenderOfAnOfficerWithAFamilyAsksThenLeavesItAndNewSkillsAreChosen)
{
    WriteFamilyFile();
    // Officer 1 is officer 0's child.
    ASSERT_TRUE(LoadRegisteredOfficers());
    // The tie is written by hand and saved, so that the editor loads an officer who already has a
    // parent and a kin group shared with him.
    GetOfficerProfile(S)->kinGroup = GetOfficerProfile(S + 1)->kinGroup = 101;
    GetOfficerProfile(S + 1)->parentId = 600;
    ASSERT_TRUE(SaveRegisteredOfficers());
    Play(
        {
            Menu(REG_MENU_MODIFY), ListRow(1),
            Editor({108, 80}),  // 年龄: the family would be left: no, and nothing changes
            Check([] {
                EXPECT_EQ(g_editAge, 20u);
                EXPECT_EQ(g_editParent, S);
            }),
            Editor({108, 102}),  // 性别: yes, the family is left; a face of the other gender is forced
            At(576, 384, {36, 32 + 44}), Check([] {
                // The editor is back once the chooser has faded out.
                headless::When([] { return g_editFace != 601; });
                headless::IdlePolls(8);
            }),
            Check([] {
                EXPECT_EQ(g_editGender, 1u);
                EXPECT_EQ(g_editFace, GetRegistrationFace(1, 0));
                EXPECT_EQ(g_editParent, NO_OFFICER);
            }),
            Editor({324, 42}),  // re-roll: the skills are chosen anew on finishing
            Editor({352, 18}),  // finish (points left: yes)
            Menu(REG_MENU_LEAVE),  // unsaved: save
        },
        {0, 1, 1, 1});
    ResetOfficers();
    ASSERT_TRUE(LoadRegisteredOfficers());
    const OfficerProfile& p = *GetOfficerProfile(S + 1);
    EXPECT_NE(p.traits & TRAIT_FLAG_FEMALE, 0);
    EXPECT_EQ(p.personId, GetRegistrationFace(1, 0));
    EXPECT_EQ(p.birth, REGISTRATION_BIRTH_BASE - 20) << "the age refused stays";
    EXPECT_EQ(p.parentId, NO_PERSON);
    EXPECT_EQ(p.kinGroup, 0);
    EXPECT_EQ(GetOfficerProfile(S)->kinGroup, 0) << "the parent has nobody left";
    std::vector<u8> planned(p.plannedSkills, p.plannedSkills + sizeof p.plannedSkills);
    // Sorted first because std::unique drops only neighbouring duplicates. If it returns the end,
    // nothing was dropped and all the skills differ.
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(std::unique(planned.begin(), planned.end()), planned.end()) << "six different skills planned";
}

TEST_F(RegistrationScreens, AFailedSaveKeepsTheEditsAndTheMenu)
{
    WriteFamilyFile();
    static int refusals = 0;
    refusals = 0;
    // False refuses the stage. Other stages pass without touching the counter; the first create
    // finds 0 > 0 false and is refused, the second finds 1 > 0 and passes. The hook is set after
    // WriteFamilyFile, whose own save would otherwise take the refusal.
    SetSaveWriteFaultHook([](SaveWriteStage s) { return s != SAVE_WRITE_CREATE || refusals++ > 0; });
    Play(
        {
            Menu(REG_MENU_DELETE), ListRow(0), ListOk(),
            Menu(REG_MENU_LEAVE),  // save: refused once, and the menu stays
            Wait(MENU_W, MENU_H), Check([] { EXPECT_EQ(g_registrationModified, 1u); }),
            At(MENU_W, MENU_H, {40, 80}, HOST_BUTTON_RIGHT),  // a right click leaves too: saved now
        },
        {1, 1, 1});
    SetSaveWriteFaultHook(nullptr);
    const auto lines = dialogs->Utf8Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "confirm 登录武将的文件无法保存。"), lines.end());
    ResetOfficers();
    ASSERT_TRUE(LoadRegisteredOfficers());
    EXPECT_FALSE(IsRegistrationSlotInUse(S));
}

TEST_F(RegistrationScreens, TheWizardStepsAndAFullTable)
{
    struct Case {
        i32 step;
        bool ok;
        u32 mode;
        i32 next;
    };
    // The mode matters only on leaving step 0: a new officer goes on to step 1, while modifying
    // and deleting jump to step 3. Going back from step 0 gives -1, and step 5 returns to step 3.
    const Case cases[] = {
        {0, true, REGISTRATION_NEW, 1},
        {0, true, REGISTRATION_MODIFY, 3},
        {0, true, REGISTRATION_DELETE, 3},
        {0, false, REGISTRATION_NEW, -1},
        {1, true, 0, 2},
        {1, false, 0, 0},
        {2, true, 0, 3},
        {3, true, 0, 4},
        {3, false, 0, 0},
        {4, true, 0, 5},
        {4, false, 0, 3},
        {5, true, 0, 3},
    };
    for (const Case& c : cases) {
        g_registrationMode = c.mode;
        EXPECT_EQ(NextRegistrationStep(c.step, c.ok), c.next) << c.step << " " << c.ok;
    }

    ASSERT_TRUE(LoadRegisteredOfficers());
    // Fills every slot, each with a person number of its own, so that no free one is left for a
    // new officer.
    for (u32 o = S; o <= LAST_REGISTERED_OFFICER; ++o) {
        SetOfficerCharisma(o, 40);
        GetOfficerProfile(o)->personId = static_cast<u16>(o + 300);
    }
    ASSERT_TRUE(SaveRegisteredOfficers());
    // With the table full, choosing a new officer only brings up a message and the menu stays, so
    // the next act can leave straight away.
    Play({Menu(REG_MENU_NEW), Menu(REG_MENU_LEAVE)}, {});
    const auto lines = dialogs->Utf8Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("confirm 登录武将已满", 0), 0u) << lines[0];
}

TEST_F(RegistrationScreens, GoldenMenuNamePaletteAndEditorAtTwiceTheSize)
{
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
    // The pictures are compared with real font glyphs, so without such a font the test is skipped.
    // This is decided before anything is drawn.
    if (std::string(HostWideGlyphFontFile()).empty()) GTEST_SKIP() << "no CJK bitmap font installed";
    WriteFamilyFile();
    // Makes an act that compares part of the screen with a stored picture. Being a check, it does
    // not wait for a window, so the script puts a wait or another check before it.
    auto capture = [](const char* name, Rect r) {
        return Check([name, r] {
            EXPECT_TRUE(MatchesRealFontGolden(
                DoubleArea(HeadlessHarness::CaptureScreen(), r.pos.x, r.pos.y, r.size.x, r.size.y), name,
                "registration_2x"));
        });
    };
    const Rect area = g_gameAreaRect;
    // The menu is centred in the game area: (640 - 240) / 2 = 200 and (400 - 112) / 2 = 144.
    const Rect menu{{area.pos.x + 200, area.pos.y + 144}, {MENU_W, MENU_H}};
    const Rect editor{{area.pos.x + 112, area.pos.y + 104}, {EDITOR_WIDTH, EDITOR_HEIGHT}};
    Play(
        {
            Wait(MENU_W, MENU_H),
            capture("registration_menu_2x", menu),
            Menu(REG_MENU_MODIFY),
            ListRow(1),
            Editor({108, 58}),  // 武将名
            Group(2),
            Cell(3),
            Check([] {
                // The hover frame follows the pointer at the next tick.
                headless::When([] {
                    auto* entry = dynamic_cast<NameEntryWindow*>(Front());
                    return entry != nullptr && entry->hoverCell == 3;
                });
                headless::IdlePolls(3);
            }),
            capture("registration_name_palette_2x", area),
            NameOk(),
            Wait(EDITOR_WIDTH, EDITOR_HEIGHT),
            capture("registration_editor_2x", editor),
            Editor({392, 18}),  // cancel
            Menu(REG_MENU_LEAVE),
        },
        {});
}

}  // namespace

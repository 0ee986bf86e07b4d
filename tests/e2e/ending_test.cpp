// The realm unified by a person, played as he plays it on the free data set: the program's
// start, a new game from the title with the first force his, then a world a march from the end
// (he holds every city but one weakly held city next to his). He marches on it through the war
// command's form, deploys his army on the shown battle's field and hands it to the computer
// through the battle menu; the city taken, he rests, and the ending plays: the picture and the
// text naming him and the year, then everything released, the closing movie and the closing
// logo, clicked away, and the program ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/main_loop.h"
#include "flow/month.h"
#include "host/gbk_text.h"
#include "host/headless/headless.h"
#include "host/headless/headless_internal.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "setup/new_game.h"
#include "setup/ruler_choice.h"
#include "setup/settings_dialog.h"
#include "setup/title.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/officer_list.h"
#include "support/battle_clicks.h"
#include "support/headless_harness.h"
#include "support/scripted_answers.h"
#include "support/title_start.h"
#include "support/toolkit_fixture.h"
#include "support/world_invariants.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_units.h"
#include "war/battle_windows.h"
#include "war/march.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 SCENARIO = 1;
constexpr u32 PERSON = 1;  // the first button of the rulers' screen
constexpr u32 ARMY = 3;
constexpr u32 ARMY_SOLDIERS = 5000;
constexpr u32 DEFENDER_SOLDIERS = 200;
constexpr u32 ENDING_PICTURE_WIDTH = 640;
constexpr u32 YES_ANSWERS = 40;  // from his march on: the march, the delegation, the rest

std::function<void(const TurnStepInfo&)> s_onStep;
void ObserveStep(const TurnStepInfo& info)
{
    if (s_onStep) s_onStep(info);
}

bool IsOpen(const Window& w) { return (w.flags & WINDOW_OPEN) != 0; }

void ClickCommandButton(u32 group)
{
    for (const View* v = g_mainMapWindow.firstChild; v != nullptr; v = v->next) {
        if (v->id != COMMAND_BUTTON_FIRST + group) continue;
        const Point o = g_mainMapWindow.GetScreenOrigin();
        ScriptHeldClick(o.x + v->rect.pos.x + v->rect.size.x / 2, o.y + v->rect.pos.y + v->rect.size.y / 2);
        return;
    }
    ADD_FAILURE() << "no button for command group " << group;
}

bool MainMapWaitsForHim()
{
    return g_currentForce == PERSON && g_mapCursorTracking == 1 && IsMainMapWindowOpen() &&
           g_windowManager.front == &g_mainMapWindow && !IsMessageBoxOpen();
}

// A face window that waits for a key or a click outside the battle (the new year's greeting)
// gets a key once it has stood a while; the message boxes and menus are the dialog watch's.
class KeyOnWaitingWindows {
public:
    KeyOnWaitingWindows() { Watch(); }
    ~KeyOnWaitingWindows() { *stopped_ = true; }

private:
    static constexpr u32 KEY_AFTER_MS = 300;
    void Watch()
    {
        headless::AddTimer(headless::Now() + 1, [this, stopped = stopped_] {
            if (*stopped) return;
            Look();
            Watch();
        });
    }
    void Look()
    {
        const Window* front = g_windowManager.front;
        if (front != front_) {
            front_ = front;
            since_ = headless::Now();
            return;
        }
        if (dynamic_cast<const PanelWindow*>(front) == nullptr || TestStateFlag(GAME_STATE_BATTLE_PENDING) ||
            headless::Now() - since_ < KEY_AFTER_MS) {
            return;
        }
        HostEvent key;
        key.kind = HOST_EVENT_KEY;
        key.code = ' ';
        HostPostEvent(key);  // at once, beside the test's script
        since_ = headless::Now();
    }
    std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
    const Window* front_ = nullptr;
    u32 since_ = 0;
};

struct LastCity {
    u32 target = NO_CITY;
    u32 enemy = NO_FORCE;
    std::vector<u32> army;
};

// An officer of the person's from a city where another of his stays behind.
u32 SpareOfficer(u32 person, u32 notFrom)
{
    for (u32 city : ForceCityChain(person)) {
        if (city == notFrom) continue;
        u32 officers[MAX_OFFICERS + 1];
        const u32 n = ListCityOfficers(QUERY_SERVING, city, officers);
        for (u32 i = 0; i < n && n > 1; ++i) {
            if (!IsOfficerRuler(officers[i]) && officers[i] != GetCityGovernor(city)) return officers[i];
        }
    }
    return NO_OFFICER;
}

// Every other force submits to him but the owner of a city next to his; that force keeps only
// that city, held by its officers with a handful of soldiers; the cities nobody held are his,
// each with one of his officers.
LastCity LeaveOneCity(u32 person)
{
    LastCity last;
    for (u32 home : ForceCityChain(person)) {
        for (u32 city = 1; city <= MAX_CITIES && last.target == NO_CITY; ++city) {
            const u32 owner = GetCityOwner(city);
            if (owner != person && owner != NO_FORCE && AreCitiesAdjacent(home, city)) {
                last = {city, owner, {}};
            }
        }
        if (last.target != NO_CITY) break;
    }
    if (last.target == NO_CITY) return last;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (f != person && f != last.enemy && !IsForceSlotEmpty(f)) AnnexForce(person, f);
    }
    OfficerIdList defenders;
    ListForceOfficers(QUERY_SERVING, last.enemy, defenders);
    for (u32 o : defenders) {
        if (GetOfficerCity(o) != last.target) MoveOfficerToCity(o, last.target);
        SetOfficerSoldiers(o, DEFENDER_SOLDIERS);
    }
    SetCityReserveSoldiers(last.target, 0);
    SetCityDefence(last.target, 0);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const u32 owner = GetCityOwner(city);
        if (owner == person || city == last.target) continue;
        const u32 governor = SpareOfficer(person, city);
        if (governor == NO_OFFICER) return {};
        ChangeCityOwner(city, person);
        MoveOfficerToCity(governor, city);
        AppointCityGovernor(city, governor);
    }
    // Whoever the war command will offer him marches strong.
    u32 attackers[MAX_CITIES + 1], officers[MAX_OFFICERS + 1];
    ListOwnCitiesThatCanAttack(person, last.target, attackers);
    const u32 n = CollectMarchableOfficers(MARCH_READY, last.target, attackers, officers);
    for (u32 i = 0; i < n; ++i) {
        SetOfficerSoldiers(officers[i], std::min(ARMY_SOLDIERS, GetOfficerMaxSoldiers(officers[i])));
        TeachOfficerFormation(officers[i], 1);
        SetOfficerFormation(officers[i], 1);
    }
    SetForceFood(person, 50000);
    SetForceCommandPoints(person, 3);
    // The officers' own city fields follow the lists, as at a month's start.
    RebuildCityOfficerLinks();
    return last;
}

// His clicks on the shown battle: each unit deployed on the first cell offered, the food store
// where his first unit stands, then the battle menu's delegation of the whole army; the taken
// city's garrison list is closed as it stands, a captive is let go.
class Delegator {
public:
    void Start()
    {
        AnswerBattleWindows([this] { return Ready(); }, [this] { return Act(); });
    }
    std::function<bool()> over;  // the program is ending: nothing more to click
    std::function<void()> afterWar;  // back on the main map, or the program ending
    bool deployed = false, delegated = false;

private:
    bool Ready() const
    {
        return over() || IsOpen(GetBattlePromptBox()) || IsOpen(GetBattleListMenu()) || IsOpen(GetBattleIconMenu()) ||
               IsOpen(GetUnitDirectionPanel()) || dynamic_cast<OfficerListWindow*>(g_windowManager.front) != nullptr ||
               dynamic_cast<OfficerInfoWindow*>(g_windowManager.front) != nullptr || MainMapWaitsForHim();
    }
    // False once he is back on the main map after the war.
    bool Act()
    {
        if (over()) {
            afterWar();
            return false;
        }
        if (IsOpen(GetUnitDirectionPanel())) {
            ClickBattleFacing(1);
        } else if (IsOpen(GetBattleListMenu())) {
            ChooseFromList();
        } else if (IsOpen(GetBattleIconMenu())) {
            CancelBattleWindow();
        } else if (IsOpen(GetBattlePromptBox())) {
            AnswerPrompt();
        } else if (auto* list = dynamic_cast<OfficerListWindow*>(g_windowManager.front)) {
            ClickOk(*list);
        } else if (auto* info = dynamic_cast<OfficerInfoWindow*>(g_windowManager.front)) {
            for (const View* v = info->firstChild; v != nullptr; v = v->next) {
                if (v->id == OFFICER_RELEASE_ID) {
                    const Point o = info->GetScreenOrigin();
                    ScriptHeldClick(o.x + v->rect.pos.x + v->rect.size.x / 2, o.y + v->rect.pos.y + v->rect.size.y / 2);
                    return true;
                }
            }
            CancelBattleWindow();
        } else {
            afterWar();  // the main map: the war is over
            return false;
        }
        return true;
    }
    void AnswerPrompt()
    {
        const std::string text = GbkToUtf8(GetBattlePromptBox().text);
        auto endsWith = [&text](const std::string& end) {
            return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith("布阵在哪里？")) return Deploy();
        if (endsWith("请下达命令。") && !delegated) return ClickEmptyCell();  // the battle menu
        if (endsWith("把军粮囤放在哪里？")) {
            ForEachSideUnit(SIDE_ATTACKER, [this](u32 o) {
                if (!clicked_ && IsUnitOnMap(o)) clicked_ = ClickBattleCell(GetUnitColumn(o), GetUnitRow(o));
            });
            clicked_ = false;
            return;
        }
        CancelBattleWindow();
    }
    void Deploy()
    {
        deployed = true;
        if (!ClickDeployCellOfNextUnit(SIDE_ATTACKER)) ADD_FAILURE() << "no deploy cell in view";
    }
    void ClickEmptyCell()
    {
        if (!ClickEmptyBattleCell()) ADD_FAILURE() << "no empty cell in view";
    }
    void ChooseFromList()
    {
        const std::vector<const char*>& items = GetBattleListMenu().items;
        for (u32 i = 0; i < items.size(); ++i) {
            const std::string item = GbkToUtf8(items[i]);
            if (item == "部队浏览") return ClickBattleListRow(BATTLE_MENU_DELEGATE);
            if (item == "全军委任") {
                delegated = true;
                return ClickBattleListRow(i);
            }
        }
        CancelBattleWindow();
    }
    bool clicked_ = false;
};

// Nothing here waits for a person's hand, so a hang ends with the test's report.
constexpr headless::WatchdogLimits ENDING_LIMITS{400'000'000ull, 2'000'000, 0};

class PersonsEndingTest : public TitleStartTest {
protected:
    PersonsEndingTest() : TitleStartTest(ENDING_LIMITS) {}
    void TearDown() override
    {
        s_onStep = nullptr;
        ClearScriptedAnswers();
        TitleStartTest::TearDown();
    }
};

TEST_F(PersonsEndingTest, HisUnificationPlaysTheEndingAndEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartUp());
    // Title: new game, the scenario; the first force is his; the settings as they come.
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{TITLE_NEW_GAME, SCENARIO - 1});
    const Point first = GetRulerButtonPosition(0);
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(first.x + 30, first.y + 14));
    headless::When([] { return g_playerRulerCount == 1; });
    ClickUnder(HELP_CHOOSE_RULERS, OnGameArea(RULER_SCREEN_W - 96 + 20, 4 + 10));
    ClickUnder(HELP_NEW_GAME_SETTINGS, OnGameArea(168 + 208 + 20, (400 - SETTINGS_HEIGHT_AT_START) / 2 + 16 + 10));

    LastCity last;
    bool battleShown = false, logoShown = false;
    std::string ruler;
    u32 year = 0;
    std::vector<u32> steps;
    std::vector<u8> pictureRow;
    Delegator delegator;
    KeyOnWaitingWindows keys;
    s_onStep = [&](const TurnStepInfo& s) {
        if (s.step == TURN_STEP_PLAYER_TURN && s.value == PERSON && last.target == NO_CITY) {
            last = LeaveOneCity(PERSON);
            EXPECT_TRUE(WorldInvariantsHold()) << "the world a march from the end";
            SetOptionFlags(OPTION_SHOW_BATTLES);
        }
        if (s.step == TURN_STEP_BATTLE_SHOWN) battleShown = true;
        if (s.step == TURN_STEP_ENDING) {
            ruler = GbkToUtf8(GetOfficerName(GetForceRuler(PERSON)));
            year = GetYear();
            // Under the text, the ending's picture fills the game area.
            headless::When([] { return IsMessageBoxOpen(); });
            headless::Do([&pictureRow] {
                const IndexedImage shown = HeadlessHarness::CaptureSurface();
                const auto* row = &shown.pixels[g_gameAreaRect.pos.y * shown.width + g_gameAreaRect.pos.x];
                pictureRow.assign(row, row + ENDING_PICTURE_WIDTH);
            });
        }
        if (s.step == TURN_STEP_CLOSING_LOGO) {
            // The window's close box does nothing now; his click ends the logo.
            logoShown = true;
            headless::IdlePolls(100);
            headless::CloseRequest();
            headless::IdlePolls(500);
            ScriptHeldClick(5, 5);
        }
        if (s.step >= TURN_STEP_ENDING) steps.push_back(s.step);
    };
    SetTurnStepObserver(ObserveStep);
    // His turn: the war command, then its form.
    headless::When([&] { return last.target != NO_CITY && MainMapWaitsForHim(); });
    headless::IdlePolls(30);
    headless::Do([&] {
        for (u32 i = 0; i < YES_ANSWERS; ++i) dialogs->QueueAnswer(1);
        ClickCommandButton(COMMAND_GROUP_WAR);
        PickCity(last.target);
        // The first officers the chooser offers, but not the ruler.
        WhileOfficerListOpen([&last] {
            auto* list = dynamic_cast<OfficerListWindow*>(g_windowManager.front);
            for (u32 row = 0; row < list->rowCount && last.army.size() < ARMY; ++row) {
                const u32 o = list->IdAt(row);
                if (IsOfficerRuler(o)) continue;
                ClickRowOf(list, o);
                last.army.push_back(o);
            }
            ClickOk(*list);
        });
        EnterNumber(0);
        ConfirmForm();
        ThenDo([&delegator] { delegator.Start(); });
        StartScriptedAnswers();
    });
    // Back on the main map after the war he rests; the logo at the end waits for his click.
    delegator.over = [&logoShown] { return logoShown; };
    delegator.afterWar = [&logoShown] {
        if (!logoShown) ClickCommandButton(COMMAND_GROUP_REST);
    };

    const std::optional<int> exitCode = harness.Run([] { RunMainLoop(); });

    ASSERT_NE(last.target, NO_CITY) << "no city of another force next to his";
    EXPECT_TRUE(ScriptedAnswersUsedUp());
    EXPECT_TRUE(delegator.deployed);
    EXPECT_TRUE(delegator.delegated);
    EXPECT_TRUE(battleShown);
    EXPECT_EQ(GetCityOwner(last.target), PERSON);
    EXPECT_TRUE(IsForceSlotEmpty(last.enemy));
    const std::vector<std::string> lines = dialogs->Utf8Lines();
    const std::string text = "confirm " + ruler + "于" + std::to_string(year) + "年统一了天下。";
    EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    std::ifstream picture(FreeDataSetDirectory() + "/PRE_END.HN", std::ios::binary);
    std::vector<u8> firstRow(ENDING_PICTURE_WIDTH);
    picture.read(reinterpret_cast<char*>(firstRow.data()), ENDING_PICTURE_WIDTH);
    EXPECT_EQ(pictureRow, firstRow);
    // Everything but the memory is released before the movie; the logo ends the program.
    EXPECT_EQ(steps, (std::vector<u32>{TURN_STEP_ENDING, TURN_STEP_DESTROY_WINDOWS, TURN_STEP_CLOSE_DATA_FILES,
                                       TURN_STEP_RESTORE_GLYPHS, TURN_STEP_CLOSE_CD_AUDIO, TURN_STEP_END_MOVIE,
                                       TURN_STEP_CLOSING_LOGO}));
    EXPECT_EQ(exitCode, std::optional<int>(1));
    EXPECT_TRUE(headless::ScriptDone());
}

}  // namespace

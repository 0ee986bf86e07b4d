// A person's war played with the mouse alone: from the main map's command bar through the march
// form to the shown battle, where his clicks deploy his army, move a unit, attack, use a tactic
// and challenge to a duel, then hand the army to the computer until the battle is decided and
// settled; back on the main map he rests. The march form, the set-up, a later day and the end
// are compared with goldens.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "flow/month.h"
#include "platform/gbk.h"
#include "strategy/commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "strategy/speech_box.h"
#include "support/battle_clicks.h"
#include "support/golden.h"
#include "support/main_map_start.h"
#include "support/scripted_answers.h"
#include "support/toolkit_fixture.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "toolkit/message_box.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_screen_fixture.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "war/player_phase.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

namespace {

constexpr u32 HOME = 10;
constexpr u32 TARGET = 11;
// After this many days the person hands his army to the computer whatever he has done.
constexpr u32 LAST_DAY_BY_HAND = 12;

bool IsOpen(const Window& w) { return (w.flags & WINDOW_OPEN) != 0; }

bool EndsWith(const char* text, const char* utf8)
{
    const std::string t = GbkToUtf8(text);
    const std::string end = utf8;
    return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
}

// A click on a view of a window, and the main map's button of a command group.
void ClickView(const Window& w, const View& v)
{
    const Point o = w.GetScreenOrigin();
    ScriptHeldClick(o.x + v.rect.pos.x + v.rect.size.x / 2, o.y + v.rect.pos.y + v.rect.size.y / 2);
}

const View* CommandButton(u32 group)
{
    for (const View* v = g_mainMapWindow.firstChild; v != nullptr; v = v->next) {
        if (v->id == COMMAND_BUTTON_FIRST + group) return v;
    }
    return nullptr;
}

// The person at the controls: he looks at the window in front and clicks what a player of his
// plan would click. His plan: every unit on the field moves toward the nearest enemy and
// attacks it when it stands next to it, the first attack a duel; the first unit offered a
// tactic uses it; once all of that is done (or the days run out) the whole army is delegated.
class Commander {
public:
    explicit Commander(u32 side) : side_(side) {}

    void Start()
    {
        AnswerBattleWindows([this] { return Ready(); },
                            [this] {
                                Act();
                                return !rested;
                            });
    }

    std::function<void(const char*)> onCommandPrompt;  // the first prompt of each of his phases
    std::function<void()> onBattleEnd;  // the result is shown
    bool moved = false, attacked = false, usedTactic = false, dueled = false, delegated = false;
    bool rested = false;

private:
    bool Ready()
    {
        if (resultShown_ == false && GetBattleWinner() != UNDECIDED && IsMessageBoxOpen() && seenBattle_) return true;
        if (IsOpen(GetBattleIconMenu()) || IsOpen(GetBattleListMenu()) || IsOpen(GetUnitDirectionPanel())) {
            return true;
        }
        if (IsOpen(GetBattlePromptBox())) return true;
        if (dynamic_cast<OfficerListWindow*>(g_windowManager.front) != nullptr) return true;
        if (dynamic_cast<OfficerInfoWindow*>(g_windowManager.front) != nullptr) return true;
        return seenBattle_ && !TestStateFlag(GAME_STATE_BATTLE_PENDING) && IsMainMapWindowOpen() &&
               g_windowManager.front == &g_mainMapWindow;
    }

    void Act()
    {
        if (!resultShown_ && seenBattle_ && GetBattleWinner() != UNDECIDED && IsMessageBoxOpen()) {
            resultShown_ = true;
            if (onBattleEnd) onBattleEnd();
            return;
        }
        if (IsOpen(GetUnitDirectionPanel())) return ClickBattleFacing(1);
        if (IsOpen(GetBattleListMenu())) return ChooseFromList();
        if (IsOpen(GetBattleIconMenu())) return ChooseFromUnitMenu();
        if (IsOpen(GetBattlePromptBox())) return AnswerPrompt();
        if (auto* list = dynamic_cast<OfficerListWindow*>(g_windowManager.front)) return KeepAllAsGarrison(list);
        if (auto* info = dynamic_cast<OfficerInfoWindow*>(g_windowManager.front)) return ReleaseOrClose(*info);
        // Back on the main map after the war: he rests.
        const View* rest = CommandButton(COMMAND_GROUP_REST);
        rested = true;
        ClickView(g_mainMapWindow, *rest);
    }

    // A captive is let go; any other officer's window is closed.
    static void ReleaseOrClose(const OfficerInfoWindow& info)
    {
        for (const View* v = info.firstChild; v != nullptr; v = v->next) {
            if (v->id == OFFICER_RELEASE_ID) return ClickView(info, *v);
        }
        CancelBattleWindow();
    }

    // ---- picks on the field ----

    void AnswerPrompt()
    {
        seenBattle_ = true;
        const char* text = GetBattlePromptBox().text;
        if (EndsWith(text, "布阵在哪里？")) return Deploy();
        if (EndsWith(text, "把军粮囤放在哪里？")) return ClickOwnCell(FirstOnMap());
        if (EndsWith(text, "请下达命令。")) return Command(text);
        // A unit or a cell for an attack or a tactic: the nearest enemy.
        if (++targetTries_ > 3 || !ClickNearestEnemy(acting_)) CancelBattleWindow();
    }

    void Deploy()
    {
        if (!ClickDeployCellOfNextUnit(side_)) ADD_FAILURE() << "no deploy cell in view";
    }

    void Command(const char* text)
    {
        if (phaseDay_ != g_battleDay) {
            phaseDay_ = g_battleDay;
            tries_.clear();
            if (onCommandPrompt) onCommandPrompt(text);
        }
        const bool done = moved && attacked && usedTactic && dueled;
        if (!delegated && (done || g_battleDay >= LAST_DAY_BY_HAND)) {
            delegating_ = true;
            return ClickEmptyCell();
        }
        // The next of his units to act; one hidden under a window waits for the next day.
        u32 next = NO_OFFICER;
        ForEachSideUnit(side_, [&](u32 o) {
            if (next != NO_OFFICER || !IsUnitOnMap(o) || !CanUnitTakeOrders(o) || IsUnitDelegated(o) ||
                tries_[o] >= 2) {
                return;
            }
            if (!CellOnScreen(GetUnitColumn(o), GetUnitRow(o))) ScrollToUnit(o);
            if (CellOnScreen(GetUnitColumn(o), GetUnitRow(o))) next = o;
        });
        if (next == NO_OFFICER) return ClickEmptyCell();  // the battle menu, to end his orders
        ++tries_[next];
        acting_ = next;
        targetTries_ = 0;
        ClickOwnCell(next);
    }

    void ClickOwnCell(u32 o)
    {
        if (o == NO_OFFICER || !ClickBattleCell(GetUnitColumn(o), GetUnitRow(o))) ADD_FAILURE() << "unit " << o;
    }

    void ClickEmptyCell()
    {
        if (!ClickEmptyBattleCell()) ADD_FAILURE() << "no empty cell in view";
    }

    bool ClickNearestEnemy(u32 o)
    {
        u32 best = NO_OFFICER;
        ForEachEnemy(o, [&](u32 e) {
            if (CellOnScreen(GetUnitColumn(e), GetUnitRow(e)) &&
                (best == NO_OFFICER || UnitDistance(o, e) < UnitDistance(o, best))) {
                best = e;
            }
        });
        if (best == NO_OFFICER || !ClickBattleCell(GetUnitColumn(best), GetUnitRow(best))) return false;
        target_ = best;
        return true;
    }

    // ---- menus ----

    void ChooseFromUnitMenu()
    {
        u32 entries[UNIT_MENU_ENTRIES];
        const u32 count = ListUnitMenuEntries(acting_, entries);
        for (u32 i = 0; i < count && !usedTactic; ++i) {
            if (entries[i] == UNIT_MENU_COMMANDS) {
                tacticMenu_ = true;
                return ClickBattleIcon(i);
            }
        }
        u32 nearest = NO_OFFICER;
        ForEachEnemy(acting_, [&](u32 e) {
            auto key = [this](u32 u) { return UnitDistance(acting_, u) + (IsOfficerRuler(u) ? BATTLE_CELLS : 0); };
            if (nearest == NO_OFFICER || key(e) < key(nearest)) nearest = e;
        });
        if (nearest == NO_OFFICER) return CancelBattleWindow();
        if (UnitDistance(acting_, nearest) == 1 && ClickBattleCell(GetUnitColumn(nearest), GetUnitRow(nearest))) {
            target_ = nearest;
            return;
        }
        // The free cell of his range nearest the enemy.
        u32 bestX = NO_CELL, bestY = NO_CELL;
        ForEachBattleCell([&](u32 x, u32 y) {
            if (!TestCellFlag(x, y, CELL_MOVE_RANGE) || IsCellOccupied(x, y) || !CellOnScreen(x, y)) return;
            const u32 d = CellDistance(x, y, GetUnitColumn(nearest), GetUnitRow(nearest));
            if (bestX == NO_CELL || d < CellDistance(bestX, bestY, GetUnitColumn(nearest), GetUnitRow(nearest))) {
                bestX = x;
                bestY = y;
            }
        });
        if (bestX == NO_CELL) return CancelBattleWindow();
        moved = true;
        ClickBattleCell(bestX, bestY);
    }

    void ChooseFromList()
    {
        const std::vector<const char*>& items = GetBattleListMenu().items;
        auto row = [&items](const char* utf8) {
            for (u32 i = 0; i < items.size(); ++i) {
                if (GbkToUtf8(items[i]) == utf8) return i;
            }
            return static_cast<u32>(items.size());
        };
        if (row("部队浏览") < items.size()) {
            return ClickBattleListRow(delegating_ ? BATTLE_MENU_DELEGATE : BATTLE_MENU_END);
        }
        if (row("全军委任") < items.size()) {
            delegated = true;
            return ClickBattleListRow(row("全军委任"));
        }
        if (row("攻击") < items.size()) {
            attacked = true;
            const u32 duel = row("单挑");
            if (!dueled && duel < items.size() && target_ != NO_OFFICER && !IsOfficerRuler(target_)) {
                dueled = true;
                return ClickBattleListRow(duel);
            }
            return ClickBattleListRow(0);
        }
        // The tactics he has: the first.
        usedTactic = usedTactic || tacticMenu_;
        tacticMenu_ = false;
        ClickBattleListRow(0);
    }

    void KeepAllAsGarrison(OfficerListWindow* list)
    {
        for (u32 row = 0; row < list->rowCount; ++row) ClickRowOf(list, list->IdAt(row));
        ClickOk(*list);
    }

    // ---- the field ----

    template <typename Action>
    void ForEachEnemy(u32 o, Action action)
    {
        for (u32 s = 1; s <= BATTLE_SIDE_COUNT; ++s) {
            if (GetSideForce(s) == NO_FORCE || !AreSidesEnemies(GetUnitSide(o), s)) continue;
            ForEachSideUnit(s, [&](u32 e) {
                if (IsUnitOnMap(e)) action(e);
            });
        }
    }
    u32 FirstOnMap() const
    {
        u32 first = NO_OFFICER;
        ForEachSideUnit(side_, [&](u32 o) {
            if (first == NO_OFFICER && IsUnitOnMap(o)) first = o;
        });
        return first;
    }

    u32 side_;
    u32 acting_ = NO_OFFICER;
    u32 target_ = NO_OFFICER;
    u32 targetTries_ = 0;
    u32 phaseDay_ = UNDECIDED;
    std::map<u32, u32> tries_;
    bool seenBattle_ = false;
    bool resultShown_ = false;
    bool tacticMenu_ = false;
    bool delegating_ = false;
};

class MarchByClicksTest : public ShownBattleStart, public ::testing::Test {
protected:
    MarchByClicksTest()
    {
        UnlinkAllCities();
        LinkCity(HOME, {TARGET});
        LinkCity(TARGET, {HOME});
        person = world.AddForce(HOME, {.name = "韩烈", .war = 80, .soldiers = 9000, .training = 80, .morale = 80});
        enemy = world.AddForce(TARGET, {.name = "孟坚", .war = 50, .soldiers = 8000, .training = 60, .morale = 60});
        BuildCityRoutes();
        // A strategist with a fire plot and a fighter; the enemy's officers are rash enough to
        // take up a challenge.
        strategist = world.AddOfficer(
            person, HOME,
            {.name = "卫谋", .war = 60, .intelligence = 95, .soldiers = 8000, .training = 80, .morale = 80});
        GiveOfficerSkill(strategist, SKILL_FIRE_ATTACK);
        fighter =
            world.AddOfficer(person, HOME, {.name = "赵猛", .war = 98, .soldiers = 9000, .training = 80, .morale = 80});
        for (const char* name : {"石勇", "冯锐"}) {
            const u32 o = world.AddOfficer(enemy, TARGET,
                                           {.name = name, .war = 70, .soldiers = 6000, .training = 60, .morale = 60});
            SetOfficerBravery(o, 90);
            SetOfficerCalmness(o, 0);
        }
        for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
            if (GetOfficerForce(o) == person || GetOfficerForce(o) == enemy) {
                SetOfficerStamina(o, 100);
                SetOfficerFormation(o, 1);
            }
        }
        SetForceFood(person, 30000);
        SetForceCommandPoints(person, 3);
        SetCityDefence(TARGET, 300);
        PlayAsForce(person);
        EXPECT_FALSE(harness
                         .Run([] {
                             RestoreStrategyMap();
                             ScrollMainMapToCity(HOME, 1);
                             ShowMainMapWindow();
                         })
                         .has_value());
    }

    void ExpectScreen(const std::string& name)
    {
        if (!realFont) return;
        EXPECT_TRUE(
            MatchesRealFontGolden(DoubleArea(HeadlessHarness::CaptureScreen(), 0, 0, 640, 480), name, "battle_2x"));
    }

    WorldFixture world;
    u32 person = NO_FORCE, enemy = NO_FORCE, strategist = NO_OFFICER, fighter = NO_OFFICER;
};

TEST_F(MarchByClicksTest, APersonMarchesFightsAndSettlesAWarWithTheMouse)
{
    // Every question answered yes: the march, the attacks, the delegation, the rest at the end.
    dialogs.emplace(std::vector<int>(400, 1), std::vector<u32>{}, 0);
    Commander commander(SIDE_ATTACKER);
    std::set<std::string> captured;
    u32 firstDay = UNDECIDED;
    commander.onCommandPrompt = [&](const char*) {
        if (firstDay == UNDECIDED) {
            firstDay = g_battleDay;
            captured.insert("set-up");
            ExpectScreen("march_by_clicks_setup_2x");
        } else if (g_battleDay > firstDay && captured.insert("day").second) {
            ExpectScreen("march_by_clicks_day_2x");
        }
    };
    commander.onBattleEnd = [&] {
        captured.insert("end");
        ExpectScreen("march_by_clicks_end_2x");
    };

    // The war button, then the march form: the target, the army, the food the form proposes.
    headless::When([] { return IsMainMapWindowOpen(); });
    headless::Do([] {
        ClickView(g_mainMapWindow, *CommandButton(COMMAND_GROUP_WAR));
        StartScriptedAnswers();
    });
    PickCity(TARGET);
    MarkOfficers({GetForceRuler(person), strategist, fighter});
    EnterNumber(0);
    WhileFormOpen([&] {
        captured.insert("form");
        if (realFont) {
            const Rect shown = g_infoBox.GetScreenRect();
            EXPECT_TRUE(MatchesRealFontGolden(
                DoubleArea(HeadlessHarness::CaptureScreen(), shown.pos.x, shown.pos.y, shown.size.x, shown.size.y),
                "march_by_clicks_form_2x", "march_2x"));
        }
    });
    ConfirmForm();
    ThenDo([&commander] { commander.Start(); });

    SeedRandom(3);
    EXPECT_FALSE(harness.Run([] { RunPlayerCommandLoop(0); }).has_value());
    EXPECT_TRUE(ScriptedAnswersUsedUp());
    ClearScriptedAnswers();

    EXPECT_TRUE(commander.moved);
    EXPECT_TRUE(commander.attacked);
    EXPECT_TRUE(commander.usedTactic);
    EXPECT_TRUE(commander.dueled);
    bool accepted = false;
    for (const std::string& line : dialogs->Utf8Lines())
        accepted = accepted || line.find("来吧！看谁更强！") != std::string::npos;
    EXPECT_TRUE(accepted) << "the challenge was taken up and the duel fought";
    EXPECT_TRUE(commander.delegated);
    EXPECT_TRUE(commander.rested);
    EXPECT_EQ(captured, (std::set<std::string>{"form", "set-up", "day", "end"}));
    EXPECT_FALSE(TestStateFlag(GAME_STATE_BATTLE_PENDING));
    EXPECT_NE(GetBattleWinner(), UNDECIDED);
    EXPECT_FALSE(HasBattleUnit(GetForceRuler(person))) << "the aftermath sent every officer home";
    EXPECT_TRUE(WorldInvariantsHold());
    BattleProblem problem;
    EXPECT_TRUE(CheckBattle(&problem)) << problem.what << " (" << problem.id << ")";
}

}  // namespace

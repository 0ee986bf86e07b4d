/*
 * Runs the human side's turn in a battle, from picking a unit to carrying out its order.
 * RunPlayerPhase alternates between PickUnitToCommand and RunUnitMenu until the battle ends,
 * nobody is left to act or the person closes the phase. The cell flags for the move range link
 * display and rules: the menu marks the cells a unit can reach, OrderMove accepts only marked
 * cells, and the marks are hidden before another unit's are shown. A true result from
 * RunPlayerPhase or RunUnitMenu means that the battle is over, not that an order succeeded. The
 * last functions handle units delegated to the computer, which the person can ask for in a short
 * polling window.
 */
#include "war/player_phase.h"

#include <algorithm>

#include "host/host.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "war/battle_combat.h"
#include "war/battle_loop.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/entry_points.h"
#include "war/tactics_support.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

constexpr u32 UNIT_MENU_PICK_HELP = 4990;
constexpr u32 MOVE_HELP = 5010;
constexpr u32 ATTACK_KIND_HELP = 5030;
constexpr u32 INFO_OWN_CAMP = 5;
constexpr u32 INFO_ENEMY = 6;
constexpr u16 KEY_ESCAPE = 27;
constexpr u32 PEOPLE_PERSON = 403;
constexpr u32 INCITE_LOSS_BASE = 15;
constexpr u32 INCITE_LOSS_SPREAD = 11;
constexpr u32 INCITE_LEAST_LOSS = 100;
constexpr u32 INCITE_MORALE_LOSS = 5;
constexpr u32 INCITE_FIRE_CHANCE = 25;
constexpr u32 INCITE_EXPERIENCE = 200;

void NotInRange() { BattleNotice(BATTLE_OWN_TEXT, {}, "不在移动范围之内。"_gbk); }

u32 InfoMode(u32 officer)
{
    return GetUnitCamp(officer) == GetSideCamp(g_battleActingSide) ? INFO_OWN_CAMP : INFO_ENEMY;
}

// Moves toward a marked cell; false when the move was refused.
bool OrderMove(u32 o, u32 x, u32 y)
{
    // The marks must still be showing when this is tested, so it comes before HideMoveRange. A
    // refusal leaves the range on the map for another try.
    if (!TestCellFlag(x, y, CELL_MOVE_RANGE)) {
        NotInRange();
        return false;
    }
    HideMoveRange(o);
    PushHelpContext(MOVE_HELP);
    bool moved = MoveUnitByOrder(o, x, y);
    PopHelpContext();
    return moved;
}

// The attack-kind menu against the enemy; false when no kind reaches him or the person cancelled.
bool OrderAttack(u32 o, u32 target)
{
    // Hides the range only once some attack kind reaches the target. The unit is marked done only
    // after an attack was really made, so backing out of the menu costs nothing.
    u32 kinds[ATTACK_KIND_COUNT];
    u32 n = ListAttackKinds(o, target, kinds);
    if (n == 0) {
        NotInRange();
        return false;
    }
    HideMoveRange(o);
    // Each push of a help context is matched by a pop on the way out, whether or not an attack was
    // made.
    PushHelpContext(ATTACK_KIND_HELP);
    // The presenter answers with the kind itself; anything not offered is taken as no attack.
    const u32 kind = GetBattlePresenter().PickAttackKind(o, target, kinds, n);
    const bool attacked = std::find(kinds, kinds + n, kind) != kinds + n;
    if (attacked) {
        PerformAttack(kind, o, target);
        SetUnitDone(o);
    }
    PopHelpContext();
    return attacked;
}

u32 FirstUntakenCastleCell()
{
    // Castle cells are numbered from 1 up to and including the count.
    for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
        if (!IsCastleCellTaken(n)) {
            return n;
        }
    }
    return NO_CASTLE_CELL;
}

}  // namespace

bool CanUnitTakeOrders(u32 o) { return GetUnitSide(o) == g_battleActingSide && !IsUnitConfused(o) && !IsUnitDone(o); }

bool IsPlayerPhaseOver(u32 side)
{
    if (!AnySideUnit(side, IsHumanCommanded)) {
        return true;
    }
    return !AnySideUnit(
        side, [](u32 o) { return IsUnitOnMap(o) && !IsUnitDelegated(o) && !IsUnitDone(o) && !IsUnitConfused(o); });
}

bool RunPlayerPhase(u32 side)
{
    // Tested before the first pick, since the battle may already be decided when the phase begins.
    if (CheckBattleEnd()) {
        return true;
    }
    while (!IsPlayerPhaseOver(side)) {
        u32 o = PickUnitToCommand(side);
        if (o == NO_OFFICER) {
            break;
        }
        // False also covers a menu the person closed; the loop then lets him pick again, the same
        // unit included.
        if (RunUnitMenu(o)) {
            return true;
        }
    }
    return false;
}

// Loops over clicks until one names a unit that can take orders. A first click on another side's
// unit shows its full move range, a second on the same unit shows its information, and a click on
// empty ground clears the range and opens the battle menu. Own units that cannot act show only
// their information.
u32 PickUnitToCommand(u32 side)
{
    BattlePresenter& presenter = GetBattlePresenter();
    u32 ranged = NO_OFFICER;  // the enemy whose move range shows
    while (!IsPlayerPhaseOver(side)) {
        u32 x = NO_CELL;
        u32 y = NO_CELL;
        // A pick the presenter reports as failed is handled like a click on empty ground.
        u32 o = presenter.PickCommandCell(side, &x, &y) ? GetUnitAt(x, y) : NO_OFFICER;
        if (o != NO_OFFICER && GetUnitSide(o) == side) {
            if (CanUnitTakeOrders(o)) {
                if (ranged != NO_OFFICER) {
                    // The other unit's marks must go before the unit menu shows its own, because
                    // OrderMove trusts whatever is marked.
                    HideMoveRange(ranged);
                }
                return o;
            }
            presenter.ShowUnitInfo(o, InfoMode(o));
            continue;
        }
        if (o != NO_OFFICER) {
            if (ranged == o) {
                presenter.ShowUnitInfo(o, InfoMode(o));
                continue;
            }
            if (ranged != NO_OFFICER) {
                HideMoveRange(ranged);
            }
            ranged = o;
            ShowMoveRange(o, GetUnitFullMovePoints(o));
            continue;
        }
        if (ranged != NO_OFFICER) {
            HideMoveRange(ranged);
            ranged = NO_OFFICER;
        }
        // True from the battle menu ends the phase: NO_OFFICER makes RunPlayerPhase leave its
        // loop.
        if (RunBattleMenu(side)) {
            return NO_OFFICER;
        }
    }
    return NO_OFFICER;
}

// Keeps asking until an order is carried out or the menu is closed. A click on another own unit
// that can act changes p and goes on with that unit, so the unit ordered need not be the one
// passed in.
bool RunUnitMenu(u32 p)
{
    if (IsUnitDisordered(p)) {
        BattleSay(p, 35064, {p});
    }
    BattlePresenter& presenter = GetBattlePresenter();
    for (;;) {
        u32 entries[UNIT_MENU_ENTRIES];
        // Entries and range are worked out again on each pass, as p or its state may have changed
        // since the last one.
        u32 count = ListUnitMenuEntries(p, entries);
        ShowUnitMoveRange(p);
        u32 x = NO_CELL;
        u32 y = NO_CELL;
        PushHelpContext(UNIT_MENU_PICK_HELP);
        u32 pick = presenter.PickUnitMenuEntry(p, entries, count, &x, &y);
        PopHelpContext();
        // Tested before the comparison with count, so that the value for a map click is not taken
        // for an entry or a cancel.
        if (pick == UNIT_MENU_CELL) {
            u32 other = GetUnitAt(x, y);
            if (other != NO_OFFICER && GetUnitSide(other) == g_battleActingSide && CanUnitTakeOrders(other)) {
                if (other == p) {
                    presenter.ShowUnitInfo(p, INFO_OWN_CAMP);
                } else {
                    HideMoveRange(p);
                    p = other;
                }
                continue;
            }
            bool enemy = other != NO_OFFICER && AreOfficersEnemies(p, other);
            // A refused or cancelled order returns to the menu with the same unit. Of the two,
            // only the attack marks the unit done here; a move leaves that alone.
            if (enemy ? !OrderAttack(p, other) : !OrderMove(p, x, y)) {
                continue;
            }
        } else if (pick < count) {
            HideMoveRange(p);
            if (entries[pick] == UNIT_MENU_RAPID_ATTACK) {
                // The rapid attack readies the unit; it still acts after it.
                RunUnitMenuEntry(UNIT_MENU_RAPID_ATTACK, p);
                continue;
            }
            // An entry that returns false does not use up the unit, yet it ends the menu and still
            // goes through the checks below.
            if (RunUnitMenuEntry(entries[pick], p)) {
                SetUnitDone(p);
            }
        } else {
            // Any other answer closes the menu without an order, so neither arrival nor the end of
            // the battle is checked.
            HideMoveRange(p);
            return false;
        }
        // The order may have taken the unit off the map, and arrival checks need one that stands
        // on it.
        if (IsUnitOnMap(p)) {
            RunArrivalChecks(p);
        }
        return CheckBattleEnd();
    }
}

void InciteCityPeople(u32 o)
{
    u32 city = g_targetCity;
    if (!IsCityIdValid(city)) {
        return;
    }
    // Happens even when every castle cell is taken. In that case nothing else follows, and the
    // unit is not marked done.
    SetCityRevoltMonths(city, 0);
    u32 n = FirstUntakenCastleCell();
    if (n == NO_CASTLE_CELL) {
        return;
    }
    Point cell = GetCastleCellPosition(n);
    BattleSay(PEOPLE_PERSON, 21104, {GetOfficerRuler(o)});
    u32 defence = GetCityDefence(city);
    if (defence > 0) {
        // Leaves 60 percent plus a fifth of the loyalty: at loyalty 80 that is 76 percent, so 500
        // becomes 380. The product is formed in 64 bits so that it cannot overflow.
        defence = static_cast<u32>(u64{defence} * (GetCityLoyalty(city) / 5 + 60) / 100);
        SetCityDefence(city, defence);
        BattleNotice(21057, {defence});
    }
    u32 target = GetUnitAt(cell.x, cell.y);
    if (target != NO_OFFICER && AreOfficersEnemies(o, target)) {
        u32 healthy = GetUnitHealthySoldiers(target);
        // Between 15 and 25 percent of the healthy soldiers. From 2000 that is 300 to 500; 400
        // would give 60 to 100, which the next step raises to at least 100.
        u32 loss = static_cast<u32>(u64{healthy} * (INCITE_LOSS_BASE + RandomBelow(INCITE_LOSS_SPREAD)) / 100);
        ApplyLosses(target, loss < INCITE_LEAST_LOSS ? INCITE_LEAST_LOSS : loss);
        SubOfficerMorale(target, INCITE_MORALE_LOSS);
        BattleNotice(21058, {target});
        BattleStatusBar();
    }
    // The chance is rolled last, so no random number is drawn when the cell already burns or the
    // weather rules fire out.
    if (!TestCellFlag(cell.x, cell.y, CELL_FIRE) && g_battleWeather <= WEATHER_CLOUDY &&
        RollChance(INCITE_FIRE_CHANCE)) {
        SetCellFlag(cell.x, cell.y, CELL_FIRE, true);
        BattleDrawCell(cell.x, cell.y);
        BattleNotice(21059, {});
    }
    AddOfficerExperience(o, INCITE_EXPERIENCE);
    SetUnitDone(o);
}

bool PollTakeBackRequest(u32 milliseconds)
{
    u32 deadline = HostMilliseconds() + milliseconds;
    // Waits a sixtieth of a second before each look at the input. A length of 0 returns false
    // without looking, and a key other than ESC is taken and dropped.
    while (HostMilliseconds() < deadline) {
        WaitSixtieths(1);
        if (TakeKeyIfPending() == KEY_ESCAPE || AreBothButtonsDown()) {
            return true;
        }
    }
    return false;
}

// The default answer polls the real keyboard and mouse for any side; a presenter can override it.
bool BattlePresenter::AsksToTakeBackDelegation(u32) { return PollTakeBackRequest(TAKE_BACK_WINDOW_MS); }

void OfferToTakeBackDelegation(u32 side)
{
    if (GetBattlePresenter().AsksToTakeBackDelegation(side)) {
        TakeBackDelegation(side);
    }
}

void TakeBackDelegation(u32 side)
{
    while (!RunDelegationMenu(side, true)) {
        if (BattleAsk(BATTLE_OWN_TEXT, {}, "不解除委任吗？"_gbk)) {
            return;
        }
    }
}

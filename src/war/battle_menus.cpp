/*
 * Runs the menus through which a person commands a side in battle. Each menu builds a list of
 * entries, lets the current presenter pick by position, turns the position back into an entry and
 * carries it out, asking for confirmation where the order is a heavy one. The boolean results
 * steer the caller's phase: from the unit menu true means the unit has acted, from the battle menu
 * that the phase is to end. Help contexts are pushed around each action and must be popped on the
 * way out, so that the stack is balanced when a menu closes.
 */
#include "war/battle_menus.h"

#include "platform/gbk.h"
#include "platform/shell.h"
#include "war/battle_commands.h"
#include "war/battle_defeat.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/entry_points.h"
#include "war/tactics_offensive.h"
#include "war/tactics_support.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

// Indexed by the UNIT_MENU_ numbers, so the order here has to follow theirs.
constexpr u32 UNIT_MENU_HELP[UNIT_MENU_ENTRIES] = {5040, 5230, 5260, 5270, 5250, 5280, 5240, 5290};
constexpr u32 BATTLE_MENU_ITEM_HELP[] = {4890, 4900, 4910, 4940, 4980};
constexpr u32 DELEGATE_ALL_HELP = 4920;
constexpr u32 DELEGATE_ONE_HELP = 4930;
constexpr u32 RETREAT_ITEM_HELP[] = {4950, 4960, 4970};
constexpr u32 INFO_OWN_CAMP = 5;

const char* const* BattleMenuItems()
{
    // The position in this array is the number the presenter hands back, so the order must stay
    // that of the BATTLE_MENU_ constants.
    static const char* const items[] = {"部队浏览"_gbk, "阵形情报"_gbk, "委任"_gbk, "撤退"_gbk, "结束命令"_gbk};
    return items;
}

const char* const* DelegationItems(bool lift)
{
    static const char* const give[] = {"全军委任"_gbk, "部队委任"_gbk};
    static const char* const take[] = {"解除全军委任"_gbk, "解除部队委任"_gbk};
    return lift ? take : give;
}

// Takes a RETREAT_ number, not a menu position; the caller maps one to the other through its entry
// list.
const char* RetreatItem(u32 entry)
{
    static const char* const items[] = {"单一部队撤退"_gbk, "全军撤退"_gbk, "待命武将撤退"_gbk};
    return items[entry];
}

u32 SideRuler(u32 side) { return GetForceRuler(GetSideForce(side)); }

// The side's units on the map that pass the test, NO_OFFICER-terminated; their count.
template <typename Test>
u32 ListSideUnitsOnMap(u32 side, u32* out, Test test)
{
    u32 n = 0;
    ForEachSideUnit(side, [&](u32 o) {
        // One place is kept back for the terminator, so units past UNIT_LIST_SIZE - 1 are left out
        // rather than written beyond the array.
        if (IsUnitOnMap(o) && test(o) && n < UNIT_LIST_SIZE - 1) {
            out[n++] = o;
        }
    });
    out[n] = NO_OFFICER;
    return n;
}

// Looks at sides 1 and 3 alone. One enemy unit on the map that is not a ruler is enough to offer
// the entry.
bool AnyEnemyToPersuade(u32 officer)
{
    for (u32 side : {1u, 3u}) {
        if (GetSideForce(side) == NO_FORCE || !AreSidesEnemies(GetUnitSide(officer), side)) {
            continue;
        }
        if (AnySideUnit(side, [](u32 o) { return IsUnitOnMap(o) && !IsOfficerRuler(o); })) {
            return true;
        }
    }
    return false;
}

bool CanIncite(u32 officer)
{
    return IsAttackerUnit(officer) && IsCityIdValid(g_targetCity) && GetCityRevoltMonths(g_targetCity) > 0;
}

bool HasCommandList(u32 officer)
{
    u32 slots[BATTLE_COMMAND_SLOTS];
    return ListUsableTactics(officer, slots) > 0;
}

// Decides whether an entry is shown at all. Turning is offered to every unit; an entry number
// without a case is refused, so a new entry stays hidden until it gets a test here.
bool PassesEntryTest(u32 entry, u32 o)
{
    switch (entry) {
        case UNIT_MENU_COMMANDS: return HasCommandList(o);
        case UNIT_MENU_FACING: return true;
        case UNIT_MENU_FORMATION: return CanChangeFormations(o);
        case UNIT_MENU_PERSUADE: return IsMainSide(GetUnitSide(o)) && AnyEnemyToPersuade(o);
        case UNIT_MENU_RAPID_ATTACK: return CanUseRapidAttack(o);
        case UNIT_MENU_ROUSE: return CanUseRouse(o);
        case UNIT_MENU_INCITE: return CanIncite(o);
        case UNIT_MENU_VOLLEY: return CanUseVolley(o);
        default: return false;
    }
}

// The tactic list: the usable slots by their skill's name, the special tactics by theirs.
bool RunCommandList(u32 officer)
{
    u32 slots[BATTLE_COMMAND_SLOTS];
    u32 n = ListUsableTactics(officer, slots);
    const char* names[BATTLE_COMMAND_SLOTS];
    for (u32 i = 0; i < n; ++i) {
        names[i] = slots[i] == SPECIAL_TACTICS_SLOT ? "特殊战术"_gbk : GetSkillName(slots[i]);
    }
    u32 pick = GetBattlePresenter().PickMenuItem(UNIT_MENU_HELP[UNIT_MENU_COMMANDS], names, n);
    // A pick of n or more is a cancel and leaves the unit free to act. The position is turned back
    // into a slot because unusable tactics were left out of the list.
    return pick < n && RunBattleCommand(slots[pick], officer);
}

// Returns false even after a turn, so changing the facing does not use up the unit's action. A
// value above FACING_WEST counts as a cancel.
bool RunFacing(u32 officer)
{
    u32 facing = GetBattlePresenter().ChooseFacing(officer);
    if (facing <= FACING_WEST) {
        SetOfficerFacing(officer, facing);
        BattleDrawUnit(officer);
    }
    return false;
}

bool AskToIncite(u32 officer)
{
    if (!BattleAsk(21056, {officer})) {
        return false;
    }
    InciteCityPeople(officer);
    return true;
}

void BrowseUnits(u32 side)
{
    u32 units[UNIT_LIST_SIZE];
    if (ListSideUnitsOnMap(side, units, [](u32) { return true; }) == 0) {
        return;
    }
    u32 o = GetBattlePresenter().PickUnit(SideRuler(side), units, 21145);
    if (o == NO_OFFICER) {
        return;
    }
    CentreViewOnUnit(o);
    GetBattlePresenter().ShowUnitInfo(o, INFO_OWN_CAMP);
}

// Every unit of the side gets or loses the flag; true when the side is left with none to command.
bool DelegateWholeArmy(u32 side, bool lift)
{
    if (!BattleAsk(lift ? 21035 : 21031, {SideRuler(side)})) {
        return false;
    }
    // Takes in every unit of the side, also those not on the map, unlike the choice of a single
    // unit.
    ForEachSideUnit(side, [lift](u32 o) { lift ? ClearUnitDelegated(o) : SetUnitDelegated(o); });
    if (!lift) {
        PushHelpContext(DELEGATE_ALL_HELP);
    }
    BattleNotice(lift ? 21036 : 21032, {SideRuler(side)});
    if (!lift) {
        PopHelpContext();
    }
    return true;
}

// The picked unit's flag is flipped whichever menu it came from: an already delegated unit is
// freed even when `lift` is false. `lift` only changes what the result means.
bool DelegateOneUnit(u32 side, bool lift)
{
    PushHelpContext(DELEGATE_ONE_HELP);
    u32 units[UNIT_LIST_SIZE];
    u32 o = NO_OFFICER;
    if (ListSideUnitsOnMap(side, units, [](u32) { return true; }) > 0) {
        o = GetBattlePresenter().PickUnit(SideRuler(side), units, 21033);
    }
    PopHelpContext();
    if (o == NO_OFFICER) {
        return false;
    }
    if (IsUnitDelegated(o)) {
        ClearUnitDelegated(o);
        BattleNotice(21038, {o});
    } else {
        SetUnitDelegated(o);
        BattleNotice(21034, {o});
    }
    if (lift) {
        return true;
    }
    // The phase ends once no unit on the map is left for the person to command. With three units
    // and two delegated, delegating the third gives true; freeing one instead gives false.
    return !AnySideUnit(side, [](u32 u) { return IsUnitOnMap(u) && !IsUnitDelegated(u); });
}

u32 HighestStatusUnit(u32 side)
{
    u32 best = NO_OFFICER;
    ForEachSideUnit(side, [&best](u32 o) {
        // A lower status number ranks higher. The comparison is strict, so the unit listed first
        // wins a tie, and units off the map are considered too.
        if (best == NO_OFFICER || GetOfficerStatus(o) < GetOfficerStatus(best)) {
            best = o;
        }
    });
    return best;
}

}  // namespace

// `entries` needs room for UNIT_MENU_ENTRIES numbers; no terminator is written, so the count must
// be used.
u32 ListUnitMenuEntries(u32 officer, u32* entries)
{
    u32 n = 0;
    for (u32 e = 0; e < UNIT_MENU_ENTRIES; ++e) {
        if (PassesEntryTest(e, officer)) {
            entries[n++] = e;
        }
    }
    return n;
}

u32 GetUnitMenuHelp(u32 entry) { return entry < UNIT_MENU_ENTRIES ? UNIT_MENU_HELP[entry] : 0; }

bool RunUnitMenuEntry(u32 entry, u32 officer)
{
    PushHelpContext(static_cast<i32>(GetUnitMenuHelp(entry)));
    bool acted = false;
    switch (entry) {
        case UNIT_MENU_COMMANDS: acted = RunCommandList(officer); break;
        case UNIT_MENU_FACING: acted = RunFacing(officer); break;
        case UNIT_MENU_FORMATION: acted = ChangeFormationByCommander(officer); break;
        case UNIT_MENU_PERSUADE: acted = CommandPersuade(officer); break;
        case UNIT_MENU_RAPID_ATTACK: acted = CommandRapidAttack(officer); break;
        case UNIT_MENU_ROUSE: acted = CommandRouse(officer); break;
        case UNIT_MENU_INCITE: acted = AskToIncite(officer); break;
        case UNIT_MENU_VOLLEY: acted = CommandVolley(officer); break;
        default: break;
    }
    PopHelpContext();
    return acted;
}

bool RunBattleMenu(u32 side)
{
    PushHelpContext(BATTLE_MENU_HELP);
    u32 pick = GetBattlePresenter().PickMenuItem(BATTLE_MENU_HELP, BattleMenuItems(), BATTLE_MENU_END + 1);
    bool end = false;
    // Any number past the last entry is a cancel. The phase then goes on unless the battle has
    // been decided already.
    if (pick > BATTLE_MENU_END) {
        end = CheckBattleEnd();
    } else {
        PushHelpContext(static_cast<i32>(BATTLE_MENU_ITEM_HELP[pick]));
        switch (pick) {
            case BATTLE_MENU_BROWSE: BrowseUnits(side); break;
            case BATTLE_MENU_FORMATIONS: GetBattlePresenter().ShowForceFormations(GetSideForce(side)); break;
            case BATTLE_MENU_DELEGATE: end = RunDelegationMenu(side, false); break;
            case BATTLE_MENU_RETREAT: end = RunRetreatMenu(side); break;
            // The remaining entry is the end of orders, and the phase ends only if the person
            // confirms it.
            default: end = BattleAsk(21004, {SideRuler(side)}); break;
        }
        PopHelpContext();
    }
    PopHelpContext();
    return end;
}

bool RunDelegationMenu(u32 side, bool lift)
{
    u32 pick = GetBattlePresenter().PickMenuItem(BATTLE_MENU_ITEM_HELP[BATTLE_MENU_DELEGATE], DelegationItems(lift), 2);
    if (pick == 0) {
        return DelegateWholeArmy(side, lift);
    }
    if (pick == 1) {
        return DelegateOneUnit(side, lift);
    }
    return false;
}

u32 ListRetreatEntries(u32 side, u32* entries)
{
    u32 n = 0;
    entries[n++] = RETREAT_ONE_UNIT;
    entries[n++] = RETREAT_WHOLE_ARMY;
    // Waiting officers are offered only to side 1, and only while the target city has an officer
    // in it. As this entry comes last, leaving it out does not shift the others.
    if (side == 1 && IsCityIdValid(g_targetCity) && GetCityFirstOfficer(g_targetCity) != NO_OFFICER) {
        entries[n++] = RETREAT_WAITING_OFFICERS;
    }
    return n;
}

bool RunRetreatMenu(u32 side)
{
    u32 first = HighestStatusUnit(side);
    u32 cities[MAX_CITIES + 1];
    // Whether the side can retreat at all is judged by its highest-ranking unit: with no city open
    // to that officer the menu does not appear, and a notice is given only if he is of the
    // player's side.
    if (first == NO_OFFICER || ListRetreatCities(first, cities) == 0) {
        if (first != NO_OFFICER && IsOfficerOfPlayerSide(first)) {
            BattleNotice(21030, {first});
        }
        return false;
    }
    u32 entries[3];
    u32 n = ListRetreatEntries(side, entries);
    const char* items[3];
    for (u32 i = 0; i < n; ++i) {
        items[i] = RetreatItem(entries[i]);
    }
    u32 pick = GetBattlePresenter().PickMenuItem(BATTLE_MENU_ITEM_HELP[BATTLE_MENU_RETREAT], items, n);
    if (pick >= n) {
        return false;
    }
    PushHelpContext(static_cast<i32>(RETREAT_ITEM_HELP[entries[pick]]));
    bool end = false;
    switch (entries[pick]) {
        case RETREAT_ONE_UNIT: {
            u32 units[UNIT_LIST_SIZE];
            // Units that have finished their turn cannot be withdrawn singly; with none left to
            // choose from, the menu closes without effect.
            if (ListSideUnitsOnMap(side, units, [](u32 o) { return !IsUnitDone(o); }) > 0) {
                u32 o = GetBattlePresenter().PickUnit(SideRuler(side), units, 21028);
                if (o != NO_OFFICER) {
                    RetreatOfficer(o, false);
                    end = CheckBattleEnd();
                }
            }
            break;
        }
        case RETREAT_WHOLE_ARMY:
            if (BattleAsk(21039, {SideRuler(side)})) {
                RetreatWholeArmy(side);
                // Once confirmed, a whole army's retreat ends the phase without consulting the end
                // check, while the other two retreats leave that to CheckBattleEnd.
                end = true;
            }
            break;
        default:
            RetreatWaitingOfficers(false);
            end = CheckBattleEnd();
            break;
    }
    PopHelpContext();
    return end;
}

bool ChangeFormationByCommander(u32 commander)
{
    u32 side = GetUnitSide(commander);
    u32 units[UNIT_LIST_SIZE];
    ListSideUnitsOnMap(side, units, [](u32) { return true; });
    // Repeats until a valid unit is picked or the cancel is confirmed; declining the confirmation
    // or picking a unit that cannot change leads back to the choice.
    for (;;) {
        u32 o = GetBattlePresenter().PickUnit(commander, units, 21025);
        if (o == NO_OFFICER) {
            if (BattleAsk(BATTLE_OWN_TEXT, {}, "停止改变阵形吗？"_gbk)) {
                return false;
            }
            continue;
        }
        if (!IsInList(o, units) || HasNoFormation(o)) {
            BattleNotice(BATTLE_OWN_TEXT, {}, "不能改变。"_gbk);
            continue;
        }
        BattleSay(commander, 21105, {commander, o});
        u32 before = GetOfficerFormation(o);
        GetBattlePresenter().ChooseUnitFormation(o);
        if (GetOfficerFormation(o) != before) {
            // A different formation may have different full move points, so the unit starts afresh
            // with those of the new one. Keeping the old formation refills nothing.
            SetUnitMovePoints(o, GetUnitFullMovePoints(o));
            BattleDrawUnit(o);
        }
        // The commander pays for the order, not the unit picked, and he pays even if the formation
        // stays the same.
        SetUnitDone(commander);
        return true;
    }
}

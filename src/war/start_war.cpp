/*
 * Opens a war: it turns a march order into battle units on up to four sides, decides whether the
 * city is defended or given up, and marks the battle as pending. StartWar drives the sequence and
 * first sets g_targetCity, g_defendingForce and g_attackingForce, which nearly all the helpers
 * read instead of taking parameters. The attacker is dispatched first, then his partner; after
 * that the defender either abandons the city or seeks an ally and sends his own army. Each army
 * goes through DispatchArmy, which moves food out of the force's stores and creates the units.
 * Questions for a person go through the current WarPresenter, while computer forces decide by
 * strength, fame and chance. Arrival days are aligned last, when all units exist.
 */
#include "war/start_war.h"

#include <algorithm>

#include "flow/month.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/march.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/messages.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

u32 g_warStrengths[2];

// The scripts read the strengths the march announced: the army first, then the defenders.
u32 ScriptWarStrength(u32 side) { return side < 2 ? g_warStrengths[side] : 0; }

namespace {

// Messages of the war's opening.
constexpr u32 MSG_ARMY_SETS_OUT = 18006;
constexpr u32 MSG_ALLIED_WITH_DEFENDER = 17070;
constexpr u32 MSG_PARTNER_ASKED = 34015;
constexpr u32 MSG_PARTNER_SURE_TO_DECLINE = 34016;
constexpr u32 MSG_NO_OFFICERS_TO_SEND = 34046;
constexpr u32 MSG_ASK_FOR_HELP = 34001;
constexpr u32 MSG_PICK_ALLY = 34002;
constexpr u32 MSG_GIVE_UP_HELP = 34003;
constexpr u32 MSG_PICK_ENVOY = 34004;
constexpr u32 MSG_ENVOY_LEAVES = 34005;
constexpr u32 MSG_ALLY_HEARS_ENVOY = 34007;
constexpr u32 MSG_ENVOY_PLEADS = 34009;
constexpr u32 MSG_ALLY_ASKED = 34011;
constexpr u32 MSG_ALLIED_WITH_ATTACKER = 34047;

constexpr u32 SET_OUT_PAUSES = 3;
constexpr u32 HOSTILITY_OF_WAR = 50;
constexpr u32 PARTNER_DECLINE_FAME = 30;
constexpr u32 ALLY_REFUSAL_FAME = 15;
constexpr u32 MARCH_EXPERIENCE = 200;
constexpr u32 HELPER_EXPERIENCE = 100;
constexpr u32 MARCH_MOVE_POINTS = 10;
constexpr u32 ENVOY_DELAY_ALONE = 5;
constexpr u32 ENVOY_DELAY_LIMIT = 30;
constexpr u32 EFFECT_WAR_START = 2;
constexpr u32 FOOD_DAYS = 30;
constexpr u32 SOLDIERS_PER_FOOD = 150;
constexpr u32 FOOD_CAP_RATIO = 1666;
constexpr u32 MIN_DEFENDERS_FOR_HELP = 2;

// Room for every officer of a force's cities, and for the NO_CITY-terminated city lists.
constexpr u32 OFFICER_ROOM = MAX_OFFICERS + 1;
constexpr u32 CITY_ROOM = MAX_CITIES + 1;

// Null selects the screen presenter, see GetWarPresenter.
WarPresenter* g_warPresenter = nullptr;

// Takes the target from g_targetCity, so StartWar must have set it before. Food and envoy are left
// for the caller to fill in.
ArmyOrder NewOrder(u32 force, u32 side, u32 camp)
{
    ArmyOrder order;
    order.force = force;
    order.targetCity = g_targetCity;
    order.side = side;
    order.camp = camp;
    return order;
}

// At most `room`, for an order's list that a caller may have left without its end mark.
u32 CountOfficers(const u32* list, u32 room = OFFICER_ROOM)
{
    u32 n = 0;
    while (n < room && list[n] != NO_OFFICER) {
        ++n;
    }
    return n;
}

// The marks sit on the officers and not in the list, so they would show up again in the next
// chooser if they were not removed here.
void ClearListMarks(const u32* officers)
{
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        ClearOfficerExtraFlags(officers[i], EXTRA_FLAG_LIST_UNAVAILABLE | EXTRA_FLAG_LIST_SELECTED);
    }
}

// ---- the attacker's joint-operation partner (side 4) -----------------------------------------

// A person's partner is asked until he gives an answer that holds: yes needs candidates and no
// alliance with the defender, no is asked once more.
bool PersonPartnerAccepts(u32 partner, u32 candidateCount)
{
    WarPresenter& p = GetWarPresenter();
    const u32 partnerRuler = GetForceRuler(partner);
    const u32 attackerRuler = GetForceRuler(g_attackingForce);
    // Yes returns true only if both checks pass; otherwise the reason is given and the question
    // comes back. No leads to a second question: confirming it returns false, taking it back
    // starts over. A presenter must therefore answer no and then yes to end the loop when nobody
    // can go.
    for (;;) {
        if (p.Ask(NO_OFFICER, MSG_PARTNER_ASKED, {partnerRuler, attackerRuler}, {g_targetCity}, nullptr)) {
            if (AreForcesAllied(partner, g_defendingForce)) {
                p.Notice(MSG_ALLIED_WITH_DEFENDER, {partnerRuler}, {g_targetCity}, 0);
            } else if (candidateCount == 0) {
                p.Notice(MSG_NO_OFFICERS_TO_SEND, {partnerRuler}, {g_targetCity}, 0);
            } else {
                return true;
            }
        } else if (p.Ask(NO_OFFICER, MSG_PARTNER_SURE_TO_DECLINE, {partnerRuler, attackerRuler}, {g_targetCity},
                         nullptr)) {
            return false;
        }
    }
}

void JoinAttackerPartner()
{
    const u32 partner = GetJointOperationPartner(g_attackingForce);
    // The agreed operation must name this very city and this very defender; a partner pledged to
    // another target stays out and loses nothing.
    if (partner == NO_FORCE || IsForceSlotEmpty(partner) ||
        GetJointOperationTargetCity(g_attackingForce) != g_targetCity ||
        GetJointOperationTargetForce(g_attackingForce) != g_defendingForce) {
        return;
    }
    u32 cities[CITY_ROOM];
    // With no city in reach the partner is not asked, so this way out costs no fame, unlike a
    // refusal below.
    if (ListAllyCitiesForAttack(g_attackingForce, partner, g_targetCity, cities) == 0) {
        return;
    }
    u32 candidates[OFFICER_ROOM];
    const u32 count = CollectMarchableOfficers(MARCH_NO_GOVERNORS, g_targetCity, cities, candidates);
    // A computer partner never weighs the matter: it comes if it has an officer to send and is not
    // allied with the defender.
    const bool joins = IsPlayerForce(partner) ? PersonPartnerAccepts(partner, count)
                                              : count > 0 && !AreForcesAllied(partner, g_defendingForce);
    if (!joins) {
        // Also charged to a computer partner that merely has nobody to send.
        SubForceFame(partner, PARTNER_DECLINE_FAME);
        return;
    }
    ArmyOrder order = NewOrder(partner, SIDE_ATTACKER_PARTNER, CAMP_ATTACKER);
    // Cancelling is not allowed, as the partner has already agreed.
    ChooseArmyOfficers(order, count, MAX_ALLY_OFFICERS, candidates, false);
    DispatchArmy(order);
}

// ---- the defender's ally (side 2) ----------------------------------------------------------

// The ally's answer to the envoy; a person is asked until his yes can hold.
bool AllyAccepts(u32 ally, u32 envoy, u32 candidateCount)
{
    // A computer ally follows the same two conditions a person's yes is held to below, without any
    // message.
    if (!IsPlayerForce(ally)) {
        return candidateCount > 0 && !AreForcesAllied(ally, g_attackingForce);
    }
    WarPresenter& p = GetWarPresenter();
    const u32 allyRuler = GetForceRuler(ally);
    const u32 envoyRuler = GetForceRuler(GetOfficerForce(envoy));
    const u32 attackerRuler = GetForceRuler(g_attackingForce);
    p.Notice(MSG_ALLY_HEARS_ENVOY, {envoy, envoyRuler, attackerRuler, allyRuler}, {g_targetCity}, 0);
    p.Say(envoy, MSG_ENVOY_PLEADS, {envoy, envoyRuler, attackerRuler, allyRuler}, {g_targetCity});
    for (;;) {
        if (!p.Ask(NO_OFFICER, MSG_ALLY_ASKED, {envoy, envoyRuler, attackerRuler, allyRuler}, {g_targetCity},
                   nullptr)) {
            return false;
        }
        // Having no officers is reported before an alliance with the attacker. In both cases the
        // question returns, so a person who cannot help gets out only by saying no.
        if (candidateCount == 0) {
            p.Notice(MSG_NO_OFFICERS_TO_SEND, {allyRuler}, {g_targetCity}, 0);
        } else if (AreForcesAllied(ally, g_attackingForce)) {
            p.Notice(MSG_ALLIED_WITH_ATTACKER, {allyRuler, attackerRuler}, {g_targetCity}, 0);
        } else {
            return true;
        }
    }
}

// The officer with the second most soldiers among the NO_OFFICER-terminated officers.
u32 SecondMostSoldiers(const u32* officers)
{
    // Sorts a copy, so the caller's list keeps its order.
    u32 sorted[OFFICER_ROOM];
    CopyOfficerList(officers, sorted);
    SortOfficerListByKey(sorted, GetOfficerSoldiers, nullptr);
    // With a single officer sorted[1] is the end mark, so the result is NO_OFFICER; the empty case
    // is caught first because sorted[1] would then lie past the end mark.
    return sorted[0] != NO_OFFICER ? sorted[1] : NO_OFFICER;
}

// The person's ally and envoy; false when he gives the help up.
bool PersonPicksAllyAndEnvoy(const u32* allies, const u32* officers, u32* ally, u32* envoy)
{
    WarPresenter& p = GetWarPresenter();
    const u32 ruler = GetForceRuler(g_defendingForce);
    // Cancelling either choice leads to the question whether to give up; a no there starts again
    // with the ally, even if only the envoy was missing. On false, *ally may still hold a force,
    // so only the result counts.
    for (;;) {
        *ally = p.PickForce(allies, MSG_PICK_ALLY);
        *envoy = *ally != NO_FORCE ? p.PickOfficer(officers, MSG_PICK_ENVOY) : NO_OFFICER;
        if (*envoy != NO_OFFICER) {
            ClearListMarks(officers);
            return true;
        }
        if (p.Ask(NO_OFFICER, MSG_GIVE_UP_HELP, {ruler}, {g_targetCity}, nullptr)) {
            ClearListMarks(officers);
            return false;
        }
    }
}

// Asks an ally for help; the envoy who went (NO_OFFICER when nobody did).
u32 SeekDefenceHelp()
{
    // Returns the envoy even when the ally refuses: he has left the city all the same, and
    // SendDefenderArmy sets his return from this. NO_OFFICER means that nobody was sent and no
    // ally army exists.
    u32 allies[MAX_FORCES + 1];
    if (ListAllyForcesInReach(g_targetCity, allies) == 0) {
        return NO_OFFICER;
    }
    // Envoys come from the attacked city alone, not from the connected cities that may later send
    // defenders.
    const u32 home[] = {g_targetCity, NO_CITY};
    u32 officers[OFFICER_ROOM];
    // Two officers at least, so that one remains when the envoy goes.
    if (CollectMarchableOfficers(0, g_targetCity, home, officers) < MIN_DEFENDERS_FOR_HELP) {
        return NO_OFFICER;
    }
    u32 ally = NO_FORCE;
    u32 envoy = NO_OFFICER;
    if (IsPlayerForce(g_defendingForce)) {
        WarPresenter& p = GetWarPresenter();
        if (!p.Ask(NO_OFFICER, MSG_ASK_FOR_HELP, {GetForceRuler(g_defendingForce)}, {g_targetCity}, nullptr) ||
            !PersonPicksAllyAndEnvoy(allies, officers, &ally, &envoy)) {
            return NO_OFFICER;
        }
        p.Say(envoy, MSG_ENVOY_LEAVES, {envoy, GetForceRuler(ally)}, {g_targetCity});
    } else {
        u32 willing[MAX_FORCES + 1];
        u32 n = 0;
        for (u32 i = 0; allies[i] != NO_FORCE; ++i) {
            // Drops forces allied with the attacker, which would refuse anyway, and draws evenly
            // among the rest.
            if (!AreForcesAllied(allies[i], g_attackingForce)) {
                willing[n++] = allies[i];
            }
        }
        if (n == 0) {
            return NO_OFFICER;
        }
        ally = willing[RandomBelow(n)];
        envoy = SecondMostSoldiers(officers);
    }
    u32 cities[CITY_ROOM];
    ListAllyCitiesInReach(ally, g_targetCity, cities);
    u32 candidates[OFFICER_ROOM];
    const u32 count = CollectMarchableOfficers(MARCH_NO_GOVERNORS, g_targetCity, cities, candidates);
    // A refusal costs the ally 15 fame, half of what a partner loses for declining.
    if (!AllyAccepts(ally, envoy, count)) {
        SubForceFame(ally, ALLY_REFUSAL_FAME);
        return envoy;
    }
    ArmyOrder order = NewOrder(ally, SIDE_DEFENDER_ALLY, CAMP_DEFENDER);
    ChooseArmyOfficers(order, count, MAX_ALLY_OFFICERS, candidates, false);
    DispatchArmy(order);
    return envoy;
}

// ---- the defender's army (side 1) ----------------------------------------------------------

// The envoy comes back with the ally's nearest officer, or 5 days late when none marches.
void BringEnvoyBack(u32 envoy)
{
    // Starts from the case of nobody marching: 5 days and the envoy's own zone. Ally delays of 8
    // and 4 give him 4 and that officer's zone. Delays of 30 or more are passed over, which again
    // leaves the 5 days.
    u32 delay = ENVOY_DELAY_ALONE;
    u32 zone = GetUnitZone(envoy);
    u32 best = ENVOY_DELAY_LIMIT;
    ForEachSideUnit(SIDE_DEFENDER_ALLY, [&](u32 o) {
        const u32 days = GetUnitArrivalDelay(o);
        if (days < best) {
            best = days;
            delay = days;
            zone = GetUnitZone(o);
        }
    });
    SetUnitArrivalDelay(envoy, delay);
    SetUnitZone(envoy, zone);
}

// Builds and dispatches the defender's own army. It has to run after SeekDefenceHelp, because the
// envoy's return is read from the ally's units.
void SendDefenderArmy(u32 envoy)
{
    ArmyOrder order = NewOrder(g_defendingForce, SIDE_DEFENDER, CAMP_DEFENDER);
    order.food = std::min(GetForceFood(g_defendingForce), ARMY_FOOD_CAP);
    order.envoy = envoy;
    u32 cities[CITY_ROOM];
    ListConnectedOwnCities(g_targetCity, cities);
    u32 candidates[OFFICER_ROOM];
    CollectMarchableOfficers(0, g_targetCity, cities, candidates);
    SortOfficerListByKey(candidates, RateOfficerStrengthByDistance, nullptr);
    // Removes marks left from choosing the envoy or from collecting, before a person sees the
    // list.
    ClearListMarks(candidates);
    if (envoy != NO_OFFICER) {
        u32* end = candidates + CountOfficers(candidates);
        u32* at = std::find(candidates, end, envoy);
        if (at != end) {
            // Moves the envoy to the front and keeps the order of the others: A B E C becomes E A
            // B C. He is then inside the cut at MAX_ARMY_OFFICERS for a computer force and for the
            // quiet presenter, which ignores its envoy argument.
            std::rotate(candidates, at, at + 1);
        }
    }
    if (IsPlayerForce(g_defendingForce)) {
        GetWarPresenter().ChooseArmy(order, candidates, MAX_ARMY_OFFICERS, false, envoy);
    } else {
        u32 n = 0;
        for (; n < MAX_ARMY_OFFICERS && candidates[n] != NO_OFFICER; ++n) {
            order.officers[n] = candidates[n];
            SetOfficerFormation(candidates[n],
                                ChooseBestFormation(candidates[n], g_targetCity, FORMATION_SITUATION_DEFENCE));
        }
        order.officers[n] = NO_OFFICER;
        order.officerCount = n;
    }
    DispatchArmy(order);
    // Only after DispatchArmy does the envoy have a unit whose arrival can be changed.
    if (envoy != NO_OFFICER && HasBattleUnit(envoy)) {
        BringEnvoyBack(envoy);
    }
}

void TellArmySize();

bool IsOrderValid(const ArmyOrder& order)
{
    if (order.officerCount == 0 || order.officers[0] == NO_OFFICER || !IsForceIdValid(order.force) ||
        !IsCityIdValid(order.targetCity)) {
        return false;
    }
    // The city must belong to another force. An unowned city is rejected, since the war needs a
    // defender whose ruler, food and fame can be read.
    const u32 owner = GetCityOwner(order.targetCity);
    return owner != NO_FORCE && owner != order.force;
}

}  // namespace

// No to every offer, yes to confirming a refusal: every question loop ends.
bool QuietWarPresenter::Ask(u32, u32 message, std::initializer_list<u32>, std::initializer_list<u32>, const char*)
{
    return message == MSG_PARTNER_SURE_TO_DECLINE || message == MSG_GIVE_UP_HELP;
}

// Takes the candidates in the order given, up to max, and leaves their formations alone. Having
// none gives an empty order and still true.
bool QuietWarPresenter::ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool, u32)
{
    u32 n = 0;
    while (n < max && candidates[n] != NO_OFFICER) {
        order.officers[n] = candidates[n];
        ++n;
    }
    order.officers[n] = NO_OFFICER;
    order.officerCount = n;
    return true;
}

// The pointer is borrowed: the presenter must live until another is set. Passing null brings the
// screen presenter back.
void SetWarPresenter(WarPresenter* presenter) { g_warPresenter = presenter; }
WarPresenter& GetWarPresenter() { return g_warPresenter != nullptr ? *g_warPresenter : GetScreenWarPresenter(); }

// Thirty days at one food per 150 soldiers, plus 30 for the remainder: 1000 soldiers are 6 full
// units and need 210. At 1665 units the formula gives 49980; from 1666 units on the cap is
// returned instead.
u32 ComputeArmyFoodNeed(const ArmyOrder& order)
{
    const u32 units = SumOfficerSoldiers(order.officerCount, order.officers) / SOLDIERS_PER_FOOD;
    return units >= FOOD_CAP_RATIO ? ARMY_FOOD_CAP : units * FOOD_DAYS + FOOD_DAYS;
}

// Gives the officer a unit that is not on the map yet, with column and row at NO_CELL, and adds it
// to the side. The arrival delay and zone are measured to g_targetCity. When all units are in use
// it returns false and changes nothing.
bool CreateMarchingUnit(u32 officer, u32 side)
{
    const u32 unit = FindFreeBattleUnit();
    if (unit == NO_BATTLE_UNIT) {
        return false;
    }
    SetOfficerBattleUnit(officer, unit);
    BattleUnit& u = GetBattleUnit(unit);
    u.officer = officer;
    u.side = side;
    u.column = NO_CELL;
    u.row = NO_CELL;
    u.movePoints = MARCH_MOVE_POINTS;
    u.wounded = 0;
    // Units of computer forces start out delegated, those of a person's force do not.
    u.flags = IsPlayerForce(GetOfficerForce(officer)) ? 0 : UNIT_FLAG_DELEGATED;
    u.arrivalDelay = GetMarchDaysToWarCity(officer);
    u.zone = GetApproachDirection(officer, g_targetCity);
    AddSideUnit(side, officer);
    return true;
}

// Puts an order into effect: food, side data, then one unit per officer. An order without officers
// is allowed and still registers the side's force, camp and provisions, which the abandoned city
// makes use of.
void DispatchArmy(const ArmyOrder& order)
{
    const u32 side = order.side;
    // Only what the force has can be carried.
    const u32 food = std::min({order.food, GetForceFood(order.force), ARMY_FOOD_CAP});
    SubForceFood(order.force, food);
    SetSideProvisions(side, food);
    SetSideForce(side, order.force);
    SetSideCamp(side, order.camp);

    u32 officers[MAX_ARMY_OFFICERS];
    // Bounded both by the count and by the end mark, so a stale count or a missing mark cannot
    // read past the list.
    const u32 count = std::min(order.officerCount, CountOfficers(order.officers, MAX_ARMY_OFFICERS));
    std::copy(order.officers, order.officers + count, officers);
    // Groups the officers by city, higher city numbers first, and keeps the chosen order within a
    // city: cities 3, 7, 3 become 7, 3, 3.
    std::stable_sort(officers, officers + count, [](u32 a, u32 b) { return GetOfficerCity(a) > GetOfficerCity(b); });
    for (u32 i = 0; i < count; ++i) {
        const u32 o = officers[i];
        if (side == SIDE_ATTACKER) {
            // Only the main attacker goes through RewardActingOfficer with MARCH_STAMINA; partner,
            // defender and ally get the smaller experience alone.
            RewardActingOfficer(o, MARCH_STAMINA, MARCH_EXPERIENCE);
        } else {
            AddOfficerExperience(o, HELPER_EXPERIENCE);
            LearnSkillsByExperience(o);
        }
        SetOfficerExtraFlags(o, EXTRA_FLAG_MARCHED);
        // A governor keeps his mark: the city keeps him as governor for his return.
        RemoveOfficerFromList(GetCityOfficerListAddress(GetOfficerCity(o)), o);
        CreateMarchingUnit(o, side);
    }
}

// Fills the order from the candidates, by the person's choice or by strength and distance. It
// returns 0 only when a person's presenter declines. A computer force always gets 1, even with no
// candidates, and its chosen officers also get a march formation.
u32 ChooseArmyOfficers(ArmyOrder& order, u32 count, u32 max, u32* candidates, bool cancellable)
{
    if (IsPlayerForce(order.force)) {
        return GetWarPresenter().ChooseArmy(order, candidates, max, cancellable, NO_OFFICER) ? 1 : 0;
    }
    SortOfficerListByKey(candidates, RateOfficerStrengthByDistance, nullptr);
    const u32 n = std::min({count, max, CountOfficers(candidates)});
    for (u32 i = 0; i < n; ++i) {
        order.officers[i] = candidates[i];
        SetOfficerFormation(candidates[i],
                            ChooseBestFormation(candidates[i], order.targetCity, FORMATION_SITUATION_MARCH));
    }
    order.officers[n] = NO_OFFICER;
    order.officerCount = n;
    return 1;
}

// Counts the days anew from the arrival of the first main attacker, so that he arrives on day 0.
// With attackers at 4 and 6, a partner at 5 and a defender at 2, the delays become 0, 2, 1 and 0,
// and g_battleDay is 4. Anyone due earlier is held at 0. It must run once, after the last unit has
// been created.
void AlignArrivalDays()
{
    u32 least = 0xFFFFFFFFu;
    ForEachSideUnit(SIDE_ATTACKER, [&](u32 o) { least = std::min(least, GetUnitArrivalDelay(o)); });
    if (least == 0xFFFFFFFFu) {
        least = 0;  // no attacker: nothing to align on
    }
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        ForEachSideUnit(side, [&](u32 o) { SetUnitArrivalDelay(o, SubtractClamped(GetUnitArrivalDelay(o), least)); });
    }
    g_battleDay = least;
}

bool StartWar(const ArmyOrder& order)
{
    // Checked before anything is changed, so a rejected order costs no command point and leaves
    // the previous battle's records as they are.
    if (!IsOrderValid(order)) {
        return false;
    }
    ResetBattleRecords();
    SetBattleWinner(UNDECIDED);
    // These three globals have to be set before the first dispatch, as unit creation and most of
    // the helpers below read them.
    g_targetCity = order.targetCity;
    g_defendingForce = GetCityOwner(order.targetCity);
    g_attackingForce = order.force;
    SpendForceCommandPoints(order.force, 1);

    ArmyOrder attacker = order;
    // The copy forces side and camp, so the caller's values for them do not matter.
    attacker.side = SIDE_ATTACKER;
    attacker.camp = CAMP_ATTACKER;
    DispatchArmy(attacker);

    WarPresenter& p = GetWarPresenter();
    p.HideMainMap();
    p.Notice(MSG_ARMY_SETS_OUT, {GetForceRuler(g_attackingForce)}, {g_targetCity}, SET_OUT_PAUSES);
    // Comes before the defender's decision, although the comparison made there counts only the
    // main attacker's soldiers.
    JoinAttackerPartner();
    if (IsPlayerForce(g_defendingForce)) {
        // Adds up the soldiers of the attacking units, so it works only after the dispatch above.
        TellArmySize();
    }
    if (DecideAbandonCity() != 0) {
        // The empty defender's side still carries the stores for the settlement.
        ArmyOrder empty = NewOrder(g_defendingForce, SIDE_DEFENDER, CAMP_DEFENDER);
        empty.food = std::min(GetForceFood(g_defendingForce), ARMY_FOOD_CAP);
        DispatchArmy(empty);
        // The winner is fixed at once, but the pending flag is set below just as for a real
        // battle.
        SetBattleWinner(CAMP_ATTACKER);
    } else {
        p.ScrollToCity(g_targetCity);
        p.CityEffect(g_targetCity, EFFECT_WAR_START);
        // The inner call finishes first, so the ally's units exist when the envoy's return is
        // worked out.
        SendDefenderArmy(SeekDefenceHelp());
    }

    AlignArrivalDays();
    RaiseForceHostility(g_defendingForce, g_attackingForce, HOSTILITY_OF_WAR);
    // A battle that is not shown gives the computer sides their formations here. Sides of a
    // person's force keep the ones he chose.
    if (ShouldShowBattle() == 0) {
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            const u32 force = GetSideForce(side);
            if (force == NO_FORCE || IsPlayerForce(force)) {
                continue;
            }
            ForEachSideUnit(side, [](u32 o) {
                SetOfficerFormation(o, ChooseBestFormation(o, g_targetCity, FORMATION_SITUATION_BATTLE_START));
            });
        }
    }
    SetStateFlags(GAME_STATE_BATTLE_PENDING);
    return true;
}

// ---- giving the city up --------------------------------------------------------------------

namespace {

constexpr u32 MSG_ARMY_SIZE = 34000;
constexpr u32 MSG_NO_SOLDIERS_GIVE_UP = 34035;
constexpr u32 MSG_ASK_ABANDON = 34034;
constexpr u32 MSG_PICK_ESCAPE_CITY = 34036;
constexpr u32 MSG_FAITHFUL_ON_PEOPLE = 34037;
constexpr u32 MSG_PEOPLE_STAY = 34038;
constexpr u32 MSG_UNFAITHFUL_ON_BURNING = 34039;
constexpr u32 MSG_SETS_FIRE = 34041;
constexpr u32 MSG_PERSON_TAKES_EMPTY_CITY = 18010;
constexpr u32 MSG_PERSON_TAKES_CITY = 18011;
constexpr u32 MSG_CITY_GIVEN_UP = 18012;
constexpr u32 MSG_CITY_BURNT = 18013;
constexpr u32 MSG_PEOPLE_FOLLOW = 18014;
constexpr u32 MSG_PEOPLE_LED_AWAY = 18026;
constexpr u32 MSG_OFFICER_CAUGHT = 18027;
constexpr u32 MSG_REBUILD_SPEAKER = 18015;
constexpr u32 MSG_REBUILD_PEOPLE = 18016;
constexpr u32 MSG_REBUILD_ASK = 18017;
constexpr u32 MSG_REBUILD_GOLD = 18018;
constexpr u32 MSG_REBUILD_FOOD = 18019;
constexpr u32 MSG_REBUILD_GOLD_REPLY = 18020;  // 18021, 18022 for more
constexpr u32 MSG_REBUILD_FOOD_REPLY = 18023;  // 18024, 18025 for more
constexpr u32 MSG_REBUILD_REFUSED = 18028;

constexpr u32 EFFECT_BURNING = 1;
constexpr u32 REBUILD_MUSIC = 16;
constexpr u32 GIVE_UP_PAUSES = 3;
constexpr u32 PEOPLE_MIN_FAME = 500;
constexpr u32 PEOPLE_MIN_POPULATION = 500;
constexpr u32 ABANDON_STRENGTH_RATIO = 4;
constexpr u32 ESTIMATED_DEFENDERS = 10;
constexpr u32 LOSS_ON_LEAVING = 30;  // percent of training and morale
constexpr u32 REBUILD_MIN_FAME = 300;
constexpr u32 REBUILD_MAX = 10000;

const char* const FULL_WIDTH_DIGITS[10] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk,
                                           "５"_gbk, "６"_gbk, "７"_gbk, "８"_gbk, "９"_gbk};

// The decision on how a city is given up. The defaults mean plain surrender: without an escape
// city LeaveCity lets each serving officer be caught.
struct Abandonment {
    u32 escapeCity = NO_CITY;
    bool peopleFollow = false;  // they would follow (P)
    bool takePeople = false;
    bool burn = false;
};

u32 SideSoldiers(u32 side)
{
    u32 s = 0;
    ForEachSideUnit(side, [&](u32 o) { s += GetOfficerSoldiers(o); });
    return s;
}

// The city's serving officer with the least (or most) faithfulness, the first on ties.
u32 FindOfficerByFaith(u32 city, bool most)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING, city, serving);
    u32 best = NO_OFFICER;
    // Strict comparisons keep the first officer on equal values. An empty city gives NO_OFFICER.
    for (u32 o : serving) {
        if (best == NO_OFFICER || (most ? GetOfficerFaithfulness(o) > GetOfficerFaithfulness(best)
                                        : GetOfficerFaithfulness(o) < GetOfficerFaithfulness(best))) {
            best = o;
        }
    }
    return best;
}

u32 RandomAttackingOfficer()
{
    u32 officers[MAX_BATTLE_UNITS + 1];
    u32 n = 0;
    for (u32 side : {SIDE_ATTACKER, SIDE_ATTACKER_PARTNER}) {
        ForEachSideUnit(side, [&](u32 o) { officers[n++] = o; });
    }
    return n > 0 ? officers[RandomBelow(n)] : NO_OFFICER;
}

void TellArmySize()
{
    char size[ARMY_SIZE_TEXT_ROOM];
    FormatArmySizeText(SideSoldiers(SIDE_ATTACKER), size);
    const u32 officers[] = {GetForceRuler(g_defendingForce), GetForceRuler(g_attackingForce)};
    const u32 cities[] = {g_targetCity};
    // The message holds a place for the size; it is filled as a typed argument only.
    const char* format = FormatMessageOfficersCities(MSG_ARMY_SIZE, officers, cities);
    char text[512];
    FormatStringBounded(text, sizeof text, format, size);
    GetWarPresenter().ShowText(text);
}

// A person's defender decides with the city's officers; false: he defends.
bool PersonAbandons(u32 soldiers, u32 serving, u32 fame, const u32* escapes, Abandonment& a)
{
    WarPresenter& p = GetWarPresenter();
    const u32 ruler = GetForceRuler(g_defendingForce);
    // Without soldiers there is no question, and the city is lost. The escape city stays NO_CITY,
    // so any officers still serving there are caught.
    if (soldiers == 0) {
        p.Notice(MSG_NO_SOLDIERS_GIVE_UP, {ruler}, {g_targetCity}, 0);
        return true;
    }
    if (!p.Ask(NO_OFFICER, MSG_ASK_ABANDON, {ruler}, {g_targetCity}, nullptr)) {
        return false;
    }
    if (serving == 0) {
        return true;  // nobody to lead away
    }
    a.escapeCity = p.PickCity(escapes, MSG_PICK_ESCAPE_CITY);
    // Backing out of the escape city means defending after all.
    if (a.escapeCity == NO_CITY) {
        return false;
    }
    if (a.peopleFollow) {
        p.Say(FindOfficerByFaith(g_targetCity, true), MSG_FAITHFUL_ON_PEOPLE, {GetForceRuler(g_attackingForce)},
              {g_targetCity});
        a.takePeople = p.Ask(NO_OFFICER, 0, {}, {}, "带着民众吗？"_gbk);
    }
    // Burning is offered below 500 fame and the people follow only from 500 on, so the person
    // never meets both questions in one war.
    if (fame < PEOPLE_MIN_FAME) {
        p.Say(FindOfficerByFaith(g_targetCity, false), MSG_UNFAITHFUL_ON_BURNING, {ruler}, {g_targetCity});
        char question[128];
        FormatStringBounded(question, sizeof question, "在%s纵火吗？"_gbk, GetCityName(g_targetCity));
        a.burn = p.Ask(NO_OFFICER, 0, {}, {}, question);
    }
    return true;
}

void AnnounceGivingUp(u32 soldiers, const Abandonment& a)
{
    const bool peopleStay = a.peopleFollow && !a.takePeople;
    u32 message;
    if (IsPlayerForce(g_attackingForce)) {
        // A person who attacks hears first of all that the city had no soldiers; to him neither
        // burning nor people led away changes the text. A computer attacker's notice puts burning
        // first.
        message = soldiers == 0 ? MSG_PERSON_TAKES_EMPTY_CITY : peopleStay ? MSG_PEOPLE_STAY : MSG_PERSON_TAKES_CITY;
    } else {
        message = a.burn         ? MSG_CITY_BURNT
                  : peopleStay   ? MSG_PEOPLE_STAY
                  : a.takePeople ? MSG_PEOPLE_FOLLOW
                                 : MSG_CITY_GIVEN_UP;
    }
    GetWarPresenter().Notice(message, {GetForceRuler(g_defendingForce), GetForceRuler(g_attackingForce)},
                             {g_targetCity}, GIVE_UP_PAUSES);
}

// Each officer of the city escapes or is caught by the attackers.
void LeaveCity(const Abandonment& a)
{
    WarPresenter& p = GetWarPresenter();
    const bool told = IsPlayerForce(g_defendingForce) || IsPlayerForce(g_attackingForce);
    OfficerIdList serving;
    // The loop runs over a local list, because officers leave the city while it is worked through.
    ListCityOfficers(QUERY_SERVING, g_targetCity, serving);
    for (u32 o : serving) {
        // The base risk is 90 less the better of intelligence and war: a best value of 60 gives
        // 30. Leading the people makes that 10, burning 6, and plain flight 0. From 90 upwards an
        // officer with somewhere to go is not caught.
        u32 v = SubtractClamped(90, std::max(GetOfficerIntelligence(o), GetOfficerWar(o)));
        if (a.escapeCity == NO_CITY) {
            v = 100;
        } else if (a.takePeople) {
            v /= 3;
        } else if (a.burn) {
            v /= 5;
        } else {
            v = 0;
        }
        // Applies to all of them, caught or not: training 80 becomes 56.
        SetOfficerTraining(o, GetOfficerTraining(o) * (100 - LOSS_ON_LEAVING) / 100);
        SetOfficerMorale(o, GetOfficerMorale(o) * (100 - LOSS_ON_LEAVING) / 100);
        if (RollChance(v)) {
            RemoveServingOfficer(g_targetCity, o);
            AddSideCaptive(SIDE_ATTACKER, o);
            if (told) {
                p.Notice(MSG_OFFICER_CAUGHT, {o, GetForceRuler(g_attackingForce)}, {g_targetCity}, 0);
            }
        } else {
            // Read before the move, because an officer moving in can change who owns the city, and
            // the map marker then needs drawing again.
            const bool wasUnowned = IsCityUnowned(a.escapeCity);
            MoveOfficerToCity(o, a.escapeCity);
            if (wasUnowned) {
                p.RedrawCity(a.escapeCity);
            }
        }
    }
}

void LeadPeopleAway(u32 escapeCity, u32 fame)
{
    // The share is 10 percent plus a fiftieth of the fame: 26 percent at 800.
    const u32 people = GetCityPopulation(g_targetCity) * (fame / 50 + 10) / 100;
    SubCityPopulation(g_targetCity, people);
    AddCityPopulation(escapeCity, people);
    // The gain shrinks as stored fame grows: 600 gives 50 - 30 = 20, and from 1000 on there is
    // none.
    AddForceFame(g_defendingForce, SubtractClamped(50, GetForceStoredFame(g_defendingForce) / 20));
    if (IsPlayerForce(g_attackingForce)) {
        GetWarPresenter().Say(RandomAttackingOfficer(), MSG_PEOPLE_LED_AWAY, {GetForceRuler(g_defendingForce)},
                              {g_targetCity});
    }
}

u32 BurnerFameLoss(u32 force)
{
    const u32 stored = GetForceStoredFame(force);
    // A person's force pays more: at 500 stored fame it loses 120, a computer's force 43.
    return IsPlayerForce(force) ? stored / 5 + 20 : stored / 15 + 10;
}

// The reply to a gift of n for the rebuilding: the first of three by its size.
u32 RebuildReply(u32 first, u32 n) { return first + (n <= 999 ? 0 : n <= 4999 ? 1 : 2); }

// The provisions of side 3 go back into the attacker's stores before he pays food.
void ReturnProvisions()
{
    // The side's amount must be cleared after being added, or the same food would count both in
    // the stores and with the army.
    AddForceFood(g_attackingForce, GetSideProvisions(SIDE_ATTACKER));
    SetSideProvisions(SIDE_ATTACKER, 0);
}

// Asks a person who took a burnt city whether he will pay for its rebuilding. Each way out goes
// through RebuildBurntCity once and brings the season's music back.
void OfferPersonRebuild(u32 city)
{
    WarPresenter& p = GetWarPresenter();
    p.PlayMusic(REBUILD_MUSIC);
    const u32 speaker = RandomAttackingOfficer();
    const u32 ruler = GetForceRuler(g_attackingForce);
    p.Say(speaker, MSG_REBUILD_SPEAKER, {speaker, ruler}, {city});
    p.PeopleSay(MSG_REBUILD_PEOPLE, {ruler}, {city});
    if (!p.Ask(NO_OFFICER, MSG_REBUILD_ASK, {ruler}, {city}, nullptr)) {
        p.PeopleSay(MSG_REBUILD_REFUSED, {ruler}, {city});
        // Declining still has an effect: the attacker loses fame as if he had burnt the city.
        RebuildBurntCity(city, false, 0, 0);
        p.PlayMusic(0);
        return;
    }
    const u32 gold = p.InputNumber(std::min(GetForceGold(g_attackingForce), REBUILD_MAX), 0,
                                   FormatMessageOfficersCities(MSG_REBUILD_GOLD, {}, {}));
    p.PeopleSay(RebuildReply(MSG_REBUILD_GOLD_REPLY, gold), {ruler}, {city});
    // The army's provisions count towards what can be given, though they are not in the stores at
    // this point.
    const u32 carried = GetForceFood(g_attackingForce) + GetSideProvisions(SIDE_ATTACKER);
    const u32 food =
        p.InputNumber(std::min(carried, REBUILD_MAX), 0, FormatMessageOfficersCities(MSG_REBUILD_FOOD, {}, {}));
    p.PeopleSay(RebuildReply(MSG_REBUILD_FOOD_REPLY, food), {ruler}, {city});
    SubForceGold(g_attackingForce, gold);
    // Must come before the payment, since the gift may be larger than the stores alone.
    ReturnProvisions();
    SubForceFood(g_attackingForce, food);
    RebuildBurntCity(city, true, gold, food);
    p.PlayMusic(0);
}

void BurnCity(u32 city)
{
    // The damage is done first, so the rebuilding raises the reduced values.
    BurnCityByDefender(city);
    if (IsPlayerForce(g_attackingForce)) {
        OfferPersonRebuild(city);
    } else if (!OfferComputerRebuild(city)) {
        RebuildBurntCity(city, false, 0, 0);
    }
}

// Carries out the decision. The steps that let an officer of the city speak come before LeaveCity,
// which empties it. The people follow after the officers, and the burning comes last.
void GiveUp(u32 soldiers, u32 fame, const Abandonment& a)
{
    WarPresenter& p = GetWarPresenter();
    if (a.burn) {
        p.CityEffect(g_targetCity, EFFECT_BURNING);
        if (IsPlayerForce(g_defendingForce)) {
            p.Say(FindOfficerByFaith(g_targetCity, false), MSG_SETS_FIRE, {GetForceRuler(g_defendingForce)},
                  {g_targetCity});
        }
    }
    AnnounceGivingUp(soldiers, a);
    LeaveCity(a);
    if (a.takePeople) {
        LeadPeopleAway(a.escapeCity, fame);
    }
    if (a.burn) {
        BurnCity(g_targetCity);
    }
}

}  // namespace

// Sums the soldiers of the ten strongest marchable officers in the city and the own cities
// connected with it. It takes the city as a parameter, so the march form can use it before any war
// has begun.
u32 EstimateCityDefence(u32 city)
{
    u32 cities[CITY_ROOM];
    ListConnectedOwnCities(city, cities);
    u32 officers[OFFICER_ROOM];
    CollectMarchableOfficers(0, city, cities, officers);
    SortOfficerListByKey(officers, GetOfficerSoldiers, nullptr);
    return SumOfficerSoldiers(CountOfficers(officers, ESTIMATED_DEFENDERS), officers);
}

// Writes a rounded-down size in words: 7500 reads ７千, 34000 reads ３万, 250000 reads ２５万, and
// anything below 1000 just 千. The buffer must hold ARMY_SIZE_TEXT_ROOM bytes.
void FormatArmySizeText(u32 soldiers, char* out)
{
    if (soldiers < 1000) {
        FormatStringBounded(out, ARMY_SIZE_TEXT_ROOM, "%s", "千"_gbk);
    } else if (soldiers < 10000) {
        FormatStringBounded(out, ARMY_SIZE_TEXT_ROOM, "%s千"_gbk, FULL_WIDTH_DIGITS[soldiers / 1000]);
    } else if (soldiers < 100000) {
        FormatStringBounded(out, ARMY_SIZE_TEXT_ROOM, "%s万"_gbk, FULL_WIDTH_DIGITS[soldiers / 10000]);
    } else {
        // An army of a million or more still reads by its two leading digits.
        const u32 high = std::min(soldiers / 100000, 9u);
        FormatStringBounded(out, ARMY_SIZE_TEXT_ROOM, "%s%s万"_gbk, FULL_WIDTH_DIGITS[high],
                            FULL_WIDTH_DIGITS[(soldiers % 100000) / 10000]);
    }
}

// Returns 1 when the city is given up and 0 when it is defended. In the first case the
// consequences have already been carried out by GiveUp, except for a city that had no officers to
// begin with. It needs the attacker's units, whose soldiers it compares with the defence.
u32 DecideAbandonCity()
{
    u32 cities[CITY_ROOM];
    ListConnectedOwnCities(g_targetCity, cities);
    u32 officers[OFFICER_ROOM];
    const u32 count = CollectMarchableOfficers(0, g_targetCity, cities, officers);
    const u32 soldiers = SumOfficerSoldiers(count, officers);
    const u32 fame = GetForceFame(g_defendingForce);
    const u32 ruler = GetForceRuler(g_defendingForce);
    OfficerIdList servingList;
    const u32 serving = ListCityOfficers(QUERY_SERVING, g_targetCity, servingList);
    Abandonment a;
    // The chance is (fame - 490) / 10: 1 at 500 fame and 50 at 990. The fame test comes first,
    // which keeps the unsigned subtraction from wrapping round.
    a.peopleFollow = fame >= PEOPLE_MIN_FAME && DateSeededChance((fame - 490) / 10, ruler, NO_DATE_KEY) &&
                     GetCityPopulation(g_targetCity) >= PEOPLE_MIN_POPULATION;
    u32 escapes[CITY_ROOM] = {NO_CITY};
    // The escape cities are looked up through the city's first officer, so they are sought only if
    // somebody serves there.
    const u32 escapeCount = serving > 0 ? ListEscapeCities(GetCityFirstOfficer(g_targetCity), escapes) : 0;
    if (serving > 0 && soldiers > 0 && escapeCount == 0) {
        return 0;  // nowhere to go: the officers stand and fight
    }
    if (IsPlayerForce(g_defendingForce)) {
        if (!PersonAbandons(soldiers, serving, fame, escapes, a)) {
            return 0;
        }
        // Soldiers exist only in the connected cities here, so there is nobody to move, catch or
        // announce, and GiveUp is skipped.
        if (serving == 0 && soldiers > 0) {
            return 1;  // the empty city is left as it is
        }
    } else if (serving > 0 && escapeCount > 0) {
        a.escapeCity = escapes[RandomBelow(escapeCount)];
        // The computer leaves only when the main attacker has at least four times the estimate:
        // against 5000 it takes 20000. With no soldiers at all the estimate is 0, and it leaves in
        // any case.
        if (SideSoldiers(SIDE_ATTACKER) < ABANDON_STRENGTH_RATIO * EstimateCityDefence(g_targetCity)) {
            return 0;
        }
        a.takePeople = a.peopleFollow && DateSeededChance(fame / 10, ruler, g_targetCity);
        // The chance falls with fame: 6 at 209, 1 at 459 and 0 from 460. The people follow only
        // from 500, so the computer never does both either.
        a.burn = DateSeededChance(SubtractClamped(509, fame) / 50, ruler, g_attackingForce);
    } else {
        // No officer in the city, or no soldier anywhere and nowhere to escape: the computer
        // cannot hold it and leaves it to the attacker without a fight, burning nothing.
        GiveUp(soldiers, fame, a);
        return 1;
    }
    GiveUp(soldiers, fame, a);
    return 1;
}

// The defender strips the city and then ruins it. His gains are worked out from the full commerce
// and agriculture, so they must be booked before those are cut to a fifth.
void BurnCityByDefender(u32 city)
{
    const u32 population = GetCityPopulation(city);
    const u32 root = IntSqrt(population);
    const u32 w = SubtractClamped(GetOfficerWar(GetForceRuler(g_defendingForce)), 10);
    // With 40000 people the root is 200; commerce 300 gives 200 * 300 / 6 = 10000. A ruler with
    // war 80 has w = 70 and takes 71 percent, 7100 gold.
    AddForceGold(g_defendingForce, root * GetCityCommerce(city) / 6 * (w + 1) / 100);
    AddForceFood(g_defendingForce, root * GetCityAgriculture(city) / 4 * (w + 1) / 100);
    SubForceFame(g_defendingForce, BurnerFameLoss(g_defendingForce));
    SetCityAgriculture(city, GetCityAgriculture(city) / 5);
    SetCityFloodControl(city, GetCityFloodControl(city) / 5);
    SetCityCommerce(city, GetCityCommerce(city) / 5);
    SetCityDefence(city, GetCityDefence(city) / 5);
    SetCityPopulation(city, population - population / 10);
}

// Settles the aftermath for the attacker. Without rebuilding he loses fame; with it the gold
// raises the city's values and the food decides his fame. The caller must already have taken the
// payment from his stores.
void RebuildBurntCity(u32 city, bool rebuilt, u32 gold, u32 food)
{
    if (!rebuilt) {
        SubForceFame(g_attackingForce, BurnerFameLoss(g_attackingForce));
        return;
    }
    // Only full hundreds count, at 2 percent each: 2550 gold raises the present values by 50
    // percent, and less than 100 does nothing.
    const u32 rise = 2 * (gold / 100);
    AddCityAgriculture(city, GetCityAgriculture(city) * rise / 100);
    AddCityFloodControl(city, GetCityFloodControl(city) * rise / 100);
    AddCityCommerce(city, GetCityCommerce(city) * rise / 100);
    AddCityDefence(city, GetCityDefence(city) * rise / 100);
    // A gift of 3500 food earns 3 fame. Below 1000 the attacker is treated like one who refused,
    // even if he gave gold.
    if (food > 999) {
        AddForceFame(g_attackingForce, food / 1000);
    } else {
        SubForceFame(g_attackingForce, BurnerFameLoss(g_attackingForce));
    }
}

// A computer attacker rebuilds if the defender's fame, read after the burning has cost him some,
// is at least 300 and five times that fame can be paid in both gold and food. False changes
// nothing, and the caller then applies the refusal.
bool OfferComputerRebuild(u32 city)
{
    const u32 fame = GetForceFame(g_defendingForce);
    const u32 cost = 5 * fame;
    if (fame < REBUILD_MIN_FAME || GetForceGold(g_attackingForce) < cost ||
        GetForceFood(g_attackingForce) + GetSideProvisions(SIDE_ATTACKER) < cost) {
        return false;
    }
    SubForceGold(g_attackingForce, cost);
    ReturnProvisions();
    SubForceFood(g_attackingForce, cost);
    // The payment counts double: at fame 400 he pays 2000 of each and 4000 is credited, which
    // raises the values by 80 percent and his fame by 4.
    RebuildBurntCity(city, true, 2 * cost, 2 * cost);
    return true;
}

/*
 * Settles a war once its battle has a winner: the city, stores, officers, captives, fame and the
 * ally's pay are handed out in turn. ResolveWarOutcome is the driver; it fills g_warResult first,
 * and the later steps read it together with g_targetCity and the side lists. Side 1 leads the
 * defence and side 3 the attack, and the number after each is its ally, hence the many `side + 1`.
 * The steps empty the unit and captive lists as they go, so their order matters. ChooseReturnCity
 * answers where an officer can go, and homecoming, release and the captives' decisions rest on it.
 * Windows and notices go through the presenter.
 */
#include "war/war_aftermath.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/event_messages.h"
#include "flow/succession.h"
#include "platform/gbk.h"
#include "strategy/command_helpers.h"
#include "strategy/info_screens.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

// The winning main side comes first, then the losing one. The start value reads as a defenders'
// victory until ResolveWarOutcome sets the real one.
WarResult g_warResult = {1, 3};

namespace {

constexpr u32 MSG_WON = 21016;
constexpr u32 MSG_WON_WITH_ALLY = 21017;
constexpr u32 MSG_LOST = 21018;
constexpr u32 MSG_LOST_WITH_ALLY = 21019;
constexpr u32 MSG_GARRISON_TITLE = 23006;
constexpr u32 MSG_DEFENCE_HELP_PAID = 23007;
constexpr u32 MSG_DEFENCE_HELP_RECEIVED = 23008;
constexpr u32 MSG_ALLY_PAID_IN_FULL = 23009;
constexpr u32 MSG_ALLY_PAID_SHORT = 23010;
constexpr u32 MSG_PAYMENT_RECEIVED = 23011;
constexpr u32 MSG_ITEM_RECEIVED = 23012;
constexpr u32 MSG_PAYMENT_SHORT_RECEIVED = 23013;
constexpr u32 MSG_RECRUITED = 23014;
constexpr u32 MSG_RELEASED = 23015;
constexpr u32 MSG_EXECUTED = 23016;
constexpr u32 MSG_NOBODY_STAYS = 23018;
constexpr u32 MSG_ANSWER_EXECUTED = 28000;
constexpr u32 MSG_ANSWER_RELEASED = 28005;
constexpr u32 MSG_ANSWER_SERVES = 28010;
constexpr u32 MSG_ANSWER_REFUSES = 28014;

// Added to the former force's hostility towards the captor when an ordinary captive is recruited
// or executed; a release adds none.
constexpr u32 CAPTIVE_HOSTILITY = 6;
constexpr u32 RELEASE_FAME = 2;
constexpr u32 EXECUTE_FAME = 5;
constexpr u32 RULER_EXECUTE_FAME = 20;
constexpr u32 RULER_EXECUTE_HOSTILITY = 100;
constexpr u32 ALLY_ATTACK_FAME = 15;
constexpr u32 ALLY_DEFENCE_FAME = 10;
// A captive counts as talented with one ability of at least 70, or with a sum above 149: 50 + 50 +
// 50 qualifies, 50 + 50 + 49 does not.
constexpr u32 TALENT_BEST_ABILITY = 70;
constexpr u32 TALENT_ABILITY_SUM = 149;
// High enough that an own city outranks an unowned one: at the capped 49 steps it still scores
// 1000 less its officers, while an unowned city scores at most 100.
constexpr u32 OWNED_CITY_SCORE = 50000;
constexpr u32 SCORE_PER_STEP = 1000;
// One place more than there are cities, for the closing NO_CITY.
constexpr u32 CITY_LIST_ROOM = MAX_CITIES + 1;

AftermathPresenter* g_aftermathPresenter = nullptr;

// Looked up at each call, so a presenter set later takes effect at once; with none set, the
// aftermath windows serve.
AftermathPresenter& Presenter()
{
    return g_aftermathPresenter != nullptr ? *g_aftermathPresenter : GetAftermathWindows();
}

bool AttackersWon() { return g_warResult.winnerSide == 3; }

bool ForceExists(u32 force) { return force != NO_FORCE && IsForceIdValid(force) && !IsForceSlotEmpty(force); }

// Bounds a chance at both ends, 0 and 100. The sum comes in signed because the formulas can go
// below zero: 100 - 130 gives 0 here, where unsigned arithmetic would wrap to a huge chance.
u32 Floored(i64 chance) { return static_cast<u32>(std::clamp<i64>(chance, 0, 100)); }

// Copies the linked list before anyone acts on it. Callers remove officers while they loop, which
// would break a walk along the live links. The size test also ends the walk if the links should
// run in a circle.
std::vector<u32> SideOfficers(u32 head)
{
    std::vector<u32> officers;
    for (u32 o = head; o != NO_OFFICER && officers.size() <= MAX_OFFICERS; o = NextListedOfficer(o)) {
        officers.push_back(o);
    }
    return officers;
}

std::vector<u32> SideUnits(u32 side) { return SideOfficers(GetSideUnitListHead(side)); }
std::vector<u32> SideCaptives(u32 side) { return SideOfficers(GetSideCaptiveListHead(side)); }

u32 CountServingOfficers(u32 city)
{
    OfficerIdList serving;
    return ListCityOfficers(QUERY_SERVING, city, serving);
}

// ---- the city and the stores ----------------------------------------------------------------

void RedrawAfterWar()
{
    // Room for one force per side and the closing NO_FORCE; sides without a force are left out.
    u32 forces[BATTLE_SIDE_COUNT + 1];
    u32 n = 0;
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) != NO_FORCE) {
            forces[n++] = GetSideForce(side);
        }
    }
    forces[n] = NO_FORCE;
    Presenter().RedrawMap(IsBattleUnseen(), forces);
}

// The side the announcement speaks for: a person's defenders against a computer's attackers
// hear it as defenders, everybody else as attackers.
u32 ViewpointSide() { return IsPlayerForce(GetSideForce(1)) && !IsPlayerForce(GetSideForce(3)) ? 1 : 3; }

void AnnounceWarResult()
{
    const u32 side = ViewpointSide();
    const bool won = side == g_warResult.winnerSide;
    const u32 ruler = GetForceRuler(GetSideForce(side));
    const u32 ally = GetSideForce(side + 1);
    u32 message;
    const char* text;
    if (ForceExists(ally)) {
        message = won ? MSG_WON_WITH_ALLY : MSG_LOST_WITH_ALLY;
        text = FormatEventText(message, {{ruler, GetForceRuler(ally)}});
    } else {
        message = won ? MSG_WON : MSG_LOST;
        text = FormatEventText(message, {{ruler}});
    }
    Presenter().AnnounceResult(won ? WAR_WON_MUSIC : WAR_LOST_MUSIC, message, text);
}

// ---- going home -----------------------------------------------------------------------------

// He serves in his own city again when his force still holds it; else he goes where he can.
void GoHome(u32 officer)
{
    const u32 city = GetOfficerCity(officer);
    if (IsCityIdValid(city) && GetCityOwner(city) == GetOfficerForce(officer)) {
        AddServingOfficer(city, officer);
    } else {
        ReturnOfficerHome(officer, true);
    }
}

// A unit that never reached the field goes home while his force still holds his city, else he
// is the winners' captive.
void SendHomeUnitsNotArrived()
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        for (u32 o : SideUnits(side)) {
            // No delay means the unit has arrived; it stays on its list for the later steps.
            if (GetUnitArrivalDelay(o) == 0) {
                continue;
            }
            RemoveSideUnit(side, o);
            // Ownership is read after the city has changed hands. A late defender whose own city
            // was the one just lost therefore fails this test and becomes a captive.
            const u32 city = GetOfficerCity(o);
            if (IsCityIdValid(city) && GetCityOwner(city) == GetOfficerForce(o)) {
                AddServingOfficer(city, o);
            } else {
                AddSideCaptive(g_warResult.winnerSide, o);
            }
        }
    }
}

// Runs while the winners' unit lists are still full, as sending the ally home and choosing the
// garrison empty them. Only units standing on the map earn anything.
void RewardVictors()
{
    for (u32 side : {g_warResult.winnerSide, g_warResult.winnerSide + 1}) {
        for (u32 o : SideUnits(side)) {
            if (IsUnitOnMap(o)) {
                AddOfficerFame(o, VICTOR_FAME);
                AddOfficerExperience(o, VICTOR_EXPERIENCE);
                LearnSkillsByExperience(o);
            }
        }
    }
}

// The losers' captives rejoin their own sides. One taken in the city while waiting there has
// no unit and so no side: he goes home at once.
void FreeLosersCaptives()
{
    for (u32 side : {g_warResult.loserSide, g_warResult.loserSide + 1}) {
        for (u32 o : SideCaptives(side)) {
            RemoveSideCaptive(side, o);
            // The unit's own side is the one he fought for, not the side that held him, so he can
            // be put back on the right list.
            const u32 own = GetUnitSide(o);
            if (own >= 1 && own <= BATTLE_SIDE_COUNT) {
                AddSideUnit(own, o);
            } else {
                GoHome(o);
            }
        }
    }
}

// The winner's ally goes home; the number of its units. An ally left without a unit on the
// field cannot hold captives, so the winner side takes them over; one that still stands there
// decides on its own captives.
u32 SendAllyHome()
{
    const u32 ally = g_warResult.winnerSide + 1;
    if (GetSideForce(ally) == NO_FORCE) {
        return 0;
    }
    // The copy keeps the count after the list is emptied. PayAlly uses it, and zero means the ally
    // gets no pay.
    const std::vector<u32> units = SideUnits(ally);
    for (u32 o : units) {
        RemoveSideUnit(ally, o);
        GoHome(o);
    }
    // Must happen before DecideCaptives, which gives each captive to the force of the side whose
    // list he is on.
    if (units.empty()) {
        for (u32 o : SideCaptives(ally)) {
            RemoveSideCaptive(ally, o);
            AddSideCaptive(g_warResult.winnerSide, o);
        }
    }
    return static_cast<u32>(units.size());
}

// The person marks who stays; marking nobody must be confirmed.
void PickPersonGarrison(const std::vector<u32>& officers, std::vector<bool>& stays)
{
    std::vector<u32> list(officers);
    list.push_back(NO_OFFICER);
    const u32 ruler = GetForceRuler(GetSideForce(3));
    const char* title = FormatEventText(MSG_GARRISON_TITLE, {{ruler}, {g_targetCity}});
    // Copied because FormatEventText is called again in the loop for the confirmation, while the
    // title is still needed for the next round.
    std::string kept(title != nullptr ? title : "");
    for (;;) {
        // Fresh, cleared marks each round, so a declined confirmation starts from a blank list. A
        // plain array is used because std::vector<bool> has no bool storage to hand out.
        std::unique_ptr<bool[]> marks(new bool[officers.size() + 1]());
        // Backing out of the list means nobody stays, and this way no confirmation is asked.
        if (!Presenter().PickGarrison(list.data(), kept.c_str(), marks.get())) {
            std::fill(stays.begin(), stays.end(), false);
            return;
        }
        bool any = false;
        for (size_t i = 0; i < officers.size(); ++i) {
            stays[i] = marks[i];
            any = any || marks[i];
        }
        if (any || Presenter().Ask(MSG_NOBODY_STAYS, FormatEventText(MSG_NOBODY_STAYS, {{ruler}}))) {
            return;
        }
    }
}

void ChooseGarrison()
{
    const u32 side = g_warResult.winnerSide;
    std::vector<u32> officers = SideUnits(side);
    // Stays all false when the defenders win, so their units go through GoHome, which puts them
    // back in the battle city if it is their own.
    std::vector<bool> stays(officers.size(), false);
    if (AttackersWon() && !officers.empty()) {
        if (IsPlayerForce(GetSideForce(side))) {
            PickPersonGarrison(officers, stays);
        } else {
            // Strongest first, and equals keep their list order. The sort comes before `stays` is
            // filled, since both are read by the same index.
            std::stable_sort(officers.begin(), officers.end(),
                             [](u32 a, u32 b) { return RateOfficerStrengthHalved(a) > RateOfficerStrengthHalved(b); });
            // A third of the units, rounded down, plus one: 1 of 1 stays, 1 of 2, 2 of 3, 3 of 7.
            // For a list that is not empty this cannot exceed its size.
            const size_t keep = officers.size() / 3 + 1;
            std::fill(stays.begin(), stays.begin() + static_cast<std::ptrdiff_t>(keep), true);
        }
    }
    for (size_t i = 0; i < officers.size(); ++i) {
        RemoveSideUnit(side, officers[i]);
        if (stays[i]) {
            AddServingOfficer(g_targetCity, officers[i]);
        } else {
            GoHome(officers[i]);
        }
    }
}

// ---- captives -------------------------------------------------------------------------------

bool IsAnnounced(u32 captive) { return IsOfficerOfPlayerForce(captive) || IsOfficerRuler(captive); }

void AnnounceFate(u32 message, u32 captive, u32 captorForce)
{
    Presenter().Notice(message, FormatEventText(message, {{captive, GetForceRuler(captorForce)}}));
}

// He serves the captor in the battle city when the captor holds it, else where the captor's
// ruler would go; with no such city, in the captor's first city. False when the captor has no
// city at all.
bool JoinCaptor(u32 captorForce, u32 captive)
{
    if (!ForceExists(captorForce)) {
        return false;
    }
    u32 city = GetCityOwner(g_targetCity) == captorForce ? g_targetCity : ChooseReturnCity(GetForceRuler(captorForce));
    if (city == NO_CITY) {
        city = GetForceFirstCity(captorForce);
    }
    if (!IsCityIdValid(city)) {
        return false;
    }
    JoinOfficerToForce(captive, captorForce, city, JOIN_CAPTIVE);
    AddServingOfficer(city, captive);
    RedrawCityMarker(city);
    return true;
}

void Release(u32 captorForce, u32 captive)
{
    // This comes first because it may set him free when he has no city to go to, and the test
    // below depends on that outcome.
    ReturnOfficerHome(captive, true);
    // A captive let go who is free does not join his captor again as a free officer.
    if (IsOfficerFree(captive)) {
        SetOfficerFormerForce(captive, captorForce);
    }
}

// The ruler's version of the choice made in DecideCaptives. His items go to the captor's ruler
// whatever the fate, and executing him costs more fame than executing an ordinary captive.
void DecideCapturedRuler(u32 captorForce, u32 ruler)
{
    const u32 fate = IsPlayerForce(captorForce) ? AskPersonCaptiveFate(captorForce, ruler, true)
                                                : DecideCaptiveFate(captorForce, ruler, true);
    TransferAllItems(ruler, GetForceRuler(captorForce));
    // Kept now, because joining the captor changes which force he belongs to, and the old one is
    // still needed to eliminate it or to set its hostility.
    const u32 force = GetOfficerForce(ruler);
    if (fate == CAPTIVE_FATE_RECRUIT) {
        AnnounceFate(MSG_RECRUITED, ruler, captorForce);
        EliminateForce(force);
        // When the captor has no city for him he is released, although his force is already gone.
        if (!JoinCaptor(captorForce, ruler)) {
            Release(captorForce, ruler);
        }
    } else if (fate == CAPTIVE_FATE_RELEASE) {
        AddForceFame(captorForce, RELEASE_FAME);
        AnnounceFate(MSG_RELEASED, ruler, captorForce);
        Release(captorForce, ruler);
    } else {
        SubForceFame(captorForce, RULER_EXECUTE_FAME);
        // Set outright to 100, not raised by a step as for ordinary captives.
        SetForceHostility(force, captorForce, RULER_EXECUTE_HOSTILITY);
        SetOfficerCity(ruler, NO_CITY);
        HandleRulerDeath(ruler, 1);
        SetOfficerStatus(ruler, OFFICER_STATUS_DEAD);
    }
}

// ---- governors and the ally's pay -----------------------------------------------------------

void ReappointGovernors()
{
    // The captured city has new officers, so its governor is chosen afresh even if the first
    // officer already holds the post. A ruler at the head is left as he is.
    if (AttackersWon()) {
        const u32 head = GetCityFirstOfficer(g_targetCity);
        if (head != NO_OFFICER && !IsOfficerRuler(head)) {
            ClearOfficerGovernor(head);
            ChooseCityGovernor(g_targetCity);
        }
    }
    const u32 w = g_warResult.winnerSide, l = g_warResult.loserSide;
    // Covers both camps, as either may have cities whose first officer changed. A city is touched
    // only if that officer is neither ruler nor governor, so sitting governors keep their posts.
    for (u32 side : {w, w + 1, l, l + 1}) {
        const u32 force = GetSideForce(side);
        if (!ForceExists(force)) {
            continue;
        }
        for (u32 city : ForceCityChain(force)) {
            const u32 head = GetCityFirstOfficer(city);
            if (head != NO_OFFICER && !IsOfficerRuler(head) && !IsOfficerGovernor(head)) {
                ChooseCityGovernor(city);
            }
        }
    }
}

const char* StoreName(u32 kind) { return kind == PAYMENT_FOOD ? "军粮"_gbk : "黄金"_gbk; }

// Pays no more than the store holds and returns what was really moved, so the caller can tell a
// short payment: 3000 asked of a store of 1200 moves and returns 1200. Any kind other than food is
// paid in gold.
u32 PayStore(u32 kind, u32 from, u32 to, u32 amount)
{
    const u32 paid = std::min(amount, GetForceStore(from, kind));
    if (kind == PAYMENT_FOOD) {
        SubForceFood(from, paid);
        AddForceFood(to, paid);
    } else {
        SubForceGold(from, paid);
        AddForceGold(to, paid);
    }
    return paid;
}

// `promised` is an item's id when the kind is PAYMENT_ITEM, otherwise an amount of food or gold.
void PayAttackAlly(u32 w, u32 a, u32 kind, u32 promised)
{
    ClearJointOperation(w);
    AddForceFame(a, ALLY_ATTACK_FAME);
    bool itemDelivered = false;
    u32 paid = 0;
    const char* name = StoreName(kind);
    if (kind == PAYMENT_ITEM) {
        if (IsItemOwnedBy(GetForceRuler(w), promised)) {
            TransferItem(promised, GetForceRuler(a));
            itemDelivered = true;
            name = GetItemName(promised);
        } else {
            // The ruler no longer has the promised item, so gold takes its place, up to the cap or
            // all he has if that is less.
            paid = PayStore(PAYMENT_GOLD, w, a, std::min(GetForceGold(w), ITEM_REPLACEMENT_GOLD_CAP));
            name = StoreName(PAYMENT_GOLD);
        }
    } else {
        paid = PayStore(kind, w, a, promised);
    }
    // Replacement gold does not count as full payment, however much is paid, so the fame penalty
    // below still applies.
    const bool full = itemDelivered || (kind != PAYMENT_ITEM && paid >= promised);
    if (!full) {
        // A tenth of the stored fame plus 10: a force with 300 loses 40.
        SubForceFame(w, GetForceStoredFame(w) / 10 + 10);
    }
    // Nothing changed hands, so there is nothing to report; the fame changes above stand all the
    // same.
    if (!itemDelivered && paid == 0) {
        return;
    }
    u32 message;
    u32 speaker;
    // When a computer pays a person, the payer's ruler speaks and the text tells of receiving. In
    // the other cases the ally's ruler speaks about having been paid.
    if (!IsPlayerForce(w) && IsPlayerForce(a)) {
        message = !full ? MSG_PAYMENT_SHORT_RECEIVED : itemDelivered ? MSG_ITEM_RECEIVED : MSG_PAYMENT_RECEIVED;
        speaker = GetForceRuler(w);
    } else {
        message = full ? MSG_ALLY_PAID_IN_FULL : MSG_ALLY_PAID_SHORT;
        speaker = GetForceRuler(a);
    }
    Presenter().Notice(message, FormatEventTextWith(message, {{speaker}}, name, paid));
}

void PayDefenceAlly(u32 w, u32 a, u32 units)
{
    // Each unit the ally had on its list earns a fixed sum of gold and food, and the two are cut
    // separately to what the store holds. The ally's fame rises even when both stores are empty.
    const u32 gold = PayStore(PAYMENT_GOLD, w, a, DEFENCE_HELP_GOLD * units);
    const u32 food = PayStore(PAYMENT_FOOD, w, a, DEFENCE_HELP_FOOD * units);
    AddForceFame(a, ALLY_DEFENCE_FAME);
    if (gold == 0 && food == 0) {
        return;
    }
    const bool toPerson = !IsPlayerForce(w) && IsPlayerForce(a);
    const u32 message = toPerson ? MSG_DEFENCE_HELP_RECEIVED : MSG_DEFENCE_HELP_PAID;
    const u32 speaker = GetForceRuler(toPerson ? w : a);
    Presenter().Notice(message, FormatEventTextWith(message, {{speaker}}, gold, food));
}

void PayAlly(u32 units, u32 kind, u32 promised)
{
    const u32 w = GetSideForce(g_warResult.winnerSide);
    const u32 a = GetSideForce(g_warResult.winnerSide + 1);
    if (units == 0 || !ForceExists(w) || !ForceExists(a)) {
        return;
    }
    if (AttackersWon()) {
        PayAttackAlly(w, a, kind, promised);
    } else {
        PayDefenceAlly(w, a, units);
    }
}

// The battle is over: nobody leads a unit any more.
void DismissBattleUnits()
{
    // Goes through every officer, not just the side lists, since those have largely been emptied
    // by now.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        SetOfficerBattleUnit(o, NO_BATTLE_UNIT);
    }
    ResetBattleUnits();
    ClearUnitGrid();
}

}  // namespace

void SetAftermathPresenter(AftermathPresenter* presenter) { g_aftermathPresenter = presenter; }

// ---- escape and return ----------------------------------------------------------------------

u32 ListEscapeCities(u32 officer, u32* out)
{
    // `out` needs CITY_LIST_ROOM places. The battle city itself is never listed, even for the
    // force that holds it.
    const u32 force = GetOfficerForce(officer);
    u32 n = 0;
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        if (c == g_targetCity) {
            continue;
        }
        bool ok;
        // An unowned neighbour of the battle city is open to anybody, even an officer without a
        // force.
        if (IsCityUnowned(c) && IsCityIdValid(g_targetCity) && AreCitiesAdjacent(c, g_targetCity)) {
            ok = true;
        } else if (force == NO_FORCE || GetCityOwner(c) != force) {
            ok = false;
        } else if (force == g_defendingForce) {
            // Defenders can fall back on any of their cities that they can reach from the battle
            // city through their own land.
            ok = IsCityIdValid(g_targetCity) &&
                 GetCityDistance(c, g_targetCity, DISTANCE_OWN_CITIES) != DISTANCE_UNREACHABLE;
        } else {
            // Officers of other forces can go back only to the city they came from, and only while
            // their force holds it.
            ok = c == GetOfficerCity(officer);
        }
        if (ok) {
            out[n++] = c;
        }
    }
    out[n] = NO_CITY;
    return n;
}

u32 ChooseReturnCity(u32 officer)
{
    u32 cities[CITY_LIST_ROOM];
    if (ListEscapeCities(officer, cities) == 0) {
        return NO_CITY;
    }
    u32 best = NO_CITY;
    u32 bestScore = 0;
    for (u32 i = 0; cities[i] != NO_CITY; ++i) {
        const u32 c = cities[i];
        // His own city, if open to him, wins without any scoring.
        if (c == GetOfficerCity(officer)) {
            return c;
        }
        u32 score;
        if (IsCityUnowned(c)) {
            // From 1 to 100, so the choice among unowned cities is random and two calls for the
            // same officer may differ. Whether there is a city at all does not depend on the roll.
            score = RandomBelow(100) + 1;
        } else {
            // Nearness decides first, fewer serving officers second: 3 steps and 4 officers give
            // 50000 - 3000 - 4 = 46996. The cap of 49 keeps the subtraction from going below zero.
            const u32 steps = std::min<u32>(GetCityDistance(c, g_targetCity, DISTANCE_ALL_CITIES), 49);
            score = SubtractClamped(OWNED_CITY_SCORE - SCORE_PER_STEP * steps, CountServingOfficers(c));
        }
        // The first city is taken whatever its score; on equal scores the earlier one stays.
        if (best == NO_CITY || score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

u32 ReturnOfficerHome(u32 officer, bool redrawMarker)
{
    const u32 city = ChooseReturnCity(officer);
    if (city == NO_CITY) {
        // A ruler with nowhere to go takes his force down with him.
        if (IsOfficerRuler(officer)) {
            EliminateForce(GetOfficerForce(officer));
        }
        const u32 soldiers = GetOfficerSoldiers(officer);
        // His soldiers are handed over to the battle city before he becomes free.
        if (soldiers != 0 && IsCityIdValid(g_targetCity)) {
            ReturnOfficerSoldiersToCity(officer, g_targetCity, soldiers);
        }
        MakeOfficerFree(g_targetCity, officer);
        return NO_CITY;
    }
    // Read before he moves in, so that the marker is redrawn only for a city that had no owner
    // until then.
    const bool wasUnowned = IsCityUnowned(city);
    AddServingOfficer(city, officer);
    if (redrawMarker && wasUnowned) {
        RedrawCityMarker(city);
    }
    return city;
}

// ---- captives -------------------------------------------------------------------------------

bool WouldCaptiveSubmit(u32 captorForce, u32 officer, bool isRuler)
{
    const u32 captorRuler = GetForceRuler(captorForce);
    const i64 toCaptor = captorRuler == NO_OFFICER ? 0 : GetCompatibilityDistance(officer, captorRuler);
    const i64 faith = GetOfficerFaithfulness(officer);
    if (isRuler) {
        // With a compatibility distance of 30, faithfulness 10 and ambition 8 the chance is 100 -
        // (10 + 10 + 24) = 56.
        return RollChance(Floored(100 - (toCaptor / 3 + faith + 3 * i64{GetOfficerAmbition(officer)})));
    }
    if (ChooseReturnCity(officer) == NO_CITY) {
        // He has no city to return to, so loyalty and kinship are not looked at: distance 30 and
        // faithfulness 10 give 100 - (30 + 20) = 50.
        return RollChance(Floored(100 - (toCaptor + 2 * faith)));
    }
    const u32 ruler = GetOfficerRuler(officer);
    if (ruler != NO_OFFICER && AreKinsmen(officer, ruler)) {
        return false;
    }
    const i64 loyalty = GetOfficerLoyalty(officer);
    // Counts the reasons against changing sides: far from the captor, loyal, faithful, close to
    // his own ruler. Three or more refuse outright, one or none accepts, and exactly two leave it
    // to the roll below.
    const u32 b = (toCaptor > 9 ? 1 : 0) + (loyalty > 84 ? 1 : 0) + (faith > 11 ? 1 : 0) +
                  (ruler != NO_OFFICER && GetCompatibilityDistance(officer, ruler) < 11 ? 1 : 0);
    if (b >= 3) {
        return false;
    }
    if (b <= 1) {
        return true;
    }
    // The roll is the chance to refuse: loyalty 80 and faithfulness 10 give 80 + 30 - 70 = 40, so
    // he submits in 60 of 100 cases.
    return !RollChance(Floored(loyalty + 3 * faith - 70));
}

u32 DecideCaptiveFate(u32 captorForce, u32 officer, bool isRuler)
{
    if (isRuler) {
        const u32 force = GetOfficerForce(officer);
        const bool canReturn = ChooseReturnCity(officer) != NO_CITY;
        const i64 hostility = ForceExists(force) ? GetForceHostility(captorForce, force) : 0;
        // Charisma 60 against hostility 80 gives 60 + 95 - 80 = 75. A ruler who cannot return is
        // not released here.
        if (canReturn && RollChance(Floored(i64{GetOfficerBaseCharisma(officer)} + 95 - hostility))) {
            return CAPTIVE_FATE_RELEASE;
        }
        // Only a ruler who has lost everything can be recruited, and only when neither he nor the
        // captor belongs to a person. If he does not submit, he is executed.
        if (!canReturn && (!ForceExists(force) || GetForceFirstCity(force) == NO_CITY) &&
            !IsOfficerOfPlayerForce(officer) && !IsPlayerForce(captorForce) &&
            WouldCaptiveSubmit(captorForce, officer, true)) {
            return CAPTIVE_FATE_RECRUIT;
        }
        return CAPTIVE_FATE_EXECUTE;
    }
    const OfficerAbilities a = GetOfficerAbilities(officer, false);
    const u32 best = std::max({a.war, a.intelligence, a.politics});
    if (best >= TALENT_BEST_ABILITY || a.war + a.intelligence + a.politics > TALENT_ABILITY_SUM) {
        // A talented captive who refuses is let go; execution is left for the others.
        return WouldCaptiveSubmit(captorForce, officer, false) ? CAPTIVE_FATE_RECRUIT : CAPTIVE_FATE_RELEASE;
    }
    return CAPTIVE_FATE_EXECUTE;
}

u32 AskPersonCaptiveFate(u32 captorForce, u32 officer, bool isRuler)
{
    u32 mode = OFFICER_INFO_CAPTIVE;
    if (isRuler) {
        const u32 force = GetOfficerForce(officer);
        // The same test of a lost ruler as in DecideCaptiveFate; one who still has a city or a way
        // home is shown in the mode without hiring.
        const bool lost =
            ChooseReturnCity(officer) == NO_CITY && (!ForceExists(force) || GetForceFirstCity(force) == NO_CITY);
        mode = lost ? OFFICER_INFO_CAPTIVE : OFFICER_INFO_CAPTIVE_NO_HIRE;
    }
    // Decided once, before the window opens, so asking the same captive again cannot bring a
    // different answer.
    const bool accepts = WouldCaptiveSubmit(captorForce, officer, isRuler);
    const u32 captor = GetForceRuler(captorForce);
    for (;;) {
        const u32 fate = Presenter().AskCaptiveFate(officer, mode);
        u32 answer;
        if (fate == CAPTIVE_FATE_RECRUIT) {
            answer = accepts ? MSG_ANSWER_SERVES : MSG_ANSWER_REFUSES;
        } else {
            answer = fate == CAPTIVE_FATE_RELEASE ? MSG_ANSWER_RELEASED : MSG_ANSWER_EXECUTED;
        }
        Presenter().CaptiveAnswers(officer, answer, FormatEventText(answer, {{officer, captor}}));
        // Only a refusal leads back to the question, so CAPTIVE_FATE_RECRUIT is returned only for
        // a captive who accepts.
        if (answer != MSG_ANSWER_REFUSES) {
            return fate;
        }
    }
}

void RecruitCaptive(u32 captorForce, u32 officer)
{
    // Tested before he joins: afterwards he would count as an officer of the captor's force, and
    // the answer could change.
    if (IsAnnounced(officer)) {
        AnnounceFate(MSG_RECRUITED, officer, captorForce);
    }
    // A captor without a city has nowhere to keep him: he goes free instead.
    if (!JoinCaptor(captorForce, officer)) {
        Release(captorForce, officer);
    }
}

void ReleaseCaptive(u32 captorForce, u32 officer)
{
    if (IsAnnounced(officer)) {
        AnnounceFate(MSG_RELEASED, officer, captorForce);
    }
    Release(captorForce, officer);
}

void ExecuteCaptive(u32 captorForce, u32 officer)
{
    if (IsAnnounced(officer)) {
        AnnounceFate(MSG_EXECUTED, officer, captorForce);
    }
    // The post is cleared so that his force does not keep a dead advisor.
    if (IsOfficerAdvisor(officer)) {
        SetForceAdvisor(GetOfficerForce(officer), NO_OFFICER);
    }
    SetOfficerStatus(officer, OFFICER_STATUS_DEAD);
}

void DecideCaptives()
{
    struct HeldRuler {
        u32 captor;
        u32 ruler;
    };
    // Rulers are held back until the ordinary captives are settled, because a ruler's fate can end
    // his force, and the hostility steps below need it to exist still.
    std::vector<HeldRuler> rulers;
    for (u32 side : {g_warResult.winnerSide, g_warResult.winnerSide + 1}) {
        const u32 d = GetSideForce(side);
        for (u32 o : SideCaptives(side)) {
            RemoveSideCaptive(side, o);
            if (IsOfficerRuler(o)) {
                rulers.push_back({d, o});
                continue;
            }
            // The captor's own agent comes back without a question, keeps his items and causes no
            // hostility.
            if (IsOfficerAgentOf(o, d)) {
                RecruitCaptive(d, o);
                continue;
            }
            const u32 fate = IsPlayerForce(d) ? AskPersonCaptiveFate(d, o, false) : DecideCaptiveFate(d, o, false);
            // Read before the fate is carried out, since recruiting replaces his force.
            const u32 former = GetOfficerForce(o);
            // Taken whatever the fate, so a released captive goes home without his items.
            TransferAllItems(o, GetForceRuler(d));
            if (fate == CAPTIVE_FATE_RECRUIT) {
                if (ForceExists(former)) {
                    RaiseForceHostility(former, d, CAPTIVE_HOSTILITY);
                }
                RecruitCaptive(d, o);
            } else if (fate == CAPTIVE_FATE_RELEASE) {
                AddForceFame(d, RELEASE_FAME);
                ReleaseCaptive(d, o);
            } else {
                if (ForceExists(former)) {
                    RaiseForceHostility(former, d, CAPTIVE_HOSTILITY);
                }
                SubForceFame(d, EXECUTE_FAME);
                ExecuteCaptive(d, o);
            }
        }
    }
    // Both forces of the losing camp may have lost their rulers: each is judged in turn.
    for (const HeldRuler& held : rulers) {
        DecideCapturedRuler(held.captor, held.ruler);
    }
}

// ---- the settlement -------------------------------------------------------------------------

void TransferCityAndStores()
{
    const u32 winner = g_warResult.winnerSide;
    const u32 defender = GetSideForce(1);
    const u32 attacker = GetSideForce(3);
    if (AttackersWon()) {
        OfficerIdList serving;
        ListCityOfficers(QUERY_SERVING, g_targetCity, serving);
        // Officers still serving in the fallen city become captives of the main attacking side.
        // They are listed before the owner changes.
        for (u32 o : serving) {
            RemoveServingOfficer(g_targetCity, o);
            AddSideCaptive(3, o);
        }
        ChangeCityOwner(g_targetCity, attacker);
    }
    AddForceFood(GetSideForce(winner), GetSideProvisions(winner));
    // Beaten attackers lose their provisions to the defender: with 500 left on side 1 and 300 on
    // side 3, the defender's food grows by 800.
    if (!AttackersWon()) {
        AddForceFood(defender, GetSideProvisions(3));
    } else if (GetForceFirstCity(defender) == NO_CITY) {
        // The owner has changed already, so losing the last city counts here. The attacker then
        // takes the defender's provisions and whole stores, which are added before they are set to
        // zero.
        AddForceFood(attacker, GetSideProvisions(1));
        AddForceFood(attacker, GetForceFood(defender));
        AddForceGold(attacker, GetForceGold(defender));
        SetForceFood(defender, 0);
        SetForceGold(defender, 0);
    } else {
        AddForceFood(defender, GetSideProvisions(1));
    }
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        SetSideProvisions(side, 0);
    }
    const u32 w = g_warResult.winnerSide, l = g_warResult.loserSide;
    for (u32 side : {w, w + 1}) {
        if (ForceExists(GetSideForce(side))) {
            IncrementForceWarsWon(GetSideForce(side));
        }
    }
    for (u32 side : {l, l + 1}) {
        if (ForceExists(GetSideForce(side))) {
            IncrementForceWarsLost(GetSideForce(side));
        }
    }
    RedrawAfterWar();
    AnnounceWarResult();
}

void ResolveWarOutcome()
{
    // A pending battle without a war recorded (no target, no attacker) has nothing to settle.
    if (!IsCityIdValid(g_targetCity) || !ForceExists(GetSideForce(3))) {
        DismissBattleUnits();
        return;
    }
    // Must be set before the steps below, as all of them work from the winner and loser sides.
    g_warResult = GetBattleWinner() == CAMP_ATTACKER ? WarResult{3, 1} : WarResult{1, 3};
    const u32 winnerForce = GetSideForce(g_warResult.winnerSide);
    // Read before the city changes hands, which ends every joint operation against it.
    const u32 paymentKind = ForceExists(winnerForce) ? GetJointOperationPaymentKind(winnerForce) : PAYMENT_GOLD;
    const u32 payment = ForceExists(winnerForce) ? GetJointOperationPayment(winnerForce) : 0;
    // First, because the homecoming tests below compare city owners and must see the new one.
    TransferCityAndStores();
    SendHomeUnitsNotArrived();
    RewardVictors();
    FreeLosersCaptives();
    const u32 allyUnits = SendAllyHome();
    // Needs the winners' list complete, and empties it: each officer ends up serving in a city or
    // free.
    ChooseGarrison();
    // Comes after the steps that move captives between lists, so that each one is judged by his
    // final captor.
    DecideCaptives();
    ReappointGovernors();
    PayAlly(allyUnits, paymentKind, payment);
    PlaySeasonMusic();
    // Last, since the steps above still ask for units, their sides and their places on the map.
    DismissBattleUnits();
}

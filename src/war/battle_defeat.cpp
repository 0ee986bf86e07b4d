/*
 * Settles how officers leave a battle or change sides: beaten in combat or a duel, caught,
 * withdrawn to a city, or talked over. Defeats run through DefeatUnitBy into CaptureUnit, which
 * moves the unit from its side's list to the captor's captives. A retreat first finds a city with
 * ListRetreatCities, then FindPursuer decides between LeaveBattleToCity and a capture, while
 * officers waiting in the battle city without a unit go through FleeWaitingOfficer. Side 1 is the
 * defender's main side and side 3 the attacker's. The end of the battle is recorded in
 * g_battleWinner, g_battleResult and the camp's withdrawn flag, and later writes replace earlier
 * ones.
 */
#include "war/battle_defeat.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 LEARN_FORMATION_CHANCE = 30;
constexpr u32 LEARN_FORMATION_SOUND = 8;
// A ruler with this person id is judged by the ordinary duel thresholds in WillAcceptDuel, not the
// stricter ones for rulers.
constexpr u32 DUEL_EXCEPTION_PERSON = 2;
// One slot more than there are cities, for the NO_CITY that ends a list.
constexpr u32 MAX_CITY_LIST = MAX_CITIES + 1;

u32 OtherCamp(u32 camp) { return camp == CAMP_ATTACKER ? CAMP_DEFENDER : CAMP_ATTACKER; }

bool IsPersonsOfficer(u32 o) { return IsOfficerOfPlayerSide(o); }

// The effect is given the officer and not a cell, so it runs before his position is cleared.
void LeaveMap(u32 officer)
{
    BattleEffectAt(EFFECT_LEAVE, officer);
    PlaceUnitAt(officer, NO_CELL, NO_CELL, NO_DIRECTION);
}

// The person's pick of a city, or the only one / a random one for everybody else.
u32 ChooseCity(u32 officer, const u32* cities, u32 count, bool persons, u32 prompt)
{
    if (!persons || count < 2) {
        return cities[RandomBelow(count)];
    }
    u32 city = GetBattlePresenter().PickCity(officer, cities, prompt);
    for (u32 i = 0; i < count; ++i) {
        if (cities[i] == city) {
            return city;
        }
    }
    return cities[0];
}

// Fills out with the officers serving in the battle city and ends the list with NO_OFFICER, so out
// needs MAX_OFFICERS + 1 slots. With no valid battle city the list is empty.
u32 ServingOfficersOfBattleCity(u32* out)
{
    u32 n = 0;
    if (IsCityIdValid(g_targetCity)) {
        for (u32 o = GetCityFirstOfficer(g_targetCity); o != NO_OFFICER && n < MAX_OFFICERS; o = NextListedOfficer(o)) {
            out[n++] = o;
        }
    }
    out[n] = NO_OFFICER;
    return n;
}

// Capture without a victor: no notice, no reward and no chance to learn a formation.
void MakeCaptiveOfSide(u32 officer, u32 side)
{
    SetUnitDone(officer);
    CaptureUnit(officer, side);
}

}  // namespace

// ---- defeat and capture ---------------------------------------------------------------------

void DefeatUnit(u32 loser, u32 winner)
{
    if (!AreOfficersAllied(loser, winner)) {
        DefeatUnitBy(loser, winner, DEFEAT_IN_COMBAT);
    }
}

void DefeatUnitBy(u32 loser, u32 winner, u32 how)
{
    // Units taken while the battle is being wound up bring their captor no fame, experience or
    // notice; they are just captured.
    if (how != DEFEAT_AT_BATTLE_END) {
        BattleNotice(IsPersonsOfficer(loser) ? 21007 : 21006, {winner, loser});
        RewardVictor(winner, loser, how);
        if (how == DEFEAT_IN_COMBAT) {
            TryLearnFormationFrom(winner, loser);
        }
    }
    SetUnitDone(loser);
    CaptureUnit(loser, GetUnitSide(winner));
}

void CaptureUnit(u32 officer, u32 side)
{
    // The side is read first because the unit is taken off that side's list further down, and both
    // the ruler's case and the removal depend on it.
    u32 ownSide = GetUnitSide(officer);
    if (IsUnitOnMap(officer)) {
        LeaveMap(officer);
    }
    // The ruler is still on his side's list here, so the loop skips him and lowers the morale of
    // the others only.
    if (IsOfficerRuler(officer) && ownSide != NO_SIDE) {
        ForEachSideUnit(ownSide, [officer](u32 o) {
            if (o != officer) {
                SubOfficerMorale(o, RULER_CAPTURED_MORALE_LOSS);
            }
        });
        // A camp whose ruler is taken gives up, so the battle ends as for a beaten ruler.
        SetCampWithdrawn(GetSideCamp(ownSide), true);
    }
    // LeaveMap has done this for a unit on the map; the repeat covers units captured while off it.
    SetUnitPosition(officer, NO_CELL, NO_CELL);
    if (ownSide != NO_SIDE) {
        RemoveSideUnit(ownSide, officer);
    }
    AddSideCaptive(side, officer);
    BattleStatusBar();
}

// Pays by how far the loser's fame exceeds the winner's, with integer division at each step. For a
// gap of 1000, combat gives 1000 / 10 + 250 = 350 for a ruler and 100 * 2 / 3 + 150 = 216 for
// others; catching a retreat gives 416 and 250. Morale rises for combat only.
void RewardVictor(u32 winner, u32 loser, u32 how)
{
    u32 g = SubtractClamped(GetOfficerFame(loser), GetOfficerFame(winner));
    bool ruler = IsOfficerRuler(loser);
    if (how == DEFEAT_IN_COMBAT) {
        AddOfficerFame(winner, ruler ? g / 10 + 250 : g / 10 * 2 / 3 + 150);
        AddOfficerExperience(winner, ruler ? 750 : 500);
        AddOfficerMorale(winner, 5);
    } else if (how == DEFEAT_CAUGHT_RETREATING) {
        AddOfficerFame(winner, ruler ? g / 10 * 2 / 3 + 350 : g / 20 + 200);
        AddOfficerExperience(winner, ruler ? 500 : 300);
    }
}

// Tries the formation the teacher is using first. If the learner knows it already, another is
// picked and a second roll is needed, so that path succeeds in at most 30 percent of 30 percent,
// or 9 percent, of the attempts.
void TryLearnFormationFrom(u32 learner, u32 teacher)
{
    if (!RollChance(LEARN_FORMATION_CHANCE)) {
        return;
    }
    u32 f = GetOfficerFormation(teacher);
    if (f == FORMATION_NONE || f >= FORMATION_COUNT) {
        return;
    }
    if (KnowsFormation(learner, f)) {
        f = PickFormationToLearn(learner, teacher, false);
        if (f == NO_FORMATION || f == FORMATION_NONE || !RollChance(LEARN_FORMATION_CHANCE)) {
            return;
        }
    }
    TeachOfficerFormation(learner, f);
    char text[96];
    FormatStringBounded(text, sizeof(text), "%s学会了%s！"_gbk, GetOfficerName(learner), GetFormationFullName(f));
    BattleNotice(BATTLE_OWN_TEXT, {}, text);
    BattleSound(LEARN_FORMATION_SOUND, 1);
}

// Returns the enemy who catches the officer, or NO_OFFICER when he gets away. With random set,
// some enemy on the map is returned without an escape roll. Without it, retreats in an unseen
// battle always get away.
u32 FindPursuer(u32 officer, bool random)
{
    u32 enemies[UNIT_LIST_SIZE];
    u32 count = QueryUnitsOf(officer, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, enemies);
    if (count == 0) {
        return NO_OFFICER;
    }
    if (random) {
        return enemies[RandomBelow(count)];
    }
    if (IsBattleUnseen()) {
        return NO_OFFICER;
    }
    u32 pursuer = NO_OFFICER;
    u32 d = 0xFFFF;
    u32 n = 0;
    // Finds the nearest enemy, the first listed winning a tie, and counts in n the enemies
    // directly beside the officer.
    for (u32 i = 0; i < count; ++i) {
        u32 distance = UnitDistance(officer, enemies[i]);
        if (distance < d) {
            d = distance;
            pursuer = enemies[i];
        }
        n += distance == 1;
    }
    static constexpr u32 BY_NEIGHBOURS[] = {0, 10, 40, 70, 100};
    static constexpr u32 BY_DISTANCE[] = {80, 60, 40, 20};
    // Adjacent enemies and a short distance both make escape harder. Two enemies beside him give
    // 40 + 60 = 100; a nearest enemy four or more cells away gives just 20.
    u32 penalty = (n >= 1 && n <= 4 ? BY_NEIGHBOURS[n] : 0) + (d > 3 ? 20 : BY_DISTANCE[d]);
    u32 in = GetOfficerIntelligence(officer);
    u32 war = GetOfficerWar(officer);
    // The lower of intelligence and war counts once, the higher counts twice, scaled by move
    // points over 16. With 60, 80, 8 move points and a penalty of 100 this is 60 + 160 * 8 / 16 -
    // 100 = 40. The sum is signed because the penalty can push it below zero before the clamp.
    i64 chance = i64{std::min(in, war)} +
                 2 * i64{std::max(in, war)} * GetFormationMovePoints(GetEffectiveFormation(officer)) / 16 - penalty;
    chance = std::clamp<i64>(chance, 0, 100);
    // Owning a horse replaces the calculated chance with certainty, whatever the penalty was.
    if (OwnsHorse(officer)) {
        chance = 100;
    }
    return RollBattleChance(static_cast<u32>(chance), officer, d) ? NO_OFFICER : pursuer;
}

// ---- retreat --------------------------------------------------------------------------------

void LeaveBattleToCity(u32 officer, u32 city)
{
    u32 side = GetUnitSide(officer);
    if (IsUnitOnMap(officer)) {
        LeaveMap(officer);
    }
    SetUnitPosition(officer, NO_CELL, NO_CELL);
    if (IsOfficerRuler(officer) && side != NO_SIDE) {
        u32 camp = GetSideCamp(side);
        SetCampWithdrawn(camp, true);
        g_battleWinner = OtherCamp(camp);
        g_battleResult = BATTLE_RESULT_RETREATED;
    }
    if (side != NO_SIDE) {
        RemoveSideUnit(side, officer);
    }
    AddServingOfficer(city, officer);
}

u32 RetreatUnit(u32 officer, u32 city)
{
    u32 side = GetUnitSide(officer);
    // Counted before the unit leaves, since afterwards the last unit could no longer be
    // recognised. Side 3 counts units on the map only, side 1 also those off it; other sides keep
    // 0 and so cannot end the battle here.
    u32 count = 0;
    if (side == 3) {
        count = QueryUnits(3, QUERY_SAME_SIDE | QUERY_ON_MAP, nullptr, nullptr);
    } else if (side == 1) {
        count = QueryUnits(1, QUERY_SAME_SIDE, nullptr, nullptr);
    }
    SetUnitDone(officer);
    u32 pursuer = FindPursuer(officer, false);
    if (pursuer == NO_OFFICER) {
        BattleNotice(21044, {officer, city});
        LeaveBattleToCity(officer, city);
    } else {
        DefeatUnitBy(officer, pursuer, DEFEAT_CAUGHT_RETREATING);
    }
    u32 result = 0;
    // The last unit of a main side ends the battle as annihilated whether it escaped or was
    // caught. This replaces the retreated result that LeaveBattleToCity sets for a ruler.
    if ((side == 1 || side == 3) && count == 1) {
        g_battleWinner = OtherCamp(GetSideCamp(side));
        g_battleResult = BATTLE_RESULT_ANNIHILATED;
        result = BATTLE_RESULT_ANNIHILATED;
    }
    BattleStatusBar();
    return result;
}

// An officer based elsewhere can only go home, so his list holds that one city. One based in the
// battle city, or without a valid city, gets the escape cities. Zero means he has nowhere to go.
u32 ListRetreatCities(u32 officer, u32* out)
{
    u32 own = GetOfficerCity(officer);
    if (own != g_targetCity && IsCityIdValid(own)) {
        out[0] = own;
        out[1] = NO_CITY;
        return 1;
    }
    return ListEscapeCities(officer, out);
}

// True means the retreat was carried out, even if the officer was caught on the way; false means
// nothing changed. Confirmation is asked only where a person had two or more cities to choose
// from.
bool RetreatOfficer(u32 officer, bool waiting)
{
    u32 cities[MAX_CITY_LIST];
    u32 count = ListRetreatCities(officer, cities);
    bool persons = waiting ? IsPersonsOfficer(officer) : IsHumanCommanded(officer);
    if (count == 0) {
        if (IsPersonsOfficer(officer)) {
            BattleNotice(21030, {officer});
        }
        return false;
    }
    u32 city = ChooseCity(officer, cities, count, persons, 21029);
    if (persons && count >= 2 && !BattleAsk(21068, {officer, city})) {
        return false;
    }
    if (waiting) {
        FleeWaitingOfficer(officer, city);
    } else {
        RetreatUnit(officer, city);
    }
    return true;
}

bool FleeWaitingOfficer(u32 officer, u32 city)
{
    u32 defence = IsCityIdValid(g_targetCity) ? GetCityDefence(g_targetCity) : 0;
    // The average of intelligence and war, less a handicap that a strong city wall reduces. With
    // 60, 80 and defence 400 this is 70 - (70 - 2 * 20) = 40. From defence 1225 on the handicap is
    // gone, and beyond that it turns into a bonus.
    i64 chance = (i64{GetOfficerIntelligence(officer)} + GetOfficerWar(officer)) / 2 - (70 - 2 * i64{IntSqrt(defence)});
    chance = std::max<i64>(0, chance);
    if (OwnsHorse(officer)) {
        chance = 100;
    }
    bool escaped = RollChance(static_cast<u32>(std::min<i64>(chance, 100)));
    if (escaped) {
        BattleNotice(21044, {officer, city});
        RemoveServingOfficer(g_targetCity, officer);
        AddServingOfficer(city, officer);
    } else {
        BattleNotice(21042, {officer});
        RemoveServingOfficer(g_targetCity, officer);
        AddSideCaptive(3, officer);
    }
    // A ruler's flight or capture gives the attackers the victory. The result is written here only
    // when he escaped.
    if (IsOfficerRuler(officer)) {
        SetCampWithdrawn(CAMP_DEFENDER, true);
        g_battleWinner = CAMP_ATTACKER;
        if (escaped) {
            g_battleResult = BATTLE_RESULT_RETREATED;
        }
    }
    return escaped;
}

// Takes every unit of the side off the map. False means that no unit has moved, either because
// there was none, the first had nowhere to go, or the person called it off.
bool RetreatWholeArmy(u32 side)
{
    u32 units[UNIT_LIST_SIZE];
    u32 count = QueryUnits(side, QUERY_SAME_SIDE | QUERY_ON_MAP, nullptr, units);
    if (count == 0) {
        return false;
    }
    // The ruler leaves last; of the others those from the battle city go first.
    std::stable_sort(units, units + count, [](u32 a, u32 b) {
        // The keys are 0 for officers of the battle city, 1 for others, 2 and 3 for rulers in the
        // same order. The first unit after sorting settles the shared destination.
        auto key = [](u32 o) { return (IsOfficerRuler(o) ? 2 : 0) + (GetOfficerCity(o) == g_targetCity ? 0 : 1); };
        return key(a) < key(b);
    });
    u32 first = units[0];
    u32 cities[MAX_CITY_LIST];
    u32 n = ListRetreatCities(first, cities);
    if (n == 0) {
        if (IsPersonsOfficer(first)) {
            BattleNotice(21030, {first});
        }
        return false;
    }
    u32 destination = cities[0];
    if (GetOfficerCity(first) == g_targetCity) {
        if (IsHumanCommanded(first)) {
            u32 city = GetBattlePresenter().PickCity(first, cities, 35066);
            // Cancelling the pick asks whether to stop the retreat; answering no sends the army to
            // the first city listed.
            if (city == NO_CITY) {
                if (BattleAsk(BATTLE_OWN_TEXT, {}, "全军停止撤退吗？"_gbk)) {
                    return false;
                }
                city = cities[0];
            }
            destination = city;
        } else {
            destination = cities[RandomBelow(n)];
        }
    }
    // The order is spoken by the unit with the lowest status value, the braver one when the status
    // is equal.
    u32 leader = units[0];
    for (u32 i = 1; i < count; ++i) {
        u32 o = units[i];
        if (GetOfficerStatus(o) < GetOfficerStatus(leader) ||
            (GetOfficerStatus(o) == GetOfficerStatus(leader) && GetOfficerBravery(o) > GetOfficerBravery(leader))) {
            leader = o;
        }
    }
    BattleSay(leader, 21120, {leader});
    // The units were copied into an array beforehand, so removing them from the side does not
    // disturb the loop. Those with a home other than the battle city go there, the rest to the
    // shared destination.
    for (u32 i = 0; i < count; ++i) {
        u32 own = GetOfficerCity(units[i]);
        RetreatUnit(units[i], own != g_targetCity && IsCityIdValid(own) ? own : destination);
    }
    // An ally's departure leaves the battle running, so no winner is set for it here.
    if (IsAllySide(side)) {
        return true;
    }
    if (side == 1) {
        u32 waiting[MAX_OFFICERS + 1];
        ServingOfficersOfBattleCity(waiting);
        for (u32 i = 0; waiting[i] != NO_OFFICER; ++i) {
            FleeWaitingOfficer(waiting[i], destination);
        }
    }
    // Written after the loop so that the whole army's departure counts as a retreat, replacing the
    // annihilated result set by RetreatUnit for the last unit.
    g_battleWinner = OtherCamp(GetSideCamp(side));
    g_battleResult = BATTLE_RESULT_RETREATED;
    return true;
}

// During the battle this handles one officer and returns whether he went. At the battle's end it
// empties the city of waiting officers and returns false.
bool RetreatWaitingOfficers(bool atBattleEnd)
{
    u32 waiting[MAX_OFFICERS + 1];
    u32 count = ServingOfficersOfBattleCity(waiting);
    if (count == 0) {
        return false;
    }
    u32 cities[MAX_CITY_LIST];
    u32 n = ListRetreatCities(waiting[0], cities);
    if (n == 0) {
        // With no city to flee to at the end, all of them become captives of side 3.
        if (atBattleEnd) {
            for (u32 i = 0; i < count; ++i) {
                BattleNotice(21042, {waiting[i]});
                RemoveServingOfficer(g_targetCity, waiting[i]);
                AddSideCaptive(3, waiting[i]);
            }
        } else if (IsPersonsOfficer(waiting[0])) {
            BattleNotice(21030, {waiting[0]});
        }
        return false;
    }
    if (n == 1 && atBattleEnd) {
        for (u32 i = 0; i < count; ++i) {
            FleeWaitingOfficer(waiting[i], cities[0]);
        }
        return false;
    }
    // The list is read anew each time because every pass at the battle's end removes one officer,
    // by flight or by capture; that also ends the loop.
    while (ServingOfficersOfBattleCity(waiting) > 0) {
        u32 officer = waiting[0];
        if (IsPersonsOfficer(waiting[0])) {
            u32 picked = GetBattlePresenter().PickUnit(waiting[0], waiting, 21028);
            // Cancelling is accepted during the battle only. At the end the first officer on the
            // list is taken instead.
            if (picked == NO_OFFICER && !atBattleEnd) {
                return false;
            }
            if (picked != NO_OFFICER && IsInList(picked, waiting)) {
                officer = picked;
            }
        }
        bool went = RetreatOfficer(officer, true);
        if (!atBattleEnd) {
            return went;
        }
        if (!went) {
            // At the battle's end nobody stays behind: without a choice made, a random city.
            u32 m = ListRetreatCities(officer, cities);
            if (m == 0) {
                RemoveServingOfficer(g_targetCity, officer);
                AddSideCaptive(3, officer);
            } else {
                FleeWaitingOfficer(officer, cities[RandomBelow(m)]);
            }
        }
    }
    return false;
}

// Clears the beaten camp's units off the map side by side, then, for the defenders, the officers
// waiting in the city.
void RetreatLosingCamp(u32 camp)
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE || GetSideCamp(side) != camp) {
            continue;
        }
        ForEachSideUnit(side, [camp](u32 o) {
            if (!IsUnitOnMap(o)) {
                return;
            }
            u32 cities[MAX_CITY_LIST];
            u32 n = ListRetreatCities(o, cities);
            // With nowhere to go, a random enemy on the map takes him. If none is left there, he
            // falls to the opposing main side: 1 against attackers, 3 against defenders.
            if (n == 0) {
                u32 enemies[UNIT_LIST_SIZE];
                u32 e = QueryUnitsOf(o, QUERY_OTHER_CAMP | QUERY_ON_MAP, nullptr, enemies);
                if (e > 0) {
                    DefeatUnitBy(o, enemies[RandomBelow(e)], DEFEAT_AT_BATTLE_END);
                } else {
                    MakeCaptiveOfSide(o, camp == CAMP_ATTACKER ? 1 : 3);
                }
                return;
            }
            u32 city = cities[0];
            if (IsHumanCommanded(o) && n >= 2) {
                // The person may change the city but not refuse to leave: the pick repeats until
                // he confirms one.
                do {
                    city = ChooseCity(o, cities, n, true, 21029);
                } while (!BattleAsk(21068, {o, city}));
            } else {
                city = cities[RandomBelow(n)];
            }
            RetreatUnit(o, city);
        });
    }
    if (camp == CAMP_DEFENDER) {
        RetreatWaitingOfficers(true);
    }
}

// ---- duel challenge -------------------------------------------------------------------------

u32 ChallengeToDuel(u32 a, u32 b)
{
    BattleSay(a, 21113, {a, b});
    bool accepted = false;
    if (IsHumanCommanded(b)) {
        // A person's officer may accept without asking him. Bravery 80 and calmness 60 give 40
        // percent, and WillAcceptDuel must agree as well. Rulers never do this; otherwise the
        // person decides.
        u32 rash = 2 * SubtractClamped(GetOfficerBravery(b), GetOfficerCalmness(b));
        if (!IsOfficerRuler(b) && WillAcceptDuel(a, b) && RollChance(rash)) {
            char text[96];
            FormatStringBounded(text, sizeof(text), "%s未经允许，\n擅自接受了单挑。"_gbk, GetOfficerName(b));
            BattleNotice(BATTLE_OWN_TEXT, {b}, text);
            const char* taunts[] = {"哈哈哈哈！\n别让人笑话了。"_gbk, "想战胜我们，\n再等一千年吧。呸！"_gbk,
                                    "你们这些人，用点心\n就会被打垮！"_gbk};
            BattleSay(b, BATTLE_OWN_TEXT, {b}, taunts[RandomBelow(3)]);
            accepted = true;
        } else {
            accepted = BattleAsk(21101, {a, b});
        }
    } else {
        accepted = WillAcceptDuel(a, b);
    }
    if (!accepted) {
        BattleSay(b, 21117, {b, a});
        char text[96];
        FormatStringBounded(text, sizeof(text), "%s拒绝了单挑。"_gbk, GetOfficerName(b));
        BattleNotice(BATTLE_OWN_TEXT, {b}, text);
        return NO_OFFICER;
    }
    BattleSay(b, 21115, {b, a});
    return b;
}

// Decides for b whether he takes up a's challenge. Planted agents, secretly sworn officers and
// units without stamina refuse, and so does a unit with a healthy soldier share of 60 or more.
bool WillAcceptDuel(u32 a, u32 b)
{
    if (IsOfficerPlantedAgent(b) || IsOfficerSecretlySworn(b) || GetUnitStamina(b) == 0) {
        return false;
    }
    u64 t1 = 9984;
    u64 t2 = 8888;
    if (IsOfficerRuler(b) && GetOfficerPersonId(b) != DUEL_EXCEPTION_PERSON) {
        t1 = 13500;
        t2 = 12000;
    }
    u32 s = CalcSharePercent(GetUnitHealthySoldiers(b), GetUnitHealthySoldiers(a));
    if (s >= 60) {
        return false;
    }
    // The more b's soldiers outweigh a's, the less he needs a duel. At a share of 55 the
    // thresholds rise by 5 percent, from 9984 to 10483 and from 8888 to 9332.
    if (s > 50) {
        t1 += t1 * (s - 50) / 100;
        t2 += t2 * (s - 50) / 100;
    }
    u64 p = CalcSharePercent(GetUnitStamina(b), GetUnitStamina(a));
    u64 q = CalcSharePercent(GetOfficerWar(b), GetOfficerWar(a));
    // Stamina counts squared and war linearly. Shares of 50 and 50 give 2500 + 8000 = 10500,
    // enough for an ordinary officer but below both thresholds of a ruler.
    u64 e = p * p + 160 * q;
    if (e >= t1) {
        return true;
    }
    u32 chance = 0;
    if (e >= t2) {
        // Between the two thresholds temperament decides: twice the excess of bravery over
        // calmness.
        chance = 2 * SubtractClamped(GetOfficerBravery(b), GetOfficerCalmness(b));
    } else if (!IsOfficerRuler(b) && GetOfficerWar(b) >= GetOfficerWar(a) + 50) {
        // Below both thresholds, a non-ruler at least 50 stronger in war may still accept. War 90
        // against 40 gives 90 + 30 - 40 = 80.
        chance = GetOfficerWar(b) + 30 - GetOfficerWar(a);
    }
    return RollBattleChance(chance, a, b);
}

void FightDuel(u32 a, u32 c)
{
    // Cleared first, so that a partner read after the fight comes from this duel and not an
    // earlier one.
    g_duelPartner = NO_OFFICER;
    u32 w = GetBattlePresenter().FightDuel(a, c);
    if (w == NO_OFFICER) {
        return;
    }
    u32 winner = w;
    u32 loser = w == a ? c : a;
    u32 p = g_duelPartner;
    // With a partner recorded, the outcome is settled between a and the partner, and c is left
    // out. If the winner is the partner's ally, the partner beats a; otherwise a beats the
    // partner.
    if (p != NO_OFFICER) {
        bool partnersCamp = HasBattleUnit(w) && HasBattleUnit(p) && AreOfficersAllied(w, p);
        winner = partnersCamp ? p : a;
        loser = partnersCamp ? a : p;
    }
    // A fame gap of 500 and a war gap of 4 give 50 + 300 + 200 = 550. DefeatUnit then adds the
    // ordinary combat reward, worked out from the fame as raised here.
    u32 fame = SubtractClamped(GetOfficerFame(loser), GetOfficerFame(winner)) / 10 +
               75 * SubtractClamped(GetOfficerWar(loser), GetOfficerWar(winner)) + 200;
    AddOfficerFame(winner, fame);
    AddOfficerExperience(winner, 500);
    DefeatUnit(loser, winner);
    BattleStatusBar();
}

// ---- persuasion -----------------------------------------------------------------------------

u32 CalcPersuasionChance(u32 a, u32 b)
{
    u32 ruler = GetOfficerRuler(b);
    if (IsOfficerRuler(b) || GetOfficerLoyalty(b) >= 90 || IsUnitDefected(b) || IsSpecialPerson(b) ||
        (ruler != NO_OFFICER && AreKinsmen(b, ruler))) {
        return 0;
    }
    i64 h =
        std::max<i64>(0, i64{GetOfficerLoyalty(b)} + 3 * GetOfficerFaithfulness(b) - 2 * i64{GetOfficerAmbition(b)});
    i64 distance = ruler != NO_OFFICER ? GetCompatibilityDistance(b, ruler) : 0;
    // Politics 60 and charisma 90 give 80. Loyalty 70, faithfulness 10 and ambition 20 give h =
    // 60, and a distance of 30 from his ruler takes off 15 more, leaving 5. The closer b is to his
    // ruler, the more is taken off, up to 25.
    i64 chance =
        (i64{GetOfficerPolitics(a)} + 2 * GetOfficerCharisma(a)) / 3 - (h + std::max<i64>(0, 75 - distance) / 3);
    return static_cast<u32>(std::max<i64>(0, chance));
}

// Returns how b was won: 1 as an agent of a's force, 2 as secretly sworn to it, 3 by persuasion, 0
// for a refusal. PersuadeUnit picks its notice from this.
u32 RollPersuasion(u32 a, u32 b)
{
    if (IsOfficerRuler(b)) {
        return 0;
    }
    u32 force = GetOfficerForce(a);
    if (IsOfficerAgentOf(b, force)) {
        return 1;
    }
    if (IsOfficerSwornTo(b, force)) {
        u32 faith = GetOfficerFaithfulness(b);
        // Faithfulness makes a sworn officer keep his word: 5 gives 100 - (45 - 15) = 70 percent,
        // and 15 or more makes it certain.
        return RollBattleChance(100 - SubtractClamped(45, 3 * faith), a, b) ? 2 : 0;
    }
    // Reached by agents and sworn officers of some other force too, and they cannot be won over.
    if (!IsOfficerPlantedAgent(b) && !IsOfficerSecretlySworn(b) && RollBattleChance(CalcPersuasionChance(a, b), a, b)) {
        return 3;
    }
    return 0;
}

void PersuadeUnit(u32 a, u32 b)
{
    u32 force = GetOfficerForce(a);
    bool agent = IsOfficerAgentOf(b, force);
    bool sworn = IsOfficerSwornTo(b, force);
    u32 rulerA = GetOfficerRuler(a);
    u32 rulerB = GetOfficerRuler(b);
    BattleSay(a, agent ? 35083 : sworn ? 35078 : 21109, {a, b, rulerA, rulerB});
    u32 way = RollPersuasion(a, b);
    if (way != 0) {
        BattleSay(b, agent ? 35086 : sworn ? 35079 : 21111, {a, b, rulerA, rulerB});
        BattleNotice(way == 1 ? 21072 : way == 2 ? 21073 : 21047, {a, b, rulerA, rulerB});
        DefectUnit(a, b);
    } else {
        BattleSay(b, sworn ? 35081 : 21112, {a, b, rulerA, rulerB});
        // A sworn officer who refuses loses his secret tie for good. The defected mark makes
        // CalcPersuasionChance return 0 for him from now on.
        if (sworn) {
            ClearOfficerSecretlySworn(b);
            SetOfficerSecretForce(b, NO_FORCE);
            SetOfficerAgentMonths(b, 0);
            SetUnitDefected(b);
        } else if (GetOfficerLoyalty(b) < 80 &&
                   RollBattleChance(SubtractClamped(15, GetOfficerFaithfulness(b)), a, b)) {
            // Ambition 20 costs him 1 to 10 loyalty, capped at what he has so that it cannot fall
            // below zero.
            u32 drop = std::min(GetOfficerLoyalty(b), RandomBelow(GetOfficerAmbition(b)) / 2 + 1);
            SubOfficerLoyalty(b, drop);
            BattleNotice(21048, {b, drop});
        }
        BattleNotice(21049, {a, b});
    }
    SetUnitDone(a);
}

void DefectUnit(u32 a, u32 b)
{
    // Healthy soldiers and both sides are read before the move, because joining the new force can
    // change the soldiers and the side lists are about to be rewritten.
    u32 kept = GetUnitHealthySoldiers(b);
    u32 oldSide = GetUnitSide(b);
    u32 newSide = GetUnitSide(a);
    RemoveSideUnit(oldSide, b);
    AddSideUnit(newSide, b);
    JoinOfficerToForce(b, GetOfficerForce(a), GetOfficerCity(a), JOIN_IN_BATTLE);
    SetUnitSide(b, newSide);
    SetUnitDone(b);
    SetUnitDefected(b);
    // Joining may trim his soldiers below the healthy ones he kept: then none are wounded.
    SetUnitWounded(b, SubtractClamped(GetOfficerSoldiers(b), kept));
    BattleDrawUnit(b);
    // The newcomer is commanded the way his persuader is, by the computer if a is delegated.
    if (IsUnitDelegated(a)) {
        SetUnitDelegated(b);
    } else {
        ClearUnitDelegated(b);
    }
    AddOfficerExperience(a, 200);
    BattleStatusBar();
    RunArrivalChecks(b);
}

// Offers enemy main-side units on the map, rulers excepted. True means the attempt was made and
// a's turn is used up, even if b refused.
bool CommandPersuade(u32 a)
{
    u32 candidates[UNIT_LIST_SIZE];
    u32 n = QueryUnitsOf(
        a, QUERY_OTHER_CAMP | QUERY_ON_MAP | QUERY_NO_RULER, [](u32 o) { return IsMainSideUnit(o); }, candidates);
    if (n == 0) {
        BattleNotice(21069, {a});
        return false;
    }
    for (u32 i = 0; i < n; ++i) {
        SetCellFlag(GetUnitColumn(candidates[i]), GetUnitRow(candidates[i]), CELL_ATTACK_RANGE, true);
    }
    u32 target = NO_OFFICER;
    do {
        target = GetBattlePresenter().PickUnit(a, candidates, 21060);
    } while (target != NO_OFFICER && !IsInList(target, candidates));
    // Cleared before the cancel check so that the highlighted cells do not stay marked on either
    // way out.
    ClearCellFlagEverywhere(CELL_ATTACK_RANGE);
    if (target == NO_OFFICER) {
        return false;
    }
    PersuadeUnit(a, target);
    return true;
}

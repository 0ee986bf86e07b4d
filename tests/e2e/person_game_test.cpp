// A person's whole game on each free scenario, played by a scripted player for thirty years or
// to its end. He takes the force with the most cities and each month trains his soldiers,
// hires soldiers with gold he can spare or else calls up the people, develops his cities,
// recruits the free officers in them, seeks an alliance with the strongest force in reach that
// would grant one (a gift he can spare buys a longer one), and marches on the weakest city in
// reach once his army clearly outnumbers its defenders, leaving a garrison in every city he
// marches from and in the city he takes. His ruler defends only his own city. His battles are
// fought on the battle screen, where the battle menu hands his army to the computer: measured
// on the same wars, the computer's command holds more of them than orders of his own (set
// HESHUAN_PERSON_BATTLE=orders to play them with his own orders, =computer to have the computer
// play his force in its battles; HESHUAN_PERSON_SEED replays the games with another seed).
// Every January he saves, and once he loads that save again. The world's rules hold after
// every force's turn and every month, the battle's at every order he gives. What happened is
// printed: the cities of each force by decade, the battles won and lost, who unified the realm
// and when, and each battle of his: who attacked, both camps' sizes and how it ended.
//
// His commands go straight to their rules, with the checks and costs the dialogs put before
// them: thirty years of choosers answered by clicks would test the choosers, which have their
// own tests, at the price of minutes. Saving, loading, resting and the battle go through the
// real commands and the real person's phase.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/gbk_text.h"
#include "platform/support.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/development.h"
#include "strategy/ai/city_actions.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/military.h"
#include "strategy/commands/talent.h"
#include "support/free_scenarios.h"
#include "support/long_run_runner.h"
#include "support/person_game.h"
#include "support/world_invariants.h"
#include "toolkit/modal.h"
#include "war/battle_combat.h"
#include "war/battle_menus.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/march.h"
#include "war/player_phase.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

constexpr u32 YEARS = 30;
constexpr u32 FREE_SCENARIO_COUNT = 7;
constexpr i32 SEED = 4711;
constexpr u32 DECADE_MONTHS = 120;
constexpr u32 ALLIANCE_MONTHS = 12;
constexpr u32 GIFTED_ALLIANCE_MONTHS = 36;
constexpr u32 LOAD_AFTER_SAVES = 2;  // in the February after his second save, he loads it once
constexpr u32 MARCH_MARGIN_PERCENT = 250;  // his army against the city's estimated defence
constexpr u32 CONSCRIPTS = 2000;  // at most, a city a month
constexpr u32 ORDER_TRIES = 3;
constexpr u32 TRAINED_ENOUGH = 90;
constexpr u32 GOLD_KEPT = 1000;  // for conscripts and development
constexpr u32 PAID_RECRUITS_FROM_GOLD = 4 * GOLD_KEPT;
constexpr u32 GIFT_STEP = 100;
constexpr u32 FOOD_KEPT = 30000;  // a defence's provisions and the soldiers' pay
constexpr u32 FOOD_GIFT_STEP = 1000;
constexpr u32 ALLIANCE_SURE_PERCENT = 80;  // per unit and day: a unit that cannot act is left alone

u32 ForceWithMostCities()
{
    u32 best = NO_FORCE, most = 0;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        u32 cities = 0;
        for (u32 city = 1; city <= MAX_CITIES; ++city) cities += GetCityOwner(city) == f ? 1 : 0;
        if (!IsForceSlotEmpty(f) && cities > most) {
            best = f;
            most = cities;
        }
    }
    return best;
}

// How the person's battles are fought: he delegates his whole army through the battle menu,
// he gives his own orders (each of his units that can still act moves toward the nearest enemy
// or attacks it when it stands next to him; then the battle menu ends his orders), or the
// computer plays his force for the battle. The battle's rules are checked at every order.
enum class Command { DELEGATE, ORDERS, COMPUTER };

class Commander : public QuietBattlePresenter {
public:
    Command mode = Command::DELEGATE;

    u32 PickMenuItem(u32 help, const char* const* items, u32 count) override
    {
        if (mode == Command::DELEGATE && help == BATTLE_MENU_HELP) {
            delegating = true;
            return BATTLE_MENU_DELEGATE;
        }
        if (delegating) {
            delegating = false;
            return 0;  // the whole army
        }
        return QuietBattlePresenter::PickMenuItem(help, items, count);
    }
    bool AsksToTakeBackDelegation(u32) override { return false; }

    u32 PickAttackKind(u32 attacker, u32 target, const u32* kinds, u32 count) override
    {
        ++attacks;
        return QuietBattlePresenter::PickAttackKind(attacker, target, kinds, count);
    }
    // Nobody watches the duel screen here.
    u32 FightDuel(u32 challenger, u32 acceptor) override { return DecideUnseenDuel(challenger, acceptor); }

    bool PickCommandCell(u32 side, u32* x, u32* y) override
    {
        CheckRules("an order");
        if (mode == Command::DELEGATE) return false;
        if (day != g_battleDay) {
            day = g_battleDay;
            tries.clear();
        }
        u32 found = NO_OFFICER;
        ForEachSideUnit(side, [&](u32 o) {
            // The ruler holds his ground; his officers go out to fight.
            if (found == NO_OFFICER && IsUnitOnMap(o) && CanUnitTakeOrders(o) && !IsUnitDelegated(o) &&
                !IsOfficerRuler(o) && tries[o] < ORDER_TRIES) {
                found = o;
            }
        });
        if (found == NO_OFFICER) return false;  // the battle menu: the end of his orders
        *x = GetUnitColumn(found);
        *y = GetUnitRow(found);
        return true;
    }

    u32 PickUnitMenuEntry(u32 o, const u32*, u32, u32* x, u32* y) override
    {
        ++tries[o];
        const u32 enemy = NearestEnemy(o);
        if (enemy == NO_OFFICER) return NO_CHOICE;
        if (UnitDistance(o, enemy) == 1) {
            *x = GetUnitColumn(enemy);
            *y = GetUnitRow(enemy);
            return UNIT_MENU_CELL;
        }
        u32 best = BATTLE_CELLS, bestDistance = 0;
        for (u32 i = 0; i < BATTLE_CELLS; ++i) {
            const u32 cx = i % BATTLE_COLUMNS, cy = i / BATTLE_COLUMNS;
            if (!TestCellFlag(cx, cy, CELL_MOVE_RANGE) || IsCellOccupied(cx, cy)) continue;
            const u32 d = CellDistance(cx, cy, GetUnitColumn(enemy), GetUnitRow(enemy));
            if (best == BATTLE_CELLS || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best == BATTLE_CELLS) return NO_CHOICE;
        *x = best % BATTLE_COLUMNS;
        *y = best / BATTLE_COLUMNS;
        ++moves;
        return UNIT_MENU_CELL;
    }

    void CheckRules(const char* when)
    {
        BattleProblem problem;
        if (!CheckBattle(&problem)) {
            ADD_FAILURE() << "in the battle for city " << g_targetCity << ", at " << when << ": " << problem.what
                          << " (" << problem.id << ")";
            broken = true;
        }
    }

    u32 moves = 0;
    u32 attacks = 0;
    bool broken = false;

private:
    static u32 NearestEnemy(u32 o)
    {
        u32 nearest = NO_OFFICER;
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideForce(side) == NO_FORCE || !AreSidesEnemies(GetUnitSide(o), side)) continue;
            ForEachSideUnit(side, [&](u32 e) {
                if (IsUnitOnMap(e) && (nearest == NO_OFFICER || UnitDistance(o, e) < UnitDistance(o, nearest))) {
                    nearest = e;
                }
            });
        }
        return nearest;
    }

    std::map<u32, u32> tries;
    u32 day = UNDECIDED;
    bool delegating = false;
};

// How the person's side fares in his battles: each camp's size as the battle opens and as it
// is decided, and how it ended.
struct CampSize {
    u32 officers = 0, soldiers = 0, provisions = 0, training = 0, morale = 0;  // the last two: averages
};

CampSize MeasureCamp(u32 camp)
{
    CampSize size;
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE || GetSideCamp(side) != camp) continue;
        size.provisions += GetSideProvisions(side);
        ForEachSideUnit(side, [&](u32 o) {
            ++size.officers;
            size.soldiers += GetOfficerSoldiers(o);
            size.training += GetOfficerTraining(o);
            size.morale += GetOfficerMorale(o);
        });
    }
    if (size.officers > 0) {
        size.training /= size.officers;
        size.morale /= size.officers;
    }
    return size;
}

struct BattleRecord {
    u32 date = 0, city = NO_CITY, attacker = NO_FORCE, defender = NO_FORCE;
    bool personAttacked = false;
    bool givenUp = false;  // the defender gave the city up: no battle was fought
    u32 castleCells = 0;
    std::array<CampSize, 2> before{}, after{};
    u32 winner = UNDECIDED, result = UNDECIDED, days = 0;
    bool personWon = false;
};

std::string Describe(const BattleRecord& b)
{
    auto camp = [](const CampSize& c) {
        return std::to_string(c.officers) + " officers " + std::to_string(c.soldiers) + " soldiers " +
               std::to_string(c.provisions) + " food, training " + std::to_string(c.training) + " morale " +
               std::to_string(c.morale);
    };
    static const std::map<u32, const char*> ENDS = {{BATTLE_RESULT_RULER_DEFEATED, "ruler beaten or camp gave up"},
                                                    {BATTLE_RESULT_ANNIHILATED, "routed"},
                                                    {BATTLE_RESULT_RETREATED, "retreated"},
                                                    {BATTLE_RESULT_CASTLES_TAKEN, "castle taken"},
                                                    {BATTLE_RESULT_HELD_OUT, "day limit"}};
    const auto end = ENDS.find(b.result);
    return "    " + std::to_string(b.date / 12) + "/" + std::to_string(b.date % 12) + " city " +
           std::to_string(b.city) +
           (b.personAttacked ? " he attacked force " + std::to_string(b.defender)
                             : " force " + std::to_string(b.attacker) + " attacked him") +
           (b.personWon ? ": won" : ": lost") +
           (b.givenUp ? ", the city given up"
                      : " on day " + std::to_string(b.days) + ", " + (end != ENDS.end() ? end->second : "undecided")) +
           "; castle cells " + std::to_string(b.castleCells) + "\n      attackers " + camp(b.before[CAMP_ATTACKER]) +
           " -> " + camp(b.after[CAMP_ATTACKER]) + "\n      defenders " + camp(b.before[CAMP_DEFENDER]) + " -> " +
           camp(b.after[CAMP_DEFENDER]) + "\n";
}

// What the person's game came to.
struct Story {
    u32 armed = 0, trained = 0, developed = 0, recruited = 0, alliances = 0, allianceGold = 0, allianceFood = 0,
        marches = 0;
    u32 won = 0, lost = 0;
    u32 saves = 0;
    bool loaded = false;
    bool loadRestored = false;
    bool consistent = true;
    std::string decades;
    std::string lostOutsideWars;
    std::vector<BattleRecord> battles;
};

// The person's month, one command at a time: each call carries out the next command he can
// and returns ACTED, or ends the turn (saving it in January).
class Player {
public:
    Player(PersonGame& game, Story& story) : game_(game), story_(story) {}

    PersonAct Next()
    {
        const u32 force = game_.Person();
        if (turn_ != game_.Turn()) {
            turn_ = game_.Turn();
            step_ = 0;
            JustLoaded();
        }
        CheckWorld("his command");
        for (; step_ < STEPS; ++step_) {
            if (GetForceCommandPoints(force) == 0) break;
            bool acted = false;
            switch (step_) {
                case 0: acted = Train(force); break;
                case 1: acted = Arm(force); break;
                case 2: acted = Develop(force); break;
                case 3: acted = Recruit(force); break;
                case 4: acted = Ally(force); break;
                case 5: acted = March(force); break;
            }
            if (acted) {
                // He arms, trains and recruits while a city and an officer are left for it.
                if (step_ != 0 && step_ != 1 && step_ != 3) ++step_;
                return PersonAct::ACTED;
            }
        }
        step_ = STEPS;
        if (GetMonth() == 2 && story_.saves == LOAD_AFTER_SAVES && !story_.loaded) {
            story_.loaded = true;
            return PersonAct::LOAD;
        }
        if (GetMonth() == 1 && savedTurn_ != turn_) {
            savedTurn_ = turn_;
            ++story_.saves;
            Remember(saved_);
            return PersonAct::SAVE;
        }
        return PersonAct::REST;
    }

    void CheckWorld(const char* when)
    {
        const ::testing::AssertionResult holds = WorldInvariantsHold();
        if (!holds && story_.consistent) {
            ADD_FAILURE() << "year " << GetYear() << " month " << GetMonth() << ", at " << when << ": "
                          << holds.message();
            story_.consistent = false;
        }
    }

private:
    static constexpr u32 STEPS = 6;
    // What a load must bring back: the date, the owners and the treasury of the saved turn.
    struct Moment {
        u32 date = 0;
        std::array<u32, MAX_CITIES + 1> owners{};
        u32 gold = 0;
        bool operator==(const Moment&) const = default;
    };
    void Remember(Moment& m) const
    {
        m.date = GetYear() * 12 + GetMonth();
        for (u32 city = 1; city <= MAX_CITIES; ++city) m.owners[city] = GetCityOwner(city);
        m.gold = GetForceGold(game_.Person());
    }
    void JustLoaded()
    {
        if (!story_.loaded || story_.loadRestored) return;
        Moment now;
        Remember(now);
        story_.loadRestored = now == saved_;
    }

    // Conscripts for a city's officers, shared out among them as the computer rulers share
    // theirs (the person's distribution is a dialog of its own).
    bool Arm(u32 force)
    {
        for (u32 city : ForceCityChain(force)) {
            u32 most = 0, room = 0, officers[MAX_OFFICERS + 1];
            if (!CanCityRaiseSoldiers(city) || GetRecruitLimits(city, false, &most, &room) == 0 || most == 0 ||
                room == 0 || ListCityCommandOfficers(city, RECRUIT_STAMINA, MANAGER_MILITARY, officers) == 0) {
                continue;
            }
            // Gold to spare hires soldiers (an attempt that too few answer still is the city's
            // raising for the month); else the people are called up.
            u32 offer = 0, paidRoom = 0;
            if (GetForceGold(force) > PAID_RECRUITS_FROM_GOLD && GetRecruitLimits(city, true, &offer, &paidRoom) != 0 &&
                offer > 0) {
                if (DoPaidRecruitment(force, city, officers[0], std::min(offer, GetForceGold(force) - 2 * GOLD_KEPT)) >
                    0) {
                    AiDistributeSoldiers(city, 1);
                }
                ++story_.armed;
                return true;
            }
            DoConscription(force, city, officers[0], std::min({most, room, CONSCRIPTS}));
            AiDistributeSoldiers(city, 1);
            ++story_.armed;
            return true;
        }
        return false;
    }

    // Drills the soldiers of a city whose officers are the least trained.
    bool Train(u32 force)
    {
        for (u32 city : ForceCityChain(force)) {
            u32 trainees[MAX_OFFICERS + 1], trainers[MAX_OFFICERS + 1];
            const u32 count = ListCityCommandOfficers(city, TRAINING_STAMINA, MANAGER_MILITARY, trainers);
            if (count == 0 || ListTrainableOfficers(city, trainees) == 0) continue;
            u32 least = TRAINED_ENOUGH;
            for (u32 i = 0; trainees[i] != NO_OFFICER; ++i) least = std::min(least, GetOfficerTraining(trainees[i]));
            if (least >= TRAINED_ENOUGH) continue;
            const u32* best = std::max_element(trainers, trainers + count,
                                               [](u32 a, u32 b) { return GetOfficerWar(a) < GetOfficerWar(b); });
            DoTraining(city, *best);
            ++story_.trained;
            return true;
        }
        return false;
    }

    bool Develop(u32 force)
    {
        if (GetForceGold(force) < DEVELOP_GOLD) return false;
        u32 cities[MAX_CITIES + 1];
        const u32 n = ListForceCitiesWhere(force, cities, [](u32 city) {
            return CanCityBeDeveloped(city) && ListDevelopingOfficers(city, nullptr) > 0;
        });
        if (n == 0) return false;
        const u32 limit = std::min(n, GetForceGold(force) / DEVELOP_GOLD);
        for (u32 i = 0; i < limit; ++i) ApplyDevelopment(force, cities[i]);
        SpendForceCommandPoints(force, 1);
        ++story_.developed;
        return true;
    }

    bool Recruit(u32 force)
    {
        for (u32 city : ForceCityChain(force)) {
            u32 free[MAX_OFFICERS + 1], recruiters[MAX_OFFICERS + 1];
            if (ListCityOfficers(QUERY_FREE, city, free) == 0 ||
                ListCityCommandOfficers(city, TALENT_STAMINA, MANAGER_PERSONNEL, recruiters) == 0) {
                continue;
            }
            story_.recruited += DoRecruitFreeOfficer(recruiters[0], free[0]) ? 1 : 0;
            return true;
        }
        return false;
    }

    // An alliance with the strongest force in reach that will have him, on the terms its advisor
    // would grant: with no gift when he is strong enough, else with the least he can spare that
    // wins it. He sends no envoy to be refused (a refusal sours the other ruler).
    bool Ally(u32 force)
    {
        if (CheckDiplomacyCommand(force, DIPLOMACY_ALLIANCE) != 0) return false;
        u32 forces[MAX_FORCES + 2], reach[MAX_FORCES + 2], envoys[MAX_OFFICERS + 1];
        const u32 n = ListProposalTargets(force, DIPLOMACY_ALLIANCE, forces);
        const u32 inReach = ListHostileForcesInReach(force, reach);
        const u32 count =
            ListForceCommandOfficers(force, GetEnvoyStamina(DIPLOMACY_ALLIANCE), MANAGER_DIPLOMACY, envoys);
        if (count == 0) return false;
        std::vector<u32> candidates;
        for (u32 i = 0; i < n; ++i) {
            if (std::find(reach, reach + inReach, forces[i]) != reach + inReach) candidates.push_back(forces[i]);
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](u32 a, u32 b) { return SumForceStrength(a) > SumForceStrength(b); });
        for (u32 other : candidates) {
            ResetDiplomacyProposal();
            g_diplomacyProposal.targetForce = other;
            g_diplomacyProposal.envoy = *std::max_element(
                envoys, envoys + count, [](u32 a, u32 b) { return GetOfficerPolitics(a) < GetOfficerPolitics(b); });
            // Unless his strength wins it, a gift buys a longer peace for little more.
            g_diplomacyProposal.months = ALLIANCE_MONTHS;
            if (ProposalPercent(DIPLOMACY_ALLIANCE) < ALLIANCE_SURE_PERCENT)
                g_diplomacyProposal.months = GIFTED_ALLIANCE_MONTHS;
            if (!OfferWinningGift(force)) continue;
            const bool accepted = ProposalAcceptance(DIPLOMACY_ALLIANCE);
            ApplyProposal(DIPLOMACY_ALLIANCE, accepted);
            story_.alliances += accepted ? 1 : 0;
            story_.allianceGold += accepted ? g_diplomacyProposal.giftGold : 0;
            story_.allianceFood += accepted ? g_diplomacyProposal.giftFood : 0;
            return true;
        }
        return false;
    }

    // The least gold, or else food, he can spare that the addressed ruler's advisor would call
    // enough; nothing when he is strong enough to need no gift. False when nothing he can spare
    // wins it.
    static bool OfferWinningGift(u32 force)
    {
        DiplomacyProposal& d = g_diplomacyProposal;
        auto sure = [] { return ProposalPercent(DIPLOMACY_ALLIANCE) >= ALLIANCE_SURE_PERCENT; };
        if (sure()) return true;
        const u32 gold = GetForceGold(force), food = GetForceFood(force);
        for (d.giftGold = GIFT_STEP; d.giftGold + GOLD_KEPT <= gold; d.giftGold += GIFT_STEP) {
            if (sure()) return true;
        }
        d.giftGold = 0;
        for (d.giftFood = FOOD_GIFT_STEP; d.giftFood + FOOD_KEPT <= food; d.giftFood += FOOD_GIFT_STEP) {
            if (sure()) return true;
        }
        d.giftFood = 0;
        return false;
    }

    bool March(u32 force)
    {
        u32 targets[MAX_CITIES + 1];
        const u32 n = ListHostileCitiesInReach(force, targets);
        u32 target = NO_CITY;
        for (u32 i = 0; i < n; ++i) {
            if (target == NO_CITY || EstimateCityDefence(targets[i]) < EstimateCityDefence(target)) {
                target = targets[i];
            }
        }
        if (target == NO_CITY) return false;
        u32 attackers[MAX_CITIES + 1], officers[MAX_OFFICERS + 1];
        ListOwnCitiesThatCanAttack(force, target, attackers);
        const u32 count = CollectMarchableOfficers(MARCH_READY, target, attackers, officers);
        // The ruler stays at home: his officers fight.
        ArmyOrder order;
        order.force = force;
        order.targetCity = target;
        order.side = SIDE_ATTACKER;
        order.camp = CAMP_ATTACKER;
        std::sort(officers, officers + count,
                  [](u32 a, u32 b) { return GetOfficerSoldiers(a) > GetOfficerSoldiers(b); });
        // Each city he marches from keeps a garrison: its ruler, or else its strongest officer.
        std::array<bool, MAX_CITIES + 1> garrisoned{};
        for (u32 i = 0; i < count; ++i) {
            if (IsOfficerRuler(officers[i]) && GetOfficerSoldiers(officers[i]) > 0)
                garrisoned[GetOfficerCity(officers[i])] = true;
        }
        for (u32 i = 0; i < count && order.officerCount < MAX_ARMY_OFFICERS; ++i) {
            const u32 city = GetOfficerCity(officers[i]);
            if (IsOfficerRuler(officers[i]) || GetOfficerSoldiers(officers[i]) == 0) continue;
            if (!garrisoned[city]) {
                garrisoned[city] = true;
                continue;
            }
            order.officers[order.officerCount++] = officers[i];
        }
        order.officers[order.officerCount] = NO_OFFICER;
        if (order.officerCount == 0 || u64{SumOfficerSoldiers(order.officerCount, order.officers)} * 100 <
                                           u64{EstimateCityDefence(target)} * MARCH_MARGIN_PERCENT) {
            return false;
        }
        const u32 need = ComputeArmyFoodNeed(order);
        if (GetForceFood(force) < need) return false;
        order.food = std::min(need, ARMY_FOOD_CAP);
        if (!StartWar(order)) return false;
        ++story_.marches;
        return true;
    }

    PersonGame& game_;
    Story& story_;
    u32 turn_ = 0;
    u32 step_ = 0;
    u32 savedTurn_ = 0;
    Moment saved_;
};

class PersonGameTest : public ::testing::TestWithParam<u32> {};

TEST_P(PersonGameTest, APersonPlaysTheScenarioToItsEndOrThirtyYears)
{
    const u32 scenario = GetParam();
    ASSERT_EQ(FreeScenarios().size(), FREE_SCENARIO_COUNT) << "a test for each free scenario";
    PersonGame game(
        scenario, std::getenv("HESHUAN_PERSON_SEED") != nullptr ? std::atoi(std::getenv("HESHUAN_PERSON_SEED")) : SEED,
        ForceWithMostCities);
    ASSERT_TRUE(game.Started()) << "scenario " << scenario << " did not start";
    const u32 person = game.Person();
    Commander commander;
    SetBattlePresenter(&commander);
    Story story;
    Player player(game, story);
    game.aftermath.onResult = [&] {
        commander.CheckRules("the result");
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideForce(side) != person) continue;
            const u32 camp = side <= SIDE_DEFENDER_ALLY ? CAMP_DEFENDER : CAMP_ATTACKER;
            (GetBattleWinner() == camp ? story.won : story.lost) += 1;
            break;
        }
    };
    game.betweenTurns = [&] { player.CheckWorld("the end of a turn"); };
    if (const char* how = std::getenv("HESHUAN_PERSON_BATTLE")) {
        commander.mode = std::string(how) == "orders"     ? Command::ORDERS
                         : std::string(how) == "computer" ? Command::COMPUTER
                                                          : Command::DELEGATE;
    }
    bool handedOver = false;
    bool shownPending = false;  // the next decision is the shown battle's, not an unseen one's
    // A city he loses outside a war (a governor's independence, a lured governor) comes with a
    // word to him that names it.
    auto citiesOf = [person] {
        std::vector<u32> cities;
        for (u32 city : ForceCityChain(person)) cities.push_back(city);
        return cities;
    };
    std::vector<u32> held = citiesOf();
    bool inWar = false;
    game.onTurnStep = [&](const TurnStepInfo& info) {
        const std::vector<std::string> told = game.TakeTold();
        const std::vector<u32> now = citiesOf();
        // A load brings back the cities of the saved month.
        const bool loaded = info.step == TURN_STEP_TURNS_STOPPED && TestOptionFlag(OPTION_JUST_LOADED);
        // When his ruler dies with no heir his force ends, and its cities with it: the notice
        // names his house, not each city.
        const bool fell = IsForceSlotEmpty(person);
        for (u32 city : held) {
            if (inWar || loaded || fell || std::find(now.begin(), now.end(), city) != now.end()) continue;
            const std::string name = GetCityName(city);
            // The last word naming it says what became of it.
            const auto word = std::find_if(told.rbegin(), told.rend(),
                                           [&](const std::string& t) { return t.find(name) != std::string::npos; });
            EXPECT_NE(word, told.rend()) << "city " << city << " was lost in " << GetYear() << "/" << GetMonth()
                                         << " and nobody told him";
            story.lostOutsideWars += "    " + std::to_string(GetYear()) + "/" + std::to_string(GetMonth()) + " city " +
                                     std::to_string(city) + " went to force " + std::to_string(GetCityOwner(city)) +
                                     (word != told.rend() ? ": " + GbkToUtf8(*word) : "") + "\n";
        }
        held = now;
        if (info.step == TURN_STEP_BATTLE_SHOWN || info.step == TURN_STEP_BATTLE_UNSEEN) inWar = true;
        if (info.step == TURN_STEP_WAR_SETTLED) inWar = false;
        if (info.step == TURN_STEP_BATTLE_SHOWN) {
            shownPending = true;
            BattleRecord b;
            b.date = GetYear() * 12 + GetMonth();
            b.city = g_targetCity;
            b.attacker = g_battle.attackingForce;
            b.defender = g_battle.defendingForce;
            b.personAttacked = b.attacker == person;
            b.givenUp = GetBattleWinner() != UNDECIDED;
            for (u32 camp : {CAMP_DEFENDER, CAMP_ATTACKER}) b.before[camp] = MeasureCamp(camp);
            story.battles.push_back(b);
            if (commander.mode == Command::COMPUTER && IsForcePlayerControlled(person)) {
                SetForceComputerControlled(person);
                handedOver = true;
            }
        } else if (info.step == TURN_STEP_BATTLE_DECIDED && shownPending) {
            shownPending = false;
            if (handedOver) SetForcePlayerControlled(person);
            handedOver = false;
            BattleRecord& b = story.battles.back();
            EXPECT_EQ(g_targetCity, b.city) << "a shown battle decided over another city";
            for (u32 camp : {CAMP_DEFENDER, CAMP_ATTACKER}) b.after[camp] = MeasureCamp(camp);
            b.winner = GetBattleWinner();
            b.result = GetBattleResult();
            b.days = g_battleDay;
            b.castleCells = g_battle.castleCellCount;
            b.personWon = b.winner == (b.personAttacked ? CAMP_ATTACKER : CAMP_DEFENDER);
        }
    };
    story.decades = "  year " + std::to_string(GetYear()) + ":" + CitiesPerForce() + "\n";
    u32 months = 0;
    const PersonGameEnd end = game.Play(
        12 * YEARS, [&] { return player.Next(); },
        [&] {
            player.CheckWorld("the end of the month");
            if (++months % DECADE_MONTHS == 0) {
                story.decades += "  year " + std::to_string(GetYear()) + ":" + CitiesPerForce() + "\n";
            }
            return story.consistent && !commander.broken;
        });
    SetBattlePresenter(nullptr);

    std::string ending = "  year " + std::to_string(GetYear()) + " month " + std::to_string(GetMonth()) + ": ";
    if (end.unified) {
        ending += "force " + std::to_string(ForceWithMostCities()) + " unified the realm";
    } else if (end.personFell) {
        ending += "the person's force fell";
    } else {
        ending += CitiesPerForce().substr(1) + ", not unified";
    }
    std::printf(
        "scenario %u, the person plays force %u: %u months, %u conscriptions, %u trainings, %u developments, %u "
        "recruited, %u alliances (%u gold, %u food given), %u marches (%u moves, %u attacks), battles won %u lost %u, "
        "%u "
        "saves%s, %u keys on waiting windows\n%s%s\n",
        scenario, person, end.monthsPlayed, story.armed, story.trained, story.developed, story.recruited,
        story.alliances, story.allianceGold, story.allianceFood, story.marches, commander.moves, commander.attacks,
        story.won, story.lost, story.saves, story.loaded ? ", loaded once" : "", game.KeysPressed(),
        story.decades.c_str(), ending.c_str());
    for (const BattleRecord& b : story.battles) std::printf("%s", Describe(b).c_str());
    if (!story.lostOutsideWars.empty()) std::printf("  cities lost outside a war:\n%s", story.lostOutsideWars.c_str());

    EXPECT_TRUE(story.consistent);
    EXPECT_FALSE(commander.broken);
    EXPECT_GT(end.monthsPlayed, 0u);
    if (!end.unified && !end.personFell) {
        EXPECT_GE(end.monthsPlayed, 12 * YEARS) << "the game stopped early";
    }
    // He loads in the February after his second save, if his game lasts that long.
    if (story.saves > LOAD_AFTER_SAVES || (story.saves == LOAD_AFTER_SAVES && !end.personFell && !end.unified)) {
        EXPECT_TRUE(story.loaded);
        EXPECT_TRUE(story.loadRestored) << "the load brought back the saved January";
    }
}

INSTANTIATE_TEST_SUITE_P(FreeScenarios, PersonGameTest, ::testing::Range(1u, FREE_SCENARIO_COUNT + 1),
                         [](const ::testing::TestParamInfo<u32>& info) {
                             return "Scenario" + std::to_string(info.param);
                         });

}  // namespace

namespace {

// A game that ended inside a dialog leaves modal results stacked (a lost game ends the program
// from within its turn); the next game's first dialog would pop the old game's answer.
TEST(NewGameTest, AGameStartsWithNoModalStateLeftFromTheLastOne)
{
    g_modalResult = 1;  // a city picked on the map
    PushModalState();
    PushModalState();
    PersonGame game(1, SEED, ForceWithMostCities);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(g_modalDepth, 0u);
    EXPECT_TRUE(g_savedModalResults.empty());
    EXPECT_EQ(g_modalResult, NO_EVENT_ID);
}

}  // namespace

// A person's whole game on each free scenario, played by a scripted player for thirty years or
// to its end. He takes the force with the most cities and each month develops his cities,
// recruits the free officers in them, seeks an alliance with the strongest force in reach,
// marches on the weakest city in reach once his army outnumbers its defenders, and fights that
// battle himself on the battle screen: each unit moves toward the nearest enemy and attacks it,
// then the battle menu ends his orders. Every January he saves, and once he loads that save
// again. The world's rules hold after every force's turn and every month, the battle's at every
// order he gives. What happened is printed: the cities of each force by decade, the battles
// won and lost, who unified the realm and when.
//
// His commands go straight to their rules, with the checks and costs the dialogs put before
// them: thirty years of choosers answered by clicks would test the choosers, which have their
// own tests, at the price of minutes. Saving, loading, resting and the battle go through the
// real commands and the real person's phase.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/support.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/development.h"
#include "strategy/ai/city_actions.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/military.h"
#include "strategy/commands/talent.h"
#include "support/free_scenarios.h"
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

#if defined(__SANITIZE_ADDRESS__)
constexpr u32 YEARS = 5;  // the sanitizers run ten times slower
#else
constexpr u32 YEARS = 30;
#endif
constexpr u32 FREE_SCENARIO_COUNT = 7;
constexpr i32 SEED = 4711;
constexpr u32 DECADE_MONTHS = 120;
constexpr u32 ALLIANCE_MONTHS = 12;
constexpr u32 LOAD_AFTER_SAVES = 2;  // in the February after his second save, he loads it once
constexpr u32 MARCH_MARGIN_PERCENT = 150;  // his army against the city's estimated defence
constexpr u32 CONSCRIPTS = 2000;  // at most, a city a month
constexpr u32 ORDER_TRIES = 3;  // per unit and day: a unit that cannot act is left alone

std::string CitiesPerForce()
{
    std::string line;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (IsForceSlotEmpty(f)) continue;
        u32 cities = 0;
        for (u32 city = 1; city <= MAX_CITIES; ++city) cities += GetCityOwner(city) == f ? 1 : 0;
        line += " " + std::to_string(f) + ":" + std::to_string(cities);
    }
    return line;
}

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

// The person's orders on the battle screen: each of his units that can still act moves toward
// the nearest enemy or attacks it when it stands next to him; then the battle menu ends his
// orders. The battle's rules are checked at every order.
class Commander : public QuietBattlePresenter {
public:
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
};

// What the person's game came to.
struct Story {
    u32 armed = 0, developed = 0, recruited = 0, alliances = 0, marches = 0;
    u32 won = 0, lost = 0;
    u32 saves = 0;
    bool loaded = false;
    bool loadRestored = false;
    bool consistent = true;
    std::string decades;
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
                case 0: acted = Arm(force); break;
                case 1: acted = Develop(force); break;
                case 2: acted = Recruit(force); break;
                case 3: acted = Ally(force); break;
                case 4: acted = March(force); break;
            }
            if (acted) {
                // He arms and recruits while a city and an officer are left for it.
                if (step_ != 0 && step_ != 2) ++step_;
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
    static constexpr u32 STEPS = 5;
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
            DoConscription(force, city, officers[0], std::min({most, room, CONSCRIPTS}));
            AiDistributeSoldiers(city, 1);
            ++story_.armed;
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

    bool Ally(u32 force)
    {
        if (CheckDiplomacyCommand(force, DIPLOMACY_ALLIANCE) != 0) return false;
        u32 forces[MAX_FORCES + 2];
        const u32 n = ListProposalTargets(force, DIPLOMACY_ALLIANCE, forces);
        u32 strongest = NO_FORCE;
        u32 reach[MAX_FORCES + 2];
        const u32 inReach = ListHostileForcesInReach(force, reach);
        for (u32 i = 0; i < n; ++i) {
            if (std::find(reach, reach + inReach, forces[i]) == reach + inReach) continue;
            if (strongest == NO_FORCE || SumForceStrength(forces[i]) > SumForceStrength(strongest)) {
                strongest = forces[i];
            }
        }
        u32 envoys[MAX_OFFICERS + 1];
        if (strongest == NO_FORCE ||
            ListForceCommandOfficers(force, GetEnvoyStamina(DIPLOMACY_ALLIANCE), MANAGER_DIPLOMACY, envoys) == 0) {
            return false;
        }
        ResetDiplomacyProposal();
        g_diplomacyProposal.targetForce = strongest;
        g_diplomacyProposal.envoy = envoys[0];
        g_diplomacyProposal.months = ALLIANCE_MONTHS;
        const bool accepted = ProposalAcceptance(DIPLOMACY_ALLIANCE);
        ApplyProposal(DIPLOMACY_ALLIANCE, accepted);
        story_.alliances += accepted ? 1 : 0;
        return true;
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
        for (u32 i = 0; i < count && order.officerCount < MAX_ARMY_OFFICERS; ++i) {
            if (!IsOfficerRuler(officers[i]) && GetOfficerSoldiers(officers[i]) > 0) {
                order.officers[order.officerCount++] = officers[i];
            }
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
    PersonGame game(scenario, SEED, ForceWithMostCities);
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
        "scenario %u, the person plays force %u: %u months, %u conscriptions, %u developments, %u recruited, %u "
        "alliances, "
        "%u marches (%u moves, %u attacks), battles won %u lost %u, %u saves%s, %u keys on waiting windows\n%s%s\n",
        scenario, person, end.monthsPlayed, story.armed, story.developed, story.recruited, story.alliances,
        story.marches, commander.moves, commander.attacks, story.won, story.lost, story.saves,
        story.loaded ? ", loaded once" : "", game.KeysPressed(), story.decades.c_str(), ending.c_str());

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

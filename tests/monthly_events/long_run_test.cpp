// Fifty years of month starts on a fixture world of forces doing nothing else (no commands, no
// turns), with the invariant checker after every month, over ten seeds: the monthly, per-force,
// quarterly, yearly and historical events, the succession of dead rulers. In each seed one force
// is a person's, who answers every question, menu and choice the events and their scripts put
// to him at random (riots, petitions, advisors' matters, the court, invitations, tribute, heirs).
// Officers come of age from a later-officers file; as nobody searches for talent, a stand-in
// lets one undiscovered officer come forward now and then.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "monthly_events/event_fixture.h"
#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/long_run_world.h"
#include "support/temp_dirs.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/script_presentation.h"

namespace {

constexpr u32 SEEDS = 10;

// ---- figures ----------------------------------------------------------------------------------

struct Figures {
    u32 forces = 0;
    u32 serving = 0;
    u32 free = 0;
    u32 others = 0;  // travelling and undiscovered
    u64 population = 0;
    u64 gold = 0;
    u64 food = 0;
    u32 loyalty = 0;  // average over owned cities
};

Figures TakeFigures()
{
    Figures f;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsForceSlotEmpty(force)) {
            ++f.forces;
            f.gold += GetForceGold(force);
            f.food += GetForceFood(force);
        }
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        u32 status = GetOfficerStatus(o);
        if (status <= OFFICER_STATUS_ORDINARY)
            ++f.serving;
        else if (status == OFFICER_STATUS_FREE)
            ++f.free;
        else if (status <= OFFICER_STATUS_UNDISCOVERED)
            ++f.others;
    }
    u32 owned = 0;
    u32 loyaltySum = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        f.population += GetCityPopulation(city);
        if (!IsCityUnowned(city)) {
            ++owned;
            loyaltySum += GetCityLoyalty(city);
        }
    }
    f.loyalty = owned == 0 ? 0 : loyaltySum / owned;
    return f;
}

void PrintFigures(u32 seed, u32 year, const Figures& f)
{
    std::printf(
        "seed %2u year %u: forces %2u, officers serving %3u free %3u undiscovered or travelling %3u, "
        "population %7llu hundred, gold %8llu, food %8llu, city loyalty %3u\n",
        seed, year, f.forces, f.serving, f.free, f.others, static_cast<unsigned long long>(f.population),
        static_cast<unsigned long long>(f.gold), static_cast<unsigned long long>(f.food), f.loyalty);
}

// What the scripts ask the person is answered by the test's generator; their notices pass
// unseen; their windows are the game's own.
class ScriptedPerson final : public ScriptPresenter {
public:
    explicit ScriptedPerson(std::mt19937& person) : person_(person) { SetScriptPresenter(this); }
    ~ScriptedPerson() override { SetScriptPresenter(nullptr); }
    u32 questions = 0;

    void Notice(const char*, u32) override {}
    void Confirm(const char*) override {}
    bool Ask(const char*) override
    {
        ++questions;
        return person_() % 2 != 0;
    }
    void SayAt(u32, u32, u32, const char*) override {}
    void Say(u32, const char*) override {}
    PanelWindow* OpenSpeech(u32 x, u32 y, u32 officer) override { return Game().OpenSpeech(x, y, officer); }
    void ClearText(PanelWindow* window) override { Game().ClearText(window); }
    void Speak(PanelWindow* window, const char* text) override { Game().Speak(window, text); }
    PanelWindow* OpenPicture(u32 picture) override { return Game().OpenPicture(picture); }
    PanelWindow* OpenItem(i32 x, i32 y, u32 item) override { return Game().OpenItem(x, y, item); }
    void Close(PanelWindow* window) override { Game().Close(window); }

private:
    static ScriptPresenter& Game() { return GameScriptWindows(); }
    std::mt19937& person_;
};

// The last person's force ending ends the program; so that the run goes on, the person takes
// over the force with the most officers while his own still has a few.
void KeepThePersonPlaying()
{
    u32 mine = 255, best = 255, most = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (IsForceSlotEmpty(force)) {
            continue;
        }
        u32 n = ListForceOfficers(QUERY_SERVING, force, nullptr);
        if (IsForcePlayerControlled(force)) {
            mine = n < 4 ? force : 0;
        } else if (n > most) {
            most = n;
            best = force;
        }
    }
    if (mine != 0 && best != 255) {
        if (mine != 255) {
            SetForceComputerControlled(mine);
        }
        SetForcePlayerControlled(best);
    }
}

class LongRunTest : public EventTest {
protected:
    HeadlessHarness harness;
    ScopedGameDirs dirs;
};

TEST_F(LongRunTest, FiftyYearsOfEventsKeepTheWorldConsistentOverTenSeeds)
{
    struct Range {
        u64 low = ~0ull;
        u64 high = 0;
        void Take(u64 v)
        {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    } officers, population, gold, food, forces;
    std::map<Shown, u32> asked;
    u32 scriptQuestions = 0;

    for (u32 seed = 1; seed <= SEEDS; ++seed) {
        Restart();
        SeedRandom(static_cast<i32>(seed * 7777));
        SetDate(LONG_RUN_START_YEAR - 1, 12);
        g_worldHeader.season = SEASON_WINTER;
        BuildLongRunWorld(world());
        std::string error;
        ASSERT_TRUE(WriteLongRunLaterOfficers(dirs.DataPath("TAIKI.HN"), &error)) << error;
        // The person's answers come from a generator of their own, so that the game's draws
        // stay as they are.
        std::mt19937 person(seed);
        ScriptedPerson scripts(person);
        MakePlayer(seed % 8 + 1);
        SetResponder([&](Shown how, u32 choices) {
            ++asked[how];
            u32 n = how == Shown::PICK ? choices + 1 : choices;  // a choice may pick nobody
            return n == 0 ? 0u : static_cast<u32>(person() % n);
        });
        ASSERT_TRUE(WorldInvariantsHold()) << "the built world, seed " << seed;
        PrintFigures(seed, LONG_RUN_START_YEAR - 1, TakeFigures());
        for (u32 month = 0; month < 12 * LONG_RUN_YEARS; ++month) {
            RunMonthStart();
            StandInForTheSearchForTalent();
            KeepThePersonPlaying();
            ForgetTold();
            ASSERT_TRUE(WorldInvariantsHold()) << "seed " << seed << ", " << GetYear() << "/" << GetMonth();
            Figures f = TakeFigures();
            officers.Take(f.serving + f.free + f.others);
            population.Take(f.population);
            gold.Take(f.gold);
            food.Take(f.food);
            forces.Take(f.forces);
            if (GetMonth() == 12 && GetYear() % 10 == 9) {
                PrintFigures(seed, GetYear(), f);
            }
        }
        scriptQuestions += scripts.questions;
        Figures last = TakeFigures();
        EXPECT_GT(last.forces, 0u) << "seed " << seed;
        EXPECT_GT(last.serving, 10u) << "seed " << seed;
        EXPECT_GT(last.population, 47u * 100) << "seed " << seed;
    }
    std::printf(
        "over all seeds and months: officers %llu..%llu, forces %llu..%llu, population %llu..%llu hundred, "
        "gold %llu..%llu, food %llu..%llu\n",
        static_cast<unsigned long long>(officers.low), static_cast<unsigned long long>(officers.high),
        static_cast<unsigned long long>(forces.low), static_cast<unsigned long long>(forces.high),
        static_cast<unsigned long long>(population.low), static_cast<unsigned long long>(population.high),
        static_cast<unsigned long long>(gold.low), static_cast<unsigned long long>(gold.high),
        static_cast<unsigned long long>(food.low), static_cast<unsigned long long>(food.high));
    std::printf("the persons answered %u questions, %u menus, %u officer choices and %u questions of the scripts\n",
                asked[Shown::QUESTION], asked[Shown::MENU], asked[Shown::PICK], scriptQuestions);
    EXPECT_GT(asked[Shown::QUESTION], 0u);
    EXPECT_GT(asked[Shown::MENU], 0u);
    EXPECT_LE(population.high, 47ull * CITY_POPULATION_CAP);
    EXPECT_GT(officers.low, 40u);
    EXPECT_LE(officers.high, MAX_OFFICERS);
}

}  // namespace

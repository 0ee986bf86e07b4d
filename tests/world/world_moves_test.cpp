// A long random sequence of personnel moves on a fixture world keeps the world consistent.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// The test's own generator, so the game's random sequence stays the game's.
class Dice {
public:
    explicit Dice(u64 seed) : state_(seed) {}
    u32 Below(u32 n)
    {
        // A linear congruential step that wraps modulo 2 to the 64th. The low bits of such a state
        // repeat quickly, so the result comes from the top 31 bits.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Below(0) gives 0 instead of dividing by zero, but the state has still advanced. For
        // other n the result is 0 to n - 1.
        return n == 0 ? 0 : static_cast<u32>(state_ >> 33) % n;
    }
    template <typename T>
    T Pick(const std::vector<T>& v)
    {
        // The list must not be empty: Below(0) would give index 0 of nothing. Callers test their
        // lists first, except for CitiesOf, which relies on a living force holding at least one
        // city.
        return v[Below(static_cast<u32>(v.size()))];
    }

private:
    u64 state_;
};

// Returns a copy, so callers may move, dismiss or kill officers while looping over it. NO_FORCE
// takes officers of every force, and free ones too.
std::vector<u32> OfficersWith(u32 mask, u32 force = NO_FORCE)
{
    u32 list[MAX_OFFICERS + 1];
    ListForceOfficers(mask, force, list);
    return ListedIds(list, NO_OFFICER);
}

// Serving officers only, so travellers are not included. Rulers are left out because a force needs
// its ruler; Eliminate is the one move that removes him, along with the force.
std::vector<u32> NonRulers(u32 force = NO_FORCE)
{
    std::vector<u32> ids;
    for (u32 o : OfficersWith(QUERY_SERVING, force)) {
        if (!IsOfficerRuler(o)) {
            ids.push_back(o);
        }
    }
    return ids;
}

std::vector<u32> LivingForces()
{
    std::vector<u32> forces;
    // Force slots count from 1, so MAX_FORCES itself is a valid slot.
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (!IsForceSlotEmpty(f)) {
            forces.push_back(f);
        }
    }
    return forces;
}

// Copies the chain, so a later change of owner cannot disturb the pick.
std::vector<u32> CitiesOf(u32 force)
{
    std::vector<u32> cities;
    for (u32 c : ForceCityChain(force)) {
        cities.push_back(c);
    }
    return cities;
}

std::vector<u32> UnownedNeighbours(u32 city)
{
    std::vector<u32> cities;
    for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
        u32 n = GetNeighbourCity(city, i);
        // 255 marks an unused neighbour slot and must be ruled out before the owner is looked up.
        if (n != 255 && IsCityUnowned(n)) {
            cities.push_back(n);
        }
    }
    return cities;
}

// Makes random personnel moves through the game's own routines. Each move collects its candidates
// afresh from the current world, since earlier moves may have changed any of them, and returns
// null without touching the world when there are none.
class MoveRunner {
public:
    MoveRunner(WorldFixture& world, u64 seed) : world_(world), dice_(seed) {}

    // One random move; returns its name when it could be made.
    const char* Step()
    {
        // Each of the 14 moves is equally likely. A move that cannot be made still uses up the
        // step and its dice rolls, and no other is tried in its place.
        switch (dice_.Below(14)) {
            case 0: return JoinFreeOfficer();
            case 1: return ChangeSides();
            case 2: return Dismiss();
            case 3: return MoveWithinForce();
            case 4: return Travel();
            case 5: return ReturnOrRelease();
            case 6: return Discover();
            case 7: return Die();
            case 8: return Found();
            case 9: return Eliminate();
            case 10: return TakeEmptyCity();
            case 11: return AbandonEmptyCity();
            case 12: return MoveItemsAndAdvisors();
            default: return Newcomer();
        }
    }

private:
    const char* JoinFreeOfficer()
    {
        std::vector<u32> free = OfficersWith(QUERY_FREE);
        std::vector<u32> forces = LivingForces();
        if (free.empty() || forces.empty()) {
            return nullptr;
        }
        u32 force = dice_.Pick(forces);
        JoinOfficerToForce(dice_.Pick(free), force, dice_.Pick(CitiesOf(force)), JOIN_FREE_OFFICER);
        return "join";
    }

    const char* ChangeSides()
    {
        std::vector<u32> officers = NonRulers();
        std::vector<u32> forces = LivingForces();
        if (officers.empty() || forces.size() < 2) {
            return nullptr;
        }
        u32 o = dice_.Pick(officers);
        u32 force = dice_.Pick(forces);
        // The drawn force may be the officer's own. That is no change of sides, so the step is
        // given up rather than drawn again.
        if (force == GetOfficerForce(o)) {
            return nullptr;
        }
        JoinOfficerToForce(o, force, dice_.Pick(CitiesOf(force)), JOIN_CHANGES_SIDES);
        return "change sides";
    }

    const char* Dismiss()
    {
        std::vector<u32> officers = NonRulers();
        if (officers.empty()) {
            return nullptr;
        }
        u32 o = dice_.Pick(officers);
        DismissOfficer(o, GetOfficerCity(o));
        return "dismiss";
    }

    const char* MoveWithinForce()
    {
        std::vector<u32> officers = NonRulers();
        for (u32 o : OfficersWith(QUERY_FREE)) {
            officers.push_back(o);
        }
        if (officers.empty()) {
            return nullptr;
        }
        u32 o = dice_.Pick(officers);
        // A serving officer goes to one of his force's cities, possibly the one he is in. A free
        // officer goes to the first neighbour slot of his city, whoever owns that city; the slot
        // is taken to be filled.
        u32 city = IsOfficerFree(o) ? GetNeighbourCity(GetOfficerCity(o), 0) : dice_.Pick(CitiesOf(GetOfficerForce(o)));
        MoveOfficerToCity(o, city);
        return "move";
    }

    const char* Travel()
    {
        std::vector<u32> officers = NonRulers();
        if (officers.empty()) {
            return nullptr;
        }
        u32 o = dice_.Pick(officers);
        SendOfficerTravelling(o, GetOfficerCity(o));
        // Gives 1 to 12 months, never 0.
        SetOfficerTravelMonths(o, 1 + dice_.Below(12));
        return "travel";
    }

    const char* ReturnOrRelease()
    {
        std::vector<u32> travellers = OfficersWith(QUERY_TRAVELLING);
        if (travellers.empty()) {
            return nullptr;
        }
        u32 o = dice_.Pick(travellers);
        // One traveller in three is released from his force, and the others come back to it.
        if (dice_.Below(3) == 0) {
            ReleaseTravellingOfficer(o);
            return "release";
        }
        // Moves him while he is still travelling, so that a change of city in that status is
        // exercised as well before he returns to his ruler's city.
        MoveOfficerToCity(o, GetNeighbourCity(GetOfficerCity(o), 0));
        ReturnTravellingOfficer(o, GetForceRulerCity(GetOfficerForce(o)));
        return "return";
    }

    const char* Discover()
    {
        std::vector<u32> hidden = OfficersWith(QUERY_UNDISCOVERED);
        if (hidden.empty()) {
            return nullptr;
        }
        DiscoverOfficer(dice_.Pick(hidden));
        return "discover";
    }

    const char* Die()
    {
        std::vector<u32> officers = NonRulers();
        // Adds the other statuses, so death is tried for serving, free, undiscovered and
        // travelling officers. Rulers stay out, and no succession takes place.
        for (u32 o : OfficersWith(QUERY_FREE | QUERY_UNDISCOVERED | QUERY_TRAVELLING)) {
            officers.push_back(o);
        }
        if (officers.empty()) {
            return nullptr;
        }
        KillOfficer(dice_.Pick(officers));
        return "die";
    }

    const char* Found()
    {
        std::vector<u32> founders;
        for (u32 o : OfficersWith(QUERY_FREE)) {
            u32 city = GetOfficerCity(o);
            // A founder must be a free officer in a city nobody owns, and not a planted agent.
            if (IsCityUnowned(city) && !IsOfficerPlantedAgent(o)) {
                founders.push_back(o);
            }
        }
        u32 slot = 1;
        // The range test comes first, so no slot beyond MAX_FORCES is looked up. With every slot
        // in use the loop ends at MAX_FORCES + 1, which the test below takes as no room.
        while (slot <= MAX_FORCES && !IsForceSlotEmpty(slot)) {
            ++slot;
        }
        if (founders.empty() || slot > MAX_FORCES) {
            return nullptr;
        }
        u32 o = dice_.Pick(founders);
        u32 city = GetOfficerCity(o);
        // He leaves the city's free officers before he becomes ruler and joins its serving
        // officers last. Between these calls the world is not consistent; it is checked only after
        // the whole move.
        RemoveFreeOfficer(city, o);
        MakeOfficerRuler(slot, o);
        AddServingOfficer(city, o);
        return "found";
    }

    const char* Eliminate()
    {
        std::vector<u32> forces = LivingForces();
        // At least two forces remain afterwards, as many as ChangeSides needs.
        if (forces.size() < 3) {
            return nullptr;
        }
        u32 force = dice_.Pick(forces);
        // The ruler goes last, after his serving officers, and the force's slot is closed only
        // then. Travelling officers are not in this list, so they still belong to the force when
        // EliminateForce runs.
        for (u32 o : NonRulers(force)) {
            DismissOfficer(o, GetOfficerCity(o));
        }
        u32 ruler = GetForceRuler(force);
        DismissOfficer(ruler, GetOfficerCity(ruler));
        EliminateForce(force);
        return "eliminate";
    }

    const char* TakeEmptyCity()
    {
        std::vector<u32> officers = NonRulers();
        if (officers.empty()) {
            return nullptr;
        }
        u32 o = dice_.Pick(officers);
        std::vector<u32> targets = UnownedNeighbours(GetOfficerCity(o));
        if (targets.empty()) {
            return nullptr;
        }
        // Moving the officer in is the whole step; no separate ChangeCityOwner call is made.
        MoveOfficerToCity(o, dice_.Pick(targets));
        return "take city";
    }

    const char* AbandonEmptyCity()
    {
        std::vector<u32> empty;
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            // Owned, but with nobody serving there. No move here relocates the ruler of a living
            // force, so the city he serves in is not listed and the force keeps it.
            if (!IsCityUnowned(c) && GetCityFirstOfficer(c) == NO_OFFICER) {
                empty.push_back(c);
            }
        }
        if (empty.empty()) {
            return nullptr;
        }
        ChangeCityOwner(dice_.Pick(empty), 255);
        return "abandon city";
    }

    const char* MoveItemsAndAdvisors()
    {
        std::vector<u32> living = OfficersWith(QUERY_SERVING_AND_FREE | QUERY_TRAVELLING);
        if (living.empty()) {
            return nullptr;
        }
        u32 item = dice_.Below(ITEM_COUNT);
        // One time in four the item goes to nobody. Otherwise it may go to a ruler, a serving, a
        // free or a travelling officer.
        TransferItem(item, dice_.Below(4) == 0 ? NO_OFFICER : dice_.Pick(living));
        std::vector<u32> forces = LivingForces();
        if (!forces.empty()) {
            u32 force = dice_.Pick(forces);
            std::vector<u32> candidates = NonRulers(force);
            if (!candidates.empty()) {
                SetForceAdvisor(force, dice_.Pick(candidates));
            }
            u32 other = dice_.Pick(forces);
            // The second draw may repeat the first, and a force has no alliance with itself. The
            // months are 0 in one case of three, otherwise 1 to 12.
            if (other != force) {
                SetAllianceMonths(force, other, dice_.Below(3) == 0 ? 0 : 1 + dice_.Below(12));
            }
        }
        return "items and posts";
    }

    const char* Newcomer()
    {
        // A new officer needs the slot of a dead one, so deaths make room for newcomers over a
        // long run.
        if (FindDeadOfficerSlot() == NO_OFFICER) {
            return nullptr;
        }
        u32 city = 1 + dice_.Below(MAX_CITIES);
        OfficerSpec spec;
        // Gives 40 to 100. Soldiers below are 0, 4000 or 8000, and compatibility is 0 to 149.
        spec.intelligence = 40 + dice_.Below(61);
        spec.politics = 40 + dice_.Below(61);
        spec.soldiers = dice_.Below(3) * 4000;
        spec.training = dice_.Below(101);
        spec.morale = dice_.Below(101);
        spec.compatibility = dice_.Below(150);
        if (dice_.Below(2) == 0) {
            world_.AddUndiscoveredOfficer(city, spec);
        } else {
            std::vector<u32> forces = LivingForces();
            if (forces.empty()) {
                return nullptr;
            }
            u32 force = dice_.Pick(forces);
            world_.AddOfficer(force, dice_.Pick(CitiesOf(force)), spec);
        }
        return "newcomer";
    }

    WorldFixture& world_;
    Dice dice_;
};

// Returns void because ASSERT_TRUE leaves the function on failure. One broken seed ends its own
// run, and the caller goes on with the next.
void RunRandomMoves(u64 seed)
{
    WorldFixture world;
    for (u32 city : {1u, 11u, 24u, 33u, 41u}) {
        u32 force = world.AddForce(city, {.soldiers = 8000, .training = 70, .morale = 70});
        for (u32 i = 0; i < 6; ++i) {
            // Officers run from intelligence 70, politics 60 and no soldiers up to 95, 85 and
            // 10000.
            world.AddOfficer(force, city, {.intelligence = 70 + 5 * i, .politics = 60 + 5 * i, .soldiers = 2000 * i});
        }
    }
    // Visits cities 2, 5, 8 and so on. Of the five starting cities only 11 and 41 are among them,
    // so most of these free officers sit in unowned cities and can found forces.
    for (u32 city = 2; city <= MAX_CITIES; city += 3) {
        world.AddFreeOfficer(city);
        world.AddUndiscoveredOfficer(city);
    }
    ASSERT_TRUE(WorldInvariantsHold());

    MoveRunner runner(world, seed);
    std::map<std::string, u32> made;
    // About 285 tries fall to each of the 14 moves, and return and release share one of them.
    for (u32 step = 0; step < 4000; ++step) {
        const char* move = runner.Step();
        if (move == nullptr) {
            continue;
        }
        ++made[move];
        // Checked after every move made, so a failure names the very move that broke the world.
        // The step number includes steps on which nothing could be done.
        ASSERT_TRUE(WorldInvariantsHold()) << "seed " << seed << ", after move " << step << ": " << move;
    }
    for (const char* move : {"join", "change sides", "dismiss", "move", "travel", "return", "release", "discover",
                             "die", "found", "eliminate", "take city", "abandon city", "newcomer"}) {
        // Guards against a run that passes because some move was hardly ever possible. The keys
        // are strings, so names match by their text and a move never made counts 0.
        EXPECT_GE(made[move], 10u) << move;
    }
}

TEST(WorldMoves, RandomPersonnelMovesKeepTheWorldConsistent)
{
    for (u64 seed : {20240601ull, 7ull, 99ull}) {
        RunRandomMoves(seed);
    }
}

}  // namespace

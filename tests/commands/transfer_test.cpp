/*
 * Checks which cities a transfer may reach and what moving officers does to ownership, governors,
 * stamina, experience and command points. The small map in TransferWorld gives neighbours that are
 * own, unowned and foreign. Movers are passed as a list ended by NO_OFFICER.
 */
#include <vector>

#include <gtest/gtest.h>

#include "strategy/commands/transfer.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"

namespace {

std::vector<u32> Destinations(u32 city)
{
    // One slot more than there are cities; only the first n entries are copied out.
    u32 out[MAX_CITIES + 1];
    const u32 n = ListTransferDestinations(city, out);
    return std::vector<u32>(out, out + n);
}

// Cities 5 and 6 are ours and 8 another force's; 2 and 3 border 5, 7 and 9 border 6.
struct TransferWorld {
    WorldFixture world;
    u32 us = NO_FORCE, them = NO_FORCE;
    TransferWorld()
    {
        us = world.AddForce(5, OfficerSpec{});
        them = world.AddForce(8, OfficerSpec{});
        world.GiveCity(us, 6);
        SetForceCommandPoints(us, 3);
    }
};

TEST(Transfer, DestinationsAreOwnOrUnownedCitiesReachedThroughOwnCities)
{
    TransferWorld w;
    // 2 and 3 border city 5, while 7 and 9 are reached by way of our own city 6. City 8 is missing
    // because another force holds it.
    EXPECT_EQ(Destinations(5), (std::vector<u32>{2, 3, 6, 7, 9}));
    EXPECT_EQ(Destinations(8), (std::vector<u32>{17}));
}

TEST(Transfer, TwoOfficersTakeAnUnownedCityAndOneOfThemGovernsIt)
{
    TransferWorld w;
    const u32 a = w.world.AddOfficer(w.us, 5, OfficerSpec{});
    const u32 b = w.world.AddOfficer(w.us, 6, OfficerSpec{});
    // As the first officer in city 6, b governs it, so his departure forces a successor to be
    // chosen.
    ASSERT_TRUE(IsOfficerGovernor(b));
    const u32 stays = w.world.AddOfficer(w.us, 6, OfficerSpec{});
    const u32 movers[] = {a, b, NO_OFFICER};
    DoTransfer(9, movers);
    EXPECT_EQ(GetCityOwner(9), w.us);
    EXPECT_EQ(GetOfficerCity(a), 9u);
    EXPECT_EQ(GetOfficerCity(b), 9u);
    // Which of the two governs is left open; only that the city has a valid governor.
    EXPECT_TRUE(IsOfficerGovernor(GetCityGovernor(9)));
    EXPECT_EQ(GetCityGovernor(6), stays);  // the city its governor left has a new one
    for (u32 o : {a, b}) {
        EXPECT_TRUE(HasOfficerActed(o));
        EXPECT_EQ(GetOfficerStamina(o), 100u - TRANSFER_STAMINA);
        EXPECT_EQ(GetOfficerExperience(o), TRANSFER_EXPERIENCE);
    }
    // One point for the whole group, 3 - 1 = 2.
    EXPECT_EQ(GetForceCommandPoints(w.us), 2u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(Transfer, TheLastOfficerLeavingACityLeavesItWithoutGovernor)
{
    TransferWorld w;
    const u32 only = w.world.AddOfficer(w.us, 6, OfficerSpec{});
    const u32 movers[] = {only, NO_OFFICER};
    DoTransfer(5, movers);
    // Nobody is left to succeed him, but the city still stays ours.
    EXPECT_EQ(GetCityGovernor(6), NO_OFFICER);
    EXPECT_EQ(GetCityOwner(6), w.us);
    EXPECT_EQ(GetOfficerCity(only), 5u);
    EXPECT_TRUE(WorldInvariantsHold());
}

}  // namespace

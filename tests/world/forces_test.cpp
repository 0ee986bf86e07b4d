/*
 * Checks the forces of the game world: their stores and flags, relations, fame, advisors,
 * dissolution, elimination, saved records and annexation. The tests build forces with
 * WorldFixture, change them through the world functions and then look at both the force itself and
 * the cities, officers and other forces tied to it. Where a message or the end of the game is
 * expected, a headless harness runs the graphics and a DialogWatch records the dialogs. The
 * harness and the watch are set up before the call that may speak, or its lines would not be
 * recorded.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "support/free_messages.h"
#include "support/headless_harness.h"
#include "support/map_picture.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "support/dialog_watch.h"
#include "world/personnel.h"

namespace {

TEST(ForceAccessors, CapsAndFloors)
{
    WorldFixture world;
    u32 f = world.AddForce(1);
    // 2999950 + 100 would pass 3000000, so the sum is held at that cap.
    SetForceGold(f, 2999950);
    EXPECT_EQ(AddForceGold(f, 100), 3000000u);
    EXPECT_EQ(AddForceGold(f, 0xFFFFFFFFu), 3000000u);  // no wrap
    SetForceFood(f, 500);
    EXPECT_EQ(SubForceFood(f, 501), 0u);
    SetForceStoredFame(f, 990);
    EXPECT_EQ(AddForceFame(f, 20), 1000u);
    EXPECT_EQ(SubForceFame(f, 2000), 0u);
    SetForceCommandPoints(f, 1);
    EXPECT_EQ(SpendForceCommandPoints(f, 3), 0u);
    SetForceHostility(f, 2, 95);
    EXPECT_EQ(RaiseForceHostility(f, 2, 10), 100u);
    EXPECT_EQ(LowerForceHostility(f, 2, 150), 0u);
    // An item is a form of payment without a store, so both its amount and its cap read 0.
    EXPECT_EQ(GetForceStore(f, PAYMENT_ITEM), 0u);
    EXPECT_EQ(GetForceStoreCap(PAYMENT_FOOD), FORCE_STORE_CAP);
    EXPECT_EQ(GetForceStoreCap(PAYMENT_ITEM), 0u);
    SetJointOperationMonths(f, 1);
    EXPECT_EQ(CountDownJointOperation(f), 0u);
    // Counting down again at 0 stays at 0 and does not wrap.
    EXPECT_EQ(CountDownJointOperation(f), 0u);
    SetJointDevelopmentMonthsLeft(f, 63);
    EXPECT_EQ(GetJointDevelopmentMonthsLeft(f), 63u);
    EXPECT_EQ(IncrementForceWarsWon(f), 1u);
    EXPECT_EQ(IncrementForceWarsLost(f), 1u);
}

TEST(ForceAccessors, ArchEnemyFollowsHostility)
{
    WorldFixture world;
    SetForceHostility(3, 5, 85);
    EXPECT_EQ(GetForceArchEnemy(3), 5u);
    SetForceHostility(3, 6, 50);
    EXPECT_EQ(GetForceArchEnemy(3), 5u);
    SetForceHostility(3, 7, 25);
    // A low value toward one force clears the arch-enemy even when that force was not the one
    // recorded: 5 is dropped although hostility toward it is still 85. The entry follows the
    // latest high or low setting and is not a search for the maximum; the middling 50 above
    // changed nothing.
    EXPECT_EQ(GetForceArchEnemy(3), 255u);
    EXPECT_EQ(GetForceHostility(3, 5), 85u);
    SetForceHostility(3, 7, 80);
    EXPECT_EQ(GetForceArchEnemy(3), 7u);
}

TEST(ForceAccessors, TechnologiesAndFlags)
{
    WorldFixture world;
    ForceState* f = GetForceState(2);
    // With all bits on, ids 0 and 7 still read as absent, so the id range is checked and not just
    // a bit of the word.
    f->flags = 0xFFFF;
    EXPECT_FALSE(HasForceTechnology(2, 0));
    EXPECT_FALSE(HasForceTechnology(2, 7));
    for (u32 tech = TECH_CHARIOTS; tech <= TECH_CATAPULTS; ++tech) {
        EXPECT_TRUE(HasForceTechnology(2, tech));
    }
    f->flags = 0;
    GiveForceTechnology(2, TECH_ARMOUR);
    EXPECT_EQ(f->flags, 0x0080);
    SetJointDevelopmentTechnology(2, TECH_CATAPULTS);
    SetJointOperationPaymentKind(2, PAYMENT_ITEM);
    SetJointOperationMonths(2, 3);
    // Several fields share this word. The armour bit 0x0080 has survived the three setters after
    // it, so each wrote its own bits only.
    EXPECT_EQ(f->flags, 0x60A3);
    EXPECT_EQ(GetJointDevelopmentTechnology(2), TECH_CATAPULTS);
}

TEST(ForceRelations, AllianceIsSymmetricAidIsOneWay)
{
    WorldFixture world;
    world.Ally(2, 9, 7);
    EXPECT_EQ(GetAllianceMonths(9, 2), 7u);
    EXPECT_TRUE(AreForcesAllied(2, 9));
    EXPECT_EQ(GetAllianceMonths(255, 2), 0u);
    EXPECT_EQ(GetAllianceMonths(2, 255), 0u);
    MarkAidGiven(2, 9);
    // The result is the raw bit, 128, not 1; compare it with zero, not with 1.
    EXPECT_EQ(HasGivenAid(2, 9), 128u);
    EXPECT_EQ(HasGivenAid(9, 2), 0u);
    // Aid and alliance months are kept apart: marking the aid leaves the 7 months as they were.
    EXPECT_EQ(GetAllianceMonths(2, 9), 7u);
    ClearAidGiven(2, 9);
    EXPECT_EQ(HasGivenAid(2, 9), 0u);
    SetForcesBordering(4, 5, 7);
    EXPECT_EQ(AreForcesBordering(5, 4), 1u);
    // The pair 4, 5 sits at 21 * 4 + 5 = 89. The 7 passed in is stored as the single bit 0x40 and
    // reads back as 1.
    EXPECT_EQ(g_forceRelations[21 * 4 + 5], 0x40);
}

// The type-2 matrix is poisoned by hand: only a rebuild of the routes mends it.
TEST(ForceRelations, RoutesAreRebuiltOnlyWhenAnAllianceBeginsOrEnds)
{
    WorldFixture world;
    u32 a = world.AddForce(1);
    u32 b = world.AddForce(3);
    // A false distance between two cities that no route of these forces joins; it stays until the
    // matrix is computed again.
    auto poison = [] { SetCityDistance(1, 47, 9, DISTANCE_OWN_AND_ALLIED); };
    auto poisoned = [] { return GetCityDistance(1, 47, DISTANCE_OWN_AND_ALLIED) == 9; };
    poison();
    // From 0 to 2 months an alliance begins, so the routes are rebuilt and the false value
    // disappears.
    SetAllianceMonths(a, b, 2);
    EXPECT_FALSE(poisoned());
    poison();
    // From 2 to 1 the alliance goes on, the passable cities are the same, and no rebuild takes
    // place.
    SetAllianceMonths(a, b, 1);
    EXPECT_TRUE(poisoned());
    // From 1 to 0 the alliance ends, which closes routes and needs a rebuild. The second countdown
    // below finds 0 already and changes nothing.
    CountDownAlliance(a, b);
    EXPECT_FALSE(poisoned());
    poison();
    CountDownAlliance(a, b);
    EXPECT_TRUE(poisoned());
}

TEST(ForceFame, EffectiveFameCountsTheRulersCities)
{
    WorldFixture world;
    u32 f = world.AddForce(24);
    u32 ruler = GetForceRuler(f);
    for (u32 city : {23u, 25u, 26u}) {
        world.GiveCity(f, city);
    }
    for (u32 city : {23u, 24u, 25u, 26u}) {
        SetCityLoyalty(city, 80);
    }
    SetForceStoredFame(f, 500);
    // Seven tenths of the stored fame, 500 * 7 / 10 = 350, plus 20 from the four cities at loyalty
    // 80.
    EXPECT_EQ(GetForceFame(f), 370u);
    world.GiveItem(ruler, ITEM_SEAL);
    // The seal adds 100 while the ruler holds it. Without the cities 350 + 100 = 450 remains, and
    // without the seal 350.
    EXPECT_EQ(GetForceFame(f), 470u);
    // Away from his own cities no city counts.
    SetOfficerCity(ruler, 30);
    EXPECT_EQ(GetForceRulerCity(f), 255u);
    EXPECT_EQ(GetForceFame(f), 450u);
    TransferItem(ITEM_SEAL, NO_OFFICER);
    EXPECT_EQ(GetForceFame(f), 350u);
    SetForceStoredFame(f, 1000);
    world.GiveItem(ruler, ITEM_SEAL);
    // Even full stored fame gives 700 + 100 = 800, so the cap is not reached here.
    EXPECT_EQ(GetForceFame(f), 800u);
    EXPECT_LE(GetForceFame(f), FAME_CAP);
}

TEST(ForceFame, LowFameAndManyCitiesFloorAtZero)
{
    WorldFixture world;
    u32 f = world.AddForce(10);
    for (u32 city : {7u, 9u, 18u, 19u, 20u}) {
        world.GiveCity(f, city);
        SetCityLoyalty(city, 0);
    }
    SetCityLoyalty(10, 0);
    // Stored fame of 10 contributes just 7, and six cities at loyalty 0 take off more than that;
    // the sum has to stop at 0 instead of wrapping.
    SetForceStoredFame(f, 10);
    EXPECT_EQ(GetForceFame(f), 0u);
}

TEST(ForceAdvisor, AvailableAdvisorDependsOnDifficulty)
{
    WorldFixture world;
    u32 f = world.AddForce(11);
    u32 advisor = world.AddOfficer(f, 11);
    world.GiveCity(f, 12);
    SetForceAdvisor(f, advisor);
    SetDifficulty(1);
    EXPECT_EQ(GetAvailableForceAdvisor(f), advisor);
    // At difficulty 1 the advisor must be in the ruler's city, so a move from 11 to 12 makes him
    // unavailable. At difficulty 0 he can be asked from another city of the force.
    MoveOfficerToCity(advisor, 12);
    EXPECT_EQ(GetAvailableForceAdvisor(f), NO_OFFICER);
    SetDifficulty(0);
    EXPECT_EQ(GetAvailableForceAdvisor(f), advisor);
}

TEST(ForceLookups, RulerNameColoursAndTitleHolders)
{
    WorldFixture world;
    u32 f = world.AddForce(5, {.name = "王甲"});
    EXPECT_EQ(std::string(GetForceRulerName(f)), Utf8ToGbk("王甲"));
    EXPECT_EQ(std::string(GetForceRulerName(20)), Utf8ToGbk("－－－－"));  // an empty slot
    // Flag colours are stored from index 0, so force f uses entry f - 1.
    g_worldHeader.forceFlagColour[f - 1] = 12;
    EXPECT_EQ(GetForceColours(f)->oddRow[1], 0xAA);
    EXPECT_EQ(GetForceColours(255)->evenRow[0], 0xFF);
    // An index beyond the colour table falls back to the entry for no force. Comparing addresses
    // proves that this very entry is returned.
    g_worldHeader.forceFlagColour[f - 1] = 200;
    EXPECT_EQ(GetForceColours(f), &g_forceColours[NO_FORCE_COLOUR]);
    u32 o = world.AddOfficer(f, 5, {.soldiers = 3000});
    SetOfficerTitle(o, 17);
    EXPECT_EQ(FindForceOfficerWithTitle(f, 17), o);
    EXPECT_EQ(FindForceOfficerWithTitle(f, 18), NO_OFFICER);
    EXPECT_EQ(GetForceSoldiers(f), 3000u);
    // The ruler counts as an officer, but his own soldiers add nothing here, so the 3000 above are
    // all the added officer's.
    EXPECT_EQ(GetForceOfficerCount(f), 2u);
    EXPECT_TRUE(DoesForceBorderCity(f, 8));
    EXPECT_FALSE(DoesForceBorderCity(f, 9));
}

TEST(ForceCommands, NoCommandPointLeftTellsMessage18029)
{
    WorldFixture world;
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch watch;
    u32 f = world.AddForce(5);
    // One point left is enough: the check passes and no dialog appears. At 0 it fails and tells
    // the player.
    SetForceCommandPoints(f, 1);
    EXPECT_TRUE(CheckForceCommandPoints(f));
    EXPECT_TRUE(watch.Lines().empty());
    SetForceCommandPoints(f, 0);
    EXPECT_FALSE(CheckForceCommandPoints(f));
    EXPECT_EQ(watch.Utf8Lines(), std::vector<std::string>{"timed 本月已经没有可以下达的命令了。"});
}

TEST(ForceDissolution, JointDevelopmentEndsForThePartnerToo)
{
    WorldFixture world;
    u32 a = world.AddForce(1);
    u32 b = world.AddForce(3);
    GiveForceTechnology(a, TECH_CHARIOTS);
    GiveForceTechnology(b, TECH_ARMOUR);
    // The partnership is stored once on each side, so both records are filled, and both must be
    // cleared when one side ends it.
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
        SetJointDevelopmentPartner(self, other);
        SetJointDevelopmentTechnology(self, TECH_CATAPULTS);
        SetJointDevelopmentMonthsLeft(self, 5);
    }
    // b is the player's force, and its ruler is the one addressed in the message expected below.
    SetForcePlayerControlled(b);
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch watch;
    // Called for a alone: a loses its finished technology and b keeps its own, but the shared
    // project ends for both.
    EndForceTechnologiesAndJointDevelopment(a);
    EXPECT_FALSE(HasForceTechnology(a, TECH_CHARIOTS));
    EXPECT_TRUE(HasForceTechnology(b, TECH_ARMOUR));
    for (u32 f : {a, b}) {
        EXPECT_EQ(GetJointDevelopmentPartner(f), 255u);
        EXPECT_EQ(GetJointDevelopmentTechnology(f), 0u);
        EXPECT_EQ(GetJointDevelopmentMonthsLeft(f), 0u);
    }
    EXPECT_EQ(watch.Utf8Lines(), std::vector<std::string>{"timed " + GbkToUtf8(GetOfficerName(GetForceRuler(b))) +
                                                          "大人，与我们共同研发技术的势力已经覆灭，研发只好中止。"});
}

TEST(ForceDissolution, DissolveForceClearsTheSlotAndEveryTie)
{
    WorldFixture world;
    u32 f = world.AddForce(13);
    u32 g = world.AddForce(1);
    u32 h = world.AddForce(3);
    world.GiveCity(f, 14);
    u32 traveller = world.AddTravellingOfficer(f, 14);
    u32 agent = world.AddOfficer(g, 1);
    SetOfficerPlantedAgent(agent);
    // The agent serves g but is secretly tied to f, so dissolving f must reach into another
    // force's officers.
    SetOfficerSecretForce(agent, f);
    world.Ally(f, g, 5);
    world.Ally(f, h, 9);
    SetForceArchEnemy(g, f);
    // Hostility of 90 also records g as the arch-enemy of f, which is checked at the end of the
    // test.
    SetForceHostility(f, g, 90);
    SetJointOperationPartner(h, f);
    SetJointOperationTargetCity(h, 20);
    SetForcePlayerControlled(g);
    YearlyGoal goal = GetForceYearlyGoal(g);
    goal.kind = 5;
    goal.force = static_cast<i16>(f);
    SetForceYearlyGoal(g, goal);
    SetForceStoredFame(f, 432);
    SetForceGold(f, 999);
    // Created after the cities have owners; the check that follows proves a castle is drawn at 13,
    // so bare ground later is a real change.
    MapPictureFixture map;
    EXPECT_FALSE(MapPictureFixture::ShowsBareGround(13));

    DissolveForce(f);
    EXPECT_TRUE(IsForceSlotEmpty(f));
    EXPECT_EQ(GetForceFirstCity(f), 255u);
    EXPECT_EQ(GetForceGold(f), 0u);
    EXPECT_TRUE(IsCityUnowned(13));
    EXPECT_TRUE(IsCityUnowned(14));
    // Their castles are gone from the map picture.
    EXPECT_TRUE(MapPictureFixture::ShowsBareGround(13));
    EXPECT_TRUE(MapPictureFixture::ShowsBareGround(14));
    EXPECT_TRUE(IsOfficerFree(traveller));
    EXPECT_FALSE(IsOfficerPlantedAgent(agent));
    EXPECT_EQ(GetOfficerSecretForce(agent), 255u);
    EXPECT_FALSE(AreForcesAllied(f, g));
    EXPECT_FALSE(AreForcesAllied(f, h));
    EXPECT_EQ(GetForceArchEnemy(g), 255u);
    EXPECT_EQ(GetJointOperationPartner(h), 255u);
    // The goal aimed at f is not erased but marked void by a flag.
    EXPECT_EQ(GetForceYearlyGoal(g).flags & GOAL_FLAG_VOID, GOAL_FLAG_VOID);
    // Kept as they were: hostility, arch-enemy and stored fame of the slot.
    EXPECT_EQ(GetForceHostility(f, g), 90u);
    EXPECT_EQ(GetForceArchEnemy(f), g);
    EXPECT_EQ(GetForceStoredFame(f), 432u);
}

TEST(ForceElimination, ComputerForceGoesQuietly)
{
    WorldFixture world;
    u32 f = world.AddForce(13);
    world.AddForce(1);
    // Force 2 is the one just added. It is made the player's so that the game goes on after f is
    // gone; with no player's force left, elimination ends the game.
    SetForcePlayerControlled(2);
    DismissOfficer(GetForceRuler(f), 13);
    EXPECT_EQ(EliminateForce(f), 1u);
    EXPECT_EQ(GetForceCount(), 1u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(ForceElimination, TheLastForceEndsTheGameWithItsMessage)
{
    WorldFixture world;
    u32 f = world.AddForce(13);
    // The ruler is released first, so the force has nobody left when it is eliminated.
    DismissOfficer(GetForceRuler(f), 13);
    UseFreeSetMessages();
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch watch;
    // The harness catches the exit and checks its code, 1, so the test goes on and can read the
    // dialog shown before it.
    EXPECT_EXIT_CODE(harness, 1, EliminateForce(f));
    EXPECT_EQ(watch.Utf8Lines(), std::vector<std::string>{"confirm 全天下重享太平盛世。"});
}

TEST(ForceElimination, TheLastPersonsForceEndsTheGameWithoutMessage)
{
    WorldFixture world;
    u32 f = world.AddForce(13);
    // A computer's force survives, so it is the loss of the last player's force, not an empty
    // world, that ends the game here.
    world.AddForce(1);
    SetForcePlayerControlled(f);
    DismissOfficer(GetForceRuler(f), 13);
    HeadlessHarness harness;
    harness.StartGraphics();
    DialogWatch watch;
    EXPECT_EXIT_CODE(harness, 1, EliminateForce(f));
    // The player mark is already removed from the force by the time the game exits.
    EXPECT_FALSE(IsForcePlayerControlled(f));
    EXPECT_TRUE(watch.Utf8Lines().empty());
}

TEST(ForceRecords, ImageRoundTripsAndBadIdsReachScratch)
{
    WorldFixture world;
    u32 f = world.AddForce(13);
    SetForceGold(f, 0x01020304);
    YearlyGoal goal = GetForceYearlyGoal(f);
    goal.amount = 1234;
    SetForceYearlyGoal(f, goal);
    std::vector<u8> image(FORCE_TABLE_SIZE);
    ASSERT_TRUE(EncodeForceTable(image.data(), image.size()));
    // Gold is written low byte first: 0x01020304 gives 04 at byte 14 and 01 at byte 17.
    EXPECT_EQ(image[14], 0x04);
    EXPECT_EQ(image[17], 0x01);
    EXPECT_EQ(image[22], 13);
    EXPECT_EQ(image[53], 0xFF);  // goal kind -1
    EXPECT_EQ(image[61], 1234 & 0xFF);
    // A record takes 77 bytes, so byte 77 opens the second one. That is also why 76 bytes are
    // refused below as too few for one record.
    EXPECT_EQ(image[77], 0xFF);  // force 2's ruler: none
    ResetForces();
    ASSERT_TRUE(DecodeForceTable(image.data(), image.size()));
    EXPECT_EQ(GetForceGold(f), 0x01020304u);
    EXPECT_EQ(GetForceYearlyGoal(f).amount, 1234);
    EXPECT_FALSE(LoadForceRecords(image.data(), 76, 1, 1));
    // Two records starting at force 21 would need a force 22, which does not exist.
    EXPECT_FALSE(LoadForceRecords(image.data(), image.size(), 21, 2));

    world.AllowIdFaults();
    // Serves as a witness: writing through the bad ids 0 and 22 must not change the formation
    // data.
    u32 before = GetFormationAttack(12);
    SetForceGold(0, 5);
    GetForceState(22)->fame = 9;
    EXPECT_EQ(GetForceGold(0), 0u);
    EXPECT_EQ(GetFormationAttack(12), before);
    EXPECT_EQ(GetForceRuler(255), NO_OFFICER);
    EXPECT_EQ(GetForceAdvisor(255), NO_OFFICER);
}

}  // namespace

TEST(Annexation, TheSubmitterPassesWholeToTheReceiver)
{
    WorldFixture world;
    u32 receiver = world.AddForce(9);
    u32 submitter = world.AddForce(5, {.loyalty = 100, .compatibility = 60});
    u32 keen = world.AddOfficer(submitter, 5, {.loyalty = 90, .compatibility = 30});
    u32 distant = world.AddOfficer(submitter, 5, {.loyalty = 100, .compatibility = 75});
    u32 close = world.AddOfficer(submitter, 6, {.loyalty = 0, .compatibility = 0});
    u32 governor = world.AddOfficer(submitter, 6, {.loyalty = 50, .compatibility = 0});
    // Without this the officer added to city 6 first would head it, so finding this one in office
    // afterwards shows that annexation keeps the appointment.
    AppointCityGovernor(6, governor);
    u32 ruler = GetForceRuler(submitter);
    world.GiveItem(ruler, 3);
    SetForceHostility(submitter, receiver, 50);
    SetForceGold(receiver, 1000);
    SetForceFood(receiver, 2000);
    SetForceGold(submitter, 300);
    SetForceFood(submitter, 400);

    AnnexForce(receiver, submitter);

    EXPECT_TRUE(IsForceSlotEmpty(submitter));
    // The stores are added together: 1000 + 300 gold and 2000 + 400 food.
    EXPECT_EQ(GetForceGold(receiver), 1300u);
    EXPECT_EQ(GetForceFood(receiver), 2400u);
    EXPECT_EQ(GetItemOwner(3), GetForceRuler(receiver));
    for (u32 city : {5u, 6u}) {
        EXPECT_EQ(GetCityOwner(city), receiver) << city;
    }
    EXPECT_EQ(GetCityGovernor(6), governor);
    // Hostility 50, compatibility distances to the receiver's ruler (compatibility 0) as given:
    // the ruler 100 - 50 / 5 - 60 / 3, the others 110 - (distance / 3 + loyalty / 10 + 5), at most 100.
    const struct {
        u32 officer;
        u32 loyalty;
    } expected[] = {{ruler, 70}, {keen, 86}, {distant, 70}, {close, 100}, {governor, 100}};
    for (const auto& e : expected) {
        EXPECT_EQ(GetOfficerForce(e.officer), receiver) << e.officer;
        EXPECT_EQ(GetOfficerLoyalty(e.officer), e.loyalty) << e.officer;
    }
    EXPECT_TRUE(WorldInvariantsHold());
}

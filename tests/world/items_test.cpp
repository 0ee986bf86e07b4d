/*
 * Checks the fixed tables of items, formations and titles, and the rules that combine them with
 * officers and forces. Item ownership is kept twice, as an owner for each item and as a bit mask
 * for each officer, and the transfer tests make sure both sides change together. Formation values
 * come from the table and may be raised by a technology of the force, which the officer getters
 * reach through the officer's force. Tests that need officers or forces build a WorldFixture
 * before they touch them.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "support/world_fixture.h"
#include "support/world_invariants.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

TEST(ItemTable, KindsBonusesAndNames)
{
    u32 kinds = 0;
    // The kinds must split the 32 items without overlap: no mask shares a bit with those before
    // it, and together they fill the whole word.
    for (u32 mask : g_itemKindMasks) {
        EXPECT_EQ(kinds & mask, 0u);
        kinds |= mask;
    }
    EXPECT_EQ(kinds, 0xFFFFFFFFu);
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        // The shift binds tighter than the and, so this picks the bit of this item. A bonus or
        // divisor has to be nonzero exactly when the item's bit is in the matching mask.
        bool weapon = (ITEM_KIND_WEAPONS >> item & 1) != 0;
        EXPECT_EQ(GetItemWarBonus(item) != 0, weapon) << item;
        EXPECT_EQ(GetItemIntelligenceDivisor(item) != 0, (ITEM_INTELLIGENCE_ITEMS >> item & 1) != 0) << item;
        EXPECT_EQ(GetItemPoliticsDivisor(item) != 0, (ITEM_POLITICS_ITEMS >> item & 1) != 0) << item;
    }
    EXPECT_EQ(GetItemWarBonus(12), 12u);
    EXPECT_EQ(GetItemWarBonus(26), 5u);
    EXPECT_EQ(std::string(GetItemName(4)), Utf8ToGbk("遁甲天书三卷"));
    EXPECT_EQ(std::string(GetItemName(31)), Utf8ToGbk("玉玺"));
    EXPECT_EQ(GetItemInfo(40), GetItemInfo(31));  // out-of-range numbers read the last record
    EXPECT_EQ(GetItemKindMask(11), ITEM_KIND_MEDICAL_BOOKS);
    EXPECT_EQ(GetItemKindMask(29), ITEM_KIND_HORSES);
}

TEST(ItemBonuses, DivisorBonusesOfTheBestItem)
{
    WorldFixture world;
    u32 o = world.AddFreeOfficer(4, {.intelligence = 95});
    world.GiveItem(o, 0);
    // The bonus is (divisor + 99 - ability) / divisor in whole numbers. With divisor 3 and
    // intelligence 95 that is 7 / 3 = 2, and with 100 it is 2 / 3 = 0.
    EXPECT_EQ(CalcItemIntelligenceBonus(o, 0), 2u);
    EXPECT_EQ(GetBestIntelligenceItemBonus(o), 2u);
    // An item without a divisor has to give 0 before the division is reached.
    EXPECT_EQ(CalcItemIntelligenceBonus(o, 12), 0u);  // no divisor
    SetOfficerIntelligence(o, 100);
    EXPECT_EQ(GetBestIntelligenceItemBonus(o), 0u);
    // A weapon alone gives no intelligence bonus even when a book's divisor would.
    u32 p = world.AddFreeOfficer(4, {.intelligence = 10, .politics = 10});
    world.GiveItem(p, 14);
    EXPECT_EQ(GetBestIntelligenceItemBonus(p), 0u);
    EXPECT_EQ(GetBestPoliticsItemBonus(p), 0u);
    EXPECT_EQ(GetBestWeaponWarBonus(p), 10u);
    EXPECT_TRUE(OwnsWeaponItem(p));
    EXPECT_TRUE(OwnsItemOfSameKind(p, 20));
    EXPECT_FALSE(OwnsHorse(p));
}

TEST(ItemOwners, TransfersKeepOwnersAndBitsInStep)
{
    WorldFixture world;
    u32 a = world.AddFreeOfficer(2);
    u32 b = world.AddFreeOfficer(2);
    // Giving an unowned item to nobody is allowed and leaves it unowned.
    TransferItem(5, NO_OFFICER);
    EXPECT_EQ(GetItemOwner(5), NO_OFFICER);
    TransferItem(5, a);
    TransferItem(31, a);
    TransferItem(20, a);
    EXPECT_TRUE(IsItemOwnedBy(a, 5));
    // A transfer takes the item's bit from the old owner as well as setting it for the new one.
    TransferItem(5, b);
    EXPECT_EQ(GetItemOwner(5), b);
    EXPECT_EQ(GetOfficerItemMask(a) & (1u << 5), 0u);
    EXPECT_NE(GetOfficerItemMask(b) & (1u << 5), 0u);
    TransferItem(5, NO_OFFICER);
    EXPECT_EQ(GetItemOwner(5), NO_OFFICER);
    EXPECT_EQ(GetOfficerItemMask(b), 0u);

    // The extra element holds the end mark 255 when an officer owns everything.
    u32 list[ITEM_COUNT + 1];
    // Without the last argument item 31 is left out. The list runs in item order, so 20 comes
    // before 31 although 31 was given first.
    EXPECT_EQ(ListOfficerItems(a, list, false), 1u);
    EXPECT_EQ(list[0], 20u);
    EXPECT_EQ(list[1], 255u);
    EXPECT_EQ(ListOfficerItems(a, list, true), 2u);
    EXPECT_EQ(list[1], 31u);
    // A null list just counts.
    EXPECT_EQ(ListOfficerItems(a, nullptr, true), 2u);

    // Moving everything includes item 31, so both items arrive.
    TransferAllItems(a, b);
    EXPECT_EQ(ListOfficerItems(b, nullptr, true), 2u);
    TakeAllItemsFromOfficer(b);
    EXPECT_EQ(GetOfficerItemMask(b), 0u);
    EXPECT_TRUE(WorldInvariantsHold());
}

TEST(ItemOwners, TableImageRoundTrips)
{
    WorldFixture world;
    u32 a = world.AddFreeOfficer(2);
    world.GiveItem(a, 7);
    std::vector<u8> image(ITEM_OWNER_TABLE_SIZE);
    ASSERT_TRUE(EncodeItemOwners(image.data(), image.size()));
    // Each owner takes two bytes, low byte first, so item 7 lies at byte 14. An unowned item is
    // stored with 0xFF in its low byte.
    EXPECT_EQ(image[14], a);
    EXPECT_EQ(image[15], 0);
    EXPECT_EQ(image[0], 0xFF);
    // Clearing the owners first shows that the decode itself brings item 7 back.
    ResetItemOwners();
    ASSERT_TRUE(DecodeItemOwners(image.data(), image.size()));
    EXPECT_EQ(GetItemOwner(7), a);
    EXPECT_FALSE(DecodeItemOwners(image.data(), 63));
    u8 two[4] = {3, 0, 4, 0};
    // Loads two owners starting at item 30. Starting at 31, as below, would run past the last item
    // and is refused.
    ASSERT_TRUE(LoadItemOwners(two, sizeof(two), 30, 2));
    EXPECT_EQ(GetItemOwner(30), 3u);
    EXPECT_EQ(GetItemOwner(31), 4u);
    EXPECT_FALSE(LoadItemOwners(two, sizeof(two), 31, 2));
}

TEST(FormationTable, ValuesAsTheGettersGiveThem)
{
    struct Row {
        u32 move, attack, defence, bowAttack, bowDefence, range, terrain;
    };
    // Rows follow the formation numbers and hold the values without any technology.
    const Row rows[FORMATION_COUNT] = {
        {1, 1, 1, 1, 1, 2, 0},     {24, 10, 6, 2, 2, 2, 0}, {14, 4, 8, 8, 12, 2, 1},  {10, 8, 8, 10, 10, 2, 0},
        {12, 6, 10, 14, 4, 2, 0},  {16, 16, 4, 6, 2, 2, 0}, {10, 12, 10, 6, 6, 2, 0}, {16, 16, 4, 4, 4, 2, 1},
        {10, 4, 12, 10, 10, 2, 1}, {24, 10, 6, 4, 2, 2, 1}, {10, 2, 16, 2, 16, 3, 0}, {13, 2, 8, 16, 12, 3, 0},
        {16, 12, 10, 6, 10, 2, 2},
    };
    for (u32 n = 0; n < FORMATION_COUNT; ++n) {
        const Row& r = rows[n];
        EXPECT_EQ(GetFormationMovePoints(n), r.move) << n;
        EXPECT_EQ(GetFormationAttack(n), r.attack) << n;
        EXPECT_EQ(GetFormationDefence(n), r.defence) << n;
        EXPECT_EQ(GetFormationBowAttack(n), r.bowAttack) << n;
        EXPECT_EQ(GetFormationBowDefence(n), r.bowDefence) << n;
        EXPECT_EQ(GetFormationRange(n), r.range) << n;
        EXPECT_EQ(GetFormationTerrainType(n), r.terrain) << n;
    }
    // The raw word keeps 4 in bits 8 to 11 for this formation, while its range getter gives 2 and
    // its terrain getter 1. Read the values through the getters.
    EXPECT_EQ(g_formations[2].rangeAndTerrain >> 8 & 15, 4);
    // A number past the end reads the last formation, 12.
    EXPECT_EQ(GetFormationAttack(200), GetFormationAttack(12));
}

TEST(FormationTable, NamesAndFullNames)
{
    EXPECT_EQ(std::string(GetFormationName(1)), Utf8ToGbk("锥行"));
    // Names differ from the values here: a number past the end gives an empty name, not the last
    // one.
    EXPECT_EQ(std::string(GetFormationName(13)), "");
    EXPECT_EQ(std::string(GetFormationFullName(1)), Utf8ToGbk("锥行阵"));
    EXPECT_EQ(std::string(GetFormationFullName(0)), Utf8ToGbk("无阵"));
    EXPECT_EQ(std::string(GetFormationFullName(12)), Utf8ToGbk("水阵"));
    // Names are returned in 13 rotating buffers. This call and the twelve below use each once, so
    // a caller must copy a name it wants to keep for longer.
    const char* first = GetFormationName(3);
    for (u32 i = 0; i < 12; ++i) {
        GetFormationName(4);
    }
    EXPECT_EQ(std::string(first), Utf8ToGbk("箕形"));
    GetFormationName(5);
    EXPECT_EQ(std::string(first), Utf8ToGbk("鱼鳞"));  // the fourteenth reuses the first buffer
}

TEST(FormationValues, TechnologiesOfTheForce)
{
    WorldFixture world;
    u32 force = world.AddForce(9);
    u32 ruler = GetForceRuler(force);
    // Formation 10 has bow attack 2 until the force owns catapults, which lift it to 16.
    EXPECT_EQ(CalcForceFormationBowAttack(10, force), 2u);
    GiveForceTechnology(force, TECH_CATAPULTS);
    EXPECT_EQ(CalcForceFormationBowAttack(10, force), 16u);
    EXPECT_EQ(GetOfficerFormationBowAttack(10, ruler), 16u);
    // Force 255 stands for no force, so the table value comes back.
    EXPECT_EQ(CalcForceFormationBowAttack(10, 255), 2u);
    GiveForceTechnology(force, TECH_CROSSBOWS);
    // Crossbows raise two values of formation 2: range from 2 to 3 and bow attack from 8 to 15.
    EXPECT_EQ(CalcForceFormationRange(2, force), 3u);
    EXPECT_EQ(CalcForceFormationBowAttack(2, force), 15u);
    GiveForceTechnology(force, TECH_TOWER_SHIPS);
    EXPECT_EQ(GetOfficerFormationAttack(12, ruler), 15u);
    EXPECT_EQ(GetOfficerFormationDefence(12, ruler), 14u);
    EXPECT_EQ(GetOfficerFormationBowDefence(12, ruler), 14u);
    EXPECT_EQ(GetOfficerFormationAttack(1, ruler), 10u);  // heavy cavalry not owned
}

TEST(FormationValues, TheTechnologyThatStrengthensEachFormation)
{
    const u32 expected[FORMATION_COUNT] = {
        0, TECH_HEAVY_CAVALRY, TECH_CROSSBOWS, 0, 0, 0, 0, TECH_CHARIOTS, 0, TECH_ARMOUR, TECH_CATAPULTS,
        0, TECH_TOWER_SHIPS};
    for (u32 formation = 0; formation < FORMATION_COUNT; ++formation) {
        EXPECT_EQ(GetFormationTechnology(formation), expected[formation]) << "formation " << formation;
    }
    // The number just past the table has no technology and gives 0.
    EXPECT_EQ(GetFormationTechnology(FORMATION_COUNT), 0u);
}

TEST(FormationLearning, PicksAnUnknownFormationOfTheTeacher)
{
    WorldFixture world;
    u32 teacher = world.AddFreeOfficer(1);
    u32 learner = world.AddFreeOfficer(1);
    for (u32 n : {3u, 9u, 12u}) {
        TeachOfficerFormation(teacher, n);
    }
    TeachOfficerFormation(learner, 3);
    std::set<u32> picked;
    // Several seeds are tried because the pick is random. Formation 3 is already known to the
    // learner, which leaves 9 and 12, and the set shows that both turn up.
    for (i32 seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        u32 withWater = PickFormationToLearn(learner, teacher, false);
        EXPECT_TRUE(withWater == 9 || withWater == 12) << withWater;
        picked.insert(withWater);
        // The last argument excludes formation 12, so 9 is the sole choice whatever the seed.
        EXPECT_EQ(PickFormationToLearn(learner, teacher, true), 9u);
    }
    EXPECT_EQ(picked.size(), 2u);
    TeachOfficerFormation(learner, 9);
    // With 9 learned as well, nothing is left to teach and the answer is 255.
    EXPECT_EQ(PickFormationToLearn(learner, teacher, true), 255u);
    u32 list[FORMATION_COUNT + 1];
    // Three formations were taught but four are listed, since formation 0 counts as known without
    // teaching.
    EXPECT_EQ(ListKnownFormations(teacher, list), 4u);
    EXPECT_EQ(list[0], 0u);
    EXPECT_EQ(list[4], 255u);
}

TEST(TitleTable, FameMaximumSoldiersAndNames)
{
    struct Case {
        u32 title;
        u32 fame;
        u32 soldiers;
    };
    // Title 255 means no title: it needs the same fame as title 54 but allows 200 fewer soldiers.
    for (const Case& c : {Case{0, 10000, 20000}, Case{3, 8500, 18800}, Case{38, 3500, 14800}, Case{52, 600, 12400},
                          Case{54, 300, 12200}, Case{255, 300, 12000}}) {
        EXPECT_EQ(GetTitleRequiredFame(c.title), c.fame) << c.title;
        EXPECT_EQ(GetTitleMaxSoldiers(c.title), c.soldiers) << c.title;
    }
    // Required fame may stay level but must not rise as the title number grows.
    for (u32 t = 1; t < TITLE_COUNT; ++t) {
        EXPECT_LE(GetTitleRequiredFame(t), GetTitleRequiredFame(t - 1)) << t;
    }
    EXPECT_EQ(std::string(GetTitleName(0)), Utf8ToGbk("大将军"));
    EXPECT_EQ(std::string(GetTitleName(24)), Utf8ToGbk("龙骧将军"));
    EXPECT_EQ(std::string(GetTitleName(55)), "");
    EXPECT_EQ(std::string(GetTitleNameOrDash(255)), Utf8ToGbk("－－－－"));
    EXPECT_EQ(std::string(GetTitleStem(50)), Utf8ToGbk("安国"));
}

}  // namespace

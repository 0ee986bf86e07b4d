/*
 * Checks the officer records and the accessors built on them. A record has three parts, state,
 * profile and extra, and a block image stores the parts one after another with the officers in id
 * order inside each. The tests write through setters or raw bytes and read through getters, many
 * of which do more than return a field: they add item bonuses, apply injuries, pick a default or
 * answer for ids that have no record. Officer ids run from 1 to 400, and 0xFFFF stands for no
 * officer. WorldFixture gives each test its starting world.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "support/world_fixture.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

// A state record, a profile and an extra record written byte by byte.
std::vector<u8> HandMadeOfficerBlock()
{
    // The parts take 31, 38 and 7 bytes. Numbers wider than a byte are stored low byte first, so
    // 0x10, 0x27 is fame 10000. Most fields have different values, so that a getter reading the
    // wrong place fails.
    std::vector<u8> b = {
        // OfficerState
        0x02,
        0x00,
        0xFF,
        0xFF,
        0x10,
        0x27,
        0x60,
        0xEA,
        0x20,
        0x4E,
        0x82,
        0x14,
        95,
        88,
        77,
        66,
        55,
        44,
        12,
        99,
        5,
        3,
        0x85,
        0x01,
        0x00,
        0x00,
        0x80,
        0x08,
        0x00,
        0x00,
        0x40,
        // OfficerProfile: name, compatibility, birth, kin, plan, six skills, person, parent, traits, formations
        'A',
        'B',
        'C',
        'D',
        'E',
        'F',
        'G',
        'H',
        'I',
        'J',
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        149,
        60,
        7,
        15,
        1,
        2,
        3,
        4,
        5,
        31,
        0xF4,
        0x01,
        0xFF,
        0xFF,
        0x35,
        0x4A,
        0x89,
        0x00,
        // OfficerExtra
        4,
        9,
        64,
        30,
        12,
        0x11,
        0x78,
    };
    return b;
}

TEST(OfficerRecords, BlockImageReadsEveryFieldAndWritesItBack)
{
    WorldFixture world;
    std::vector<u8> image = HandMadeOfficerBlock();
    // One officer with its extra record takes 31 + 38 + 7 = 76 bytes.
    ASSERT_EQ(image.size(), GetOfficerBlockSize(1, true));
    ASSERT_TRUE(DecodeOfficerBlock(image.data(), image.size(), 400, 1, true));
    EXPECT_EQ(GetOfficerState(400)->prevOfficer, 2);
    EXPECT_EQ(GetOfficerFame(400), 10000u);
    EXPECT_EQ(GetOfficerExperience(400), 60000u);
    EXPECT_EQ(GetOfficerSoldiers(400), 20000u);
    EXPECT_EQ(GetOfficerStatus(400), OFFICER_STATUS_ORDINARY);
    EXPECT_TRUE(IsOfficerGovernor(400));
    EXPECT_TRUE(HasOfficerActed(400));
    EXPECT_EQ(GetOfficerLearnedSkillCount(400), 2u);
    EXPECT_EQ(GetOfficerBaseWar(400), 95u);
    EXPECT_EQ(GetOfficerTitle(400), 12u);
    EXPECT_EQ(GetOfficerCity(400), 5u);
    EXPECT_EQ(GetOfficerForce(400), 3u);
    EXPECT_EQ(GetOfficerCharacter(400), 2u);
    EXPECT_TRUE(HasOfficerManagerDuty(400, MANAGER_DOMESTIC));
    // The four bytes 01 00 00 80 make this mask, which has the bits of items 0 and 31.
    EXPECT_EQ(GetOfficerItemMask(400), 0x80000001u);
    EXPECT_EQ(GetOfficerSkillMask(400), 0x40000008u);
    EXPECT_EQ(GetOfficerCompatibility(400), 149u);
    EXPECT_EQ(GetOfficerSkillPlan(400), 15u);
    EXPECT_EQ(GetOfficerPlannedSkill(400, 5), 31u);
    EXPECT_EQ(GetOfficerPersonId(400), 500u);
    EXPECT_EQ(GetOfficerParentId(400), 0xFFFFu);
    // Faithfulness and ambition share the byte 0x35, the low digit giving 5 and the high digit 3.
    EXPECT_EQ(GetOfficerFaithfulness(400), 5u);
    EXPECT_EQ(GetOfficerAmbition(400), 3u);
    EXPECT_EQ(GetOfficerCalmness(400), 2u);
    EXPECT_EQ(GetOfficerBravery(400), 1u);
    EXPECT_TRUE(IsOfficerFemale(400));
    EXPECT_EQ(GetOfficerKnownFormations(400), 0x89u);
    EXPECT_EQ(GetOfficerSecretForce(400), 4u);
    EXPECT_EQ(GetOfficerFormerForce(400), 9u);
    EXPECT_EQ(GetOfficerStamina(400), 64u);
    EXPECT_EQ(GetOfficerBattleUnit(400), 30u);
    EXPECT_EQ(GetOfficerInjury(400), 1u);
    EXPECT_EQ(GetOfficerAgentMonths(400), 1u);
    // Travel months are packed with other values: bits 3 to 6 of 0x78 give 15.
    EXPECT_EQ(GetOfficerTravelMonths(400), 15u);
    // The file's name runs on past eight bytes without an end: it is cut.
    EXPECT_STREQ(GetOfficerName(400), "ABCDEFGH");

    std::vector<u8> written(image.size());
    ASSERT_TRUE(EncodeOfficerBlock(400, 1, true, written.data(), written.size()));
    // All ten letters of the name come back here, so the cut to eight bytes happens in the name
    // getter and not in the stored record.
    EXPECT_EQ(written, image);

    // Out of range and short buffers change nothing.
    EXPECT_FALSE(DecodeOfficerBlock(image.data(), image.size() - 1, 400, 1, true));
    // Id 401 is one past the last officer, and the id 0 used next is one before the first.
    EXPECT_FALSE(DecodeOfficerBlock(image.data(), image.size(), 401, 1, true));
    EXPECT_FALSE(CopyOfficersFromBlock(image.data(), image.size(), 0, 1));
    // Officers 293 to 401 would be needed, one too many. The stated size is ample, so the refusal
    // comes from the range.
    EXPECT_FALSE(EncodeOfficerBlock(293, 109, false, written.data(), 1u << 20));
}

TEST(OfficerRecords, RegisteredOfficerBlockIsSixThousandNineHundredBytes)
{
    WorldFixture world;
    // A hundred officers without extras take 100 * (31 + 38) bytes.
    EXPECT_EQ(GetOfficerBlockSize(100, false), 6900u);
    std::vector<u8> file(6900);
    ASSERT_TRUE(EncodeOfficerBlock(293, 100, false, file.data(), file.size()));
    // The block starts at officer 293, so index 99 is officer 392. Fame begins at byte 4 of a
    // state record.
    file[31 * 99 + 4] = 0x34;  // fame of officer 392
    // The profiles begin after all hundred states, at 100 * 31 = 3100, and the name is the first
    // field of a profile.
    file[3100 + 38 * 99 + 0] = 'Z';
    ASSERT_TRUE(DecodeOfficerBlock(file.data(), file.size(), 293, 100, false));
    EXPECT_EQ(GetOfficerFame(392), 0x34u);
    EXPECT_EQ(GetOfficerName(392)[0], 'Z');
    EXPECT_EQ(GetOfficerStamina(392), 100u);  // extras untouched

    u8 state[OFFICER_STATE_SIZE];
    u8 profile[OFFICER_PROFILE_SIZE];
    CopyOfficerOut(392, state, profile);
    // Copies the state and profile of officer 392 over those of officer 7, so the contents do not
    // depend on the id.
    CopyOfficerIn(state, profile, 7);
    EXPECT_EQ(GetOfficerFame(7), 0x34u);
    EXPECT_EQ(GetOfficerName(7)[0], 'Z');
}

TEST(OfficerAccessors, AddersCapAndSubtractorsFloor)
{
    WorldFixture world;
    const u32 o = 1;
    struct Case {
        void (*set)(u32, u32);
        u32 (*change)(u32, u32);
        u32 from;
        u32 n;
        u32 expected;
    };
    // Adders stop at the field's maximum, 10000 for fame, 60000 for experience and 100 for the
    // others, and subtractors stop at 0. The amounts are unsigned, so taking 6 from 5 must not
    // wrap round.
    const Case cases[] = {
        {SetOfficerFame, AddOfficerFame, 9990, 50, 10000},
        {SetOfficerExperience, AddOfficerExperience, 59999, 5, 60000},
        {SetOfficerWar, AddOfficerWar, 98, 5, 100},
        {SetOfficerIntelligence, AddOfficerIntelligence, 40, 5, 45},
        {SetOfficerPolitics, AddOfficerPolitics, 99, 1, 100},
        {SetOfficerCharisma, AddOfficerCharisma, 100, 9, 100},
        {SetOfficerTraining, AddOfficerTraining, 90, 20, 100},
        {SetOfficerTraining, SubOfficerTraining, 10, 20, 0},
        {SetOfficerMorale, AddOfficerMorale, 99, 2, 100},
        {SetOfficerMorale, SubOfficerMorale, 30, 10, 20},
        {SetOfficerLoyalty, AddOfficerLoyalty, 95, 10, 100},
        {SetOfficerLoyalty, SubOfficerLoyalty, 10, 15, 0},
        {SetOfficerStamina, AddOfficerStamina, 70, 40, 100},
        {SetOfficerStamina, SubOfficerStamina, 5, 6, 0},
    };
    for (const Case& c : cases) {
        c.set(o, c.from);
        // The change functions return the new value, which saves callers a second read.
        EXPECT_EQ(c.change(o, c.n), c.expected) << "from " << c.from << " by " << c.n;
    }
    SetOfficerLearnedSkillCount(o, 6);
    // These counters have their own limits: skills and agent months stay at 6, and travel months
    // stay at 0.
    EXPECT_EQ(IncOfficerLearnedSkillCount(o), 6u);
    SetOfficerAgentMonths(o, 6);
    EXPECT_EQ(IncOfficerAgentMonths(o), 6u);
    SetOfficerTravelMonths(o, 0);
    EXPECT_EQ(DecOfficerTravelMonths(o), 0u);
}

TEST(OfficerAccessors, SoldierMeansAreWeightedEvenAtTheCap)
{
    WorldFixture world;
    const u32 o = 1;
    SetOfficerSoldiers(o, 1000);
    SetOfficerTraining(o, 50);
    SetOfficerMorale(o, 60);
    // Equal numbers of old and new soldiers give the plain averages: (50 + 100) / 2 = 75 training
    // and (60 + 80) / 2 = 70 morale.
    EXPECT_EQ(AddOfficerSoldiers(o, 1000, 100, 80), 2000u);
    EXPECT_EQ(GetOfficerTraining(o), 75u);
    EXPECT_EQ(GetOfficerMorale(o), 70u);

    SetOfficerSoldiers(o, 19500);
    SetOfficerTraining(o, 40);
    EXPECT_EQ(AddOfficerSoldiers(o, 1000, 100, 0), 20000u);
    // The weights use all 1000 newcomers although only 500 fit under the limit of 20000, so 880000
    // / 20500 gives 42.
    EXPECT_EQ(GetOfficerTraining(o), (40u * 19500 + 100u * 1000) / 20500);

    // Removing more soldiers than there are leaves none, and training and morale drop to 0 with
    // them.
    EXPECT_EQ(RemoveOfficerSoldiers(o, 25000), 0u);
    EXPECT_EQ(GetOfficerTraining(o), 0u);
    EXPECT_EQ(GetOfficerMorale(o), 0u);
}

TEST(OfficerAccessors, EffectiveAbilities)
{
    WorldFixture world;
    const u32 o = 1;
    struct WarCase {
        u32 war;
        u32 injury;
        u32 expected;
    };
    // Each point of injury costs 4 war and the result does not fall below 1: 30 - 28 = 2, 20 - 28
    // is raised to 1, and 80 - 12 = 68.
    for (const WarCase& c : {WarCase{30, 7, 2}, WarCase{20, 7, 1}, WarCase{80, 0, 80}, WarCase{80, 3, 68}}) {
        SetOfficerWar(o, c.war);
        SetOfficerInjury(o, c.injury);
        EXPECT_EQ(GetOfficerInjuredWar(o), c.expected) << c.war << " with " << c.injury;
    }
    SetOfficerInjury(o, 0);
    SetOfficerWar(o, 90);
    GiveItemToOfficer(o, 12);  // +12
    GiveItemToOfficer(o, 25);  // +5
    // Only the larger bonus counts, 90 + 12 and not 90 + 17, and the result may pass 100.
    EXPECT_EQ(GetOfficerWar(o), 102u);

    SetOfficerIntelligence(o, 50);
    EXPECT_EQ(GetOfficerIntelligence(o), 50u);  // no intelligence item yet
    GiveItemToOfficer(o, 0);  // divisor 3
    // The bonus is (3 + 99 - 50) / 3 = 17. At 100 it shrinks to 0, so the item cannot push
    // intelligence past 100.
    EXPECT_EQ(GetOfficerIntelligence(o), 67u);
    SetOfficerIntelligence(o, 100);
    EXPECT_EQ(GetOfficerIntelligence(o), 100u);

    SetOfficerPolitics(o, 61);
    GiveItemToOfficer(o, 9);  // divisor 3: (3 + 99 - 61) / 3 = 13
    GiveItemToOfficer(o, 6);  // divisor 5: 43 / 5 = 8
    // The better of the two bonuses is added: 61 + 13 = 74.
    EXPECT_EQ(GetOfficerPolitics(o), 74u);

    SetOfficerCharisma(o, 20);
    EXPECT_EQ(GetOfficerCharisma(o), 20u);
    GiveItemToOfficer(o, ITEM_SEAL);
    // This item sets charisma straight to 100 instead of adding to it.
    EXPECT_EQ(GetOfficerCharisma(o), 100u);

    SetOfficerInjury(o, 2);
    // While an injury lasts the getter answers 0, whatever stamina is stored. The 50 set below
    // stays hidden for the same reason.
    EXPECT_EQ(GetOfficerStamina(o), 0u);
    SetOfficerStamina(o, 50);
    EXPECT_EQ(DecOfficerInjury(o), 1u);
    EXPECT_EQ(GetOfficerStamina(o), 0u);  // months remain
}

TEST(OfficerAccessors, ManagerDutyIndex)
{
    WorldFixture world;
    u32 force = world.AddForce(3);
    u32 ruler = GetForceRuler(force);
    SetOfficerManagerDuties(ruler, 0);
    // Without duties a ruler gets index 6, and an ordinary officer gets 5 below.
    EXPECT_EQ(GetOfficerManagerDutyIndex(ruler), 6u);
    u32 o = world.AddOfficer(force, 3);
    SetOfficerCharacter(o, 3);
    SetOfficerManagerDuties(o, 0);
    EXPECT_EQ(GetOfficerManagerDutyIndex(o), 5u);
    SetOfficerManagerDuties(o, MANAGER_PLOT | MANAGER_SPECIAL);
    // The plot duty decides the index here. The special duty alone does not count, so removing the
    // plot duty leads back to 5.
    EXPECT_EQ(GetOfficerManagerDutyIndex(o), 3u);
    // Changing duties must leave the character as it was.
    EXPECT_EQ(GetOfficerCharacter(o), 3u);
    RemoveOfficerManagerDuties(o, MANAGER_PLOT);
    EXPECT_EQ(GetOfficerManagerDutyIndex(o), 5u);
}

TEST(OfficerPairs, CompatibilityDistanceOnTheCircle)
{
    WorldFixture world;
    struct Case {
        u32 a;
        u32 b;
        u32 expected;
    };
    // The circle has 150 steps and the shorter way round counts. From 10 to 140 it is 150 - 130 =
    // 20, and no distance exceeds 75.
    for (const Case& c : {Case{10, 140, 20}, Case{0, 75, 75}, Case{0, 76, 74}, Case{149, 0, 1}, Case{33, 33, 0}}) {
        SetOfficerCompatibility(1, c.a);
        SetOfficerCompatibility(2, c.b);
        EXPECT_EQ(GetCompatibilityDistance(1, 2), c.expected) << c.a << " and " << c.b;
        EXPECT_EQ(GetCompatibilityDistance(2, 1), c.expected);
    }
}

TEST(OfficerPairs, KinshipAndTheBloodRelationSwitch)
{
    WorldFixture world;
    SetYear(200);
    // Birth is stored as years after 100, and the birth year counts as age one: 200 - 60 - 99 =
    // 41.
    SetOfficerBirth(1, 60);  // age 41
    SetOfficerBirth(2, 80);  // age 21
    SetOfficerBirth(3, 82);
    // Parent ids refer to person ids, not officer ids, so officer 1 becomes the parent of 2 and 3
    // through the number 70.
    GetOfficerProfile(1)->personId = 70;
    SetOfficerParentId(2, 70);
    SetOfficerParentId(3, 70);
    SetOfficerKinGroup(1, 4);
    SetOfficerKinGroup(2, 4);
    // The elder is the one with the smaller birth value. An officer compared with itself is
    // returned as it is.
    EXPECT_EQ(GetElderOfficer(2, 1), 1u);
    EXPECT_EQ(GetElderOfficer(2, 2), 2u);
    // Kinsmen share a kin group, which officer 3 was not given. Siblings share a parent id, and
    // the parent test works in either order.
    EXPECT_TRUE(AreKinsmen(1, 2));
    EXPECT_FALSE(AreKinsmen(1, 3));
    EXPECT_TRUE(AreSiblings(2, 3));
    EXPECT_TRUE(AreParentAndChild(2, 1));
    EXPECT_TRUE(AreParentAndChild(1, 2));
    EXPECT_FALSE(AreParentAndChild(2, 3));
    // Setting this flag switches blood relations off, so all three tests answer false even for
    // pairs that matched above. The positive checks therefore have to come first.
    SetSetupFlags(SETUP_BLOOD_RELATIONS);
    for (u32 a : {1u, 2u, 3u}) {
        for (u32 b : {1u, 2u, 3u}) {
            EXPECT_FALSE(AreKinsmen(a, b));
            EXPECT_FALSE(AreSiblings(a, b));
            EXPECT_FALSE(AreParentAndChild(a, b));
        }
    }
}

TEST(OfficerAccessors, FormationIsChosenOnFirstUse)
{
    WorldFixture world;
    TeachOfficerFormation(1, 3);
    TeachOfficerFormation(1, 7);
    // 255 means no formation chosen yet.
    SetOfficerFormation(1, 255);
    // Reading has a side effect: the getter takes 3 from the known formations and stores it in the
    // extra record, as the next check shows.
    EXPECT_EQ(GetOfficerFormation(1), 3u);
    EXPECT_EQ(GetOfficerExtra(1)->formation, 3);
    EXPECT_EQ(GetOfficerFormationTerrain(1), TERRAIN_FLAT);
    SetOfficerFormation(2, 255);
    // An officer who was taught nothing falls back to formation 0.
    EXPECT_EQ(GetOfficerFormation(2), 0u);
}

TEST(OfficerAttributes, ReadByIndex)
{
    WorldFixture world;
    u32 force = world.AddForce(7, {.war = 88, .fame = 1234, .birth = 40});
    u32 ruler = GetForceRuler(force);
    SetForceEmperorTitle(force);
    SetOfficerStamina(ruler, 77);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_STATUS), OFFICER_STATUS_RULER);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_STAMINA), 77u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_WAR), 88u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_FAME), 1234u);
    // The fixture's year is 190, so birth 40 gives age 51.
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_AGE), 190u - 40 - 99);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_GOVERNOR), 1u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_MALE), 1u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_EMPEROR), 1u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_CITY), 7u);
    EXPECT_EQ(GetOfficerAttribute(ruler, OFFICER_ATTRIBUTE_FORCE), force);
    // Indexes past the last attribute give 0 instead of reading elsewhere.
    EXPECT_EQ(GetOfficerAttribute(ruler, 26), 0u);
    EXPECT_EQ(GetOfficerAttribute(ruler, 1000), 0u);
}

TEST(OfficerNames, RotatingBuffersAndSpecialPersons)
{
    WorldFixture world;
    world.AddFreeOfficer(1, {.name = "甲一"});
    const char* first = GetOfficerName(1);
    EXPECT_EQ(std::string(first), Utf8ToGbk("甲一"));
    // Names rotate through ten buffers. The first call and these nine use each once, so the
    // pointer is still good after the loop.
    for (u32 i = 0; i < 9; ++i) {
        GetOfficerName(401);
    }
    EXPECT_EQ(std::string(first), Utf8ToGbk("甲一"));
    GetOfficerName(414);  // the eleventh call reuses the first buffer
    EXPECT_EQ(std::string(first), Utf8ToGbk("投石车"));

    // Ids 401 to 414 have names although they have no officer record.
    EXPECT_EQ(std::string(GetOfficerName(401)), Utf8ToGbk("穹尊"));
    EXPECT_EQ(std::string(GetOfficerName(0)), "");
    // Outside the special persons there is no name to read.
    EXPECT_EQ(std::string(GetOfficerName(415)), "");
    EXPECT_EQ(std::string(GetOfficerName(0xFFFF)), "");
    EXPECT_EQ(std::string(GetOfficerNameOrDash(0xFFFF)), Utf8ToGbk("－－－－"));

    // The field is eight bytes wide and a Chinese character takes two in GBK. Two characters leave
    // two spaces on each side, three leave one, and no officer gives eight spaces.
    EXPECT_EQ(std::string(GetOfficerNameCentred(1)), "  " + Utf8ToGbk("甲一") + "  ");
    EXPECT_EQ(std::string(GetOfficerNameCentred(0xFFFF)), "        ");
    world.AddFreeOfficer(1, {.name = "甲乙丙"});
    EXPECT_EQ(std::string(GetOfficerNameCentred(2)), " " + Utf8ToGbk("甲乙丙") + " ");
    EXPECT_EQ(std::string(GetBlankNameField()), "");
    EXPECT_EQ(std::string(GetSkillName(SKILL_MOUNTED_ARCHERY)), Utf8ToGbk("骑射"));
}

TEST(OfficerNames, PersonIdsOfSpecialPersons)
{
    WorldFixture world;
    struct Case {
        u32 id;
        u32 expected;
    };
    // In these cases ids from 401 to 408 map to the id plus 99, so 401 gives 500. From 409 on
    // there is no person id, as for 0 and the none id.
    for (const Case& c : {Case{401, 500}, Case{403, 502}, Case{406, 505}, Case{408, 507}, Case{409, 0xFFFF},
                          Case{414, 0xFFFF}, Case{0xFFFF, 0xFFFF}, Case{0, 0xFFFF}}) {
        EXPECT_EQ(GetOfficerPersonId(c.id), c.expected) << c.id;
    }
}

TEST(OfficerRecords, BadIdsReachAScratchRecord)
{
    WorldFixture world;
    // This test uses bad ids on purpose, so faults must be allowed before the first one.
    world.AllowIdFaults();
    SetOfficerFame(400, 321);
    // Faults are compared with this starting count, since the counter belongs to the class and not
    // to one fixture.
    u32 faults = WorldFixture::IdFaultCount();
    SetOfficerFame(0, 999);
    SetOfficerFame(401, 999);
    GetOfficerState(0xFFFE)->soldiers = 5;
    EXPECT_EQ(GetOfficerFame(400), 321u);
    // The writes of 999 above do not show, so the scratch record is cleared between uses and a bad
    // id cannot pass data to a later one.
    EXPECT_EQ(GetOfficerFame(0), 0u);  // the scratch record reads as zeros
    EXPECT_EQ(GetOfficerSoldiers(777), 0u);
    // Five bad accesses were made: ids 0, 401 and 0xFFFE for writing, then 0 and 777 for reading.
    EXPECT_EQ(WorldFixture::IdFaultCount(), faults + 5);
    // The none id has its own answers where the game asks with it.
    EXPECT_EQ(GetOfficerCity(0xFFFF), 255u);
    EXPECT_EQ(GetOfficerForce(0xFFFF), 255u);
    EXPECT_EQ(GetOfficerSecretForce(0xFFFF), 255u);
    EXPECT_EQ(GetOfficerBattleUnit(0xFFFF), 255u);
    EXPECT_EQ(GetOfficerRuler(0xFFFF), 0xFFFFu);
    // The count has not moved, so asking with the none id is no fault in these getters.
    EXPECT_EQ(WorldFixture::IdFaultCount(), faults + 5);
}

}  // namespace

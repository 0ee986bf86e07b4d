// The registration editor's rules without a screen: slots, NBDATA.HN, deletion and families,
// blood relations, the ability rolls, finishing an edit and the name palette's codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/gbk_text.h"
#include "platform/files.h"
#include "setup/new_game.h"
#include "setup/registration.h"
#include "setup/registration_screens.h"
#include "support/temp_dirs.h"
#include "world/officers.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/world.h"

namespace {

// The helpers and tests name slots by their distance from this officer, so slot 3 is officer S +
// 3.
constexpr u32 S = FIRST_REGISTERED_OFFICER;

// The defaults describe an officer without family. Parents are given by face and not by officer
// number, because that is how a profile's parentId refers to them.
struct Slot {
    u32 face;
    u32 age;
    u32 kin = 0;
    u32 parentFace = NO_PERSON;
    u32 compatibility = 0;
};

class RegistrationRules : public ::testing::Test {
protected:
    // Read when the fixture is built, before SetUp seeds the generator. Tests that call SetUp
    // again for a fresh case do not disturb it, so TearDown still gives back the state from before
    // the test.
    i32 savedSeed_ = g_randomSeed;
    // The random state is given back, so that later tests draw as they would without these.
    void TearDown() override { SeedRandom(savedSeed_); }
    void SetUp() override
    {
        ResetWorld();
        ResetRegistration();
        SeedRandom(1234);
        // The ordinary status differs from the DEAD one that saving writes to the file, so the
        // save tests can tell whether the world's own statuses were left alone.
        for (u32 o = S; o <= MAX_OFFICERS; ++o) SetOfficerStatus(o, OFFICER_STATUS_ORDINARY);
    }
    // Slot S + i in use with the given face, age and family.
    static void Make(u32 i, const Slot& s)
    {
        const u32 o = S + i;
        // Any charisma above 0 puts the slot in use. Setting it back to 0 frees the slot but
        // leaves the rest of the record, face and family number included, in place.
        SetOfficerCharisma(o, 50);
        OfficerProfile& p = *GetOfficerProfile(o);
        p.personId = static_cast<u16>(s.face);
        p.birth = static_cast<u8>(REGISTRATION_BIRTH_BASE - s.age);
        p.kinGroup = static_cast<u8>(s.kin);
        p.parentId = static_cast<u16>(s.parentFace);
        p.compatibility = static_cast<u8>(s.compatibility);
        std::snprintf(p.name, sizeof p.name, "o%u", i);
    }
    static const OfficerProfile& P(u32 i) { return *GetOfficerProfile(S + i); }
    // Editing slot i as the modify button would.
    static void Edit(u32 i)
    {
        // The editor's state is global, so what an earlier edit left there is cleared before the
        // new officer is loaded.
        g_editorFields = OfficerEditorFields{};
        g_previousParent = NO_OFFICER;
        LoadRegisteredOfficerIntoEditor(S + i);
    }
    // The family rules every edit and deletion keeps, over the slots in use.
    static void ExpectFamiliesSound()
    {
        for (u32 a = S; a <= LAST_REGISTERED_OFFICER; ++a) {
            if (!IsRegistrationSlotInUse(a)) continue;
            const OfficerProfile& pa = *GetOfficerProfile(a);
            // The parent is looked for by face among the registered officers. A face that belongs
            // to nobody there gives NO_OFFICER and does not count as a relative.
            const u32 parent = FindRegisteredOfficerByFace(pa.parentId);
            bool relatives = parent != NO_OFFICER;
            for (u32 b = S; b <= LAST_REGISTERED_OFFICER; ++b) {
                if (b == a || !IsRegistrationSlotInUse(b)) continue;
                const OfficerProfile& pb = *GetOfficerProfile(b);
                relatives = relatives || pb.parentId == pa.personId;
                if (pa.kinGroup != 0 && pa.kinGroup == pb.kinGroup) {
                    EXPECT_EQ(pa.compatibility, pb.compatibility)
                        << "family " << int(pa.kinGroup) << ": " << a << ", " << b;
                }
            }
            if (parent != NO_OFFICER) {
                EXPECT_EQ(pa.kinGroup, GetOfficerProfile(parent)->kinGroup) << a << " and his parent";
            }
            // An officer has a family number exactly when his parent or a child of his is in use.
            // A sibling alone is not enough: if a parent of two is deleted, a childless son must
            // end with 0 although his brother remains.
            EXPECT_EQ(pa.kinGroup != 0, relatives) << "officer " << a;
        }
    }
};

TEST_F(RegistrationRules, SlotsAreFreeAtCharismaZeroAndAFullTableHasNoFreeSlot)
{
    EXPECT_EQ(FindFreeRegistrationSlot(), S);
    Make(0, {600, 30});
    // Slot 1 is left empty between two used ones, so the search must return the gap and not the
    // slot after the last officer.
    Make(2, {601, 30});
    EXPECT_EQ(FindFreeRegistrationSlot(), S + 1);
    EXPECT_EQ(CountRegisteredOfficers(), 2u);
    // One entry more than there are records, for the NO_OFFICER that ends the list even when the
    // table is full.
    u32 list[REGISTERED_OFFICER_RECORDS + 1];
    EXPECT_EQ(ListRegisteredOfficers(list), 2u);
    EXPECT_EQ(list[1], S + 2);
    EXPECT_EQ(list[2], NO_OFFICER);
    for (u32 i = 0; i < REGISTERED_OFFICER_RECORDS; ++i) Make(i, {600 + i, 30});
    EXPECT_EQ(FindFreeRegistrationSlot(), NO_REGISTRATION_SLOT);
    EXPECT_FALSE(StartNewRegistration());
    EXPECT_EQ(g_isNewRegistration, 0u) << "a refused registration starts nothing";
}

TEST_F(RegistrationRules, SaveWritesTheWholeFileWithStatusSevenAndReadsBack)
{
    ScopedGameDirs dirs;
    Make(0, {600, 30, 0, NO_PERSON, 77});
    Make(5, {601, 40});
    ASSERT_TRUE(SaveRegisteredOfficers());
    const std::vector<u8> bytes = ReadTestFile(dirs.UserPath("NBDATA.HN"));
    // 3100 bytes of states followed by 100 profiles of 38 bytes make 6900. The file has this size
    // although just two slots are in use.
    ASSERT_EQ(bytes.size(), 6900u);
    for (u32 i = 0; i < REGISTERED_OFFICER_RECORDS; ++i) {
        // Byte 10 of each state holds the status among other bits, hence the mask. Empty slots are
        // checked as well as used ones.
        EXPECT_EQ(bytes[i * OFFICER_STATE_SIZE + 10] & STATE_STATUS_MASK, OFFICER_STATUS_DEAD) << "record " << i;
    }
    for (u32 o = S; o <= MAX_OFFICERS; ++o) EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_ORDINARY) << o;
    EXPECT_EQ(bytes[3100 + 30] | bytes[3100 + 31] << 8, 600) << "the first profile's face, little-endian";

    // One change is made to a state and one to a profile, so loading has to restore both halves of
    // the file to pass.
    SetOfficerCharisma(S, 0);
    GetOfficerProfile(S + 5)->compatibility = 3;
    ASSERT_TRUE(LoadRegisteredOfficers());
    EXPECT_EQ(GetOfficerBaseCharisma(S), 50u);
    EXPECT_EQ(P(0).compatibility, 77);
    EXPECT_EQ(P(5).compatibility, 0);
}

TEST_F(RegistrationRules, AFailedSaveLeavesTheOldFileAndSaysSo)
{
    ScopedGameDirs dirs;
    Make(0, {600, 30});
    ASSERT_TRUE(SaveRegisteredOfficers());
    const std::vector<u8> before = ReadTestFile(dirs.UserPath("NBDATA.HN"));
    // A second officer makes the new contents differ from the saved file. Otherwise a save that
    // wrongly went through could not be told from one that left the file alone.
    Make(1, {601, 30});
    for (SaveWriteStage stage : {SAVE_WRITE_CREATE, SAVE_WRITE_DATA, SAVE_WRITE_RENAME}) {
        // The hook's lambda captures nothing, so the stage to refuse has to be static for it to be
        // seen inside. It is assigned separately because a static's initialiser would run just for
        // the first stage.
        static SaveWriteStage refused;
        refused = stage;
        SetSaveWriteFaultHook([](SaveWriteStage s) { return s != refused; });
        EXPECT_FALSE(SaveRegisteredOfficers()) << "stage " << stage;
        SetSaveWriteFaultHook(nullptr);
        EXPECT_EQ(ReadTestFile(dirs.UserPath("NBDATA.HN")), before) << "stage " << stage;
        EXPECT_EQ(GetOfficerStatus(S + 1), OFFICER_STATUS_ORDINARY);
    }
}

TEST_F(RegistrationRules, DeletionKeepsFamiliesSoundAndFreesTheFace)
{
    // Slot 0 a parent with no parent; 1 and 2 his children; 3 a grandchild under 1.
    struct Case {
        const char* what;
        std::vector<u32> deleted;
        u32 parentKinAfter;  // 0: no family left
    };
    // Without child 1, the parent still has child 2 and keeps 101, while grandchild 3 loses his
    // only relative. Without both children the parent is alone and drops to 0. Without the parent,
    // 1 and 3 remain a family and 2 is left alone.
    const Case cases[] = {
        {"one of two children", {1}, 101},
        {"both children at once", {1, 2}, 0},
        {"the parent", {0}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Make(0, {600, 49, 101, NO_PERSON, 9});
        Make(1, {601, 30, 101, 600, 9});
        Make(2, {602, 28, 101, 600, 9});
        Make(3, {603, 10, 101, 601, 9});
        // Make writes the records directly and does not count them, so the number is set by hand
        // for the deletion to lower.
        g_registeredCount = 4;
        std::vector<u32> ids;
        for (u32 i : c.deleted) ids.push_back(S + i);
        DeleteRegisteredOfficerRecords(ids.data(), static_cast<u32>(ids.size()));
        EXPECT_EQ(g_registeredCount, 4 - ids.size()) << c.what;
        EXPECT_EQ(g_registrationModified, 1u);
        for (u32 o : ids) {
            EXPECT_FALSE(IsRegistrationSlotInUse(o)) << c.what;
            // Faces were given as 600 plus the slot, so the face of a deleted officer follows from
            // his number: S + 2 had 602.
            EXPECT_EQ(FindRegisteredOfficerByFace(600 + o - S), NO_OFFICER) << c.what << ": a freed face is nobody's";
        }
        // In the last case the parent himself is deleted, so his family number is not looked at.
        if (IsRegistrationSlotInUse(S)) {
            EXPECT_EQ(P(0).kinGroup, c.parentKinAfter) << c.what;
        }
        ExpectFamiliesSound();
    }
    // The only child of a parent without parent: the parent's family ends.
    SetUp();
    Make(0, {600, 49, 101, NO_PERSON, 9});
    Make(1, {601, 30, 101, 600, 9});
    const u32 child = S + 1;
    DeleteRegisteredOfficerRecords(&child, 1);
    EXPECT_EQ(P(0).kinGroup, 0);
    // The freed slot taken again may choose the face without a clash.
    EXPECT_EQ(FindFreeRegistrationSlot(), S + 1);
}

TEST_F(RegistrationRules, FamilyNumbersHeldOnlyByFreedSlotsAreGivenOutAgain)
{
    Make(0, {600, 40, 101});
    Make(1, {601, 20, 102});
    EXPECT_EQ(NewKinGroup(), 103u);
    // The freed record still holds 101. NewKinGroup must pass over slots not in use, or the next
    // number would be 103 again.
    SetOfficerCharisma(S, 0);
    EXPECT_EQ(NewKinGroup(), 101u);
    // Every slot holds a different number from FIRST_KIN_GROUP upwards, which uses up the whole
    // range.
    for (u32 i = 0; i < REGISTERED_OFFICER_RECORDS; ++i) Make(i, {600 + i, 30, FIRST_KIN_GROUP + i});
    EXPECT_EQ(NewKinGroup(), NO_KIN_GROUP_LEFT);
}

TEST_F(RegistrationRules, CandidatesFollowTheSixteenYearRuleAndAFullParentIsLeftOut)
{
    Make(0, {600, 36});
    Make(1, {601, 35});
    Make(2, {602, 4});
    Make(3, {603, 5});
    Make(4, {604, 2, 0, 777});  // somebody else's child
    g_currentRegisteredOfficer = S + 9;
    // At 20 a parent must be at least 36 and a child at most 4. Slot 0 at 36 and slot 2 at 4 just
    // qualify, while slots 1 and 3 miss by one year. Slot 4 is young enough but already names
    // another parent.
    g_editAge = 20;
    g_editFace = 650;
    ClearEditedRelations(false);
    ASSERT_TRUE(BuildRelativeCandidates(false));
    EXPECT_EQ(g_officerIdList[0], S);
    EXPECT_EQ(g_officerIdList[1], NO_OFFICER);
    g_editChildren[0] = S + 2;
    ASSERT_TRUE(BuildRelativeCandidates(true));
    EXPECT_EQ(g_officerIdList[0], S + 2);
    EXPECT_EQ(g_officerIdList[1], NO_OFFICER);
    EXPECT_TRUE(TestOfficerExtraFlags(S + 2, EXTRA_FLAG_LIST_SELECTED)) << "present children open marked";

    // Slot 0 with five children of his own is full.
    GetOfficerProfile(S)->kinGroup = 101;
    for (u32 i = 10; i < 15; ++i) Make(i, {700 + i, 10, 101, 600});
    EXPECT_FALSE(BuildRelativeCandidates(false));
    g_profileTemplate.parentId = 600;  // one of the five is the officer being edited
    // Freeing slot 14 leaves four stored children. The edited officer, whose template names face
    // 600, is the fifth, so the parent is still full.
    SetOfficerCharisma(S + 14, 0);
    EXPECT_FALSE(BuildRelativeCandidates(false));
}

TEST_F(RegistrationRules, EditsOfRelationsKeepFamiliesSound)
{
    // A family: 0 the head, 1 his child; 2 a loner elder, 3 a young loner, 4 a young loner.
    auto fixture = [this] {
        SetUp();
        Make(0, {600, 49, 101, NO_PERSON, 5});
        Make(1, {601, 30, 101, 600, 5});
        Make(2, {602, 48, 0, NO_PERSON, 40});
        Make(3, {603, 5, 0, NO_PERSON, 60});
        Make(4, {604, 6, 0, NO_PERSON, 70});
    };
    // The order matters: ApplyRelations settles the edited officer's family in the template, and
    // copying the template into his slot afterwards makes it part of the table. The family check
    // reads the table, so it must come last.
    auto finish = [] {
        ApplyRelations();
        g_profileTemplate.personId = static_cast<u16>(g_editFace);
        *GetOfficerProfile(g_currentRegisteredOfficer) = g_profileTemplate;
        ExpectFamiliesSound();
    };

    // A parent who has a family brings it all in, with one compatibility.
    fixture();
    Edit(3);
    SetEditedParent(S + 1);
    finish();
    // The parent is stored as face 601 although he was chosen as officer S + 1. The family number
    // must also reach slot 0, the grandfather, who was not touched in this edit.
    EXPECT_EQ(P(3).parentId, 601);
    EXPECT_NE(P(3).kinGroup, 0);
    EXPECT_EQ(P(0).kinGroup, P(3).kinGroup);

    // Children chosen by an elder loner take his face as parent.
    fixture();
    Edit(2);
    g_editorFields.childrenChanged = 1;
    const u32 kids[] = {S + 3, S + 4};
    SetEditedChildren(kids, 2);
    finish();
    EXPECT_EQ(P(3).parentId, 602);
    EXPECT_EQ(P(4).parentId, 602);

    // Cutting the only child of a head without parent: both without family.
    fixture();
    Edit(0);
    ASSERT_EQ(g_editChildren[0], S + 1);
    const u32 only = S + 1;
    CutEditedChildren(&only, 1);
    g_editorFields.childrenChanged = 1;
    finish();
    EXPECT_EQ(P(0).kinGroup, 0);
    EXPECT_EQ(P(1).kinGroup, 0);
    EXPECT_EQ(P(1).parentId, NO_PERSON);

    // A child whose only relative was his parent, cut off: no family, no parent.
    fixture();
    Edit(1);
    // Loading the officer must have found his parent by face. Without this check the cut below
    // could pass with nothing to cut.
    ASSERT_EQ(g_editParent, S);
    CutEditedParent();
    finish();
    EXPECT_EQ(P(1).kinGroup, 0);
    EXPECT_EQ(P(1).parentId, NO_PERSON);
    EXPECT_EQ(P(0).kinGroup, 0) << "the former parent has nobody left";

    // A change of age after agreeing to leave the family dissolves it at finishing.
    fixture();
    Edit(0);
    g_editorFields.formerKinGroup = P(0).kinGroup;
    CutFromFamily();
    finish();
    EXPECT_EQ(P(0).kinGroup, 0);
    EXPECT_EQ(P(1).kinGroup, 0);
    EXPECT_EQ(P(1).parentId, NO_PERSON);

    // Children chosen in this edit and cut again before finishing keep their own families.
    fixture();
    Edit(2);
    SetEditedChildren(kids, 2);
    GetOfficerProfile(S + 3)->parentId = NO_PERSON;
    CutEditedChildren(&kids[0], 1);
    // The remaining child moves to the front, so the list stays without gaps up to NO_OFFICER.
    // Slot 3 was never stored as a child of slot 2, so he is not noted as dropped and finishing
    // has no reason to touch his family.
    EXPECT_EQ(g_editChildren[0], S + 4);
    EXPECT_EQ(g_editChildren[1], NO_OFFICER);
    EXPECT_EQ(g_droppedChildren[0], NO_OFFICER);
}

TEST_F(RegistrationRules, ModifyFindsTheParentAndTheChildren)
{
    Make(0, {600, 49, 101, NO_PERSON, 5});
    Make(1, {601, 30, 101, 600, 5});
    Make(2, {602, 10, 101, 601, 5});
    Make(3, {603, 9, 101, 601, 5});
    // The name field holds two-byte characters from byte 0 and the Latin name from byte 9. Two
    // characters take 4 bytes, five zeros fill up to byte 9, and ABC with its ending zero makes
    // 13. The zeros inside are why the length is given and no string function is used.
    std::memcpy(GetOfficerProfile(S + 1)->name, "\xB0\xA1\xB0\xA2\0\0\0\0\0ABC\0", 13);
    Edit(1);
    EXPECT_EQ(g_editParent, S);
    EXPECT_EQ(g_editChildren[0], S + 2);
    EXPECT_EQ(g_editChildren[1], S + 3);
    EXPECT_EQ(g_editChildren[2], NO_OFFICER);
    EXPECT_EQ(g_editAge, 30u);
    EXPECT_EQ(g_editFace, 601u);
    // The first byte of a character becomes the high half of its code, so B0 A1 in the name reads
    // as 0xB0A1.
    EXPECT_EQ(g_nameCodes[0], 0xB0A1u);
    EXPECT_EQ(g_nameCodes[1], 0xB0A2u);
    EXPECT_EQ(g_nameCodes[2], 0u);
    EXPECT_EQ(g_savedNameCodes[1], 0xB0A2u);
    EXPECT_EQ(std::string(g_latinName, 3), "ABC");
}

TEST_F(RegistrationRules, TheTypeFollowsCalmnessAgainstBravery)
{
    struct Case {
        u32 calmness, bravery, type;
    };
    // The difference decides: calmness 7 above bravery gives a strategist and bravery 2 above
    // calmness a hero, while a difference of one either way stays all-round.
    for (const Case& c : {Case{7, 0, OFFICER_TYPE_STRATEGIST}, Case{3, 4, OFFICER_TYPE_ALLROUND},
                          Case{0, 2, OFFICER_TYPE_HERO}, Case{4, 3, OFFICER_TYPE_ALLROUND}}) {
        // Calmness starts at bit 8 and bravery at bit 11. For 3 and 4 that is 768 + 8192 = 8960.
        g_profileTemplate.traits = static_cast<u16>(c.calmness << 8 | c.bravery << 11);
        DetermineOfficerType();
        EXPECT_EQ(g_officerType, c.type) << c.calmness << " " << c.bravery;
    }
}

TEST_F(RegistrationRules, RollsStayInTheirRanges)
{
    struct Range {
        u32 low, high;
    };
    // Rows follow the officer type's number, columns the index in g_editAbilities. Both ends of a
    // range are allowed values.
    const Range ranges[3][5] = {
        {{30, 70}, {35, 75}, {30, 70}, {25, 65}, {40, 60}},
        {{20, 40}, {40, 80}, {40, 80}, {30, 70}, {40, 60}},
        {{60, 80}, {30, 70}, {20, 40}, {30, 70}, {40, 60}},
    };
    for (u8 type = 0; type < 3; ++type) {
        g_officerType = type;
        for (int n = 0; n < 300; ++n) {
            RollInitialAbilities();
            // Rolled along with the abilities to show that the cap bonuses leave them, and the
            // copy kept in g_previousRoll, unchanged.
            RollCapBonuses();
            for (u32 i = 0; i < 5; ++i) {
                EXPECT_GE(g_editAbilities[i], ranges[type][i].low);
                EXPECT_LE(g_editAbilities[i], ranges[type][i].high);
                EXPECT_EQ(g_previousRoll[i], g_editAbilities[i]);
            }
        }
    }
}

TEST_F(RegistrationRules, TheLuckyStreak)
{
    // The chance in percent by the length of the streak, starting at 1. It falls to 10 at the
    // fifth and stays there for the sixth. With no streak it is 1.
    const u32 chances[] = {80, 60, 40, 20, 10, 10};
    g_editorFields.streakOn = 0;
    EXPECT_EQ(GetLuckyChance(), 1u);
    g_editorFields.streakOn = 1;
    for (u32 count = 1; count <= 6; ++count) {
        g_editorFields.streakCount = count;
        EXPECT_EQ(GetLuckyChance(), chances[count - 1]) << count;
    }

    // A seed whose first draw fails (or passes) a chance of the given percent.
    auto seedFor = [](u32 percent, bool pass, i32 from = 1) {
        for (i32 seed = from;; ++seed) {
            SeedRandom(seed);
            if (RollChance(percent) == pass) {
                SeedRandom(seed);
                return;
            }
        }
    };
    // A hero's failed lucky roll (war comes first) clears the streak before anything else.
    g_officerType = OFFICER_TYPE_HERO;
    for (int n = 0; n < 20; ++n) {
        g_editorFields = {1, 3};
        std::fill(std::begin(g_previousRoll), std::end(g_previousRoll), 0u);
        // Each round starts its search 1000 seeds further on, at 1, 1001, 2001 and so forth, to
        // try different later draws after the failed one. The chance is computed before any
        // reseeding, from the streak of 3 set above.
        seedFor(GetLuckyChance(), false, 1 + 1000 * n);
        RerollAbilities();
        EXPECT_EQ(g_editorFields.streakOn, 0u);
        EXPECT_EQ(g_editorFields.streakCount, 0u);
        EXPECT_GE(g_editAbilities[EDIT_BONUS], 40u) << "the normal range, no streak penalty";
        EXPECT_GE(g_editAbilities[2], 20u);
    }
    // The eighth lucky roll in a row: everything 100, no points left, the streak over.
    g_editorFields = {1, 7};
    seedFor(GetLuckyChance(), true);
    RerollAbilities();
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(g_editAbilities[i], 100u);
    EXPECT_EQ(g_editAbilities[EDIT_BONUS], 0u);
    EXPECT_EQ(g_editorFields.streakOn, 0u);
    EXPECT_EQ(g_editorFields.streakCount, 0u);
    EXPECT_EQ(g_previousRoll[0], 100u);

    // During a streak a value lifted above the type's range by given points comes back under
    // its top: an all-rounder's war (top 71) of 85 becomes 70.
    g_officerType = OFFICER_TYPE_ALLROUND;
    g_editorFields = {1, 1};
    g_previousRoll[0] = 85;
    g_previousRoll[EDIT_BONUS] = 50;
    RerollAbilities();
    EXPECT_EQ(g_editAbilities[0], 70u);
}

TEST_F(RegistrationRules, PointsGoWithinTheCapAndNeverBelowTheRoll)
{
    g_officerType = OFFICER_TYPE_ALLROUND;
    // With no cap bonuses the type's own cap of 80 applies to charisma. Starting from 78, two
    // raises reach it and take the 10 points to 8. Two lowerings give the points back and stop at
    // the roll of 78.
    std::fill(std::begin(g_capBonuses), std::end(g_capBonuses), 0u);
    g_editAbilities[3] = g_previousRoll[3] = 78;
    g_editAbilities[EDIT_BONUS] = g_previousRoll[EDIT_BONUS] = 10;
    EXPECT_TRUE(RaiseAbility(3));
    EXPECT_TRUE(RaiseAbility(3));
    EXPECT_FALSE(RaiseAbility(3)) << "charisma stops at 80";
    EXPECT_EQ(g_editAbilities[3], 80u);
    EXPECT_EQ(g_editAbilities[EDIT_BONUS], 8u);
    EXPECT_TRUE(LowerAbility(3));
    EXPECT_TRUE(LowerAbility(3));
    EXPECT_FALSE(LowerAbility(3)) << "not below the roll";
    EXPECT_EQ(g_editAbilities[EDIT_BONUS], 10u);
    // The ability is put below its roll on purpose. LowerAbility must refuse by comparing for
    // below or equal, since a test for equality alone would let 20 fall further.
    g_editAbilities[0] = 20;
    g_previousRoll[0] = 30;
    EXPECT_FALSE(LowerAbility(0)) << "a value left under its roll goes no lower";
    g_editAbilities[EDIT_BONUS] = 0;
    EXPECT_FALSE(RaiseAbility(0));
}

TEST_F(RegistrationRules, FinishingWritesTheRecord)
{
    ASSERT_TRUE(StartNewRegistration());
    const u32 o = g_currentRegisteredOfficer;
    EXPECT_EQ(o, S);
    g_nameCodes[0] = 0xB0A1;
    g_nameCodes[1] = 0xB0A2;
    std::fill(std::begin(g_latinName), std::end(g_latinName), ' ');
    ClearLatinName();
    g_editAge = 20;
    g_editFace = 520;
    g_officerType = OFFICER_TYPE_ALLROUND;
    // Four different values, so that two abilities stored in each other's place would be noticed.
    g_editAbilities[0] = 61;
    g_editAbilities[1] = 62;
    g_editAbilities[2] = 63;
    g_editAbilities[3] = 64;
    FinishRegisteredOfficer();
    const OfficerProfile& p = *GetOfficerProfile(o);
    // The first ten bytes cover the two characters, the zeros after them and byte 9, where the
    // Latin name starts. That name was cleared, so the blanks must not reach the record.
    EXPECT_EQ(0, std::memcmp(p.name, "\xB0\xA1\xB0\xA2\0\0\0\0\0\0", 10));
    EXPECT_EQ(p.birth, 64);
    EXPECT_EQ(p.personId, 520);
    EXPECT_EQ(p.kinGroup, 0);
    EXPECT_EQ(GetOfficerStatus(o), OFFICER_STATUS_ORDINARY);
    EXPECT_TRUE(HasOfficerManagerDuty(o, MANAGER_SPECIAL));
    EXPECT_EQ(GetOfficerBaseWar(o), 61u);
    EXPECT_EQ(GetOfficerBaseCharisma(o), 64u);
    // Bit 0 is held by every new officer. Exactly two more come from bits 1 to 11, and nothing is
    // set above bit 11, which makes three formations in all.
    EXPECT_EQ(p.knownFormations & 1, 1);
    EXPECT_EQ(__builtin_popcount(p.knownFormations & 0x0FFE), 2);
    EXPECT_EQ(p.knownFormations & ~0x0FFF, 0);
    EXPECT_EQ(g_registeredCount, 1u);
    EXPECT_EQ(g_registrationModified, 1u);
    const OfficerState& st = *GetOfficerState(o);
    EXPECT_EQ(st.force, NO_FORCE) << "a new officer is in no force, city, title or list";
    EXPECT_EQ(st.city, NO_CITY);
    EXPECT_EQ(st.title, NO_TITLE);
    EXPECT_EQ(st.nextOfficer, NO_OFFICER);

    // A Latin name keeps its letters and ends after the last one.
    std::memcpy(g_latinName, "Li Wu     ", LATIN_NAME_BYTES);
    FinishRegisteredOfficer();
    EXPECT_EQ(0, std::memcmp(p.name + 9, "Li Wu\0", 6));
    EXPECT_EQ(g_registeredCount, 1u) << "finishing the same officer again counts him once";

    // Modified without a re-roll: formations and skills stay.
    const u16 formations = p.knownFormations;
    const u32 skills = GetOfficerSkillMask(o);
    Edit(0);
    // Marks the abilities as not rolled in this edit. War still changes to 70, so the record is
    // written again while formations and skills are kept.
    g_abilitiesRolled = 0;
    g_editAbilities[0] = 70;
    FinishRegisteredOfficer();
    EXPECT_EQ(p.knownFormations, formations);
    EXPECT_EQ(GetOfficerSkillMask(o), skills);
    EXPECT_EQ(GetOfficerBaseWar(o), 70u);
}

TEST_F(RegistrationRules, FacesByGenderAndWhichAreTaken)
{
    EXPECT_EQ(GetRegistrationFaceCount(0), 142u);
    EXPECT_EQ(GetRegistrationFaceCount(1), 133u);
    // The faces do not run on without a break: index 116 is face 624 and the next index jumps to
    // 733.
    EXPECT_EQ(GetRegistrationFace(0, 116), 624u);
    EXPECT_EQ(GetRegistrationFace(0, 117), 733u);
    // The 133 faces make four full pages of 32 and a last one of 5, whose final index is 4 * 32 +
    // 4 = 132. One further is beyond the end.
    EXPECT_EQ(GetRegistrationFace(1, 4 * FACE_PAGE_FACES + 4), 782u) << "page 4 of the female faces holds 5";
    EXPECT_EQ(GetRegistrationFace(1, 4 * FACE_PAGE_FACES + 5), NO_PERSON);
    Make(0, {640, 30});
    Make(1, {641, 30});
    // The freed record keeps face 641, so the check below shows that a stored face blocks others
    // just while its slot is in use.
    SetOfficerCharisma(S + 1, 0);
    g_currentRegisteredOfficer = S + 2;
    g_editFace = 642;
    EXPECT_TRUE(IsRegistrationFaceTaken(640)) << "another officer in use";
    EXPECT_FALSE(IsRegistrationFaceTaken(641)) << "a free slot's";
    EXPECT_TRUE(IsRegistrationFaceTaken(642)) << "his own";
    g_currentRegisteredOfficer = S;
    g_editFace = 0;
    EXPECT_FALSE(IsRegistrationFaceTaken(640)) << "the edited officer's stored face is his to keep";
}

TEST(NamePalette, GroupsPagesAndCodes)
{
    u32 total = 0;
    for (u32 g = 0; g < NAME_PALETTE_GROUPS; ++g) {
        total += g_namePaletteGroups[g].count;
        // The first 23 groups form one unbroken run of codes, so the code after a group's last is
        // the first of the next. Groups 23 and 24 stand outside this run.
        if (g + 1 < 23) {
            const u32 last = GetPaletteCode(g, g_namePaletteGroups[g].count - 1);
            EXPECT_EQ(NextPaletteCode(last), g_namePaletteGroups[g + 1].firstCode) << "group " << g;
        }
        for (u32 k = 0; k < g_namePaletteGroups[g].count; ++k) {
            const u32 code = GetPaletteCode(g, k);
            const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            EXPECT_FALSE(GbkToUtf8(std::string_view(bytes, 2)).empty()) << std::hex << code;
        }
    }
    EXPECT_EQ(total, NAME_PALETTE_CODES);
    EXPECT_EQ(GetPaletteCode(22, 322), 0xD7F9u) << "the last level-1 character";
    // The second byte runs from A1 to FE, so the code after B0FE carries into the first byte.
    EXPECT_EQ(NextPaletteCode(0xB0FE), 0xB1A1u);

    struct Case {
        u32 group, pages, lastOnLastPage;
    };
    for (const Case& c : {Case{8, 3, 35}, Case{13, 1, 8}, Case{24, 1, 72}, Case{23, 1, 52}}) {
        EXPECT_EQ(GetPalettePageCount(c.group), c.pages) << c.group;
        // What remains after the full pages must match the last page. A group of one page has
        // nothing taken off: group 23 holds 52, the capital and small letters.
        EXPECT_EQ(g_namePaletteGroups[c.group].count - (c.pages - 1) * NAME_PALETTE_PAGE, c.lastOnLastPage);
    }
    // Group 13 has 8 characters, so index 8 is the first beyond them and gives 0 instead of a code
    // from the following group.
    EXPECT_EQ(GetPaletteCode(13, 8), 0u) << "beyond a group's characters";
    EXPECT_EQ(GbkToUtf8(std::string_view("\xA2\xB1", 2)), "⒈");
    const u32 last = GetPaletteCode(24, 71);
    const char lastBytes[2] = {static_cast<char>(last >> 8), static_cast<char>(last)};
    EXPECT_EQ(GbkToUtf8(std::string_view(lastBytes, 2)), "Ⅻ");
    EXPECT_EQ(GetPaletteCode(23, 25), 0xA3DAu);
    // The small letters do not follow the capitals directly: six codes, from A3DB to A3E0, lie
    // between them and must be skipped.
    EXPECT_EQ(GetPaletteCode(23, 26), 0xA3E1u) << "Ｚ then ａ";
}

}  // namespace

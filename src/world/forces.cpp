/*
 * Keeps the records of the forces, numbered from 1, and the byte matrix that relates each pair of
 * them. Record access mostly goes through Force, which takes the 1-based id and falls back to a
 * scratch record, and matrix access through RelationByte. A slot is in play as long as its ruler
 * field holds an officer, and the counting, lookup and destruction code relies on that test.
 * AnnexForce moves everything to the receiver and then calls EliminateForce, which calls
 * DissolveForce to cut the ties of other forces before wiping the slot. The table is saved as one
 * packed image, while the matrix lives in the game state and is not part of that image.
 */
#include "world/forces.h"

#include <algorithm>
#include <cstring>

#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/cities.h"
#include "world/capped_fields.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/record_bytes.h"
#include "world/record_format.h"
#include "world/world.h"
#include "world/yearly_goals.h"

ForceState (&g_forces)[MAX_FORCES] = g_world.forces;
// Indexed as 21 * a + b with 1-based ids, so the first pair (1, 1) sits at byte 22 and the last
// (21, 21) at byte 462.
u8* const g_forceRelations = g_world.gameState.forcePairMatrix;

// The last entry, index 24, is the white one that GetForceColours gives for no force and for an
// index out of range.
const ForceColour g_forceColours[FORCE_COLOUR_COUNT + 1] = {
    {{0xFF, 0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00, 0xFF}}, {{0xAA, 0x00, 0x55, 0xFF}, {0x55, 0x00, 0xAA, 0xFF}},
    {{0xFF, 0x00, 0x55, 0xFF}, {0xFF, 0x00, 0xAA, 0xFF}}, {{0xAA, 0x00, 0xFF, 0xFF}, {0x55, 0x00, 0xFF, 0xFF}},
    {{0xAA, 0xAA, 0x55, 0xFF}, {0x55, 0x55, 0xAA, 0xFF}}, {{0xAA, 0x55, 0x55, 0xFF}, {0x55, 0xAA, 0xAA, 0xFF}},
    {{0xFF, 0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF}}, {{0xFF, 0x55, 0xFF, 0xFF}, {0xFF, 0xAA, 0xFF, 0xFF}},
    {{0x00, 0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}}, {{0x55, 0xFF, 0x00, 0xFF}, {0xAA, 0xFF, 0x00, 0xFF}},
    {{0xFF, 0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00, 0xFF}}, {{0x55, 0xAA, 0x00, 0xFF}, {0xAA, 0x55, 0x00, 0xFF}},
    {{0xFF, 0x55, 0x00, 0xFF}, {0xFF, 0xAA, 0x00, 0xFF}}, {{0x00, 0xAA, 0x55, 0xFF}, {0x00, 0x55, 0xAA, 0xFF}},
    {{0x00, 0xAA, 0xFF, 0xFF}, {0x00, 0x55, 0xFF, 0xFF}}, {{0x00, 0x55, 0x00, 0xFF}, {0x00, 0xAA, 0x00, 0xFF}},
    {{0x55, 0xFF, 0xAA, 0xFF}, {0xAA, 0xFF, 0x55, 0xFF}}, {{0x00, 0xFF, 0x55, 0xFF}, {0x00, 0xFF, 0xAA, 0xFF}},
    {{0x00, 0xFF, 0xFF, 0xFF}, {0x00, 0xFF, 0xFF, 0xFF}}, {{0x55, 0xAA, 0xFF, 0xFF}, {0xAA, 0x55, 0xFF, 0xFF}},
    {{0xAA, 0xAA, 0xFF, 0xFF}, {0x55, 0x55, 0xFF, 0xFF}}, {{0xFF, 0xFF, 0xAA, 0xFF}, {0xFF, 0xFF, 0x55, 0xFF}},
    {{0xFF, 0xAA, 0x55, 0xFF}, {0xFF, 0x55, 0xAA, 0xFF}}, {{0x00, 0x00, 0xFF, 0xFF}, {0x00, 0x00, 0xFF, 0xFF}},
    {{0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
};

namespace {

// Stands in for a record when the id is bad: a setter called with such an id writes here and
// leaves the real forces alone.
ForceState g_scratchForce;
u8 g_scratchRelation;

constexpr u32 COMMAND_POINTS_MESSAGE = 18029;
constexpr u32 JOINT_DEVELOPMENT_ENDED_MESSAGE = 20074;
constexpr u32 FAILURE_SOUND = 7;
constexpr u32 FAILURE_PAUSE = 2;

ForceState& Force(u32 force) { return RecordOrScratch(g_forces, MAX_FORCES, g_scratchForce, "force", force); }

// Row a, column b: the pair (2, 3) is byte 45 and the pair (3, 2) is byte 65, so each direction
// has its own byte.
u8& RelationByte(u32 a, u32 b)
{
    if (IsForceIdValid(a) && IsForceIdValid(b)) {
        return g_forceRelations[MAX_FORCES * a + b];
    }
    // Packs both ids into one number for the report: the pair (25, 3) is reported as 6403.
    ReportWorldIdFault("force relation", a * 256 + b);
    // Zeroed on each bad call, so that what one caller wrote here is not read back by the next.
    g_scratchRelation = 0;
    return g_scratchRelation;
}

u32 FlagsField(u32 force, u16 mask) { return GetWordField(Force(force).flags, mask); }
void SetFlagsField(u32 force, u32 v, u16 mask)
{
    ForceState& f = Force(force);
    f.flags = SetWordField(f.flags, v, mask);
}

// The blank goal shared by ResetForces and ResetForceYearlyGoal; 0 could be a real value in the
// other fields, so only flags starts at 0.
YearlyGoal MakeResetGoal()
{
    YearlyGoal goal;
    goal.kind = -1;
    goal.city = NO_CITY;
    goal.force = NO_FORCE;
    goal.person = -1;
    goal.amount = -1;
    goal.valueIndex = -1;
    goal.flags = 0;
    return goal;
}

bool IsAnyPlayerForceLeft()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (!IsForceSlotEmpty(force) && IsPlayerForce(force)) {
            return true;
        }
    }
    return false;
}

// Counts the slots themselves and does not use the stored number from GetForceCount.
u32 CountLivingForces()
{
    u32 n = 0;
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        n += IsForceSlotEmpty(force) ? 0 : 1;
    }
    return n;
}

// Callback for FreeForceTravellers: the release is the side effect wanted, and the result is a
// constant 1 for each officer.
u32 ReleaseTraveller(u32 officer)
{
    ReleaseTravellingOfficer(officer);
    return 1;
}

}  // namespace

void ResetForces()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        ForceState& f = g_forces[force - 1];
        // Zero is right for amounts, flags and hostility, but not for ids, where none has its own
        // value; hence the assignments that follow.
        std::memset(&f, 0, sizeof(f));
        f.ruler = NO_OFFICER;
        f.advisor = NO_OFFICER;
        f.firstCity = NO_CITY;
        f.reserved23 = 255;
        f.archEnemy = NO_FORCE;
        f.jointOperationPartner = NO_FORCE;
        f.jointOperationTargetCity = NO_CITY;
        f.jointOperationTargetForce = NO_FORCE;
        f.reserved49 = 255;
        f.jointDevelopmentPartner = NO_FORCE;
        f.commissionCity = NO_CITY;
        f.yearlyGoal = MakeResetGoal();
    }
    // Starts at byte 22, the pair (1, 1). The bytes before it belong to no valid pair and are left
    // as they are.
    std::memset(g_forceRelations + MAX_FORCES + 1, 0, FORCE_PAIR_MATRIX_SIZE - MAX_FORCES - 1);
}

bool IsForceIdValid(u32 force) { return force >= 1 && force <= MAX_FORCES; }
ForceState* GetForceState(u32 force) { return &Force(force); }

// ---- fields ---------------------------------------------------------------------------------

u32 GetForceRuler(u32 force) { return force == NO_FORCE ? NO_OFFICER : Force(force).ruler; }
void SetForceRuler(u32 force, u32 officer) { Force(force).ruler = static_cast<u16>(officer); }
// The ruler field alone decides. NO_FORCE also counts as empty, since GetForceRuler answers it
// without looking up a record.
bool IsForceSlotEmpty(u32 force) { return GetForceRuler(force) == NO_OFFICER; }
void SetForceTroopStrength(u32 force, u32 strength) { Force(force).troopStrength = static_cast<u16>(strength); }
u32 GetJointOperationPayment(u32 force) { return Force(force).jointOperationPayment; }
void SetJointOperationPayment(u32 force, u32 amount) { Force(force).jointOperationPayment = static_cast<u16>(amount); }
// Defines the three functions that test, set and clear bits of the flags word, which also packs
// several small numbers beside the single-bit flags.
WORLD_FLAG_WORD(TestForceFlags, SetForceFlags, ClearForceFlags, Force, flags)
u32 GetJointOperationMonths(u32 force) { return FlagsField(force, FORCE_JOINT_OPERATION_MONTHS_MASK); }
// The field is two bits wide and holds 0 to 3; a 4 would be stored as 0.
void SetJointOperationMonths(u32 force, u32 months)
{
    SetFlagsField(force, months & 3, FORCE_JOINT_OPERATION_MONTHS_MASK);
}
u32 CountDownJointOperation(u32 force)
{
    return SubFloored<GetJointOperationMonths, SetJointOperationMonths>(force, 1);
}
bool HasForceEmperorTitle(u32 force) { return TestForceFlags(force, FORCE_FLAG_EMPEROR); }
void SetForceEmperorTitle(u32 force) { SetForceFlags(force, FORCE_FLAG_EMPEROR); }
u32 GetJointOperationPaymentKind(u32 force) { return FlagsField(force, FORCE_PAYMENT_KIND_MASK); }
void SetJointOperationPaymentKind(u32 force, u32 kind) { SetFlagsField(force, kind & 3, FORCE_PAYMENT_KIND_MASK); }
// Technology 1 is bit 6 (0x0040) and technology 6 is bit 11 (0x0800), which together fill
// FORCE_TECHNOLOGIES_MASK. The range test comes first because 7 would land on bit 12, inside the
// joint technology number.
bool HasForceTechnology(u32 force, u32 technology)
{
    return technology >= TECH_CHARIOTS && technology <= TECH_CATAPULTS && TestForceFlags(force, 1u << (5 + technology));
}
// Ids outside 1 to 6 are ignored, or the shift would set bits of a neighbouring field in the same
// word.
void GiveForceTechnology(u32 force, u32 technology)
{
    if (technology >= TECH_CHARIOTS && technology <= TECH_CATAPULTS) {
        SetForceFlags(force, 1u << (5 + technology));
    }
}
u32 GetJointDevelopmentTechnology(u32 force) { return FlagsField(force, FORCE_JOINT_TECHNOLOGY_MASK); }
// Three bits hold the number of one technology, not a set of bits;
// EndForceTechnologiesAndJointDevelopment writes 0 when there is no project.
void SetJointDevelopmentTechnology(u32 force, u32 technology)
{
    SetFlagsField(force, technology & 7, FORCE_JOINT_TECHNOLOGY_MASK);
}
u32 GetJointDevelopmentMonthsLeft(u32 force)
{
    return GetWordField(Force(force).jointDevelopment, FORCE_JOINT_DEVELOPMENT_MONTHS_MASK);
}
// Six bits hold 0 to 63 months; the mask keeps the remaining bits of the word unchanged.
void SetJointDevelopmentMonthsLeft(u32 force, u32 months)
{
    ForceState& f = Force(force);
    f.jointDevelopment = SetWordField(f.jointDevelopment, months & 0x3F, FORCE_JOINT_DEVELOPMENT_MONTHS_MASK);
}
u32 CountDownJointDevelopment(u32 force)
{
    return SubFloored<GetJointDevelopmentMonthsLeft, SetJointDevelopmentMonthsLeft>(force, 1);
}

u32 GetForceStoredFame(u32 force) { return Force(force).fame; }
void SetForceStoredFame(u32 force, u32 fame) { Force(force).fame = static_cast<u16>(fame); }
u32 AddForceFame(u32 force, u32 n)
{
    return AddCappedSigned<GetForceStoredFame, SetForceStoredFame>(force, n, FAME_CAP);
}
u32 SubForceFame(u32 force, u32 n) { return SubFloored<GetForceStoredFame, SetForceStoredFame>(force, n); }

// Effective fame is 70% of the stored fame, plus a quarter of the summed loyalty of the force's
// cities, minus 15 for each city. A city thus adds fame above loyalty 60 and costs fame below it.
// With stored fame 500 and cities at 80, 60 and 40 this is 350 + 45 - 45 = 350, or 450 if the
// ruler holds a seal item. While the ruler is not in a city of his own, the cities count neither
// way.
u32 GetForceFame(u32 force)
{
    u32 f = GetForceStoredFame(force) * 70 / 100;
    u32 rulerCity = GetForceRulerCity(force);
    u32 n = 0;
    u32 loyalty = 0;
    if (rulerCity != NO_CITY) {
        // The same as force, because GetForceRulerCity returns a city only if that force owns it.
        const u32 owner = GetCityOwner(rulerCity);
        for (const CityState& c : g_cityStates) {  // read in place: the month asks this often
            if (c.owner == owner) {
                ++n;
                loyalty += c.loyalty;
            }
        }
    }
    // Signed, since many disloyal cities can take it below zero: stored fame 0 with four cities at
    // loyalty 20 gives 20 - 60 = -40, which becomes 0.
    i64 sum = static_cast<i64>(f) + loyalty / 4 - 15 * static_cast<i64>(n);
    f = sum > 0 ? static_cast<u32>(sum) : 0;
    // The seal bonus comes after the floor, so a force brought down to 0 still gets its full 100;
    // the cap of 1000 applies last.
    u32 ruler = GetForceRuler(force);
    if (ruler != NO_OFFICER && (GetOfficerItemMask(ruler) & ITEM_SEAL_MASK) != 0) {
        f += 100;
    }
    return f < FAME_CAP ? f : FAME_CAP;
}

u32 GetForceAdvisor(u32 force) { return force == NO_FORCE ? NO_OFFICER : Force(force).advisor; }
void SetForceAdvisor(u32 force, u32 officer) { Force(force).advisor = static_cast<u16>(officer); }
// At difficulty 0 the advisor can be asked wherever he is. At other settings he must be in the
// ruler's city, so a ruler who is travelling or outside his own cities has no advisor available.
u32 GetAvailableForceAdvisor(u32 force)
{
    u32 advisor = GetForceAdvisor(force);
    if (GetDifficulty() == 0 || advisor == NO_OFFICER) {
        return advisor;
    }
    u32 rulerCity = GetForceRulerCity(force);
    return rulerCity != NO_CITY && GetOfficerCity(advisor) == rulerCity ? advisor : NO_OFFICER;
}

u32 GetForceGold(u32 force) { return Force(force).gold; }
void SetForceGold(u32 force, u32 gold) { Force(force).gold = gold; }
u32 AddForceGold(u32 force, u32 n) { return AddCappedUnsigned<GetForceGold, SetForceGold>(force, n, FORCE_STORE_CAP); }
u32 SubForceGold(u32 force, u32 n) { return SubFloored<GetForceGold, SetForceGold>(force, n); }
u32 GetForceFood(u32 force) { return Force(force).food; }
void SetForceFood(u32 force, u32 food) { Force(force).food = food; }
u32 AddForceFood(u32 force, u32 n) { return AddCappedUnsigned<GetForceFood, SetForceFood>(force, n, FORCE_STORE_CAP); }
u32 SubForceFood(u32 force, u32 n) { return SubFloored<GetForceFood, SetForceFood>(force, n); }
// Any other kind, PAYMENT_ITEM included, has no store and gives 0, in step with the cap of 0 from
// GetForceStoreCap.
u32 GetForceStore(u32 force, u32 kind)
{
    return kind == PAYMENT_GOLD ? GetForceGold(force) : kind == PAYMENT_FOOD ? GetForceFood(force) : 0;
}
u32 GetForceStoreCap(u32 kind) { return kind == PAYMENT_GOLD || kind == PAYMENT_FOOD ? FORCE_STORE_CAP : 0; }

u32 GetForceFirstCity(u32 force) { return Force(force).firstCity; }
// Gives the address of the head byte so that the chain can be relinked in place. For a bad id it
// points into the scratch record.
u8* GetForceCityChainAddress(u32 force) { return &Force(force).firstCity; }

u32 GetForceArchEnemy(u32 force) { return Force(force).archEnemy; }
void SetForceArchEnemy(u32 force, u32 other) { Force(force).archEnemy = static_cast<u8>(other); }

// One-sided: what force feels toward other, which can differ from the reverse. Entry other - 1 is
// read, so the id is checked before indexing.
u32 GetForceHostility(u32 force, u32 other)
{
    if (!IsForceIdValid(other)) {
        ReportWorldIdFault("hostility toward force", other);
        return 0;
    }
    return Force(force).hostility[other - 1];
}

void SetForceHostility(u32 force, u32 other, u32 value)
{
    if (!IsForceIdValid(other)) {
        ReportWorldIdFault("hostility toward force", other);
        return;
    }
    ForceState& f = Force(force);
    f.hostility[other - 1] = static_cast<u8>(value);
    // Values from 31 to 79 leave archEnemy alone: an enemy made at 80 is still one at 50 and is
    // dropped at 30.
    if (value >= HOSTILITY_ARCH_ENEMY) {
        f.archEnemy = static_cast<u8>(other);
    } else if (value <= HOSTILITY_CLEAR_ENEMY) {
        f.archEnemy = NO_FORCE;
    }
}

// Capped at 100 before storing, as the field is a single byte: 95 raised by 10 stores 100. Going
// through SetForceHostility keeps the arch-enemy in step, and the result is read back from the
// record.
u32 RaiseForceHostility(u32 force, u32 other, u32 n)
{
    u32 value = GetForceHostility(force, other) + n;
    SetForceHostility(force, other, value > HOSTILITY_CAP ? HOSTILITY_CAP : value);
    return GetForceHostility(force, other);
}

u32 LowerForceHostility(u32 force, u32 other, u32 n)
{
    // Clamped, so that lowering 5 by 10 does not wrap round to a huge value that would make an
    // arch-enemy.
    SetForceHostility(force, other, SubtractClamped(GetForceHostility(force, other), n));
    return GetForceHostility(force, other);
}

u32 GetJointOperationPartner(u32 force) { return Force(force).jointOperationPartner; }
void SetJointOperationPartner(u32 force, u32 partner) { Force(force).jointOperationPartner = static_cast<u8>(partner); }
u32 GetJointOperationTargetCity(u32 force) { return Force(force).jointOperationTargetCity; }
void SetJointOperationTargetCity(u32 force, u32 city) { Force(force).jointOperationTargetCity = static_cast<u8>(city); }
u32 GetJointOperationTargetForce(u32 force) { return Force(force).jointOperationTargetForce; }
void SetJointOperationTargetForce(u32 force, u32 target)
{
    Force(force).jointOperationTargetForce = static_cast<u8>(target);
}
// Clears this force's side only. The partner keeps its own copy of the operation, which is why
// DissolveForce calls this for each partner too.
void ClearJointOperation(u32 force)
{
    SetJointOperationPartner(force, NO_FORCE);
    SetJointOperationTargetCity(force, NO_CITY);
    SetJointOperationTargetForce(force, NO_FORCE);
    SetJointOperationMonths(force, 0);
    SetJointOperationPayment(force, 0);
    SetJointOperationPaymentKind(force, 0);
}
u32 GetJointDevelopmentPartner(u32 force) { return Force(force).jointDevelopmentPartner; }
void SetJointDevelopmentPartner(u32 force, u32 partner)
{
    Force(force).jointDevelopmentPartner = static_cast<u8>(partner);
}

u32 GetForceCommandPoints(u32 force) { return Force(force).commandPoints; }
void SetForceCommandPoints(u32 force, u32 points) { Force(force).commandPoints = static_cast<u8>(points); }
u32 SpendForceCommandPoints(u32 force, u32 n)
{
    return SubFloored<GetForceCommandPoints, SetForceCommandPoints>(force, n);
}
// Only asks, and spends nothing; the points are taken by SpendForceCommandPoints. Having none left
// shows a message, so do not use this as a silent test.
bool CheckForceCommandPoints(u32 force)
{
    if (GetForceCommandPoints(force) > 0) {
        return true;
    }
    ShowWorldMessageTimed(COMMAND_POINTS_MESSAGE, NO_OFFICER, nullptr, FAILURE_SOUND, FAILURE_PAUSE);
    return false;
}

u32 GetForceCommissionCity(u32 force) { return Force(force).commissionCity; }
void SetForceCommissionCity(u32 force, u32 city) { Force(force).commissionCity = static_cast<u8>(city); }

void SetForceYearlyGoal(u32 force, const YearlyGoal& goal) { Force(force).yearlyGoal = goal; }
YearlyGoal GetForceYearlyGoal(u32 force) { return Force(force).yearlyGoal; }
void ResetForceYearlyGoal(u32 force)
{
    SetForceYearlyGoal(force, MakeResetGoal());
    SetForceWarsWon(force, 0);
    SetForceWarsLost(force, 0);
}

u32 GetForceWarsWon(u32 force) { return Force(force).warsWon; }
void SetForceWarsWon(u32 force, u32 n) { Force(force).warsWon = static_cast<u16>(n); }
// Returns the counter as read back from its 16-bit field, not the sum before storing.
u32 IncrementForceWarsWon(u32 force)
{
    SetForceWarsWon(force, GetForceWarsWon(force) + 1);
    return GetForceWarsWon(force);
}
u32 GetForceWarsLost(u32 force) { return Force(force).warsLost; }
void SetForceWarsLost(u32 force, u32 n) { Force(force).warsLost = static_cast<u16>(n); }
u32 IncrementForceWarsLost(u32 force)
{
    SetForceWarsLost(force, GetForceWarsLost(force) + 1);
    return GetForceWarsLost(force);
}

// ---- relations ------------------------------------------------------------------------------

void SetForceRelationField(u32 a, u32 b, u32 value, u32 mask)
{
    // Both directions are written, so alliance and border read the same from either side. The mask
    // keeps the other bits, including the aid bit, which may differ between the two bytes. The
    // value counts from the field's lowest bit: the border flag is passed as 1 although its mask
    // is 0x40.
    u8& ab = RelationByte(a, b);
    ab = SetByteField(ab, value, static_cast<u8>(mask));
    u8& ba = RelationByte(b, a);
    ba = SetByteField(ba, value, static_cast<u8>(mask));
}

// Returns the bits where they stand, without shifting: a set border reads 64 and aid given reads
// 128. AreForcesBordering therefore reduces its answer to 0 or 1.
u32 GetForceRelationField(u32 a, u32 b, u32 mask) { return RelationByte(a, b) & mask; }

u32 GetAllianceMonths(u32 a, u32 b)
{
    // Answered here because RelationByte would report NO_FORCE as a bad id.
    if (a == NO_FORCE || b == NO_FORCE) {
        return 0;
    }
    return GetForceRelationField(a, b, RELATION_ALLIANCE_MONTHS);
}

bool AreForcesAllied(u32 a, u32 b) { return GetAllianceMonths(a, b) != 0; }

void SetAllianceMonths(u32 a, u32 b, u32 months)
{
    // Read before the write, because only a change between allied and not allied rebuilds the
    // routes: 5 months to 4 does not, 1 to 0 does. The field holds at most 63 months.
    bool wasAllied = AreForcesAllied(a, b);
    SetForceRelationField(a, b, months & RELATION_ALLIANCE_MONTHS, RELATION_ALLIANCE_MONTHS);
    if (wasAllied != AreForcesAllied(a, b)) {
        RebuildCityRoutes();
    }
}

// One call shortens the alliance for both sides, so call it once per pair; calling it for (a, b)
// and again for (b, a) would take off two months.
void CountDownAlliance(u32 a, u32 b)
{
    u32 months = GetAllianceMonths(a, b);
    if (months != 0) {
        SetAllianceMonths(a, b, months - 1);
    }
}

void SetForcesBordering(u32 a, u32 b, u32 flag) { SetForceRelationField(a, b, flag != 0 ? 1 : 0, RELATION_BORDERING); }
u32 AreForcesBordering(u32 a, u32 b) { return GetForceRelationField(a, b, RELATION_BORDERING) != 0 ? 1 : 0; }
u32 HasGivenAid(u32 giver, u32 receiver) { return GetForceRelationField(giver, receiver, RELATION_AID_GIVEN); }
// Written in one direction only, unlike alliance and border: the bit in the giver's row says
// nothing of aid the other way.
void MarkAidGiven(u32 giver, u32 receiver)
{
    u8& r = RelationByte(giver, receiver);
    r = static_cast<u8>(r | RELATION_AID_GIVEN);
}
void ClearAidGiven(u32 giver, u32 receiver)
{
    u8& r = RelationByte(giver, receiver);
    r = static_cast<u8>(r & ~RELATION_AID_GIVEN);
}

// True as soon as one city of the force is adjacent; a force without cities borders nothing.
bool DoesForceBorderCity(u32 force, u32 city)
{
    for (u32 own : ForceCityChain(force)) {
        if (AreCitiesAdjacent(own, city)) {
            return true;
        }
    }
    return false;
}

bool CanForceReachEnemyCity(u32 force, u32 city)
{
    for (u32 own : ForceCityChain(force)) {
        if (IsEnemyCityReachable(own, city)) {
            return true;
        }
    }
    return false;
}

// ---- lookups --------------------------------------------------------------------------------

bool IsPlayerForce(u32 force) { return force != NO_FORCE && IsForcePlayerControlled(force); }

u32 GetForceRulerCity(u32 force)
{
    u32 ruler = GetForceRuler(force);
    if (ruler == NO_OFFICER) {
        return NO_CITY;
    }
    u32 city = GetOfficerCity(ruler);
    return city != NO_CITY && GetCityOwner(city) == force ? city : NO_CITY;
}

const char* GetForceRulerName(u32 force) { return GetOfficerNameOrDash(GetForceRuler(force)); }

const ForceColour* GetForceColours(u32 force)
{
    if (force == NO_FORCE) {
        return &g_forceColours[NO_FORCE_COLOUR];
    }
    u32 index = GetForceFlagColourIndex(force);
    // An index past the table falls back to the no-force colours instead of reading beyond the
    // end.
    return &g_forceColours[index < NO_FORCE_COLOUR ? index : NO_FORCE_COLOUR];
}

// Goes by officer id, so the lowest id wins if several hold the title; dead and waiting officers
// are passed over.
u32 FindForceOfficerWithTitle(u32 force, u32 title)
{
    for (u32 officer = 1; officer <= MAX_OFFICERS; ++officer) {
        if (!IsOfficerDead(officer) && !IsOfficerWaiting(officer) && GetOfficerForce(officer) == force &&
            GetOfficerTitle(officer) == title) {
            return officer;
        }
    }
    return NO_OFFICER;
}

u32 GetForceSoldiers(u32 force)
{
    u32 soldiers = 0;
    for (u32 city : ForceCityChain(force)) {
        soldiers += GetCitySoldiers(city);
    }
    return soldiers;
}

u32 GetForceOfficerCount(u32 force)
{
    u32 count = 0;
    for (u32 city : ForceCityChain(force)) {
        // No list is passed, as only the number is wanted.
        count += ListCityOfficers(QUERY_SERVING, city, nullptr);
    }
    return count;
}

void ShuffleIdsFixed(u32* ids, u32 n) { ShuffleArray(ids, n, 100); }

// ---- clearing and destroying ----------------------------------------------------------------

void ReleaseForceCities(u32 force)
{
    for (u32 city : ForceCityChain(force)) {
        // The owner changes before the redraw, so the marker is drawn for a city without an owner.
        ChangeCityOwner(city, NO_FORCE);
        RedrawCityMarker(city);
    }
}

// Used for its callback: each travelling officer listed is released, and no list is kept.
void FreeForceTravellers(u32 force) { ListForceOfficersWeighted(QUERY_TRAVELLING, force, ReleaseTraveller, nullptr); }

// An agent serves elsewhere or is free, so the search covers officers of all forces. Clearing the
// secret force as well removes his hidden tie to this one.
void RecallForceAgents(u32 force)
{
    OfficerIdList ids;
    ListAllOfficers(QUERY_SERVING_AND_FREE, ids);
    for (u32 officer : ids) {
        if (IsOfficerAgentOf(officer, force)) {
            ClearOfficerPlantedAgent(officer);
            SetOfficerSecretForce(officer, NO_FORCE);
        }
    }
}

void EndForceTechnologiesAndJointDevelopment(u32 force)
{
    // The two masks together are 0x7FC0, so the emperor title and the joint operation fields in
    // the same word survive this call.
    ClearForceFlags(force, FORCE_TECHNOLOGIES_MASK | FORCE_JOINT_TECHNOLOGY_MASK);
    SetJointDevelopmentMonthsLeft(force, 0);
    // Fetched before the field is cleared, since the partner's half must be undone too. The
    // partner loses only the shared project and keeps the technologies it already has.
    u32 partner = GetJointDevelopmentPartner(force);
    if (partner == NO_FORCE) {
        return;
    }
    SetJointDevelopmentPartner(force, NO_FORCE);
    SetJointDevelopmentTechnology(partner, 0);
    SetJointDevelopmentMonthsLeft(partner, 0);
    SetJointDevelopmentPartner(partner, NO_FORCE);
    if (IsPlayerForce(partner)) {
        ShowWorldMessageTimed(JOINT_DEVELOPMENT_ENDED_MESSAGE, GetForceRuler(partner), nullptr, FAILURE_SOUND,
                              FAILURE_PAUSE);
    }
}

// Undoes first what ties the force to cities, officers and other forces, and wipes its own record
// last, because the steps before still read it, for instance to find the development partner.
void DissolveForce(u32 force)
{
    ReleaseForceCities(force);
    FreeForceTravellers(force);
    RecallForceAgents(force);
    ClearJointOperation(force);
    EndForceTechnologiesAndJointDevelopment(force);
    for (u32 other = 1; other <= MAX_FORCES; ++other) {
        if (other == force || IsForceSlotEmpty(other)) {
            continue;
        }
        if (GetJointOperationPartner(other) == force) {
            ClearJointOperation(other);
        }
        if (GetForceArchEnemy(other) == force) {
            SetForceArchEnemy(other, NO_FORCE);
        }
        // Called from the other's side, yet it clears both directions; each alliance broken here
        // rebuilds the city routes once.
        if (AreForcesAllied(other, force)) {
            SetAllianceMonths(other, force, 0);
        }
        if (IsPlayerForce(other)) {
            // Works on a copy, which is stored again only if VoidGoalOfForce reports a change.
            YearlyGoal goal = GetForceYearlyGoal(other);
            if (VoidGoalOfForce(goal, force) != 0) {
                SetForceYearlyGoal(other, goal);
            }
        }
    }
    ForceState& f = Force(force);
    // From here on IsForceSlotEmpty is true for the slot, so loops over living forces skip it.
    f.ruler = NO_OFFICER;
    f.troopStrength = 0;
    f.flags = 0;
    f.advisor = NO_OFFICER;
    f.gold = 0;
    f.food = 0;
    f.firstCity = NO_CITY;
    f.commandPoints = 0;
    f.commissionCity = NO_CITY;
    ResetForceYearlyGoal(force);
}

u32 EliminateForce(u32 force)
{
    // Must be read first: two lines below, the force is handed to the computer and would no longer
    // count as a player's.
    bool wasPlayerForce = IsPlayerForce(force);
    SetForceCount(SubtractClamped(GetForceCount(), 1));
    SetForceComputerControlled(force);
    DissolveForce(force);
    // Counted after the slot is emptied, so the fallen force is not included.
    u32 living = CountLivingForces();
    if (living == 0) {
        ShowWorldNoticeWithOk("全天下重享太平盛世。"_gbk);
        EndProgramAfterLastForce();
        return 0;
    }
    // The fall of a computer force does not end the game while others live. A player's fall ends
    // it only if no other player force is left.
    if (!wasPlayerForce || IsAnyPlayerForceLeft()) {
        return living;
    }
    EndProgramAfterLastForce();
    return living;
}

namespace {

// An annexed officer's loyalty to his new ruler: his own loyalty counts for a ruler no more.
u32 AnnexedLoyalty(u32 officer, u32 receiver, u32 hostility)
{
    u32 distance = GetCompatibilityDistance(officer, GetForceRuler(receiver));
    // A ruler loses by hostility and distance alone: hostility 60 and distance 30 give 100 - (12 +
    // 10) = 78.
    if (IsOfficerRuler(officer)) {
        return SubtractClamped(100, hostility / 5 + distance / 3);
    }
    // Loyalty to the old ruler counts against him. With distance 30, loyalty 80 and hostility 60
    // the drop is 10 + 8 + 6 = 24, giving 86.
    u32 drop = distance / 3 + GetOfficerLoyalty(officer) / 10 + hostility / 10;
    // Starting from 110 means that a drop of up to 10 still gives the full 100. The test for 110
    // keeps the unsigned subtraction from wrapping.
    return drop >= 110 ? 0 : std::min<u32>(110 - drop, 100);
}

}  // namespace

// The order matters: hostility, items, stores and governors are taken while the submitter is
// intact, then officers and cities move, and only then are governors reappointed and the submitter
// eliminated.
void AnnexForce(u32 receiver, u32 submitter)
{
    u32 hostility = GetForceHostility(submitter, receiver);
    TransferAllItems(GetForceRuler(submitter), GetForceRuler(receiver));
    // The receiver's store stops at its cap of 3,000,000 and the rest is lost. The submitter's own
    // gold and food are zeroed later by DissolveForce.
    AddForceGold(receiver, GetForceGold(submitter));
    AddForceFood(receiver, GetForceFood(submitter));
    u32 governors[MAX_CITIES + 1];
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Remembered before anyone moves and indexed by city id, so entry 0 stays unused.
        governors[city] = GetCityOwner(city) == submitter ? GetCityGovernor(city) : NO_OFFICER;
    }
    OfficerIdList officers;
    ListForceOfficers(QUERY_SERVING, submitter, officers);
    for (u32 o : officers) {
        if (IsOfficerDead(o)) {
            continue;
        }
        // Worked out before he joins, as it depends on his old loyalty and on whether he is a
        // ruler; it is stored after joining so that it is the value that stands.
        u32 loyalty = AnnexedLoyalty(o, receiver, hostility);
        JoinOfficerToForce(o, receiver, GetOfficerCity(o), JOIN_CHANGES_SIDES);
        SetOfficerLoyalty(o, loyalty);
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == submitter) {
            ChangeCityOwner(city, receiver);
            RedrawCityMarker(city);
        }
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Only a governor who did come over gets his post back; a dead one, skipped above, does
        // not.
        if (governors[city] != NO_OFFICER && GetOfficerForce(governors[city]) == receiver) {
            AppointCityGovernor(city, governors[city]);
        }
    }
    // His cities have already passed on, so what remains is to end alliances, agents and joint
    // ventures and to empty the slot. If the submitter was the last player force, this ends the
    // program.
    EliminateForce(submitter);
}

// ---- record images --------------------------------------------------------------------------

bool EncodeForceTable(u8* out, std::size_t capacity)
{
    // Refuses a buffer below 1,617 bytes before anything is written; a larger one is accepted.
    if (out == nullptr || capacity < FORCE_TABLE_SIZE) {
        return false;
    }
    EncodeRecords(g_forces, MAX_FORCES, out);
    return true;
}

bool DecodeForceTable(const u8* image, std::size_t size) { return LoadForceRecords(image, size, 1, MAX_FORCES); }

// Reads into a buffer first, so a failed read leaves the forces in memory as they were.
bool ReadForceTable(DiskFile* file)
{
    std::vector<u8> image;
    return ReadRecordImage(file, image, FORCE_TABLE_SIZE) && DecodeForceTable(image.data(), image.size());
}

// If encoding fails, nothing is written to the file.
bool WriteForceTable(DiskFile* file)
{
    std::vector<u8> image(FORCE_TABLE_SIZE);
    return EncodeForceTable(image.data(), image.size()) && WriteRecordImage(file, image);
}

bool LoadForceRecords(const u8* image, std::size_t size, u32 first, u32 count)
{
    // first is a 1-based force id: first 20 with count 2 fills slots 20 and 21, while count 3
    // would reach 22 and is refused. A refused image changes no record.
    if (image == nullptr || first < 1 || count > MAX_FORCES || first - 1 + count > MAX_FORCES ||
        size < count * FORCE_STATE_SIZE) {
        return false;
    }
    DecodeRecords(image, count, g_forces + first - 1);
    return true;
}

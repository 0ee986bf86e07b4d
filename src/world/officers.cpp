/*
 * Holds the rules for reading and changing officers, whose data lies in three parallel tables of
 * g_world: state, profile and extra. Accessors take an id counted from 1 and reach the record
 * through State, Profile or Extra, so one place decides what an id leads to. Small values share
 * packed words and bytes, which are changed under masks so that their neighbours survive. Changes
 * to status, force or whole records are followed by a Note call, so a new writer must send the
 * matching one. Effective abilities, kinship tests, the attribute table and names are built on
 * these accessors, and the block functions at the end move record ranges to and from byte images.
 */
#include "world/officers.h"

#include <cstring>

#include "platform/gbk.h"
#include "world/forces.h"
#include "world/capped_fields.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/personnel.h"
#include "world/record_bytes.h"
#include "world/record_format.h"
#include "world/world.h"

// These are references to the arrays inside g_world, not copies: a write through either name
// changes the same record. The record of id o lies at index o - 1.
OfficerState (&g_officerStates)[MAX_OFFICERS] = g_world.officerStates;
OfficerProfile (&g_officerProfiles)[MAX_OFFICERS] = g_world.officerProfiles;
OfficerExtra (&g_officerExtras)[MAX_OFFICERS] = g_world.officerExtras;
// The values go by position, so a change in the member order of OfficerExtra has to be repeated
// here. A cleared officer and ResetOfficerExtra both start from this record.
const OfficerExtra g_defaultOfficerExtra = {0xFF, 0xFF, 0x64, 0xFF, 0xFF, 0x0000};

namespace {

// The fallbacks handed to RecordOrScratch. They live as long as the program because State, Profile
// and Extra return references, which must stay valid after the call.
OfficerState g_scratchState;
OfficerProfile g_scratchProfile;
OfficerExtra g_scratchExtra;

// GetOfficerName hands out this many buffers in turn, so several names can be used in one
// expression.
constexpr u32 NAME_BUFFER_COUNT = 10;
// Eight name bytes, which is four two-byte GBK characters, and the closing NUL.
constexpr u32 NAME_BUFFER_SIZE = 9;
constexpr u32 NAME_COLUMNS = 8;

OfficerState& State(u32 officer)
{
    return RecordOrScratch(g_officerStates, MAX_OFFICERS, g_scratchState, "officer", officer);
}
OfficerProfile& Profile(u32 officer)
{
    return RecordOrScratch(g_officerProfiles, MAX_OFFICERS, g_scratchProfile, "officer profile", officer);
}
OfficerExtra& Extra(u32 officer)
{
    return RecordOrScratch(g_officerExtras, MAX_OFFICERS, g_scratchExtra, "officer extra", officer);
}

u32 StateField(u32 officer, u16 mask) { return GetWordField(State(officer).stateFlags, mask); }
// Replaces one packed field of stateFlags. The word is saved first because NoteOfficerStatusChange
// is given the state before and after the write; code that stores stateFlags in another way has to
// send its own note.
void SetStateField(u32 officer, u32 v, u16 mask)
{
    OfficerState& s = State(officer);
    const u16 before = s.stateFlags;
    s.stateFlags = SetWordField(s.stateFlags, v, mask);
    NoteOfficerStatusChange(before, s.stateFlags);
}
u32 ExtraField(u32 officer, u16 mask) { return GetWordField(Extra(officer).extraFlags, mask); }
void SetExtraField(u32 officer, u32 v, u16 mask)
{
    OfficerExtra& e = Extra(officer);
    e.extraFlags = SetWordField(e.extraFlags, v, mask);
}
u32 TraitField(u32 officer, u16 mask) { return GetWordField(Profile(officer).traits, mask); }
// The traits word also carries the female flag and the other traits, so the whole word is rebuilt
// with just the masked field replaced.
void SetTraitField(u32 officer, u32 v, u16 mask)
{
    OfficerProfile& p = Profile(officer);
    p.traits = SetWordField(p.traits, v, mask);
}

const char* const* SpecialPersonNames()
{
    // The entry for an id is found at id - FIRST_SPECIAL_PERSON, so the names must stay in id
    // order. The repeated name fills four ids of its own and cannot be merged into one entry.
    static const char* const g_specialPersonNames[LAST_SPECIAL_PERSON - FIRST_SPECIAL_PERSON + 1] = {
        "穹尊"_gbk, "黛萝"_gbk, "民众"_gbk, "民众"_gbk, "民众"_gbk,   "民众"_gbk, "使者"_gbk,
        "士兵"_gbk, "战车"_gbk, "铠甲"_gbk, "连弩"_gbk, "强骑兵"_gbk, "楼船"_gbk, "投石车"_gbk,
    };
    return g_specialPersonNames;
}

// Indexed like the names, but with its own upper end, LAST_SPECIAL_FACE_PERSON. GetOfficerPersonId
// returns these numbers as the person ids of the special persons.
constexpr u16 g_specialPersonFaces[LAST_SPECIAL_FACE_PERSON - FIRST_SPECIAL_PERSON + 1] = {500, 501, 502, 503,
                                                                                           504, 505, 506, 507};

}  // namespace

// Wipes the state and profile to zero first and then sets the fields that have a named empty
// value; the other order would erase those values again. A single NoteOfficerRecordsChanged at the
// end covers the whole change, status included.
void ClearOfficerRecords(u32 officer)
{
    OfficerState& s = State(officer);
    std::memset(&s, 0, sizeof(s));
    s.nextOfficer = NO_OFFICER;
    s.stateFlags = OFFICER_STATUS_DEAD;
    s.title = NO_TITLE;
    s.city = NO_CITY;
    s.force = NO_FORCE;
    OfficerProfile& p = Profile(officer);
    std::memset(&p, 0, sizeof(p));
    p.personId = NO_OFFICER;
    p.parentId = NO_OFFICER;
    Extra(officer) = g_defaultOfficerExtra;
    NoteOfficerRecordsChanged();
}

void ResetOfficers()
{
    // Ids run from 1 up to and including MAX_OFFICERS, hence the <= in place of the usual <.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        ClearOfficerRecords(o);
    }
}

bool IsOfficerIdValid(u32 officer) { return officer >= 1 && officer <= MAX_OFFICERS; }
OfficerState* GetOfficerState(u32 officer) { return &State(officer); }
const OfficerState& GetOfficerStateChecked(u32 officer) { return State(officer); }
// A caller with the record in hand may change its person id.
OfficerProfile* GetOfficerProfile(u32 officer)
{
    // The note goes out on each call, even for a caller that just reads, because a write made
    // later through the pointer cannot be seen here.
    NoteOfficerRecordsChanged();
    return &Profile(officer);
}
OfficerExtra* GetOfficerExtra(u32 officer) { return &Extra(officer); }

// ---- plain fields ---------------------------------------------------------------------------

u32 GetOfficerFame(u32 o) { return State(o).fame; }
// Keeps the low 16 bits and applies no cap: 65536 would be stored as 0. The cap is handed to
// AddOfficerFame, so a caller that sets a value directly has to keep it in range.
void SetOfficerFame(u32 o, u32 v) { State(o).fame = static_cast<u16>(v); }
u32 AddOfficerFame(u32 o, u32 n) { return AddCappedSigned<GetOfficerFame, SetOfficerFame>(o, n, OFFICER_FAME_CAP); }
u32 GetOfficerExperience(u32 o) { return State(o).experience; }
void SetOfficerExperience(u32 o, u32 v) { State(o).experience = static_cast<u16>(v); }
u32 AddOfficerExperience(u32 o, u32 n)
{
    return AddCappedSigned<GetOfficerExperience, SetOfficerExperience>(o, n, OFFICER_EXPERIENCE_CAP);
}

// An officer without soldiers has no training or morale, so setting the count to 0 clears both.
// Setting a count above 0 leaves them as they were.
void SetOfficerSoldiers(u32 o, u32 n)
{
    OfficerState& s = State(o);
    s.soldiers = static_cast<u16>(n);
    if (n == 0) {
        s.training = 0;
        s.morale = 0;
    }
}
u32 AddOfficerSoldiers(u32 o, u32 n, u32 trainingOfAdded, u32 moraleOfAdded)
{
    // All three old values are read before the new count is stored, because SetOfficerSoldiers
    // clears training and morale when the count becomes 0.
    u32 old = GetOfficerSoldiers(o);
    u32 training = GetOfficerTraining(o);
    u32 morale = GetOfficerMorale(o);
    SetOfficerSoldiers(o, CappedSignedSum(old, n, OFFICER_SOLDIERS_CAP));
    // The means are weighted by old and n even when the cap cut the count.
    u64 weight = static_cast<u64>(old) + n;
    if (weight != 0) {
        // For example, 1000 soldiers with training 60 joined by 500 with training 90 give (60000 +
        // 45000) / 1500 = 70. The division drops the fraction. The products are formed in 64 bits,
        // so large counts do not overflow them.
        SetOfficerTraining(
            o, static_cast<u32>((static_cast<u64>(training) * old + static_cast<u64>(trainingOfAdded) * n) / weight));
        SetOfficerMorale(
            o, static_cast<u32>((static_cast<u64>(morale) * old + static_cast<u64>(moraleOfAdded) * n) / weight));
    } else {
        SetOfficerTraining(o, 0);
        SetOfficerMorale(o, 0);
    }
    return GetOfficerSoldiers(o);
}
u32 RemoveOfficerSoldiers(u32 o, u32 n) { return SubFloored<GetOfficerSoldiers, SetOfficerSoldiers>(o, n); }

// Defines a getter and setter pair for a one-byte state field. The setter keeps the low 8 bits, so
// 256 becomes 0; limits are the business of the adding and subtracting functions defined below.
#define WORLD_BYTE_FIELD(Get, Set, field)     \
    u32 Get(u32 o) { return State(o).field; } \
    void Set(u32 o, u32 v) { State(o).field = static_cast<u8>(v); }
// Builds an adder from a getter and setter that must already be declared. The stored field is thus
// changed through its normal setter.
#define WORLD_CAPPED_ADD(Add, Get, Set, cap) \
    u32 Add(u32 o, u32 n) { return AddCappedSigned<Get, Set>(o, n, cap); }
#define WORLD_FLOORED_SUB(Sub, Get, Set) \
    u32 Sub(u32 o, u32 n) { return SubFloored<Get, Set>(o, n); }

// The adders for the four abilities work on the base getters. With the effective ones, such as
// GetOfficerWar, an item bonus or an injury penalty would be written into the stored value.
WORLD_BYTE_FIELD(GetOfficerBaseWar, SetOfficerWar, war)
WORLD_CAPPED_ADD(AddOfficerWar, GetOfficerBaseWar, SetOfficerWar, OFFICER_VALUE_CAP)
WORLD_BYTE_FIELD(GetOfficerBaseIntelligence, SetOfficerIntelligence, intelligence)
WORLD_CAPPED_ADD(AddOfficerIntelligence, GetOfficerBaseIntelligence, SetOfficerIntelligence, OFFICER_VALUE_CAP)
WORLD_BYTE_FIELD(GetOfficerBasePolitics, SetOfficerPolitics, politics)
WORLD_CAPPED_ADD(AddOfficerPolitics, GetOfficerBasePolitics, SetOfficerPolitics, OFFICER_VALUE_CAP)
WORLD_BYTE_FIELD(GetOfficerBaseCharisma, SetOfficerCharisma, charisma)
WORLD_CAPPED_ADD(AddOfficerCharisma, GetOfficerBaseCharisma, SetOfficerCharisma, OFFICER_VALUE_CAP)
WORLD_BYTE_FIELD(GetOfficerTraining, SetOfficerTraining, training)
WORLD_CAPPED_ADD(AddOfficerTraining, GetOfficerTraining, SetOfficerTraining, OFFICER_VALUE_CAP)
WORLD_FLOORED_SUB(SubOfficerTraining, GetOfficerTraining, SetOfficerTraining)
WORLD_BYTE_FIELD(GetOfficerMorale, SetOfficerMorale, morale)
WORLD_CAPPED_ADD(AddOfficerMorale, GetOfficerMorale, SetOfficerMorale, OFFICER_VALUE_CAP)
WORLD_FLOORED_SUB(SubOfficerMorale, GetOfficerMorale, SetOfficerMorale)
WORLD_BYTE_FIELD(GetOfficerTitle, SetOfficerTitle, title)
WORLD_BYTE_FIELD(GetOfficerLoyalty, SetOfficerLoyalty, loyalty)
WORLD_CAPPED_ADD(AddOfficerLoyalty, GetOfficerLoyalty, SetOfficerLoyalty, OFFICER_VALUE_CAP)
WORLD_FLOORED_SUB(SubOfficerLoyalty, GetOfficerLoyalty, SetOfficerLoyalty)

void SetOfficerCity(u32 o, u32 city) { State(o).city = static_cast<u8>(city); }
void SetOfficerForce(u32 o, u32 force)
{
    State(o).force = static_cast<u8>(force);
    // The note comes after the write and carries just the id, so whoever reads the officer's force
    // from here on finds the new one.
    NoteOfficerForceChange(o);
}

// ---- stateFlags -----------------------------------------------------------------------------

bool TestOfficerStateFlags(u32 o, u32 mask) { return (State(o).stateFlags & mask) != 0; }
// Sets all bits of the mask and leaves the others alone. As the mask may touch the status field,
// the change is reported with the old and new word, as SetStateField does.
void SetOfficerStateFlags(u32 o, u32 mask)
{
    OfficerState& s = State(o);
    const u16 before = s.stateFlags;
    s.stateFlags = static_cast<u16>(s.stateFlags | mask);
    NoteOfficerStatusChange(before, s.stateFlags);
}
void ClearOfficerStateFlags(u32 o, u32 mask)
{
    OfficerState& s = State(o);
    const u16 before = s.stateFlags;
    s.stateFlags = static_cast<u16>(s.stateFlags & ~mask);
    NoteOfficerStatusChange(before, s.stateFlags);
}
// Three bits are kept, so a status of 8 would wrap to 0 and not be refused.
void SetOfficerStatus(u32 o, u32 status) { SetStateField(o, status & 7, STATE_STATUS_MASK); }
bool IsOfficerCounsellor(u32 o) { return GetOfficerStatus(o) == OFFICER_STATUS_COUNSELLOR; }
bool IsOfficerTravelling(u32 o) { return GetOfficerStatus(o) == OFFICER_STATUS_TRAVELLING; }
bool IsOfficerFree(u32 o) { return GetOfficerStatus(o) == OFFICER_STATUS_FREE; }
u32 GetOfficerLifespan(u32 o) { return StateField(o, STATE_LIFESPAN_MASK); }
void SetOfficerLifespan(u32 o, u32 lifespan) { SetStateField(o, lifespan & 7, STATE_LIFESPAN_MASK); }
bool HasOfficerScriptMark(u32 o) { return TestOfficerStateFlags(o, STATE_FLAG_SCRIPT_MARK); }
bool IsOfficerGovernor(u32 o) { return TestOfficerStateFlags(o, STATE_FLAG_GOVERNOR); }
void SetOfficerGovernor(u32 o) { SetOfficerStateFlags(o, STATE_FLAG_GOVERNOR); }
void ClearOfficerGovernor(u32 o) { ClearOfficerStateFlags(o, STATE_FLAG_GOVERNOR); }
bool IsOfficerRebellious(u32 o) { return TestOfficerStateFlags(o, STATE_FLAG_REBELLIOUS); }
void SetOfficerRebellious(u32 o) { SetOfficerStateFlags(o, STATE_FLAG_REBELLIOUS); }
void ClearOfficerRebellious(u32 o) { ClearOfficerStateFlags(o, STATE_FLAG_REBELLIOUS); }
bool HasOfficerActed(u32 o) { return TestOfficerStateFlags(o, STATE_FLAG_ACTED); }
void SetOfficerActed(u32 o) { SetOfficerStateFlags(o, STATE_FLAG_ACTED); }
void ClearOfficerActed(u32 o) { ClearOfficerStateFlags(o, STATE_FLAG_ACTED); }
u32 GetOfficerLearnedSkillCount(u32 o) { return StateField(o, STATE_SKILL_COUNT_MASK); }
void SetOfficerLearnedSkillCount(u32 o, u32 count) { SetStateField(o, count & 7, STATE_SKILL_COUNT_MASK); }
// Stops at PLANNED_SKILL_SLOTS, the same bound that the slot argument of GetOfficerPlannedSkill
// must stay below. Returns the count after the step, which is unchanged once the bound is reached.
u32 IncOfficerLearnedSkillCount(u32 o)
{
    u32 count = GetOfficerLearnedSkillCount(o);
    if (count < PLANNED_SKILL_SLOTS) {
        SetOfficerLearnedSkillCount(o, count + 1);
    }
    return GetOfficerLearnedSkillCount(o);
}
u32 GetOfficerLineageMark(u32 o) { return StateField(o, STATE_LINEAGE_MASK); }
void SetOfficerLineageMark(u32 o, u32 mark) { SetStateField(o, mark & 3, STATE_LINEAGE_MASK); }

// ---- duties, items, skills ------------------------------------------------------------------

bool HasOfficerManagerDuty(u32 o, u32 mask) { return (State(o).dutiesAndCharacter & mask & MANAGER_DUTIES_MASK) != 0; }
// Duties and the character grade share one byte. Masking the argument keeps stray bits from
// changing the grade.
void AddOfficerManagerDuties(u32 o, u32 duties)
{
    OfficerState& s = State(o);
    s.dutiesAndCharacter = static_cast<u8>(s.dutiesAndCharacter | (duties & MANAGER_DUTIES_MASK));
}
void RemoveOfficerManagerDuties(u32 o, u32 duties)
{
    OfficerState& s = State(o);
    s.dutiesAndCharacter = static_cast<u8>(s.dutiesAndCharacter & ~(duties & MANAGER_DUTIES_MASK));
}
// Replaces the whole set of duties, where AddOfficerManagerDuties adds to it. The character bits
// are picked out of the old byte and put back.
void SetOfficerManagerDuties(u32 o, u32 duties)
{
    OfficerState& s = State(o);
    s.dutiesAndCharacter =
        static_cast<u8>((s.dutiesAndCharacter & DUTY_CHARACTER_MASK) | (duties & MANAGER_DUTIES_MASK));
}
// Gives 6 for a ruler, whatever duties he holds, and otherwise the number of the lowest duty bit
// set. Duty bits 2 and 3 together give 2.
u32 GetOfficerManagerDutyIndex(u32 o)
{
    if (IsOfficerRuler(o)) {
        return 6;
    }
    u32 duties = State(o).dutiesAndCharacter & MANAGER_DUTIES_MASK;
    for (u32 i = 0; i < 6; ++i) {
        if (duties & (1u << i)) {
            return i;
        }
    }
    // An officer without any duty gets 5, the same answer as one who holds duty bit 5 alone;
    // callers cannot tell the two apart by this number.
    return 5;
}
u32 GetOfficerCharacter(u32 o) { return GetByteField(State(o).dutiesAndCharacter, DUTY_CHARACTER_MASK); }
// The grade has two bits, 0 to 3; a larger value loses its upper bits and the duties in the same
// byte stay as they are.
void SetOfficerCharacter(u32 o, u32 grade)
{
    OfficerState& s = State(o);
    s.dutiesAndCharacter = SetByteField(s.dutiesAndCharacter, grade & 3, DUTY_CHARACTER_MASK);
}
void AddOfficerItemBits(u32 o, u32 bits) { State(o).heldItems |= bits; }
void RemoveOfficerItemBits(u32 o, u32 bits) { State(o).heldItems &= ~bits; }
u32 GetOfficerSkillMask(u32 o) { return State(o).skills; }
// The remainder keeps the shift below the width of the word, since shifting a 32-bit value by 32
// or more is undefined. Skill 33 therefore lands on bit 1, and the test and removal below wrap in
// the same way.
void GiveOfficerSkill(u32 o, u32 skill) { State(o).skills |= 1u << (skill % 32); }
bool OfficerHasSkill(u32 o, u32 skill) { return (State(o).skills >> (skill % 32) & 1) != 0; }
void TakeOfficerSkill(u32 o, u32 skill) { State(o).skills &= ~(1u << (skill % 32)); }

// ---- OfficerExtra ---------------------------------------------------------------------------

u32 GetOfficerSecretForce(u32 o) { return o == NO_OFFICER ? NO_FORCE : Extra(o).secretForce; }
// Unlike the getter, the setter has no early exit for NO_OFFICER, so it must be given an officer
// who has a record. The same holds for the former force and the battle unit.
void SetOfficerSecretForce(u32 o, u32 force) { Extra(o).secretForce = static_cast<u8>(force); }
u32 GetOfficerFormerForce(u32 o) { return o == NO_OFFICER ? NO_FORCE : Extra(o).formerForce; }
void SetOfficerFormerForce(u32 o, u32 force) { Extra(o).formerForce = static_cast<u8>(force); }
u32 GetOfficerBattleUnit(u32 o) { return o == NO_OFFICER ? NO_BATTLE_UNIT : Extra(o).battleUnit; }
void SetOfficerBattleUnit(u32 o, u32 unit) { Extra(o).battleUnit = static_cast<u8>(unit); }
u32 GetOfficerStamina(u32 o) { return Extra(o).stamina; }
void SetOfficerStamina(u32 o, u32 v) { Extra(o).stamina = static_cast<u8>(v); }
WORLD_CAPPED_ADD(AddOfficerStamina, GetOfficerStamina, SetOfficerStamina, OFFICER_VALUE_CAP)
WORLD_FLOORED_SUB(SubOfficerStamina, GetOfficerStamina, SetOfficerStamina)

#undef WORLD_BYTE_FIELD
#undef WORLD_CAPPED_ADD
#undef WORLD_FLOORED_SUB

WORLD_FLAG_WORD(TestOfficerExtraFlags, SetOfficerExtraFlags, ClearOfficerExtraFlags, Extra, extraFlags)
u32 GetOfficerInjury(u32 o) { return ExtraField(o, EXTRA_INJURY_MASK); }
// An injury costs all stamina at once. Setting the injury to 0 does not give the stamina back.
void SetOfficerInjury(u32 o, u32 months)
{
    SetExtraField(o, months & 7, EXTRA_INJURY_MASK);
    if (months != 0) {
        SetOfficerStamina(o, 0);
    }
}
// The new value is stored by SetOfficerInjury, so a step from 3 to 2 also puts stamina back to 0;
// after the step from 1 to 0 stamina is left alone.
u32 DecOfficerInjury(u32 o) { return SubFloored<GetOfficerInjury, SetOfficerInjury>(o, 1); }
bool IsOfficerPlantedAgent(u32 o) { return TestOfficerExtraFlags(o, EXTRA_FLAG_PLANTED_AGENT); }
void SetOfficerPlantedAgent(u32 o) { SetOfficerExtraFlags(o, EXTRA_FLAG_PLANTED_AGENT); }
void ClearOfficerPlantedAgent(u32 o) { ClearOfficerExtraFlags(o, EXTRA_FLAG_PLANTED_AGENT); }
// The flag and the force must both match. NO_FORCE is refused first, because an agent whose secret
// force is unset would otherwise count as an agent of NO_FORCE.
bool IsOfficerAgentOf(u32 o, u32 force)
{
    return force != NO_FORCE && IsOfficerPlantedAgent(o) && GetOfficerSecretForce(o) == force;
}
u32 GetOfficerAgentMonths(u32 o) { return ExtraField(o, EXTRA_AGENT_MONTHS_MASK); }
void SetOfficerAgentMonths(u32 o, u32 months) { SetExtraField(o, months & 7, EXTRA_AGENT_MONTHS_MASK); }
// Counting stops at 6, although the three-bit field could hold 7. Without a stop the step after 7
// would wrap to 0 and the count would start again.
u32 IncOfficerAgentMonths(u32 o)
{
    u32 months = GetOfficerAgentMonths(o);
    if (months < 6) {
        SetOfficerAgentMonths(o, months + 1);
    }
    return GetOfficerAgentMonths(o);
}
bool IsOfficerSecretlySworn(u32 o) { return TestOfficerExtraFlags(o, EXTRA_FLAG_SECRETLY_SWORN); }
void SetOfficerSecretlySworn(u32 o) { SetOfficerExtraFlags(o, EXTRA_FLAG_SECRETLY_SWORN); }
void ClearOfficerSecretlySworn(u32 o) { ClearOfficerExtraFlags(o, EXTRA_FLAG_SECRETLY_SWORN); }
// Uses the same secretForce field as IsOfficerAgentOf; the flag tells which of the two ties is
// meant. A change of the secret force therefore affects both answers.
bool IsOfficerSwornTo(u32 o, u32 force)
{
    return force != NO_FORCE && IsOfficerSecretlySworn(o) && GetOfficerSecretForce(o) == force;
}
u32 GetOfficerTravelMonths(u32 o) { return ExtraField(o, EXTRA_TRAVEL_MONTHS_MASK); }
// Four bits are kept, so the longest journey that can be stored is 15 months and 16 would become
// 0.
void SetOfficerTravelMonths(u32 o, u32 months) { SetExtraField(o, months & 15, EXTRA_TRAVEL_MONTHS_MASK); }
u32 DecOfficerTravelMonths(u32 o) { return SubFloored<GetOfficerTravelMonths, SetOfficerTravelMonths>(o, 1); }
// This getter may write: while no formation is chosen, it picks the lowest known one and stores
// it. An officer who knows 3 and 5 gets 3, and keeps it when he later learns 1, until
// SetOfficerFormation or a reset of the record changes it.
u32 GetOfficerFormation(u32 o)
{
    OfficerExtra& e = Extra(o);
    if (e.formation == NO_FORMATION) {
        u32 chosen = 0;
        // The search starts at 1 because 0 is already the answer when no other formation is known.
        for (u32 n = 1; n < FORMATION_COUNT; ++n) {
            if (KnowsFormation(o, n)) {
                chosen = n;
                break;
            }
        }
        Extra(o).formation = static_cast<u8>(chosen);
    }
    return Extra(o).formation;
}
void SetOfficerFormation(u32 o, u32 formation) { Extra(o).formation = static_cast<u8>(formation); }
u32 GetOfficerFormationTerrain(u32 o) { return GetFormationTerrainType(GetOfficerFormation(o)); }
void ResetOfficerExtra(u32 o) { Extra(o) = g_defaultOfficerExtra; }

// ---- OfficerProfile -------------------------------------------------------------------------

u32 GetOfficerCompatibility(u32 o) { return Profile(o).compatibility; }
void SetOfficerCompatibility(u32 o, u32 v) { Profile(o).compatibility = static_cast<u8>(v); }
u32 GetOfficerBirth(u32 o) { return Profile(o).birth; }
void SetOfficerBirth(u32 o, u32 v) { Profile(o).birth = static_cast<u8>(v); }
u32 GetOfficerKinGroup(u32 o) { return Profile(o).kinGroup; }
void SetOfficerKinGroup(u32 o, u32 v) { Profile(o).kinGroup = static_cast<u8>(v); }
u32 GetOfficerSkillPlan(u32 o) { return Profile(o).skillPlan; }
void SetOfficerSkillPlan(u32 o, u32 v) { Profile(o).skillPlan = static_cast<u8>(v); }
// The slot is checked here because it indexes a small array inside the record, which the check of
// the officer id does not cover. A bad slot is reported and reads as 0.
u32 GetOfficerPlannedSkill(u32 o, u32 slot)
{
    if (slot >= PLANNED_SKILL_SLOTS) {
        ReportWorldIdFault("planned skill slot", slot);
        return 0;
    }
    return Profile(o).plannedSkills[slot];
}
// A bad slot is reported and the write is dropped, so the fields beside the array stay intact.
void SetOfficerPlannedSkill(u32 o, u32 slot, u32 skill)
{
    if (slot >= PLANNED_SKILL_SLOTS) {
        ReportWorldIdFault("planned skill slot", slot);
        return;
    }
    Profile(o).plannedSkills[slot] = static_cast<u8>(skill);
}
u32 GetOfficerParentId(u32 o) { return Profile(o).parentId; }
void SetOfficerParentId(u32 o, u32 person) { Profile(o).parentId = static_cast<u16>(person); }
u32 GetOfficerKnownFormations(u32 o) { return Profile(o).knownFormations; }
// One bit for each formation in a 16-bit word; the remainder makes 17 count as formation 1.
void TeachOfficerFormation(u32 o, u32 formation)
{
    OfficerProfile& p = Profile(o);
    p.knownFormations = static_cast<u16>(p.knownFormations | (1u << (formation % 16)));
}
u32 GetOfficerFaithfulness(u32 o) { return TraitField(o, TRAIT_FAITHFULNESS_MASK); }
// Faithfulness and ambition keep four bits, 0 to 15, while calmness and bravery keep three, 0 to
// 7. Larger values wrap: a faithfulness of 16 is stored as 0.
void SetOfficerFaithfulness(u32 o, u32 v) { SetTraitField(o, v & 15, TRAIT_FAITHFULNESS_MASK); }
u32 GetOfficerAmbition(u32 o) { return TraitField(o, TRAIT_AMBITION_MASK); }
void SetOfficerAmbition(u32 o, u32 v) { SetTraitField(o, v & 15, TRAIT_AMBITION_MASK); }
u32 GetOfficerCalmness(u32 o) { return TraitField(o, TRAIT_CALMNESS_MASK); }
void SetOfficerCalmness(u32 o, u32 v) { SetTraitField(o, v & 7, TRAIT_CALMNESS_MASK); }
u32 GetOfficerBravery(u32 o) { return TraitField(o, TRAIT_BRAVERY_MASK); }
void SetOfficerBravery(u32 o, u32 v) { SetTraitField(o, v & 7, TRAIT_BRAVERY_MASK); }
bool IsOfficerFemale(u32 o) { return (Profile(o).traits & TRAIT_FLAG_FEMALE) != 0; }
bool IsOfficerMale(u32 o) { return !IsOfficerFemale(o); }

// The person id can differ from the officer id, and parent ids are compared with it. Ordinary
// officers have it in their profile, special persons take it from the face table, and any other id
// gives NO_OFFICER.
u32 GetOfficerPersonId(u32 o)
{
    if (IsOfficerIdValid(o)) {
        return Profile(o).personId;
    }
    if (o >= FIRST_SPECIAL_PERSON && o <= LAST_SPECIAL_FACE_PERSON) {
        return g_specialPersonFaces[o - FIRST_SPECIAL_PERSON];
    }
    return NO_OFFICER;
}

u32 GetOfficerAge(u32 o)
{
    // The stored birth is 100 less than the year, and the year of birth counts as age 1: a birth
    // of 70 gives 1 in the year 170 and 200 - 70 - 99 = 31 in the year 200. The sum is signed
    // because an officer not yet born comes out at 0 or below, which is returned as 0.
    i32 age = static_cast<i32>(GetYear()) - static_cast<i32>(GetOfficerBirth(o)) - 99;
    return age > 0 ? static_cast<u32>(age) : 0;
}

// ---- effective abilities --------------------------------------------------------------------

u32 GetOfficerInjuredWar(u32 o)
{
    // Each point of injury takes 4 from war, down to 1 at the lowest: war 50 with injury 3 gives
    // 38, and war 10 with injury 7 gives 1 instead of -18. Signed numbers are needed, as the
    // difference would wrap in unsigned ones.
    i32 war = static_cast<i32>(GetOfficerBaseWar(o)) - 4 * static_cast<i32>(GetOfficerInjury(o));
    return war < 1 ? 1 : static_cast<u32>(war);
}
// The weapon bonus is added after the floor of 1, so an injury does not reduce it. The sum is not
// held to OFFICER_VALUE_CAP here, unlike intelligence and politics below.
u32 GetOfficerWar(u32 o) { return GetOfficerInjuredWar(o) + GetBestWeaponWarBonus(o); }
u32 GetOfficerIntelligence(u32 o)
{
    u32 v = GetOfficerBaseIntelligence(o) + GetBestIntelligenceItemBonus(o);
    return v > OFFICER_VALUE_CAP ? OFFICER_VALUE_CAP : v;
}
u32 GetOfficerPolitics(u32 o)
{
    u32 v = GetOfficerBasePolitics(o) + GetBestPoliticsItemBonus(o);
    return v > OFFICER_VALUE_CAP ? OFFICER_VALUE_CAP : v;
}
u32 GetOfficerCharisma(u32 o)
{
    // Holding an item of the seal mask raises charisma straight to the cap, whatever the base
    // value is; the stored value stays unchanged.
    return (GetOfficerItemMask(o) & ITEM_SEAL_MASK) != 0 ? OFFICER_VALUE_CAP : GetOfficerBaseCharisma(o);
}

// ---- relations to his force -----------------------------------------------------------------

u32 GetOfficerRuler(u32 o)
{
    u32 force = GetOfficerForce(o);
    // An officer without a force has no ruler, so the force table is not asked about NO_FORCE.
    return force == NO_FORCE ? NO_OFFICER : GetForceRuler(force);
}
// NO_OFFICER has to be ruled out first: GetOfficerRuler answers NO_OFFICER for someone without a
// force, and the final comparison would then call nobody a ruler.
bool IsOfficerRuler(u32 o) { return o != NO_OFFICER && GetOfficerForce(o) != NO_FORCE && GetOfficerRuler(o) == o; }
bool IsOfficerEmperor(u32 o) { return IsOfficerRuler(o) && HasForceEmperorTitle(GetOfficerForce(o)); }
bool IsOfficerAdvisor(u32 o)
{
    u32 force = GetOfficerForce(o);
    return force != NO_FORCE && GetForceAdvisor(force) == o;
}
bool IsOfficerOfPlayerForce(u32 o)
{
    u32 force = GetOfficerForce(o);
    return force != NO_FORCE && IsPlayerForce(force);
}

// ---- pairs ----------------------------------------------------------------------------------

u32 GetCompatibilityDistance(u32 a, u32 b)
{
    // Compatibility values lie on a circle, so the shorter way round counts. Values 10 and 40 are
    // 30 apart; 10 and 140 differ by 130, which is 76 or more, so the answer is
    // COMPATIBILITY_CIRCLE less 130. The difference is taken signed, so the order of the two
    // officers does not matter.
    i32 d = static_cast<i32>(GetOfficerCompatibility(a)) - static_cast<i32>(GetOfficerCompatibility(b));
    u32 distance = static_cast<u32>(d < 0 ? -d : d);
    return distance < 76 ? distance : SubtractClamped(COMPATIBILITY_CIRCLE, distance);
}

bool AreKinsmen(u32 a, u32 b)
{
    // While this setup flag is set, no pair counts as related. AreSiblings and AreParentAndChild
    // make the same test, and a new kinship test needs it too.
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) {
        return false;
    }
    // Group 0 stands for no kin group; without the first test, all officers without one would be
    // kinsmen of each other.
    return GetOfficerKinGroup(a) != 0 && GetOfficerKinGroup(a) == GetOfficerKinGroup(b);
}

// With equal ages the first argument counts as the elder, so PutElderOfficerFirst then leaves the
// pair in its given order.
u32 GetElderOfficer(u32 a, u32 b) { return GetOfficerAge(b) > GetOfficerAge(a) ? b : a; }
void PutElderOfficerFirst(u32& a, u32& b)
{
    if (GetElderOfficer(a, b) == b && a != b) {
        u32 t = a;
        a = b;
        b = t;
    }
}

bool AreSiblings(u32 a, u32 b)
{
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) {
        return false;
    }
    // Two officers with no recorded parent hold the same NO_OFFICER value, so that case is
    // excluded before the ids are compared.
    return GetOfficerParentId(a) != NO_OFFICER && GetOfficerParentId(a) == GetOfficerParentId(b);
}

bool AreParentAndChild(u32 a, u32 b)
{
    if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) {
        return false;
    }
    u32 elder = a;
    u32 younger = b;
    // Works on copies, so the caller may name the two in either order and keeps his own values.
    // The elder is then the one tested as the parent.
    PutElderOfficerFirst(elder, younger);
    // Parent ids are person ids, so the elder is compared by GetOfficerPersonId and not by his
    // officer id.
    return GetOfficerParentId(younger) != NO_OFFICER && GetOfficerParentId(younger) == GetOfficerPersonId(elder);
}

// ---- attributes by index --------------------------------------------------------------------

namespace {
// The attribute table holds functions that return a number, and a function returning bool does not
// convert to that pointer type. These wrappers bridge the two.
u32 AttributeGovernor(u32 o) { return IsOfficerGovernor(o) ? 1 : 0; }
u32 AttributeFemale(u32 o) { return IsOfficerFemale(o) ? 1 : 0; }
u32 AttributeMale(u32 o) { return IsOfficerMale(o) ? 1 : 0; }
u32 AttributeEmperor(u32 o) { return IsOfficerEmperor(o) ? 1 : 0; }
u32 AttributeScriptMark(u32 o) { return HasOfficerScriptMark(o) ? 1 : 0; }
}  // namespace

// The position in this list is the attribute index, counted from 0, so entries must not be
// reordered or inserted in the middle. Index 3 is GetOfficerWar, with injury and weapon counted
// in, and not the base value; the other abilities are effective values too.
const OfficerAttributeGetter g_officerAttributeGetters[OFFICER_ATTRIBUTE_COUNT] = {
    GetOfficerStatus,   GetOfficerStamina,    GetOfficerLoyalty,      GetOfficerWar,       GetOfficerIntelligence,
    GetOfficerPolitics, GetOfficerCharisma,   GetOfficerSoldiers,     GetOfficerTraining,  GetOfficerMorale,
    GetOfficerFame,     GetOfficerExperience, GetOfficerFaithfulness, GetOfficerAmbition,  GetOfficerCalmness,
    GetOfficerBravery,  GetOfficerAge,        GetOfficerPersonId,     GetOfficerParentId,  AttributeGovernor,
    AttributeFemale,    AttributeMale,        AttributeEmperor,       AttributeScriptMark, GetOfficerCity,
    GetOfficerForce,
};

u32 GetOfficerAttribute(u32 o, u32 index)
{
    // An index past the table gives 0, which callers cannot tell from an attribute whose value is
    // 0.
    return index < OFFICER_ATTRIBUTE_COUNT ? g_officerAttributeGetters[index](o) : 0;
}

// ---- names ----------------------------------------------------------------------------------

const char* GetSkillName(u32 skill)
{
    static const char* const g_skillNames[SPECIAL_SKILL_COUNT] = {
        "火计"_gbk, "混乱"_gbk, "内讧"_gbk, "清醒"_gbk, "仙术"_gbk, "鼓舞"_gbk, "治疗"_gbk, "祈雨"_gbk,
        "天变"_gbk, "灭火"_gbk, "落石"_gbk, "占卜"_gbk, "伏兵"_gbk, "幻术"_gbk, "妖术"_gbk, "激励"_gbk,
        "水计"_gbk, "火箭"_gbk, "奋发"_gbk, "乱射"_gbk, "速攻"_gbk, "藤甲"_gbk, "无双"_gbk, "远箭"_gbk,
        "强行"_gbk, "沉着"_gbk, "布阵"_gbk, "水神"_gbk, "反计"_gbk, "落沙"_gbk, "回射"_gbk, "骑射"_gbk,
    };
    // A number past the table wraps round to a valid name, so the result is never a null pointer.
    return g_skillNames[skill % SPECIAL_SKILL_COUNT];
}

// The text lies in one of ten buffers used in turn: it survives the next nine calls and is
// overwritten by the tenth. A caller that needs it longer has to copy it. An id that is neither an
// officer nor a special person gives an empty name.
const char* GetOfficerName(u32 o)
{
    static char buffers[NAME_BUFFER_COUNT][NAME_BUFFER_SIZE];
    static u32 next = 0;
    char* out = buffers[next];
    next = (next + 1) % NAME_BUFFER_COUNT;
    const char* source = "";
    if (IsOfficerIdValid(o)) {
        // The table can be indexed directly because the id has just been checked; id 1 is entry 0.
        source = g_officerProfiles[o - 1].name;
    } else if (o >= FIRST_SPECIAL_PERSON && o <= LAST_SPECIAL_PERSON) {
        source = SpecialPersonNames()[o - FIRST_SPECIAL_PERSON];
    }
    // A name from a file need not end inside the buffer: it is cut at eight bytes.
    std::size_t n = strnlen(source, NAME_BUFFER_SIZE - 1);
    std::memcpy(out, source, n);
    // The copy takes n bytes without a terminator, and the buffer may still hold a longer name
    // from an earlier turn, so the end is set here.
    out[n] = 0;
    return out;
}

const char* GetOfficerNameOrDash(u32 o) { return o == NO_OFFICER ? "－－－－"_gbk : GetOfficerName(o); }

// Has a single buffer, so the next call overwrites the result and two centred names cannot be held
// at once. NO_OFFICER gives eight spaces, which keeps the column width.
const char* GetOfficerNameCentred(u32 o)
{
    static char buffer[NAME_COLUMNS + 1];
    std::memset(buffer, ' ', NAME_COLUMNS);
    buffer[NAME_COLUMNS] = 0;
    if (o == NO_OFFICER) {
        return buffer;
    }
    const char* name = GetOfficerName(o);
    std::size_t length = strnlen(name, NAME_COLUMNS);
    // Half of the free columns go to the left: a six-byte name gets one space on each side and a
    // four-byte name two. With an odd length the extra space falls on the right.
    std::memcpy(buffer + (NAME_COLUMNS - length) / 2, name, length);
    return buffer;
}

const char* GetBlankNameField()
{
    static const char blank[12] = {};
    return blank;
}

// ---- record images --------------------------------------------------------------------------

namespace {
bool IsOfficerRangeValid(u32 first, u32 count)
{
    return first >= 1 && count <= MAX_OFFICERS && first - 1 + count <= MAX_OFFICERS;
}
}  // namespace

// The size follows the encoded record sizes, not sizeof of the structures, which may contain
// padding. The encoder and decoder must step by the same constants.
std::size_t GetOfficerBlockSize(u32 count, bool withExtras)
{
    return count * (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE + (withExtras ? OFFICER_EXTRA_SIZE : 0));
}

// The image holds all states, then all profiles, then all extras if wanted, and not one officer
// after the other. The checks come before the first write, so a refused call leaves the output
// untouched.
bool EncodeOfficerBlock(u32 first, u32 count, bool withExtras, u8* out, std::size_t capacity)
{
    if (!IsOfficerRangeValid(first, count) || out == nullptr || capacity < GetOfficerBlockSize(count, withExtras)) {
        return false;
    }
    EncodeRecords(g_officerStates + first - 1, count, out);
    out += count * OFFICER_STATE_SIZE;
    EncodeRecords(g_officerProfiles + first - 1, count, out);
    out += count * OFFICER_PROFILE_SIZE;
    if (withExtras) {
        EncodeRecords(g_officerExtras + first - 1, count, out);
    }
    return true;
}

// Reads the layout written by EncodeOfficerBlock, so first, count and withExtras must agree with
// the image. A longer image is accepted and its tail ignored. Without extras, the extra records in
// memory keep their old contents.
bool DecodeOfficerBlock(const u8* image, std::size_t size, u32 first, u32 count, bool withExtras)
{
    if (!IsOfficerRangeValid(first, count) || image == nullptr || size < GetOfficerBlockSize(count, withExtras)) {
        return false;
    }
    DecodeRecords(image, count, g_officerStates + first - 1);
    image += count * OFFICER_STATE_SIZE;
    DecodeRecords(image, count, g_officerProfiles + first - 1);
    image += count * OFFICER_PROFILE_SIZE;
    if (withExtras) {
        DecodeRecords(image, count, g_officerExtras + first - 1);
    }
    // The decoder fills the records without going through the setters, so this one note replaces
    // those they would have sent.
    NoteOfficerRecordsChanged();
    return true;
}

bool ReadOfficerTables(DiskFile* file, u32 first, u32 count, bool withExtras)
{
    std::vector<u8> image;
    // The image is read completely before decoding starts; when the read fails, the second call is
    // skipped and the tables stay as they were.
    return ReadRecordImage(file, image, GetOfficerBlockSize(count, withExtras)) &&
           DecodeOfficerBlock(image.data(), image.size(), first, count, withExtras);
}

bool WriteOfficerTables(DiskFile* file, u32 first, u32 count, bool withExtras)
{
    std::vector<u8> image(GetOfficerBlockSize(count, withExtras));
    // Nothing goes to the file unless the encoding succeeded, so a refused range writes no partial
    // table.
    return EncodeOfficerBlock(first, count, withExtras, image.data(), image.size()) && WriteRecordImage(file, image);
}

bool CopyOfficersFromBlock(const u8* image, std::size_t size, u32 first, u32 count)
{
    return DecodeOfficerBlock(image, size, first, count, false);
}

// Replaces the state and profile of one officer and leaves his extra record alone; a caller who
// wants that fresh as well has to call ResetOfficerExtra.
void CopyOfficerIn(const u8* stateBuffer, const u8* profileBuffer, u32 o)
{
    DecodeRecord(stateBuffer, State(o));
    DecodeRecord(profileBuffer, Profile(o));
    NoteOfficerRecordsChanged();
}

// No sizes are passed, so the caller must provide room for one encoded state and one encoded
// profile. The extra record is not saved by this pair of functions.
void CopyOfficerOut(u32 o, u8* stateBuffer, u8* profileBuffer)
{
    EncodeRecord(State(o), stateBuffer);
    EncodeRecord(Profile(o), profileBuffer);
}

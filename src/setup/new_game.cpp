// A new game from a scenario: the steps without a screen, and the randomisers.

#include "setup/new_game.h"

#include <algorithm>
#include <cstring>

#include "flow/month.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "war/battle_state.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

// TogglePlayerForce moves both counts and ResetNewGameState zeroes them. Founding a ruler alone
// changes neither: a new ruler counts here too, once his force is toggled to a person.
u32 g_playerRulerCount = 0;
u32 g_newRulerCount = 0;
// The officers in a row already carry the ordinary status, which keeps them from being offered to
// another ruler. Emptying a row must therefore also give them back their unused status, as
// ClearSubordinateRow does.
u16 g_newRulerSubordinates[MAX_NEW_RULERS][MAX_NEW_RULER_SUBORDINATES];

namespace {

// Officers 393..400 have no record in NBDATA.HN but count among the registered ones.
constexpr u32 LAST_REGISTERED_SLOT = MAX_OFFICERS;
constexpr u32 NEW_RULER_DUTIES = 59;
constexpr u32 ROLE_RULER = 0;
constexpr u32 ROLE_SUBORDINATE = 2;
// Despite its name this bounds the treasure draw: the tries allowed for one item are this number
// times the count of serving officers, so 50 officers allow 50,000 tries.
constexpr u32 MAX_SKILL_DRAWS = 1000;

// Special skills of the random set-up, by class: war and intelligence at least 80, war only,
// intelligence only, neither.
constexpr u8 SKILL_CANDIDATES[4][16] = {
    {0, 1, 2, 6, 10, 11, 14, 15, 17, 19, 23, 25, 28, 29, 30, 31},
    {9, 10, 12, 15, 17, 18, 19, 20, 21, 22, 23, 24, 26, 29, 30, 31},
    {0, 1, 2, 3, 6, 8, 9, 10, 11, 12, 14, 16, 24, 25, 28, 29},
    {3, 5, 7, 9, 12, 16, 17, 18, 19, 20, 23, 24, 26, 27, 28, 0},
};
// Row = ability class, entries = rows of PRESET_SKILLS, one drawn at random. A repeated entry
// weighs double: class 3 takes preset 4 half the time and presets 2 and 3 a quarter each.
constexpr u8 CLASS_PRESETS[4][4] = {{0, 1, 2, 3}, {2, 2, 3, 3}, {0, 0, 1, 1}, {2, 3, 4, 4}};
constexpr u8 PRESET_SKILLS[5][PLANNED_SKILL_SLOTS] = {
    {0, 29, 13, 26, 14, 4},  {6, 8, 25, 4, 15, 13}, {20, 18, 28, 24, 22, 13},
    {23, 19, 31, 30, 17, 4}, {27, 7, 9, 21, 16, 8},
};
// The two rare skills must pass an extra roll in RandomizeOfficerSkills. The candidate lists above
// lack both, so RandomizeSkillsForAbilities can hand them out only through a preset.
constexpr u32 RARE_SKILL_A = 4;
constexpr u32 RARE_SKILL_B = 13;
// Refused to talented officers in RandomizeOfficerSkills only; the class lists and the presets do
// not consult it.
constexpr u32 TALENTED_FORBIDDEN_SKILL = 26;

// Zero charisma marks an empty slot, so a record that SettleRegisteredRecord has blanked drops out
// of the candidate lists and of the placing.
bool IsRegisteredOfficerInUse(u32 officer) { return GetOfficerCharisma(officer) != 0; }

// The base the new rulers' slots are counted from: the scenario's forces, while the new rulers
// are not yet counted among them.
u32 g_newRulerBase = 0;

// Gives a removed ruler's companions back: status DEAD stands for unused during the set-up, and
// IsRegisteredOfficerAvailable accepts it, so they can be chosen again.
void ClearSubordinateRow(u32 row)
{
    for (u32 k = 0; k < MAX_NEW_RULER_SUBORDINATES; ++k) {
        u32 s = g_newRulerSubordinates[row][k];
        if (s != NO_OFFICER) {
            SetOfficerStatus(s, OFFICER_STATUS_DEAD);
        }
        g_newRulerSubordinates[row][k] = NO_OFFICER;
    }
}

// The learned count goes back to 0 together with the skills, because LearnInitialSkills adds one
// for each skill it gives and does not reset the count itself.
void ClearOfficerSkills(u32 officer)
{
    for (u32 skill = 0; skill < SPECIAL_SKILL_COUNT; ++skill) {
        TakeOfficerSkill(officer, skill);
    }
    SetOfficerLearnedSkillCount(officer, 0);
}

// The list must end in NO_OFFICER, or the walk runs past its end. An empty list gives false, and
// so does a search for NO_OFFICER itself.
bool ListHolds(const u32* list, u32 id)
{
    for (; *list != NO_OFFICER; ++list) {
        if (*list == id) {
            return true;
        }
    }
    return false;
}

// Looks only at the first n entries, so the callers can pass an array whose remaining slots are
// not filled yet.
bool ContainsSkill(const u32* drawn, u32 n, u32 skill) { return std::find(drawn, drawn + n, skill) != drawn + n; }

void SetPlannedSkills(u32 officer, const u32* skills)
{
    for (u32 slot = 0; slot < PLANNED_SKILL_SLOTS; ++slot) {
        SetOfficerPlannedSkill(officer, slot, skills[slot]);
    }
}

// A registered officer as NBDATA.HN gave him is in no list, no force and no city yet. A record
// in use whose plan or skills lie outside the game's tables counts as an unused slot, as do the
// empty slots the editor leaves (all zeros), so that no bad id reaches the world or its saves.
void SettleRegisteredRecord(u32 o)
{
    OfficerState& s = *GetOfficerState(o);
    OfficerProfile& p = *GetOfficerProfile(o);
    // The plan later indexes the threshold table and the skills are handed to the officer, so one
    // value out of range condemns the whole record rather than being clamped.
    bool sound = p.skillPlan < SKILL_PLAN_COUNT && p.compatibility < COMPATIBILITY_CIRCLE;
    for (u8 skill : p.plannedSkills) {
        sound = sound && skill < SPECIAL_SKILL_COUNT;
    }
    if (!sound) {
        std::memset(&s, 0, sizeof s);
        std::memset(&p, 0, sizeof p);
        p.personId = NO_OFFICER;
        p.parentId = NO_OFFICER;
    }
    // These links and the force are set after the possible blanking, since a zeroed record would
    // otherwise keep 0 in them instead of the no-officer and no-force values.
    s.prevOfficer = NO_OFFICER;
    s.nextOfficer = NO_OFFICER;
    s.force = NO_FORCE;
    if (!IsCityIdValid(s.city)) {
        s.city = NO_CITY;
    }
    if (s.title >= TITLE_COUNT) {
        s.title = NO_TITLE;
    }
    *GetOfficerExtra(o) = g_defaultOfficerExtra;
}

}  // namespace

// ---- steps ----------------------------------------------------------------------------------

bool LoadRegisteredOfficers()
{
    DiskFile file;
    if (!OpenDiskFile(&file, REGISTERED_OFFICERS_FILE_NAME, FILE_MODE_READ | FILE_MODE_GAME_BIT)) {
        return false;
    }
    bool read = ReadOfficerTables(&file, FIRST_REGISTERED_OFFICER, REGISTERED_OFFICER_RECORDS, false);
    // Closed before the result is looked at, so a short read does not leave the file open.
    CloseFileHandle(file.handle);
    if (!read) {
        return false;
    }
    // The loop runs through slot 400 although the file ends at 392: the last eight slots get the
    // status, but their records are not settled because nothing was read into them.
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_SLOT; ++o) {
        if (o <= LAST_REGISTERED_OFFICER) {
            SettleRegisteredRecord(o);
        }
        SetOfficerStatus(o, OFFICER_STATUS_ORDINARY);
    }
    return true;
}

bool EnableRegisteredOfficers()
{
    if (!LoadRegisteredOfficers()) {
        return false;
    }
    // Set only after a successful read. PlaceRegisteredOfficers tests this flag to decide whether
    // the unused registered officers enter the game or stay out.
    SetStateFlags(GAME_STATE_REGISTERED_OFFICERS);
    // Only the records just read are moved: 393..400 would drift with every reading.
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_SLOT; ++o) {
        if (o <= LAST_REGISTERED_OFFICER) {
            // Keeps an officer's age the same in whichever year the scenario starts. A birth of
            // 165 in the file becomes 172 for the year 190, and he is 18 both in 183 and in 190.
            // The shift adds to the stored birth, so it must follow a fresh reading each time.
            SetOfficerBirth(o, GetOfficerBirth(o) + GetYear() - REGISTERED_BIRTH_YEAR_BASE);
        }
        // Replaces the ordinary status left by the reading. With that status
        // IsRegisteredOfficerAvailable would take the officer for somebody's subordinate and
        // refuse him.
        SetOfficerStatus(o, OFFICER_STATUS_DEAD);
    }
    return true;
}

bool ResetNewGameState()
{
    for (auto& row : g_newRulerSubordinates) {
        std::fill(std::begin(row), std::end(row), NO_OFFICER);
    }
    // A missing file does not stop the reset: the result is kept and returned at the end, after
    // the statuses, forces and counts have been cleared.
    bool loaded = EnableRegisteredOfficers();
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        SetOfficerStatus(o, OFFICER_STATUS_DEAD);
    }
    SetAllForcesComputerControlled();
    g_playerRulerCount = 0;
    g_newRulerCount = 0;
    // Stays 0 until LoadScenario knows the number of forces, so new-ruler slots have a meaning
    // only after a scenario is loaded.
    g_newRulerBase = 0;
    // Nothing of the last game's battles carries into this one's: the computer's plan names an
    // officer of that game, and the moves' order of directions would make this game's battles
    // differ from the same game started first.
    ResetBattle();
    return loaded;
}

ScenarioStatus LoadScenario(u32 n)
{
    // The unpacking buffer is allocated on first use and kept, so later loads find it ready.
    if (g_packMem.data == nullptr && !AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL)) {
        return ScenarioStatus::TOO_LARGE;
    }
    IndexedArchive archive;
    if (!OpenIndexedArchive(&archive, SCENARIO_FILE_NAME, 0)) {
        return ScenarioStatus::NO_SUCH_SCENARIO;
    }
    ScenarioRecord r;
    ScenarioStatus status = ReadScenarioRecord(&archive, n, &g_packMem, &r);
    // The archive is closed before the status is tested, which covers the refused record as well
    // as the good one. Up to here the world tables are untouched.
    CloseIndexedArchive(&archive);
    if (status != ScenarioStatus::OK) {
        return status;
    }

    // The player's own settings are taken aside before the scenario's blocks go in and put back
    // afterwards. The state word carries the registered-officers flag, which thereby outlives the
    // load.
    u32 options = GetOptionFlags();
    u32 state = GetStateFlags();
    u32 setup = GetSetupFlags();
    u32 speed = GetMessageSpeed();
    // The record passed its size checks, so each block is there whole.
    LoadGameStateBlock(r.gameState, GAME_STATE_BLOCK_SIZE);
    LoadWorldHeaderBlock(r.worldHeader, WORLD_HEADER_BLOCK_SIZE);
    LoadCityRecords(r.cityStates, CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE, 1, MAX_CITIES);
    LoadForceRecords(r.forces, FORCE_TABLE_SIZE, 1, MAX_FORCES);
    if (r.officerCount != 0) {
        CopyOfficersFromBlock(r.officerStates, (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE) * r.officerCount, 1,
                              r.officerCount);
    }
    LoadItemOwners(r.itemOwners, SCENARIO_ITEM_OWNERS_SIZE, 0, ITEM_COUNT);

    StoreOptionFlags(options);
    StoreStateFlags(state);
    StoreSetupFlags(setup);
    SetMessageSpeed(speed);
    SetScenarioNumber(n);
    g_currentForce = NO_FORCE;
    g_currentRuler = NO_OFFICER;
    // The yearly goals and extra records are not among the blocks loaded here, so they are reset
    // by hand, lest those of the previous game remain.
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        ResetForceYearlyGoal(f);
    }
    for (u32 o = 1; o <= r.officerCount; ++o) {
        ResetOfficerExtra(o);
    }
    RebuildCityRoutes();
    // Taken after the scenario is in and before anybody is founded. With 5 forces the new rulers'
    // slots are 6, 7 and 8, and their table rows 0, 1 and 2.
    g_newRulerBase = GetForceCount();
    return ScenarioStatus::OK;
}

// ---- the rulers' choice ---------------------------------------------------------------------

const char* GetNewRulerRefusalText(NewRulerRefusal refusal)
{
    switch (refusal) {
        case NewRulerRefusal::TOO_MANY_NEW_RULERS: return "新君主最多３人。"_gbk;
        case NewRulerRefusal::NO_REGISTERED_OFFICERS: return "没有登录新武将。"_gbk;
        case NewRulerRefusal::ALL_TOO_YOUNG: return "没有登录１５岁以上的新武将，\n新君主不能登场。"_gbk;
        case NewRulerRefusal::NO_FREE_SLOT: return "没有空的势力了。"_gbk;
        case NewRulerRefusal::NONE:
        case NewRulerRefusal::TOO_MANY_RULERS: break;
    }
    return "";
}

// The status test works by exclusion: a founded ruler has the ruler status and a chosen
// subordinate the ordinary one, so either choice takes the officer out of later lists without
// further bookkeeping.
bool IsRegisteredOfficerAvailable(u32 officer)
{
    u32 status = GetOfficerStatus(officer);
    return officer >= FIRST_REGISTERED_OFFICER && officer <= LAST_REGISTERED_SLOT &&
           IsRegisteredOfficerInUse(officer) && status != OFFICER_STATUS_RULER && status != OFFICER_STATUS_ORDINARY;
}

// The list is filled and terminated before any refusal is decided, so it can be read whatever the
// result. The checks run from the general to the particular, and the first that applies is
// reported.
NewRulerRefusal ListNewRulerCandidates(u32* out)
{
    u32 n = 0;
    bool anyInUse = false;
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_SLOT; ++o) {
        if (!IsRegisteredOfficerAvailable(o)) {
            continue;
        }
        // Noted before the age test to tell two refusals apart: with only a 12 and a 14 year old
        // registered, this is true while n stays 0, which gives ALL_TOO_YOUNG rather than
        // NO_REGISTERED_OFFICERS.
        anyInUse = true;
        if (GetOfficerAge(o) >= NEW_RULER_MIN_AGE) {
            out[n++] = o;
        }
    }
    out[n] = NO_OFFICER;
    if (g_newRulerCount >= MAX_NEW_RULERS) {
        return NewRulerRefusal::TOO_MANY_NEW_RULERS;
    }
    if (!anyInUse) {
        return NewRulerRefusal::NO_REGISTERED_OFFICERS;
    }
    if (n == 0) {
        return NewRulerRefusal::ALL_TOO_YOUNG;
    }
    return FindNewRulerSlot() == NO_FORCE ? NewRulerRefusal::NO_FREE_SLOT : NewRulerRefusal::NONE;
}

// A slot is free when it has no ruler, so a slot abandoned in the middle is used again before a
// later one. The upper limit keeps the search inside the force table when the scenario is nearly
// full.
u32 FindNewRulerSlot()
{
    u32 last = std::min(g_newRulerBase + MAX_NEW_RULERS, MAX_FORCES);
    for (u32 slot = g_newRulerBase + 1; slot <= last; ++slot) {
        if (GetForceRuler(slot) == NO_OFFICER) {
            return slot;
        }
    }
    return NO_FORCE;
}

// The result is one more than the row in g_newRulerSubordinates. With a base of 5, slot 7 gives 2
// and thus row 1, while slot 5, a force of the scenario, gives 0.
u32 GetNewRulerIndex(u32 slot)
{
    return slot > g_newRulerBase && slot <= g_newRulerBase + MAX_NEW_RULERS && slot <= MAX_FORCES
               ? slot - g_newRulerBase
               : 0;
}

// Writing the ruler into the slot is what reserves it. The usual order is then SetNewRulerCity and
// TogglePlayerForce; until the toggle, AbandonNewRuler can still undo the founding.
u32 FoundNewRuler(u32 officer)
{
    if (!IsRegisteredOfficerAvailable(officer) || g_newRulerCount >= MAX_NEW_RULERS) {
        return NO_FORCE;
    }
    u32 slot = FindNewRulerSlot();
    if (slot == NO_FORCE) {
        return NO_FORCE;
    }
    SetForceCommissionCity(slot, NO_CITY);
    SetForceRuler(slot, officer);
    SetOfficerStatus(officer, OFFICER_STATUS_RULER);
    SetOfficerCity(officer, NO_CITY);
    return slot;
}

// The city is recorded twice, on the ruler and as owned by the slot. PlaceNewRulers later reads
// the ruler's copy to learn where he stands.
void SetNewRulerCity(u32 slot, u32 city)
{
    u32 ruler = GetForceRuler(slot);
    if (GetNewRulerIndex(slot) == 0 || ruler == NO_OFFICER || !IsCityIdValid(city)) {
        return;
    }
    SetOfficerCity(ruler, city);
    ChangeCityOwner(city, slot);
}

// Refuses a force that a person controls, so TogglePlayerForce has to hand the force to the
// computer first.
void AbandonNewRuler(u32 slot)
{
    u32 ruler = GetForceRuler(slot);
    if (GetNewRulerIndex(slot) == 0 || ruler == NO_OFFICER || IsForcePlayerControlled(slot)) {
        return;
    }
    SetOfficerStatus(ruler, OFFICER_STATUS_DEAD);
    u32 city = GetOfficerCity(ruler);
    // The city is freed only if this slot owns it, so a city held by another force is not touched.
    // This has to come before the ruler's city is cleared, which is the only link to it here.
    if (IsCityIdValid(city) && GetCityOwner(city) == slot) {
        ChangeCityOwner(city, NO_FORCE);
    }
    SetOfficerCity(ruler, NO_CITY);
    SetForceRuler(slot, NO_OFFICER);
}

// False has two meanings: the force is now the computer's, or the request was refused and nothing
// changed. The caller cannot tell them apart from the result alone.
bool TogglePlayerForce(u32 force)
{
    if (!IsForceIdValid(force) || GetForceRuler(force) == NO_OFFICER) {
        return false;
    }
    u32 ruler = GetForceRuler(force);
    u32 index = GetNewRulerIndex(force);
    // Worked out before anything changes, because AbandonNewRuler empties the slot's ruler and the
    // test would then fail.
    bool isNewRuler = ruler >= FIRST_REGISTERED_OFFICER && index != 0;
    if (IsForcePlayerControlled(force)) {
        // Must precede AbandonNewRuler below, which does nothing for a force still under a
        // person's control.
        SetForceComputerControlled(force);
        g_playerRulerCount -= g_playerRulerCount > 0 ? 1 : 0;
        if (isNewRuler) {
            AbandonNewRuler(force);
            g_newRulerCount -= g_newRulerCount > 0 ? 1 : 0;
            // The index starts at 1 and the rows at 0. Clearing the row also makes the companions
            // available to the next new ruler.
            ClearSubordinateRow(index - 1);
        }
        return false;
    }
    if (g_playerRulerCount >= MAX_PLAYER_RULERS) {
        return false;
    }
    SetForcePlayerControlled(force);
    ++g_playerRulerCount;
    if (isNewRuler) {
        ++g_newRulerCount;
    }
    return true;
}

u32 ListSubordinateCandidates(u32* out)
{
    u32 n = 0;
    // Stops at the last record of the file, unlike the rulers' list, which runs through slot 400.
    // That is why 101 entries are enough here.
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o) {
        if (IsRegisteredOfficerAvailable(o) && GetOfficerAge(o) >= NEW_RULER_MIN_AGE) {
            out[n++] = o;
        }
    }
    out[n] = NO_OFFICER;
    return n;
}

void SetNewRulerSubordinates(u32 slot, const u32* officers, u32 count)
{
    u32 index = GetNewRulerIndex(slot);
    if (index == 0) {
        return;
    }
    u16* row = g_newRulerSubordinates[index - 1];
    std::fill(row, row + MAX_NEW_RULER_SUBORDINATES, NO_OFFICER);
    u32 kept = 0;
    for (u32 i = 0; i < count && kept < MAX_NEW_RULER_SUBORDINATES; ++i) {
        // The status set below also stops duplicates: an officer named twice fails this test the
        // second time and is kept once. Refused officers leave no gap, since the row is filled
        // through its own counter.
        if (IsRegisteredOfficerAvailable(officers[i])) {
            row[kept++] = static_cast<u16>(officers[i]);
            SetOfficerStatus(officers[i], OFFICER_STATUS_ORDINARY);
        }
    }
}

// ---- placing --------------------------------------------------------------------------------

void SetNewRulerStats(u32 officer, u32 force, u32 role)
{
    u32 war = GetOfficerWar(officer);
    u32 intelligence = GetOfficerIntelligence(officer);
    // 300 to 500 for a ruler. RandomizeOfficerPersonality may draw it again later over a wider
    // range.
    u32 fame = role == ROLE_RULER ? RandomBelow(201) + 300 : 0;
    SetOfficerSecretForce(officer, NO_FORCE);
    SetOfficerFormerForce(officer, NO_FORCE);
    SetOfficerStamina(officer, OFFICER_VALUE_CAP);
    SetOfficerBattleUnit(officer, NO_BATTLE_UNIT);
    SetOfficerFormation(officer, NO_FORMATION);
    // With an ambition of 10 a ruler starts with 12,000 soldiers and a subordinate with 4,000.
    SetOfficerSoldiers(officer, GetOfficerAmbition(officer) * 200 + (role == ROLE_RULER ? 10000 : 2000));
    // The sum is divided, not each part: war 85 and intelligence 79 give 164 / 10 = 16 and
    // training 56. Morale then takes 2 * 56 / 3 = 37, plus twice the bravery.
    u32 training = (war + intelligence) / 10 + 40;
    SetOfficerTraining(officer, training);
    SetOfficerMorale(officer, 2 * training / 3 + 2 * GetOfficerBravery(officer));
    if (role == ROLE_RULER) {
        SetForceStoredFame(force, fame);
        // Intelligence 79 and calmness 5 give (7 + 5 + 15) * 200 = 5,400 gold. Food follows war
        // and bravery in the same way: war 85 and bravery 5 give (8 + 5 + 20) * 500 = 16,500.
        SetForceGold(force, (intelligence / 10 + GetOfficerCalmness(officer) + 15) * 200);
        SetForceFood(force, (war / 10 + GetOfficerBravery(officer) + 20) * 500);
    }
    // Needs the force's ruler to be set already. A distance of 50 costs 16 points and leaves a
    // loyalty of 84; a distance below 3 costs nothing.
    u32 distance = GetCompatibilityDistance(officer, GetForceRuler(force));
    SetOfficerLoyalty(officer, 100 - distance / 3);
}

// Copies the row into a wider, terminated list for the sort, so the table keeps its order. An
// empty row gives NO_OFFICER, and the force's advisor is then not set.
u32 PickSubordinateAdvisor(u32 index)
{
    if (index < 1 || index > MAX_NEW_RULERS) {
        return NO_OFFICER;
    }
    u32 list[MAX_NEW_RULER_SUBORDINATES + 1];
    u32 n = 0;
    for (u16 s : g_newRulerSubordinates[index - 1]) {
        if (s != NO_OFFICER) {
            list[n++] = s;
        }
    }
    list[n] = NO_OFFICER;
    if (n == 0) {
        return NO_OFFICER;
    }
    SortOfficerListByAttributeWithOrder(list, OFFICER_ATTRIBUTE_INTELLIGENCE, false, nullptr);
    return list[0];
}

void PlaceNewRulerSubordinates(u32 city, u32 force, u32 index)
{
    if (index < 1 || index > MAX_NEW_RULERS) {
        return;
    }
    u32 advisor = PickSubordinateAdvisor(index);
    for (u16 s : g_newRulerSubordinates[index - 1]) {
        if (s == NO_OFFICER) {
            continue;
        }
        // The status given on choosing was only a reservation; here it becomes the real rank,
        // which depends on talent.
        SetOfficerStatus(s, IsOfficerTalented(s) ? OFFICER_STATUS_COUNSELLOR : OFFICER_STATUS_ORDINARY);
        SetOfficerCity(s, city);
        SetOfficerForce(s, force);
        AddServingOfficer(city, s);
        SetNewRulerStats(s, force, ROLE_SUBORDINATE);
    }
    if (advisor != NO_OFFICER) {
        SetForceAdvisor(force, advisor);
    }
}

void PlaceNewRulers()
{
    u32 base = g_newRulerBase;
    // The counter serves twice: base + i is the force slot and i the subordinates' index, so the
    // two must advance together even when a slot is skipped.
    for (u32 i = 1; i <= MAX_NEW_RULERS && base + i <= MAX_FORCES; ++i) {
        u32 slot = base + i;
        u32 ruler = GetForceRuler(slot);
        if (ruler == NO_OFFICER) {
            continue;
        }
        u32 city = GetOfficerCity(ruler);
        if (!IsCityIdValid(city)) {
            // A founding that never got its city has nowhere to stand.
            AbandonNewRuler(slot);
            continue;
        }
        // Remembered across MakeOfficerRuler and set again after it, so that founding the force
        // cannot cost the person control of it.
        bool played = IsForcePlayerControlled(slot);
        MakeOfficerRuler(slot, ruler);
        if (played) {
            SetForcePlayerControlled(slot);
        }
        SetNewRulerStats(ruler, slot, ROLE_RULER);
        SetOfficerForce(ruler, slot);
        SetOfficerManagerDuties(ruler, NEW_RULER_DUTIES);
        ChangeCityOwner(city, slot);
        AddServingOfficer(city, ruler);
        // Comes after the ruler is settled, because the subordinates' loyalty is measured against
        // the force's ruler.
        PlaceNewRulerSubordinates(city, slot, i);
        SetCityLoyalty(city, RandomBelow(10) + 60);
    }
}

// Must follow PlaceNewRulers: whoever still has the unused status was chosen by nobody. Those
// officers wait in a random city without a force; rulers and their companions are passed over.
void PlaceRegisteredOfficers()
{
    u32 list[LAST_REGISTERED_SLOT - FIRST_REGISTERED_OFFICER + 2];
    u32 n = 0;
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_SLOT; ++o) {
        if (IsRegisteredOfficerInUse(o)) {
            list[n++] = o;
        }
    }
    list[n] = NO_OFFICER;
    // The order matters because the cities are drawn one officer after another, so it decides who
    // receives which random number.
    SortOfficerListByAttributeWithOrder(list, OFFICER_ATTRIBUTE_AGE, false, nullptr);
    bool inPlay = TestStateFlag(GAME_STATE_REGISTERED_OFFICERS);
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        u32 status = GetOfficerStatus(o);
        if (inPlay) {
            if (status == OFFICER_STATUS_DEAD) {
                SetOfficerStatus(o, OFFICER_STATUS_WAITING);
                SetOfficerCity(o, RandomBelow(MAX_CITIES) + 1);
                SetOfficerManagerDuties(o, MANAGER_SPECIAL);
                SetOfficerForce(o, NO_FORCE);
                ResetOfficerExtra(o);
            }
        } else if (status != OFFICER_STATUS_RULER && status != OFFICER_STATUS_COUNSELLOR &&
                   status != OFFICER_STATUS_ORDINARY) {
            SetOfficerStatus(o, OFFICER_STATUS_DEAD);
        }
    }
}

// Without the fictional option the setup word is cleared, so no switch stays on for a game that
// does not use it. With it, free and undiscovered officers move to random cities whatever the
// switches say.
void ApplyFictionalSetup()
{
    if (!TestOptionFlag(OPTION_FICTIONAL)) {
        StoreSetupFlags(0);
        return;
    }
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        if (IsOfficerDead(o)) {
            continue;
        }
        u32 status = GetOfficerStatus(o);
        if (status == OFFICER_STATUS_FREE) {
            u32 city = RandomBelow(MAX_CITIES) + 1;
            // The officer is taken off the list of the city he still names before he joins the new
            // one; the other way round, his old city could no longer be looked up.
            RemoveFreeOfficer(GetOfficerCity(o), o);
            MakeOfficerFree(city, o);
        } else if (status == OFFICER_STATUS_UNDISCOVERED) {
            u32 city = RandomBelow(MAX_CITIES) + 1;
            RemoveUndiscoveredOfficer(GetOfficerCity(o), o);
            MakeOfficerUndiscovered(city, o);
            SetOfficerCity(o, city);
        }
        if (TestSetupFlag(SETUP_BLOOD_RELATIONS)) ClearOfficerKinship(o);
        if (TestSetupFlag(SETUP_COMPATIBILITY)) RandomizeOfficerCompatibility(o);
        if (TestSetupFlag(SETUP_PERSONALITY)) RandomizeOfficerTraits(o);
        if (TestSetupFlag(SETUP_CHARACTER)) RandomizeOfficerPersonality(o);
        if (TestSetupFlag(SETUP_SPECIAL_SKILLS)) RandomizeOfficerSkills(o);
    }
    if (TestSetupFlag(SETUP_TREASURES)) {
        RandomizeTreasures();
    }
    if (TestSetupFlag(SETUP_HOSTILITY)) {
        for (u32 f = 1; f <= MAX_FORCES; ++f) {
            if (!IsForceSlotEmpty(f)) {
                RandomizeHostilityCallback(f);
            }
        }
    }
}

// The order is fixed: the registered officers are sorted by what the rulers left over, and the
// randomisers need the serving officers and the living forces in place.
void FinishNewGame()
{
    PlaceNewRulers();
    PlaceRegisteredOfficers();
    ApplyFictionalSetup();
}

// ---- randomisers ----------------------------------------------------------------------------

void ClearOfficerKinship(u32 officer)
{
    SetOfficerKinGroup(officer, 0);
    SetOfficerParentId(officer, NO_OFFICER);
}

void RandomizeOfficerPersonality(u32 officer)
{
    if (IsOfficerRuler(officer)) {
        // A ruler's fame is drawn again as well, from 300 to 800, and is stored on his force
        // rather than on him.
        SetForceStoredFame(GetOfficerForce(officer), RandomBelow(501) + 300);
    }
    SetOfficerCharacter(officer, RandomBelow(4));
}

// Expects the plan and the planned skills to be set and the old skills cleared, since it only
// adds.
void LearnInitialSkills(u32 officer)
{
    u32 plan = GetOfficerSkillPlan(officer);
    if (plan >= SKILL_PLAN_COUNT) {
        return;
    }
    for (u32 slot = 0; slot < PLANNED_SKILL_SLOTS; ++slot) {
        // Stops at the first threshold not reached, so skills come in slot order without gaps.
        // With thresholds of 100, 300 and 600, an experience of 300 earns the first two.
        if (GetOfficerExperience(officer) < g_skillThresholds[plan][slot]) {
            break;
        }
        GiveOfficerSkill(officer, GetOfficerPlannedSkill(officer, slot));
        IncOfficerLearnedSkillCount(officer);
    }
}

void RandomizeOfficerSkills(u32 officer)
{
    ClearOfficerSkills(officer);
    SetOfficerSkillPlan(officer, RandomBelow(SKILL_PLAN_COUNT));
    bool talented = IsOfficerTalented(officer);
    u32 drawn[PLANNED_SKILL_SLOTS];
    u32 n = 0;
    // A refused draw does not use up a slot; the loop goes on until the plan is full of different
    // skills.
    while (n < PLANNED_SKILL_SLOTS) {
        u32 skill = RandomBelow(SPECIAL_SKILL_COUNT);
        if ((skill == RARE_SKILL_A || skill == RARE_SKILL_B) && !RollChance(10)) continue;
        if (skill == TALENTED_FORBIDDEN_SKILL && talented) continue;
        if (ContainsSkill(drawn, n, skill)) continue;
        drawn[n++] = skill;
    }
    SetPlannedSkills(officer, drawn);
    LearnInitialSkills(officer);
}

void RandomizeSkillsForAbilities(u32 officer, u32 war, u32 intelligence)
{
    SetOfficerSkillPlan(officer, RandomBelow(SKILL_PLAN_COUNT));
    // 80 itself counts as high: war 80 with intelligence 79 is class 1, and the two exchanged are
    // class 2.
    u32 cls = war >= 80 ? (intelligence >= 80 ? 0 : 1) : (intelligence >= 80 ? 2 : 3);
    ClearOfficerSkills(officer);
    u32 skills[PLANNED_SKILL_SLOTS];
    // The rarer branch takes a ready-made set whole and in its order; the other fills the plan
    // with different skills from the class's sixteen candidates.
    if (RollChance(5)) {
        const u8* preset = PRESET_SKILLS[CLASS_PRESETS[cls][RandomBelow(4)]];
        std::copy(preset, preset + PLANNED_SKILL_SLOTS, skills);
    } else {
        u32 n = 0;
        while (n < PLANNED_SKILL_SLOTS) {
            u32 skill = SKILL_CANDIDATES[cls][RandomBelow(16)];
            if (!ContainsSkill(skills, n, skill)) {
                skills[n++] = skill;
            }
        }
    }
    SetPlannedSkills(officer, skills);
    LearnInitialSkills(officer);
}

void RandomizeTreasures()
{
    // Items are first taken from their holders, then each one is made ownerless, so the draw below
    // starts from an empty distribution.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        TakeAllItemsFromOfficer(o);
    }
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        TransferItem(item, NO_OFFICER);
    }
    u32 serving[MAX_OFFICERS + 1];
    u32 count = ListAllOfficers(QUERY_SERVING, serving);
    // Stops before the seal, which is drawn separately below and can go only to the ruler of a
    // living force.
    for (u32 item = 0; item < ITEM_SEAL; ++item) {
        if (!RollChance(70) || count == 0) {
            continue;
        }
        bool anyFree = false;
        // One officer without an item of this kind is enough to make the draw worthwhile. The
        // tries are still bounded, so an unlucky run leaves the item ownerless instead of hanging.
        for (u32 i = 0; i < count && !anyFree; ++i) {
            anyFree = !OwnsItemOfSameKind(serving[i], item);
        }
        // Without anyone to take it the draw would never end: the item stays ownerless.
        for (u32 tries = 0; anyFree && tries < MAX_SKILL_DRAWS * count; ++tries) {
            u32 o = serving[RandomBelow(count)];
            if (!OwnsItemOfSameKind(o, item)) {
                GiveItemToOfficer(o, item);
                break;
            }
        }
    }
    if (RollChance(50)) {
        u32 forces[MAX_FORCES + 1];
        u32 living = 0;
        for (u32 f = 1; f <= MAX_FORCES; ++f) {
            if (!IsForceSlotEmpty(f)) {
                forces[living++] = f;
            }
        }
        if (living != 0) {
            GiveItemToOfficer(GetForceRuler(forces[RandomBelow(living)]), ITEM_SEAL);
        }
    }
}

// Sets only this force's feelings towards the others, from 10 to 50; the opposite direction is
// drawn when the other force has its turn.
void RandomizeHostilityCallback(u32 force)
{
    u32 count = GetForceCount();
    for (u32 other = 1; other <= count && other <= MAX_FORCES; ++other) {
        if (other != force) {
            SetForceHostility(force, other, RandomBelow(41) + 10);
        }
    }
    u32 enemy = RandomBelow(count) + 1;
    // A force that draws its own number keeps the arch enemy it had: with 5 forces that is one
    // draw in five.
    if (enemy != force) {
        SetForceArchEnemy(force, enemy);
    }
}

// ---- the whole set-up -----------------------------------------------------------------------

NewGameStatus SetUpNewGame(const NewGameChoices& choices, ScenarioStatus* scenarioStatus)
{
    // Starts from a clean table on each call, which matters because a refused choice further down
    // returns with the earlier choices already entered in the world.
    ResetNewGameState();
    ScenarioStatus status = LoadScenario(choices.scenario);
    if (scenarioStatus != nullptr) {
        *scenarioStatus = status;
    }
    if (status != ScenarioStatus::OK) {
        return NewGameStatus::BAD_SCENARIO;
    }
    // Read a second time because the first reading moved the births by the year then in force.
    // Only now is the scenario's year known, and a fresh reading keeps the two shifts from adding
    // up.
    EnableRegisteredOfficers();
    if (choices.playerForces.size() + choices.newRulers.size() > MAX_PLAYER_RULERS ||
        choices.newRulers.size() > MAX_NEW_RULERS) {
        return NewGameStatus::BAD_CHOICE;
    }
    for (u32 force : choices.playerForces) {
        // Slots above the base belong to new rulers and are refused here. A force named twice must
        // be caught before the toggle, which would otherwise hand it back to the computer.
        if (force < 1 || force > g_newRulerBase || IsForcePlayerControlled(force) || !TogglePlayerForce(force)) {
            return NewGameStatus::BAD_CHOICE;
        }
    }
    for (const NewRulerChoice& choice : choices.newRulers) {
        u32 candidates[LAST_REGISTERED_SLOT - FIRST_REGISTERED_OFFICER + 2];
        // Asked anew for each ruler, since the previous one took a slot, an officer and perhaps
        // some companions. The limit on subordinates checked here also keeps the array below from
        // overflowing.
        if (ListNewRulerCandidates(candidates) != NewRulerRefusal::NONE || !IsCityIdValid(choice.city) ||
            !IsCityUnowned(choice.city) || choice.subordinates.size() > MAX_NEW_RULER_SUBORDINATES ||
            !ListHolds(candidates, choice.officer)) {
            return NewGameStatus::BAD_CHOICE;
        }
        u32 slot = FoundNewRuler(choice.officer);
        if (slot == NO_FORCE) {
            return NewGameStatus::BAD_CHOICE;
        }
        SetNewRulerCity(slot, choice.city);
        TogglePlayerForce(slot);
        u32 subs[MAX_NEW_RULER_SUBORDINATES];
        u32 n = 0;
        u32 allowed[REGISTERED_OFFICER_RECORDS + 1];
        // Listed after the founding, so the ruler himself is no longer among the officers he may
        // take along.
        ListSubordinateCandidates(allowed);
        for (u32 s : choice.subordinates) {
            if (!ListHolds(allowed, s)) {
                return NewGameStatus::BAD_CHOICE;
            }
            subs[n++] = s;
        }
        SetNewRulerSubordinates(slot, subs, n);
    }
    // The settings must be stored before the last steps, because ApplyFictionalSetup reads the
    // option and setup flags.
    StoreGameSettings(choices.settings, false);
    FinishNewGame();
    return NewGameStatus::STARTED;
}

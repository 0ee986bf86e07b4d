#pragma once
// A new game from a scenario, without any screen: the scenario read into the world tables, the
// registered officers of NBDATA.HN brought in, the forces people play chosen, new rulers founded
// from registered officers with their subordinates, then placed, the unused registered officers
// turned into officers who appear later, and the fictional-mode switches applied. The title's
// screens gather the choices and call these routines; SetUpNewGame runs them all in order for a
// whole set of choices. Also here: the randomisers the switches and the registration editor use.

#include <vector>

#include "platform/support.h"
#include "setup/scenario_file.h"
#include "setup/settings.h"
#include "world/ids.h"

inline constexpr u32 FIRST_REGISTERED_OFFICER = 293;
inline constexpr u32 LAST_REGISTERED_OFFICER = 392;  // the last one NBDATA.HN holds
inline constexpr u32 REGISTERED_OFFICER_RECORDS = 100;
inline constexpr u32 REGISTERED_BIRTH_YEAR_BASE = 183;  // NBDATA.HN's births count from this year
inline constexpr const char* REGISTERED_OFFICERS_FILE_NAME = "A:NBDATA.HN";
inline constexpr u32 REGISTERED_OFFICERS_MISSING_MESSAGE = 13000;

inline constexpr u32 MAX_PLAYER_RULERS = 8;
inline constexpr u32 MAX_NEW_RULERS = 3;
inline constexpr u32 MAX_NEW_RULER_SUBORDINATES = 9;
inline constexpr u32 NEW_RULER_MIN_AGE = 15;

// People's forces (0..8) and new rulers (0..3) chosen so far, and each new ruler's subordinates
// (row i - 1 for the slot forceCount + i; NO_OFFICER = none). Meaningful only while a new game is
// being set up.
extern u32 g_playerRulerCount;
extern u32 g_newRulerCount;
extern u16 g_newRulerSubordinates[MAX_NEW_RULERS][MAX_NEW_RULER_SUBORDINATES];

// ---- Steps of a new game --------------------------------------------------------------------

// The new-ruler table emptied, the registered officers read again, every officer 1..400 unused
// (status 7), every force the computer's, both counts 0. False when NBDATA.HN could not be read.
bool ResetNewGameState();
// Scenario n (1..7) of SNDATA.HN into the world, keeping the option, state and setup words and
// the message speed; current force NO_FORCE and ruler NO_OFFICER; yearly goals reset; officers 1..K the
// default extra record; routes rebuilt. A bad record changes nothing and is reported in status.
ScenarioStatus LoadScenario(u32 n);
// Reads NBDATA.HN into officers 293..392 (officers 293..400 then status 2). False when it is
// missing or short; nothing changes then.
bool LoadRegisteredOfficers();
// LoadRegisteredOfficers, then state bit 8 and each of 293..392 moved to the scenario's year
// and unused (status 7). False when the file was missing.
bool EnableRegisteredOfficers();

// ---- The rulers' choice ---------------------------------------------------------------------

enum class NewRulerRefusal {
    NONE,
    TOO_MANY_RULERS,  // 8 forces chosen already
    TOO_MANY_NEW_RULERS,  // "新君主最多３人。"
    NO_REGISTERED_OFFICERS,  // "没有登录新武将。"
    ALL_TOO_YOUNG,  // "没有登录１５岁以上的新武将，\n新君主不能登场。"
    NO_FREE_SLOT,  // every slot forceCount + 1 .. + 3 has a ruler
};
// The GBK text that tells the player, "" for NONE and TOO_MANY_RULERS (nothing is said).
const char* GetNewRulerRefusalText(NewRulerRefusal refusal);

// A registered officer in use (charisma nonzero) who is neither a ruler nor a subordinate yet.
bool IsRegisteredOfficerAvailable(u32 officer);
// The officers one may found a new ruler with (NO_OFFICER-terminated, room 109), or the refusal.
NewRulerRefusal ListNewRulerCandidates(u32* out);
// The slot a new ruler would take: the first of forceCount + 1 .. min(forceCount + 3, 21)
// without a ruler, NO_FORCE when none is free.
u32 FindNewRulerSlot();
// The officer becomes the ruler of the free slot (his status 0, commission city NO_CITY): the slot,
// or NO_FORCE without one. He is not yet a person's force, nor placed.
u32 FoundNewRuler(u32 officer);
// The new ruler of a slot takes his city: it passes to the slot.
void SetNewRulerCity(u32 slot, u32 city);
// The founding undone before he had a city or was a person's: the officer unused again, the
// slot empty.
void AbandonNewRuler(u32 slot);
// A person's force becomes the computer's (a new ruler is removed with his city and
// subordinates) or the computer's a person's (refused at 8). The new played state.
bool TogglePlayerForce(u32 force);
// The registered officers a new ruler may take along: in use, not ruler nor subordinate, older
// than 14 (NO_OFFICER-terminated, room 101); the count.
u32 ListSubordinateCandidates(u32* out);
// Row slot - forceCount of the table: up to nine officers (status 2), the rest none.
void SetNewRulerSubordinates(u32 slot, const u32* officers, u32 count);
// The row index (1..3) of a new ruler's slot, 0 for any other slot.
u32 GetNewRulerIndex(u32 slot);

// ---- Placing and the switches ---------------------------------------------------------------

// Role 0: the new ruler, 2: a subordinate.
void SetNewRulerStats(u32 officer, u32 force, u32 role);
void PlaceNewRulers();
void PlaceNewRulerSubordinates(u32 city, u32 force, u32 index);
u32 PickSubordinateAdvisor(u32 index);
void PlaceRegisteredOfficers();
void ApplyFictionalSetup();

// The three steps after the settings: PlaceNewRulers, PlaceRegisteredOfficers,
// ApplyFictionalSetup.
void FinishNewGame();

// ---- Randomisers ----------------------------------------------------------------------------

void ClearOfficerKinship(u32 officer);
void RandomizeOfficerPersonality(u32 officer);
void RandomizeOfficerSkills(u32 officer);
void RandomizeSkillsForAbilities(u32 officer, u32 war, u32 intelligence);
void LearnInitialSkills(u32 officer);
// Every item is drawn again; an item whose kind every serving officer already holds (or with
// no serving officer at all) stays ownerless.
void RandomizeTreasures();
void RandomizeHostilityCallback(u32 force);

// ---- The whole set-up -----------------------------------------------------------------------

struct NewRulerChoice {
    u32 officer = NO_OFFICER;
    u32 city = NO_CITY;
    std::vector<u32> subordinates;  // at most nine
};

struct NewGameChoices {
    u32 scenario = 1;
    std::vector<u32> playerForces;  // forces of the scenario played by people
    std::vector<NewRulerChoice> newRulers;  // each one also played by a person
    GameSettings settings;
};

enum class NewGameStatus {
    STARTED,
    BAD_SCENARIO,  // the record was refused: see the scenario status
    BAD_CHOICE,  // a force, officer or city the choice cannot take, or too many of them
};

// Everything a new game does between the title menu and the first month, for the choices
// given: what the title's screens do with the player's clicks.
NewGameStatus SetUpNewGame(const NewGameChoices& choices, ScenarioStatus* scenarioStatus = nullptr);

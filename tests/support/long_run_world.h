// The world of the fifty-year run: eight computer forces with their officers, free and
// travelling officers, items and planted agents, drawn from the random generator, and the later
// officers who come of age during the run. The long-run test and the month benchmark share it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/recording_presenter.h"
#include "support/world_fixture.h"

inline constexpr u32 LONG_RUN_YEARS = 50;
inline constexpr u32 LONG_RUN_START_YEAR = 190;

void BuildLongRunWorld(WorldFixture& world);
// TAIKI.HN at `path` with six officers a year over the run; false (and why) when it cannot.
bool WriteLongRunLaterOfficers(const std::string& path, std::string* error);
// What the forces' search for talent would find: now and then an undiscovered officer of one of
// a force's cities comes forward (the commands are not part of this run).
void StandInForTheSearchForTalent();

// The long all-computer game: a free scenario played by computer rulers alone.
inline constexpr u32 ALL_COMPUTER_YEARS = 100;
inline constexpr u32 ALL_COMPUTER_SCENARIO = 1;
class ScopedGameDirs;
// A new game of the free scenario from the seed, every module the month touches started anew
// (the caller holds the headless harness with its graphics and the game directories). False
// when the scenario or its later officers cannot be set up.
bool StartAllComputerGame(const ScopedGameDirs& dirs, u32 scenario, i32 seed);
// The free set's later officers run out long before a hundred years: each year young officers
// come into that world, free in random cities, while officer records are free.
// None come once they would be born after LAST_STORABLE_BIRTH_YEAR.
void WelcomeYoungOfficers(WorldFixture& world);
inline constexpr u32 LAST_STORABLE_BIRTH_YEAR = 100 + 255;
// One month of that game: the month start and every force's turn.
void PlayAllComputerMonth();
// The one who watches that game closes each notice that waits for its button (a force falls,
// a unification ...): the next `count` of them, scripted ahead on the headless backend.
void ScriptNoticeClosers(u32 count);
// The same for as long as the game runs, until `until` holds at a poll; then `then` scripts
// what comes next. Each notice's text (GBK) goes to `texts` when given.
void CloseNoticesUntil(std::function<bool()> until, std::function<void()> then,
                       std::vector<std::string>* texts = nullptr);

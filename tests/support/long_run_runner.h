// The watcher of a long all-computer game, shared by the hundred-year run and the watch mode: it
// listens to the turn engine and, after every battle and every month, checks the world (and the
// battle) against their rules; every December it saves the game, loads it back through the
// game's own load and saves again, and the two slots must be the same bytes; and it keeps the
// story of the run: wars, captives taken, successions, cities changing hands, alliances, the
// year the realm was unified.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/support.h"
#include "world/world.h"

struct LongRunStory {
    u32 monthsPlayed = 0;
    u32 wars = 0;
    u32 warsWon = 0;  // wars in which the attacker took the city
    u32 captives = 0;  // officers taken in battle
    u32 successions = 0;  // a living force whose ruler changed (death, capture, hand-over)
    u32 alliances = 0;  // pairs of forces newly allied
    u32 ownerChanges = 0;  // a city taken, founded or given up
    u32 forcesFallen = 0;
    u32 savesCompared = 0;
    u32 unifiedYear = 0;  // 0: the realm was not unified
    u32 unifier = NO_FORCE;
    bool consistent = true;  // false after the first broken rule; the run should stop there
    // At the start and every ten years, each force's cities, officers, soldiers and gold, and
    // the decade's wars with how many the attackers won.
    std::string decades;
    std::vector<u8> lastSlot;  // the world at the last look, as a save slot
};

// The cities each living force holds: " force:cities" for each.
std::string CitiesPerForce();
// Each living force's strength at a glance: " force:cities/officers/soldiers/gold" for each.
std::string ForcesAtAGlance();
// "unified in <year> by force <f>", or "not unified".
std::string UnificationText(const LongRunStory& story);

// A month under the sanitizers costs many times more: there the long runs play a share of their
// years, and the watch mode a share of its seeds.
#ifdef __SANITIZE_ADDRESS__
inline constexpr u32 SANITIZED_YEARS_SHARE = 10;
inline constexpr u32 SANITIZED_SEEDS_SHARE = 4;
#else
inline constexpr u32 SANITIZED_YEARS_SHARE = 1;
inline constexpr u32 SANITIZED_SEEDS_SHARE = 1;
#endif
constexpr u32 LongRunYears(u32 years) { return years / SANITIZED_YEARS_SHARE; }
constexpr u32 LongRunSeeds(u32 seeds) { return seeds / SANITIZED_SEEDS_SHARE; }

class LongRunWatch {
public:
    // Listens to the turn engine until destroyed. `december` runs at the end of each December,
    // before the save.
    explicit LongRunWatch(LongRunStory& story, std::function<void()> december = {});
    ~LongRunWatch();
    LongRunWatch(const LongRunWatch&) = delete;
    LongRunWatch& operator=(const LongRunWatch&) = delete;

    // Told every step of the turn engine, after the watch has looked at it.
    std::function<void(u32 step)> alsoOnStep;

    // For the turn engine's observer.
    void OnStep(u32 step);

private:
    void EndOfMonth();
    void SaveLoadSave();
    void Look(bool count);
    void Fail(const std::string& what);
    void TellDecade();

    LongRunStory& story_;
    std::function<void()> december_;
    bool fought_ = false;
    u32 attacker_ = NO_FORCE;
    u32 decadeWars_ = 0;
    u32 decadeWarsWon_ = 0;
    bool started_ = false;
    u8 owners_[MAX_CITIES + 1] = {};
    u16 rulers_[MAX_FORCES + 1] = {};
    bool living_[MAX_FORCES + 1] = {};
    bool allied_[MAX_FORCES + 1][MAX_FORCES + 1] = {};
};

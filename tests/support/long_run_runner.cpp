/*
 * Follows a running game through the turn engine's step observer and turns what it sees into a
 * story and test failures. A watch registers itself in a file-wide pointer, and a plain function
 * forwards the engine's steps to it. Battle steps remember the attacker for the later settlement
 * step, and the end of a turn round runs the monthly checks, the decade summary and the December
 * save. Changes are found by comparing the world with arrays kept from the previous look, so a
 * baseline look has to come before the counting ones.
 */
#include "support/long_run_runner.h"

#include <gtest/gtest.h>

#include <cstring>

#include "flow/month.h"
#include "flow/save_commands.h"
#include "war/battle_state.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/world_invariants.h"

namespace {

constexpr u32 YEARLY_SLOT = 0;
constexpr u32 DECADE_MONTHS = 120;

LongRunWatch* s_watch = nullptr;

// The engine gets a plain function without an object, hence the file-wide pointer; it must be set
// for as long as this function is registered.
void Observe(const TurnStepInfo& info) { s_watch->OnStep(info.step); }

// The slot as the file holds it, after a save through the game's own command.
bool SaveAndRead(std::vector<u8>* slot)
{
    if (SaveGameToSlot(YEARLY_SLOT) != 1) {
        return false;
    }
    std::vector<u8> file(SAVE_FILE_SIZE);
    if (ReadSaveFile(file.data()) != SAVE_PROBLEM_NONE) {
        return false;
    }
    // Only this slot's bytes are compared, so the rest of the file has no say in the result.
    const u8* at = file.data() + GetSaveSlotOffset(YEARLY_SLOT);
    slot->assign(at, at + SAVE_SLOT_SIZE);
    return true;
}

// The first slot byte that differs and the table it lies in.
std::string FirstDifference(const std::vector<u8>& a, const std::vector<u8>& b)
{
    u32 at = 0;
    while (at < a.size() && a[at] == b[at]) {
        ++at;
    }
    struct Table {
        u32 offset;
        const char* name;
    };
    // Must stay in ascending offset order: the loop below keeps the last table that starts at or
    // before the byte, so a misplaced entry would give the wrong name.
    static const Table tables[] = {
        {0, "slot header"},
        {SLOT_GAME_STATE_OFFSET, "game state"},
        {SLOT_WORLD_HEADER_OFFSET, "world header"},
        {SLOT_CITY_STATES_OFFSET, "city states"},
        {SLOT_CITY_INFOS_OFFSET, "city infos"},
        {SLOT_FORCES_OFFSET, "forces"},
        {SLOT_OFFICER_STATES_OFFSET, "officer states"},
        {SLOT_OFFICER_PROFILES_OFFSET, "officer profiles"},
        {SLOT_OFFICER_EXTRAS_OFFSET, "officer extras"},
        {SLOT_ITEM_OWNERS_OFFSET, "item owners"},
    };
    const char* name = "";
    for (const Table& t : tables) {
        name = at >= t.offset ? t.name : name;
    }
    return "byte " + std::to_string(at) + " (" + name + ")";
}

u32 CountCaptives()
{
    u32 count = 0;
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        // The cap on the count ends the walk even if a damaged list runs in a circle.
        for (u32 o = GetSideCaptiveListHead(side); o != NO_OFFICER && count <= MAX_OFFICERS; o = NextListedOfficer(o)) {
            ++count;
        }
    }
    return count;
}

}  // namespace

namespace {

// One entry a living force: " force:" and what `describe` tells of it and its city count.
template <typename Describe>
std::string EachLivingForce(Describe describe)
{
    std::string line;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (IsForceSlotEmpty(f)) {
            continue;
        }
        u32 cities = 0;
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            cities += GetCityOwner(city) == f ? 1 : 0;
        }
        line += " " + std::to_string(f) + ":" + describe(f, cities);
    }
    return line;
}

}  // namespace

std::string CitiesPerForce()
{
    return EachLivingForce([](u32, u32 cities) { return std::to_string(cities); });
}

std::string ForcesAtAGlance()
{
    return EachLivingForce([](u32 f, u32 cities) {
        return std::to_string(cities) + "/" + std::to_string(ListForceOfficers(QUERY_SERVING, f, nullptr)) + "/" +
               std::to_string(GetForceSoldiers(f)) + "/" + std::to_string(GetForceGold(f));
    });
}

std::string UnificationText(const LongRunStory& story)
{
    if (story.unifiedYear == 0) {
        return "not unified";
    }
    return "unified in " + std::to_string(story.unifiedYear) + " by force " + std::to_string(story.unifier);
}

LongRunWatch::LongRunWatch(LongRunStory& story, std::function<void()> december)
    : story_(story), december_(std::move(december))
{
    // The pointer is set before the observer is registered, and the destructor undoes the two in
    // reverse, so no step can arrive while it is null. A second watch would take over both, so
    // only one may live at a time.
    s_watch = this;
    SetTurnStepObserver(Observe);
}

LongRunWatch::~LongRunWatch()
{
    SetTurnStepObserver(nullptr);
    s_watch = nullptr;
}

void LongRunWatch::Fail(const std::string& what)
{
    // Only the first broken rule is reported, since later ones are often its consequences. The
    // flag never goes back to true, and it also ends the yearly save comparison.
    if (story_.consistent) {
        ADD_FAILURE() << "year " << GetYear() << ", month " << GetMonth() << ": " << what;
    }
    story_.consistent = false;
}

void LongRunWatch::OnStep(u32 step)
{
    // The game may start after the watch does (from the title): the story starts with it.
    if (!started_ && step == TURN_STEP_MONTH_START) {
        started_ = true;
        // Takes the baseline without counting. Otherwise every city owned at the start would count
        // as an owner change from 0, and every alliance already standing as a new one.
        Look(false);
        story_.decades = "  year " + std::to_string(GetYear()) +
                         " (force:cities/officers/soldiers/gold):" + ForcesAtAGlance() + "\n";
    }
    switch (step) {
        case TURN_STEP_BATTLE_SHOWN:
        case TURN_STEP_BATTLE_UNSEEN:
            ++story_.wars;
            // A city given up is decided before any battle: then there is no field to look at.
            fought_ = GetBattleWinner() == UNDECIDED;
            attacker_ = GetSideForce(SIDE_ATTACKER);
            ++decadeWars_;
            break;
        case TURN_STEP_BATTLE_DECIDED: {
            BattleProblem problem;
            if (fought_ && !CheckBattle(&problem)) {
                Fail(std::string("after a battle: ") + problem.what + " " + std::to_string(problem.id));
            }
            story_.captives += CountCaptives();
            break;
        }
        case TURN_STEP_WAR_SETTLED:
            // The attacker was noted at the battle step; the city's owner now tells whether the
            // attack succeeded. Clearing the attacker afterwards keeps a settlement with no battle
            // step before it from being counted as a win.
            if (attacker_ != NO_FORCE && GetCityOwner(g_targetCity) == attacker_) {
                ++story_.warsWon;
                ++decadeWarsWon_;
            }
            attacker_ = NO_FORCE;
            for (const std::string& line : FindWorldInvariantViolations()) {
                Fail("after a war: " + line);
            }
            Look(true);
            break;
        case TURN_STEP_TURNS_ENDED:
        case TURN_STEP_TURNS_STOPPED: EndOfMonth(); break;
        default: break;
    }
    if (alsoOnStep) {
        alsoOnStep(step);
    }
}

void LongRunWatch::EndOfMonth()
{
    ++story_.monthsPlayed;
    for (const std::string& line : FindWorldInvariantViolations()) {
        Fail("end of the month: " + line);
    }
    Look(true);
    const bool unified = TestStateFlag(GAME_STATE_UNIFIED);
    if (unified && story_.unifiedYear == 0) {
        story_.unifiedYear = GetYear();
        // City 1 stands for the whole realm here: once it is unified, its owner is taken as the
        // unifier.
        story_.unifier = GetCityOwner(1);
    }
    // Months are counted from the start of the watch, not by calendar: the summaries come after
    // months 120, 240 and so on, and at unification whatever the count.
    if (story_.monthsPlayed % DECADE_MONTHS == 0 || unified) {
        TellDecade();
    }
    if (GetMonth() == 12 && !unified && story_.consistent) {
        if (december_) {
            // Runs before the save, so whatever the callback changes in the world goes through the
            // save and load as well.
            december_();
        }
        SaveLoadSave();
    }
    // Written after the December reload, so in that month it holds the world the game goes on
    // with. It is refreshed even after a broken rule.
    story_.lastSlot.resize(SAVE_SLOT_SIZE);
    WriteSaveSlot(story_.lastSlot.data());
}

void LongRunWatch::TellDecade()
{
    story_.decades += "  year " + std::to_string(GetYear()) + ":" + ForcesAtAGlance() + "; " +
                      std::to_string(decadeWars_) + " wars, " + std::to_string(decadeWarsWon_) +
                      " won by the attacker\n";
    decadeWars_ = 0;
    decadeWarsWon_ = 0;
}

// The game goes on from the loaded world, so that whatever a load loses shows in the next years.
void LongRunWatch::SaveLoadSave()
{
    std::vector<u8> saved;
    std::vector<u8> again;
    if (!SaveAndRead(&saved)) {
        Fail("the yearly save failed");
        return;
    }
    if (LoadGameFromSlot(YEARLY_SLOT) != 1) {
        Fail("the yearly save does not load back");
        return;
    }
    if (!SaveAndRead(&again)) {
        Fail("the save after the load failed");
        return;
    }
    // Both sides were read back from the file, so a difference means that the load, or the second
    // save, did not reproduce the first. A year counts as compared only when all the bytes match.
    if (saved != again) {
        Fail("the save after the load differs from the one before it at " + FirstDifference(saved, again));
        return;
    }
    ++story_.savesCompared;
}

void LongRunWatch::Look(bool count)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const u8 owner = static_cast<u8>(GetCityOwner(city));
        // Compares with the previous look only: a city that changes hands twice between two looks
        // counts once, or not at all if it returns to its old owner.
        story_.ownerChanges += count && owner != owners_[city] ? 1 : 0;
        owners_[city] = owner;
    }
    for (u32 a = 1; a <= MAX_FORCES; ++a) {
        const bool alive = !IsForceSlotEmpty(a);
        const u16 ruler = static_cast<u16>(alive ? GetForceRuler(a) : NO_OFFICER);
        story_.forcesFallen += count && living_[a] && !alive ? 1 : 0;
        // Needs the force alive at both looks, so a fall is not also a succession, and a slot
        // filled anew brings no succession with its first ruler.
        story_.successions += count && living_[a] && alive && ruler != rulers_[a] ? 1 : 0;
        living_[a] = alive;
        rulers_[a] = ruler;
        // Starting at a + 1 visits each pair once: an alliance of forces 2 and 5 is kept in
        // allied_[2][5] alone and adds one to the count, not two.
        for (u32 b = a + 1; b <= MAX_FORCES; ++b) {
            const bool now = alive && !IsForceSlotEmpty(b) && AreForcesAllied(a, b);
            story_.alliances += count && now && !allied_[a][b] ? 1 : 0;
            allied_[a][b] = now;
        }
    }
}

/*
 * Sets up and drives long games that no person plays. One route draws a whole world at random
 * through the fixture: cities first, then forces with their officers, then free and travelling
 * officers, agents and items, each step choosing among what the earlier ones made. The other loads
 * a free scenario after resetting the modules that carry state between games. Further helpers feed
 * new officers into the world and script the closing of notices on the headless backend. The draws
 * share one random generator, so adding or reordering one changes everything drawn after it.
 */
#include "support/long_run_world.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "datakit/later_officers_writer.h"
#include "flow/later_officers.h"
#include "flow/month.h"
#include "host/headless/headless.h"
#include "strategy/ai/assessment.h"
#include "support/free_messages.h"
#include "support/free_scenarios.h"
#include "support/temp_dirs.h"
#include "toolkit/message_box.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Both ends are included: Draw(1, 12) asks for RandomBelow(12) and adds 1, giving 1 to 12. `high`
// must not be below `low`, or the unsigned difference wraps.
u32 Draw(u32 low, u32 high) { return low + RandomBelow(high - low + 1); }

void RandomiseOfficer(u32 o)
{
    SetTraits(o, Draw(0, 15), Draw(0, 15), Draw(0, 7), Draw(0, 7));
    SetOfficerLifespan(o, Draw(0, 7));
    SetOfficerCharacter(o, Draw(0, 3));
    if (RollChance(30)) {
        GiveOfficerSkill(o, Draw(0, 31));
    }
    if (RollChance(20)) {
        TeachOfficerFormation(o, Draw(1, 12));
    }
}

OfficerSpec RandomSpec(u32 minAge, u32 maxAge)
{
    OfficerSpec spec;
    spec.war = Draw(20, 99);
    spec.intelligence = Draw(20, 99);
    spec.politics = Draw(20, 99);
    spec.charisma = Draw(20, 99);
    spec.fame = Draw(0, 3000);
    spec.experience = Draw(0, 20000);
    spec.loyalty = Draw(40, 100);
    spec.compatibility = Draw(0, 149);
    // In the year 190 a drawn age of 25 gives 190 - 99 - 25 = 66. The arithmetic is unsigned, so
    // the year must be at least 99 plus the greatest age.
    spec.birth = GetYear() - 99 - Draw(minAge, maxAge);
    spec.kinGroup = RollChance(20) ? Draw(1, 5) : 0;
    spec.skillPlan = Draw(0, 15);
    return spec;
}

void RandomiseCity(u32 city)
{
    SetCityPopulation(city, Draw(500, 20000));
    // The upper bound comes from the city itself, so its cap has to be at least 50 for the draw to
    // be valid.
    SetCityAgriculture(city, Draw(50, GetCityAgricultureCap(city)));
    SetCityCommerce(city, Draw(50, GetCityCommerceCap(city)));
    SetCityFloodControl(city, Draw(20, 100));
    SetCityDefence(city, Draw(50, 900));
    SetCityLoyalty(city, Draw(30, 95));
    SetCityReserveSoldiers(city, Draw(0, 20000));
}

}  // namespace

void BuildLongRunWorld(WorldFixture& world)
{
    const u32 capitals[] = {1, 7, 13, 17, 24, 29, 33, 41};
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Every city gets its values, owned or not, so those that stay without a force are
        // randomised too.
        RandomiseCity(city);
    }
    for (u32 capital : capitals) {
        OfficerSpec ruler = RandomSpec(25, 45);
        u32 force = world.AddForce(capital, ruler);
        RandomiseOfficer(GetForceRuler(force));
        SetForceStoredFame(force, Draw(100, 700));
        SetForceGold(force, Draw(2000, 40000));
        SetForceFood(force, Draw(5000, 60000));
        for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
            u32 n = GetNeighbourCity(capital, i);
            bool capital = std::find(std::begin(capitals), std::end(capitals), n) != std::end(capitals);
            // 255 marks an unused neighbour slot and is ruled out before the number is used as a
            // city. The capital test is needed beside the ownership test: the capitals of forces
            // still to be added are unowned at this point and could be given away. The roll comes
            // last, so only eligible neighbours use up a draw.
            if (n != 255 && !capital && IsCityUnowned(n) && RollChance(60)) {
                world.GiveCity(force, n);
            }
        }
        u32 officers = Draw(6, 12);
        for (u32 k = 0; k < officers; ++k) {
            u32 cities[MAX_CITIES + 1];
            // The list is never empty, as the force holds at least its capital; drawing an index
            // from it spreads the officers over all the force's cities.
            u32 n = ListForceCities(CITY_QUERY_SAME_OWNER, force, cities);
            OfficerSpec spec = RandomSpec(18, 70);
            spec.soldiers = Draw(0, 8000);
            spec.training = Draw(20, 90);
            spec.morale = Draw(20, 90);
            u32 o = world.AddOfficer(force, cities[RandomBelow(n)], spec);
            RandomiseOfficer(o);
        }
    }
    world.Ally(2, 3, 24);
    for (u32 k = 0; k < 40; ++k) {
        u32 o = world.AddFreeOfficer(Draw(1, MAX_CITIES), RandomSpec(16, 60));
        RandomiseOfficer(o);
    }
    for (u32 k = 0; k < 6; ++k) {
        // From here on the forces are taken to be numbered 1 to 8, one for each capital; a change
        // to the list of capitals has to be carried over to this draw and to the agents' formula
        // below.
        u32 force = Draw(1, 8);
        u32 o = world.AddTravellingOfficer(force, Draw(1, MAX_CITIES), RandomSpec(20, 50));
        SetOfficerTravelMonths(o, Draw(1, 12));
        RandomiseOfficer(o);
    }
    // A few planted agents among the serving officers.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o) {
        if (GetOfficerStatus(o) <= OFFICER_STATUS_ORDINARY && !IsOfficerRuler(o) && RollChance(5)) {
            SetOfficerPlantedAgent(o);
            // Picks the next force in the ring, never the officer's own: force 3 gives 3 % 8 + 1 =
            // 4, and force 8 gives 1.
            SetOfficerSecretForce(o, GetOfficerForce(o) % 8 + 1);
        }
    }
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        u32 o = Draw(1, MAX_OFFICERS);
        // The slot is drawn from the whole officer table, so an item stays unowned when the roll
        // fails or when the slot holds no serving officer.
        if (RollChance(50) && GetOfficerStatus(o) <= OFFICER_STATUS_ORDINARY) {
            world.GiveItem(o, item);
        }
    }
}

// Officers who come of age in the years of the run (TAIKI.HN of scenario 1), six a year.
bool WriteLongRunLaterOfficers(const std::string& path, std::string* error)
{
    std::vector<u8> entry;
    u32 count = 0;
    // The second condition admits a year only if all six of its officers still fit the table.
    // Without that limit the count would reach 50 x 6 = 300.
    for (u32 year = LONG_RUN_START_YEAR;
         year < LONG_RUN_START_YEAR + LONG_RUN_YEARS && count + 6 <= APPEARING_OFFICER_RECORDS; ++year) {
        for (u32 k = 0; k < 6; ++k, ++count) {
            OfficerState s{};
            s.stateFlags = static_cast<u16>(OFFICER_STATUS_WAITING | (Draw(0, 7) << 3));
            s.city = static_cast<u8>(Draw(1, MAX_CITIES));
            s.force = 255;
            s.title = 255;
            s.war = static_cast<u8>(Draw(20, 99));
            s.intelligence = static_cast<u8>(Draw(20, 99));
            s.politics = static_cast<u8>(Draw(20, 99));
            s.charisma = static_cast<u8>(Draw(20, 99));
            s.loyalty = 80;
            OfficerProfile p{};
            std::snprintf(p.name, sizeof(p.name), "L%u", count);
            // Birth is a byte holding the year minus 100: an officer due in 190 with a drawn age
            // of 16 gets 74, that is 174.
            p.birth = static_cast<u8>(year - 100 - Draw(16, 20));
            p.compatibility = static_cast<u8>(Draw(0, 149));
            p.skillPlan = static_cast<u8>(Draw(0, 15));
            p.personId = static_cast<u16>(1000 + count);
            p.parentId = NO_OFFICER;
            p.traits = static_cast<u16>(Draw(0, 0x3FFF));
            std::vector<u8> record = EncodeLaterOfficerRecord(s, p);
            entry.insert(entry.end(), record.begin(), record.end());
            // The record's index in the file and its year in this table must agree, so both follow
            // `count`. The years 190 to 239 are stored as 90 to 139 and fit the byte.
            g_worldHeader.appearingOfficerYear[count] = static_cast<u8>(year - 100);
        }
    }
    g_worldHeader.appearingOfficerCount = static_cast<u16>(count);
    g_gameState.nextAppearingOfficer = 0;
    std::vector<u8> file;
    if (!BuildLaterOfficersFile({entry}, &file, error)) return false;
    if (!WriteTestFile(path, file)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

void StandInForTheSearchForTalent()
{
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (IsForceSlotEmpty(force) || !RollChance(30)) {
            continue;
        }
        // Walks the force's cities in chain order and stops at the first find, so a force gains at
        // most one officer a call.
        for (u32 city : ForceCityChain(force)) {
            u32 o = GetCityFirstUndiscoveredOfficer(city);
            if (o != NO_OFFICER) {
                DiscoverOfficer(o);
                break;
            }
        }
    }
}

bool StartAllComputerGame(const ScopedGameDirs& dirs, u32 scenario, i32 seed)
{
    if (!WriteTestFile(dirs.DataPath("TAIKI.HN"), FreeLaterOfficersFile())) {
        return false;
    }
    ResetTurnEngine();
    ResetSaves();
    ResetLaterOfficers();
    ResetAiRulers();
    UseFreeSetMessages();
    if (!LoadFreeScenario(scenario)) {
        return false;
    }
    // Nobody watches: the computer's wars tell their notices without pausing, or ten years of
    // them would read to the watchdog as a game waiting for a click.
    SetMessageSpeed(0);
    // Seeded last, so that draws made while loading cannot shift the sequence the game itself
    // starts from.
    SeedRandom(seed);
    return true;
}

void WelcomeYoungOfficers(WorldFixture& world)
{
    // An officer's birth is stored as a byte (the year minus 100): nobody born later can come.
    if (GetYear() > LAST_STORABLE_BIRTH_YEAR + 16) {
        return;
    }
    // Up to twelve a call; the slot is looked for anew each time because each officer added uses
    // one up.
    for (u32 k = 0; k < 12 && FindDeadOfficerSlot() != NO_OFFICER; ++k) {
        RandomiseOfficer(world.AddFreeOfficer(Draw(1, MAX_CITIES), RandomSpec(16, 20)));
    }
}

void PlayAllComputerMonth()
{
    RunMonthStart();
    RunForceTurns();
}

namespace {

bool IsNoticeWaiting() { return IsMessageBoxOpen() && g_messageBox.mode == MESSAGE_BOX_CONFIRM; }

void CloseNotice()
{
    // Held for a few polls: the modal loop reads the buttons' state, not single events.
    headless::Press(320, 240, HOST_BUTTON_RIGHT);
    headless::IdlePolls(4);
    headless::Release(320, 240, HOST_BUTTON_RIGHT);
    // Waits until the box is gone, or the next wait for a notice could be met by this same one.
    headless::When([] { return !IsMessageBoxOpen(); });
}

}  // namespace

void ScriptNoticeClosers(u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        headless::When(IsNoticeWaiting);
        CloseNotice();
    }
}

void CloseNoticesUntil(std::function<bool()> until, std::function<void()> then, std::vector<std::string>* texts)
{
    headless::When([until] { return until() || IsNoticeWaiting(); });
    headless::Do([until, then, texts] {
        // A waiting notice goes first: even when `until` already holds, it is closed before `then`
        // runs. The closures hold copies of the two functions because they run after this call has
        // returned, but `texts` is only a pointer and must outlive the script.
        if (!IsNoticeWaiting() && until()) {
            then();
            return;
        }
        if (texts) {
            texts->push_back(g_messageBox.text);
        }
        CloseNotice();
        // Scripted anew after each notice: the script keeps one notice ahead, however many come.
        headless::Do([until, then, texts] { CloseNoticesUntil(until, then, texts); });
    });
}

/*
 * Runs the monthly chance events of each force: a wandering visitor who moves its fame, then, on a
 * further roll, a scene between ruler and advisor for a player's force or a quiet gain for a
 * computer's. A scene first picks its kind and officer by weighted queries, then plays its lines
 * and menu, and last applies the choice to fame, loyalty, soldiers or stores. The queries call
 * back weight functions and leave their picks in g_queryPicks, which has to be read before another
 * query replaces them. Scenes with nobody suitable end before anything is shown.
 */
#include "flow/force_events.h"

#include <algorithm>

#include "flow/event_presentation.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

inline constexpr u32 VISITOR_PERSONS[] = {494, 497, 498};
inline constexpr u32 ADVISOR_MATTER_FAME = 500;
inline constexpr u32 DISLOYAL_BELOW = 80;
inline constexpr u32 SERVING_NON_RULERS = QUERY_SERVING | QUERY_NO_RULERS;
inline constexpr u32 RULER_INJURY_CAP = 7;

// One kind of advisor matter. The three arrays run in parallel: the menu's answer indexes the
// ruler's order and the advisor's reply, so the entries must keep the order of the ADVISOR_CHOICE
// values.
struct MatterKind {
    u32 entryCount;
    const char* (*entries[3])();
    u32 rulerSays[3];
    u32 advisorAnswers[3];
};

const char* SummonEntry() { return "召见武将"_gbk; }
const char* IgnoreEntry() { return "不理睬"_gbk; }
const char* BeheadEntry() { return "斩首"_gbk; }
const char* SearchEntry() { return "一齐搜索城下"_gbk; }

const MatterKind MATTER_KINDS[3] = {
    {3, {SummonEntry, IgnoreEntry, BeheadEntry}, {29003, 29004, 29005}, {29018, 29019, 29020}},
    {3, {SummonEntry, IgnoreEntry, BeheadEntry}, {29006, 29004, 29007}, {29021, 29019, 29022}},
    {2, {SearchEntry, IgnoreEntry, nullptr}, {29008, 29004, 0}, {29023, 29019, 0}},
};

// Weight functions receive just a city or an officer, so the force in question reaches them
// through this variable. It must be set before a query that uses DisloyalWeight or
// DepartureCityWeight.
u32 g_matterForce = NO_FORCE;

u32 VisitorCityWeight(u32 city)
{
    return ListCityOfficersWeighted(
               QUERY_FREE, city, [](u32 o) -> u32 { return IsSpecialVisitor(o) ? 1 : 0; }, nullptr) > 0
               ? RandomBelow(47) + 1
               : 0;
}

u32 VisitorWeight(u32 officer) { return IsSpecialVisitor(officer) ? RandomBelow(400) + 1 : 0; }

u32 DisloyalWeight(u32 officer)
{
    // The advisor is left out because he is the one who reports the matter. The limit is strict:
    // loyalty 79 counts, 80 does not.
    return !IsOfficerPlantedAgent(officer) && !IsSpecialPerson(officer) && officer != GetForceAdvisor(g_matterForce) &&
                   GetOfficerLoyalty(officer) < DISLOYAL_BELOW
               ? 1
               : 0;
}

u32 FreeOfficerWeight(u32 officer) { return !IsOfficerPlantedAgent(officer) && !IsSpecialPerson(officer) ? 1 : 0; }

// An empty list gives NO_OFFICER, which callers test, and no random index is drawn from it.
u32 OfficerAtRandom(const u32* list, u32 count) { return count == 0 ? NO_OFFICER : list[RandomBelow(count)]; }

// The force's own cities weigh 1 to 100 and all others 101 to 200, so one of its own is the
// heaviest just when the list holds no other.
u32 DepartureCityWeight(u32 city) { return RandomBelow(100) + (GetCityOwner(city) == g_matterForce ? 1 : 101); }

void ChangeFame(u32 force, bool up, u32 n)
{
    if (up) {
        AddForceFame(force, n);
    } else {
        SubForceFame(force, n);
    }
}

// The lower the ruler's charisma, the greater the loss: 95 gives 55 / 10 = 5, and 40 gives 110 /
// 10 = 11. It serves for officer and city loyalty alike.
u32 CharismaPenalty(u32 ruler) { return SubtractClamped(150, GetOfficerCharisma(ruler)) / 10; }

// A free officer leaves, most likely for another owner's city, remembering the force he left.
void SendFreeOfficerAway(u32 force, u32 officer)
{
    g_matterForce = force;
    if (ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, DepartureCityWeight, nullptr) > 0) {
        // If no city is listed he stays where he is, but the former force is still recorded below.
        MoveOfficerToCity(officer, g_queryPicks.cityMax);
    }
    SetOfficerFormerForce(officer, force);
}

// The number travels with the text so that a presenter can tell which message is spoken.
void Say(u32 officer, u32 message, std::initializer_list<u32> officers)
{
    EventSay(officer, message, EventText(message, officers));
}

void Timed(u32 message, std::initializer_list<u32> officers, u32 sound = EVENT_NO_SOUND)
{
    EventNotice(message, EventText(message, officers), sound);
}

void ResolveOfficerMatter(u32 force, u32 kind, u32 choice, u32 ruler, u32 o)
{
    // Read before any branch moves, kills or dismisses the officer, because his soldiers go back
    // to this city.
    u32 city = GetOfficerCity(o);
    bool disloyal = kind == ADVISOR_MATTER_DISLOYAL;
    if (choice == ADVISOR_CHOICE_SUMMON) {
        // Summoning costs 15 fame and ends badly either way: a serving officer loses loyalty, a
        // free one leaves the city.
        SubForceFame(force, 15);
        if (disloyal) {
            Say(ruler, 29009, {ruler, o});
            Say(o, 29024, {o, ruler});
        } else {
            Say(ruler, 29012, {ruler, o});
            Say(o, 29027, {o, ruler});
            Say(ruler, 29013, {ruler, o});
            Say(o, 29028, {o, ruler});
        }
        Timed(disloyal ? 29036 : 29039, {o, ruler}, EVENT_FAILURE_SOUND);
        if (disloyal) {
            SubOfficerLoyalty(o, CharismaPenalty(ruler));
        } else {
            SendFreeOfficerAway(force, o);
        }
        return;
    }
    if (choice == ADVISOR_CHOICE_BEHEAD) {
        Say(ruler, disloyal ? 29011 : 29015, {ruler, o});
        Say(o, disloyal ? 29026 : 29030, {o, ruler});
        Timed(29038, {o}, EVENT_FAILURE_SOUND);
        SubForceFame(force, 30);
        if (disloyal) {
            // The soldiers are handed back before the officer dies, while his count can still be
            // read.
            ReturnOfficerSoldiersToCity(o, city, GetOfficerSoldiers(o));
        }
        // A beheaded free officer dies as well: only the soldiers are the serving officer's own.
        KillOfficer(o);
        return;
    }
    // Letting the matter be earns 15 fame at once, and the roll then decides whether the officer
    // strikes at the ruler. The fame is kept in both cases.
    AddForceFame(force, 15);
    if (!RollChance(10)) {
        return;
    }
    Timed(29037, {});
    Say(o, disloyal ? 29025 : 29029, {o, ruler});
    Say(ruler, disloyal ? 29010 : 29014, {o});
    Timed(29032, {ruler});
    SetOfficerStamina(ruler, 0);
    // Adds 1 to 7 to the present injury and stops at the cap: injury 3 with a roll of 5 would be 3
    // + 5 + 1 = 9 and becomes 7.
    SetOfficerInjury(ruler, std::min(GetOfficerInjury(ruler) + RandomBelow(7) + 1, RULER_INJURY_CAP));
    if (disloyal) {
        // The secret ties are cleared first, then the soldiers are returned before the count is
        // set to zero; the other way round the city would get none.
        ClearOfficerSecretlySworn(o);
        SetOfficerSecretForce(o, NO_FORCE);
        ReturnOfficerSoldiersToCity(o, city, GetOfficerSoldiers(o));
        SetOfficerSoldiers(o, 0);
        DismissOfficer(o, city);
        SetOfficerFormerForce(o, force);
    } else {
        SendFreeOfficerAway(force, o);
    }
}

void ResolveUnrest(u32 force, u32 choice, u32 ruler)
{
    // The first menu entry shares the summon value, but in this matter it means searching the
    // city, which costs loyalty there and 15 fame.
    if (choice == ADVISOR_CHOICE_SUMMON) {
        Timed(29033, {});
        Timed(29034, {});
        SubCityLoyalty(GetOfficerCity(ruler), CharismaPenalty(ruler));
        SubForceFame(force, 15);
        return;
    }
    AddForceFame(force, 15);
    if (!RollChance(30)) {
        return;
    }
    // Stores this small have nothing to lose: 3 * 30 / 100 rounds down to 0, while 4 gives 1. If
    // just one of them is larger the theft goes ahead, and the small one loses 0.
    if (GetForceGold(force) <= 3 && GetForceFood(force) < 4) {
        return;
    }
    SubForceGold(force, GetForceGold(force) * 30 / 100);
    SubForceFood(force, GetForceFood(force) * 30 / 100);
    Timed(29035, {ruler});
    Say(ruler, 29016, {});
}

}  // namespace

bool IsSpecialVisitor(u32 officer)
{
    // A visitor who has entered service no longer counts. The match is on the person id, not on
    // the officer's own index.
    if (!IsOfficerFree(officer)) {
        return false;
    }
    u32 person = GetOfficerPersonId(officer);
    return std::find(std::begin(VISITOR_PERSONS), std::end(VISITOR_PERSONS), person) != std::end(VISITOR_PERSONS);
}

void RunForceMonthlyEvents()
{
    ForceIdList forces;
    ListAllForces(0, forces);
    for (u32 force : forces) {
        // The list is taken once before the loop, so a slot that has become empty by its turn is
        // skipped here.
        if (IsForceSlotEmpty(force)) {
            continue;
        }
        RunSpecialVisitor(force);
        if (RollChance(10)) {
            if (IsPlayerForce(force)) {
                RunAdvisorMatter(force);
            } else {
                RunComputerFortune(force);
            }
        }
    }
}

void RunSpecialVisitor(u32 force)
{
    if (RollChance(92)) {
        return;
    }
    // Two queries in turn: the first picks the city, which is copied out before the second picks
    // the visitor within it.
    if (ListForceCitiesWeighted(CITY_QUERY_SAME_OWNER | CITY_QUERY_PICK_MAX, force, VisitorCityWeight, nullptr) == 0) {
        return;
    }
    u32 city = g_queryPicks.cityMax;
    if (ListCityOfficersWeighted(QUERY_FREE | QUERY_PICK_MAX, city, VisitorWeight, nullptr) == 0) {
        return;
    }
    u32 visitor = g_queryPicks.officerMax;
    // A computer's force gets the change of 30 to 50 fame unseen, with no speech or question.
    if (!IsPlayerForce(force)) {
        bool up = RollChance(50);
        ChangeFame(force, up, RandomBelow(21) + 30);
        return;
    }
    u32 ruler = GetForceRuler(force);
    Timed(26069, {ruler, visitor});
    EventOpenSpeech(visitor, 26070, EventText(26070, {ruler}));
    EventPause(2);
    bool listen = EventAsk(26071, EventText(26071, {ruler, visitor}));
    // Refusing to listen closes the window and leaves fame as it was.
    if (!listen) {
        EventCloseSpeech();
        return;
    }
    // Drawn before the lines, because it selects them: both rows open with 26072 and then part,
    // and the same value decides the fame and the closing sound.
    bool up = RandomBelow(2) == 0;
    const u32 lines[2][3] = {{26072, 26073, 26074}, {26072, 26075, 26076}};
    for (u32 line : lines[up ? 0 : 1]) {
        EventSpeechLine(line, EventText(line, {ruler}));
        EventPause(2);
    }
    EventCloseSpeech();
    ChangeFame(force, up, RandomBelow(21) + 30);
    char text[256];
    FormatStringBounded(text, sizeof text, EventText(26077, {ruler}), up ? "上升"_gbk : "下降"_gbk);
    EventNotice(26077, text, up ? EVENT_SUCCESS_SOUND : EVENT_FAILURE_SOUND);
}

void RunComputerFortune(u32 force)
{
    // The ruler's character sets both the chance of stores and the fame: character 2 rolls with 3
    // and brings 8 to 11 fame. Gold and food roll separately, so both, one or neither may come.
    u32 grade = GetOfficerCharacter(GetForceRuler(force));
    if (RollChance(grade + 1)) {
        if (RollChance(10)) {
            AddForceGold(force, RandomBelow(4500) + 3000);
        }
        if (RollChance(10)) {
            AddForceFood(force, RandomBelow(5000) + 10000);
        }
    }
    AddForceFame(force, RandomBelow(4) + 4 * grade);
}

void RunAdvisorMatter(u32 force)
{
    u32 ruler = GetForceRuler(force);
    u32 advisor = GetForceAdvisor(force);
    u32 city = GetOfficerCity(ruler);
    // The advisor must exist and be at hand in the ruler's city. NO_OFFICER is tested first so
    // that the later calls get a real officer.
    if (GetForceFame(force) < ADVISOR_MATTER_FAME || advisor == NO_OFFICER || IsOfficerTravelling(advisor) ||
        GetOfficerCity(advisor) != city) {
        return;
    }
    // Rolls 0 to 3 give kind 0, 4 to 7 give kind 1, and 8 and 9 give kind 2, so the last comes
    // half as often as the others.
    u32 kind = RandomBelow(10) / 4;
    u32 o = NO_OFFICER;
    u32 list[MAX_OFFICERS + 1];
    g_matterForce = force;
    if (kind == ADVISOR_MATTER_DISLOYAL) {
        o = OfficerAtRandom(list, ListCityOfficersWeighted(SERVING_NON_RULERS, city, DisloyalWeight, list));
    } else if (kind == ADVISOR_MATTER_FREE_OFFICER) {
        o = OfficerAtRandom(list, ListCityOfficersWeighted(QUERY_FREE, city, FreeOfficerWeight, list));
    }
    // Unrest needs no officer; the other kinds end here without one, before the first line is
    // spoken.
    if (kind != ADVISOR_MATTER_UNREST && o == NO_OFFICER) {
        return;
    }

    Say(ruler, 29000, {ruler});
    Say(advisor, 29017, {advisor, ruler});
    if (kind == ADVISOR_MATTER_UNREST) {
        Say(ruler, 29002, {ruler});
    } else {
        Say(ruler, 29001, {ruler, o});
    }

    const MatterKind& matter = MATTER_KINDS[kind];
    const char* entries[3];
    // Fills just the entries this kind has. The menu gets the same count, so a third pointer left
    // unset is not offered.
    for (u32 i = 0; i < matter.entryCount; ++i) {
        entries[i] = matter.entries[i]();
    }
    u32 choice = EventMenu(matter.entryCount, entries);
    // The menu cannot be cancelled; should it answer nothing, the matter is let be.
    if (choice >= matter.entryCount) {
        choice = ADVISOR_CHOICE_IGNORE;
    }
    Say(ruler, matter.rulerSays[choice], {ruler, o});
    Say(advisor, matter.advisorAnswers[choice], {advisor, ruler});

    if (kind == ADVISOR_MATTER_UNREST) {
        ResolveUnrest(force, choice, ruler);
    } else {
        ResolveOfficerMatter(force, kind, choice, ruler, o);
    }
}

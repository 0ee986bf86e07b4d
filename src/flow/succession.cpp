/*
 * Settles what becomes of a force when its ruler dies. The death is announced with music and a
 * picture; then the force gets an heir, passes whole to another force, or is eliminated if no
 * other serving officer is left. A player's force picks its heir from a sorted list, while a
 * computer force may first be offered to a stronger, friendly one. If that one is a player's, the
 * offer becomes a talk of up to three rounds between two retainers and its ruler. The sort and
 * weighting callbacks read the dying ruler and force from file-level variables, which must be set
 * before each query.
 */
#include "flow/succession.h"

#include "flow/event_presentation.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

inline constexpr u32 DEATH_MUSIC = 12;
inline constexpr u32 DEATH_PICTURE = 7;
inline constexpr u32 MUSIC_NOT_RESUMED_A = 18;
inline constexpr u32 MUSIC_NOT_RESUMED_B = 19;
inline constexpr u32 HEIR_ANNOUNCEMENT = 20069;
inline constexpr u32 HEIR_CHOOSER_TITLE = 20071;
inline constexpr u32 COMPUTER_TAKE_OVER = 20108;
inline constexpr u32 TAKE_OVER_DONE_BOX = 20105;
// Leaves the dying ruler out of the lists, so a count of zero means that nobody can inherit.
inline constexpr u32 SERVING_NON_RULERS = QUERY_SERVING | QUERY_NO_RULERS;
inline constexpr u32 RANK_ATTRIBUTE = 2;

// Indexed by the round just refused: 80 is the chance of a second offer after round 0, 70 that of
// a third after round 1. The 0 closes the talks after round 2.
inline constexpr u32 FURTHER_OFFER_CHANCES[TAKE_OVER_ROUNDS] = {80, 70, 0};
// Fame the taking force gains by the round of acceptance: agreeing at once costs 20, holding out
// until the last round earns 20.
inline constexpr i32 TAKE_OVER_FAME[TAKE_OVER_ROUNDS] = {-20, 10, 20};

// Context for the callbacks below, which receive a single id and so cannot be told whose death is
// being settled.
u32 g_dyingRuler = NO_OFFICER;
u32 g_dyingForce = NO_FORCE;

u32 HeirKeyOfDyingRuler(u32 officer) { return GetHeirKey(g_dyingRuler, officer); }

u32 CountCities(u32 force) { return ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr); }

// Weight of a force as taker, 0 if unfit. It needs fame of at least 600, hostility of at most 30,
// a ruler within distance 25 of the dead one, and more cities than the dying force. Fame counts
// tenfold, so the random part below 10 can only decide between equals: fame 700 gives 7000 to
// 7009, fame 701 at least 7010.
u32 TakerWeight(u32 taker)
{
    u32 force = g_dyingForce;
    if (GetForceFame(taker) <= 599 || GetForceHostility(force, taker) > 30 ||
        GetCompatibilityDistance(g_dyingRuler, GetForceRuler(taker)) > 25 || CountCities(taker) <= CountCities(force)) {
        return 0;
    }
    return RandomBelow(10) + 10 * GetForceFame(taker);
}

// The fame routines take unsigned amounts, so the sign selects the routine: -20 becomes a
// subtraction of 20.
void ChangeFame(u32 force, i32 n)
{
    if (n >= 0) {
        AddForceFame(force, static_cast<u32>(n));
    } else {
        SubForceFame(force, static_cast<u32>(-n));
    }
}

// Who speaks a line of the take-over talks, and who its officer variables 1.. name: the two
// retainers x and y of the dying force, and p, the ruler of the force that is asked.
enum class Talker : u8 { X, Y, P };

inline constexpr u32 TALK_MOST_ARGS = 3;

// One line of dialogue, written in roles instead of officer ids so that the scenes can be constant
// tables. Only the first argCount entries of args are used.
struct TalkLine {
    u32 message;
    Talker speaker;
    u32 argCount;
    Talker args[TALK_MOST_ARGS];
    bool timed;  // a notice rather than a speech
};

// Binds the three roles to actual officers for one negotiation.
struct Talkers {
    u32 x;
    u32 y;
    u32 p;
    u32 Of(Talker t) const { return t == Talker::X ? x : t == Talker::Y ? y : p; }
};

// Turns the line's roles into officer ids in the order of its args: {X, Y} yields x, then y, as
// the message's officer variables.
const char* TalkText(const TalkLine& line, const Talkers& who)
{
    u32 officers[TALK_MOST_ARGS] = {};
    for (u32 i = 0; i < line.argCount; ++i) {
        officers[i] = who.Of(line.args[i]);
    }
    return FormatMessageOfficersCities(line.message, std::span<const u32>(officers, line.argCount), {});
}

void SayTalkLine(const TalkLine& line, const Talkers& who)
{
    const char* text = TalkText(line, who);
    if (line.timed) {
        EventNotice(line.message, text);
    } else {
        EventSay(who.Of(line.speaker), line.message, text);
    }
}

// Takes the array by reference so that its length is deduced, and scenes of different lengths need
// no count or end mark.
template <std::size_t N>
void SayScene(const TalkLine (&scene)[N], const Talkers& who)
{
    for (const TalkLine& line : scene) {
        SayTalkLine(line, who);
    }
}

using enum Talker;

// Round 0 is the long scene; rounds 1 and 2 are the retainers' further offers. Each ends in the
// round's question to the person.
constexpr TalkLine ROUND0_SCENE[] = {
    {20076, X, 2, {X, Y}, false}, {20086, P, 1, {P}, false},      {20077, X, 0, {}, false}, {20087, P, 0, {}, false},
    {20078, X, 0, {}, false},     {20088, P, 0, {}, false},       {20089, P, 0, {}, false}, {20079, X, 0, {}, false},
    {20090, P, 0, {}, false},     {20103, P, 3, {P, X, Y}, true}, {20096, X, 0, {}, false}, {20080, X, 0, {}, false},
    {20091, P, 0, {}, false},
};
constexpr TalkLine ROUND1_SCENE[] = {{20083, X, 2, {X, P}, false}};
constexpr TalkLine ROUND2_SCENE[] = {
    {20084, X, 0, {}, false}, {20100, P, 0, {}, false},  {20085, X, 0, {}, false},
    {20101, P, 0, {}, false}, {20094, Y, 1, {Y}, false},
};
constexpr TalkLine ROUND_QUESTIONS[TAKE_OVER_ROUNDS] = {
    {20104, P, 0, {}, false}, {20106, P, 1, {P}, false}, {20107, P, 1, {P}, false}};
// x's answer to a refusal, by round.
constexpr TalkLine REFUSAL_ANSWERS[TAKE_OVER_ROUNDS] = {
    {20098, X, 0, {}, false}, {20099, X, 0, {}, false}, {20102, X, 0, {}, false}};
// The retainers leave after the last refusal.
constexpr TalkLine PARTING[] = {{20082, X, 1, {P}, false}, {20093, Y, 2, {Y, P}, false}};
// x thanks the person who took the force: the first two lines always, then round 0's or round 2's.
constexpr TalkLine THANKS[] = {{20097, X, 2, {X, P}, false}, {20081, X, 2, {X, P}, false}};
constexpr TalkLine ROUND0_THANKS = {20092, X, 2, {X, P}, false};
constexpr TalkLine ROUND2_THANKS = {20095, X, 2, {X, P}, false};

}  // namespace

// Ranks a candidate in bands: the ruler's children from 1001 up by age, other kin from 501 up by
// ambition, everyone else by ability. The elder test keeps a ruler's parent out of the child band.
// For an unrelated officer with war 70, politics 80, intelligence 90, charisma 85 and distance 10,
// the key is 80 + 85 - 10 = 155.
u32 GetHeirKey(u32 ruler, u32 candidate)
{
    if (AreKinsmen(ruler, candidate)) {
        if (AreParentAndChild(ruler, candidate) && GetElderOfficer(ruler, candidate) == ruler) {
            return GetOfficerAge(candidate) + 1001;
        }
        return GetOfficerAmbition(candidate) + 501;
    }
    u32 abilities = (GetOfficerWar(candidate) + GetOfficerPolitics(candidate) + GetOfficerIntelligence(candidate)) / 3;
    return SubtractClamped(abilities + GetOfficerCharisma(candidate), GetCompatibilityDistance(candidate, ruler));
}

void HandleRulerDeath(u32 ruler, u32 onMap)
{
    u32 force = GetOfficerForce(ruler);
    u32 city = GetOfficerCity(ruler);
    // Must be read before the death music replaces it; the track is resumed at the end unless it
    // is one of the two excluded ones.
    u32 music = g_musicPlayer.currentMusic;
    bool player = IsPlayerForce(force);

    EventMusic(DEATH_MUSIC, false);
    if (onMap && IsCityIdValid(city)) {
        RedrawCityMarker(city);
    }
    char text[128];
    FormatStringBounded(text, sizeof text, "闻名于世的%s，不幸去世了……"_gbk, GetOfficerName(ruler));
    EventPicture(DEATH_PICTURE, text, EVENT_FAILURE_SOUND, player);
    if (!player) {
        EventWaitMusic();
    }

    // The extra place holds the NO_OFFICER that ends the list.
    u32 candidates[MAX_OFFICERS + 1];
    if (ListForceOfficers(SERVING_NON_RULERS, force, candidates) > 0) {
        ChooseHeir(force, candidates, onMap);
    } else {
        // The owner changes before the redraw, so the marker shows the city as ownerless.
        if (onMap && IsCityIdValid(city)) {
            ChangeCityOwner(city, NO_FORCE);
            RedrawCityMarker(city);
        }
        // Nobody inherits: the treasures go back into the world instead of vanishing with him.
        TakeAllItemsFromOfficer(ruler);
        FormatStringBounded(text, sizeof text, "%s一族从历史舞台上消失了。"_gbk, GetOfficerName(ruler));
        EventNotice(EVENT_NO_MESSAGE, text, EVENT_FAILURE_SOUND, 3);
        EliminateForce(force);
    }

    EventWaitFrames(30);
    if (!player) {
        EventWaitMusic();
    }
    if (music != NO_MUSIC && music != MUSIC_NOT_RESUMED_A && music != MUSIC_NOT_RESUMED_B) {
        EventMusic(music, true);
    }
}

// Needs at least one candidate, since candidates[0] is the fallback; the caller checks the count.
// Sorts the caller's array in place. An heir named by the event flag bypasses both the player's
// choice and the take-over.
void ChooseHeir(u32 force, u32* candidates, u32 onMap)
{
    (void)onMap;
    u32 ruler = GetForceRuler(force);
    g_dyingRuler = ruler;
    SortOfficerListByKey(candidates, HeirKeyOfDyingRuler, nullptr);

    u32 heir = NO_OFFICER;
    if (TestEventFlag(EVENT_FLAG_HOUSE_HEIR)) {
        // Only a candidate of this force: person 2 serving elsewhere must not rule it.
        u32 named = FindOfficerByPersonId(HOUSE_HEIR_PERSON);
        for (u32 i = 0; named != NO_OFFICER && candidates[i] != NO_OFFICER; ++i) {
            if (candidates[i] == named) {
                heir = named;
            }
        }
    }
    if (heir == NO_OFFICER && IsPlayerForce(force)) {
        heir = EventPickOfficer(candidates, HEIR_CHOOSER_TITLE, EventText(HEIR_CHOOSER_TITLE, {ruler}));
    } else if (heir == NO_OFFICER) {
        // Tried for computer forces only. On success the whole force has been annexed, so no heir
        // is installed; after a refusal heir is still NO_OFFICER and the fallback below applies.
        u32 taker = FindTakeOverForce(force, candidates[0]);
        if (taker != NO_FORCE && OfferTakeOver(taker, force)) {
            return;
        }
    }
    // Whatever the source of the choice, an heir must be alive and belong to this force; otherwise
    // the first of the sorted list succeeds.
    if (heir == NO_OFFICER || IsOfficerDead(heir) || GetOfficerForce(heir) != force) {
        heir = candidates[0];
    }

    char text[256];
    // Filled in two steps: EventText inserts the heir, and its result then serves as the format
    // that receives the word for emperor or sovereign.
    FormatStringBounded(text, sizeof text, EventText(HEIR_ANNOUNCEMENT, {heir}),
                        HasForceEmperorTitle(force) ? "皇帝"_gbk : "君主"_gbk);
    EventNotice(HEIR_ANNOUNCEMENT, text);

    // The heir sheds everything tied to being a subject: planted agent, secret oath, rebellion,
    // advisor's post and title. Then he becomes ruler.
    TransferAllItems(ruler, heir);
    ClearOfficerPlantedAgent(heir);
    ClearOfficerSecretlySworn(heir);
    ClearOfficerRebellious(heir);
    SetOfficerAgentMonths(heir, 0);
    if (GetForceAdvisor(force) == heir) {
        SetForceAdvisor(force, NO_OFFICER);
    }
    SetOfficerTitle(heir, NO_TITLE);
    SetOfficerStatus(heir, OFFICER_STATUS_RULER);
    SetForceRuler(force, heir);
    SetOfficerManagerDuties(heir, RULER_DUTIES);
    SetOfficerLineageMark(heir, GetOfficerLineageMark(ruler));
    MoveOfficerToCity(heir, GetOfficerCity(heir));
    // The others' loyalty is worked out afresh once the new ruler is in place; the heir himself is
    // skipped.
    for (u32 i = 0; candidates[i] != NO_OFFICER; ++i) {
        if (candidates[i] != heir) {
            SetOfficerLoyalty(candidates[i], ComputeJoinLoyalty(candidates[i], force, JOIN_NEW_RULER));
        }
    }
}

// Finds the force to be offered the take-over, or NO_FORCE. There is none if the first candidate
// is the ruler's kin, if the force's fame is below 400, or if fewer than two retainers remain to
// do the talking.
u32 FindTakeOverForce(u32 force, u32 firstCandidate)
{
    u32 ruler = GetForceRuler(force);
    if (AreKinsmen(ruler, firstCandidate) || GetForceFame(force) < 400 ||
        ListForceOfficers(SERVING_NON_RULERS, force, nullptr) < 2) {
        return NO_FORCE;
    }
    g_dyingRuler = ruler;
    g_dyingForce = force;
    // The query leaves its heaviest force in g_queryPicks, which is read only when the count shows
    // that some force qualified.
    if (ListForcesWeighted(FORCE_QUERY_PICK_MAX, force, TakerWeight, nullptr) == 0) {
        return NO_FORCE;
    }
    return g_queryPicks.forceMax;
}

// Returns nonzero once the force has changed hands. A computer taker accepts without talks and is
// credited as for round 2, gaining 20 fame; it needs no retainers because the thanks are spoken to
// players only.
u32 OfferTakeOver(u32 taker, u32 force)
{
    if (IsPlayerForce(taker)) {
        return NegotiateTakeOver(taker, force);
    }
    u32 ruler = GetForceRuler(force);
    CompleteTakeOver(taker, force, NO_OFFICER, NO_OFFICER, 2);
    EventNotice(COMPUTER_TAKE_OVER, EventText(COMPUTER_TAKE_OVER, {ruler, GetForceRuler(taker)}));
    return 1;
}

u32 NegotiateTakeOver(u32 taker, u32 force)
{
    u32 retainers[MAX_OFFICERS + 1];
    ListForceOfficers(SERVING_NON_RULERS, force, retainers);
    SortOfficerListByAttribute(retainers, RANK_ATTRIBUTE, nullptr);
    u32 x = retainers[0];
    // With an empty list the entry behind the end mark is not read.
    u32 y = x == NO_OFFICER ? NO_OFFICER : retainers[1];
    const Talkers who{x, y, GetForceRuler(taker)};
    for (u32 round = 0; round < TAKE_OVER_ROUNDS; ++round) {
        if (round == 0) {
            SayScene(ROUND0_SCENE, who);
        } else if (round == 1) {
            SayScene(ROUND1_SCENE, who);
        } else {
            SayScene(ROUND2_SCENE, who);
        }
        const TalkLine& question = ROUND_QUESTIONS[round];
        if (EventAsk(question.message, TalkText(question, who))) {
            CompleteTakeOver(taker, force, x, y, round);
            return 1;
        }
        SayTalkLine(REFUSAL_ANSWERS[round], who);
        // A failed roll ends the talks early. Refusing round 0 leads to round 1 on a roll of 80,
        // and refusing that to round 2 on one of 70.
        if (!RollChance(FURTHER_OFFER_CHANCES[round])) {
            break;
        }
    }
    SayScene(PARTING, who);
    return 0;
}

// Both rulers are looked up first, because the annexation dissolves the link between the force and
// its ruler. The retainers matter only for a player, who is thanked before anything changes hands.
void CompleteTakeOver(u32 taker, u32 force, u32 retainer1, u32 retainer2, u32 round)
{
    u32 ruler = GetForceRuler(force);
    u32 p = GetForceRuler(taker);
    bool player = IsPlayerForce(taker);
    if (player) {
        const Talkers who{retainer1, retainer2, p};
        SayScene(THANKS, who);
        if (round != 1) {
            SayTalkLine(round == 2 ? ROUND2_THANKS : ROUND0_THANKS, who);
        }
    }
    TransferAllItems(ruler, p);
    // Dead while his officers and cities pass, so that nothing counts him as theirs; the death
    // in progress then completes as for any ruler.
    SetOfficerStatus(ruler, OFFICER_STATUS_DEAD);
    AnnexForce(taker, force);
    SetOfficerStatus(ruler, OFFICER_STATUS_RULER);
    // A round beyond the table counts as the last one.
    ChangeFame(taker, TAKE_OVER_FAME[round < TAKE_OVER_ROUNDS ? round : 2]);
    if (player) {
        EventNoticeWithOk(TAKE_OVER_DONE_BOX, EventText(TAKE_OVER_DONE_BOX, {ruler}));
    }
}

// The world's personnel routines report a ruler's death on the strategy map here.
void HandleWorldRulerDeath(u32 ruler) { HandleRulerDeath(ruler, 1); }

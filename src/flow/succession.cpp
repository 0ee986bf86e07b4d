#include "flow/succession.h"

#include "flow/event_presentation.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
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
inline constexpr u32 SERVING_NON_RULERS = QUERY_SERVING | QUERY_NO_RULERS;
inline constexpr u32 RANK_ATTRIBUTE = 2;

inline constexpr u32 REFUSAL_ANSWERS[TAKE_OVER_ROUNDS] = {20098, 20099, 20102};
inline constexpr u32 FURTHER_OFFER_CHANCES[TAKE_OVER_ROUNDS] = {80, 70, 0};
inline constexpr i32 TAKE_OVER_FAME[TAKE_OVER_ROUNDS] = {-20, 10, 20};

u32 g_dyingRuler = NO_OFFICER;
u32 g_dyingForce = NO_FORCE;

u32 HeirKeyOfDyingRuler(u32 officer) { return GetHeirKey(g_dyingRuler, officer); }

u32 CountCities(u32 force) { return ListForceCities(CITY_QUERY_SAME_OWNER, force, nullptr); }

u32 TakerWeight(u32 taker)
{
    u32 force = g_dyingForce;
    if (GetForceFame(taker) <= 599 || GetForceHostility(force, taker) > 30 ||
        GetCompatibilityDistance(g_dyingRuler, GetForceRuler(taker)) > 25 || CountCities(taker) <= CountCities(force)) {
        return 0;
    }
    return RandomBelow(10) + 10 * GetForceFame(taker);
}

void ChangeFame(u32 force, i32 n)
{
    if (n >= 0) {
        AddForceFame(force, static_cast<u32>(n));
    } else {
        SubForceFame(force, static_cast<u32>(-n));
    }
}

// Who speaks a line of the take-over talks, by its message number.
enum class Speaker { FIRST_RETAINER, SECOND_RETAINER, TAKER };

struct TalkLine {
    u32 message;
    Speaker speaker;
    bool withArgs;  // x, y, p as officer variables 1..3
    bool timed;  // a notice rather than a speech
};

void SayTalkLine(const TalkLine& line, u32 x, u32 y, u32 p)
{
    const char* text = line.withArgs ? EventText(line.message, {x, y, p}) : EventText(line.message);
    if (line.timed) {
        EventNotice(line.message, text);
        return;
    }
    u32 who = line.speaker == Speaker::TAKER ? p : line.speaker == Speaker::SECOND_RETAINER ? y : x;
    EventSay(who, line.message, text);
}

// Round 0 is the long scene; rounds 1 and 2 are the retainers' further offers.
constexpr TalkLine ROUND0_SCENE[] = {
    {20076, Speaker::FIRST_RETAINER, true, false},  {20086, Speaker::TAKER, false, false},
    {20077, Speaker::FIRST_RETAINER, false, false}, {20087, Speaker::TAKER, false, false},
    {20078, Speaker::FIRST_RETAINER, false, false}, {20088, Speaker::TAKER, false, false},
    {20089, Speaker::TAKER, false, false},          {20079, Speaker::FIRST_RETAINER, false, false},
    {20090, Speaker::TAKER, false, false},          {20103, Speaker::TAKER, true, true},
    {20096, Speaker::FIRST_RETAINER, false, false}, {20080, Speaker::FIRST_RETAINER, false, false},
    {20091, Speaker::TAKER, false, false},
};
constexpr TalkLine ROUND1_SCENE[] = {{20083, Speaker::FIRST_RETAINER, true, false}};
constexpr TalkLine ROUND2_SCENE[] = {
    {20084, Speaker::FIRST_RETAINER, false, false}, {20100, Speaker::TAKER, false, false},
    {20085, Speaker::FIRST_RETAINER, false, false}, {20101, Speaker::TAKER, false, false},
    {20094, Speaker::SECOND_RETAINER, true, false},
};
constexpr u32 ROUND_QUESTIONS[TAKE_OVER_ROUNDS] = {20104, 20106, 20107};

template <std::size_t N>
void SayScene(const TalkLine (&scene)[N], u32 x, u32 y, u32 p)
{
    for (const TalkLine& line : scene) {
        SayTalkLine(line, x, y, p);
    }
}

}  // namespace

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

    u32 candidates[MAX_OFFICERS + 1];
    if (ListForceOfficers(SERVING_NON_RULERS, force, candidates) > 0) {
        ChooseHeir(force, candidates, onMap);
    } else {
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
        u32 taker = FindTakeOverForce(force, candidates[0]);
        if (taker != NO_FORCE && OfferTakeOver(taker, force)) {
            return;
        }
    }
    if (heir == NO_OFFICER || IsOfficerDead(heir) || GetOfficerForce(heir) != force) {
        heir = candidates[0];
    }

    char text[256];
    FormatStringBounded(text, sizeof text, EventText(HEIR_ANNOUNCEMENT, {heir}),
                        HasForceEmperorTitle(force) ? "皇帝"_gbk : "君主"_gbk);
    EventNotice(HEIR_ANNOUNCEMENT, text);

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
    for (u32 i = 0; candidates[i] != NO_OFFICER; ++i) {
        if (candidates[i] != heir) {
            SetOfficerLoyalty(candidates[i], ComputeJoinLoyalty(candidates[i], force, JOIN_NEW_RULER));
        }
    }
}

u32 FindTakeOverForce(u32 force, u32 firstCandidate)
{
    u32 ruler = GetForceRuler(force);
    if (AreKinsmen(ruler, firstCandidate) || GetForceFame(force) < 400 ||
        ListForceOfficers(SERVING_NON_RULERS, force, nullptr) < 2) {
        return NO_FORCE;
    }
    g_dyingRuler = ruler;
    g_dyingForce = force;
    if (ListForcesWeighted(FORCE_QUERY_PICK_MAX, force, TakerWeight, nullptr) == 0) {
        return NO_FORCE;
    }
    return g_queryPicks.forceMax;
}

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
    u32 y = x == NO_OFFICER ? NO_OFFICER : retainers[1];
    u32 p = GetForceRuler(taker);
    for (u32 round = 0; round < TAKE_OVER_ROUNDS; ++round) {
        if (round == 0) {
            SayScene(ROUND0_SCENE, x, y, p);
        } else if (round == 1) {
            SayScene(ROUND1_SCENE, x, y, p);
        } else {
            SayScene(ROUND2_SCENE, x, y, p);
        }
        u32 question = ROUND_QUESTIONS[round];
        if (EventAsk(question, EventText(question, {p}))) {
            CompleteTakeOver(taker, force, x, y, round);
            return 1;
        }
        EventSay(x, REFUSAL_ANSWERS[round], EventText(REFUSAL_ANSWERS[round]));
        if (!RollChance(FURTHER_OFFER_CHANCES[round])) {
            break;
        }
    }
    EventSay(x, 20082, EventText(20082, {p}));
    EventSay(y, 20093, EventText(20093, {y, p}));
    return 0;
}

void CompleteTakeOver(u32 taker, u32 force, u32 retainer1, u32 retainer2, u32 round)
{
    u32 ruler = GetForceRuler(force);
    u32 p = GetForceRuler(taker);
    bool player = IsPlayerForce(taker);
    (void)retainer2;
    if (player) {
        EventSay(retainer1, 20097, EventText(20097));
        EventSay(retainer1, 20081, EventText(20081));
        if (round != 1) {
            u32 closing = round == 2 ? 20095 : 20092;
            EventSay(retainer1, closing, EventText(closing, {retainer1, p}));
        }
    }
    TransferAllItems(ruler, p);
    // Dead while his officers and cities pass, so that nothing counts him as theirs; the death
    // in progress then completes as for any ruler.
    SetOfficerStatus(ruler, OFFICER_STATUS_DEAD);
    AnnexForce(taker, force);
    SetOfficerStatus(ruler, OFFICER_STATUS_RULER);
    ChangeFame(taker, TAKE_OVER_FAME[round < TAKE_OVER_ROUNDS ? round : 2]);
    if (player) {
        EventNoticeWithOk(TAKE_OVER_DONE_BOX, EventText(TAKE_OVER_DONE_BOX, {ruler}));
    }
}

// The world's personnel routines report a ruler's death on the strategy map here.
void HandleWorldRulerDeath(u32 ruler) { HandleRulerDeath(ruler, 1); }

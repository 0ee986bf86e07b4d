/*
 * Takes each officer through his own month: wandering when free, travelling, healing, acting as an
 * agent and keeping a secret oath. RunOfficerMonthlyPass calls these steps in a fixed order for
 * each officer in turn. A journey counts down to the return home, with encounters at 9 and 3
 * months left and a report at 6; each encounter changes the world and tells its story through one
 * Encounter object, which stays silent for computer forces. Agents and sworn officers share one
 * month counter, so the pass notes whether the agent step has already advanced it before the oath
 * step runs.
 */
#include "flow/officer_pass.h"

#include <algorithm>

#include "flow/event_messages.h"
#include "flow/monthly_events.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Ability gains are refused once the stored value, without items, has reached this.
constexpr u32 ABILITY_CAP_FOR_GAINS = 99;
// Months left on a journey at which the traveller reports home.
constexpr u32 REPORT_MONTHS = 6;

// These two draws are seeded by the date and the given officers, unlike RollChance and
// RandomBelow, which are also used here.
bool DateChance(u32 p, u32 officer, u32 other = NO_DATE_KEY) { return DateSeededChance(p, officer, other); }
u32 DateRandom(u32 n, u32 officer, u32 other = NO_DATE_KEY) { return DateSeededRandom(n, officer, other); }

// A random neighbour of the city; the city itself when it has none.
u32 RandomNeighbour(u32 city)
{
    u32 count = 0;
    // Neighbours fill the slots from the front, so the first NO_CITY ends the list.
    while (count < CITY_NEIGHBOUR_SLOTS && GetNeighbourCity(city, count) != NO_CITY) {
        ++count;
    }
    // Callers detect a city without neighbours by getting the same city back.
    return count == 0 ? city : GetNeighbourCity(city, RandomBelow(count));
}

// The free officers of a city that pass a test, in list order.
template <typename Test>
u32 ListFreeOfficersWhere(u32 city, u32* out, Test test)
{
    OfficerIdList all;
    u32 n = ListCityOfficers(QUERY_FREE, city, all);
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        if (test(all[i])) {
            out[count++] = all[i];
        }
    }
    // The closing mark takes one place more than the returned count.
    out[count] = NO_OFFICER;
    return count;
}

// Of a list, the officer of largest weight; on a tie the later one replaces the earlier half the
// time, as in the selection queries.
template <typename Weight>
u32 PickLargest(const u32* list, u32 n, Weight weight)
{
    u32 best = NO_OFFICER;
    u32 bestWeight = 0;
    for (u32 i = 0; i < n; ++i) {
        u32 w = weight(list[i]);
        // The first test accepts the first officer even at weight 0. The coin is tossed only on a
        // tie.
        if (best == NO_OFFICER || w > bestWeight || (w == bestWeight && RollChance(50))) {
            best = list[i];
            bestWeight = w;
        }
    }
    return best;
}

bool IsPlainFreeOfficer(u32 officer) { return !IsOfficerPlantedAgent(officer) && !IsSpecialPerson(officer); }

// Joins the traveller's force in the city where its ruler stays (from the free list).
void RecruitToForceOf(u32 recruit, u32 traveller)
{
    // The recruit goes to the ruler's city, not to where the traveller met him. If the force or
    // its ruler's city is gone, he stays free without a message.
    u32 force = GetOfficerForce(traveller);
    u32 city = GetForceRulerCity(force);
    if (!IsLivingForce(force) || city == NO_CITY) {
        return;
    }
    JoinOfficerToForce(recruit, force, city, JOIN_FREE_OFFICER);
    ClearOfficerActed(recruit);
}

// The numbers must agree with the ABILITY constants and with what TrainRandomAbility returns; 0,
// meaning no gain, has no name.
const char* AbilityName(u32 ability)
{
    switch (ability) {
        case 1: return "武力"_gbk;
        case 2: return "智力"_gbk;
        case 3: return "政治力"_gbk;
        case 4: return "魅力"_gbk;
        default: return "";
    }
}

constexpr u32 ABILITY_WAR = 1;
constexpr u32 ABILITY_INTELLIGENCE = 2;
constexpr u32 ABILITY_CHARISMA = 4;

// One encounter of a journey: who travels, where, and how it is told to a person.
class Encounter {
public:
    // Ruler and told are fixed when the encounter begins, so all its lines treat the traveller
    // alike.
    Encounter(u32 traveller, u32 city)
        : a(traveller), city(city), ruler(GetOfficerRuler(traveller)), told(IsOfficerOfPlayerForce(traveller))
    {}
    // The conversation is closed on leaving the scope, whichever return is taken, and only if a
    // face window was used.
    ~Encounter()
    {
        if (talked_) {
            EventEndConversation();
        }
    }
    // A copy would end the same conversation a second time.
    Encounter(const Encounter&) = delete;
    Encounter& operator=(const Encounter&) = delete;

    void Timed(u32 number, const MessageArgs& args)
    {
        if (told) {
            TellTimed(number, args);
        }
    }
    // A line in the two face windows: the narrator at the upper left, whoever the traveller
    // meets at the lower right, the traveller at the upper left facing him, or at the lower
    // right when only the narrator is with him.
    void Say(u32 speaker, u32 number, const MessageArgs& args)
    {
        if (told) {
            SayText(speaker, number, FormatEventText(number, args));
        }
    }
    void SayText(u32 speaker, u32 number, const char* text)
    {
        if (!told) {
            return;
        }
        // Once anyone else has spoken, the traveller keeps the upper left place for the rest of
        // the encounter, so the order of lines decides where he appears.
        if (speaker != NARRATOR_PERSON && speaker != a) {
            met_ = true;
        }
        // A traveller with just the narrator speaks at the lower right; after Meets or another's
        // line he moves to the upper left.
        bool upperLeft = speaker == NARRATOR_PERSON || (speaker == a && met_);
        talked_ = true;
        OfficerTellsAtText(upperLeft ? SPEAKER_UPPER_LEFT : SPEAKER_LOWER_RIGHT, speaker, number, text);
    }
    // Someone the traveller meets takes part: the traveller faces him from the upper left.
    void Meets(u32 other)
    {
        // NO_OFFICER is ignored, so a nameless opponent does not move the traveller's window.
        if (told && other != NO_OFFICER) {
            met_ = true;
        }
    }
    // Whom the traveller meets, shown in his window before he speaks.
    void ShowFace(u32 other)
    {
        if (told) {
            // A face without words also opens the windows, so it must count for the closing in the
            // destructor.
            talked_ = true;
            EventSayAt(SPEAKER_LOWER_RIGHT, other, EVENT_NO_MESSAGE, nullptr);
        }
    }
    // The traveller alone, in a centred face window.
    void Muses(u32 number, const MessageArgs& args)
    {
        if (told) {
            OfficerTells(a, number, args);
        }
    }
    void AbilityGained(u32 ability)
    {
        // Callers may pass 0 when nothing was gained; then no message appears.
        if (told && ability != 0) {
            TellSuccessText(37001, FormatEventTextWith(37001, {{a}}, AbilityName(ability)));
        }
    }
    void FormationLearnt(u32 formation)
    {
        if (told) {
            TellSuccessText(37000, FormatEventTextWith(37000, {{a}}, GetFormationFullName(formation)));
        }
    }
    void Closing(u32 number, bool success)
    {
        if (told) {
            TellTimed(number, {{a}}, success ? EVENT_SUCCESS_SOUND : EVENT_FAILURE_SOUND);
        }
    }
    // The person is asked whether the recruit may join; a computer force always takes him.
    bool Recruits(u32 recruit, u32 shown, u32 question)
    {
        if (!told) {
            return true;
        }
        return AskCompanionToJoin(recruit, a, shown, question);
    }

    u32 a;
    u32 city;
    u32 ruler;
    bool told;

private:
    bool met_ = false;
    bool talked_ = false;
};

// An ability gain of 1 for a stored value below 99; returns the ability's number or 0.
u32 GainCharismaByChance(u32 a)
{
    // The stored charisma is tested, so items that raise it neither block the gain nor count
    // towards the limit.
    if (DateChance(50, a) && GetOfficerBaseCharisma(a) < ABILITY_CAP_FOR_GAINS) {
        AddOfficerCharisma(a, 1);
        return ABILITY_CHARISMA;
    }
    return 0;
}

// ---- the nine encounters: each tests its condition and, when it holds, takes place ----------

bool FamineReliefFits(u32 a, u32 city)
{
    u32 month = GetMonth();
    // Relief is possible from February to June after a bad harvest, unless a typhoon or flood has
    // struck the city too.
    if (month < 2 || month > 6 || !HasCityBadHarvest(city) || HasCityTyphoon(city) || HasCityFlood(city)) {
        return false;
    }
    // Either skill makes the encounter certain. Otherwise faithfulness 10 and charisma 80 give 30
    // + 40 = 70 percent.
    return OfficerHasSkill(a, SKILL_RAIN_PRAYER) || OfficerHasSkill(a, SKILL_WEATHER_CHANGE) ||
           DateChance(GetOfficerFaithfulness(a) * 3 + GetOfficerCharisma(a) / 2, a);
}

void FamineRelief(Encounter& e)
{
    u32 a = e.a;
    bool skilled = OfficerHasSkill(a, SKILL_RAIN_PRAYER) || OfficerHasSkill(a, SKILL_WEATHER_CHANGE);
    // With the skill he always succeeds; without it one draw in three does.
    bool success = skilled || DateRandom(3, a) == 0;
    // The charisma gain is independent of success, so even a failed attempt can win the people's
    // regard.
    u32 gain = GainCharismaByChance(a);
    MessageArgs args{{a}, {e.city}};
    e.Timed(37064, args);
    e.Say(NARRATOR_PERSON, 37065, args);
    e.Say(a, 37066, args);
    e.Say(a, skilled ? 37067 : 37068, args);
    e.Say(a, success ? 37069 : 37070, args);
    e.Say(NARRATOR_PERSON, success ? 37071 : 37072, args);
    e.AbilityGained(gain);
    e.Closing(success ? 37073 : 37074, success);
    // Success ends the bad harvest and earns 1500 to 1999 experience; failure leaves the harvest
    // as it is and earns 500 to 749.
    if (success) {
        AddOfficerExperience(a, DateRandom(500, a) + 1500);
        ClearCityBadHarvest(e.city);
    } else {
        AddOfficerExperience(a, DateRandom(250, a) + 500);
    }
}

bool PlagueHealingFits(u32 a, u32 city)
{
    // In January no plague is healed, even in a stricken city.
    if (GetMonth() == 1 || !HasCityPlague(city)) {
        return false;
    }
    // A skill or a medical book makes it certain; otherwise intelligence 80 and faithfulness 10
    // give 40 + 30 = 70 percent.
    return OfficerHasSkill(a, SKILL_HEALING) || OfficerHasSkill(a, SKILL_IMMORTAL_ARTS) || OwnsMedicalBook(a) ||
           DateChance(GetOfficerIntelligence(a) / 2 + GetOfficerFaithfulness(a) * 3, a);
}

void PlagueHealing(Encounter& e)
{
    u32 a = e.a;
    bool skilled = OfficerHasSkill(a, SKILL_HEALING) || OfficerHasSkill(a, SKILL_IMMORTAL_ARTS) || OwnsMedicalBook(a);
    u32 gain = GainCharismaByChance(a);
    // Once this encounter takes place the plague ends without a further roll. Skill only changes
    // which line he says.
    ClearCityPlague(e.city);
    AddOfficerExperience(a, DateRandom(500, a) + 1500);
    MessageArgs args{{a}, {e.city}};
    e.Timed(37058, args);
    e.Say(NARRATOR_PERSON, 37059, args);
    e.Say(a, 37060, args);
    e.Say(a, skilled ? 37061 : 37062, args);
    e.Say(NARRATOR_PERSON, 37063, args);
    e.AbilityGained(gain);
    e.Closing(37073, true);
}

struct ScholarPick {
    u32 teacher = NO_OFFICER;
    u32 formation = NO_FORMATION;
};

// Returns an empty pick when there is no lesson, and the caller tests the teacher for that.
ScholarPick FindScholar(u32 a, u32 city)
{
    ScholarPick pick;
    // Four times in ten nothing happens. An officer at the intelligence limit or the experience
    // cap has too little left to gain.
    if (DateChance(40, a) || GetOfficerBaseIntelligence(a) >= ABILITY_CAP_FOR_GAINS ||
        GetOfficerExperience(a) >= OFFICER_EXPERIENCE_CAP) {
        return pick;
    }
    OfficerIdList teachers;
    u32 smarter = GetOfficerIntelligence(a);
    // Agents and special persons may teach as well; the one demand is that they be smarter.
    u32 n = ListFreeOfficersWhere(city, teachers, [&](u32 t) { return GetOfficerIntelligence(t) > smarter; });
    if (n == 0) {
        return pick;
    }
    u32 t = PickLargest(teachers, n, [](u32 o) {
        // The 20000 puts special persons ahead of the rest. Then intelligence counts before age:
        // 90 at age 30 gives 9030 and beats 89 at age 60 with 8960.
        return (IsSpecialPerson(o) ? 20000u : 0u) + 100 * GetOfficerIntelligence(o) + GetOfficerAge(o);
    });
    // Only the best teacher is asked. If he has no formation to pass on, the encounter does not
    // happen, even when another could teach one.
    u32 formation = PickFormationToLearn(a, t, true);
    if (formation != NO_FORMATION) {
        pick = {t, formation};
    }
    return pick;
}

void Scholar(Encounter& e, const ScholarPick& pick)
{
    u32 a = e.a;
    u32 t = pick.teacher;
    // The teacher counts twice: intelligence 70 taught by 100 gives (70 + 200) / 3 = 90 percent.
    bool learnt = DateChance((GetOfficerIntelligence(a) + 2 * GetOfficerIntelligence(t)) / 3, a, t);
    // A special person always sharpens the pupil's mind; another teacher does so one time in four.
    // This does not depend on learning the formation.
    bool smarter = IsSpecialPerson(t) || DateChance(25, a);
    AddOfficerExperience(a, DateRandom(200, a) + 1000);
    MessageArgs args{{a, t}, {e.city}};
    e.Meets(t);
    e.Timed(37002, args);
    e.Say(a, 37003, args);
    e.Say(t, 37004, args);
    if (learnt) {
        e.Say(t, 37005, args);
    }
    e.Say(a, learnt || smarter ? 37006 : 37007, args);
    if (learnt) {
        TeachOfficerFormation(a, pick.formation);
        e.FormationLearnt(pick.formation);
    }
    if (smarter) {
        // No limit is tested here because FindScholar has already turned away anyone at 99 or
        // above.
        AddOfficerIntelligence(a, 1);
        e.AbilityGained(ABILITY_INTELLIGENCE);
    }
    e.Closing(37073, true);
}

u32 FindCompanion(u32 a, u32 city)
{
    if (DateChance(30, a)) {
        return NO_OFFICER;
    }
    OfficerIdList list;
    u32 force = GetOfficerForce(a);
    u32 n = ListFreeOfficersWhere(city, list, [&](u32 d) {
        // Former members of the traveller's own force are left out, as they are when free officers
        // decide whether to join.
        return IsPlainFreeOfficer(d) && GetCompatibilityDistance(a, d) <= 20 && GetOfficerFormerForce(d) != force;
    });
    // Subtracting from 1000 turns the smallest distance into the largest weight.
    return n == 0 ? NO_OFFICER : PickLargest(list, n, [&](u32 d) { return 1000 - GetCompatibilityDistance(a, d); });
}

void Companion(Encounter& e, u32 d)
{
    u32 a = e.a;
    MessageArgs args{{d, a, e.ruler}, {e.city}};
    e.Meets(d);
    e.Timed(37008, args);
    e.Say(a, 37009, args);
    // The companion's face appears at this point, before his first line.
    e.ShowFace(d);
    e.Say(d, 37010, args);
    e.Say(a, 37011, args);
    e.Say(a, 37012, {{a, d}});
    e.Say(d, 37013, args);
    e.Timed(37014, args);
    // The experience is earned by the meeting itself, whatever is answered below.
    AddOfficerExperience(a, DateRandom(250, a) + 750);
    if (e.Recruits(d, 37015, 37016)) {
        RecruitToForceOf(d, a);
    }
}

u32 FindSparringPartner(u32 a, u32 city)
{
    // War 90 gives 61 percent, so fighters seek a match more often.
    if (!DateChance(GetOfficerWar(a) * 2 / 3 + 1, a)) {
        return NO_OFFICER;
    }
    OfficerIdList list;
    // Partners may be at most 10 weaker in war; there is no limit upwards.
    u32 least = SubtractClamped(GetOfficerWar(a), 10);
    u32 n =
        ListFreeOfficersWhere(city, list, [&](u32 o) { return IsPlainFreeOfficer(o) && GetOfficerWar(o) >= least; });
    return n == 0 ? NO_OFFICER : list[RandomBelow(n)];
}

// Bravery widens the luck: bravery 6 adds 0 to 44 to the war ability, and no bravery still adds 0
// to 14.
u32 SparringScore(u32 officer) { return GetOfficerWar(officer) + RandomBelow(5 * GetOfficerBravery(officer) + 15); }

void Sparring(Encounter& e, u32 opponent)
{
    u32 a = e.a;
    u32 scoreA = SparringScore(a);
    u32 scoreE = SparringScore(opponent);
    // The outcome h runs from 0, a clear loss, to 3, a clear win, and indexes the text tables
    // below.
    u32 h = CalcSparringOutcome(scoreA, scoreE);
    // How far the opponent's fame exceeds the traveller's, or 0 when it does not.
    u32 d = SubtractClamped(GetOfficerFame(opponent), GetOfficerFame(a));
    // An outcome of 2 against someone 1000 more famous earns 800 + 100 + 200 = 1100.
    AddOfficerExperience(a, 400 * h + d / 10 + 200);
    // The outcomes 1, 2 and 3 add 100, 200 and 400 fame. At 0 the shift count would wrap around,
    // so the test is needed.
    if (h > 0) {
        AddOfficerFame(a, d / 20 + (100u << (h - 1)));
    }
    // War rises only against an opponent of higher stored war: surely after a clear win, half the
    // time after a narrow one.
    bool warGain = GetOfficerBaseWar(a) < ABILITY_CAP_FOR_GAINS && GetOfficerBaseWar(a) < GetOfficerBaseWar(opponent) &&
                   (h == 3 || (h == 2 && DateChance(50, a)));
    bool recruit = h == 3 && GetCompatibilityDistance(a, opponent) < 25;

    static constexpr u32 VERDICTS[4] = {37025, 37024, 37023, 37022};
    static constexpr u32 CLOSINGS[4] = {37074, 37076, 37076, 37075};
    MessageArgs args{{opponent, a, e.ruler}, {e.city}};
    e.Meets(opponent);
    e.Timed(37017, args);
    e.Say(a, 37018, args);
    e.ShowFace(opponent);
    e.Say(opponent, 37019, args);
    e.Say(a, 37020, args);
    e.Say(opponent, 37021, args);
    e.Say(opponent, VERDICTS[h], args);
    e.Closing(CLOSINGS[h], h != 0);
    if (recruit) {
        e.Say(opponent, 37026, args);
        e.Say(a, 37027, args);
    }
    if (warGain) {
        AddOfficerWar(a, 1);
        e.AbilityGained(ABILITY_WAR);
    }
    // The recruit question waits until the bout and the gain have been told.
    if (recruit) {
        e.Timed(37014, args);
        if (e.Recruits(opponent, 37015, 37049)) {
            RecruitToForceOf(opponent, a);
        }
    }
}

bool ItemFindFits(u32 a)
{
    // Only an officer who owns no item can find one. Charisma 90 gives 31 percent.
    return !IsSpecialPerson(a) && GetOfficerItemMask(a) == 0 && DateChance(GetOfficerCharisma(a) / 3 + 1, a);
}

void ItemFind(Encounter& e, u32 item)
{
    u32 a = e.a;
    // The item changes hands before the silent exit below, so computer travellers keep their finds
    // too.
    TransferItem(item, a);
    AddOfficerExperience(a, 750);
    if (!e.told) {
        return;
    }
    MessageArgs args{{a}, {e.city}};
    e.Timed(26000, args);
    e.Say(NARRATOR_PERSON, 26001, args);
    e.Say(a, 26002, args);
    e.SayText(NARRATOR_PERSON, 26003, FormatEventTextWith(26003, args, GetItemName(item)));
    e.Say(a, 26004, args);
    e.Say(NARRATOR_PERSON, 26005, args);
    e.Say(a, 26006, args);
}

bool WaterTrainingFits(u32 a, u32 city)
{
    // An officer who knows the water formation has nothing to learn here. The waterside test comes
    // last, after the same war-based chance as for sparring.
    return !KnowsFormation(a, FORMATION_WATER) && DateChance(GetOfficerWar(a) * 2 / 3 + 1, a) && IsWatersideCity(city);
}

void WaterTraining(Encounter& e)
{
    u32 a = e.a;
    u32 w = GetOfficerWar(a);
    u32 g = DateRandom(5 * GetOfficerBravery(a), a);
    u32 h = DateRandom(25, a);
    u32 l = DateRandom(100, a);
    // War 80 with a bravery draw of 10 makes 90, so h must be below 15 of its 25 values; war above
    // 99 always succeeds.
    bool success = h + 75 < w + g;
    bool learnt = false;
    if (success) {
        AddOfficerFame(a, DateRandom(100, a) + 500);
        AddOfficerExperience(a, DateRandom(250, a) + 1500);
        // Intelligence 70 and war 80 give (210 + 160) / 10 = 37 percent. Without success learnt
        // stays false, so the formation is not taught.
        learnt = DateChance((3 * GetOfficerIntelligence(a) + 2 * w) / 10, a);
    } else {
        AddOfficerExperience(a, l + 200);
    }
    MessageArgs args{{a}, {e.city}};
    e.Timed(37050, args);
    e.Say(NARRATOR_PERSON, 37051, args);
    e.Say(a, 37052, args);
    e.Say(a, success ? 37053 : 37054, args);
    if (learnt) {
        e.Say(a, 37055, args);
        TeachOfficerFormation(a, FORMATION_WATER);
        e.FormationLearnt(FORMATION_WATER);
    }
    e.Say(NARRATOR_PERSON, success ? 37056 : 37057, args);
    e.Closing(success ? 37076 : 37074, success);
}

// A brawler is a hot-headed free officer: calmness at most 3, war no lower than intelligence and
// politics at most 30. Agents and special persons do not brawl.
u32 FindBrawler(u32 city)
{
    OfficerIdList list;
    u32 n = ListFreeOfficersWhere(city, list, [](u32 c) {
        return IsPlainFreeOfficer(c) && GetOfficerCalmness(c) <= 3 && GetOfficerWar(c) >= GetOfficerIntelligence(c) &&
               GetOfficerPolitics(c) <= 30;
    });
    return n == 0 ? NO_OFFICER : list[RandomBelow(n)];
}

void Brawler(Encounter& e)
{
    u32 a = e.a;
    // The search may find nobody. The fight then takes place against a nameless opponent, whose
    // war counts as 0, and c stays NO_OFFICER in what follows.
    u32 c = FindBrawler(e.city);
    u32 f = DateRandom(10 * GetOfficerBravery(a), a);
    u32 h = c == NO_OFFICER ? 0 : GetOfficerWar(c);
    u32 l = DateRandom(100, c);
    // The opponent has a lead of 20. War 70 with a draw of 30 makes 120, so a traveller of war 90
    // needs a bravery draw of at least 31.
    bool victory = h + l + 20 < f + GetOfficerWar(a);
    bool recruit = false;
    if (victory) {
        AddOfficerExperience(a, DateRandom(250, a) + 1250);
        AddOfficerFame(a, DateRandom(100, a) + 400);
        // Only a named opponent can be recruited, and then only if he suits the traveller and has
        // faithfulness above 4.
        recruit = c != NO_OFFICER && GetCompatibilityDistance(a, c) < 25 && GetOfficerFaithfulness(c) > 4;
    } else {
        AddOfficerExperience(a, DateRandom(100, a) + 200);
    }
    MessageArgs args{{a, c}, {e.city}};
    e.Meets(c);
    e.Timed(37028, args);
    if (c != NO_OFFICER) {
        e.Say(c, 37029, args);
    } else {
        e.Say(NARRATOR_PERSON, 37030, args);
    }
    e.Say(a, 37031, args);
    // Timed has no sound choice, so this message is shown directly and has to test told itself.
    if (e.told) {
        TellTimed(victory ? 37033 : 37034, args, victory ? EVENT_SUCCESS_SOUND : EVENT_FAILURE_SOUND);
    }
    if (recruit) {
        e.Say(c, 37035, args);
        e.Say(a, 37036, args);
    }
    e.Closing(victory ? 37076 : 37074, victory);
    e.Say(NARRATOR_PERSON, victory ? 37037 : 37038, args);
    if (victory) {
        e.Say(a, 37039, args);
    }
    if (recruit) {
        // The recruit comes first in these arguments, as in the other encounters that use this
        // text, although args has the traveller first.
        e.Timed(37014, {{c, a, e.ruler}});
        if (e.Recruits(c, 37015, 37049)) {
            RecruitToForceOf(c, a);
        }
    }
}

void SolitaryTraining(Encounter& e)
{
    u32 a = e.a;
    AddOfficerExperience(a, DateRandom(250, a) + 1500);
    // The random part spans one step of the trait, so it blurs the balance of calm and bravery
    // without overturning it: calmness 5 gives 36 to 42.
    u32 calm = RandomBelow(7) + 7 * GetOfficerCalmness(a) + 1;
    u32 brave = RandomBelow(7) + 7 * GetOfficerBravery(a) + 1;
    // The braver he is compared with his calm, the likelier he trains arms instead of his mind.
    bool martial = DateChance(CalcSharePercent(brave, calm), a);
    u32 gained = 0;
    if (martial) {
        // The gain is rare: bravery 6 gives 5 percent, and war must still be below the limit.
        if (GetOfficerBaseWar(a) <= 98 && DateChance(GetOfficerBravery(a) / 2 + 2, a)) {
            AddOfficerWar(a, 1);
            gained = ABILITY_WAR;
        }
    } else if (DateChance(GetOfficerCalmness(a) / 2 + 2, a)) {
        // This returns 0 when all three other abilities are at their limit, and the telling then
        // treats it as no gain.
        gained = TrainRandomAbility(a);
    }
    MessageArgs args{{a}, {e.city}};
    e.Timed(37041, args);
    e.Muses(37042, args);
    e.Muses(martial ? 37044 : 37045, args);
    e.Muses(gained != 0 ? 37047 : 37048, args);
    e.AbilityGained(gained);
    e.Closing(37073, true);
}

// ---- the report from abroad -----------------------------------------------------------------

class AbroadReport {
public:
    // The parts belong to the caller, whose array must hold ABROAD_REPORT_MAX_PARTS entries.
    explicit AbroadReport(ReportPart* parts) : parts_(parts) {}
    void Add(u32 number, const MessageArgs& args)
    {
        // Parts beyond the maximum are dropped, so the array is not overrun.
        if (count_ < ABROAD_REPORT_MAX_PARTS) {
            parts_[count_++] = {number, args};
        }
    }
    u32 Count() const { return count_; }

private:
    ReportPart* parts_;
    u32 count_ = 0;
};

// Looks for an officer likely to waver: ordinary, and with loyalty below 80. On equal loyalty the
// earlier one in the list stays.
u32 LowestLoyaltyOfficer(const u32* list, u32 n)
{
    u32 best = NO_OFFICER;
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (IsOfficerPlantedAgent(o) || IsSpecialPerson(o) || GetOfficerLoyalty(o) >= 80) {
            continue;
        }
        if (best == NO_OFFICER || GetOfficerLoyalty(o) < GetOfficerLoyalty(best)) {
            best = o;
        }
    }
    return best;
}

// An officer counts as a talent with charisma or another ability of at least 85. Among talents the
// highest average wins, so a single high value is enough to enter but not to win.
u32 BestTalent(const u32* list, u32 n)
{
    u32 best = NO_OFFICER;
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (GetOfficerCharisma(o) <= 84 && GetOfficerBestAbilityWithItems(o) <= 84) {
            continue;
        }
        if (best == NO_OFFICER || GetOfficerAbilityAverageWithItems(o) > GetOfficerAbilityAverageWithItems(best)) {
            best = o;
        }
    }
    return best;
}

// Appends the findings about the city's officers and people; returns whether they ended early.
bool AddFindings(AbroadReport& report, u32 a, u32 city)
{
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, list);
    u32 force = GetOfficerForce(a);
    u32 owner = GetCityOwner(city);
    u32 found = 0;
    // Adds a finding and returns true at the second one, which limits the report to two findings.
    auto find = [&](u32 number, const MessageArgs& args) {
        report.Add(number, args);
        return ++found == 2;
    };
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        // An agent of the traveller's own force is passed over, so the report does not give him
        // away.
        if (IsOfficerPlantedAgent(o) && GetOfficerSecretForce(o) != force) {
            if (find(26011, {{a, o, GetForceRuler(GetOfficerSecretForce(o))}})) {
                return true;
            }
            // One agent is enough; the search goes on with another kind of finding.
            break;
        }
    }
    for (u32 i = 0; i < n; ++i) {
        if (IsSpecialPerson(list[i])) {
            if (find(26013, {{a, list[i], GetOfficerRuler(list[i])}})) {
                return true;
            }
            break;
        }
    }
    u32 wavering = LowestLoyaltyOfficer(list, n);
    if (wavering != NO_OFFICER && find(26012, {{a, wavering, GetOfficerRuler(wavering)}})) {
        return true;
    }
    if (owner != NO_FORCE && GetCityLoyalty(city) <= 50 && find(26014, {{a, GetForceRuler(owner)}, {city}})) {
        return true;
    }
    // This part follows only when fewer than two findings were made.
    report.Add(26016, {{a}, {city}});
    if (found == 1) {
        return true;
    }
    // With no finding at all, the report looks for a talent instead, and failing that closes with
    // a line about the city's owner or the lack of one.
    u32 talent = BestTalent(list, n);
    if (talent != NO_OFFICER) {
        report.Add(26025, {{a, talent}});
        return true;
    }
    if (owner == NO_FORCE) {
        report.Add(26032, {{a}});
    } else {
        report.Add(26033, {{a, GetForceRuler(owner)}});
    }
    return false;
}

}  // namespace

// ---- the report buffer ----------------------------------------------------------------------

void ReportBuffer::Append(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // One byte is kept back for the terminating zero.
    std::size_t room = sizeof(text_) - 1;
    for (std::size_t i = 0; text[i] != 0 && length_ < room;) {
        // A double-byte character is copied whole or not at all, so a full buffer does not end in
        // half a character. A lead byte at the very end of the text is copied singly.
        bool pair = IsGbkLeadByte(static_cast<u8>(text[i])) && text[i + 1] != 0;
        std::size_t size = pair ? 2 : 1;
        if (length_ + size > room) {
            break;
        }
        for (std::size_t k = 0; k < size; ++k) {
            text_[length_++] = text[i + k];
        }
        i += size;
    }
    // The text is terminated after each append, including one that was cut short.
    text_[length_] = 0;
}

// ---- the pass -------------------------------------------------------------------------------

void RunOfficerMonthlyPass()
{
    OfficerIdList list;
    // The list is taken once, before anyone is moved or joins a force during the pass.
    u32 n = ListAllOfficers(QUERY_SERVING | QUERY_FREE | QUERY_UNDISCOVERED | QUERY_TRAVELLING, list);
    for (u32 i = 0; i < n; ++i) {
        u32 a = list[i];
        // Officers who are dead or still waiting have no monthly life and are skipped.
        if (IsOfficerDead(a) || IsOfficerWaiting(a)) {
            continue;
        }
        WanderFreeOfficer(a);
        // A traveller who comes home here is already back when the steps below look at him.
        AdvanceJourney(a);
        RecoverOfficer(a);
        ClearActedMark(a);
        // The count is remembered so that the oath step can tell whether the agent step has
        // advanced it.
        u32 monthsBefore = GetOfficerAgentMonths(a);
        UpdatePlantedAgent(a);
        LapseSecretOath(a, GetOfficerAgentMonths(a) != monthsBefore);
    }
}

void WanderFreeOfficer(u32 officer)
{
    // Agents do not drift, since their moves belong to their secret force. Other free officers
    // move on about every second month.
    if (!IsOfficerFree(officer) || IsOfficerPlantedAgent(officer) || !RollChance(50)) {
        return;
    }
    u32 city = GetOfficerCity(officer);
    u32 next = RandomNeighbour(city);
    if (next != city) {
        MoveOfficerToCity(officer, next);
    }
}

void AdvanceJourney(u32 officer)
{
    if (!IsOfficerTravelling(officer)) {
        return;
    }
    u32 months = DecOfficerTravelMonths(officer);
    if (months == 0) {
        ReturnFromJourney(officer);
        // The month of return brings no encounter and no further move.
        return;
    }
    u32 city = GetOfficerCity(officer);
    u32 next = RandomNeighbour(city);
    // A report is made only to a player force and only from a city that force does not own;
    // otherwise the sixth month passes quietly.
    if (months == REPORT_MONTHS && IsOfficerOfPlayerForce(officer) && GetCityOwner(city) != GetOfficerForce(officer)) {
        ReportFromAbroad(officer, city);
    } else if (months == 9 || months == 3) {
        RunJourneyEncounters(officer, months);
    }
    // Encounters and the report belong to the city he was in, so the move comes after them. A city
    // without neighbours keeps him.
    if (IsOfficerTravelling(officer) && RollChance(50) && next != city) {
        MoveOfficerToCity(officer, next);
    }
}

void ReturnFromJourney(u32 officer)
{
    // Force and home are read before the return changes his status.
    u32 force = GetOfficerForce(officer);
    u32 home = GetForceRulerCity(force);
    if (!IsLivingForce(force) || home == NO_CITY) {
        // Nobody left to come home to: the traveller stays where he is, free.
        ReleaseTravellingOfficer(officer);
        return;
    }
    ReturnTravellingOfficer(officer, home);
    if (IsPlayerForce(force)) {
        TellSuccess(26007, {{GetForceRuler(force), officer}});
    }
    // The experience is added first so that the skill check counts it.
    AddOfficerExperience(officer, 500);
    LearnSkillsByExperience(officer);
}

u32 RunJourneyEncounters(u32 officer, u32 monthsLeft)
{
    u32 city = GetOfficerCity(officer);
    bool early = monthsLeft == 9;
    // The object lives until whichever return is taken, and its destructor then closes the
    // conversation.
    Encounter e(officer, city);
    // The order of the tests is the order of preference: the first encounter that fits takes place
    // and ends the search.
    if (FamineReliefFits(officer, city)) {
        FamineRelief(e);
        return ENCOUNTER_FAMINE_RELIEF;
    }
    if (PlagueHealingFits(officer, city)) {
        PlagueHealing(e);
        return ENCOUNTER_PLAGUE_HEALING;
    }
    ScholarPick scholar = FindScholar(officer, city);
    if (scholar.teacher != NO_OFFICER) {
        Scholar(e, scholar);
        return ENCOUNTER_SCHOLAR;
    }
    // With 9 months left he may meet a companion, with 3 a sparring partner, so one journey does
    // not bring the same meeting twice.
    if (early) {
        u32 companion = FindCompanion(officer, city);
        if (companion != NO_OFFICER) {
            Companion(e, companion);
            return ENCOUNTER_COMPANION;
        }
    } else {
        u32 partner = FindSparringPartner(officer, city);
        if (partner != NO_OFFICER) {
            Sparring(e, partner);
            return ENCOUNTER_SPARRING;
        }
    }
    if (early && ItemFindFits(officer)) {
        u32 item = PickFreeItem(false);
        // If every item is owned, the search goes on to the encounters below.
        if (item != NO_ITEM) {
            ItemFind(e, item);
            return ENCOUNTER_ITEM;
        }
    }
    if (WaterTrainingFits(officer, city)) {
        WaterTraining(e);
        return ENCOUNTER_WATER_TRAINING;
    }
    // The brawl follows when the 60 percent roll fails, so in four cases out of ten.
    if (!DateChance(60, officer)) {
        Brawler(e);
        return ENCOUNTER_BRAWLER;
    }
    if (DateChance(20, officer)) {
        SolitaryTraining(e);
        return ENCOUNTER_SOLITARY_TRAINING;
    }
    return ENCOUNTER_NONE;
}

u32 CalcSparringOutcome(u32 scoreA, u32 scoreE)
{
    // The scores are unsigned, so the larger one must be known before subtracting. A deficit of 15
    // gives 1 and one of 16 gives 0.
    if (scoreA < scoreE) {
        return scoreE - scoreA < 16 ? 1 : 0;
    }
    // Equal scores count as a narrow win. A lead of 25 still gives 2, and 26 gives 3.
    return scoreA - scoreE > 25 ? 3 : 2;
}

// Raises one of intelligence, politics and charisma by 1 and returns its number, or 0 when all
// three are at the limit. War is left out because the caller trains it separately.
u32 TrainRandomAbility(u32 officer)
{
    u32 candidates[3];
    u32 n = 0;
    if (GetOfficerBaseIntelligence(officer) < ABILITY_CAP_FOR_GAINS) {
        candidates[n++] = 2;
    }
    if (GetOfficerBasePolitics(officer) < ABILITY_CAP_FOR_GAINS) {
        candidates[n++] = 3;
    }
    if (GetOfficerBaseCharisma(officer) < ABILITY_CAP_FOR_GAINS) {
        candidates[n++] = 4;
    }
    if (n == 0) {
        return 0;
    }
    // After the shuffle the first entry is the random choice.
    ShuffleArray(candidates, n, 30);
    switch (candidates[0]) {
        case 2: AddOfficerIntelligence(officer, 1); break;
        case 3: AddOfficerPolitics(officer, 1); break;
        default: AddOfficerCharisma(officer, 1); break;
    }
    return candidates[0];
}

u32 ComposeAbroadReport(u32 officer, u32 city, u32 met, ReportPart* parts)
{
    AbroadReport report(parts);
    report.Add(26010, {{officer}, {city}});
    // The line to the ruler follows only when the findings ended early with something worth
    // telling.
    if (AddFindings(report, officer, city)) {
        report.Add(26030, {{officer, GetOfficerRuler(officer)}});
    }
    // The person met comes last in the report, just before he is asked to join.
    if (met != NO_OFFICER) {
        report.Add(26031, {{officer, met}});
    }
    return report.Count();
}

void ReportFromAbroad(u32 officer, u32 city)
{
    u32 ruler = GetOfficerRuler(officer);
    u32 met = NO_OFFICER;
    // One time in five the traveller sends someone he has met, who then brings the report and may
    // join.
    if (DateChance(20, officer)) {
        OfficerIdList list;
        u32 n = ListFreeOfficersWhere(city, list, IsPlainFreeOfficer);
        if (n != 0) {
            met = list[RandomBelow(n)];
        }
    }
    if (met == NO_OFFICER) {
        TellTimed(26008, {{ruler, officer}});
    } else {
        TellTimed(26009, {{ruler, met}});
        OfficerTells(met, 26035, {{officer, ruler}});
    }

    ReportPart parts[ABROAD_REPORT_MAX_PARTS];
    u32 n = ComposeAbroadReport(officer, city, met, parts);
    static ReportBuffer buffer;
    // The buffer is static and still holds the previous report, so it must be emptied first.
    buffer = ReportBuffer();
    for (u32 i = 0; i < n; ++i) {
        buffer.Append(FormatEventText(parts[i].number, parts[i].args));
    }
    // Leaves room for a line break after each full line on top of the longest text.
    static char wrapped[ABROAD_REPORT_SIZE + ABROAD_REPORT_SIZE / ABROAD_REPORT_COLUMNS + 2];
    WrapText(buffer.Text(), wrapped, sizeof(wrapped), ABROAD_REPORT_COLUMNS);
    TellWithOkText(26010, wrapped);

    if (met == NO_OFFICER) {
        return;
    }
    OfficerTells(met, 20043, {{met, ruler}});
    // The question waits until the ruler has read the report.
    if (AskEventQuestion(20000, {{ruler}})) {
        // The newcomer joins in the ruler's city, while the traveller who sent him stays abroad.
        RecruitToForceOf(met, officer);
        OfficerTells(met, 26036, {{met, officer}});
    } else {
        OfficerTells(met, 26037, {{met}});
    }
}

// This only asks and shows the reply. The caller has to carry out the joining when the answer is
// yes.
bool AskCompanionToJoin(u32 companion, u32 traveller, u32 shown, u32 question)
{
    u32 ruler = GetOfficerRuler(traveller);
    MessageArgs args{{companion, traveller, ruler}};
    OfficerTells(companion, shown, args);
    bool yes = AskEventQuestion(question, {{ruler}});
    OfficerTells(companion, yes ? 20049 : 26037, args);
    return yes;
}

void RecoverOfficer(u32 officer)
{
    if (GetOfficerInjury(officer) != 0) {
        if (DecOfficerInjury(officer) != 0) {
            // While he is still injured he regains no stamina; in the month he recovers he does.
            return;
        }
        if (IsOfficerOfPlayerForce(officer)) {
            OfficerTells(officer, 20030, {{officer}});
        }
    }
    // The abilities with items, worked out once: each reads the officer's treasures.
    const u32 war = GetOfficerWar(officer);
    const u32 intelligence = GetOfficerIntelligence(officer);
    const u32 politics = GetOfficerPolitics(officer);
    const u32 best = std::max({war, intelligence, politics});
    // The best ability counts twice: war 90, intelligence 60 and politics 50 give 290 / 20 + 1 =
    // 15.
    AddOfficerStamina(officer, (best + intelligence + war + politics) / 20 + 1);
}

void ClearActedMark(u32 officer)
{
    // Only officers whose status is below free get their mark cleared, so travellers and free
    // officers keep theirs.
    if (GetOfficerStatus(officer) < OFFICER_STATUS_FREE) {
        ClearOfficerActed(officer);
    }
}

void UpdatePlantedAgent(u32 officer)
{
    if (!IsOfficerPlantedAgent(officer)) {
        return;
    }
    // The recall below goes by the count before this month's increase.
    u32 before = GetOfficerAgentMonths(officer);
    u32 months = IncOfficerAgentMonths(officer);
    // An agent works only while his count is at most 3; after that he lies low until he is
    // recalled.
    if (months <= 3) {
        RunAgentMission(officer);
    }
    // An agent who has become governor stays at his post.
    if (before == 6 && !IsOfficerGovernor(officer)) {
        RecallAgent(officer);
    }
}

void RunAgentMission(u32 officer)
{
    // An agent who has not yet been taken in by any force has nothing to work on.
    if (GetOfficerForce(officer) == NO_FORCE) {
        return;
    }
    if (RollChance(50)) {
        TryLureOfficer(officer);
    } else {
        TryStirPeople(officer);
    }
}

namespace {
// Rates how worthwhile an officer is as a target. Those already bound to another force, special
// persons, rebels, the ruler's kin and anyone with loyalty above 90 weigh 0.
u32 LureWeight(u32 b)
{
    u32 ruler = GetOfficerRuler(b);
    if (IsOfficerSecretlySworn(b) || IsOfficerPlantedAgent(b) || IsSpecialPerson(b) || IsOfficerRebellious(b) ||
        GetOfficerLoyalty(b) > 90 || (ruler != NO_OFFICER && AreKinsmen(b, ruler))) {
        return 0;
    }
    // Low loyalty counts most: abilities of 180 in sum, loyalty 80, faithfulness 5 and distance 20
    // give 180 + 300 + 100 + 100 = 680.
    return GetOfficerPolitics(b) + GetOfficerIntelligence(b) + GetOfficerWar(b) + 15 * (100 - GetOfficerLoyalty(b)) +
           10 * SubtractClamped(15, GetOfficerFaithfulness(b)) + 5 * GetCompatibilityDistance(b, ruler);
}
}  // namespace

void TryLureOfficer(u32 officer)
{
    ListCityOfficersWeighted(QUERY_SERVING | QUERY_NO_RULERS | QUERY_PICK_MAX, GetOfficerCity(officer), LureWeight,
                             nullptr);
    u32 b = g_queryPicks.officerMax;
    // The second test keeps the agent from luring himself.
    if (b == NO_OFFICER || b == officer) {
        return;
    }
    u32 distance = GetCompatibilityDistance(b, GetOfficerRuler(b));
    // Distance 20, loyalty 80 and faithfulness 5 resist with 28 + 40 + 10 = 78, which leaves an
    // agent of intelligence 90 a chance of 12 percent.
    u32 resistance = SubtractClamped(38, distance / 2) + GetOfficerLoyalty(b) / 2 + 2 * GetOfficerFaithfulness(b);
    if (!RollChance(SubtractClamped(GetOfficerIntelligence(officer), resistance))) {
        return;
    }
    u32 secret = GetOfficerSecretForce(officer);
    SetOfficerSecretlySworn(b);
    SetOfficerSecretForce(b, secret);
    // LapseSecretOath measures the oath by this count, so it has to start at 0.
    SetOfficerAgentMonths(b, 0);
    SubOfficerLoyalty(b, RandomBelow(3) + 1);
    if (IsPlayerForce(secret)) {
        OfficerTells(officer, 20020, {{officer, b}});
    }
}

void TryStirPeople(u32 officer)
{
    u32 city = GetOfficerCity(officer);
    u32 secret = GetOfficerSecretForce(officer);
    // A running revolt is not started anew. The people must be below loyalty 70, and they follow
    // only a living force with fame of at least 200.
    if (GetCityRevoltMonths(city) != 0 || GetCityLoyalty(city) >= 70 || !IsLivingForce(secret) ||
        GetForceFame(secret) < 200) {
        return;
    }
    u32 chance =
        SubtractClamped(GetOfficerIntelligence(officer) / 2 + GetOfficerPolitics(officer) / 3, GetCityLoyalty(city));
    if (RollChance(chance)) {
        StirPeople(officer, city);
    }
}

void StirPeople(u32 officer, u32 city)
{
    u32 secret = GetOfficerSecretForce(officer);
    if (IsPlayerForce(secret)) {
        OfficerTells(officer, 20022, {{officer, GetForceRuler(secret)}, {city}});
        // A player force decides for itself whether to stir the people, and a refusal leaves the
        // city unchanged.
        if (!AskEventQuestion(20023, {{officer, GetForceRuler(secret)}, {city}})) {
            return;
        }
    }
    // The monthly city pass counts these three months down, and when they run out the force
    // recorded here loses fame.
    SetCityRevoltMonths(city, 3);
    SetCityRevoltForce(city, secret);
    SubCityLoyalty(city, RandomBelow(3) + 1);
}

void RecallAgent(u32 officer)
{
    u32 secret = GetOfficerSecretForce(officer);
    u32 force = GetOfficerForce(officer);
    // The city he leaves is kept for the message to his secret force.
    u32 from = GetOfficerCity(officer);
    // The force he served is told as well, if it belongs to a player, so both sides may get a
    // message.
    if (IsPlayerForce(force)) {
        TellFailure(18081, {{officer, GetForceRuler(force)}});
    }
    if (IsLivingForce(secret) && IsPlayerForce(secret)) {
        TellTimed(20004, {{officer, GetForceRuler(secret)}, {from}});
    }
    // This comes last because it changes his force and city.
    BringAgentHome(officer);
}

void LapseSecretOath(u32 officer, bool monthsAdvanced)
{
    if (!IsOfficerSecretlySworn(officer)) {
        return;
    }
    // An officer who is not an agent has his months counted here. A planted agent's count was
    // already raised in UpdatePlantedAgent and must not rise twice in one month.
    if (!IsOfficerPlantedAgent(officer)) {
        u32 before = GetOfficerAgentMonths(officer);
        monthsAdvanced = IncOfficerAgentMonths(officer) != before;
    }
    // The oath ends when the count arrives at 4. Requiring an advance keeps a count that merely
    // stands at 4 from ending it.
    if (!monthsAdvanced || GetOfficerAgentMonths(officer) != 4) {
        return;
    }
    // The secret force is read before it may be cleared, because it still has to be told.
    u32 secret = GetOfficerSecretForce(officer);
    ClearOfficerSecretlySworn(officer);
    SetOfficerAgentMonths(officer, 0);
    if (!IsOfficerPlantedAgent(officer)) {
        // A planted agent stays his force's agent; only the oath ends.
        SetOfficerSecretForce(officer, NO_FORCE);
    }
    if (IsLivingForce(secret) && IsPlayerForce(secret)) {
        // The secret force learns of the lapse from its advisor, or from a plain message when none
        // is available.
        u32 advisor = GetAvailableForceAdvisor(secret);
        if (advisor != NO_OFFICER) {
            OfficerTells(advisor, 20028, {{advisor, officer}});
        } else {
            TellFailure(20029, {{officer}});
        }
    }
}

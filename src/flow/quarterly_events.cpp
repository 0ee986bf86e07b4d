/*
 * Settles each force's gold and food, rolls for officers dying of age and lets discontented
 * officers break away with a city, then hands over to the disaster and court events. The phases
 * feed one another: unpaid upkeep lowers loyalty and can mark a governor as rebellious, and the
 * independence step later in the same quarter looks for such governors. Choices among officers and
 * cities go through weighted queries whose callbacks receive a single id, so further context sits
 * in file-level variables set just before the query, and the result is read from g_queryPicks.
 * Officers leave their lists while events run, so loops over them work on copies. Both kinds of
 * split found the new force and divide the treasury before the city changes owner.
 */
#include "flow/quarterly_events.h"

#include "flow/event_messages.h"
#include "flow/monthly_events.h"
#include "flow/quarterly_disasters.h"
#include "platform/format.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "strategy/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/yearly_goals.h"

const u32 g_cityListEventSounds[CITY_LIST_PICTURE_COUNT] = {2, 1, 4, 3, 3, 0, 1};

namespace {

// Each 50 gold of unpaid upkeep makes one point of shortfall, which is the loyalty loss before
// compatibility softens it.
constexpr u32 GOLD_SHORTFALL_UNIT = 50;
constexpr u32 FOOD_SHORTFALL_UNIT = 85;
constexpr u32 INDEPENDENCE_PICTURE = 8;
constexpr u32 INDEPENDENCE_SOUND = 2;
constexpr u32 REVOLT_NOTICE_SOUND = 10;
// While this event flag is set, DeclareIndependence skips the map effect, the speech and the
// picture; the split itself still takes place.
constexpr u32 NO_INDEPENDENCE_SCENES_FLAG = 79;
constexpr u32 CITY_LIST_PANEL_WIDTH = 208;
constexpr u32 CITY_LIST_NAMES_PER_LINE = 5;
constexpr u32 COLOUR_PLAYER_CITY = 10;
constexpr u32 COLOUR_OTHER_CITY = 15;
constexpr u32 SCRIPTED_HEIR_PERSON = 83;
constexpr u32 SCRIPT_CITY = 33;

// ---- the accounts ---------------------------------------------------------------------------

struct Account {
    u32 (*income)(u32 city);
    u32 (*upkeep)(u32 city);
    u32 (*get)(u32 force);
    void (*set)(u32 force, u32 amount);
    u32 (*add)(u32 force, u32 amount);
    // Divides the missing amount into the points handed to HandleUnpaidOfficer, so gold and food
    // can be weighed differently.
    u32 shortfallUnit;
    u32 shortfallMessage;
};

// The key grows with the city's surplus. The 20000 offset leaves room for deficits under the
// clamped subtraction: income 5000 and upkeep 8000 give 50 + 20000 - 80 = 19970.
u32 GoldSortKey(u32 city)
{
    return SubtractClamped(CalcCityGoldIncome(city) / 100 + 20000, CalcCityGoldUpkeep(city) / 100);
}

// Works on the store of the owning force, not of the city, so a city in deficit draws on what
// cities settled earlier have left there. Without payUpkeep the income is simply added.
void SettleCity(const Account& account, u32 city, bool payUpkeep)
{
    u32 force = GetCityOwner(city);
    if (force == NO_FORCE) {
        return;
    }
    u32 income = account.income(city);
    if (!payUpkeep) {
        account.add(force, income);
        return;
    }
    u32 upkeep = account.upkeep(city);
    // Summed in 64 bits, because store plus income could wrap in 32 bits and look like a
    // shortfall.
    u64 total = static_cast<u64>(account.get(force)) + income;
    if (total >= upkeep) {
        u64 left = total - upkeep;
        account.set(force, left < FORCE_STORE_CAP ? static_cast<u32>(left) : FORCE_STORE_CAP);
        return;
    }
    // The force pays what it has and the rest becomes points: a store of 300 plus income 500
    // against upkeep 1800 leaves 1000 unpaid, which is 20 points of gold shortfall.
    account.set(force, 0);
    u32 shortfall = static_cast<u32>((upkeep - total) / account.shortfallUnit);
    if (IsPlayerForce(force)) {
        TellFailure(account.shortfallMessage, {{GetForceRuler(force)}, {city}});
    }
    // Copied into a list first, since HandleUnpaidOfficer may dismiss officers from the city
    // during the loop. Rulers are left out of the query.
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, list);
    for (u32 i = 0; i < n; ++i) {
        HandleUnpaidOfficer(list[i], shortfall);
    }
}

// ---- deaths ---------------------------------------------------------------------------------

u32 g_dyingOfficer = NO_OFFICER;
// InheritFormations must set g_dyingOfficer before the query calls this. Only children of the
// dying officer for whom PickFormationToLearn finds something qualify; the + 1 keeps a child with
// an average of 0 apart from the excluded ones.
u32 HeirWeight(u32 officer)
{
    if (GetOfficerParentId(officer) != GetOfficerPersonId(g_dyingOfficer) ||
        PickFormationToLearn(officer, g_dyingOfficer, false) == NO_FORMATION) {
        return 0;
    }
    return GetOfficerAbilityAverageWithItems(officer) + 1;
}

// The dying officer at the upper left, his heir at the lower right.
void TellDeathbedScene(u32 dying, u32 heir)
{
    MessageArgs both{{dying, heir}};
    ConversationScope talk;
    auto say = [&](u32 position, u32 number) {
        OfficerTellsAt(position, position == SPEAKER_UPPER_LEFT ? dying : heir, number, both);
    };
    TellTimed(26051, both);
    static constexpr u32 LINES[][2] = {
        {SPEAKER_UPPER_LEFT, 26052},  {SPEAKER_LOWER_RIGHT, 26054}, {SPEAKER_UPPER_LEFT, 26055},
        {SPEAKER_LOWER_RIGHT, 26057}, {SPEAKER_UPPER_LEFT, 26058},  {SPEAKER_LOWER_RIGHT, 26060},
    };
    for (const auto& [position, number] : LINES) {
        say(position, number);
    }
    TellTimed(26061, both);
    static constexpr u32 LAST_LINES[][2] = {
        {SPEAKER_UPPER_LEFT, 26062}, {SPEAKER_LOWER_RIGHT, 26064}, {SPEAKER_UPPER_LEFT, 26065}};
    for (const auto& [position, number] : LAST_LINES) {
        say(position, number);
    }
    TellTimed(26067, {{dying}});
    TellSuccess(26068, {{heir}});
}

// Runs before HandleOfficerDeath, so the item test still sees the dying officer as the holder.
// Persons who are not found are skipped.
void ApplyDeathScriptA(u32 dying)
{
    static constexpr u32 LOYAL_PERSONS[3] = {91, 109, 83};
    for (u32 person : LOYAL_PERSONS) {
        u32 o = FindOfficerByPersonId(person);
        if (o != NO_OFFICER) {
            AddOfficerLoyalty(o, 100);
        }
    }
    u32 heir = FindOfficerByPersonId(SCRIPTED_HEIR_PERSON);
    if (heir != NO_OFFICER && heir != dying && IsItemOwnedBy(dying, 1)) {
        TransferItem(1, heir);
    }
}

// Only free and travelling officers, or serving ones whose force holds the city or may take it
// (unowned), can be moved there: a serving officer in a city of another force would corrupt
// its lists.
bool CanMoveToCity(u32 officer, u32 city)
{
    u32 status = GetOfficerStatus(officer);
    if (status == OFFICER_STATUS_FREE || status == OFFICER_STATUS_TRAVELLING) {
        return true;
    }
    if (status > OFFICER_STATUS_ORDINARY || IsOfficerRuler(officer)) {
        return false;
    }
    u32 owner = GetCityOwner(city);
    return owner == NO_FORCE || owner == GetOfficerForce(officer);
}

// The city gains loyalty even when neither person can be moved. CanMoveToCity is asked for each
// one separately.
void ApplyDeathScriptB()
{
    AddCityLoyalty(SCRIPT_CITY, 10);
    u32 first = FindOfficerByPersonId(63);
    if (first != NO_OFFICER && CanMoveToCity(first, SCRIPT_CITY)) {
        MoveOfficerToCity(first, SCRIPT_CITY);
        // Read after the move. A free officer may have no living force, in which case nobody gains
        // the fame.
        u32 force = GetOfficerForce(first);
        if (IsLivingForce(force)) {
            AddForceFame(force, 50);
        }
    }
    u32 second = FindOfficerByPersonId(101);
    if (second != NO_OFFICER && CanMoveToCity(second, SCRIPT_CITY)) {
        MoveOfficerToCity(second, SCRIPT_CITY);
        AddOfficerLoyalty(second, 10);
    }
}

// The officers of one list, taken before any of them is handled: deaths change the lists.
u32 SnapshotList(u32 head, u32* out)
{
    u32 n = 0;
    for (u32 o = head; IsOfficerIdValid(o) && n < MAX_OFFICERS; o = GetOfficerState(o)->nextOfficer) {
        out[n++] = o;
    }
    out[n] = NO_OFFICER;
    return n;
}

// The copy may be out of date by the time an officer's turn comes. He is handled only if he is
// alive, still in this city and still has the status of the list: 0 travelling, 1 free, 2
// undiscovered, otherwise serving.
bool StillInList(u32 officer, u32 city, u32 kind)
{
    if (IsOfficerDead(officer) || GetOfficerCity(officer) != city) {
        return false;
    }
    u32 status = GetOfficerStatus(officer);
    switch (kind) {
        case 0: return status == OFFICER_STATUS_TRAVELLING;
        case 1: return status == OFFICER_STATUS_FREE;
        case 2: return status == OFFICER_STATUS_UNDISCOVERED;
        default: return status <= OFFICER_STATUS_ORDINARY;
    }
}

void RunDeathsInList(u32 city, u32 kind, u32 head)
{
    OfficerIdList list;
    u32 n = SnapshotList(head, list);
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (!StillInList(o, city, kind) || !RollChance(CalcDeathChance(o))) {
            continue;
        }
        // The script or the inheritance has to come before HandleOfficerDeath, while the officer
        // still has his status, force and formations. A script that reports true replaces the
        // inheritance but does not prevent the death.
        if (!RunDeathScript(o)) {
            InheritFormations(o);
        }
        HandleOfficerDeath(o);
    }
}

// ---- independence and revolt ----------------------------------------------------------------

bool IsIndependenceCandidate(u32 city)
{
    if (IsCityUnowned(city)) {
        return false;
    }
    u32 h = GetCityFirstOfficer(city);
    return h != NO_OFFICER && GetOfficerStatus(h) <= OFFICER_STATUS_ORDINARY && !IsOfficerRuler(h) &&
           !IsOfficerPlantedAgent(h) && !IsOfficerSecretlySworn(h) && !IsSpecialPerson(h);
}

// Weights from 1 to 200 are drawn at random and the highest wins, so chance decides among the
// rebellious governors; 0 rules a city out.
u32 RebelliousGovernorWeight(u32 city)
{
    return IsIndependenceCandidate(city) && IsOfficerRebellious(GetCityFirstOfficer(city)) ? RandomBelow(200) + 1 : 0;
}

u32 AmbitiousGovernorWeight(u32 city)
{
    if (!IsIndependenceCandidate(city)) {
        return 0;
    }
    u32 h = GetCityFirstOfficer(city);
    i32 loyalty = static_cast<i32>(GetOfficerLoyalty(h));
    i32 faith = static_cast<i32>(GetOfficerFaithfulness(h));
    i32 ambition = static_cast<i32>(GetOfficerAmbition(h));
    if (loyalty > 79 || faith > 9 || ambition <= 9) {
        return 0;
    }
    // Loyalty 60, faithfulness 5 and ambition 12 give 24 - 10 - 60 + 130 = 84 percent. At the
    // limits checked above, the lowest result is 20 - 18 - 79 + 130 = 53. Those who pass the roll
    // then compete by a random weight.
    i32 chance = 2 * ambition - 2 * faith - loyalty + 130;
    return RollChance(chance > 0 ? static_cast<u32>(chance) : 0) ? RandomBelow(200) + 1 : 0;
}

// Set by TakeOverRebelCity before its query, so that the city being lost is not chosen as its own
// refuge.
u32 g_splitCity = NO_CITY;
u32 FallbackCityWeight(u32 city)
{
    if (city == g_splitCity) {
        return 0;
    }
    u32 head = GetCityFirstOfficer(city);
    // A city headed by a ruler gets 200, ahead of ordinary cities, which weigh their loyalty plus
    // 1.
    return head != NO_OFFICER && IsOfficerRuler(head) ? 200 : GetCityLoyalty(city) + 1;
}

u32 g_scatterCity = NO_CITY;
bool g_scatterPrefersOtherOwners = false;
u32 ScatterCityWeight(u32 city)
{
    // With the preference on, cities of another owner weigh 101 to 200 and the rest 1 to 100, so a
    // foreign or unowned neighbour wins whenever there is one.
    u32 bias = 1;
    if (g_scatterPrefersOtherOwners && GetCityOwner(city) != GetCityOwner(g_scatterCity)) {
        bias = 101;
    }
    return RandomBelow(100) + bias;
}

// The neighbour an officer scatters to; the city itself when it has no neighbour.
u32 PickScatterCity(u32 city, bool prefersOtherOwners)
{
    g_scatterCity = city;
    g_scatterPrefersOtherOwners = prefersOtherOwners;
    ListCitiesAroundCityWeighted(CITY_QUERY_ADJACENT | CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, city,
                                 ScatterCityWeight, nullptr);
    return g_queryPicks.cityMax == NO_CITY ? city : g_queryPicks.cityMax;
}

// Serves RunOfficerRevolt. Officers staying in the same city as their ruler cannot lead a revolt;
// among the others the draw from 1 to 400 decides.
u32 RevoltLeaderWeight(u32 officer)
{
    if (!IsOfficerRebellious(officer) || IsOfficerPlantedAgent(officer)) {
        return 0;
    }
    u32 rulerCity = GetOfficerCity(GetOfficerRuler(officer));
    return GetOfficerCity(officer) != rulerCity ? RandomBelow(400) + 1 : 0;
}

u32 FoundingFame(u32 founder)
{
    // Fame 5000 and charisma 80 give 300 * (50 + 80) / 100 + 300 = 690; the founder's force never
    // starts below 300.
    return 300 * (GetOfficerFame(founder) / 100 + GetOfficerCharisma(founder)) / 100 + 300;
}

// The new force of a split: founded, with its share of the treasury and its fame.
void FoundSplitForce(u32 founder, u32 city, u32 slot, u32 oldForce)
{
    MakeOfficerRuler(slot, founder);
    SplitTreasuryWithNewForce(city, slot, oldForce);
    SetForceStoredFame(slot, FoundingFame(founder));
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------------

void RunQuarterlyEvents()
{
    CollectGold();
    CollectFood();
    RunOfficerDeaths();
    // At most one force splits off in a quarter: the revolt is tried only when no governor
    // declared independence. Governors marked rebellious by the two collections above can already
    // act here.
    if (!RunGovernorIndependence()) {
        RunOfficerRevolt();
    }
    RunRiots();
    RunIllness();
    RunPlague();
    RunLocusts();
    RunTyphoons();
    RunRiverFloods();
    RunGoodHarvest();
    RunBadHarvest();
    RunPeoplesTribute();
    RunInvitations();
    RunImperialCourt();
    RunCommissionReview();
}

void ShowCityListEvent(const char* text, const u32* cities, u32 count, u32 index)
{
    // Also protects the height below, where count - 1 would wrap for an empty list.
    if (count == 0) {
        return;
    }
    const u32 sound = g_cityListEventSounds[index % CITY_LIST_PICTURE_COUNT];
    if (!EventScreenShown()) {
        // The same picture and the same wait for a person's city, without the panel.
        bool playerCity = false;
        for (u32 i = 0; i < count && !playerCity; ++i) {
            playerCity = IsPlayerCity(cities[i]);
        }
        TellUnderPictureText(index, text, sound, playerCity);
        return;
    }
    i32 height = static_cast<i32>((count - 1) / CITY_LIST_NAMES_PER_LINE * 20 + 32);
    i32 x = (g_screenRect.size.x - static_cast<i32>(CITY_LIST_PANEL_WIDTH)) / 16 * 8;
    i32 y = IsCompactScreen() ? 316 : IsStandardScreen() ? 348 : 380;
    PanelWindow* panel = CreatePanelWindow();
    OpenPanelWindow(panel, x, y, static_cast<i32>(CITY_LIST_PANEL_WIDTH), height, 1, 6);
    bool playerCity = false;
    for (u32 i = 0; i < count; ++i) {
        char name[16];
        FormatStringBounded(name, sizeof(name), "%4s", GetCityName(cities[i]));
        bool player = IsPlayerCity(cities[i]);
        playerCity = playerCity || player;
        i32 column = static_cast<i32>(i % CITY_LIST_NAMES_PER_LINE);
        i32 line = static_cast<i32>(i / CITY_LIST_NAMES_PER_LINE);
        PrintPanelText(panel, 8 + 40 * column, 8 + 20 * line, player ? COLOUR_PLAYER_CITY : COLOUR_OTHER_CITY, name);
    }
    // The panel has to stay open during this call so the names are seen with the text; it is
    // destroyed afterwards. One player city in the list is enough to set playerCity.
    TellUnderPictureText(index, text, sound, playerCity);
    DestroyPanelWindow(panel);
}

// ---- treasury ---------------------------------------------------------------------------------

void CollectGold()
{
    static const Account GOLD = {CalcCityGoldIncome, CalcCityGoldUpkeep,  GetForceGold, SetForceGold,
                                 AddForceGold,       GOLD_SHORTFALL_UNIT, 19000};
    // Gold income arrives every quarter, upkeep is due in spring only. Only then does the order of
    // cities matter, because a shared store may run dry before the last one; the sort moves the
    // city ids along with their keys.
    bool spring = GetSeason() == SEASON_SPRING;
    u32 cities[MAX_CITIES + 1];
    u32 keys[MAX_CITIES + 1];
    for (u32 i = 0; i < MAX_CITIES; ++i) {
        cities[i] = i + 1;
        keys[i] = spring ? GoldSortKey(i + 1) : 0;
    }
    if (spring) {
        BubbleSortByKeys(static_cast<i32>(MAX_CITIES), false, OrderPairUnsigned, keys, cities, nullptr);
    }
    for (u32 i = 0; i < MAX_CITIES; ++i) {
        SettleCity(GOLD, cities[i], spring);
    }
}

// A year's food is settled in one go in autumn, with income and upkeep together and the cities in
// id order.
void CollectFood()
{
    static const Account FOOD = {CalcCityFoodIncome, CalcCityFoodUpkeep,  GetForceFood, SetForceFood,
                                 AddForceFood,       FOOD_SHORTFALL_UNIT, 19045};
    if (GetSeason() != SEASON_AUTUMN) {
        return;
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        SettleCity(FOOD, city, true);
    }
}

// Called for each serving officer except rulers in a city that could not pay. Ordinary officers
// may leave; governors stay but may turn rebellious, which RunGovernorIndependence looks for later
// in the quarter.
void HandleUnpaidOfficer(u32 officer, u32 shortfall)
{
    u32 distance = GetCompatibilityDistance(officer, GetOfficerRuler(officer));
    // Closeness to the ruler softens the loss: a shortfall of 20 at distance 40 costs 20 - (10 -
    // 5) = 15 loyalty, at distance 0 only 10.
    u32 loyalty = SubOfficerLoyalty(officer, SubtractClamped(shortfall, 10 - distance / 8));
    // Planted agents lose loyalty too but never act on it. For the others, a value below 31 leads
    // to action with a chance of 40 percent.
    if (IsOfficerPlantedAgent(officer) || loyalty >= 31 || !RollChance(40)) {
        return;
    }
    if (!IsOfficerGovernor(officer)) {
        u32 force = GetOfficerForce(officer);
        u32 city = GetOfficerCity(officer);
        if (IsPlayerForce(force)) {
            TellFailure(19001, {{officer}});
        }
        // Force and city were read above because dismissal ends the service; the soldiers go back
        // to the city before he leaves it.
        ReturnOfficerSoldiersToCity(officer, city, GetOfficerSoldiers(officer));
        DismissOfficer(officer, city);
        SetOfficerFormerForce(officer, force);
    } else if (!IsOfficerSecretlySworn(officer) && GetOfficerFaithfulness(officer) <= 5 &&
               GetOfficerAmbition(officer) > 9) {
        SetOfficerRebellious(officer);
    }
}

// ---- deaths -----------------------------------------------------------------------------------

u32 CalcDeathChance(u32 officer)
{
    return 3 * SubtractClamped(GetOfficerAge(officer), 56 + 3 * GetOfficerLifespan(officer));
}

// The head of each list is fetched just before its own pass, because deaths in an earlier pass may
// have changed the city.
void RunOfficerDeaths()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        RunDeathsInList(city, 0, GetCityFirstTravellingOfficer(city));
        RunDeathsInList(city, 1, GetCityFirstFreeOfficer(city));
        RunDeathsInList(city, 2, GetCityFirstUndiscoveredOfficer(city));
        if (!IsCityUnowned(city)) {
            RunDeathsInList(city, 3, GetCityFirstOfficer(city));
        }
    }
}

// True means the script has taken the place of InheritFormations. For person B any result other
// than 0 does so, but only result 1 applies the script's effects.
bool RunDeathScript(u32 officer)
{
    u32 person = GetOfficerPersonId(officer);
    if (person == DEATH_SCRIPT_PERSON_A) {
        if (RunEventScript(DEATH_SCRIPT_A, {officer}) != 0) {
            ApplyDeathScriptA(officer);
            return true;
        }
    } else if (person == DEATH_SCRIPT_PERSON_B) {
        u32 result = RunEventScript(DEATH_SCRIPT_B, {officer});
        if (result == 1) {
            ApplyDeathScriptB();
        }
        return result != 0;
    }
    return false;
}

// Applies to serving officers who are neither rulers nor planted agents, and 30 percent of them
// pass nothing on. The chosen heir learns every formation the dying officer knows, not just the
// one that qualified him.
void InheritFormations(u32 officer)
{
    if (GetOfficerStatus(officer) > OFFICER_STATUS_ORDINARY || IsOfficerRuler(officer) ||
        IsOfficerPlantedAgent(officer) || RollChance(30)) {
        return;
    }
    g_dyingOfficer = officer;
    ListForceOfficersWeighted(QUERY_SERVING | QUERY_PICK_MAX, GetOfficerForce(officer), HeirWeight, nullptr);
    u32 heir = g_queryPicks.officerMax;
    if (heir == NO_OFFICER || heir == officer) {
        return;
    }
    if (IsOfficerOfPlayerForce(officer)) {
        TellDeathbedScene(officer, heir);
    }
    for (u32 formation = 1; formation < FORMATION_COUNT; ++formation) {
        if (KnowsFormation(officer, formation)) {
            TeachOfficerFormation(heir, formation);
        }
    }
}

// Rulers, free and undiscovered officers die without a message from here. For the others the
// notices come before KillOfficer, while ruler, force and secret allegiance can still be read.
void HandleOfficerDeath(u32 officer)
{
    u32 city = GetOfficerCity(officer);
    u32 status = GetOfficerStatus(officer);
    if (IsOfficerRuler(officer)) {
        ReturnOfficerSoldiersToCity(officer, city, GetOfficerSoldiers(officer));
        KillOfficer(officer);
        return;
    }
    if (status == OFFICER_STATUS_FREE || status == OFFICER_STATUS_UNDISCOVERED) {
        KillOfficer(officer);
        return;
    }
    bool travelling = status == OFFICER_STATUS_TRAVELLING;
    bool player = IsOfficerOfPlayerForce(officer);
    u32 ruler = GetOfficerRuler(officer);
    u32 secret = GetOfficerSecretForce(officer);
    if (player) {
        TellWithOk(travelling ? 19024 : 19021, {{ruler, officer}, {city}}, EVENT_FAILURE_SOUND);
    } else if (IsOfficerPlantedAgent(officer) && IsLivingForce(secret) && IsPlayerForce(secret)) {
        TellWithOk(19023, {{GetForceRuler(secret), officer}, {city}}, EVENT_FAILURE_SOUND);
    } else {
        TellTimed(19022, {{ruler, officer}});
    }
    if (!travelling && IsOfficerGovernor(officer)) {
        ReturnOfficerSoldiersToCity(officer, city, GetOfficerSoldiers(officer));
        // The death comes first so that ChooseCityGovernor cannot pick the dead man again.
        KillOfficer(officer);
        u32 governor = ChooseCityGovernor(city);
        if (player && governor != NO_OFFICER) {
            TellTimed(19025, {{governor}, {city}});
        }
        return;
    }
    // Soldiers of a travelling officer go to his ruler's city, or to the city he is in when there
    // is none. Other officers leave theirs where they served.
    u32 home = travelling ? GetForceRulerCity(GetOfficerForce(officer)) : city;
    ReturnOfficerSoldiersToCity(officer, home != NO_CITY ? home : city, GetOfficerSoldiers(officer));
    KillOfficer(officer);
}

// ---- independence -----------------------------------------------------------------------------

bool RunGovernorIndependence()
{
    u32 slot = FirstFreeForceSlot();
    if (slot == NO_FORCE) {
        return false;
    }
    u32 found = ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, RebelliousGovernorWeight, nullptr);
    if (found == 0) {
        found = ListCitiesWeighted(CITY_QUERY_ANY_OWNER | CITY_QUERY_PICK_MAX, AmbitiousGovernorWeight, nullptr);
    }
    if (found == 0) {
        return false;
    }
    u32 city = g_queryPicks.cityMax;
    DeclareIndependence(city, GetCityFirstOfficer(city), slot);
    return true;
}

void DeclareIndependence(u32 city, u32 governor, u32 slot)
{
    // Kept from the start, since the city belongs to the new force after TakeOverRebelCity and the
    // old owner is still needed for the goals.
    u32 old = GetCityOwner(city);
    if (!TestEventFlag(NO_INDEPENDENCE_SCENES_FLAG)) {
        bool player = IsOfficerOfPlayerForce(governor);
        PlayCityEffect(city, 0);
        OfficerTells(governor, 20042, {{governor}, {city}});
        TellUnderPicture(INDEPENDENCE_PICTURE, player ? 19027 : 19028, {{GetForceRuler(old), governor}, {city}},
                         INDEPENDENCE_SOUND, player);
    }
    FoundSplitForce(governor, city, slot, old);
    ClearOfficerRebellious(governor);
    if (GetCityFirstOfficer(city) != governor) {
        // Called for an officer who does not head the city (a historical event): the new ruler
        // heads it.
        MoveOfficerToCity(governor, city);
    }
    TakeOverRebelCity(city, governor, slot, old);
    // Other player forces may have a yearly goal aimed at the force that just split. The goal is
    // written back only when MarkPlotGoalReached reports a change.
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        if (force == old || !IsLivingForce(force) || !IsPlayerForce(force)) {
            continue;
        }
        YearlyGoal goal = GetForceYearlyGoal(force);
        if (MarkPlotGoalReached(goal, old) != 0) {
            SetForceYearlyGoal(force, goal);
        }
    }
}

// The new force receives one city's share: 9000 gold across 3 cities moves 3000 and leaves 6000.
// Division remainders stay with the old force, and a count of 0 is treated as 1 to avoid dividing
// by zero.
void SplitTreasuryWithNewForce(u32 city, u32 newForce, u32 oldForce)
{
    u32 owner = GetCityOwner(city);
    u32 n = ListForceCities(CITY_QUERY_SAME_OWNER, owner, nullptr);
    if (n == 0) {
        n = 1;
    }
    u32 gold = GetForceGold(oldForce) / n;
    u32 food = GetForceFood(oldForce) / n;
    SubForceGold(oldForce, gold);
    SubForceFood(oldForce, food);
    SetForceGold(newForce, gold);
    SetForceFood(newForce, food);
}

// Training follows war ability and morale is two thirds of the stored training: war 90 gives
// training 72 and morale 48.
void ArmRebelOfficer(u32 officer, u32 soldiers)
{
    SetOfficerSoldiers(officer, soldiers);
    u32 training = 80 * GetOfficerWar(officer) / 100;
    SetOfficerTraining(officer, training > OFFICER_VALUE_CAP ? OFFICER_VALUE_CAP : training);
    SetOfficerMorale(officer, GetOfficerTraining(officer) * 2 / 3);
}

void TakeOverRebelCity(u32 city, u32 newRuler, u32 newForce, u32 oldForce)
{
    // The refuge for loyal officers must be found before ChangeCityOwner, because the query looks
    // for connected cities of the same owner as this one.
    g_splitCity = city;
    ListCitiesAroundCityWeighted(CITY_QUERY_CONNECTED | CITY_QUERY_SAME_OWNER | CITY_QUERY_PICK_MAX, city,
                                 FallbackCityWeight, nullptr);
    u32 fallback = g_queryPicks.cityMax;

    ChangeCityOwner(city, newForce);
    RedrawCityMarker(city);
    // The leader raises troops by charisma alone: 85 gives 17000 soldiers.
    ArmRebelOfficer(newRuler, 20000 * GetOfficerCharisma(newRuler) / 100);

    OfficerIdList list;
    // Copied because the branches below move or dismiss officers out of this city's list.
    u32 n = SnapshotList(GetCityFirstOfficer(city), list);
    for (u32 i = 0; i < n; ++i) {
        u32 g = list[i];
        if (g == newRuler) {
            continue;
        }
        u32 loyalty = GetOfficerLoyalty(g);
        // The order of the tests matters: a rebellious officer joins whatever his loyalty, and
        // gains more loyalty the closer he is to the new ruler.
        if (IsOfficerRebellious(g)) {
            JoinRebelForce(newForce, g, 100 - GetCompatibilityDistance(newRuler, g) / 5);
        } else if (loyalty <= 69) {
            // Low loyalty to the old ruler becomes high loyalty to the new one: 50 gives 90 - 35 =
            // 55 plus a draw up to 9.
            JoinRebelForce(newForce, g, 90 - loyalty * 70 / 100 + RandomBelow(10));
        } else if (fallback != NO_CITY) {
            // Officers with loyalty of 70 or more stay with the old force if it has a connected
            // city. Otherwise half of them scatter, while planted agents and the rest join
            // reluctantly: loyalty 90 gives 19 to 23.
            MoveOfficerToCity(g, fallback);
        } else if (!IsOfficerPlantedAgent(g) && RandomBelow(2) == 0) {
            ScatterOfficer(g, city, oldForce, PickScatterCity(city, false));
        } else {
            JoinRebelForce(newForce, g, 100 - loyalty * 90 / 100 + RandomBelow(5));
        }
    }
    SetHostilitiesAfterSplit(oldForce, newForce);
}

void JoinRebelForce(u32 newForce, u32 officer, u32 loyalty)
{
    // The advisor's post has to be cleared while GetOfficerForce still returns the old force.
    if (IsOfficerAdvisor(officer)) {
        SetForceAdvisor(GetOfficerForce(officer), NO_OFFICER);
    }
    SetOfficerLoyalty(officer, loyalty > OFFICER_VALUE_CAP ? OFFICER_VALUE_CAP : loyalty);
    SetOfficerForce(officer, newForce);
    ClearOfficerRebellious(officer);
    SetOfficerTitle(officer, NO_TITLE);
    ArmRebelOfficer(officer, GetOfficerMaxSoldiers(officer) * GetOfficerCharisma(officer) / 100);
}

// The soldiers remain in the city he leaves; only the officer goes to toCity, with the force he
// served recorded as his former one.
void ScatterOfficer(u32 officer, u32 fromCity, u32 formerForce, u32 toCity)
{
    ReturnOfficerSoldiersToCity(officer, fromCity, GetOfficerSoldiers(officer));
    DismissOfficer(officer, toCity);
    SetOfficerFormerForce(officer, formerForce);
}

// The first match counts: the old force 100, its allies 50, the new force towards itself 0,
// everyone else 20.
u32 HostilityAfterSplit(u32 i, u32 oldForce, u32 newForce)
{
    if (i == oldForce) {
        return 100;
    }
    if (AreForcesAllied(i, oldForce)) {
        return 50;
    }
    return i == newForce ? 0 : 20;
}

void SetHostilitiesAfterSplit(u32 oldForce, u32 newForce)
{
    for (u32 i = 1; i <= MAX_FORCES; ++i) {
        u32 value = HostilityAfterSplit(i, oldForce, newForce);
        // Set in both directions, so the feeling is mutual from the start.
        SetForceHostility(i, newForce, value);
        SetForceHostility(newForce, i, value);
    }
}

// ---- revolt -----------------------------------------------------------------------------------

void RunOfficerRevolt()
{
    u32 slot = FirstFreeForceSlot();
    if (slot == NO_FORCE) {
        return;
    }
    // Governors are left out here because they break away through RunGovernorIndependence. With a
    // free slot and at least one fitting leader, a revolt always breaks out; only its outcome is
    // rolled.
    ListAllOfficersWeighted(QUERY_SERVING | QUERY_NO_GOVERNORS | QUERY_PICK_MAX, RevoltLeaderWeight, nullptr);
    u32 leader = g_queryPicks.officerMax;
    if (leader == NO_OFFICER) {
        return;
    }
    u32 city = GetOfficerCity(leader);
    PlayCityEffect(city, 0);
    if (IsOfficerOfPlayerForce(leader)) {
        TellTimed(19029, {{leader}, {city}}, REVOLT_NOTICE_SOUND);
    } else {
        TellTimed(19030, {{leader}, {city}});
    }
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING, city, list);
    for (u32 i = 0; i < n; ++i) {
        // The fighting costs every serving officer in the city a tenth of his soldiers, rounded
        // down, before the outcome is known: 4505 loses 450.
        RemoveOfficerSoldiers(list[i], GetOfficerSoldiers(list[i]) * 10 / 100);
    }
    // Half the leader's war ability is the chance in percent, so war 80 wins with 40.
    if (RollChance(GetOfficerWar(leader) / 2)) {
        RevoltSucceeds(leader, city, slot);
    } else {
        RevoltFails(leader, city);
    }
}

void RevoltSucceeds(u32 leader, u32 city, u32 slot)
{
    u32 old = GetOfficerForce(leader);
    bool player = IsOfficerOfPlayerForce(leader);
    TellUnderPicture(INDEPENDENCE_PICTURE, player ? 19032 : 19033, {{GetForceRuler(old), leader}, {city}},
                     INDEPENDENCE_SOUND, player);
    u32 governor = GetCityFirstOfficer(city);
    // The sitting governor loses his post before the leader takes over the city; as an officer
    // there he then goes through the choices of TakeOverRebelCity.
    if (governor != NO_OFFICER && !IsOfficerRuler(governor)) {
        ClearOfficerGovernor(governor);
    }
    FoundSplitForce(leader, city, slot, old);
    MoveOfficerToCity(leader, city);
    // TakeOverRebelCity passes over the new ruler, so his rebellious mark has to be cleared here.
    ClearOfficerRebellious(leader);
    TakeOverRebelCity(city, leader, slot, old);
}

void RevoltFails(u32 leader, u32 city)
{
    // Read before the loop, because the leader himself is normally among the officers dismissed in
    // it.
    bool player = IsOfficerOfPlayerForce(leader);
    // The city loses 15 percent of its present loyalty, rounded down: 80 drops by 12 to 68.
    SubCityLoyalty(city, GetCityLoyalty(city) * 15 / 100);
    OfficerIdList list;
    u32 n = ListCityOfficers(QUERY_SERVING, city, list);
    for (u32 i = 0; i < n; ++i) {
        u32 o = list[i];
        if (!IsOfficerRebellious(o) || IsOfficerPlantedAgent(o) || IsOfficerRuler(o)) {
            continue;
        }
        // All rebellious officers in the city are driven out, not just the leader, and preferably
        // into a neighbouring city of another owner. Their force is read as an argument before the
        // dismissal takes effect.
        ScatterOfficer(o, city, GetOfficerForce(o), PickScatterCity(city, true));
        ClearOfficerRebellious(o);
        if (player) {
            TellFailure(19031, {{o}});
        }
    }
}

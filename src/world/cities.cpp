/*
 * Holds the city side of the world: two parallel record tables, the changing state and the mostly
 * fixed info, both reached through 1-based city ids, with field accessors on top of them.
 * Ownership is kept twice, as an owner byte in the city and as a chain of cities hanging from the
 * force, and ChangeCityOwner keeps both in step. From owners, alliances and neighbour lists
 * RebuildCityRoutes derives the distance matrices and the borders between forces, so those are
 * only as fresh as its last run. Income and upkeep are computed on demand from the same fields,
 * and the tables are saved and loaded as one image.
 */
#include "world/cities.h"

#include <cstring>

#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/capped_fields.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/id_sort.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/record_bytes.h"
#include "world/record_format.h"
#include "world/world.h"

CityState (&g_cityStates)[MAX_CITIES] = g_world.cityStates;
CityInfo (&g_cityInfos)[MAX_CITIES] = g_world.cityInfos;
// One byte matrix for each distance type, with 255 for no route. 47 cities allow at most 46 steps,
// so a real distance never collides with that mark.
CityDistanceMatrix g_cityDistances[3];
// Indexed like CITY_VALUES. The zeros at 2 and 4 are agriculture and commerce, whose caps differ
// from city to city; GetCityValueCap answers those from the info record before it looks here.
const u32 g_cityValueCaps[8] = {CITY_POPULATION_CAP, CITY_PERCENT_CAP, 0, CITY_PERCENT_CAP, 0, CITY_DEFENCE_CAP,
                                CITY_PERCENT_CAP,    CITY_PERCENT_CAP};

// Indexed by city id minus 1, in the order of BUILT_IN_CITIES.
const u8 g_cityTerrainTypes[MAX_CITIES] = {
    0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0,
    0, 2, 0, 2, 2, 2, 0, 0, 2, 0, 2, 2, 2, 0, 0, 0, 0, 1, 1, 2, 2, 1, 2,
};

namespace {

constexpr u16 W = CITY_FLAG_WATERSIDE;
constexpr u16 N = CITY_FLAG_NORTHERN_CLIMATE;
constexpr u16 M = CITY_FLAG_MERCHANT;
constexpr u16 U = CITY_FLAG_UNREAD;

struct BuiltInCity {
    const char* name;  // UTF-8
    u8 neighbours[CITY_NEIGHBOUR_SLOTS];
    u16 agricultureCap;
    u16 commerceCap;
    u16 flags;
    u16 overview[2];
    u16 mainMap[2];
};

// Fills the unused neighbour slots. Real neighbours must come first, because the route search
// stops reading a city's list at the first NO_CITY.
constexpr u8 X = 255;
// A city's id is its place here plus 1, and neighbours are given as such ids. Each road is entered
// at both ends (1 lists 2, and 2 lists 1); the search follows the lists as written, so a road
// entered at one end only would give different distances in the two directions.
const BuiltInCity BUILT_IN_CITIES[MAX_CITIES] = {
    {"襄平", {2, X, X, X, X, X}, 650, 510, W | N, {285, 57}, {752, 88}},
    {"北平", {1, 3, 5, X, X, X}, 360, 420, W | N, {222, 39}, {600, 64}},
    {"代县", {2, 4, 5, X, X, X}, 340, 450, N, {166, 36}, {480, 56}},
    {"晋阳", {3, 7, 11, X, X, X}, 740, 480, N, {134, 59}, {408, 96}},
    {"南皮", {2, 3, 6, 8, X, X}, 600, 870, W | N | U, {211, 90}, {576, 136}},
    {"平原", {5, 7, 8, 9, X, X}, 900, 690, N, {187, 104}, {536, 160}},
    {"邺", {4, 6, 9, 10, 11, 19}, 690, 940, N | M, {159, 110}, {464, 176}},
    {"北海", {5, 6, 17, X, X, X}, 760, 520, W | N, {248, 129}, {664, 208}},
    {"濮阳", {6, 7, 10, 18, 20, X}, 430, 740, N | U, {215, 138}, {584, 224}},
    {"陈留", {7, 9, 18, 19, 20, X}, 870, 650, N | M, {175, 155}, {488, 256}},
    {"洛阳", {4, 7, 12, 19, 22, X}, 490, 990, N | M, {120, 136}, {376, 224}},
    {"弘农", {11, 13, X, X, X, X}, 710, 620, N, {93, 124}, {320, 224}},
    {"长安", {12, 14, 22, 38, 39, X}, 330, 960, N | M | U, {65, 136}, {264, 224}},
    {"安定", {13, 15, X, X, X, X}, 640, 380, N, {49, 88}, {208, 144}},
    {"天水", {14, 16, 39, X, X, X}, 550, 390, N, {16, 95}, {104, 168}},
    {"西凉", {15, X, X, X, X, X}, 730, 470, N, {31, 40}, {56, 40}},
    {"下邳", {8, 18, 32, 33, X, X}, 930, 630, W | N | M, {257, 193}, {680, 320}},
    {"徐州", {9, 10, 17, 20, 32, X}, 860, 720, N | U, {223, 166}, {616, 272}},
    {"许昌", {7, 10, 11, 20, X, X}, 820, 950, N | M | U, {145, 159}, {424, 256}},
    {"谯", {9, 10, 18, 19, 21, X}, 390, 820, N, {181, 180}, {520, 288}},
    {"汝南", {20, 22, 32, X, X, X}, 910, 670, N, {154, 196}, {456, 320}},
    {"宛", {11, 13, 21, 23, X, X}, 770, 850, N | U, {119, 166}, {384, 280}},
    {"新野", {22, 24, 25, X, X, X}, 830, 570, 0, {102, 191}, {352, 304}},
    {"襄阳", {23, 25, 26, 27, X, X}, 840, 910, M, {126, 209}, {392, 336}},
    {"上庸", {23, 24, 38, 42, X, X}, 800, 540, 0, {68, 182}, {280, 296}},
    {"江夏", {24, 27, 29, 36, 37, X}, 720, 700, W, {156, 242}, {456, 400}},
    {"江陵", {24, 26, 28, 29, 37, 42}, 470, 840, U, {129, 238}, {392, 392}},
    {"武陵", {27, 29, 31, 42, X, X}, 570, 410, 0, {104, 256}, {344, 416}},
    {"长沙", {26, 27, 28, 30, 31, 37}, 440, 890, 0, {132, 281}, {400, 456}},
    {"桂阳", {29, 31, X, X, X, X}, 680, 350, 0, {122, 325}, {384, 528}},
    {"零陵", {28, 29, 30, X, X, X}, 520, 530, 0, {87, 300}, {344, 496}},
    {"寿春", {17, 18, 21, 33, 36, X}, 530, 880, M, {206, 197}, {552, 320}},
    {"建业", {17, 32, 34, 36, X, X}, 610, 900, W | M, {242, 222}, {648, 368}},
    {"吴", {33, 35, X, X, X, X}, 780, 640, W | U, {278, 234}, {728, 384}},
    {"会稽", {34, X, X, X, X, X}, 510, 680, 0, {270, 274}, {712, 448}},
    {"庐江", {26, 32, 33, 37, 47, X}, 370, 780, W, {193, 235}, {536, 384}},
    {"豫章", {26, 27, 29, 36, 47, 46}, 410, 800, 0, {174, 285}, {512, 464}},
    {"汉中", {13, 25, 39, 40, X, X}, 400, 760, N | U, {38, 145}, {184, 224}},
    {"下辩", {13, 15, 38, 40, X, X}, 500, 590, N, {11, 129}, {88, 216}},
    {"梓潼", {38, 39, 41, X, X, X}, 540, 440, 0, {14, 171}, {112, 296}},
    {"成都", {40, 43, 44, X, X, X}, 960, 710, M, {15, 204}, {56, 328}},
    {"永安", {25, 27, 28, 43, X, X}, 660, 750, 0, {70, 235}, {224, 384}},
    {"江州", {41, 42, X, X, X, X}, 670, 340, 0, {28, 233}, {104, 384}},
    {"建宁", {41, 45, X, X, X, X}, 580, 370, 0, {31, 287}, {24, 472}},
    {"云南", {44, X, X, X, X, X}, 620, 600, U, {14, 331}, {8, 544}},
    {"庐陵", {37, X, X, X, X, X}, 590, 320, 0, {195, 322}, {480, 520}},
    {"鄱阳", {36, 37, X, X, X, X}, 530, 490, W, {215, 269}, {544, 448}},
};

// Spare records handed to RecordOrScratch, so that State and Info have something to refer to when
// an id lies outside the tables.
CityState g_scratchCityState;
CityInfo g_scratchCityInfo;
// The matrix over all cities depends on neighbour lists and not on owners, so RebuildCityRoutes
// builds it once and skips it until ResetCities clears this flag.
bool g_allCitiesMatrixBuilt = false;

constexpr u32 CITY_NAME_BUFFERS = 10;
// Room for two GBK characters of two bytes each and the closing zero.
constexpr u32 CITY_NAME_BYTES = 5;
constexpr u32 CITY_NAME_COLUMNS = 4;

CityState& State(u32 city) { return RecordOrScratch(g_cityStates, MAX_CITIES, g_scratchCityState, "city", city); }
CityInfo& Info(u32 city) { return RecordOrScratch(g_cityInfos, MAX_CITIES, g_scratchCityInfo, "city info", city); }

// Turns a compact table row into a full info record. The id is not checked here; the caller walks
// 1 to MAX_CITIES.
CityInfo MakeBuiltInInfo(u32 city)
{
    const BuiltInCity& b = BUILT_IN_CITIES[city - 1];
    CityInfo info{};
    // The record starts zeroed and one byte less than the field is copied, so the name stays
    // zero-terminated even when it is cut.
    std::strncpy(info.name, Utf8ToGbk(b.name).c_str(), sizeof(info.name) - 1);
    std::memcpy(info.neighbours, b.neighbours, sizeof(info.neighbours));
    info.agricultureCap = b.agricultureCap;
    info.overviewPos[0] = b.overview[0];
    info.overviewPos[1] = b.overview[1];
    info.mainMapPos[0] = b.mainMap[0];
    info.mainMapPos[1] = b.mainMap[1];
    info.commerceCap = b.commerceCap;
    info.flags = b.flags;
    return info;
}

u8* RecordBytes(CityState& state, std::size_t offset) { return reinterpret_cast<u8*>(&state) + offset; }

u32 StatusField(u32 city, u16 mask) { return GetWordField(State(city).status, mask); }

bool IsSeason(u32 season) { return GetSeason() == season; }

// Scans the owner bytes, not the force's chain. The income formulas divide by this count, and
// since they have already found the city owned, it is at least 1 there.
u32 CountCitiesOwnedBy(u32 force)
{
    u32 n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        n += GetCityOwner(city) == force ? 1 : 0;
    }
    return n;
}

// The part of the upkeep that does not depend on the kind: soldiers / divisor, officer counts.
struct UpkeepParts {
    u32 soldiersShare;
    u32 ordinary;
    u32 ranked;
};

// Splits the upkeep into its shares and leaves the prices to the callers. For a player's force
// each difficulty step takes 35 off the divisor, so soldiers cost more: with divisor 150 and
// difficulty 2 it becomes 80, and 10000 soldiers cost 125 instead of 66.
UpkeepParts CalcUpkeepParts(u32 city, i32 divisor)
{
    u32 owner = GetCityOwner(city);
    if (IsPlayerForce(owner)) {
        divisor -= 35 * static_cast<i32>(GetDifficulty());
    }
    // A high enough difficulty would bring the divisor to zero or below, which would divide by
    // zero or turn into a huge unsigned number.
    if (divisor < 1) {
        divisor = 1;
    }
    u32 soldiers = GetCitySoldiers(city) + GetCityReserveSoldiers(city);
    u32 ranked = ListCityOfficers(QUERY_RANKED_NON_RULERS, city, nullptr);
    u32 advisor = GetForceAdvisor(owner);
    if (advisor != NO_OFFICER && GetOfficerCity(advisor) == city) {
        // The force's advisor weighs as four more ranked officers in the city where he is: 300
        // more gold and 600 more food.
        ranked += 4;
    }
    return {soldiers / static_cast<u32>(divisor), ListCityOfficers(QUERY_ORDINARY, city, nullptr), ranked};
}

// Goes through GetCityGovernor, so asking may also set a missing governor flag on the first
// officer.
bool HasServingOfficer(u32 city) { return GetCityGovernor(city) != NO_OFFICER; }

// Gold income is divided by this: season 0 brings the full amount, season 3 a sixth. The mask
// keeps the index within the four entries.
u32 SeasonDivisor()
{
    static constexpr u32 DIVISORS[4] = {1, 4, 3, 6};
    return DIVISORS[GetSeason() & 3];
}

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

void ResetCities()
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        g_cityInfos[city - 1] = *GetBuiltInCityInfo(city);
        CityState& s = g_cityStates[city - 1];
        std::memset(&s, 0, sizeof(s));
        // After the zero fill the list heads, chain links and owners still need their explicit
        // marks for none.
        s.firstOfficer = NO_OFFICER;
        s.firstFreeOfficer = NO_OFFICER;
        s.firstUndiscoveredOfficer = NO_OFFICER;
        s.firstTravellingOfficer = NO_OFFICER;
        s.prevCity = NO_CITY;
        s.nextCity = NO_CITY;
        s.owner = NO_FORCE;
        s.revoltForce = NO_FORCE;
    }
    // Until the next RebuildCityRoutes each pair reads as unreachable, so no two cities count as
    // adjacent in between.
    std::memset(g_cityDistances, 255, sizeof(g_cityDistances));
    g_allCitiesMatrixBuilt = false;
}

// The records are converted on the first call and kept, so the pointer stays valid. A bad id is
// reported and answered with the last city's record rather than a null pointer.
const CityInfo* GetBuiltInCityInfo(u32 city)
{
    static CityInfo infos[MAX_CITIES];
    static bool made = false;
    if (!made) {
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            infos[c - 1] = MakeBuiltInInfo(c);
        }
        made = true;
    }
    if (!IsCityIdValid(city)) {
        ReportWorldIdFault("built-in city", city);
        return &infos[MAX_CITIES - 1];
    }
    return &infos[city - 1];
}

bool IsCityIdValid(u32 city) { return city >= 1 && city <= MAX_CITIES; }
CityState* GetCityState(u32 city) { return &State(city); }
CityInfo* GetCityInfo(u32 city) { return &Info(city); }

ForceCityChain::ForceCityChain(u32 force) : first_(GetForceFirstCity(force)) {}

// The following city is read as soon as the iterator arrives at one. A loop body may therefore
// take the current city out of the chain, which clears its link, and the walk still goes on.
ForceCityChain::Iterator::Iterator(u32 city, u32 steps) : city_(city), next_(NO_CITY), steps_(steps)
{
    if (city_ != NO_CITY) {
        next_ = GetNextCityOfForce(city_);
    }
}

ForceCityChain::Iterator& ForceCityChain::Iterator::operator++()
{
    ++steps_;
    // The step count ends the walk after MAX_CITIES cities even if the links form a ring; an
    // invalid next id ends it as well.
    city_ = steps_ < MAX_CITIES && IsCityIdValid(next_) ? next_ : NO_CITY;
    next_ = city_ != NO_CITY ? GetNextCityOfForce(city_) : NO_CITY;
    return *this;
}

// ---- list heads -----------------------------------------------------------------------------

u16 OfficerListHead::Get() const
{
    u16 v;
    // The head is held as a plain byte address, and copying the bytes asks for no alignment.
    std::memcpy(&v, bytes, sizeof(v));
    return v;
}

void OfficerListHead::Set(u32 officer) const
{
    u16 v = static_cast<u16>(officer);
    std::memcpy(bytes, &v, sizeof(v));
}

OfficerListHead MakeOfficerListHead(u16* head) { return OfficerListHead{reinterpret_cast<u8*>(head)}; }

u32 GetCityFirstOfficer(u32 city) { return State(city).firstOfficer; }
u32 GetCityFirstFreeOfficer(u32 city) { return State(city).firstFreeOfficer; }
u32 GetCityFirstUndiscoveredOfficer(u32 city) { return State(city).firstUndiscoveredOfficer; }
u32 GetCityFirstTravellingOfficer(u32 city) { return State(city).firstTravellingOfficer; }
// Gives the place of the head inside the city's record, so list routines can change the first
// officer directly, as AppointCityGovernor does.
OfficerListHead GetCityOfficerListAddress(u32 city)
{
    return {RecordBytes(State(city), offsetof(CityState, firstOfficer))};
}
OfficerListHead GetCityFreeOfficerListAddress(u32 city)
{
    return {RecordBytes(State(city), offsetof(CityState, firstFreeOfficer))};
}
OfficerListHead GetCityUndiscoveredListAddress(u32 city)
{
    return {RecordBytes(State(city), offsetof(CityState, firstUndiscoveredOfficer))};
}
OfficerListHead GetCityTravellingListAddress(u32 city)
{
    return {RecordBytes(State(city), offsetof(CityState, firstTravellingOfficer))};
}

// ---- fields ---------------------------------------------------------------------------------

// A city value with its getter, its setter, an adder up to the cap and a floored subtractor.
#define WORLD_CITY_VALUE(Name, field, type, cap)                                                               \
    u32 GetCity##Name(u32 city) { return State(city).field; }                                                  \
    void SetCity##Name(u32 city, u32 v) { State(city).field = static_cast<type>(v); }                          \
    u32 AddCity##Name(u32 city, u32 n) { return AddCappedSigned<GetCity##Name, SetCity##Name>(city, n, cap); } \
    u32 SubCity##Name(u32 city, u32 n) { return SubFloored<GetCity##Name, SetCity##Name>(city, n); }
// The setter narrows to the field's type and does not apply the cap: a loyalty of 300 would be
// stored as 44. Callers of a setter must bring a value in range. The adder caps at the top but has
// no floor, which only the subtractor gives.
WORLD_CITY_VALUE(Population, population, u16, CITY_POPULATION_CAP)

u32 GetCityReserveSoldiers(u32 city) { return State(city).reserveSoldiers; }
void SetCityReserveSoldiers(u32 city, u32 v) { State(city).reserveSoldiers = v; }
u32 AddCityReserveSoldiers(u32 city, u32 n)
{
    return AddCappedUnsigned<GetCityReserveSoldiers, SetCityReserveSoldiers>(city, n, CITY_RESERVE_CAP);
}
u32 SubCityReserveSoldiers(u32 city, u32 n)
{
    return SubFloored<GetCityReserveSoldiers, SetCityReserveSoldiers>(city, n);
}
// Blends newcomers into the reserve, weighting training and morale by head count: 1000 men at
// training 60 joined by 3000 at 80 give (60000 + 240000) / 4000 = 75. The weight is the full sum
// even where the cap cuts the stored number. An empty reserve joined by nobody ends with 0 for
// both.
u32 MergeIntoCityReserve(u32 city, u32 n, u32 training, u32 morale)
{
    u64 old = GetCityReserveSoldiers(city);
    u64 weight = old + n;
    u64 oldTraining = GetCityReserveTraining(city);
    u64 oldMorale = GetCityReserveMorale(city);
    // The old count, training and morale must be read before this line, since the averages need
    // the number from before the newcomers.
    AddCityReserveSoldiers(city, n);
    SetCityReserveTraining(
        city, weight == 0 ? 0 : static_cast<u32>((oldTraining * old + static_cast<u64>(training) * n) / weight));
    SetCityReserveMorale(city,
                         weight == 0 ? 0 : static_cast<u32>((oldMorale * old + static_cast<u64>(morale) * n) / weight));
    return GetCityReserveSoldiers(city);
}

WORLD_CITY_VALUE(Defence, defence, u16, CITY_DEFENCE_CAP)

WORLD_FLAG_WORD(TestCityStatus, SetCityStatusBits, ClearCityStatusBits, State, status)

#define WORLD_CITY_STATUS_BIT(Name, mask)                               \
    bool HasCity##Name(u32 city) { return TestCityStatus(city, mask); } \
    void SetCity##Name(u32 city) { SetCityStatusBits(city, mask); }     \
    void ClearCity##Name(u32 city) { ClearCityStatusBits(city, mask); }
WORLD_CITY_STATUS_BIT(Plague, CITY_STATUS_PLAGUE)
WORLD_CITY_STATUS_BIT(Locusts, CITY_STATUS_LOCUSTS)
WORLD_CITY_STATUS_BIT(Flood, CITY_STATUS_FLOOD)
WORLD_CITY_STATUS_BIT(Typhoon, CITY_STATUS_TYPHOON)
WORLD_CITY_STATUS_BIT(GoodHarvest, CITY_STATUS_GOOD_HARVEST)
WORLD_CITY_STATUS_BIT(BadHarvest, CITY_STATUS_BAD_HARVEST)
WORLD_CITY_STATUS_BIT(RaisedSoldiers, CITY_STATUS_RAISED_SOLDIERS)
WORLD_CITY_STATUS_BIT(Levied, CITY_STATUS_LEVIED)
WORLD_CITY_STATUS_BIT(Searched, CITY_STATUS_SEARCHED)
#undef WORLD_CITY_STATUS_BIT

bool HasCityLocustsNow(u32 city) { return HasCityLocusts(city) && !IsSeason(SEASON_WINTER); }
// Flood, typhoon and harvest bits can stay set outside their season, and these tests then answer
// false. CalcCityFoodIncome reads the bare bits instead, whatever the season.
bool HasCityFloodNow(u32 city) { return HasCityFlood(city) && IsSeason(SEASON_SUMMER); }
bool HasCityTyphoonNow(u32 city) { return HasCityTyphoon(city) && IsSeason(SEASON_SUMMER); }
bool HasCityGoodHarvestNow(u32 city) { return HasCityGoodHarvest(city) && IsSeason(SEASON_AUTUMN); }
bool HasCityBadHarvestNow(u32 city) { return HasCityBadHarvest(city) && IsSeason(SEASON_AUTUMN); }

u32 GetCityRevoltMonths(u32 city) { return StatusField(city, CITY_STATUS_REVOLT_MASK); }
// Only 0 to 3 can be held; the mask would turn 4 into 0, which means no revolt at all.
void SetCityRevoltMonths(u32 city, u32 months)
{
    CityState& s = State(city);
    s.status = SetWordField(s.status, months & 3, CITY_STATUS_REVOLT_MASK);
}
u32 CountDownCityRevolt(u32 city) { return SubFloored<GetCityRevoltMonths, SetCityRevoltMonths>(city, 1); }
u32 GetCityRevoltForce(u32 city) { return State(city).revoltForce; }
void SetCityRevoltForce(u32 city, u32 force) { State(city).revoltForce = static_cast<u8>(force); }
// The stored force counts only while months remain, since the countdown leaves it in place when it
// reaches 0.
bool IsCityRevoltingToward(u32 city, u32 force)
{
    return GetCityRevoltMonths(city) != 0 && force != NO_FORCE && GetCityRevoltForce(city) == force;
}

u32 GetNextCityOfForce(u32 city) { return State(city).nextCity; }
void SetNextCityOfForce(u32 city, u32 next) { State(city).nextCity = static_cast<u8>(next); }
void ClearNextCityOfForce(u32 city) { SetNextCityOfForce(city, NO_CITY); }

u32 GetCityOwnerChecked(u32 city) { return State(city).owner; }
// Writes the owner byte alone. The force's chain, the routes and the borders stay as they were, so
// a real change of hands belongs in ChangeCityOwner.
void SetCityOwnerField(u32 city, u32 force) { State(city).owner = static_cast<u8>(force); }
bool IsCityUnowned(u32 city) { return GetCityOwner(city) == NO_FORCE; }
bool IsPlayerCity(u32 city) { return IsPlayerForce(GetCityOwner(city)); }
u32 GetCityOwnerRuler(u32 city) { return GetForceRuler(GetCityOwner(city)); }

WORLD_CITY_VALUE(Agriculture, agriculture, u16, GetCityAgricultureCap(city))
WORLD_CITY_VALUE(FloodControl, floodControl, u8, CITY_PERCENT_CAP)
WORLD_CITY_VALUE(Commerce, commerce, u16, GetCityCommerceCap(city))
WORLD_CITY_VALUE(Loyalty, loyalty, u8, CITY_PERCENT_CAP)
#undef WORLD_CITY_VALUE
u32 GetCityReserveMorale(u32 city) { return State(city).reserveMorale; }
void SetCityReserveMorale(u32 city, u32 v) { State(city).reserveMorale = static_cast<u8>(v); }
u32 GetCityReserveTraining(u32 city) { return State(city).reserveTraining; }
void SetCityReserveTraining(u32 city, u32 v) { State(city).reserveTraining = static_cast<u8>(v); }

// A slot beyond the last answers NO_CITY, the same as an unused one.
u32 GetNeighbourCity(u32 city, u32 i) { return i < CITY_NEIGHBOUR_SLOTS ? Info(city).neighbours[i] : NO_CITY; }
u32 GetCityAgricultureCap(u32 city) { return Info(city).agricultureCap; }
u32 GetCityCommerceCap(u32 city) { return Info(city).commerceCap; }
// True when at least one of the mask's bits is set, not necessarily all of them.
bool TestCityInfoFlags(u32 city, u32 mask) { return (Info(city).flags & mask) != 0; }
bool IsWatersideCity(u32 city) { return TestCityInfoFlags(city, CITY_FLAG_WATERSIDE); }
bool HasNorthernClimate(u32 city) { return TestCityInfoFlags(city, CITY_FLAG_NORTHERN_CLIMATE); }
bool HasCityMerchant(u32 city) { return TestCityInfoFlags(city, CITY_FLAG_MERCHANT); }
Point& GetCityOverviewMapPos(Point& out, u32 city)
{
    const CityInfo& info = Info(city);
    return SetPoint(out, info.overviewPos[0], info.overviewPos[1]);
}
Point& GetCityMainMapPos(Point& out, u32 city)
{
    const CityInfo& info = Info(city);
    return SetPoint(out, info.mainMapPos[0], info.mainMapPos[1]);
}
u32 GetCityTerrainType(u32 city)
{
    if (!IsCityIdValid(city)) {
        ReportWorldIdFault("city terrain", city);
        return TERRAIN_FLAT;
    }
    return g_cityTerrainTypes[city - 1];
}
// This and the next two tests are bound to the order of the built-in table: 40 to 43 run from 梓潼
// to 江州, 44 and 45 are 建宁 and 云南, 14 to 16 run from 安定 to 西凉. Reordering the table means changing
// these ranges.
bool IsWestShuCity(u32 city) { return city >= 40 && city <= 43; }
bool IsFarSouthCity(u32 city) { return city >= 44 && city <= 45; }
bool IsNorthwestCity(u32 city) { return city >= 14 && city <= 16; }

// ---- by index -------------------------------------------------------------------------------

namespace {

// Values 0..7 are fields; 0..5 also add and subtract. 8..13 are status tests.
struct CityValueAccess {
    FieldGetter get;
    FieldSetter set;
    u32 (*add)(u32 city, u32 n);
    u32 (*sub)(u32 city, u32 n);
};
// The row order is the value index and must match g_cityValueCaps. The reserve's morale and
// training have no adder or subtractor, as they are averages set by MergeIntoCityReserve.
const CityValueAccess CITY_VALUES[8] = {
    {GetCityPopulation, SetCityPopulation, AddCityPopulation, SubCityPopulation},
    {GetCityLoyalty, SetCityLoyalty, AddCityLoyalty, SubCityLoyalty},
    {GetCityAgriculture, SetCityAgriculture, AddCityAgriculture, SubCityAgriculture},
    {GetCityFloodControl, SetCityFloodControl, AddCityFloodControl, SubCityFloodControl},
    {GetCityCommerce, SetCityCommerce, AddCityCommerce, SubCityCommerce},
    {GetCityDefence, SetCityDefence, AddCityDefence, SubCityDefence},
    {GetCityReserveMorale, SetCityReserveMorale, nullptr, nullptr},
    {GetCityReserveTraining, SetCityReserveTraining, nullptr, nullptr},
};
// Starts at CITY_VALUE_PLAGUE, so index 10 lands on entry 2, the flood test. Apart from plague
// these are the tests that also look at the season.
bool (*const CITY_STATUS_VALUES[6])(u32 city) = {HasCityPlague,     HasCityLocustsNow,     HasCityFloodNow,
                                                 HasCityTyphoonNow, HasCityGoodHarvestNow, HasCityBadHarvestNow};

}  // namespace

// Fields give their number and status tests give 1 or 0; an index past the last test also gives 0.
u32 GetCityValue(u32 city, u32 index)
{
    if (index < CITY_VALUE_PLAGUE) {
        return CITY_VALUES[index].get(city);
    }
    return index <= CITY_VALUE_BAD_HARVEST_NOW && CITY_STATUS_VALUES[index - CITY_VALUE_PLAGUE](city) ? 1 : 0;
}

// Status values cannot be set by index; such a call does nothing.
void SetCityValue(u32 city, u32 index, u32 value)
{
    if (index < CITY_VALUE_PLAGUE) {
        CITY_VALUES[index].set(city, value);
    }
}

// Returns the new value, or 0 when the index cannot be added to, so a 0 alone does not tell the
// two apart.
u32 AddCityValue(u32 city, u32 index, u32 n)
{
    return index < CITY_VALUE_PLAGUE && CITY_VALUES[index].add != nullptr ? CITY_VALUES[index].add(city, n) : 0;
}

u32 SubCityValue(u32 city, u32 index, u32 n)
{
    return index < CITY_VALUE_PLAGUE && CITY_VALUES[index].sub != nullptr ? CITY_VALUES[index].sub(city, n) : 0;
}

u32 GetCityValueCapEntry(u32 index) { return index < 8 ? g_cityValueCaps[index] : 0; }
// For example, the first city's built-in agriculture cap is 650 and the last one's 530, while
// loyalty has the same cap everywhere. Status indexes get 0.
u32 GetCityValueCap(u32 city, u32 index)
{
    if (index == CITY_VALUE_AGRICULTURE) {
        return GetCityAgricultureCap(city);
    }
    if (index == CITY_VALUE_COMMERCE) {
        return GetCityCommerceCap(city);
    }
    return GetCityValueCapEntry(index);
}

// ---- names ----------------------------------------------------------------------------------

const char* GetCityName(u32 city)
{
    // Ten buffers are used in turn, so one message can hold several names at once. A returned
    // pointer keeps its text until the tenth call after it; copy the name to keep it longer.
    static char buffers[CITY_NAME_BUFFERS][CITY_NAME_BYTES];
    static u32 next = 0;
    char* out = buffers[next];
    next = (next + 1) % CITY_NAME_BUFFERS;
    out[0] = 0;
    if (IsCityIdValid(city)) {
        // The length is bounded because a name that came from a loaded image need not have a
        // closing zero.
        std::size_t n = strnlen(g_cityInfos[city - 1].name, CITY_NAME_BYTES - 1);
        std::memcpy(out, g_cityInfos[city - 1].name, n);
        out[n] = 0;
    }
    return out;
}

const char* GetCityNamePadded(u32 city)
{
    // A single buffer, overwritten by each call, so two padded names cannot be used side by side.
    static char buffer[CITY_NAME_COLUMNS + 1];
    std::memset(buffer, ' ', CITY_NAME_COLUMNS);
    buffer[CITY_NAME_COLUMNS] = 0;
    const char* name = GetCityName(city);
    std::size_t length = std::strlen(name);
    // Centres the name: 邺 takes two bytes and gets one space on each side, while a two-character
    // name fills the four columns. GetCityName returns at most four bytes, so the subtraction
    // cannot wrap.
    std::memcpy(buffer + (CITY_NAME_COLUMNS - length) / 2, name, length);
    return buffer;
}

// ---- soldiers and governor ------------------------------------------------------------------

u32 GetCitySoldiers(u32 city)
{
    // Summed along the serving list as ListCityOfficers(QUERY_SERVING) walks it, without the
    // list: the month asks this of every city of every force. The query's picks are left as
    // that query leaves them.
    g_queryPicks.officerMin = NO_OFFICER;
    g_queryPicks.officerMax = NO_OFFICER;
    if (city == NO_CITY) {
        return 0;
    }
    u32 soldiers = 0;
    u32 steps = 0;
    // The step limit ends the walk should the officer links ever form a ring.
    for (u32 o = GetCityFirstOfficer(city); IsOfficerIdValid(o) && steps < MAX_OFFICERS; ++steps) {
        const OfficerState& s = g_officerStates[o - 1];
        if (!IsOfficerDead(o) && !IsOfficerWaiting(o) && MatchOfficerQuery(QUERY_SERVING, o)) {
            soldiers += s.soldiers;
        }
        o = s.nextOfficer;
    }
    return soldiers;
}
u32 GetCitySoldiersHundreds(u32 city) { return GetCitySoldiers(city) / 100; }
u32 GetCitySoldiersPer200(u32 city) { return GetCitySoldiers(city) / 200; }

// The head of the serving list is the governor by definition. If he is neither ruler nor flagged
// as governor, the flag is set here, so this getter can change an officer's record. An empty city
// gives NO_OFFICER.
u32 GetCityGovernor(u32 city)
{
    u32 head = GetCityFirstOfficer(city);
    if (head != NO_OFFICER && !IsOfficerGovernor(head) && !IsOfficerRuler(head)) {
        SetOfficerGovernor(head);
    }
    return head;
}

// Makes the officer governor by moving him to the head of the list, which is where GetCityGovernor
// looks. Nothing happens in a city without officers or one headed by a ruler, who keeps the first
// place.
void AppointCityGovernor(u32 city, u32 officer)
{
    OfficerListHead list = GetCityOfficerListAddress(city);
    u32 head = list.Get();
    if (head == NO_OFFICER || IsOfficerRuler(head)) {
        return;
    }
    // Cleared before the new flag is set: if the officer already heads the list, the opposite
    // order would leave him without it.
    ClearOfficerGovernor(head);
    RemoveOfficerFromList(list, officer);
    InsertOfficerAtListHead(list, officer);
    SetOfficerGovernor(officer);
}

u32 PickCitySmartestOfficer(u32 city)
{
    u32 best = NO_OFFICER;
    u32 bestScore = 0;
    u32 head = GetCityFirstOfficer(city);
    if (head == NO_OFFICER) {
        return NO_OFFICER;
    }
    u32 steps = 0;
    // Starts behind the head, so the governor or ruler himself is never picked.
    for (u32 o = GetOfficerState(head)->nextOfficer; IsOfficerIdValid(o) && steps < MAX_OFFICERS;
         o = GetOfficerState(o)->nextOfficer, ++steps) {
        if (!IsOfficerCounsellor(o)) {
            continue;
        }
        // Intelligence times ten leaves the random digit room only to break ties: 81 scores 810 to
        // 819 and always beats 80 with 800 to 809. If the digits are equal too, the earlier
        // officer stays.
        u32 score = GetOfficerIntelligence(o) * 10 + RandomBelow(10);
        if (best == NO_OFFICER || score > bestScore) {
            best = o;
            bestScore = score;
        }
    }
    return best;
}

// ---- owner and chains -----------------------------------------------------------------------

void AppendCityToChain(u8* chainHead, u32 city)
{
    if (!IsCityIdValid(city)) {
        ReportWorldIdFault("chain city", city);
        return;
    }
    if (*chainHead == NO_CITY) {
        *chainHead = static_cast<u8>(city);
    } else {
        u32 last = *chainHead;
        for (u32 steps = 0; IsCityIdValid(GetNextCityOfForce(last)) && steps < MAX_CITIES; ++steps) {
            last = GetNextCityOfForce(last);
        }
        SetNextCityOfForce(last, city);
    }
    // The new last city must end the chain, whatever its link held before.
    ClearNextCityOfForce(city);
}

void RemoveCityFromChain(u8* chainHead, u32 city)
{
    // The head has no predecessor, so the chain's head byte itself takes over the next city.
    if (*chainHead == city) {
        *chainHead = static_cast<u8>(GetNextCityOfForce(city));
        ClearNextCityOfForce(city);
        return;
    }
    // Looks for the city before the wanted one and links past it. If the city is not in the chain,
    // nothing changes.
    u32 at = *chainHead;
    for (u32 steps = 0; IsCityIdValid(at) && steps < MAX_CITIES; ++steps) {
        u32 next = GetNextCityOfForce(at);
        if (next == city) {
            SetNextCityOfForce(at, GetNextCityOfForce(city));
            ClearNextCityOfForce(city);
            return;
        }
        at = next;
    }
}

void AppendCityToForce(u32 force, u32 city) { AppendCityToChain(GetForceCityChainAddress(force), city); }
void RemoveCityFromForce(u32 force, u32 city) { RemoveCityFromChain(GetForceCityChainAddress(force), city); }

// Drops only the head of the serving list; the officers' own records still point where they did,
// so they must be moved elsewhere beforehand. The force's chain is not touched either, which is
// why ChangeCityOwner removes the city from it first.
void ResetCityToUnowned(u32 city)
{
    State(city).firstOfficer = NO_OFFICER;
    SetCityOwnerField(city, NO_FORCE);
    RebuildCityRoutes();
}

// The one place that moves a city between forces with everything that hangs on it: revolt, chain,
// loyalty, joint operations and routes. Handing a city to its present owner is allowed, but puts
// it at the end of his chain and draws its loyalty anew.
void ChangeCityOwner(u32 city, u32 force)
{
    u32 oldOwner = GetCityOwner(city);
    SetCityRevoltMonths(city, 0);
    SetCityRevoltForce(city, NO_FORCE);
    if (oldOwner != NO_FORCE) {
        RemoveCityFromForce(oldOwner, city);
    }
    if (force == NO_FORCE) {
        ResetCityToUnowned(city);
    } else {
        AppendCityToForce(force, city);
        // Fame sets how well the new lord is received: fame 500 gives 30 + 37 = 67, less 0 to 9 at
        // random, so 58 to 67.
        i32 loyalty = static_cast<i32>(GetForceFame(force) * 3 / 50 + 37) - static_cast<i32>(RandomBelow(10));
        SetCityLoyalty(city, loyalty > 0 ? static_cast<u32>(loyalty) : 0);
    }
    SetCityOwnerField(city, force);
    // A joint operation aimed at this city was planned against the old owner, so each force that
    // had one loses it. It stays when the owner is the same.
    if (oldOwner != force) {
        for (u32 other = 1; other <= MAX_FORCES; ++other) {
            if (!IsForceSlotEmpty(other) && GetJointOperationTargetCity(other) == city) {
                ClearJointOperation(other);
            }
        }
    }
    // Must come after the owner byte is written, since the matrices and borders are worked out
    // from it.
    RebuildCityRoutes();
}

// One unowned city is enough to answer false, even when a single force holds all the others.
bool IsWorldUnified()
{
    u32 owner = GetCityOwner(1);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == NO_FORCE || GetCityOwner(city) != owner) {
            return false;
        }
    }
    return true;
}

// ---- distances ------------------------------------------------------------------------------

u32 GetCityPairIndex(u32 a, u32 b)
{
    // Row by row, the same as (a - 1) * MAX_CITIES + (b - 1): with 47 cities the pair 2, 3 gives
    // 94 + 3 - 48 = 49. A bad id gives CITY_PAIR_COUNT, one past the end, which the entry routines
    // treat as no entry.
    return IsCityIdValid(a) && IsCityIdValid(b) ? MAX_CITIES * a + b - (MAX_CITIES + 1) : CITY_PAIR_COUNT;
}

void SetCityDistanceEntry(u32 a, u32 b, u32 value, u8* matrix)
{
    u32 index = GetCityPairIndex(a, b);
    if (index < CITY_PAIR_COUNT) {
        matrix[index] = static_cast<u8>(value);
    }
}

u32 GetCityDistanceEntry(u32 a, u32 b, const u8* matrix)
{
    u32 index = GetCityPairIndex(a, b);
    if (index >= CITY_PAIR_COUNT || matrix[index] == 255) {
        return DISTANCE_UNREACHABLE;
    }
    return matrix[index];
}

// An unknown type falls back to the matrix over all cities.
u8* GetCityDistanceMatrix(u32 type)
{
    return g_cityDistances[type == DISTANCE_OWN_CITIES || type == DISTANCE_OWN_AND_ALLIED ? type : DISTANCE_ALL_CITIES];
}

u32 GetCityDistance(u32 a, u32 b, u32 type) { return GetCityDistanceEntry(a, b, GetCityDistanceMatrix(type)); }

// Only the matrix through own and allied cities can be changed by hand; other types are ignored.
// The next RebuildCityRoutes overwrites the change.
void SetCityDistance(u32 a, u32 b, u32 value, u32 type)
{
    if (type == DISTANCE_OWN_AND_ALLIED) {
        SetCityDistanceEntry(a, b, value, g_cityDistances[DISTANCE_OWN_AND_ALLIED]);
    }
}

// A city is not adjacent to itself, as its own distance is 0.
bool AreCitiesAdjacent(u32 a, u32 b) { return GetCityDistance(a, b, DISTANCE_ALL_CITIES) == 1; }

// The owners must be compared as well: the matrix also gives a distance to foreign cities at the
// edge of a force's land, so a finite distance alone does not prove that both belong to it.
bool AreCitiesConnectedInForce(u32 a, u32 b)
{
    u32 owner = GetCityOwner(a);
    return owner != NO_FORCE && owner == GetCityOwner(b) &&
           GetCityDistance(a, b, DISTANCE_OWN_CITIES) != DISTANCE_UNREACHABLE;
}

// Relies on that edge: an enemy city has a distance from here when it borders a city joined to
// this one through the force's own land. The order of the arguments matters, since the way back
// starts from another owner.
bool IsEnemyCityReachable(u32 from, u32 to)
{
    u32 a = GetCityOwner(from);
    u32 b = GetCityOwner(to);
    return a != b && a != NO_FORCE && b != NO_FORCE && !AreForcesAllied(a, b) &&
           GetCityDistance(from, to, DISTANCE_OWN_CITIES) != DISTANCE_UNREACHABLE;
}

// Searches breadth-first from each city. A city that may not be passed still gets its distance but
// is not searched further. If a force holds only 1 and 2, then from 1 city 2 is at 1, cities 3 and
// 5 at 2, and 4 stays unreachable. The result is not symmetric: from a foreign 3, city 2 is at 1
// but 1 is out of reach.
void BuildCityDistanceMatrix(u32 type)
{
    u8* matrix = GetCityDistanceMatrix(type);
    u8 owners[MAX_CITIES + 1];
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        owners[city] = static_cast<u8>(GetCityOwner(city));
    }
    for (u32 s = 1; s <= MAX_CITIES; ++s) {
        for (u32 j = 1; j <= MAX_CITIES; ++j) {
            SetCityDistanceEntry(s, j, 255, matrix);
        }
        SetCityDistanceEntry(s, s, 0, matrix);
        bool visited[MAX_CITIES + 1] = {};
        visited[s] = true;
        u8 frontier[MAX_CITIES];
        u8 nextFrontier[MAX_CITIES];
        u32 frontierSize = 1;
        frontier[0] = static_cast<u8>(s);
        u32 sourceOwner = owners[s];
        for (u32 depth = 1; frontierSize > 0; ++depth) {
            u32 nextSize = 0;
            for (u32 f = 0; f < frontierSize; ++f) {
                u32 x = frontier[f];
                // The starting city is always expanded, so even an unowned city has its direct
                // neighbours at distance 1; beyond those, an unowned start gets no further.
                if (x != s && type != DISTANCE_ALL_CITIES) {
                    u32 owner = owners[x];
                    bool passable = owner != NO_FORCE && sourceOwner != NO_FORCE &&
                                    (owner == sourceOwner ||
                                     (type == DISTANCE_OWN_AND_ALLIED && AreForcesAllied(sourceOwner, owner)));
                    if (!passable) {
                        continue;
                    }
                }
                for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
                    u32 neighbour = g_cityInfos[x - 1].neighbours[i];
                    if (neighbour == NO_CITY) {
                        break;
                    }
                    if (!IsCityIdValid(neighbour) || visited[neighbour]) {
                        continue;
                    }
                    // Marked when found, not when expanded, so a city enters the frontier once.
                    // That keeps the frontier arrays within MAX_CITIES and makes the first depth
                    // found the shortest.
                    visited[neighbour] = true;
                    SetCityDistanceEntry(s, neighbour, depth, matrix);
                    nextFrontier[nextSize++] = static_cast<u8>(neighbour);
                }
            }
            std::memcpy(frontier, nextFrontier, nextSize);
            frontierSize = nextSize;
        }
    }
}

// Starts from a clean table so that lost borders vanish, then marks the owners of each adjacent
// pair. A force with two adjacent cities of its own is marked as bordering itself, so readers must
// not take that entry for a foreign neighbour.
void RecomputeForceNeighbours()
{
    for (u32 a = 1; a <= MAX_FORCES; ++a) {
        for (u32 b = 1; b <= MAX_FORCES; ++b) {
            SetForcesBordering(a, b, 0);
        }
    }
    for (u32 i = 1; i <= MAX_CITIES; ++i) {
        u32 a = GetCityOwner(i);
        if (!IsForceIdValid(a)) {
            continue;
        }
        for (u32 j = 1; j <= MAX_CITIES; ++j) {
            u32 b = GetCityOwner(j);
            // Reads the all-cities matrix, which therefore has to be built before this runs.
            if (IsForceIdValid(b) && AreCitiesAdjacent(i, j)) {
                SetForcesBordering(a, b, 1);
            }
        }
    }
}

// Needed after each change of a city's owner. The allied matrix also depends on alliances, so a
// treaty made or broken shows in it only after another call. Borders come last because they read
// the all-cities matrix.
void RebuildCityRoutes()
{
    if (!g_allCitiesMatrixBuilt) {
        BuildCityDistanceMatrix(DISTANCE_ALL_CITIES);
        g_allCitiesMatrixBuilt = true;
    }
    BuildCityDistanceMatrix(DISTANCE_OWN_CITIES);
    BuildCityDistanceMatrix(DISTANCE_OWN_AND_ALLIED);
    RecomputeForceNeighbours();
}

// ---- economy --------------------------------------------------------------------------------

u32 CalcCityGoldIncome(u32 city)
{
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE || !HasServingOfficer(city)) {
        return 0;
    }
    u32 c = GetCityCommerce(city);
    u32 n = CountCitiesOwnedBy(owner);
    // With commerce 500, population field 400 and loyalty 90: 250 * 20 / 15 = 333, plus 1000 is
    // 1333, times 4 is 5332, and loyalty leaves it at 100 percent.
    u32 f = 4 * ((c / 2) * IntSqrt(GetCityPopulation(city)) / 15 + 2 * c) * (GetCityLoyalty(city) + 10) / 100;
    // Spreads a malus for size: each city yields about one over the square root of the city count,
    // so the total grows with that root. The 5332 above stays 5332 for a single city, but with
    // four it becomes 1333 * 20 / 10 = 2666 each.
    u32 h = (f / n) * IntSqrt(100 * n) / 10;
    return h / SeasonDivisor();
}

// Built like the gold income, with flood control helping the land, but not divided by season.
// Agriculture 500, population 400, flood control 40 and loyalty 90 give 6000 + 3 * 1000 = 9000 for
// a single city, returned doubled as 18000. A city without a serving officer yields nothing.
u32 CalcCityFoodIncome(u32 city)
{
    u32 owner = GetCityOwner(city);
    if (owner == NO_FORCE || !HasServingOfficer(city)) {
        return 0;
    }
    u32 a = GetCityAgriculture(city);
    u32 n = CountCitiesOwnedBy(owner);
    u32 g = (12 * a + 3 * ((a / 2) * (IntSqrt(GetCityPopulation(city)) + GetCityFloodControl(city)) / 15)) *
            (GetCityLoyalty(city) + 10) / 100;
    u32 l = (g / n) * IntSqrt(100 * n) / 10;
    // The good harvest is tested first, so it wins should both bits be set.
    if (HasCityGoodHarvest(city)) {
        l = l * 3 / 2;
    } else if (HasCityBadHarvest(city)) {
        l = l / 2;
    }
    for (u16 disaster : {CITY_STATUS_LOCUSTS, CITY_STATUS_FLOOD, CITY_STATUS_TYPHOON}) {
        if (TestCityStatus(city, disaster)) {
            // Disasters multiply rather than add: 9000 falls to 7650 with one and to 6502 with
            // two.
            l = l * 85 / 100;
        }
    }
    return 2 * l;
}

// For a computer force, 3000 soldiers, 10 ordinary and 2 ranked officers cost 20 + 500 + 150 = 670
// gold.
u32 CalcCityGoldUpkeep(u32 city)
{
    if (IsCityUnowned(city)) {
        return 0;
    }
    UpkeepParts parts = CalcUpkeepParts(city, 150);
    return parts.soldiersShare + 50 * parts.ordinary + 75 * parts.ranked;
}

u32 CalcCityFoodUpkeep(u32 city)
{
    if (IsCityUnowned(city)) {
        return 0;
    }
    // The smaller divisor makes soldiers dearer in food than in gold: the same city eats 24 + 300
    // + 750 = 1074.
    UpkeepParts parts = CalcUpkeepParts(city, 125);
    return parts.soldiersShare + 150 * parts.ranked + 75 * parts.ordinary;
}

// ---- sorting --------------------------------------------------------------------------------

void SortIdListByKey(u32* ids, u32 end, u32 (*key)(u32 id), bool ascending, u32* companion)
{
    // Shared by all calls, so a key routine must not sort through here itself.
    static u32 keys[MAX_OFFICERS + 1];
    MarkFaceBufferEmpty();
    u32 n = 0;
    // Keys are taken once for each id before anything moves, so a costly or random key stays
    // consistent during the sort. At most MAX_OFFICERS + 1 ids are sorted; the list must otherwise
    // end with the end mark.
    while (n <= MAX_OFFICERS && ids[n] != end) {
        keys[n] = key(ids[n]);
        ++n;
    }
    BubbleSortByKeys(static_cast<i32>(n), ascending, OrderPairUnsigned, keys, ids, companion);
}

void SortIdsByKey(u32* ids, IdKeyRoutine key, bool ascending, u32* parallel)
{
    SortIdListByKey(ids, NO_CITY, key, ascending, parallel);  // NO_FORCE alike
}

void SortIdsByKeyDescending(u32* ids, IdKeyRoutine key, u32* parallel) { SortIdsByKey(ids, key, false, parallel); }

// ---- record images --------------------------------------------------------------------------

bool EncodeCityTables(u8* out, std::size_t capacity)
{
    if (out == nullptr || capacity < CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE) {
        return false;
    }
    EncodeRecords(g_cityStates, MAX_CITIES, out);
    EncodeRecords(g_cityInfos, MAX_CITIES, out + CITY_STATE_TABLE_SIZE);
    return true;
}

bool DecodeCityTables(const u8* image, std::size_t size) { return LoadCityRecords(image, size, 1, MAX_CITIES); }

// The whole image is read before decoding starts, so a failed read leaves the tables as they were.
bool ReadCityTables(DiskFile* file)
{
    std::vector<u8> image;
    return ReadRecordImage(file, image, CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE) &&
           DecodeCityTables(image.data(), image.size());
}

bool WriteCityTables(DiskFile* file)
{
    std::vector<u8> image(CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE);
    return EncodeCityTables(image.data(), image.size()) && WriteRecordImage(file, image);
}

// Loads a run of cities, starting at id first, from an image holding count states and then count
// infos. Cities 46 and 47 are first 46 with count 2. The sizes are checked before the first record
// is written, so a refused image changes nothing. Distances and borders are not recomputed here.
bool LoadCityRecords(const u8* image, std::size_t size, u32 first, u32 count)
{
    if (image == nullptr || first < 1 || count > MAX_CITIES || first - 1 + count > MAX_CITIES ||
        size < count * (CITY_STATE_SIZE + CITY_INFO_SIZE)) {
        return false;
    }
    DecodeRecords(image, count, g_cityStates + first - 1);
    DecodeRecords(image + count * CITY_STATE_SIZE, count, g_cityInfos + first - 1);
    return true;
}

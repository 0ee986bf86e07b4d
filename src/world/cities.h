#pragma once
// Cities 1..47: the changing and the fixed record with their accessors, the program's own city
// table, owner changes with the per-force city chains, the governor, the three step-count
// matrices between cities with the border bits between forces, and the economy formulas.

#include <cstddef>

#include "platform/support.h"
#include "world/ids.h"

struct DiskFile;

inline constexpr u32 MAX_CITIES = 47;
using CityIdList = IdList<MAX_CITIES, NO_CITY>;
inline constexpr std::size_t CITY_STATE_SIZE = 30;
inline constexpr std::size_t CITY_INFO_SIZE = 32;
inline constexpr std::size_t CITY_STATE_TABLE_SIZE = CITY_STATE_SIZE * MAX_CITIES;  // 1,410
inline constexpr std::size_t CITY_INFO_TABLE_SIZE = CITY_INFO_SIZE * MAX_CITIES;  // 1,504
inline constexpr u32 CITY_NEIGHBOUR_SLOTS = 6;

inline constexpr u16 CITY_STATUS_PLAGUE = 0x0001;
inline constexpr u16 CITY_STATUS_LOCUSTS = 0x0002;
inline constexpr u16 CITY_STATUS_FLOOD = 0x0004;
inline constexpr u16 CITY_STATUS_TYPHOON = 0x0008;
inline constexpr u16 CITY_STATUS_GOOD_HARVEST = 0x0010;
inline constexpr u16 CITY_STATUS_BAD_HARVEST = 0x0020;
inline constexpr u16 CITY_STATUS_RAISED_SOLDIERS = 0x0040;
inline constexpr u16 CITY_STATUS_HANDOVER_MARKS = 0x0180;  // cleared on a hand-over, set by nothing
inline constexpr u16 CITY_STATUS_REVOLT_MASK = 0x0600;
inline constexpr u16 CITY_STATUS_LEVIED = 0x0800;
inline constexpr u16 CITY_STATUS_SEARCHED = 0x1000;

inline constexpr u16 CITY_FLAG_WATERSIDE = 0x0001;
inline constexpr u16 CITY_FLAG_NORTHERN_CLIMATE = 0x0002;
inline constexpr u16 CITY_FLAG_UNREAD = 0x0080;
inline constexpr u16 CITY_FLAG_MERCHANT = 0x0100;

inline constexpr u32 CITY_RESERVE_CAP = 8000000;
inline constexpr u32 CITY_POPULATION_CAP = 30000;
inline constexpr u32 CITY_DEFENCE_CAP = 999;
inline constexpr u32 CITY_PERCENT_CAP = 100;

// Value indexes of the index-dispatched accessors.
inline constexpr u32 CITY_VALUE_POPULATION = 0;
inline constexpr u32 CITY_VALUE_LOYALTY = 1;
inline constexpr u32 CITY_VALUE_AGRICULTURE = 2;
inline constexpr u32 CITY_VALUE_FLOOD_CONTROL = 3;
inline constexpr u32 CITY_VALUE_COMMERCE = 4;
inline constexpr u32 CITY_VALUE_DEFENCE = 5;
inline constexpr u32 CITY_VALUE_RESERVE_MORALE = 6;
inline constexpr u32 CITY_VALUE_RESERVE_TRAINING = 7;
inline constexpr u32 CITY_VALUE_PLAGUE = 8;
inline constexpr u32 CITY_VALUE_LOCUSTS_NOW = 9;
inline constexpr u32 CITY_VALUE_FLOOD_NOW = 10;
inline constexpr u32 CITY_VALUE_TYPHOON_NOW = 11;
inline constexpr u32 CITY_VALUE_GOOD_HARVEST_NOW = 12;
inline constexpr u32 CITY_VALUE_BAD_HARVEST_NOW = 13;

// Distance matrices: entry (a, b) at 47a + b - 48; 255 unreachable.
inline constexpr u32 CITY_PAIR_COUNT = MAX_CITIES * MAX_CITIES;  // 2,209
inline constexpr u32 DISTANCE_ALL_CITIES = 0;
inline constexpr u32 DISTANCE_OWN_CITIES = 1;
inline constexpr u32 DISTANCE_OWN_AND_ALLIED = 2;
inline constexpr u32 DISTANCE_UNREACHABLE = 0xFFFF;

struct __attribute__((packed)) CityState {
    u32 reserveSoldiers;
    u16 firstOfficer;
    u16 firstFreeOfficer;
    u16 firstUndiscoveredOfficer;
    u16 firstTravellingOfficer;
    u16 population;  // hundreds
    u16 defence;
    u16 status;
    u16 agriculture;
    u16 commerce;
    u8 prevCity;  // not maintained
    u8 nextCity;
    u8 owner;
    u8 floodControl;
    u8 loyalty;
    u8 reserveMorale;
    u8 reserveTraining;
    u8 revoltForce;
};
static_assert(sizeof(CityState) == CITY_STATE_SIZE);
static_assert(offsetof(CityState, population) == 12);
static_assert(offsetof(CityState, prevCity) == 22);
static_assert(offsetof(CityState, revoltForce) == 29);

struct __attribute__((packed)) CityInfo {
    char name[12];
    u8 neighbours[CITY_NEIGHBOUR_SLOTS];  // used slots first, then NO_CITY
    u16 agricultureCap;
    u16 overviewPos[2];
    u16 mainMapPos[2];
    u16 commerceCap;
    u16 flags;
};
static_assert(sizeof(CityInfo) == CITY_INFO_SIZE);
static_assert(offsetof(CityInfo, agricultureCap) == 18);
static_assert(offsetof(CityInfo, commerceCap) == 28);

using CityDistanceMatrix = u8[CITY_PAIR_COUNT];

// In g_world (world/world.h).
extern CityState (&g_cityStates)[MAX_CITIES];
extern CityInfo (&g_cityInfos)[MAX_CITIES];
extern const u8 g_cityTerrainTypes[MAX_CITIES];
extern CityDistanceMatrix g_cityDistances[3];
extern const u32 g_cityValueCaps[8];

// The program's own city table; no owners, no officers; the matrices are to be built anew.
void ResetCities();
// The program's own fixed record of a city 1..47.
const CityInfo* GetBuiltInCityInfo(u32 city);

// City 1..47; any other id gets a zeroed scratch record that is never saved.
CityState* GetCityState(u32 city);
CityInfo* GetCityInfo(u32 city);
bool IsCityIdValid(u32 city);

// The cities of a force's chain; the next city is read before the loop body runs, so the body
// may take the city out of the chain. A chain that loops stops after 47 cities.
class ForceCityChain {
public:
    explicit ForceCityChain(u32 force);
    class Iterator {
    public:
        Iterator(u32 city, u32 steps);
        u32 operator*() const { return city_; }
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return city_ != other.city_; }

    private:
        u32 city_;
        u32 next_;
        u32 steps_;
    };
    Iterator begin() const { return Iterator(first_, 0); }
    Iterator end() const { return Iterator(NO_CITY, 0); }

private:
    u32 first_;
};

// ---- officer list heads ---------------------------------------------------------------------

// An officer-list head: a u16 officer id inside a packed record (city lists, battle sides).
struct OfficerListHead {
    u8* bytes;
    u16 Get() const;
    void Set(u32 officer) const;
};
OfficerListHead MakeOfficerListHead(u16* head);

u32 GetCityFirstOfficer(u32 city);
u32 GetCityFirstFreeOfficer(u32 city);
u32 GetCityFirstUndiscoveredOfficer(u32 city);
u32 GetCityFirstTravellingOfficer(u32 city);
OfficerListHead GetCityOfficerListAddress(u32 city);
OfficerListHead GetCityFreeOfficerListAddress(u32 city);
OfficerListHead GetCityUndiscoveredListAddress(u32 city);
OfficerListHead GetCityTravellingListAddress(u32 city);

// ---- fields ---------------------------------------------------------------------------------

u32 GetCityPopulation(u32 city);
void SetCityPopulation(u32 city, u32 v);
u32 AddCityPopulation(u32 city, u32 n);
u32 SubCityPopulation(u32 city, u32 n);
u32 GetCityReserveSoldiers(u32 city);
void SetCityReserveSoldiers(u32 city, u32 v);
u32 AddCityReserveSoldiers(u32 city, u32 n);
u32 SubCityReserveSoldiers(u32 city, u32 n);
u32 MergeIntoCityReserve(u32 city, u32 n, u32 training, u32 morale);
u32 GetCityDefence(u32 city);
void SetCityDefence(u32 city, u32 v);
u32 AddCityDefence(u32 city, u32 n);
u32 SubCityDefence(u32 city, u32 n);

bool TestCityStatus(u32 city, u32 mask);
void SetCityStatusBits(u32 city, u32 mask);
void ClearCityStatusBits(u32 city, u32 mask);
bool HasCityPlague(u32 city);
void SetCityPlague(u32 city);
void ClearCityPlague(u32 city);
bool HasCityLocusts(u32 city);
void SetCityLocusts(u32 city);
void ClearCityLocusts(u32 city);
bool HasCityFlood(u32 city);
void SetCityFlood(u32 city);
void ClearCityFlood(u32 city);
bool HasCityTyphoon(u32 city);
void SetCityTyphoon(u32 city);
void ClearCityTyphoon(u32 city);
bool HasCityGoodHarvest(u32 city);
void SetCityGoodHarvest(u32 city);
void ClearCityGoodHarvest(u32 city);
bool HasCityBadHarvest(u32 city);
void SetCityBadHarvest(u32 city);
void ClearCityBadHarvest(u32 city);
bool HasCityRaisedSoldiers(u32 city);
void SetCityRaisedSoldiers(u32 city);
void ClearCityRaisedSoldiers(u32 city);
bool HasCityLevied(u32 city);
void SetCityLevied(u32 city);
void ClearCityLevied(u32 city);
bool HasCitySearched(u32 city);
void SetCitySearched(u32 city);
void ClearCitySearched(u32 city);
bool HasCityLocustsNow(u32 city);
bool HasCityFloodNow(u32 city);
bool HasCityTyphoonNow(u32 city);
bool HasCityGoodHarvestNow(u32 city);
bool HasCityBadHarvestNow(u32 city);

u32 GetCityRevoltMonths(u32 city);
void SetCityRevoltMonths(u32 city, u32 months);
u32 CountDownCityRevolt(u32 city);
u32 GetCityRevoltForce(u32 city);
void SetCityRevoltForce(u32 city, u32 force);
bool IsCityRevoltingToward(u32 city, u32 force);

u32 GetNextCityOfForce(u32 city);
void SetNextCityOfForce(u32 city, u32 next);
void ClearNextCityOfForce(u32 city);

// NO_FORCE also for NO_CITY. Inline: the queries and the fame ask it thousands of times a month.
u32 GetCityOwnerChecked(u32 city);  // any other id: reported as a fault, 0
inline u32 GetCityOwner(u32 city)
{
    return city - 1 < MAX_CITIES ? g_cityStates[city - 1].owner
           : city == NO_CITY     ? NO_FORCE
                                 : GetCityOwnerChecked(city);
}
void SetCityOwnerField(u32 city, u32 force);
bool IsCityUnowned(u32 city);
bool IsPlayerCity(u32 city);
u32 GetCityOwnerRuler(u32 city);  // NO_OFFICER when unowned

u32 GetCityAgriculture(u32 city);
void SetCityAgriculture(u32 city, u32 v);
u32 AddCityAgriculture(u32 city, u32 n);
u32 SubCityAgriculture(u32 city, u32 n);
u32 GetCityFloodControl(u32 city);
void SetCityFloodControl(u32 city, u32 v);
u32 AddCityFloodControl(u32 city, u32 n);
u32 SubCityFloodControl(u32 city, u32 n);
u32 GetCityCommerce(u32 city);
void SetCityCommerce(u32 city, u32 v);
u32 AddCityCommerce(u32 city, u32 n);
u32 SubCityCommerce(u32 city, u32 n);
u32 GetCityLoyalty(u32 city);
void SetCityLoyalty(u32 city, u32 v);
u32 AddCityLoyalty(u32 city, u32 n);
u32 SubCityLoyalty(u32 city, u32 n);
u32 GetCityReserveMorale(u32 city);
void SetCityReserveMorale(u32 city, u32 v);
u32 GetCityReserveTraining(u32 city);
void SetCityReserveTraining(u32 city, u32 v);

u32 GetNeighbourCity(u32 city, u32 i);  // NO_CITY for i above 5
u32 GetCityAgricultureCap(u32 city);
u32 GetCityCommerceCap(u32 city);
bool TestCityInfoFlags(u32 city, u32 mask);
bool IsWatersideCity(u32 city);
bool HasNorthernClimate(u32 city);
bool HasCityMerchant(u32 city);
Point& GetCityOverviewMapPos(Point& out, u32 city);
Point& GetCityMainMapPos(Point& out, u32 city);
u32 GetCityTerrainType(u32 city);
bool IsWestShuCity(u32 city);
bool IsFarSouthCity(u32 city);
bool IsNorthwestCity(u32 city);

// ---- by index -------------------------------------------------------------------------------

u32 GetCityValue(u32 city, u32 index);  // 0..13
void SetCityValue(u32 city, u32 index, u32 value);  // 0..7
u32 AddCityValue(u32 city, u32 index, u32 n);  // 0..5
u32 SubCityValue(u32 city, u32 index, u32 n);  // 0..5
u32 GetCityValueCapEntry(u32 index);
u32 GetCityValueCap(u32 city, u32 index);

// ---- names ----------------------------------------------------------------------------------

const char* GetCityName(u32 city);  // ten rotating buffers; "" outside 1..47
const char* GetCityNamePadded(u32 city);  // centred in 4 columns; four blanks for NO_CITY

// ---- soldiers and governor ------------------------------------------------------------------

u32 GetCitySoldiers(u32 city);
u32 GetCitySoldiersHundreds(u32 city);
u32 GetCitySoldiersPer200(u32 city);
u32 GetCityGovernor(u32 city);
void AppointCityGovernor(u32 city, u32 officer);
u32 PickCitySmartestOfficer(u32 city);

// ---- owner and chains -----------------------------------------------------------------------

void AppendCityToChain(u8* chainHead, u32 city);
void RemoveCityFromChain(u8* chainHead, u32 city);
void AppendCityToForce(u32 force, u32 city);
void RemoveCityFromForce(u32 force, u32 city);
void ResetCityToUnowned(u32 city);
void ChangeCityOwner(u32 city, u32 force);
bool IsWorldUnified();

// ---- distances ------------------------------------------------------------------------------

u32 GetCityPairIndex(u32 a, u32 b);  // CITY_PAIR_COUNT or more for a city outside 1..47
void SetCityDistanceEntry(u32 a, u32 b, u32 value, u8* matrix);
u32 GetCityDistanceEntry(u32 a, u32 b, const u8* matrix);  // 0xFFFF unreachable
u8* GetCityDistanceMatrix(u32 type);
u32 GetCityDistance(u32 a, u32 b, u32 type);
void SetCityDistance(u32 a, u32 b, u32 value, u32 type);  // type 2 only
bool AreCitiesAdjacent(u32 a, u32 b);
bool AreCitiesConnectedInForce(u32 a, u32 b);
bool IsEnemyCityReachable(u32 from, u32 to);
void BuildCityDistanceMatrix(u32 type);
void RecomputeForceNeighbours();
// Type 0 once per run (from the city table then in memory), then types 1 and 2 and borders.
void RebuildCityRoutes();

// ---- economy --------------------------------------------------------------------------------

u32 CalcCityGoldIncome(u32 city);
u32 CalcCityGoldUpkeep(u32 city);
u32 CalcCityFoodIncome(u32 city);
u32 CalcCityFoodUpkeep(u32 city);

// ---- sorting --------------------------------------------------------------------------------

using IdKeyRoutine = u32 (*)(u32 id);
// A NO_CITY (NO_FORCE) terminated id list by an unsigned key, stable; ascending false = largest key first.
void SortIdsByKey(u32* ids, IdKeyRoutine key, bool ascending, u32* parallel);
void SortIdsByKeyDescending(u32* ids, IdKeyRoutine key, u32* parallel);

// ---- record images --------------------------------------------------------------------------

// The state table (1,410 bytes) then the info table (1,504 bytes).
bool EncodeCityTables(u8* out, std::size_t capacity);
bool DecodeCityTables(const u8* image, std::size_t size);
bool ReadCityTables(DiskFile* file);
bool WriteCityTables(DiskFile* file);
// count states from the start of the image into cities first.., then count infos.
bool LoadCityRecords(const u8* image, std::size_t size, u32 first, u32 count);

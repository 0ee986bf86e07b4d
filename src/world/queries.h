#pragma once
// Selection queries: uniform walks over officers, cities and forces that keep those matching a
// flag mask, optionally weigh them (weight 0 drops a candidate), write the kept ids to an
// optional list, record the smallest and largest weight, and return the count. With a weight
// routine that does its own work they serve as for-each loops.

#include "platform/support.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"

// Officer masks
inline constexpr u32 QUERY_ORDINARY = 0x0001;
inline constexpr u32 QUERY_COUNSELLOR = 0x0002;
inline constexpr u32 QUERY_TITLED = 0x0004;
inline constexpr u32 QUERY_GOVERNOR = 0x0008;
inline constexpr u32 QUERY_RULER = 0x0010;
inline constexpr u32 QUERY_NOT_ACTED = 0x0020;
inline constexpr u32 QUERY_FREE = 0x0040;
inline constexpr u32 QUERY_UNDISCOVERED = 0x0080;
inline constexpr u32 QUERY_PICK_MIN = 0x0100;
inline constexpr u32 QUERY_PICK_MAX = 0x0200;
inline constexpr u32 QUERY_TRAVELLING = 0x0400;
inline constexpr u32 QUERY_NO_RULERS = 0x1000;
inline constexpr u32 QUERY_NO_GOVERNORS = 0x2000;
inline constexpr u32 QUERY_DUTY_SHIFT = 16;  // bits 16-21: one of these manager duties
inline constexpr u32 QUERY_SERVING = 0x001F;
inline constexpr u32 QUERY_SERVING_AND_FREE = 0x005F;
inline constexpr u32 QUERY_RANKED_NON_RULERS = 0x1006;

// City masks (relative to a reference city or a force)
inline constexpr u32 CITY_QUERY_SAME_OWNER = 0x0001;
inline constexpr u32 CITY_QUERY_OTHER_OWNER = 0x0002;
inline constexpr u32 CITY_QUERY_UNOWNED = 0x0004;
inline constexpr u32 CITY_QUERY_ADJACENT = 0x0008;
inline constexpr u32 CITY_QUERY_ANY_OWNER = 0x0020;
inline constexpr u32 CITY_QUERY_PICK_MIN = 0x0040;
inline constexpr u32 CITY_QUERY_PICK_MAX = 0x0080;
inline constexpr u32 CITY_QUERY_CONNECTED = 0x0100;
inline constexpr u32 CITY_QUERY_ENEMY_REACHABLE = 0x0200;
inline constexpr u32 CITY_QUERY_MERCHANT = 0x4000;

// Force-pair masks
inline constexpr u32 FORCE_QUERY_EMPTY_SLOTS = 0x0001;
inline constexpr u32 FORCE_QUERY_ALLIED = 0x0002;
inline constexpr u32 FORCE_QUERY_NOT_ALLIED = 0x0010;
inline constexpr u32 FORCE_QUERY_PICK_MIN = 0x0040;
inline constexpr u32 FORCE_QUERY_PICK_MAX = 0x0080;
inline constexpr u32 FORCE_QUERY_BORDERING = 0x0100;

inline bool IsNoneId(u32 id) { return id == NO_OFFICER; }

struct QueryPicks {
    u32 officerMin;
    u32 officerMax;
    u32 cityMin;
    u32 cityMax;
    u32 forceMin;
    u32 forceMax;
};
extern QueryPicks g_queryPicks;
extern u32 g_officerIdList[MAX_OFFICERS + 1];
extern u32 g_cityIdList[MAX_CITIES + 1];
extern u32 g_forceIdList[MAX_FORCES + 1];

// Picks none, shared lists empty.
void ResetQueries();

using QueryWeight = u32 (*)(u32 id);

bool MatchOfficerQuery(u32 mask, u32 officer);
bool MatchCityToCity(u32 mask, u32 referenceCity, u32 city);
bool MatchCityToForce(u32 mask, u32 force, u32 city);
bool MatchForcePair(u32 mask, u32 referenceForce, u32 force);

// Officers (0xFFFF-terminated lists of room 401). Dead and waiting officers never match.
u32 ListCityOfficersWeighted(u32 mask, u32 city, QueryWeight weight, u32* out);
u32 ListCityOfficers(u32 mask, u32 city, u32* out);
u32 ListForceOfficersWeighted(u32 mask, u32 force, QueryWeight weight, u32* out);  // 255: any
u32 ListForceOfficers(u32 mask, u32 force, u32* out);
u32 ListAllOfficersWeighted(u32 mask, QueryWeight weight, u32* out);
u32 ListAllOfficers(u32 mask, u32* out);
u32 ListCityPlantedAgents(u32 city, u32 force, u32* out);  // force 255: agents of any force

// Cities 1..47 in number order (255-terminated lists of room 48).
u32 ListCitiesAroundCityWeighted(u32 mask, u32 referenceCity, QueryWeight weight, u32* out);
u32 ListCitiesAroundCity(u32 mask, u32 referenceCity, u32* out);
u32 ListCitiesWeighted(u32 mask, QueryWeight weight, u32* out);
u32 ListCities(u32 mask, u32* out);
u32 ListForceCitiesWeighted(u32 mask, u32 force, QueryWeight weight, u32* out);
u32 ListForceCities(u32 mask, u32 force, u32* out);

// Forces 1..21 without the reference force (255-terminated lists of room 22).
u32 ListForcesWeighted(u32 mask, u32 referenceForce, QueryWeight weight, u32* out);
u32 ListForces(u32 mask, u32 referenceForce, u32* out);
u32 ListAllForcesWeighted(u32 mask, QueryWeight weight, u32* out);
u32 ListAllForces(u32 mask, u32* out);

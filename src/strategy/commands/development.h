#pragma once
// Development of a city's agriculture, flood control, commerce and defence by its domestic
// officers, and the manager duties that decide which commands an officer may carry out.

#include "platform/support.h"

inline constexpr u32 DEVELOP_GOLD = 100;
inline constexpr u32 DEVELOP_STAMINA = 30;
inline constexpr u32 DEVELOP_EXPERIENCE = 250;
inline constexpr u32 DEVELOPED_VALUE_COUNT = 4;

// The developed values in order: agriculture, flood control, commerce, defence. Each has the
// city value index it raises.
u32 GetDevelopedCityValue(u32 value);

enum DevelopmentResult : u32 {
    DEVELOPMENT_NORMAL = 0,
    DEVELOPMENT_POOR = 1,  // every gain halved
    DEVELOPMENT_EXCELLENT = 2,  // every gain tripled
};

// What the officers (NO_OFFICER-terminated) would add to developed value 0..3 now, under its cap.
u32 ComputeValueGain(u32 city, const u32* officers, u32 value);
// The city's domestic officers who may develop it now (NO_OFFICER-terminated), their count.
u32 ListDevelopingOfficers(u32 city, u32* out);
// Whether some value of the city is below its cap.
bool CanCityBeDeveloped(u32 city);
// The total gain of the four values, nothing changed.
u32 EvaluateDevelopment(u32 force, u32 city);
// The officers act, the force pays 100 gold, and the people's loyalty draws the result.
u32 ApplyDevelopment(u32 force, u32 city);

// The manager domains in the order of the group's items.
enum ManagerDomain : u32 {
    DOMAIN_MILITARY = 0,
    DOMAIN_PERSONNEL = 1,
    DOMAIN_DOMESTIC = 2,
    DOMAIN_DIPLOMACY = 3,
    DOMAIN_PLOTS = 4,
    DOMAIN_SPECIAL = 5,
    DOMAIN_COUNT = 6,
};
u32 GetManagerDomainDuty(u32 domain);  // the duty bit
// Whether the month lets duties be handed out anew (months 1, 5, 9 and the first month played).
bool IsManagerReassignmentMonth();
// The officer query mask (world/queries.h) of the officers who may be given the domain.
u32 ManagerQueryMask(u32 domain);
// Every officer of the NO_OFFICER-terminated list serves in this domain alone.
void AssignManagerDomain(const u32* officers, u32 domain);

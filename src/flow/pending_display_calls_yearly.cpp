// Weak stand-ins for the calls of pending_display_calls_yearly.h; the real routine wins as soon
// as it is linked. The windows show nothing and answer "no" or "none"; annexation and the
// officer randomiser do their work, so that successions and appearing officers leave the world
// whole meanwhile.

#include "flow/pending_display_calls_yearly.h"

#include <algorithm>

#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"

__attribute__((weak)) u32 SelectOneOfficer(u32*, u32, u32, u32, const char*) { return NONE_ID; }

__attribute__((weak)) void RandomizeOfficerAffinityAndTraits(u32 officer)
{
    // RandomBelow(n) stays below n, so compatibility falls in 0 to 150 and the lifespan in 3 to 7.
    SetOfficerCompatibility(officer, RandomBelow(151));
    SetOfficerLifespan(officer, RandomBelow(5) + 3);
    SetOfficerAmbition(officer, RandomBelow(16));
    SetOfficerFaithfulness(officer, RandomBelow(16));
    SetOfficerCalmness(officer, RandomBelow(8));
    SetOfficerBravery(officer, RandomBelow(8));
}

namespace {
u32 AnnexLoyalty(u32 officer, u32 receiver, u32 hostility)
{
    // With hostility 50 and distance 30, a ruler gets 100 - (10 + 10) = 80. Another officer with
    // loyalty 90 gets 110 - (10 + 9 + 5) = 86, so the more loyal he was to his old force, the less
    // he gives the new one. The test for 110 keeps the unsigned subtraction from wrapping.
    u32 c = GetCompatibilityDistance(officer, GetForceRuler(receiver));
    if (IsOfficerRuler(officer)) {
        return SubtractClamped(100, hostility / 5 + c / 3);
    }
    u32 drop = c / 3 + GetOfficerLoyalty(officer) / 10 + hostility / 10;
    return drop >= 110 ? 0 : std::min<u32>(110 - drop, 100);
}
}  // namespace

__attribute__((weak)) void AnnexForce(u32 receiver, u32 submitter)
{
    u32 hostility = GetForceHostility(submitter, receiver);
    TransferAllItems(GetForceRuler(submitter), GetForceRuler(receiver));
    AddForceGold(receiver, GetForceGold(submitter));
    AddForceFood(receiver, GetForceFood(submitter));
    u32 governors[MAX_CITIES + 1];
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Governors are noted before officers and cities change hands, so that they can be
        // reappointed afterwards.
        governors[city] = GetCityOwner(city) == submitter ? GetCityGovernor(city) : NONE_ID;
    }
    u32 officers[MAX_OFFICERS + 1];
    ListForceOfficers(QUERY_SERVING, submitter, officers);
    for (u32 i = 0; officers[i] != NONE_ID; ++i) {
        u32 o = officers[i];
        if (IsOfficerDead(o)) {
            continue;
        }
        // Worked out before the join, while the officer still has his old loyalty and a ruler
        // still counts as one. It is stored after the join so that the join cannot replace it.
        u32 loyalty = AnnexLoyalty(o, receiver, hostility);
        JoinOfficerToForce(o, receiver, GetOfficerCity(o), JOIN_CHANGES_SIDES);
        SetOfficerLoyalty(o, loyalty);
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (GetCityOwner(city) == submitter) {
            ChangeCityOwner(city, receiver);
            RedrawCityMarker(city);
        }
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Only a governor who really ended up with the receiver gets his city back.
        if (governors[city] != NONE_ID && GetOfficerForce(governors[city]) == receiver) {
            AppointCityGovernor(city, governors[city]);
        }
    }
    // This comes last because the steps above still look up the submitter's ruler, stores,
    // officers and cities.
    EliminateForce(submitter);
}

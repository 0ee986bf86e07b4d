// Transfer of officers between cities as a rule on the world.

#include "strategy/commands/transfer.h"

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"

u32 ListTransferDestinations(u32 city, u32* out)
{
    const u32 owner = GetCityOwner(city);
    IdListWriter ids(out, NO_CITY);
    for (u32 c = 1; c <= MAX_CITIES; ++c) {
        const u32 other = GetCityOwner(c);
        // Unowned cities pass the owner test, other forces' cities do not. The distance is
        // measured through own cities, so a nearby city behind foreign land is still left out.
        if (c == city || (other != NO_FORCE && other != owner) ||
            GetCityDistance(city, c, DISTANCE_OWN_CITIES) == DISTANCE_UNREACHABLE) {
            continue;
        }
        ids.Add(c);
    }
    return ids.Finish();
}

void DoTransfer(u32 destination, const u32* officers)
{
    // Taken before the loop, since the first officer to arrive may already turn the city into an
    // owned one.
    const bool wasUnowned = IsCityUnowned(destination);
    bool leftByGovernor[MAX_CITIES + 1] = {};
    u32 moved = 0;
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        const u32 officer = officers[i], from = GetOfficerCity(officer);
        // Must be noted before the move, after which the officer's city is the destination.
        // Successors are chosen after the whole list has moved, so nobody still due to leave can
        // be picked.
        if (IsOfficerGovernor(officer) && IsCityIdValid(from)) {
            leftByGovernor[from] = true;
        }
        MoveOfficerToCity(officer, destination);
        RewardActingOfficer(officer, TRANSFER_STAMINA, TRANSFER_EXPERIENCE);
        ++moved;
    }
    if (moved == 0) {
        return;
    }
    // Read after the moves, because a formerly unowned destination had no force to charge before
    // them.
    const u32 owner = GetCityOwner(destination);
    if (wasUnowned) {
        RedrawCityMarker(destination);
        if (moved >= 2 && !IsOfficerRuler(GetCityFirstOfficer(destination))) {
            ChooseCityGovernor(destination);
        }
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        if (leftByGovernor[city] && city != destination) {
            ChooseCityGovernor(city);
        }
    }
    // One point for the whole transfer, however many officers moved.
    SpendForceCommandPoints(owner, 1);
}

// Rewards, items, titles, release and recuperation as rules on the world.

#include "strategy/commands/officer_affairs.h"

#include <algorithm>
#include <vector>

#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

// Applies a ruler's decisions about his officers: gold, items, titles, dismissal and rest.
// Rewards, item orders and recuperation each spend one command point; titles and releases spend
// none here. Taking an item back can spread further, to ReleaseOfficer when the officer leaves or
// to the rebellious mark when he stays angry. Gold and food are taken without a check, so the
// caller must keep within the stores, for recuperation by GetRecuperationLimit.
void MayTurnRebellious(u32 officer)
{
    if (GetOfficerFaithfulness(officer) <= 5 && GetOfficerAmbition(officer) > 9) {
        SetOfficerRebellious(officer);
    }
}

}  // namespace

u32 ComputeRewardLoyalty(u32 officer, u32 gold)
{
    const u32 ruler = GetOfficerRuler(officer);
    const u32 distance = GetCompatibilityDistance(ruler, officer);
    // Roots make large gifts pay less and less. Charisma 81, 100 gold and distance 25 give 9 * 10
    // / 7 = 12; at distance 75 the divisor is 17 and the gain 5. The unsigned 75 - distance relies
    // on a distance of at most 75.
    return IntSqrt(GetOfficerCharisma(ruler)) * IntSqrt(gold) / (17 - (75 - distance) / 5);
}

u32 DoReward(u32 officer, u32 gold)
{
    const u32 force = GetOfficerForce(officer);
    const u32 before = GetOfficerLoyalty(officer);
    AddOfficerLoyalty(officer, ComputeRewardLoyalty(officer, gold));
    SubForceGold(force, gold);
    SpendForceCommandPoints(force, 1);
    // Tells whether loyalty really rose; a gift too small for a point returns 0 but is still paid
    // for.
    return GetOfficerLoyalty(officer) > before ? 1 : 0;
}

u32 DoGiveItem(u32 force, u32 officer, u32 item)
{
    const u32 ruler = GetForceRuler(force);
    const bool sameKind = OwnsItemOfSameKind(officer, item);
    if (sameKind) {
        const u32 kind = GetItemKindMask(item);
        // The old items must go to the ruler before the new one is handed over, or this loop would
        // match the new one as well and take it away. A swap like this earns no loyalty.
        for (u32 other = 0; other < ITEM_COUNT; ++other) {
            if (IsItemOwnedBy(officer, other) && (GetItemKindMask(other) & kind) != 0) {
                TransferItem(other, ruler);
            }
        }
    } else {
        AddOfficerLoyalty(officer, ITEM_GIFT_LOYALTY);
    }
    TransferItem(item, officer);
    SpendForceCommandPoints(force, 1);
    return sameKind ? 1 : 0;
}

u32 DoTakeBackItem(u32 force, u32 officer, u32 item)
{
    SpendForceCommandPoints(force, 1);
    const u32 ruler = GetForceRuler(force);
    TransferItem(item, ruler);
    SubOfficerLoyalty(officer, ITEM_TAKEN_LOYALTY);
    const u32 loyalty = GetOfficerLoyalty(officer);
    // Uses the loyalty already lowered by the loss: 80 at distance 25 gives 80 + 10 = 90, so a 10
    // percent chance to leave.
    const u32 bond = loyalty + (75 - GetCompatibilityDistance(officer, ruler)) / 5;
    const u32 leaveChance = bond < 100 ? 100 - bond : 0;
    // Secret agents and sworn officers stay without any roll.
    if (IsOfficerPlantedAgent(officer) || IsOfficerSecretlySworn(officer)) {
        return TAKE_BACK_STAYED;
    }
    if (RollChance(leaveChance)) {
        // A governor or advisor doesn't walk out, but the same roll may turn him rebellious.
        if (IsOfficerGovernor(officer) || IsOfficerAdvisor(officer)) {
            MayTurnRebellious(officer);
            return TAKE_BACK_STAYED;
        }
        ReleaseOfficer(force, officer);
        return TAKE_BACK_LEFT;
    }
    if (RollChance(OFFICER_VALUE_CAP - loyalty)) {
        MayTurnRebellious(officer);
    }
    return TAKE_BACK_STAYED;
}

u32 GetTitleSoldierLoss(u32 officer, u32 title)
{
    const u32 old = GetOfficerTitle(officer);
    // The title is set only to read the maximum it allows and then put back, so asking changes
    // nothing.
    SetOfficerTitle(officer, title);
    const u32 maximum = GetOfficerMaxSoldiers(officer);
    SetOfficerTitle(officer, old);
    const u32 soldiers = GetOfficerSoldiers(officer);
    return soldiers > maximum ? soldiers - maximum : 0;
}

void ApplyTitle(u32 officer, u32 title)
{
    // The title comes first because the maximum depends on it; the surplus then goes to his city.
    SetOfficerTitle(officer, title);
    const u32 maximum = GetOfficerMaxSoldiers(officer), soldiers = GetOfficerSoldiers(officer);
    if (soldiers > maximum) {
        ReturnOfficerSoldiersToCity(officer, GetOfficerCity(officer), soldiers - maximum);
    }
}

u32 ReleaseOfficer(u32 force, u32 officer)
{
    const u32 home = GetOfficerSecretForce(officer);
    // He goes home only if his secret force still exists and has a city; otherwise he is released
    // like anyone else. Going home costs the force no fame.
    if (IsOfficerPlantedAgent(officer) && home != force && IsForceIdValid(home) && !IsForceSlotEmpty(home)) {
        u32 city = GetForceRulerCity(home);
        if (!IsCityIdValid(city)) {
            city = GetForceFirstCity(home);
        }
        if (IsCityIdValid(city)) {
            JoinOfficerToForce(officer, home, city, JOIN_CHANGES_SIDES);
            return RELEASE_AGENT_WENT_HOME;
        }
    }
    ClearOfficerSecretlySworn(officer);
    const u32 city = GetOfficerCity(officer);
    // Done before he is moved, so the soldiers stay in the city he leaves.
    ReturnOfficerSoldiersToCity(officer, city, GetOfficerSoldiers(officer));
    u32 neighbours = 0;
    // Neighbours fill the slots from the front, so the first invalid one ends the count. With none
    // he stays where he is.
    while (neighbours < CITY_NEIGHBOUR_SLOTS && IsCityIdValid(GetNeighbourCity(city, neighbours))) {
        ++neighbours;
    }
    const u32 destination = neighbours > 0 ? GetNeighbourCity(city, RandomBelow(neighbours)) : city;
    DismissOfficer(officer, destination);
    SetOfficerFormerForce(officer, force);
    SubForceFame(force, RELEASE_FAME_LOSS);
    return RELEASE_RELEASED;
}

u32 GetRecuperationLimit(u32 force)
{
    // The scarcer store decides how many can rest.
    return std::min(GetForceFood(force) / RECUPERATION_FOOD, GetForceGold(force) / RECUPERATION_GOLD);
}

u32 DoRecuperation(u32 force, const u32* officers, u32 n, u32* outSetAside)
{
    std::vector<u32> order(officers, officers + n);
    order.push_back(NO_OFFICER);
    // The places for being set aside are limited, so without the shuffle the officers first in the
    // list would fill them more often.
    ShuffleIdList(order.data(), n);
    IdListWriter setAside(outSetAside, NO_OFFICER);
    for (u32 i = 0; i < n; ++i) {
        const u32 officer = order[i];
        const u32 bravery = GetOfficerBravery(officer);
        // Bravery 3 gives a 5 percent chance, 8 or more none. Once the places are full no more
        // rolls are made.
        if (setAside.Count() < RECUPERATION_MAX_SET_ASIDE && RollChance(bravery < 8 ? 8 - bravery : 0)) {
            setAside.Add(officer);
        } else {
            SetOfficerStamina(officer, OFFICER_VALUE_CAP);
        }
        // Those set aside have acted too, and they are paid for below like the rest, though their
        // stamina is not restored.
        SetOfficerActed(officer);
    }
    SubForceGold(force, RECUPERATION_GOLD * n);
    SubForceFood(force, RECUPERATION_FOOD * n);
    SpendForceCommandPoints(force, 1);
    return setAside.Finish();
}

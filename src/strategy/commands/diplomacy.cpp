// The envoys' proposals as rules on the world.

#include "strategy/commands/diplomacy.h"

#include <algorithm>

#include "strategy/command_helpers.h"
#include "war/march.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/yearly_goals.h"

// Holds the rules for an envoy's proposal to another force: who can be asked, how likely a yes is,
// and what either answer changes. The steps share g_diplomacyProposal, which must hold the envoy,
// the target force and the terms before a percentage, an answer or an effect is computed. A
// percentage function returns 0 when a condition rules the proposal out and at most 100 otherwise;
// the acceptance functions turn it into a draw, and ApplyProposal carries out the result. The
// proposing force is not stored but looked up through the envoy, so effects that may change his
// standing need care with their order.
DiplomacyProposal g_diplomacyProposal;
bool g_envoyChasedAway = false;

namespace {

// Indexed by proposal item. CheckDiplomacyCommand uses the figure to find able envoys and Reward
// passes the same one on, so the requirement and the cost stay equal.
constexpr u32 ENVOY_STAMINA[DIPLOMACY_ITEMS] = {60, 40, 30, 50, 50, 40};
constexpr u32 NO_ENVOY = 17000;
constexpr u32 NOBODY_TO_ADDRESS = 17001;
constexpr u32 NO_ALLY = 17007;
constexpr u32 NO_CITY_FOR_JOINT_OPERATION = 17008;
constexpr u32 NOTHING_TO_GIVE = 17013;
constexpr u32 NO_ALLY_LONG_ENOUGH = 17021;
constexpr u32 TOO_LITTLE_GOLD = 17022;
constexpr u32 ALREADY_DEVELOPING = 17023;
constexpr u32 ALL_TECHNOLOGIES_KNOWN = 17026;
constexpr u32 BLOCK_NO_GOLD_FOR_DEVELOPMENT = 17067;
constexpr u32 BLOCK_HAS_PARTNER = 17068;
constexpr u32 BLOCK_HAS_TECHNOLOGY = 17069;
constexpr u32 BLOCK_ALLIED_WITH_TARGET = 17070;
constexpr u32 BLOCK_TOO_POOR_TO_AID = 17071;

constexpr u32 SEAL_VALUE = 10000;
constexpr u32 ITEM_VALUE = 6000;
constexpr u32 TECHNOLOGY_COST_STEP = 4500;
constexpr u32 TECHNOLOGY_MONTHS_STEP = 6;
constexpr u32 AID_GOLD_FLOOR = 5000;
constexpr u32 AID_FOOD_FLOOR = 20000;
constexpr u32 JOINT_OPERATION_MONTHS = 3;

// Looked up anew at each call, so code that kills the envoy or annexes a force should take the
// value first.
u32 Proposer() { return GetOfficerForce(g_diplomacyProposal.envoy); }
u32 Addressed() { return g_diplomacyProposal.targetForce; }
// The addressed force's hostility toward the proposer.
u32 Hostility() { return GetForceHostility(Addressed(), Proposer()); }
u32 EnvoyPolitics() { return GetOfficerPolitics(g_diplomacyProposal.envoy); }
bool ProposerIsArchEnemy() { return GetForceArchEnemy(Addressed()) == Proposer(); }
bool HasAdvisor(u32 force) { return GetForceAdvisor(force) != NO_OFFICER; }

// The draw is keyed by the envoy and the addressed ruler, unlike the plain RollChance used for the
// beheading.
bool Draw(u32 p) { return DateSeededChance(p, g_diplomacyProposal.envoy, GetForceRuler(Addressed())); }

// Without a condition a proposal rests on the envoy alone; an advisor sees through him.
u32 EnvoyAlone(u32 politics) { return HasAdvisor(Addressed()) ? politics / 3 : politics; }

u32 CountForces(u32 mask, u32 force) { return ListForces(mask, force, nullptr); }

bool HasAllyAlliedFor(u32 force, u32 months)
{
    ForceIdList allies;
    ListForces(FORCE_QUERY_ALLIED, force, allies);
    for (u32 ally : allies) {
        if (GetAllianceMonths(force, ally) >= months) {
            return true;
        }
    }
    return false;
}

bool HasUnownedNeighbour(u32 city)
{
    for (u32 i = 0; i < CITY_NEIGHBOUR_SLOTS; ++i) {
        const u32 next = GetNeighbourCity(city, i);
        // A slot may hold NO_CITY, which must be ruled out before the owner is asked for.
        if (next != NO_CITY && IsCityUnowned(next)) {
            return true;
        }
    }
    return false;
}

// Runs for refused proposals too: the command point and the envoy's stamina go either way, and
// only the gain differs.
void Reward(u32 item, bool accepted, u32 acceptedGain, u32 refusedGain)
{
    SpendForceCommandPoints(Proposer(), 1);
    RewardActingOfficer(g_diplomacyProposal.envoy, ENVOY_STAMINA[item], accepted ? acceptedGain : refusedGain);
}

}  // namespace

void ResetDiplomacyProposal()
{
    g_diplomacyProposal = DiplomacyProposal{};
    g_envoyChasedAway = false;
}

// An item out of range yields 0 instead of reading past the table.
u32 GetEnvoyStamina(u32 item) { return item < DIPLOMACY_ITEMS ? ENVOY_STAMINA[item] : 0; }

// For a joint operation the target city must already be in the proposal, because the allies are
// chosen by whether they can help attack it. For the other items only the force and the item
// matter.
u32 ListProposalTargets(u32 force, u32 item, u32* out)
{
    switch (item) {
        case DIPLOMACY_ALLIANCE: return ListForces(FORCE_QUERY_NOT_ALLIED, force, out);
        case DIPLOMACY_JOINT_OPERATION: return ListAllyForcesForAttack(force, g_diplomacyProposal.targetCity, out);
        case DIPLOMACY_JOINT_DEVELOPMENT: {
            const u32 first = FirstMissingTechnology(force);
            ForceIdList allies;
            ListForces(FORCE_QUERY_ALLIED, force, allies);
            IdListWriter ids(out, NO_FORCE);
            for (u32 ally : allies) {
                // Measured against the first missing technology, the one needing the shortest
                // alliance. If technology 2 is the first missing, an ally of 12 months qualifies
                // and one of 11 does not.
                if (first != NO_TECHNOLOGY && GetAllianceMonths(force, ally) >= GetTechnologyMonths(first)) {
                    ids.Add(ally);
                }
            }
            return ids.Finish();
        }
        case DIPLOMACY_AID: return ListForces(FORCE_QUERY_ALLIED, force, out);
        default: return ListForces(0, force, out);
    }
}

// Returns 0 when the command may go ahead, otherwise the number of the message that explains why
// not. The tests run from the general to the particular, so the person hears the most basic
// obstacle first.
u32 CheckDiplomacyCommand(u32 force, u32 item)
{
    // The range test must come first, as it guards the table lookup in the same condition.
    if (item >= DIPLOMACY_ITEMS ||
        ListForceCommandOfficers(force, ENVOY_STAMINA[item], MANAGER_DIPLOMACY, nullptr) == 0) {
        return NO_ENVOY;
    }
    switch (item) {
        case DIPLOMACY_ALLIANCE:
        case DIPLOMACY_SURRENDER: return CountForces(FORCE_QUERY_NOT_ALLIED, force) == 0 ? NOBODY_TO_ADDRESS : 0;
        case DIPLOMACY_GIFT:
            if (CountForces(0, force) == 0) {
                return NOBODY_TO_ADDRESS;
            }
            return CanOfferCondition(force) ? 0 : NOTHING_TO_GIVE;
        case DIPLOMACY_JOINT_OPERATION:
            if (CountForces(FORCE_QUERY_ALLIED, force) == 0) {
                return NO_ALLY;
            }
            return ListHostileCitiesWithAllyHelp(force, nullptr) == 0 ? NO_CITY_FOR_JOINT_OPERATION : 0;
        case DIPLOMACY_JOINT_DEVELOPMENT: {
            if (CountForces(FORCE_QUERY_ALLIED, force) == 0) {
                return NO_ALLY;
            }
            const u32 first = FirstMissingTechnology(force);
            if (first == NO_TECHNOLOGY) {
                return ALL_TECHNOLOGIES_KNOWN;
            }
            // Costs and months rise with the technology's number, so a force that fails for the
            // first missing one would fail for the later ones too.
            if (GetForceGold(force) < GetTechnologyCost(first)) {
                return TOO_LITTLE_GOLD;
            }
            if (!HasAllyAlliedFor(force, GetTechnologyMonths(first))) {
                return NO_ALLY_LONG_ENOUGH;
            }
            return GetJointDevelopmentPartner(force) != NO_FORCE ? ALREADY_DEVELOPING : 0;
        }
        // Only the aid item gets here, since numbers out of range were turned away at the top.
        default: return CountForces(FORCE_QUERY_ALLIED, force) == 0 ? NO_ALLY : 0;
    }
}

// ---- the condition --------------------------------------------------------------------------

u32 ConditionValue()
{
    const DiplomacyProposal& d = g_diplomacyProposal;
    u32 value = d.giftGold + d.giftFood / (GetFoodBuyRate() / 3 + 4);
    if (d.giftItem != NO_ITEM) {
        value += d.giftItem == ITEM_SEAL ? SEAL_VALUE : ITEM_VALUE;
    }
    return value;
}

// Tests the parts and not ConditionValue, because a little food can round down to a value of 0 and
// still be an offer.
bool HasCondition()
{
    const DiplomacyProposal& d = g_diplomacyProposal;
    return d.giftGold != 0 || d.giftFood != 0 || d.giftItem != NO_ITEM;
}

bool CanOfferCondition(u32 force)
{
    // The items looked at are the ruler's own, matching PayCondition, which takes the item from
    // him.
    return GetForceGold(force) != 0 || GetForceFood(force) != 0 ||
           ListOfficerItems(GetForceRuler(force), nullptr, true) != 0;
}

void PayCondition(u32 force)
{
    const DiplomacyProposal& d = g_diplomacyProposal;
    const u32 to = d.targetForce;
    // Never more than the force holds: the payer's stores floor at 0 while the receiver's
    // would grow by the whole offer.
    const u32 gold = std::min(d.giftGold, GetForceGold(force));
    const u32 food = std::min(d.giftFood, GetForceFood(force));
    SubForceGold(force, gold);
    AddForceGold(to, gold);
    SubForceFood(force, food);
    AddForceFood(to, food);
    // Ownership is tested again at payment, so an item the ruler no longer holds is left where it
    // is.
    if (d.giftItem != NO_ITEM && IsItemOwnedBy(GetForceRuler(force), d.giftItem)) {
        TransferItem(d.giftItem, GetForceRuler(to));
    }
}

// ---- technologies ---------------------------------------------------------------------------

u32 GetTechnologyCost(u32 technology) { return TECHNOLOGY_COST_STEP * technology; }
u32 GetTechnologyMonths(u32 technology) { return TECHNOLOGY_MONTHS_STEP * technology; }

u32 FirstMissingTechnology(u32 force)
{
    for (u32 t = 1; t <= TECHNOLOGY_COUNT; ++t) {
        if (!HasForceTechnology(force, t)) {
            return t;
        }
    }
    return NO_TECHNOLOGY;
}

// Fills out with the technologies the force lacks, can pay for and has been allied long enough to
// develop with the partner. The list ends with 0, which is no technology's number, so out needs
// room for TECHNOLOGY_COUNT + 1 entries and may not be null.
u32 ListDevelopableTechnologies(u32 force, u32 partner, u32* out)
{
    u32 count = 0;
    for (u32 t = 1; t <= TECHNOLOGY_COUNT; ++t) {
        if (HasForceTechnology(force, t)) {
            continue;
        }
        if (GetForceGold(force) < GetTechnologyCost(t)) {
            // The cost grows with the number, so nothing after the first technology too dear can
            // be paid for.
            break;
        }
        if (GetAllianceMonths(force, partner) >= GetTechnologyMonths(t)) {
            out[count++] = t;
        }
    }
    out[count] = 0;
    return count;
}

// ---- acceptance -----------------------------------------------------------------------------

u32 AlliancePercent()
{
    const u32 h = Hostility(), politics = EnvoyPolitics(), months = g_diplomacyProposal.months;
    if (h > 80 || ProposerIsArchEnemy()) {
        return 0;
    }
    u32 p;
    if (HasCondition()) {
        // The demand d grows with the months and the hostility: 12 months at hostility 20 give 12
        // * 21 * 3 + 1950 = 2706. An offer below a fifth of it, here 541 or less, is turned down
        // outright.
        const u32 v = ConditionValue(), d = months * (h + 1) * 3 + 1950;
        if (v * 5 < d) {
            return 0;
        }
        // Meeting the demand in full makes the answer certain. Below that the envoy counts: 2000
        // against 2706 is 73 percent, halved to 36, and politics 80 adds 40 before 40 is taken
        // off, leaving 36. The sum is signed because a small offer from a weak envoy falls below
        // 0.
        p = v >= d ? 100 : Floored(Signed(v * 100 / d) / 2 + Signed(politics / 2) - 40);
    } else {
        // Without an offer the proposer must be at least twice as strong, border the other force
        // and meet little hostility, and the envoy needs politics of 80 for a term of at most 12
        // months.
        if (SumForceStrength(Proposer()) / 2 < SumForceStrength(Addressed()) || h > 10 ||
            !AreForcesBordering(Proposer(), Addressed()) || politics < 80 || months > 12) {
            return 0;
        }
        p = EnvoyAlone(politics);
    }
    return std::min<u32>(p, 100);
}

u32 JointOperationPercent()
{
    const u32 proposer = Proposer(), addressed = Addressed(), city = g_diplomacyProposal.targetCity;
    const u32 h = Hostility(), politics = EnvoyPolitics();
    // The partner will not fight beside a friend of his arch-enemy, nor against his own ally.
    const u32 archEnemy = GetForceArchEnemy(addressed);
    if (h > 80 || archEnemy == proposer || (archEnemy != NO_FORCE && AreForcesAllied(proposer, archEnemy)) ||
        AreForcesAllied(addressed, GetCityOwner(city))) {
        return 0;
    }
    u32 p;
    if (HasCondition()) {
        // At hostility 20 the demand is 30 * 45 + 1350 = 2700, and an offer under three tenths of
        // it, 810, is refused.
        const u32 v = ConditionValue(), d = (3 * h / 2) * 45 + 1350;
        if (v * 10 < d * 3) {
            return 0;
        }
        // Paying the full demand does not make the answer certain here: v equal to d with politics
        // 80 gives 50 + 40 - 30 = 60.
        p = Floored(Signed(v * 100 / d) / 2 + Signed(politics / 2) - 30);
    } else {
        // Without payment both forces must have the same arch-enemy. NO_FORCE is excluded because
        // two forces without one would otherwise compare as equal.
        if (GetForceArchEnemy(proposer) != archEnemy || archEnemy == NO_FORCE || h > 10 || politics < 80 ||
            SumForceStrength(proposer) / 2 < SumForceStrength(addressed)) {
            return 0;
        }
        p = EnvoyAlone(politics);
    }
    CityIdList cities;
    ListForceCities(CITY_QUERY_SAME_OWNER, addressed, cities);
    // Tested for paid and unpaid proposals alike: a partner with no officer able to march on the
    // city from its own cities cannot take part.
    if (CollectMarchableOfficers(0, city, cities, nullptr) == 0) {
        return 0;
    }
    return std::min<u32>(p, 100);
}

u32 GiftPercent()
{
    const u32 v = ConditionValue(), h = Hostility();
    // At hostility 20 the demand is 30 * 35 + 525 = 1575. A gift of 400 is 25 percent of it, and
    // politics 80 adds 16, giving 41. The fixed minimum of 320 decides up to hostility 20; above
    // that a fifth of the demand is higher.
    const u32 d = (3 * h / 2) * 35 + 525;
    if (v < 320 || v * 5 < d) {
        return 0;
    }
    return std::min<u32>(v * 100 / d + EnvoyPolitics() / 5, 100);
}

// A ruler of ambition 10 or less gives in more easily: he tolerates hostility up to 69 instead of
// 59, and a proposer 20 times as strong suffices instead of 30 times. Once the conditions hold,
// the envoy's politics alone is the chance.
u32 SurrenderPercent()
{
    const u32 proposer = Proposer(), addressed = Addressed();
    const u32 ambition = GetOfficerAmbition(GetForceRuler(addressed)), h = Hostility();
    const bool modest = ambition <= 10;
    if (h >= (modest ? 70u : 60u)) {
        return 0;
    }
    CityIdList cities;
    // The count is compared first, so cities[0] is read only when exactly one city was listed. An
    // unowned neighbouring city is enough to rule surrender out.
    if (ListForceCities(CITY_QUERY_SAME_OWNER, addressed, cities) != 1 || HasUnownedNeighbour(cities[0]) ||
        !AreForcesBordering(proposer, addressed)) {
        return 0;
    }
    if (SumForceStrength(proposer) / (modest ? 20 : 30) < SumForceStrength(addressed)) {
        return 0;
    }
    return std::min<u32>(EnvoyPolitics(), 100);
}

u32 JointDevelopmentPercent()
{
    const u32 addressed = Addressed(), technology = g_diplomacyProposal.technology, h = Hostility();
    // The partner must hold one and a half times the cost, though ApplyJointDevelopment takes the
    // cost once: technology 2 costs 9000 and asks for 13500 in the partner's stores.
    if (ProposerIsArchEnemy() || h > 79 || HasForceTechnology(addressed, technology) ||
        GetJointDevelopmentPartner(addressed) != NO_FORCE ||
        GetForceGold(addressed) * 2 < GetTechnologyCost(technology) * 3) {
        return 0;
    }
    return std::min<u32>(Floored(Signed(EnvoyPolitics()) - Signed(h)), 100);
}

u32 AidPercent()
{
    const u32 proposer = Proposer(), addressed = Addressed(), h = Hostility();
    const u32 gold = GetForceGold(addressed), food = GetForceFood(addressed);
    // One sufficient store is enough, but the addressed force must hold at least as much gold and
    // as much food as the proposer. Aid it has already given and not had returned also blocks a
    // new request.
    if (ProposerIsArchEnemy() || h > 79 || (gold < AID_GOLD_FLOOR && food < AID_FOOD_FLOOR) ||
        gold < GetForceGold(proposer) || food < GetForceFood(proposer) || HasGivenAid(addressed, proposer)) {
        return 0;
    }
    // Hostility is at most 79 here, so the subtraction cannot wrap and the result is at least 21.
    return std::min<u32>(100 - h, 100);
}

bool AllianceAcceptance() { return Draw(AlliancePercent()); }
bool JointOperationAcceptance() { return Draw(JointOperationPercent()); }
bool GiftAcceptance() { return Draw(GiftPercent()); }
bool SurrenderAcceptance() { return Draw(SurrenderPercent()); }
bool JointDevelopmentAcceptance() { return Draw(JointDevelopmentPercent()); }
bool AidAcceptance() { return Draw(AidPercent()); }

u32 ProposalPercent(u32 item)
{
    switch (item) {
        case DIPLOMACY_ALLIANCE: return AlliancePercent();
        case DIPLOMACY_JOINT_OPERATION: return JointOperationPercent();
        case DIPLOMACY_GIFT: return GiftPercent();
        case DIPLOMACY_SURRENDER: return SurrenderPercent();
        case DIPLOMACY_JOINT_DEVELOPMENT: return JointDevelopmentPercent();
        case DIPLOMACY_AID: return AidPercent();
        default: return 0;
    }
}

bool ProposalAcceptance(u32 item) { return Draw(ProposalPercent(item)); }

// Returns the message naming a particular obstacle, or 0 when there is none to name. For joint
// development the tests repeat conditions that make the percentage 0, so they need no draw.
u32 ProposalBlockMessage(u32 item)
{
    const u32 addressed = Addressed();
    switch (item) {
        case DIPLOMACY_JOINT_OPERATION:
            return !JointOperationAcceptance() &&
                           AreForcesAllied(addressed, GetCityOwner(g_diplomacyProposal.targetCity))
                       ? BLOCK_ALLIED_WITH_TARGET
                       : 0;
        case DIPLOMACY_JOINT_DEVELOPMENT:
            if (HasForceTechnology(addressed, g_diplomacyProposal.technology)) {
                return BLOCK_HAS_TECHNOLOGY;
            }
            if (GetJointDevelopmentPartner(addressed) != NO_FORCE) {
                return BLOCK_HAS_PARTNER;
            }
            return GetForceGold(addressed) * 2 < GetTechnologyCost(g_diplomacyProposal.technology) * 3
                       ? BLOCK_NO_GOLD_FOR_DEVELOPMENT
                       : 0;
        case DIPLOMACY_AID:
            return !AidAcceptance() && GetForceGold(addressed) < AID_GOLD_FLOOR &&
                           GetForceFood(addressed) < AID_FOOD_FLOOR
                       ? BLOCK_TOO_POOR_TO_AID
                       : 0;
        default: return 0;
    }
}

// ---- the audience ---------------------------------------------------------------------------

u32 DecideComputerAnswer(bool formulaAccepts)
{
    if (formulaAccepts) {
        return AUDIENCE_ACCEPTED;
    }
    const u32 margin = IsOfficerRuler(g_diplomacyProposal.envoy) ? 30 : 60;
    const u32 chance = Floored(Signed(Hostility()) - Signed(margin));
    return DateSeededChance(chance, GetForceRuler(Proposer()), GetForceRuler(Addressed())) ? AUDIENCE_ENVOY_ESCAPED
                                                                                           : AUDIENCE_REFUSED;
}

u32 FindHotHeadedOfficer(u32 city)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, serving);
    u32 chosen = NO_OFFICER, best = 0;
    for (u32 officer : serving) {
        if (GetOfficerWar(officer) < 80 || GetOfficerCalmness(officer) > 3) {
            continue;
        }
        // Each candidate draws 1 to 100 and the highest stays, which picks one without first
        // counting them. The added 1 lets even the lowest draw beat the starting 0, so NO_OFFICER
        // comes back only when nobody qualifies.
        const u32 weight = RandomBelow(100) + 1;
        if (weight > best) {
            best = weight;
            chosen = officer;
        }
    }
    return chosen;
}

u32 EnvoyDeathChance(u32 envoy)
{
    if (IsOfficerRuler(envoy) || IsSpecialPerson(envoy)) {
        return 0;
    }
    // Effective war passes 100 with a weapon: such an envoy is the surest to get away.
    return Floored(100 - Signed(GetOfficerWar(envoy))) / 5;
}

u32 OrderEnvoyBeheaded()
{
    const u32 envoy = g_diplomacyProposal.envoy;
    const bool ruler = IsOfficerRuler(envoy);
    const bool killed = !ruler && !IsSpecialPerson(envoy) && RollChance(EnvoyDeathChance(envoy));
    // The proposer's hostility rises whether or not the envoy dies, and it is done before the
    // killing because Proposer() goes through him.
    RaiseForceHostility(Proposer(), Addressed(), ruler ? 100 : 30);
    if (killed) {
        KillOfficer(envoy);
        return AUDIENCE_ENVOY_KILLED;
    }
    return AUDIENCE_ENVOY_ESCAPED;
}

void ChaseEnvoyAway()
{
    RaiseForceHostility(Proposer(), Addressed(), 30);
    // The flag stays set until ResetDiplomacyProposal clears it.
    g_envoyChasedAway = true;
}

// ---- effects --------------------------------------------------------------------------------

void ApplyAlliance(u32 force, bool accepted)
{
    const u32 proposer = Proposer(), months = g_diplomacyProposal.months;
    if (accepted) {
        SetAllianceMonths(proposer, force, months);
        // A longer term calms both sides more: 12 months take off 14, and 30 months take off 20.
        LowerForceHostility(proposer, force, months / 3 + 10);
        LowerForceHostility(force, proposer, months / 3 + 10);
        PayCondition(proposer);
        // Either side may have this alliance as its yearly goal, so both are tried with the roles
        // exchanged; the goal is a local value and must be written back when marked.
        for (auto [side, other] : {std::pair{proposer, force}, std::pair{force, proposer}}) {
            YearlyGoal goal = GetForceYearlyGoal(side);
            if (MarkAllianceGoalReached(goal, other, months)) {
                SetForceYearlyGoal(side, goal);
            }
        }
    } else {
        RaiseForceHostility(proposer, force, 10);
    }
    Reward(DIPLOMACY_ALLIANCE, accepted, months * 8 + 400, 100);
}

void ApplyJointOperation(u32 force, bool accepted)
{
    const u32 proposer = Proposer();
    const DiplomacyProposal& d = g_diplomacyProposal;
    if (accepted) {
        LowerForceHostility(proposer, force, 5);
        LowerForceHostility(force, proposer, 5);
        SetJointOperationPartner(proposer, force);
        SetJointOperationTargetCity(proposer, d.targetCity);
        SetJointOperationTargetForce(proposer, GetCityOwner(d.targetCity));
        SetJointOperationMonths(proposer, JOINT_OPERATION_MONTHS);
        // The payment is recorded here and nothing changes hands. Only one kind is kept, an item
        // before food and food before gold, and without an offer it becomes gold with an amount of
        // 0.
        const u32 kind = d.giftItem != NO_ITEM ? PAYMENT_ITEM : d.giftFood != 0 ? PAYMENT_FOOD : PAYMENT_GOLD;
        SetJointOperationPaymentKind(proposer, kind);
        SetJointOperationPayment(proposer, kind == PAYMENT_ITEM   ? d.giftItem
                                           : kind == PAYMENT_FOOD ? d.giftFood
                                                                  : d.giftGold);
    } else {
        ClearJointOperation(proposer);
        RaiseForceHostility(proposer, force, 5);
    }
    Reward(DIPLOMACY_JOINT_OPERATION, accepted, 400, 100);
}

void ApplyGift(bool accepted)
{
    const u32 proposer = Proposer(), force = Addressed();
    if (accepted) {
        const u32 h = GetForceHostility(force, proposer);
        LowerForceHostility(proposer, force, 5);
        // The same gift counts for less with a hostile force: 2000 in value takes off 16 at
        // hostility 0 and 10 at hostility 40.
        LowerForceHostility(force, proposer, ConditionValue() / (2 * h + 120));
        PayCondition(proposer);
        // Clears the record that AidPercent tests, so the force can be asked for aid again.
        ClearAidGiven(force, proposer);
    } else {
        RaiseForceHostility(proposer, force, 10);
    }
    Reward(DIPLOMACY_GIFT, accepted, 300, 50);
}

void ApplySurrender(bool accepted)
{
    const u32 proposer = Proposer(), force = Addressed();
    // Rewarded first: the annexation may end the game.
    Reward(DIPLOMACY_SURRENDER, accepted, 400, 50);
    if (accepted) {
        SubForceFame(proposer, 10);
        AnnexForce(proposer, force);
    } else {
        RaiseForceHostility(proposer, force, 15);
        // The force asked to give itself up takes it worse than the one refused, 35 against 15.
        RaiseForceHostility(force, proposer, 35);
    }
}

void ApplyJointDevelopment(u32 force, bool accepted)
{
    const u32 proposer = Proposer(), technology = g_diplomacyProposal.technology;
    if (accepted) {
        // Each side pays the full cost, not a share, and records the other as its partner. That
        // record keeps both out of a second joint development while it stands.
        for (auto [side, other] : {std::pair{proposer, force}, std::pair{force, proposer}}) {
            SubForceGold(side, GetTechnologyCost(technology));
            SetJointDevelopmentTechnology(side, technology);
            SetJointDevelopmentMonthsLeft(side, GetTechnologyMonths(technology));
            SetJointDevelopmentPartner(side, other);
            LowerForceHostility(side, other, 5);
            YearlyGoal goal = GetForceYearlyGoal(side);
            if (MarkTechnologyGoalReached(goal, other, technology)) {
                SetForceYearlyGoal(side, goal);
            }
        }
    } else {
        RaiseForceHostility(proposer, force, 5);
    }
    Reward(DIPLOMACY_JOINT_DEVELOPMENT, accepted, 400, 50);
}

void ApplyAid(bool accepted, u32* outKind, u32* outAmount)
{
    // After a refusal the caller receives gold with an amount of 0. Either output pointer may be
    // null.
    u32 kind = PAYMENT_GOLD, amount = 0;
    if (accepted) {
        amount = GiveAid(Proposer(), Addressed(), &kind);
    } else {
        RaiseForceHostility(Proposer(), Addressed(), 5);
    }
    if (outKind != nullptr) {
        *outKind = kind;
    }
    if (outAmount != nullptr) {
        *outAmount = amount;
    }
    Reward(DIPLOMACY_AID, accepted, 400, 50);
}

void ApplyProposal(u32 item, bool accepted)
{
    switch (item) {
        case DIPLOMACY_ALLIANCE: ApplyAlliance(Addressed(), accepted); break;
        case DIPLOMACY_JOINT_OPERATION: ApplyJointOperation(Addressed(), accepted); break;
        case DIPLOMACY_GIFT: ApplyGift(accepted); break;
        case DIPLOMACY_SURRENDER: ApplySurrender(accepted); break;
        case DIPLOMACY_JOINT_DEVELOPMENT: ApplyJointDevelopment(Addressed(), accepted); break;
        case DIPLOMACY_AID: ApplyAid(accepted); break;
        default: break;
    }
}

// Moves gold or food from the giver to the receiver, keeps the record of who owes aid, and returns
// the amount moved.
u32 GiveAid(u32 receiver, u32 giver, u32* outKind)
{
    // If the receiver had helped the giver before, this aid settles that record and leaves no new
    // one. Otherwise the giver is marked, and AidPercent then refuses the receiver's next request.
    if (HasGivenAid(receiver, giver)) {
        ClearAidGiven(receiver, giver);
    } else {
        MarkAidGiven(giver, receiver);
    }
    const u32 h = GetForceHostility(giver, receiver);
    const u32 gold = GetForceGold(giver), food = GetForceFood(giver);
    // Gold needs a store of 5000. When food also reaches 20000 an even draw decides, and when gold
    // falls short the aid is food.
    const bool inGold = gold >= AID_GOLD_FLOOR && (food < AID_FOOD_FLOOR || RollChance(50));
    u32 amount, value;
    if (inGold) {
        // From 30000 gold, a fifth is 6000, capped at 4000; hostility 25 leaves 3000, and the draw
        // adds 0 to 999. The outer minimum keeps the draw from exceeding the store. Hostility must
        // not pass 100, as the subtraction is unsigned.
        amount = std::min(std::min(gold / 5, 4000u) * (100 - h) / 100 + RandomBelow(1000), gold);
        SubForceGold(giver, amount);
        AddForceGold(receiver, amount);
        value = amount;
    } else {
        amount = std::min(std::min(food / 5, 20000u) * (100 - h) / 100 + RandomBelow(5000), food);
        SubForceFood(giver, amount);
        AddForceFood(receiver, amount);
        // Food is turned into gold by the divisor ConditionValue uses, so both kinds lower the
        // hostility on one scale.
        value = amount / (GetFoodBuyRate() / 3 + 4);
    }
    LowerForceHostility(receiver, giver, value / (2 * h + 120));
    if (outKind != nullptr) {
        *outKind = inGold ? PAYMENT_GOLD : PAYMENT_FOOD;
    }
    return amount;
}

#pragma once
// Envoys and their six proposals as rules on the world: who may be addressed, the acceptance
// formulas, the addressed ruler's answer in the audience, and the effects. Every acceptance is
// date-seeded by the envoy and the addressed ruler, so it holds all month (the advisor's
// prediction relies on it). The proposer is always the envoy's force.

#include "platform/support.h"
#include "world/ids.h"

inline constexpr u32 NO_TECHNOLOGY = 0xFFFF;
inline constexpr u32 TECHNOLOGY_COUNT = 6;

struct DiplomacyProposal {
    u32 targetForce = NO_FORCE;
    u32 envoy = NO_OFFICER;
    u32 giftGold = 0;  // only one of gold, food and item is set at a time
    u32 giftFood = 0;
    u32 giftItem = NO_ITEM;
    u32 months = 0;  // alliance term
    u32 targetCity = NO_CITY;  // joint operation
    u32 technology = NO_TECHNOLOGY;  // joint development: 1..6
};

extern DiplomacyProposal g_diplomacyProposal;
// The last audience ended with the envoy driven out by a hot-headed officer.
extern bool g_envoyChasedAway;

// Before every proposal: the proposal emptied and the chase forgotten.
void ResetDiplomacyProposal();

enum DiplomacyItem : u32 {
    DIPLOMACY_ALLIANCE = 0,
    DIPLOMACY_JOINT_OPERATION = 1,
    DIPLOMACY_GIFT = 2,
    DIPLOMACY_SURRENDER = 3,
    DIPLOMACY_JOINT_DEVELOPMENT = 4,
    DIPLOMACY_AID = 5,
    DIPLOMACY_ITEMS = 6,
};

// The envoy's stamina of each proposal.
u32 GetEnvoyStamina(u32 item);
// The refusal message when the force cannot make the proposal now (no envoy, nobody to address,
// nothing to give ...), 0 when it can.
u32 CheckDiplomacyCommand(u32 force, u32 item);
// The forces the proposal may be addressed to (NO_FORCE-terminated, room 22); the count.
u32 ListProposalTargets(u32 force, u32 item, u32* out);

// ---- the condition offered ------------------------------------------------------------------

// Gold, food as gold at the market's buy rate, or an item (the seal the most).
u32 ConditionValue();
bool HasCondition();
// What the force could offer: gold, food, or an item of its ruler's.
bool CanOfferCondition(u32 force);
// The offered gold and food go from the force to the addressed one (never more than it holds),
// and the item from its ruler to the addressed ruler while he still owns it.
void PayCondition(u32 force);

// ---- technologies (their names: GetTechnologyName) -------------------------------------------

u32 GetTechnologyCost(u32 technology);  // 4500 x i gold
u32 GetTechnologyMonths(u32 technology);  // 6 x i months
// The first of 1..6 the force lacks, NO_TECHNOLOGY when it has all.
u32 FirstMissingTechnology(u32 force);
// In order, the technologies the force lacks while its gold covers each (the list stops at the
// first it cannot pay) whose months the alliance with the partner covers; 0-terminated, room 7.
u32 ListDevelopableTechnologies(u32 force, u32 partner, u32* out);

// ---- acceptance -----------------------------------------------------------------------------

// The chance in percent (0: refused outright), before the date-seeded draw.
u32 AlliancePercent();
u32 JointOperationPercent();
u32 GiftPercent();
u32 SurrenderPercent();
u32 JointDevelopmentPercent();
u32 AidPercent();
u32 ProposalPercent(u32 item);
bool AllianceAcceptance();
bool JointOperationAcceptance();
bool GiftAcceptance();
bool SurrenderAcceptance();
bool JointDevelopmentAcceptance();
bool AidAcceptance();
bool ProposalAcceptance(u32 item);
// What a person answering would be told on agreeing (the proposal cannot be accepted), or 0.
u32 ProposalBlockMessage(u32 item);

// ---- the audience ---------------------------------------------------------------------------

enum AudienceResult : u32 {
    AUDIENCE_ACCEPTED = 0,
    AUDIENCE_REFUSED = 1,
    AUDIENCE_ENVOY_ESCAPED = 2,  // the beheading was ordered, he got away
    AUDIENCE_ADVICE = 3,  // the advisor spoke; the answer is asked again
    AUDIENCE_ENVOY_KILLED = 4,
};

// A computer ruler's answer: accept what the formula accepts, else the beheading date-seeded by
// his hostility, else refusal.
u32 DecideComputerAnswer(bool formulaAccepts);
// The serving non-ruler in the city with war 80 and calmness 3 at most who would chase an
// envoy out (the largest random weight), or NO_OFFICER.
u32 FindHotHeadedOfficer(u32 city);
// The chance in percent that an ordered beheading kills the envoy: none for a ruler or a
// special person, (100 - war) / 5 otherwise, never below 0.
u32 EnvoyDeathChance(u32 envoy);
// The beheading ordered: raises the proposer's hostility; AUDIENCE_ENVOY_KILLED when he dies
// (he is killed), AUDIENCE_ENVOY_ESCAPED otherwise.
u32 OrderEnvoyBeheaded();
// A hot-headed officer drove the envoy out: hostility and the chase mark.
void ChaseEnvoyAway();

// ---- effects (one command point of the proposer and the envoy's reward each) -----------------

void ApplyAlliance(u32 force, bool accepted);
void ApplyJointOperation(u32 force, bool accepted);
void ApplyGift(bool accepted);
void ApplySurrender(bool accepted);
void ApplyJointDevelopment(u32 force, bool accepted);
// The aid given, or nothing on a refusal: *outKind PAYMENT_GOLD or PAYMENT_FOOD and *outAmount.
void ApplyAid(bool accepted, u32* outKind = nullptr, u32* outAmount = nullptr);
void ApplyProposal(u32 item, bool accepted);

// The giver's aid to the receiver, in gold or food by what the giver holds; an unpaid aid of the
// receiver to the giver is cleared instead of marking a new one. The amount is returned.
u32 GiveAid(u32 receiver, u32 giver, u32* outKind);

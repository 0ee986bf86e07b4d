// The computer ruler's diplomacy.

#include "strategy/ai/alliances.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/gbk.h"
#include "strategy/ai/ai_sort.h"
#include "strategy/ai/assessment.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/commands/diplomacy_dialogs.h"
#include "toolkit/message_box.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Carries out a computer ruler's offers to other forces through one shared proposal,
// g_diplomacyProposal. Each offer picks an envoy, resets the proposal and fills it in; a computer
// force then has it applied directly, while a person's force is asked. For alliances and joint
// operations a person is asked only after a gift has been found that passes the acceptance test.
// The strengths and reserves come from the assessment of the ruler whose turn it is, so that has
// to be made first.
constexpr u32 ALLIANCE_ENVOY_STAMINA = 60;
constexpr u32 JOINT_OPERATION_ENVOY_STAMINA = 40;
constexpr u32 JOINT_DEVELOPMENT_ENVOY_STAMINA = 50;
constexpr u32 OFFER_STEP = 200;
constexpr u32 OFFER_LIMIT = 10000;
constexpr u32 ALLIANCE_NOTICE_TIME = 3;
constexpr u32 MIN_ALLIANCE_MONTHS = 3;
constexpr u32 MAX_ALLIANCE_MONTHS = 60;
constexpr u32 JOINT_DEVELOPMENT_MIN_MONTHS = 11;

i32 Strength(u32 force) { return GetAiForceStrength(force); }

// The force's diplomats fit to travel, best first (or least able first); NO_OFFICER when none.
u32 ChooseEnvoy(u32 force, u32 stamina, bool best)
{
    u32 envoys[MAX_OFFICERS + 1];
    const u32 count = ListForceCommandOfficers(force, stamina, MANAGER_DIPLOMACY, envoys);
    if (count == 0) {
        return NO_OFFICER;
    }
    // Only the front of the sorted list is used: the ablest officer with best set, the least able
    // without it.
    SortIdsBy(envoys, count, GetOfficerBestAbilityWithItems, best);
    return envoys[0];
}

}  // namespace

// The envoy, target and terms must already be in the proposal, because the acceptance test takes
// no arguments. After a success the winning gift is left there for the proposal that follows.
bool AiFindWinningOffer(u32 force, bool (*accepts)())
{
    // Tries food amounts 0, 200, 400 and so on up to 9800, at most 50 rounds.
    for (u32 s = 0; s < OFFER_LIMIT; s += OFFER_STEP) {
        g_diplomacyProposal.giftGold = 0;
        g_diplomacyProposal.giftFood = s;
        // The food is in the proposal only so that its worth can be asked for; it is taken out
        // again before gold is chosen, or both gifts would be offered together.
        const u32 value = ConditionValue();
        g_diplomacyProposal.giftFood = 0;
        // Gold must exceed the reserve plus the gift, not merely equal it, and the same holds for
        // food below.
        if (GetForceGold(force) > AiGoldReserve() + value) {
            g_diplomacyProposal.giftGold = value;
        } else if (GetForceFood(force) > AiFoodReserve() + s) {
            g_diplomacyProposal.giftFood = s;
        } else {
            return false;
        }
        if (accepts()) {
            return true;
        }
    }
    return false;
}

u32 AiProposeAlliance(u32 force, u32 other, u32 months)
{
    if (GetForceCommandPoints(force) == 0) {
        return 0;
    }
    const u32 envoy = ChooseEnvoy(force, ALLIANCE_ENVOY_STAMINA, true);
    if (envoy == NO_OFFICER) {
        return 0;
    }
    ResetDiplomacyProposal();
    g_diplomacyProposal.envoy = envoy;
    g_diplomacyProposal.targetForce = other;
    g_diplomacyProposal.months = months;
    if (IsPlayerForce(other)) {
        // The person is approached only when a winning gift was found; otherwise the answer is 0
        // without a question.
        return AiFindWinningOffer(force, AllianceAcceptance) && ProposeAlliance(other) ? 1 : 0;
    }
    ApplyAlliance(other, true);
    char text[128];
    FormatStringBounded(text, sizeof text, "%s和%s好像结为同盟了。"_gbk, GetOfficerName(GetForceRuler(force)),
                        GetOfficerName(GetForceRuler(other)));
    ShowMessageTimed(text, MESSAGE_BOX_NO_SOUND, ALLIANCE_NOTICE_TIME, MESSAGE_BOX_CENTRED);
    return 1;
}

u32 AiSeekAlliance(u32 force)
{
    u32 neighbours[MAX_FORCES + 1];
    u32 strongest = NO_FORCE;
    const u32 bordering = ListForces(FORCE_QUERY_BORDERING, force, neighbours);
    // Allied neighbours count here too, unlike in the candidate list below. Of equally strong ones
    // the first listed stays.
    for (u32 i = 0; i < bordering; ++i) {
        if (strongest == NO_FORCE || Strength(neighbours[i]) > Strength(strongest)) {
            strongest = neighbours[i];
        }
    }
    if (strongest == NO_FORCE || Strength(strongest) <= 0) {
        return 0;
    }
    const u32 a = static_cast<u32>(Strength(strongest));
    // The added 1 keeps b above zero for a force without strength.
    const u32 b = static_cast<u32>(std::max(Strength(force), 0)) + 1;
    u32 candidates[MAX_FORCES + 1];
    const u32 count = ListForces(FORCE_QUERY_BORDERING | FORCE_QUERY_NOT_ALLIED, force, candidates);
    ShuffleIdsFixed(candidates, count);
    // Hostility towards the strongest neighbour rises even when no alliance comes of the search.
    RaiseForceHostility(force, strongest, 1);
    for (u32 i = 0; i < count && GetForceCommandPoints(force) > 0; ++i) {
        const u32 c = candidates[i];
        const u32 strength = static_cast<u32>(std::max(Strength(c), 0));
        // With a = 9000 and own strength 2999, b is 3000 and a candidate must have from 600 to
        // 6000. The strongest neighbour itself always fails the upper bound.
        if (!AreForcesBordering(c, strongest) || strength > 2 * a / 3 || 5 * strength < b) {
            continue;
        }
        // In the same example 9000 * 6 / 3001 gives 17 months, so hostility must be below 57. The
        // product is taken in 64 bits before the result is held to 3..60.
        const u32 months = std::clamp(static_cast<u32>(u64{a} * 6 / (b + 1)), MIN_ALLIANCE_MONTHS, MAX_ALLIANCE_MONTHS);
        if (GetForceHostility(force, c) < months + 40) {
            // The first candidate that passes ends the search, whether or not the alliance is
            // concluded.
            return AiProposeAlliance(force, c, months);
        }
        // A candidate that is too hostile is softened by 3 instead, which brings it nearer the
        // limit for a later search.
        LowerForceHostility(force, c, 3);
    }
    return 0;
}

u32 AiRequestJointOperation(u32 force, u32 target)
{
    if (GetJointOperationPartner(force) != NO_FORCE || target == NO_CITY) {
        return 0;
    }
    const u32 owner = GetCityOwner(target);
    u32 allies[MAX_FORCES + 1];
    ListAllyForcesForAttack(force, target, allies);
    u32 ally = NO_FORCE;
    for (u32 i = 0; allies[i] != NO_FORCE; ++i) {
        // An ally who is also allied to the city's owner is passed over. Among the rest the one
        // with the most soldiers is asked, the first listed on a tie.
        if (!AreForcesAllied(allies[i], owner) &&
            (ally == NO_FORCE || GetForceSoldiers(allies[i]) > GetForceSoldiers(ally))) {
            ally = allies[i];
        }
    }
    if (ally == NO_FORCE) {
        return 0;
    }
    // The least able diplomat goes on this errand, while the other offers send the ablest.
    const u32 envoy = ChooseEnvoy(force, JOINT_OPERATION_ENVOY_STAMINA, false);
    if (envoy == NO_OFFICER) {
        return 0;
    }
    ResetDiplomacyProposal();
    g_diplomacyProposal.envoy = envoy;
    g_diplomacyProposal.targetForce = ally;
    g_diplomacyProposal.targetCity = target;
    if (IsPlayerForce(ally)) {
        return AiFindWinningOffer(force, JointOperationAcceptance) && ProposeJointOperation(ally) ? 1 : 0;
    }
    ApplyJointOperation(ally, true);
    return 1;
}

u32 AiProposeJointDevelopment(u32 force, u32 partner, u32 technology)
{
    const u32 envoy = ChooseEnvoy(force, JOINT_DEVELOPMENT_ENVOY_STAMINA, true);
    if (envoy == NO_OFFICER) {
        return 0;
    }
    ResetDiplomacyProposal();
    g_diplomacyProposal.envoy = envoy;
    g_diplomacyProposal.targetForce = partner;
    g_diplomacyProposal.technology = technology;
    if (IsPlayerForce(partner)) {
        // The person's answer is not looked at: 1 means that the proposal was made, not that it
        // was accepted.
        ProposeJointDevelopment(partner);
    } else {
        ApplyJointDevelopment(partner, true);
    }
    return 1;
}

u32 AiSeekJointDevelopment(u32 force)
{
    const u32 reserve = AiGoldReserve();
    if (GetForceCommandPoints(force) == 0 || GetElapsedMonths() <= JOINT_DEVELOPMENT_MIN_MONTHS ||
        GetJointDevelopmentPartner(force) != NO_FORCE || GetForceGold(force) < GetTechnologyCost(1) + 2 * reserve ||
        ChooseEnvoy(force, JOINT_DEVELOPMENT_ENVOY_STAMINA, true) == NO_OFFICER) {
        return 0;
    }
    u32 others[MAX_FORCES + 1];
    u32 count = 0;
    for (u32 f = 1; f <= MAX_FORCES; ++f) {
        if (f != force && !IsForceSlotEmpty(f)) {
            others[count++] = f;
        }
    }
    ShuffleIdsFixed(others, count);
    const u32 d = GetDifficulty();
    for (u32 i = 0; i < count; ++i) {
        const u32 p = others[i];
        const u32 h = std::max(GetForceHostility(force, p), GetForceHostility(p, force));
        // At difficulty 1 a hostility above 20 rules the partner out, and a hostility of 10 leaves
        // a chance of 40 to be passed over. The larger hostility of the two directions counts. The
        // test against 50 keeps the unsigned subtraction from wrapping.
        if (10 * d + 10 < h || RollChance(h * d < 50 ? 50 - h * d : 0) || GetJointDevelopmentPartner(p) != NO_FORCE) {
            continue;
        }
        // Technologies are tried from the highest number down, so the first that fits is the
        // highest both sides lack and can pay for.
        for (u32 n = TECHNOLOGY_COUNT; n >= 1; --n) {
            const u32 cost = GetTechnologyCost(n);
            if (HasForceTechnology(force, n) || HasForceTechnology(p, n) || GetForceGold(force) < cost + 3 * reserve ||
                GetForceGold(p) < 7 * cost) {
                continue;
            }
            // An existing alliance must last at least as long as the development takes.
            if (AreForcesAllied(force, p)) {
                if ((!IsPlayerForce(p) || GetForceHostility(force, p) <= 5) &&
                    GetAllianceMonths(force, p) >= GetTechnologyMonths(n)) {
                    AiProposeJointDevelopment(force, p, n);
                    return 1;
                }
            } else if (!IsPlayerForce(p) &&
                       AiProposeAlliance(force, p, std::min(6 * n + 5, MAX_ALLIANCE_MONTHS)) != 0) {
                AiProposeJointDevelopment(force, p, n);
                return 1;
            }
        }
    }
    return 0;
}

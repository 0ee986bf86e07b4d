// The envoy's commands: their forms, the audience and the envoy's closing words.

#include "strategy/commands/diplomacy_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "flow/monthly_events.h"
#include "platform/gbk.h"
#include "screens/command_scenes.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/command_helpers.h"
#include "strategy/commands.h"
#include "strategy/commands/command_dialogs.h"
#include "strategy/commands/diplomacy.h"
#include "strategy/info_screens.h"
#include "strategy/ruler_list.h"
#include "platform/text_layout.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

constexpr u32 AUDIENCE_MUSIC = 14;
constexpr u32 AUDIENCE_SCENE = 50;
// Index of the advisor in the cast that RunEnvoyAudience passes to OpenCommandScene: ruler 0,
// envoy 1, advisor 2. Reordering that list means changing this constant as well.
constexpr u32 ADVISOR_SPRITE = 2;
constexpr i32 HEADER_X = 112, HEADER_Y = 24, HEADER_HEIGHT = 32;
constexpr u32 HEADER_FRAME_STYLE = 6;
constexpr u32 HEADER_TEXT_COLOUR = 15;
constexpr u32 AID_SOUND = 6;
// Column masks of the ruler list. 0x1DE has seven bits set, one for each of the seven columns
// named; the partner mask 0x1E keeps just the lowest four of them.
constexpr u32 RULER_COLUMNS = 0x1DE;  // location, fame, gold, food, hostility, alliance, border
constexpr u32 PARTNER_COLUMNS = 0x1E;  // location, fame, gold, food
// Upper limits for a single offer. ChooseGift lowers them further to what the force holds.
constexpr u32 MAX_GIFT_GOLD = 10000;
constexpr u32 MAX_GIFT_FOOD = 50000;
constexpr u32 MIN_TERM = 3, MAX_TERM = 60;

// The audience's lines per proposal: greeting, proposal, accept, refuse, beheading, advice for,
// advice against; the envoy after acceptance, after refusal, when killed, when he escaped.
enum AudienceLine : u32 {
    // The order is a contract with TEXTS: each value is the position of its message in the
    // audience array, so a line inserted here needs a number at the same place in all the rows.
    LINE_GREETING,
    LINE_PROPOSAL,
    LINE_ACCEPT,
    LINE_REFUSE,
    LINE_BEHEAD,
    LINE_ADVISE_FOR,
    LINE_ADVISE_AGAINST,
    LINE_ENVOY_ACCEPTED,
    LINE_ENVOY_REFUSED,
    LINE_ENVOY_KILLED,
    LINE_ENVOY_ESCAPED,
    AUDIENCE_LINES,
};

// One proposal's message numbers. The audience array is indexed by AudienceLine, the remarks are
// the advisor's on the confirmation form, and the closings are the envoy's report once the
// audience is over.
struct ProposalTexts {
    u32 audience[AUDIENCE_LINES];
    u32 remarkSuccess, remarkFailure;
    u32 closingAccepted, closingRefused;
};

// Indexed by DiplomacyItem, so the rows must stay in that enum's order. For example
// TEXTS[DIPLOMACY_GIFT].audience[LINE_ACCEPT] is 33034. The surrender row alone has its own envoy
// lines after the answer, 17029 and 17033.
constexpr ProposalTexts TEXTS[DIPLOMACY_ITEMS] = {
    {{33073, 33000, 33002, 33008, 33069, 32000, 32001, 17027, 17031, 17035, 17036}, 24017, 24020, 17043, 17045},
    {{33073, 33018, 33020, 33026, 33069, 32002, 32003, 17027, 17031, 17035, 17036}, 24024, 24028, 17047, 17049},
    {{33073, 33032, 33034, 33041, 33069, 32004, 32005, 17027, 17031, 17035, 17036}, 24032, 24035, 17051, 17053},
    {{33073, 33047, 33050, 33053, 33069, 32006, 32007, 17029, 17033, 17035, 17036}, 24038, 24041, 17055, 17057},
    {{33073, 33055, 33057, 33059, 33069, 32008, 32009, 17027, 17031, 17035, 17036}, 24045, 24049, 17059, 17061},
    {{33073, 33063, 33065, 33067, 33069, 32013, 32014, 17027, 17031, 17035, 17036}, 24053, 24056, 17063, 17065},
};

constexpr u32 HOT_HEAD_LINE = 32011;
constexpr u32 TOLD_OF_ENVOY = 34044;
constexpr u32 ALLIED_ENVOY = 34045;
constexpr u32 ENVOY_DIED = 17040;
constexpr u32 ENVOY_CHASED = 17041;
constexpr u32 AID_RECEIVED = 17038;
// The one refusal of CheckDiplomacyCommand that needs names filled in, which is why Prepare
// handles it apart from the rest.
constexpr u32 ALREADY_DEVELOPING = 17023;

// The addressed side speaks from the upper window, the envoy from the lower one.
constexpr u32 ADDRESSED_SIDE = SPEAKER_UPPER_LEFT;
constexpr u32 ENVOY_SIDE = SPEAKER_LOWER_RIGHT;

// The result is cut at 255 bytes. The arguments go through C varargs, so strings must be passed as
// c_str(); the temporaries that callers take it from live until the call is over.
std::string Format(const char* gbkFormat, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, gbkFormat, args...);
    return buffer;
}

std::string RulerName(u32 force) { return GetForceRulerName(force); }
std::string OfficerName(u32 officer) { return GetOfficerName(officer); }

// Relies on at most one of the three being set: gold is looked at first, then food, then the item,
// and a second one would go unmentioned. With giftGold 500 the text is "黄金 500"; with nothing set
// it is "无".
std::string ConditionText()
{
    const DiplomacyProposal& d = g_diplomacyProposal;
    if (d.giftGold != 0) {
        return Format("黄金 %u"_gbk, d.giftGold);
    }
    if (d.giftFood != 0) {
        return Format("军粮 %u"_gbk, d.giftFood);
    }
    return d.giftItem != NO_ITEM ? std::string(GetItemName(d.giftItem)) : std::string("无"_gbk);
}

// Empties only the offer; target, envoy, term, city and technology stay as picked. It has to run
// before a new choice is stored, or an earlier gold offer would hide a later item in
// ConditionText.
void ClearCondition()
{
    g_diplomacyProposal.giftGold = 0;
    g_diplomacyProposal.giftFood = 0;
    g_diplomacyProposal.giftItem = NO_ITEM;
}

// What the force offers: gold, food or one of its ruler's items; a cancelled choice asks
// again. False when nothing was chosen.
bool ChooseGift(u32 force)
{
    const u32 ruler = GetForceRuler(force);
    // Filled by the ListOfficerItems call in the initialiser below, and read again when the item
    // list is opened.
    u32 items[ITEM_COUNT + 1];
    const bool kinds[3] = {GetForceGold(force) != 0, GetForceFood(force) != 0,
                           ListOfficerItems(ruler, items, true) != 0};
    static const char* const NAMES[3] = {"黄金"_gbk, "军粮"_gbk, "宝物"_gbk};
    const char* entries[3];
    u32 kindOf[3], count = 0;
    // Only the kinds at hand become menu rows, and kindOf leads from a row back to its kind. A
    // force with food and items but no gold gets two rows with kindOf {1, 2}, so row 0 means food.
    for (u32 k = 0; k < 3; ++k) {
        if (kinds[k]) {
            entries[count] = NAMES[k];
            kindOf[count++] = k;
        }
    }
    if (count == 0) {
        return false;
    }
    for (;;) {
        // A single kind needs no menu. From the menu, any value outside the rows counts as
        // cancelled and gives up the whole choice.
        const u32 chosen = count == 1 ? 0 : CommandMenu(count, entries);
        if (chosen >= count) {
            return false;
        }
        const u32 kind = kindOf[chosen];
        // Cleared on every round, so that an offer left from an earlier pass through the form
        // cannot stand beside the new one.
        ClearCondition();
        if (kind == 2) {
            const u32 item = ChooseItemFromList(items);
            if (item != NO_ITEM) {
                g_diplomacyProposal.giftItem = item;
                return true;
            }
        } else {
            // The smaller of holdings and limit: with 3200 gold at most 3200 can be entered, with
            // 25000 the limit of 10000 applies.
            const u32 most =
                kind == 0 ? std::min(GetForceGold(force), MAX_GIFT_GOLD) : std::min(GetForceFood(force), MAX_GIFT_FOOD);
            const std::string prompt = CommandText(17016, {}, {}, {}, {NAMES[kind]});
            const u32 amount = InputNumber(1, most, prompt.c_str(), 1, 1);
            if (amount != NO_EVENT_ID) {
                (kind == 0 ? g_diplomacyProposal.giftGold : g_diplomacyProposal.giftFood) = amount;
                return true;
            }
        }
        // With one kind there is no menu to return to, so a cancelled input ends the choice;
        // otherwise the same input would open again without a way out.
        if (count == 1) {
            return false;
        }
    }
}

// The alliance's and joint operation's condition: first whether to offer anything at all.
bool ChooseCondition(u32 force)
{
    // True also means "no condition": the step counts as done when the force has nothing to offer
    // or the player declines to offer anything. False comes only from a ChooseGift that was
    // entered and then cancelled.
    ClearCondition();
    if (!CanOfferCondition(force) || !EventAsk(17005, CommandText(17005).c_str())) {
        return true;
    }
    return ChooseGift(force);
}

u32 PickRuler(u32 force, u32* forces, u32 columns, u32 titleMessage)
{
    const std::string title = CommandText(titleMessage);
    return SelectOneRuler(force, forces, columns, 0, title.c_str());
}

// The stamina needed and the flag for listing unavailable officers share one argument. A cancelled
// choice leaves NO_OFFICER in the proposal, which is also how the step reports failure.
bool PickEnvoy(u32 force, u32 item, u32 titleMessage)
{
    u32 envoys[MAX_OFFICERS + 1];
    ListForceCommandOfficers(force, GetEnvoyStamina(item) | COMMAND_SHOW_UNAVAILABLE, MANAGER_DIPLOMACY, envoys);
    g_diplomacyProposal.envoy = ChooseCommandOfficer(envoys, EXECUTOR_COLUMNS, OFFICER_COLUMN_POLITICS, titleMessage);
    return g_diplomacyProposal.envoy != NO_OFFICER;
}

// The choice is written straight into the proposal, even when cancelled: targetForce is then
// NO_FORCE and whatever was picked before is lost.
bool PickTarget(u32 force, u32 item, u32 titleMessage, u32 columns = RULER_COLUMNS)
{
    u32 forces[MAX_FORCES + 1];
    ListProposalTargets(force, item, forces);
    g_diplomacyProposal.targetForce = PickRuler(force, forces, columns, titleMessage);
    return g_diplomacyProposal.targetForce != NO_FORCE;
}

// The advisor's remark on the confirmation: his prediction keyed by the target and the envoy.
std::string Remark(u32 advisor, u32 item, u32 extraKey = 0)
{
    if (advisor == NO_OFFICER) {
        return {};
    }
    const DiplomacyProposal& d = g_diplomacyProposal;
    // Needs target and envoy already picked, since both the key and the acceptance formula read
    // them. The same picks give the same key, so reopening the confirmation does not ask for a
    // different prediction; extraKey lets a further choice, such as the city, count too.
    const bool success = PredictSuccess(advisor, d.targetForce + d.envoy + extraKey, ProposalAcceptance(item));
    const u32 message = success ? TEXTS[item].remarkSuccess : TEXTS[item].remarkFailure;
    return FormatCommandRemark(message, NO_CITY, advisor, d.envoy);
}

void Confirm(CommandForm* form, const std::string& choices, const std::string& remark)
{
    // An empty remark, which Remark returns when there is no advisor, is passed on as a null
    // pointer instead of an empty text.
    SetCommandFormTexts(form, choices.c_str(), remark.empty() ? nullptr : remark.c_str());
}

// The proposal judged and, with a person on either side, played; then applied.
bool Propose(u32 item, const std::string& header)
{
    // The proposal has no field for the proposer: it is derived from the envoy, so a valid envoy
    // must be set before this is called.
    const u32 proposer = GetOfficerForce(g_diplomacyProposal.envoy), addressed = g_diplomacyProposal.targetForce;
    const bool accepts = ProposalAcceptance(item);
    bool accepted = accepts;
    // Between two computer forces the formula's verdict stands as it is. With a player on either
    // side the audience decides, and its result may differ from the formula; a beheading or a
    // chase counts as not accepted.
    if (IsPlayerForce(proposer) || IsPlayerForce(addressed)) {
        accepted =
            RunEnvoyAudience(proposer, item, accepts, header.c_str(), ProposalBlockMessage(item)) == AUDIENCE_ACCEPTED;
    }
    // Aid bypasses ApplyProposal because the kind and amount given are known only from ApplyAid's
    // out parameters, and the receiving player is told both.
    if (item == DIPLOMACY_AID) {
        u32 kind = PAYMENT_GOLD, amount = 0;
        ApplyAid(accepted, &kind, &amount);
        if (accepted && IsPlayerForce(proposer)) {
            const char* kindName = kind == PAYMENT_GOLD ? "黄金"_gbk : "军粮"_gbk;
            const std::string told = CommandText(AID_RECEIVED, {GetForceRuler(addressed)}, {}, {amount}, {kindName});
            EventNotice(AID_RECEIVED, told.c_str(), AID_SOUND);
        }
    } else {
        ApplyProposal(item, accepted);
    }
    return accepted;
}

// The envoy's report back to his ruler.
void CloseCommand(u32 item, bool accepted, u32 envoy, u32 proposer, u32 addressed)
{
    const u32 ruler = GetForceRuler(proposer), theirs = GetForceRuler(addressed);
    // The order of the tests matters. A killed or chased envoy also arrives here with accepted
    // false, so both cases must be caught before the ordinary refusal text. A dead envoy cannot
    // report, so his ruler speaks instead.
    if (IsOfficerDead(envoy)) {
        EventSay(ruler, ENVOY_DIED, CommandText(ENVOY_DIED, {ruler, envoy, theirs}).c_str());
    } else if (g_envoyChasedAway) {
        EventSay(envoy, ENVOY_CHASED, CommandText(ENVOY_CHASED, {envoy, theirs}).c_str());
    } else {
        const u32 message = accepted ? TEXTS[item].closingAccepted : TEXTS[item].closingRefused;
        EventSay(envoy, message, CommandText(message, {envoy, theirs}).c_str());
    }
}

// The proposal sent and reported: every command ends here once its form was confirmed.
u32 Send(u32 item, const std::string& header)
{
    // Envoy, proposer and addressed force are copied before Propose, because the audience may kill
    // the envoy and the effects are applied there; the report afterwards must not depend on
    // looking them up again.
    const u32 envoy = g_diplomacyProposal.envoy, proposer = GetOfficerForce(envoy);
    const u32 addressed = g_diplomacyProposal.targetForce;
    const bool accepted = Propose(item, header);
    CloseCommand(item, accepted, envoy, proposer, addressed);
    // 1 means the envoy was sent, whatever the answer was. The commands return 0 only when they
    // stop before this point.
    return 1;
}

// The gate in front of every form: 0 stops the command. Command points are checked before the
// conditions of the proposal itself, and the refusal is shown from here, so callers just return.
u32 Prepare(u32 item)
{
    const u32 force = g_currentForce;
    if (!CheckForceCommandPoints(force)) {
        return 0;
    }
    const u32 refusal = CheckDiplomacyCommand(force, item);
    if (refusal == ALREADY_DEVELOPING) {
        const u32 partner = GetJointDevelopmentPartner(force);
        const std::string text = CommandText(refusal, {GetForceRuler(partner)}, {}, {},
                                             {GetTechnologyName(GetJointDevelopmentTechnology(force))});
        EventNotice(refusal, text.c_str(), EVENT_FAILURE_SOUND);
        return 0;
    }
    return refusal != 0 ? RefuseCommand(refusal) : 1;
}

}  // namespace

// The reset belongs here because the individual commands do not do it themselves. Without it,
// fields that a form never asks for would keep the values of the previous proposal, and an old
// chase mark would mislead CloseCommand.
u32 RunDiplomacyCommand(u32 item)
{
    ResetDiplomacyProposal();
    switch (item) {
        case DIPLOMACY_ALLIANCE: return RunAllianceCommand();
        case DIPLOMACY_JOINT_OPERATION: return RunJointOperationCommand();
        case DIPLOMACY_GIFT: return RunGiftCommand();
        case DIPLOMACY_SURRENDER: return RunSurrenderCommand();
        case DIPLOMACY_JOINT_DEVELOPMENT: return RunJointDevelopmentCommand();
        case DIPLOMACY_AID: return RunAidCommand();
        default: return 0;
    }
}

u32 RunAllianceCommand()
{
    if (Prepare(DIPLOMACY_ALLIANCE) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    // The pattern of all six commands: the first callback carries out one step and returns false
    // when it was cancelled, the second writes the confirmation. The last step is the default
    // case. Both work on the global proposal through references, so the confirmation shows the
    // current picks.
    const bool done = RunCommandForm(
        FORM_ALLIANCE, advisor,
        [&](u32 step) {
            switch (step) {
                case 0: return PickTarget(force, DIPLOMACY_ALLIANCE, 17002);
                case 1: {
                    const std::string prompt = CommandText(17003);
                    const u32 months = InputNumber(MIN_TERM, MAX_TERM, prompt.c_str(), MIN_TERM, 1);
                    // A cancelled input is stored as 0 months, so the marker value for cancelling
                    // never reaches the proposal as a term.
                    d.months = months == NO_EVENT_ID ? 0 : months;
                    return months != NO_EVENT_ID;
                }
                case 2: return PickEnvoy(force, DIPLOMACY_ALLIANCE, 17004);
                default: return ChooseCondition(force);
            }
        },
        [&](CommandForm* form) {
            Confirm(form,
                    Format("%s\n%u个月\n%s\n%s"_gbk, RulerName(d.targetForce).c_str(), d.months,
                           OfficerName(d.envoy).c_str(), ConditionText().c_str()),
                    Remark(advisor, DIPLOMACY_ALLIANCE));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_ALLIANCE, Format("内容: 同盟%2u个月  条件:%s"_gbk, d.months, ConditionText().c_str()));
}

u32 RunJointOperationCommand()
{
    if (Prepare(DIPLOMACY_JOINT_OPERATION) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    // Used for the first step and again from the second when no partner was chosen. It returns
    // true only with a city set in the proposal.
    auto pickCity = [&]() {
        u32 cities[MAX_CITIES + 1];
        ListHostileCitiesWithAllyHelp(force, cities);
        d.targetCity = ChooseCommandCity(cities, 17009);
        if (d.targetCity == NO_CITY) {
            return false;
        }
        // A force that already has a joint operation is asked first, with the present partner's
        // ruler and target city named. Declining clears the city just picked and counts as a
        // cancelled step.
        const u32 partner = GetJointOperationPartner(force);
        if (partner != NO_FORCE) {
            const std::string ask = CommandText(17012, {GetForceRuler(partner)}, {GetJointOperationTargetCity(force)});
            if (!EventAsk(17012, ask.c_str())) {
                d.targetCity = NO_CITY;
                return false;
            }
        }
        return true;
    };
    const bool done = RunCommandForm(
        FORM_JOINT_OPERATION, advisor,
        [&](u32 step) {
            switch (step) {
                case 0: return pickCity();
                case 1:
                    // A cancelled partner goes back to the city.
                    while (!PickTarget(force, DIPLOMACY_JOINT_OPERATION, 17010, PARTNER_COLUMNS)) {
                        // Cancelling the city as well is the way out of the loop; a new city leads
                        // on to the partner list again.
                        if (!pickCity()) {
                            return false;
                        }
                    }
                    return true;
                case 2: return PickEnvoy(force, DIPLOMACY_JOINT_OPERATION, 17011);
                default: return ChooseCondition(force);
            }
        },
        [&](CommandForm* form) {
            // The target city goes into the remark's key, so the same partner and envoy can get
            // another prediction for another city.
            Confirm(form,
                    Format("%s\n%s\n%s\n%s"_gbk, GetCityName(d.targetCity), RulerName(d.targetForce).c_str(),
                           OfficerName(d.envoy).c_str(), ConditionText().c_str()),
                    Remark(advisor, DIPLOMACY_JOINT_OPERATION, d.targetCity));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_JOINT_OPERATION,
                Format("内容:协同作战 条件:%s 目标城市:%s"_gbk, ConditionText().c_str(), GetCityName(d.targetCity)));
}

u32 RunGiftCommand()
{
    if (Prepare(DIPLOMACY_GIFT) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    const bool done = RunCommandForm(
        FORM_GIFT, advisor,
        [&](u32 step) {
            switch (step) {
                case 0: return PickTarget(force, DIPLOMACY_GIFT, 17014);
                case 1: return PickEnvoy(force, DIPLOMACY_GIFT, 17015);
                // Calls ChooseGift directly, not ChooseCondition: a gift must have contents, so
                // there is no question about whether to offer anything, and cancelling fails the
                // step.
                default: return ChooseGift(force);
            }
        },
        [&](CommandForm* form) {
            Confirm(form,
                    Format("%s\n%s\n%s"_gbk, RulerName(d.targetForce).c_str(), OfficerName(d.envoy).c_str(),
                           ConditionText().c_str()),
                    Remark(advisor, DIPLOMACY_GIFT));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_GIFT, Format("内容:送礼   礼物:%s"_gbk, ConditionText().c_str()));
}

u32 RunSurrenderCommand()
{
    if (Prepare(DIPLOMACY_SURRENDER) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    const bool done = RunCommandForm(
        FORM_SURRENDER_DEMAND, advisor,
        [&](u32 step) {
            // Two steps only. A demand to surrender carries no condition, so the offer stays empty
            // as the reset left it.
            return step == 0 ? PickTarget(force, DIPLOMACY_SURRENDER, 17018)
                             : PickEnvoy(force, DIPLOMACY_SURRENDER, 17019);
        },
        [&](CommandForm* form) {
            Confirm(form, Format("%s\n%s"_gbk, RulerName(d.targetForce).c_str(), OfficerName(d.envoy).c_str()),
                    Remark(advisor, DIPLOMACY_SURRENDER));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_SURRENDER, "内容 : 劝降"_gbk);
}

u32 RunJointDevelopmentCommand()
{
    if (Prepare(DIPLOMACY_JOINT_DEVELOPMENT) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    // Reads targetForce, so a partner must be picked first. An empty list and a cancelled menu
    // both return false, and the caller treats them alike.
    auto pickTechnology = [&]() {
        u32 technologies[TECHNOLOGY_COUNT + 1];
        const u32 count = ListDevelopableTechnologies(force, d.targetForce, technologies);
        if (count == 0) {
            return false;
        }
        // The strings own the text that entries points to. Both arrays have a fixed size and live
        // until the menu has returned, so the pointers stay valid.
        std::string lines[TECHNOLOGY_COUNT];
        const char* entries[TECHNOLOGY_COUNT];
        for (u32 i = 0; i < count; ++i) {
            const u32 t = technologies[i];
            // For technology 2 the row shows 9000 gold (4500 x 2) and a term of 12 months (6 x 2).
            // The padding keeps the columns aligned.
            lines[i] = Format("%-7s黄金%5u 期限%2u个月"_gbk, GetTechnologyName(t), GetTechnologyCost(t),
                              GetTechnologyMonths(t));
            entries[i] = lines[i].c_str();
        }
        const u32 chosen = CommandMenu(count, entries);
        if (chosen >= count) {
            return false;
        }
        d.technology = technologies[chosen];
        return true;
    };
    const bool done = RunCommandForm(
        FORM_JOINT_DEVELOPMENT, advisor,
        [&](u32 step) {
            switch (step) {
                case 0: return PickTarget(force, DIPLOMACY_JOINT_DEVELOPMENT, 17025);
                case 1:
                    // A cancelled technology, or a partner whose alliance covers nothing
                    // affordable: back to the partner.
                    while (!pickTechnology()) {
                        // Every new partner leads to a freshly built list, because the months left
                        // in the alliance differ from partner to partner. Cancelling here ends the
                        // step.
                        if (!PickTarget(force, DIPLOMACY_JOINT_DEVELOPMENT, 17025)) {
                            return false;
                        }
                    }
                    return true;
                default: return PickEnvoy(force, DIPLOMACY_JOINT_DEVELOPMENT, 17019);
            }
        },
        [&](CommandForm* form) {
            Confirm(form,
                    Format("%s\n%s\n%s"_gbk, RulerName(d.targetForce).c_str(), GetTechnologyName(d.technology),
                           OfficerName(d.envoy).c_str()),
                    Remark(advisor, DIPLOMACY_JOINT_DEVELOPMENT));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_JOINT_DEVELOPMENT, Format("内容:共同开发  费用:%u 武器:%s"_gbk,
                                                    GetTechnologyCost(d.technology), GetTechnologyName(d.technology)));
}

u32 RunAidCommand()
{
    if (Prepare(DIPLOMACY_AID) == 0) {
        return 0;
    }
    const u32 force = g_currentForce, advisor = GetAvailableForceAdvisor(force);
    DiplomacyProposal& d = g_diplomacyProposal;
    const bool done = RunCommandForm(
        FORM_AID, advisor,
        [&](u32 step) {
            // The force giving the command is the one that receives; the ruler picked here is
            // asked to give.
            return step == 0 ? PickTarget(force, DIPLOMACY_AID, 17020) : PickEnvoy(force, DIPLOMACY_AID, 17011);
        },
        [&](CommandForm* form) {
            Confirm(form, Format("%s\n%s"_gbk, RulerName(d.targetForce).c_str(), OfficerName(d.envoy).c_str()),
                    Remark(advisor, DIPLOMACY_AID));
        });
    if (!done) {
        return 0;
    }
    return Send(DIPLOMACY_AID, "内容∶援助"_gbk);
}

// ---- proposals ------------------------------------------------------------------------------

bool ProposeAlliance(u32 force)
{
    // Here force is the addressed one, not the proposer. Envoy, term and condition must already be
    // in the proposal, as no form is run; nor is there a closing report, which only Send adds.
    g_diplomacyProposal.targetForce = force;
    return Propose(DIPLOMACY_ALLIANCE,
                   Format("内容: 同盟%2u个月  条件:%s"_gbk, g_diplomacyProposal.months, ConditionText().c_str()));
}

bool ProposeJointOperation(u32 force)
{
    // As with the alliance, force is the partner addressed; the target city must be set beforehand
    // because the header names it.
    g_diplomacyProposal.targetForce = force;
    return Propose(DIPLOMACY_JOINT_OPERATION, Format("内容:协同作战 条件:%s 目标城市:%s"_gbk, ConditionText().c_str(),
                                                     GetCityName(g_diplomacyProposal.targetCity)));
}

// Takes no force: the target, the envoy and the gift are all expected in the proposal already.
bool ProposeGift() { return Propose(DIPLOMACY_GIFT, Format("内容:送礼   礼物:%s"_gbk, ConditionText().c_str())); }
bool ProposeSurrender() { return Propose(DIPLOMACY_SURRENDER, "内容 : 劝降"_gbk); }

bool ProposeJointDevelopment(u32 force)
{
    g_diplomacyProposal.targetForce = force;
    // The technology must be set before the call, since cost and name in the header are looked up
    // from it.
    const u32 t = g_diplomacyProposal.technology;
    return Propose(DIPLOMACY_JOINT_DEVELOPMENT,
                   Format("内容:共同开发  费用:%u 武器:%s"_gbk, GetTechnologyCost(t), GetTechnologyName(t)));
}

bool ProposeAid() { return Propose(DIPLOMACY_AID, "内容∶援助"_gbk); }

// ---- the audience ---------------------------------------------------------------------------

u32 RunEnvoyAudience(u32 proposer, u32 item, bool formulaAccepts, const char* headerText, u32 blockMessage)
{
    // An item beyond the table is clamped to the last row, so 9 would use the texts of row 5, aid.
    const ProposalTexts& texts = TEXTS[std::min(item, DIPLOMACY_ITEMS - 1)];
    const u32 addressed = g_diplomacyProposal.targetForce, envoy = g_diplomacyProposal.envoy;
    const u32 ruler = GetForceRuler(addressed), proposerRuler = GetForceRuler(proposer);
    const bool person = IsPlayerForce(addressed);
    if (person) {
        EventNoticeWithOk(TOLD_OF_ENVOY, CommandText(TOLD_OF_ENVOY, {ruler, proposerRuler}).c_str());
    }
    EventMusic(AUDIENCE_MUSIC, true);
    // What is proposed stays over the scene for the whole audience.
    PanelWindow header;
    // Eight pixels for each byte plus a margin of 8 on both sides. A GBK character has two bytes
    // and so gets 16 pixels: "内容 : 劝降" is 11 bytes long, which makes the window 104 wide.
    OpenPanelWindow(&header, g_gameAreaRect.pos.x + HEADER_X, g_gameAreaRect.pos.y + HEADER_Y,
                    static_cast<i32>(std::strlen(headerText)) * 8 + 16, HEADER_HEIGHT, 1, HEADER_FRAME_STYLE);
    PrintPanelText(&header, 8, 8, HEADER_TEXT_COLOUR, headerText);
    const u32 advisor = GetForceAdvisor(addressed);
    // The advisor attends only when he is in his ruler's city. This one flag governs his sprite,
    // his advice to a computer ruler and the fourth entry of the player's menu.
    const bool advisorShown = advisor != NO_OFFICER && GetOfficerCity(advisor) == GetForceRulerCity(addressed);
    SceneSprite* sprites = OpenCommandScene(AUDIENCE_SCENE, 0, {ruler, envoy, advisorShown ? advisor : NO_OFFICER});
    if (!advisorShown) {
        sprites[ADVISOR_SPRITE].figure = SPRITE_SWITCHED_OFF;
    }
    // The script holds every answer one after another: an answer's part is reached by running
    // silently from the start to its first marker, then played on from there.
    auto from = [sprites](u32 first, u32 then) {
        RunCommandAnimationUntil(sprites, first);
        WaitForSceneMarker(then);
    };
    auto at = [](u32 marker) { WaitForSceneMarker(marker); };
    auto say = [](u32 side, u32 officer, u32 message, std::initializer_list<u32> officers) {
        EventSayAt(side, officer, message, CommandText(message, officers).c_str());
    };
    // The speakers' boxes stand over the scene and close before it: the scene's window puts
    // back the memory their backgrounds were saved in.
    auto finish = [&header](u32 result) {
        EventEndConversation();
        FinishSceneSilently();
        header.Close();
        PlaySeasonMusic();
        return result;
    };

    // Only a proposal the formula refuses can be cut short, with a chance of 20 percent and only
    // if such an officer is found. A player who is addressed then gets no menu. The result is a
    // plain refusal; the mark set by ChaseEnvoyAway is what lets CloseCommand tell the difference.
    if (!formulaAccepts && RollChance(20)) {
        const u32 hotHead = FindHotHeadedOfficer(GetForceRulerCity(addressed));
        if (hotHead != NO_OFFICER) {
            from(30, 31);
            say(ADDRESSED_SIDE, hotHead, HOT_HEAD_LINE, {hotHead, ruler});
            ChaseEnvoyAway();
            return finish(AUDIENCE_REFUSED);
        }
    }
    at(1);
    say(ADDRESSED_SIDE, ruler, texts.audience[LINE_GREETING], {ruler, envoy, proposerRuler});
    at(11);
    say(ENVOY_SIDE, envoy, texts.audience[LINE_PROPOSAL], {envoy, ruler, proposerRuler});

    // Call it only while advisorShown holds, since the advisor may otherwise be NO_OFFICER. A
    // block message takes precedence over the formula: even a proposal it accepts gets that text
    // when agreeing is impossible.
    auto advise = [&]() {
        const u32 message = blockMessage != 0 ? blockMessage
                            : formulaAccepts  ? texts.audience[LINE_ADVISE_FOR]
                                              : texts.audience[LINE_ADVISE_AGAINST];
        from(4, 13);
        say(ADDRESSED_SIDE, advisor, message, {advisor, ruler, envoy});
        at(14);
        // Back where the answers begin, for the next one.
        RunCommandAnimationUntil(sprites, 11);
    };
    u32 answer;
    if (person) {
        // The order matches AudienceResult, so the menu row is used as the answer directly: 0
        // accepts, 1 refuses, 2 orders the beheading, 3 asks for advice.
        static const char* const ANSWERS[4] = {"同意"_gbk, "拒绝"_gbk, "斩首"_gbk, "谏言"_gbk};
        for (;;) {
            answer = CommandMenu(advisorShown ? 4 : 3, ANSWERS);  // cancelled: asked again
            // Agreeing to a blocked proposal, or beheading the envoy of an ally, only brings a
            // notice, and the menu opens again.
            if (answer == AUDIENCE_ACCEPTED && blockMessage != 0) {
                EventNotice(blockMessage, CommandText(blockMessage, {ruler, envoy}).c_str());
            } else if (answer == AUDIENCE_ENVOY_ESCAPED && AreForcesAllied(proposer, addressed)) {
                EventNotice(ALLIED_ENVOY, CommandText(ALLIED_ENVOY, {ruler, envoy}).c_str());
            } else if (answer == AUDIENCE_ADVICE && advisorShown) {
                advise();
            } else if (answer <= AUDIENCE_ENVOY_ESCAPED) {
                break;
            }
        }
    } else {
        if (advisorShown) {
            advise();
        }
        answer = DecideComputerAnswer(formulaAccepts);
    }
    // Until now this value only meant that the beheading was ordered. OrderEnvoyBeheaded settles
    // whether he dies or gets away, and it must run before the scene goes on because the two
    // outcomes play different parts of the script.
    if (answer == AUDIENCE_ENVOY_ESCAPED) {
        // His record stays readable after his death for his last words.
        const u32 result = OrderEnvoyBeheaded();
        const bool killed = result == AUDIENCE_ENVOY_KILLED;
        killed ? from(25, 26) : from(7, 8);
        say(ADDRESSED_SIDE, ruler, texts.audience[LINE_BEHEAD], {ruler, envoy});
        at(killed ? 27 : 21);
        say(ENVOY_SIDE, envoy, texts.audience[killed ? LINE_ENVOY_KILLED : LINE_ENVOY_ESCAPED],
            {envoy, proposerRuler, ruler});
        return finish(result);
    }
    // Only acceptance and refusal are left here, so everything that is not accepted takes the
    // refusal's part of the script and its lines.
    const bool accepted = answer == AUDIENCE_ACCEPTED;
    accepted ? from(5, 6) : from(9, 10);
    say(ADDRESSED_SIDE, ruler, texts.audience[accepted ? LINE_ACCEPT : LINE_REFUSE], {ruler, envoy, proposerRuler});
    at(accepted ? 20 : 22);
    say(ENVOY_SIDE, envoy, texts.audience[accepted ? LINE_ENVOY_ACCEPTED : LINE_ENVOY_REFUSED],
        {envoy, ruler, proposerRuler});
    return finish(answer);
}

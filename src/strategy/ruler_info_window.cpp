// The ruler window (another force measured against the acting one, or the acting force with
// its joint undertakings, weapons and relations) and the ruler's yearly goal.

#include <cstring>

#include "flow/event_messages.h"
#include "flow/month.h"
#include "flow/monthly_events.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/map_drawing.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/yearly_goals.h"

namespace {

// The three kinds of window each get a place of their own, so none opens where another was left.
RememberedPlace s_otherRulerPlace, s_ownRulerPlace, s_goalPlace;

constexpr u32 GOAL_ICON = 41408;
constexpr u32 OFFICERS_UP = 12480;
constexpr u32 OFFICERS_DOWN = 12720;
constexpr u32 FAME_ICON = 59584;
constexpr u32 TECHNOLOGIES = 6;

constexpr u32 GOAL_TEXT_ALLIANCE = 44063;
constexpr u32 GOAL_TEXT_TECHNOLOGY = 44064;
constexpr u32 GOAL_TEXT_HOSTILITY = 44065;
constexpr u32 GOAL_TEXT_TAKE_CITY = 44067;
constexpr u32 GOAL_TEXT_SOLDIERS = 44068;
constexpr u32 GOAL_TEXT_ITEM = 44070;
constexpr u32 GOAL_TEXT_PLOT = 44071;
constexpr u32 GOAL_TEXT_RIOT = 44072;
constexpr u32 GOAL_TEXT_AGRICULTURE = 44073;  // 44074 flood control, 44075 commerce, 44076 the rest
constexpr u32 GOAL_TEXT_RECRUIT = 44077;
constexpr u32 GOAL_TEXT_OFFICERS = 44078;
constexpr u32 GOAL_TEXT_NONE = 44079;
constexpr u32 GOAL_TEXT_REACHED = 44080;
constexpr u32 GOAL_TEXT_VOID = 44081;

// 380 of 500 gives 120. The test keeps the unsigned difference from wrapping, though the callers
// below return earlier once the amount is met.
u32 Shortfall(u32 amount, u32 now) { return amount > now ? amount - now : 0; }

// The text of a goal still open.
const char* OpenGoalText(u32 force, const YearlyGoal& g)
{
    // These are read whatever the kind is, and amount changes its meaning with it: a count of
    // soldiers or officers, a technology in kind 6, an item index in kind 9.
    const u32 city = GetGoalCity(g), other = GetGoalForce(g), amount = GetGoalAmount(g);
    switch (g.kind) {
        case 0:
            // This runs while the done flag is not set, so the kinds that can be checked against
            // the present state report success straight from it.
            if (GetCityOwner(city) == force) return FormatMessageText(GOAL_TEXT_REACHED);
            return FormatEventText(GOAL_TEXT_TAKE_CITY, {{GetCityOwnerRuler(city)}, {city}});
        case 1: {
            const u32 now = GetForceSoldiers(force);
            if (now >= amount) return FormatMessageText(GOAL_TEXT_REACHED);
            return FormatEventTextWith(GOAL_TEXT_SOLDIERS, {}, Shortfall(amount, now));
        }
        case 2: {
            const u32 now = ListForceOfficers(GOAL_OFFICER_QUERY, force, nullptr);
            if (now >= amount) return FormatMessageText(GOAL_TEXT_REACHED);
            return FormatEventTextWith(GOAL_TEXT_OFFICERS, {}, Shortfall(amount, now));
        }
        case 3: {
            const u32 officer = GetGoalOfficer(g);
            if (DoesOfficerServeForce(officer, force)) return FormatMessageText(GOAL_TEXT_REACHED);
            return FormatEventText(GOAL_TEXT_RECRUIT, {{officer}});
        }
        case 4: {
            // The cast makes a negative index large, so it fails the range test below and the
            // value counts as 0, as it does without a city.
            const u32 index = static_cast<u16>(g.valueIndex);
            const u32 now = city != NO_CITY && index <= CITY_VALUE_DEFENCE ? GetCityValue(city, index) : 0;
            if (now >= amount) return FormatMessageText(GOAL_TEXT_REACHED);
            // One past agriculture gives 44073 + 1 = 44074; an index outside agriculture to
            // commerce takes 44076.
            const u32 text = index >= CITY_VALUE_AGRICULTURE && index <= CITY_VALUE_COMMERCE
                                 ? GOAL_TEXT_AGRICULTURE + index - CITY_VALUE_AGRICULTURE
                                 : GOAL_TEXT_AGRICULTURE + 3;
            return FormatEventTextWith(text, {{}, {city}}, Shortfall(amount, now));
        }
        // Alliance, technology, hostility, plot and riot goals have no test of the present state
        // here, so they read as open until the done flag is set.
        case 5: return FormatEventTextWith(GOAL_TEXT_ALLIANCE, {{GetForceRuler(other)}}, amount);
        case 6: return FormatEventTextWith(GOAL_TEXT_TECHNOLOGY, {{GetForceRuler(other)}}, GetTechnologyName(amount));
        case 7: return FormatEventTextWith(GOAL_TEXT_HOSTILITY, {{GetForceRuler(other)}}, amount);
        case GOAL_KIND_PLOT: return FormatEventText(GOAL_TEXT_PLOT, {{GetForceRuler(other)}});
        case 9: {
            // Amount is an item index here. One out of range gets no owner and an empty name,
            // which keeps both lookups within ITEM_COUNT.
            const u32 owner = amount < ITEM_COUNT ? GetItemOwner(amount) : NO_OFFICER;
            // An item held by an officer who serves the force or is sworn to it counts, not just
            // one in the ruler's own hands.
            if (owner != NO_OFFICER && (DoesOfficerServeForce(owner, force) || IsOfficerSwornTo(owner, force)))
                return FormatMessageText(GOAL_TEXT_REACHED);
            return FormatEventTextWith(GOAL_TEXT_ITEM, {}, amount < ITEM_COUNT ? GetItemName(amount) : "");
        }
        case GOAL_KIND_RIOT: return FormatEventText(GOAL_TEXT_RIOT, {{}, {city}});
        default: return FormatMessageText(GOAL_TEXT_NONE);
    }
}

}  // namespace

// The order of the tests is the priority: a plot or riot done, then void, then done, then no goal,
// then the check of the present state. A city goal with both flags set therefore reads as void,
// while a plot with both reads as reached.
const char* GetYearlyGoalText(u32 force)
{
    const YearlyGoal g = GetForceYearlyGoal(force);
    const bool done = (g.flags & GOAL_FLAG_DONE) != 0, isVoid = (g.flags & GOAL_FLAG_VOID) != 0;
    // A plot or a riot that was carried out counts even when its force is gone since.
    if (done && (g.kind == GOAL_KIND_PLOT || g.kind == GOAL_KIND_RIOT)) return FormatMessageText(GOAL_TEXT_REACHED);
    if (isVoid) return FormatMessageText(GOAL_TEXT_VOID);
    if (done) return FormatMessageText(GOAL_TEXT_REACHED);
    if (g.kind == GOAL_NONE) return FormatMessageText(GOAL_TEXT_NONE);
    return OpenGoalText(force, g);
}

// ---- The ruler window --------------------------------------------------------------------------

i32 GetRulerInfoOwnHeight(u32 otherForces)
{
    // Three forces share a line of 20: 1 to 3 forces give 176 and 4 give 196. Zero is handled
    // apart because otherForces - 1 would wrap. The steps have to match PaintOwnForce, whose first
    // line of forces starts at 152.
    return otherForces == 0 ? 136 : static_cast<i32>((otherForces - 1) / 3) * 20 + 176;
}

namespace {

void PaintOtherForce(Canvas& c, u32 f)
{
    struct Label {
        i32 x, y;
        const char* text;
    };
    // The numbers below have fixed coordinates of their own, so moving a label means moving its
    // number as well.
    static const Label labels[] = {
        {80, 32, "黄金"_gbk},   {192, 32, "军粮"_gbk}, {80, 52, "士兵"_gbk},   {192, 52, "敌对心"_gbk},
        {80, 72, "武将数"_gbk}, {192, 72, "同盟"_gbk}, {80, 92, "城市数"_gbk}, {192, 92, "毗邻城市"_gbk},
    };
    for (const Label& l : labels) c.PrintCanvasTextAt(l.x, l.y, l.text);
    const u32 acting = g_currentForce;
    c.PrintCanvasFormatAt(120, 32, "%7lu", GetForceGold(f));
    c.PrintCanvasFormatAt(240, 32, "%7lu", GetForceFood(f));
    c.PrintCanvasFormatAt(120, 52, "%7lu", GetForceSoldiers(f));
    // The other force comes first in the call, as it does in PaintOwnForce, so both windows show
    // the same direction of hostility.
    c.PrintCanvasFormatAt(272, 52, "%3u", GetForceHostility(f, acting));
    c.PrintCanvasFormatAt(152, 72, "%3u", GetForceOfficerCount(f));
    // Zero months means no alliance and prints dashes.
    if (const u32 months = GetAllianceMonths(f, acting); months != 0)
        c.PrintCanvasFormatAt(248, 72, "%2u个月"_gbk, months);
    else
        c.PrintCanvasTextAt(248, 72, "--个月"_gbk);
    c.PrintCanvasFormatAt(160, 92, "%2u", ListForceCities(CITY_QUERY_SAME_OWNER, f, nullptr));
    c.PrintCanvasTextAt(280, 92, AreForcesBordering(f, acting) ? "有"_gbk : "无"_gbk);
}

void PaintOwnForce(Canvas& c, const RulerInfoWindow& w)
{
    const u32 f = w.force;
    if (HasForceEmperorTitle(f)) c.PrintCanvasTextAt(240, 8, "皇帝"_gbk);
    // Indexed by row and column and drawn at 32 + 20 * row. The empty string fills the place under
    // the city count, where the first column has no fourth value.
    static const char* const labels[4][3] = {{"黄金"_gbk, "军粮"_gbk, "士兵"_gbk},
                                             {"武将数"_gbk, "协同"_gbk, "开发"_gbk},
                                             {"城市数"_gbk, "进攻城市"_gbk, "武器"_gbk},
                                             {"", "期限"_gbk, "完成"_gbk}};
    static const i32 columns[3] = {80, 168, 280};
    for (i32 row = 0; row < 4; ++row)
        for (i32 col = 0; col < 3; ++col) c.PrintCanvasTextAt(columns[col], 32 + 20 * row, labels[row][col]);
    c.PrintCanvasFormatAt(104, 32, "%7lu", GetForceGold(f));
    c.PrintCanvasFormatAt(216, 32, "%7lu", GetForceFood(f));
    c.PrintCanvasFormatAt(328, 32, "%7lu", GetForceSoldiers(f));
    c.PrintCanvasFormatAt(136, 52, "%3u", GetForceOfficerCount(f));
    c.PrintCanvasFormatAt(136, 72, "%3u", ListForceCities(CITY_QUERY_SAME_OWNER, f, nullptr));

    const u32 partner = GetJointOperationPartner(f);
    c.PrintCanvasFormatAt(208, 52, "%8s", GetForceRulerName(partner));
    const u32 target = GetJointOperationTargetCity(f);
    // Both tests are needed: a target without a partner is not shown, and a partner without a
    // valid target gets dashes here.
    if (partner != NO_FORCE && IsCityIdValid(target))
        c.PrintCanvasFormatAt(240, 72, "%4s", GetCityName(target));
    else
        c.PrintCanvasTextAt(240, 72, "－－"_gbk);
    if (partner != NO_FORCE)
        c.PrintCanvasFormatAt(224, 92, "%2u个月"_gbk, GetJointOperationMonths(f));
    else
        c.PrintCanvasTextAt(224, 92, "--个月"_gbk);

    const u32 developer = GetJointDevelopmentPartner(f);
    c.PrintCanvasFormatAt(320, 52, "%8s", GetForceRulerName(developer));
    if (developer != NO_FORCE) {
        c.PrintCanvasFormatAt(320, 72, "%8s", GetTechnologyName(GetJointDevelopmentTechnology(f)));
        c.PrintCanvasFormatAt(320, 92, "%2u个月后"_gbk, GetJointDevelopmentMonthsLeft(f));
    } else {
        c.PrintCanvasTextAt(320, 72, "－－－－"_gbk);
        c.PrintCanvasTextAt(320, 92, "--个月后"_gbk);
    }

    c.PrintCanvasTextAt(8, 112, "所持兵器:"_gbk);
    char owned[64] = "";
    for (u32 t = 1; t <= TECHNOLOGIES; ++t) {
        if (!HasForceTechnology(f, t)) continue;
        // A space goes before the second and later names. The limit of strncat does not count the
        // terminator, hence the - 1; text past 63 bytes is cut off.
        if (owned[0] != '\0') std::strncat(owned, " ", sizeof owned - std::strlen(owned) - 1);
        std::strncat(owned, GetTechnologyName(t), sizeof owned - std::strlen(owned) - 1);
    }
    c.PrintCanvasTextAt(80, 112, owned[0] != '\0' ? owned : "无"_gbk);

    for (i32 col = 0; col < 3; ++col) c.PrintCanvasTextAt(88 + 128 * col, 132, "敌 同"_gbk);
    for (u32 i = 0; i < w.otherCount; ++i) {
        const u32 q = w.others[i];
        // Index 4 lands in the second column of the second line: x = 128, y = 172.
        const i32 x = 128 * static_cast<i32>(i % 3), y = 152 + 20 * static_cast<i32>(i / 3);
        c.PrintCanvasFormatAt(8 + x, y, "%-8s %3u", GetForceRulerName(q), GetForceHostility(q, f));
        if (const u32 months = GetAllianceMonths(f, q); months != 0)
            c.PrintCanvasFormatAt(112 + x, y, "%2u", months);
        else
            c.PrintCanvasTextAt(112 + x, y, "--");
    }
}

}  // namespace

void RulerInfoWindow::Paint()
{
    Canvas& c = canvas;
    // Covers the whole window, so it has to come before the face, the icon and the text.
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    DrawOfficerFace(&c, 8, 8, GetForceRuler(force), 0);
    PutGraphPicture(c, 8, 90, 24, 20, FAME_ICON, DRAW_MODE_TRANSPARENT);
    BeginInfoText(c);
    c.PrintCanvasFormatAt(40, 92, "%4u", GetForceFame(force));
    c.PrintCanvasFormatAt(80, 8, "%-8s", GetForceRulerName(force));
    // ShowRulerInfo settles this before the window runs. PaintOwnForce gets the whole window
    // because it also needs the list of other forces.
    if (other)
        PaintOtherForce(c, force);
    else
        PaintOwnForce(c, *this);
}

void RulerInfoWindow::HandleCommand(u32 command)
{
    switch (command) {
        // Ends the loop this window runs in; the other two commands open something further and
        // leave this one up.
        case RULER_INFO_CLOSE_ID: g_modalDone = 1; break;
        case RULER_INFO_GOAL_ID: ShowYearlyGoalWindow(force); break;
        case RULER_INFO_OFFICERS_ID: BrowseForceOfficers(force); break;
        default: break;
    }
}

void ShowRulerInfo(u32 force)
{
    if (!IsForceIdValid(force) || IsForceSlotEmpty(force)) return;
    // Declared before the window, so it is destroyed after it.
    NestedInfoLoop nested;
    RulerInfoWindow window;
    window.force = force;
    window.other = force != g_currentForce;
    // Comes before the size, because the own window's height depends on the count.
    window.otherCount = ListForces(0, force, window.others);
    const i32 w = window.other ? RULER_INFO_OTHER_WIDTH : RULER_INFO_OWN_WIDTH;
    const i32 h = window.other ? RULER_INFO_OTHER_HEIGHT : GetRulerInfoOwnHeight(window.otherCount);
    InitPopupWindowDefault(&window, 0, 0, 0, w, h);
    window.AddCancelButton(RULER_INFO_CLOSE_ID, window.other ? 260 : 348, 8);
    // Another force's window has no goal button, so its goal cannot be opened from there.
    if (!window.other) window.AddIconButton(RULER_INFO_GOAL_ID, 308, 8, GOAL_ICON);
    window.Add(
        new BitmapButton(RULER_INFO_OFFICERS_ID, window.other ? 240 : 288, 8, 20, 20, OFFICERS_UP, OFFICERS_DOWN, 0));
    window.OpenAtPlace(window.other ? &s_otherRulerPlace : &s_ownRulerPlace, w, h);
    window.Run();
}

// ---- The yearly goal ---------------------------------------------------------------------------

void YearlyGoalWindow::Paint()
{
    Canvas& c = canvas;
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    BeginInfoText(c);
    const u32 ruler = GetForceRuler(force);
    c.PrintCanvasFormatAt(80, 8, "%s大人，今年的目标是什么？"_gbk, GetOfficerNameOrDash(ruler));
    DrawOfficerFace(&c, 8, 24, ruler, 0);
    // The text is worked out at each painting, so it follows the state of the game at that moment.
    DrawSpeechBalloonLeft(&c, 72, 52, GetYearlyGoalText(force));
}

void YearlyGoalWindow::HandleCommand(u32 command)
{
    if (command == RULER_INFO_CLOSE_ID) g_modalDone = 1;
}

void ShowYearlyGoalWindow(u32 force)
{
    // From the ruler window the force has already passed the empty-slot test in ShowRulerInfo;
    // here just the id is checked.
    if (!IsForceIdValid(force)) return;
    NestedInfoLoop nested;
    YearlyGoalWindow window;
    // Paint reads force, so it is set before the window opens.
    window.force = force;
    InitPopupWindowDefault(&window, 0, 0, 0, YEARLY_GOAL_WIDTH, YEARLY_GOAL_HEIGHT);
    window.AddCancelButton(RULER_INFO_CLOSE_ID, 352, 8);
    window.OpenAtPlace(&s_goalPlace, YEARLY_GOAL_WIDTH, YEARLY_GOAL_HEIGHT);
    window.Run();
}

// The city window: the owner's force above, the city with its governor below; and the browse of
// a force's cities, each picked one shown in it.

#include "flow/month.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

// Static, so the window's place outlives the window itself and is handed to OpenAtPlace at the
// next opening.
RememberedPlace s_cityPlace;

constexpr u32 RULER_CITY_ICON = 35264;
constexpr u32 NEXT_CITY_ICON = 35520;
constexpr u32 OFFICERS_UP = 12480;
constexpr u32 OFFICERS_DOWN = 12720;
constexpr u32 FAME_ICON = 59584;
constexpr u32 MERCHANT_ICON = 57664;
// The condition markers of the pool, plague to bad harvest (the city values 8..13).
constexpr u32 CONDITION_MARKERS[6] = {59104, 58864, 59344, 58624, 58384, 58144};
// The city table's columns: name, owner, governor, ... as the browse shows them.
constexpr u32 BROWSE_CITY_COLUMNS =
    (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);

// The backdrop goes down first, so a long name from the city shown before leaves no tail behind a
// shorter one.
void DrawTextFieldText(Canvas& c, i32 x, i32 y, i32 w, const char* text)
{
    DrawTiledBackdrop(&c, x, y, w, 16, g_panelColours, 0);
    c.PrintCanvasTextAt(x, y, text);
}

void ClearArea(Canvas& c, i32 x, i32 y, i32 w, i32 h) { DrawTiledBackdrop(&c, x, y, w, h, g_panelColours, 0); }

// With a null output array the query stores nothing and its return value serves as the count.
u32 CountCityOfficers(u32 mask, u32 city) { return ListCityOfficers(mask, city, nullptr); }

}  // namespace

// Paints just the values that depend on the city, over labels that Paint has already drawn.
// HandleCommand calls it alone when another city is chosen, so each field here has to erase its
// own background before drawing.
void CityInfoWindow::PaintCityPart()
{
    Canvas& c = canvas;
    ScopedDraw section;
    BeginInfoText(c);
    const u32 owner = GetCityOwner(city);
    const u32 governor = GetCityGovernor(city);
    // A city without governor or owner gets a cleared 64 by 80 area, otherwise the face of the
    // city shown before would stay on the window.
    if (governor != NO_OFFICER && owner != NO_FORCE)
        DrawOfficerFace(&c, 8, 100, governor, 0);
    else
        ClearArea(c, 8, 100, 64, 80);
    DrawTextFieldText(c, 120, 124, 32, GetCityName(city));
    DrawTextFieldText(c, 200, 124, 64, GetOfficerNameOrDash(governor));
    // The population is kept in hundreds and the two zeros are part of the format: a stored 1234
    // appears as 123400.
    DrawTextField(&c, 48, 184, 56, "%5lu00", GetCityPopulation(city));
    DrawTextField(&c, 136, 144, 56, "%7lu", GetCitySoldiers(city));
    DrawTextField(&c, 136, 164, 56, "%7lu", GetCityReserveSoldiers(city));
    DrawTextField(&c, 80, 204, 24, "%3u", GetCityLoyalty(city));
    DrawTextField(&c, 240, 144, 24, "%3u", GetCityAgriculture(city));
    DrawTextField(&c, 240, 164, 24, "%3u", GetCityFloodControl(city));
    DrawTextField(&c, 240, 184, 24, "%3u", GetCityCommerce(city));
    DrawTextField(&c, 240, 204, 24, "%3u", GetCityDefence(city));
    DrawTextField(&c, 168, 184, 24, "%3u", CountCityOfficers(QUERY_SERVING, city));
    DrawTextField(&c, 168, 204, 24, "%3u", CountCityOfficers(QUERY_FREE, city));
    ClearArea(c, 136, 100, 100, 20);
    i32 x = 136;
    // The markers are packed from the left, since x moves on only after one is drawn. If just the
    // first and the third condition are set, they stand at 136 and 152. The pictures are 24 wide
    // with a step of 16, so neighbours overlap and are drawn transparently.
    for (u32 k = 0; k < 6; ++k) {
        if (GetCityValue(city, CITY_VALUE_PLAGUE + k) == 0) continue;
        PutGraphPicture(c, x, 100, 24, 20, CONDITION_MARKERS[k], DRAW_MODE_TRANSPARENT);
        x += 16;
    }
    ClearArea(c, 80, 100, 40, 20);
    if (HasCityMerchant(city)) PutGraphPicture(c, 80, 100, 40, 20, MERCHANT_ICON, DRAW_MODE_TRANSPARENT);
}

// Draws the frame, the fixed labels and the force's half, then leaves the city's half to
// PaintCityPart. The labels must come before that call because the city part writes its values
// between them and does not repeat them.
void CityInfoWindow::Paint()
{
    Canvas& c = canvas;
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    c.DrawCanvasFrame(0, 92, CITY_INFO_WIDTH, 136, 0);
    PutGraphPicture(c, 8, 8, 24, 20, FAME_ICON, DRAW_MODE_TRANSPARENT);
    BeginInfoText(c);
    struct Label {
        i32 x, y;
        const char* text;
    };
    static const Label labels[] = {
        {8, 32, "君主"_gbk},     {120, 32, "参谋"_gbk},    {8, 52, "黄金"_gbk},      {112, 52, "武将"_gbk},
        {184, 52, "同盟"_gbk},   {8, 72, "军粮"_gbk},      {112, 72, "城市"_gbk},    {184, 72, "敌对"_gbk},
        {80, 124, "城市"_gbk},   {160, 124, "太守"_gbk},   {80, 144, "士兵数"_gbk},  {200, 144, "农业"_gbk},
        {80, 164, "预备兵"_gbk}, {200, 164, "治水"_gbk},   {8, 184, "人口"_gbk},     {112, 184, "现役数"_gbk},
        {200, 184, "商业"_gbk},  {8, 204, "民忠诚度"_gbk}, {112, 204, "在野数"_gbk}, {200, 204, "城防"_gbk},
    };
    for (const Label& l : labels) c.PrintCanvasTextAt(l.x, l.y, l.text);

    const u32 f = GetCityOwner(city);
    c.PrintCanvasTextAt(48, 32, GetForceRulerName(f));
    // The advisor is asked for only when there is an owner; an unowned city passes NO_OFFICER,
    // which takes the place of a name lookup through a force.
    c.PrintCanvasTextAt(160, 32, GetOfficerNameOrDash(f == NO_FORCE ? NO_OFFICER : GetForceAdvisor(f)));
    if (f == NO_FORCE) {
        c.PrintCanvasTextAt(40, 8, "----");
        c.PrintCanvasTextAt(48, 52, "-------");
        c.PrintCanvasTextAt(48, 72, "-------");
        c.PrintCanvasTextAt(152, 52, "---");
        c.PrintCanvasTextAt(152, 72, "---");
    } else {
        c.PrintCanvasFormatAt(40, 8, "%4u", GetForceFame(f));
        c.PrintCanvasFormatAt(48, 52, "%7lu", GetForceGold(f));
        c.PrintCanvasFormatAt(48, 72, "%7lu", GetForceFood(f));
        c.PrintCanvasFormatAt(152, 52, "%3u", GetForceOfficerCount(f));
        c.PrintCanvasFormatAt(152, 72, "%3u", ListForceCities(CITY_QUERY_SAME_OWNER, f, nullptr));
    }
    // Alliance and hostility are relations between the owner and the acting force, so they have no
    // value for an unowned city or for the acting force's own.
    if (f == NO_FORCE || f == g_currentForce) {
        c.PrintCanvasTextAt(232, 52, "--");
        c.PrintCanvasTextAt(224, 72, "---");
    } else {
        // Zero months means that there is no alliance, which is written as a word instead of a
        // number.
        const u32 months = GetAllianceMonths(f, g_currentForce);
        if (months != 0)
            c.PrintCanvasFormatAt(232, 52, "%2u", months);
        else
            c.PrintCanvasTextAt(232, 52, "无"_gbk);
        c.PrintCanvasFormatAt(224, 72, "%3u", GetForceHostility(f, g_currentForce));
    }
    PaintCityPart();
}

// Both city buttons change the city field and repaint the lower half alone. The force's half keeps
// what Paint drew, which is right as long as the new city has the same owner.
void CityInfoWindow::HandleCommand(u32 command)
{
    switch (command) {
        case CITY_INFO_CLOSE_ID: g_modalDone = 1; break;
        case CITY_INFO_RULER_CITY_ID: {
            const u32 at = GetOfficerCity(ruler);
            // A ruler who is in no city, or is already in the one shown, leaves the window as it
            // is.
            if (at != NO_CITY && at != city) {
                city = at;
                PaintCityPart();
            }
            break;
        }
        case CITY_INFO_NEXT_CITY_ID: {
            // The search stops at the shown city or at the terminator. With the cities 3, 7 and 9,
            // the button leads from 7 to 9 and from 9 back to 3. A city that is not in the list
            // leads to the first entry, and a force with one city stays where it is without a
            // repaint.
            u32 i = 0;
            while (ownerCities[i] != NO_CITY && ownerCities[i] != city) ++i;
            const u32 next =
                ownerCities[i] != NO_CITY && ownerCities[i + 1] != NO_CITY ? ownerCities[i + 1] : ownerCities[0];
            if (next != NO_CITY && next != city) {
                city = next;
                PaintCityPart();
            }
            break;
        }
        case CITY_INFO_OFFICERS_ID: {
            // Cursor tracking on the map is switched off while the officers are browsed. The old
            // value is put back instead of a plain 1, so a caller that had it off finds it off.
            const i32 tracking = g_mapCursorTracking;
            g_mapCursorTracking = 0;
            BrowseCityOfficers(city);
            g_mapCursorTracking = tracking;
            break;
        }
        default: break;
    }
}

// Builds the window on the stack and runs it until HandleCommand sets g_modalDone. An invalid city
// returns before anything is opened, so callers may pass an id they have not checked.
void ShowCityInfoWindow(u32 city)
{
    if (!IsCityIdValid(city)) return;
    NestedInfoLoop nested;
    CityInfoWindow window;
    window.city = city;
    const u32 owner = GetCityOwner(city);
    window.ruler = GetForceRuler(owner);
    InitPopupWindowDefault(&window, 0, 0, 0, CITY_INFO_WIDTH, CITY_INFO_HEIGHT);
    window.AddCancelButton(CITY_INFO_CLOSE_ID, 224, 8);
    // The ruler and next-city buttons exist only for an owned city. ownerCities is filled under
    // the same condition, so the next-city command finds a list to walk whenever its button is
    // there.
    if (owner != NO_FORCE) {
        window.AddIconButton(CITY_INFO_RULER_CITY_ID, 144, 8, RULER_CITY_ICON);
        window.AddIconButton(CITY_INFO_NEXT_CITY_ID, 184, 8, NEXT_CITY_ICON);
        ListForceCities(CITY_QUERY_SAME_OWNER, owner, window.ownerCities);
    }
    window.Add(new BitmapButton(CITY_INFO_OFFICERS_ID, 244, 100, 20, 20, OFFICERS_UP, OFFICERS_DOWN, 0));
    window.OpenAtPlace(&s_cityPlace, CITY_INFO_WIDTH, CITY_INFO_HEIGHT);
    window.Run();
}

void BrowseCities(u32 city, u32 flags, const char* title)
{
    u32 cities[MAX_CITIES + 1];
    // NO_CITY asks for all cities: ids start at 1, so city c goes to index c - 1 and the
    // terminator takes the extra last element.
    if (city == NO_CITY) {
        for (u32 c = 1; c <= MAX_CITIES; ++c) cities[c - 1] = c;
        cities[MAX_CITIES] = NO_CITY;
    } else if (ListForceCities(CITY_QUERY_SAME_OWNER, GetCityOwner(city), cities) == 0) {
        return;  // an unowned city or none: nothing to browse
    }
    for (;;) {
        // LIST_END_ON_MARK makes each pick return while the chooser stays open behind the city
        // window. The next turn of the loop resumes that same chooser, and cancelling it gives
        // NO_CITY and ends the browse.
        const u32 chosen = SelectOneCity(cities, BROWSE_CITY_COLUMNS, flags | LIST_END_ON_MARK, title);
        if (chosen == NO_CITY) return;
        ShowCityInfoWindow(chosen);
    }
}

/*
 * Builds, sorts and runs a table of forces as seen from one reference force. SelectRulers passes
 * OpenRulerTable to RunChooserViews as the function that creates the list, together with the
 * reference and a column mask, and runs the views again for as long as the result is
 * CHOOSER_SWITCHED. Cells come from GetRulerCellText, which prints the value of GetRulerSortKey
 * for the plain number columns, so those show the figure their key gives. The window works on the
 * caller's own array of forces, and SelectOneRuler reads the choice out of that array afterwards.
 */
#include "strategy/ruler_list.h"

#include <algorithm>
#include <cstdio>

#include "flow/startup.h"
#include "strategy/city_list.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"

ListWindow* g_openRulerList = nullptr;
CitySelectWindow* g_openRulerMap = nullptr;
// SelectRulers hands out the addresses of this and the row below, so their values outlast a single
// run of the chooser.
u32 g_lastChosenForce = NO_FORCE;
u32 g_lastChosenForceRow = 0;

namespace {

constexpr u32 RULER_COLUMN_HOSTILITY = 6;
// Indexed by column, in the same order as the titles and the switch cases; GetRulerCellText uses
// the entry as the field width in characters.
const u32 WIDTHS[RULER_COLUMN_COUNT] = {10, 4, 4, 7, 7, 7, 5, 9, 5, 5, 5};

const char* Title(u32 column)
{
    static const char* const titles[RULER_COLUMN_COUNT] = {"君主名"_gbk, "所在"_gbk, "名声"_gbk, "黄金"_gbk,
                                                           "军粮"_gbk,   "士兵"_gbk, "敌对"_gbk, "同盟"_gbk,
                                                           "毗邻"_gbk,   "城市"_gbk, "武将"_gbk};
    return column < RULER_COLUMN_COUNT ? titles[column] : "";
}

u32 CountForceCities(u32 force)
{
    u32 n = 0;
    // Cities are numbered from 1, so the loop has to include MAX_CITIES itself.
    for (u32 c = 1; c <= MAX_CITIES; ++c)
        if (GetCityOwner(c) == force) ++n;
    return n;
}

}  // namespace

u32 GetRulerColumnWidth(u32 column) { return column < RULER_COLUMN_COUNT ? WIDTHS[column] : 0; }

u32 GetRulerSortKey(u32 reference, u32 force, u32 column)
{
    switch (column) {
        // Turned round so that a lower number gets a higher key: force 3 gives 252. The cap at 255
        // stops the unsigned subtraction from wrapping, and anything from 255 up gives 0.
        case 0: return 255 - std::min(force, 255u);
        case 1: return 255 - std::min(GetForceRulerCity(force), 255u);
        case 2: return GetForceFame(force);
        case 3: return GetForceGold(force);
        case 4: return GetForceFood(force);
        case 5: return GetForceSoldiers(force);
        // The reference force has no hostility lookup against itself and gets a fixed 101; its
        // cell shows dashes instead of that number.
        case RULER_COLUMN_HOSTILITY: return force == reference ? 101 : GetForceHostility(force, reference);
        case 7: return GetAllianceMonths(reference, force);
        case 8: return AreForcesBordering(reference, force);
        case 9: return CountForceCities(force);
        case 10: return GetForceOfficerCount(force);
        default: return 0;
    }
}

std::string GetRulerCellText(u32 reference, u32 force, u32 column)
{
    char text[32];
    int width = static_cast<int>(GetRulerColumnWidth(column));
    switch (column) {
        case 0: return GetForceRulerName(force);
        case 1: return GetCityName(GetForceRulerCity(force));
        case RULER_COLUMN_HOSTILITY:
            // Five characters, as wide as the column. The border signs below also come to five
            // bytes, three spaces and one two-byte GBK sign.
            if (force == reference) return "  ---";
            break;
        case 8: return AreForcesBordering(reference, force) ? "   ○"_gbk : "   ×"_gbk;
        default: break;
    }
    // Right-aligns the number: 1200 in column 3, which is 7 wide, gets three spaces in front. The
    // widest field is 10 and a u32 has at most 10 digits, so 32 bytes are enough.
    std::snprintf(text, sizeof text, "%*u", width, GetRulerSortKey(reference, force, column));
    return text;
}

std::vector<u32> GetRulerBriefColumns(u32 columnMask) { return GetBriefColumnList(columnMask, RULER_COLUMN_COUNT); }

std::vector<u32> GetRulerDetailedColumns(u32 reference)
{
    // Columns 6, 7 and 8 compare two forces and mean nothing without a reference; column 2 is left
    // out with them.
    if (reference == NO_FORCE) return {0, 1, 3, 4, 5, 9, 10, LIST_COLUMN_END};
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, LIST_COLUMN_END};
}

// With SortBy::NAMES the callback returns what GetForceRuler gives instead of a key, so this sort
// does not use case 0 of GetRulerSortKey.
bool SortForcesByColumn(u32 reference, u32* forces, u32 count, u32 column, bool ascending, u32* marks)
{
    // Column 0 by the rulers' names.
    return SortIdsByKey(forces, count, column == 0 ? SortBy::NAMES : SortBy::KEYS, ascending, marks,
                        [reference, column](u32 force) {
                            return column == 0 ? GetForceRuler(force) : GetRulerSortKey(reference, force, column);
                        });
}

const char* RulerListWindow::GetColumnTitle(u32 column) { return Title(column); }

u32 GetFirstMarkedForce(const u32* forces) { return GetFirstMarkedId(forces, NO_FORCE); }

namespace {

ListWindow* OpenRulerTable(u32* forces, u32 markLimit, u32 flags, u32, const char* title, const void* extra)
{
    auto* table = new RulerListWindow;
    // extra must point at two u32 values, the reference first and the column mask second, as
    // SelectRulers lays them out.
    table->reference = *static_cast<const u32*>(extra);
    table->ids = forces;
    std::vector<u32> brief = GetRulerBriefColumns(static_cast<const u32*>(extra)[1]);
    std::vector<u32> detailed = GetRulerDetailedColumns(table->reference);
    table->InitListWindow(&g_forceListLayout, brief.data(), detailed.data(), CountListedIds(forces, NO_FORCE),
                          markLimit, flags, LIST_NO_SORT, title);
    table->Open();
    return table;
}

}  // namespace

u32 SelectRulers(u32 referenceForce, u32* forces, u32 markLimit, u32 columnMask, u32 flags, const char* title)
{
    // Lives on the stack, which is enough because every run that reads it ends before this
    // function returns.
    const u32 extra[2] = {referenceForce, columnMask};
    ChooserViews views{&g_forceListLayout, CITY_MAP_FORCES,       &g_openRulerList, &g_openRulerMap,
                       &g_lastChosenForce, &g_lastChosenForceRow, OpenRulerTable,   extra};
    u32 run = flags | LIST_PICTURE_BUTTON;
    u32 result = RunChooserViews(views, forces, markLimit, run, LIST_NO_SORT, title);
    // A switch between views is no answer yet, so the chooser runs again on the same array. The
    // first repeat carries LIST_KEEP_MARKS, later ones LIST_RESTORE.
    for (u32 again = LIST_KEEP_MARKS; result == CHOOSER_SWITCHED; again = LIST_RESTORE)
        result = RunChooserViews(views, forces, markLimit, run | again, LIST_NO_SORT, title);
    return result;
}

u32 SelectOneRuler(u32 referenceForce, u32* forces, u32 columnMask, u32 flags, const char* title)
{
    // NO_EVENT_ID means the chooser ended without a choice, so the marks are not looked at.
    if (SelectRulers(referenceForce, forces, 1, columnMask, flags | LIST_SINGLE_CHOICE, title) == NO_EVENT_ID)
        return NO_FORCE;
    return GetFirstMarkedForce(forces);
}

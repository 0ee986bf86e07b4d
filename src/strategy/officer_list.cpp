/*
 * Shows officers or general titles as sortable tables with markable rows and hands back what was
 * picked. A cell's text, sort key and width come from free functions of an id and a column, to
 * which the window classes forward. Rows are ids in a terminated array that sorting reorders in
 * place, with g_officerMarks running parallel to it by row. RunOfficerList builds the table, runs
 * the modal loop, then either leaves the table open for another pick or closes it and copies the
 * marks into officer flags.
 */
#include "strategy/officer_list.h"

#include <algorithm>
#include <cstdio>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "strategy/entry_points.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"

OfficerListWindow* g_openOfficerList = nullptr;
// Written after a row pick with a mark limit of 1, so that the next call can find the mark to take
// back. It is an id because sorting may move the row in between.
u32 g_lastChosenOfficer = NO_OFFICER;
u32 g_lastChosenRow = 0;

namespace {

// A march of this many days or more leaves no readiness.
constexpr u32 READY_MARCH_DAYS = 30;

// Widths count bytes of GBK text, two for a Chinese character, and double as the field width of
// numeric cells. The index is the column number, so this table, the titles and the cases below
// have to change together.
const u32 INFO_WIDTHS[OFFICER_COLUMN_FORMATIONS] = {10, 10, 4, 4, 4, 4, 4,  4, 4, 4, 4, 4,
                                                    6,  5,  6, 4, 4, 8, 34, 8, 4, 4, 4, 8};

const char* InfoTitle(u32 column)
{
    static const char* const titles[OFFICER_COLUMN_FORMATIONS] = {
        "武将名"_gbk, "君主名"_gbk,   "所在"_gbk,     "身份"_gbk, "体力"_gbk,   "行动"_gbk, "武力"_gbk, "智力"_gbk,
        "政治"_gbk,   "魅力"_gbk,     "忠诚"_gbk,     "年龄"_gbk, "经验值"_gbk, "勇名"_gbk, "士兵"_gbk, "训练"_gbk,
        "士气"_gbk,   "出阵阵形"_gbk, "特殊技能"_gbk, "将军"_gbk, "主管"_gbk,   "升迁"_gbk, "宝物"_gbk, "战斗可能"_gbk};
    return titles[column];
}

const char* DutyName(u32 index)
{
    static const char* const names[6] = {"军事"_gbk, "人事"_gbk, "内政"_gbk, "计谋"_gbk, "外交"_gbk, "特殊"_gbk};
    return names[index < 6 ? index : 5];
}

std::string Number(u32 width, u32 value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%*u", static_cast<int>(width), value);
    return text;
}

// Days still left of a month's readiness after the march; a march of 30 days or more leaves
// none rather than wrapping round to a huge number.
u32 ReadinessDays(u32 officer)
{
    u32 days = GetMarchDaysToWarCity(officer);
    return days < READY_MARCH_DAYS ? READY_MARCH_DAYS - days : 0;
}

bool HasNoLoyalty(u32 officer)
{
    return IsOfficerRuler(officer) || IsOfficerWaiting(officer) || IsOfficerFree(officer);
}

std::vector<u32> Terminated(std::vector<u32> columns)
{
    // The lists go to InitListWindow as bare pointers without a length, so the end mark is what
    // bounds them.
    columns.push_back(LIST_COLUMN_END);
    return columns;
}

}  // namespace

// ---- what the choosers' tables share --------------------------------------------------------

u32 CountListedIds(const u32* ids, u32 end)
{
    // The row limit is tested before the id is read, so ids[LIST_MAX_ROWS] is not touched.
    u32 n = 0;
    while (n < LIST_MAX_ROWS && ids[n] != end) ++n;
    return n;
}

u32 GetFirstMarkedId(const u32* ids, u32 end)
{
    for (u32 row = 0; row < LIST_MAX_ROWS && ids[row] != end; ++row)
        if (g_officerMarks[row] != 0) return ids[row];
    return end;
}

void KeepMarkedIds(u32* ids, u32 rows, u32 end)
{
    // Compacts in place: n cannot run ahead of row, so no id is overwritten before it is read. Ids
    // 5, 8, 3 with marks 1, 0, 1 become 5, 3, end.
    u32 n = 0;
    for (u32 row = 0; row < rows; ++row)
        if (g_officerMarks[row] != 0) ids[n++] = ids[row];
    // With every row marked this writes ids[rows], so the array needs room for rows + 1 entries.
    ids[n] = end;
}

std::vector<u32> GetBriefColumnList(u32 columnMask, u32 count)
{
    std::vector<u32> columns{0};
    // The bound of 32 keeps the shift within a u32. Mask 0x0D with count 24 gives 0, 2, 3 and the
    // end mark.
    for (u32 c = 1; c < count && c < 32; ++c)
        if (columnMask & (1u << c)) columns.push_back(c);
    return Terminated(columns);
}

bool SortIdsByKey(u32* ids, u32 count, SortBy by, bool ascending, u32* marks, const std::function<u32(u32)>& key)
{
    std::vector<u32> keys(count);
    for (u32 i = 0; i < count; ++i) keys[i] = key(ids[i]);
    if (by == SortBy::KEYS)
        return BubbleSortByKeys(static_cast<i32>(count), ascending, OrderPairUnsigned, keys.data(), ids, marks);
    // The old order is kept to find out whether the name sort moved anything. That sort is given
    // the direction as descending, hence the negation.
    std::vector<u32> before(ids, ids + count);
    SortOfficerListByName(count, keys.data(), !ascending, ids, marks);
    return !std::equal(before.begin(), before.end(), ids);
}

const char* IdTableWindow::GetCellText(u32 row, u32 position)
{
    // The text lives in a member so that the returned pointer outlasts this call; the next call on
    // the same window replaces it.
    cell = TextOf(IdAt(row), ColumnAt(position));
    return cell.c_str();
}

// ---- the table's values ----------------------------------------------------------------------

u32 GetOfficerColumnWidth(u32 column)
{
    if (column < OFFICER_COLUMN_FORMATIONS) return INFO_WIDTHS[column];
    return column < OFFICER_COLUMN_COUNT ? 4 : 0;
}

const char* GetOfficerColumnTitle(u32 column)
{
    if (column < OFFICER_COLUMN_FORMATIONS) return InfoTitle(column);
    return column < OFFICER_COLUMN_COUNT ? GetFormationName(column - OFFICER_COLUMN_FORMATIONS) : "";
}

// Cells that need words, dashes or a unit have a case of their own; the remaining information
// columns reach the last line and print their sort key. A column past the last one has width 0 and
// key 0, so it reads "0".
std::string GetOfficerCellText(u32 officer, u32 column)
{
    u32 width = GetOfficerColumnWidth(column);
    u32 force = GetOfficerForce(officer);
    switch (column) {
        case 0: return GetOfficerName(officer);
        case 1: return GetForceRulerName(force);
        case 2: {
            u32 city = GetOfficerCity(officer);
            return city == NO_CITY ? "－－ "_gbk : GetCityName(city);
        }
        case 3: return GetOfficerStatusName(officer);
        case 5:
            if (force != g_currentForce) return " --";
            return HasOfficerActed(officer) ? " 完"_gbk : " 未"_gbk;
        case 10:
            if (HasNoLoyalty(officer)) return " ---";
            return Number(4, GetOfficerLoyalty(officer));
        case 11:
            if (IsSpecialPerson(officer)) return "  --";
            return Number(width, GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_AGE));
        case 17: return GetFormationFullName(GetOfficerFormation(officer));
        case 18: {
            std::string names;
            u32 skills = GetOfficerSkillMask(officer);
            for (u32 s = 0; s < 32; ++s) {
                if ((skills & (1u << s)) == 0) continue;
                if (!names.empty()) names += "·"_gbk;
                names += GetSkillName(s);
            }
            return names.empty() ? "无"_gbk : names;
        }
        case 19: {
            u32 title = GetOfficerTitle(officer);
            return title == NO_TITLE ? "－－－－"_gbk : GetTitleName(title);
        }
        case 20:
            if (IsOfficerRuler(officer) || IsOfficerFree(officer)) return "－－"_gbk;
            return DutyName(GetOfficerManagerDutyIndex(officer));
        case 21: return CanOfficerBePromoted(officer) ? "可能"_gbk : "不可"_gbk;
        case 22: {
            // Just the count is used here. The unit takes two bytes, so the number is padded to
            // width - 2, which is 4 - 2 = 2.
            u32 items = ListOfficerItems(officer, nullptr, true);
            return items == 0 ? "  无"_gbk : Number(width - 2, items) + "件"_gbk;
        }
        case OFFICER_COLUMN_MARCH: return Number(width - 4, ReadinessDays(officer)) + "天"_gbk;
        default: break;
    }
    if (column >= OFFICER_COLUMN_FORMATIONS && column < OFFICER_COLUMN_COUNT) {
        char text[16];
        std::snprintf(text, sizeof text, "%*s", static_cast<int>(width),
                      KnowsFormation(officer, column - OFFICER_COLUMN_FORMATIONS) ? "○"_gbk : "×"_gbk);
        return text;
    }
    return Number(width, GetOfficerSortKey(officer, column));
}

// A smaller force, title, formation or duty index gets a larger key by subtraction from a
// constant, which leaves 0 for officers without one. Keys are compared as unsigned numbers, so a
// result below zero would sort as a huge value.
u32 GetOfficerSortKey(u32 officer, u32 column)
{
    u32 force = GetOfficerForce(officer);
    switch (column) {
        case 0: return officer;
        case 1: return force == NO_FORCE ? 0 : 255 - force;
        case 2: {
            u32 city = GetOfficerCity(officer);
            return city == NO_CITY ? 0 : city;
        }
        case 3: return GetOfficerStatusSortKey(officer);
        case 4: return GetOfficerStamina(officer);
        // 2 for still to act, 1 for done, 0 for officers of other forces.
        case 5: return force == g_currentForce ? 2 - (HasOfficerActed(officer) ? 1 : 0) : 0;
        case 6: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_WAR);
        case 7: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_INTELLIGENCE);
        case 8: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_POLITICS);
        case 9: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_CHARISMA);
        case 10:
            // Ruler 101, free officer 0. A waiting officer sorts by GetOfficerLoyalty although the
            // cell shows dashes.
            if (IsOfficerRuler(officer)) return 101;
            return IsOfficerFree(officer) ? 0 : GetOfficerLoyalty(officer);
        case 11: return IsSpecialPerson(officer) ? 100 : GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_AGE);
        case 12: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_EXPERIENCE);
        case 13: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_FAME);
        case 14: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_SOLDIERS);
        case 15: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_TRAINING);
        case 16: return GetOfficerAttribute(officer, OFFICER_ATTRIBUTE_MORALE);
        // Formation 0 gives 13 and formation 12 gives 1; the clamp turns 13 and above into 0
        // instead of wrapping.
        case 17: return 13 - std::min(GetOfficerFormation(officer), 13u);
        case 18: return GetOfficerLearnedSkillCount(officer);
        case 19: {
            u32 title = GetOfficerTitle(officer);
            return title == NO_TITLE ? 0 : 255 - title;
        }
        case 20:
            if (IsOfficerRuler(officer)) return 7;
            // Duty indexes 0 to 5 give 6 to 1, between the ruler's 7 and a free officer's 0.
            return IsOfficerFree(officer) ? 0 : 6 - GetOfficerManagerDutyIndex(officer);
        case 21: return CanOfficerBePromoted(officer) ? 1 : 0;
        case 22: return ListOfficerItems(officer, nullptr, true);
        case OFFICER_COLUMN_MARCH: return ReadinessDays(officer);
        default: break;
    }
    if (column >= OFFICER_COLUMN_FORMATIONS && column < OFFICER_COLUMN_COUNT)
        return KnowsFormation(officer, column - OFFICER_COLUMN_FORMATIONS) ? 1 : 0;
    return 0;
}

// RunOfficerList clears this flag from the listed officers when the table closes, so a command has
// to set it again for its next list.
bool IsOfficerRowAvailable(u32 officer) { return !TestOfficerExtraFlags(officer, EXTRA_FLAG_LIST_UNAVAILABLE); }

std::vector<u32> GetOfficerBriefColumns(u32 columnMask)
{
    return GetBriefColumnList(columnMask, OFFICER_COLUMN_FORMATIONS);
}

std::vector<u32> GetOfficerDetailedColumns(u32 columnMask)
{
    // The order is fixed, with the duty column 20 moved up beside the status; the mask decides no
    // more than whether the march column is added.
    std::vector<u32> columns{0, 1, 2, 3, 20, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 22};
    if (columnMask & (1u << OFFICER_COLUMN_MARCH)) columns.push_back(OFFICER_COLUMN_MARCH);
    return Terminated(columns);
}

std::vector<u32> GetOfficerFormationColumns()
{
    std::vector<u32> columns{0};
    // Starts at column 25, so formation 0 gets no column here.
    for (u32 c = OFFICER_COLUMN_FORMATIONS + 1; c < OFFICER_COLUMN_COUNT; ++c) columns.push_back(c);
    return Terminated(columns);
}

bool SortOfficersByColumn(u32* officers, u32 count, u32 column, bool ascending, u32* marks)
{
    // Column 0 by the officers' names, column 1 by their rulers'.
    return SortIdsByKey(officers, count, column <= 1 ? SortBy::NAMES : SortBy::KEYS, ascending, marks,
                        [column](u32 officer) {
                            // In a name sort the key is an officer id whose name is compared,
                            // hence the ruler's id for column 1.
                            if (column == 0) return officer;
                            if (column == 1) return GetForceRuler(GetOfficerForce(officer));
                            return GetOfficerSortKey(officer, column);
                        });
}

// ---- the officer table ----------------------------------------------------------------------

void OfficerListWindow::Destroy(u32 flags) { ListWindow::Destroy(flags); }

void OfficerListWindow::Build(u32* officerList, u32 markLimit, u32 flags, u32 sort, const std::vector<u32>& brief,
                              const std::vector<u32>& detailed, const char* titleText)
{
    // The caller's array is used directly, not copied: it has to outlive the window, and sorting
    // the table reorders it.
    ids = officerList;
    // Kept for SwitchView, which needs both lists to build the normal view again after the
    // formation view.
    callerBrief = brief;
    callerDetailed = detailed;
    limit = markLimit;
    u32 rows = CountListedIds(ids, NO_OFFICER);
    bool formations = (g_officerListLayout.listFlags & LIST_OPTION_SECOND) != 0;
    std::vector<u32> formationColumns = GetOfficerFormationColumns();
    InitListWindow(&g_officerListLayout, formations ? formationColumns.data() : brief.data(),
                   formations ? formationColumns.data() : detailed.data(), rows, markLimit, flags, sort, titleText);
    modeButtons[2].enabled = formations ? 0 : 1;
    modeButtons[3].enabled = formations ? 0 : 1;
}

// Takes the window down and builds it again over the same ids, limit, sort column and title. The
// object itself stays, so g_openOfficerList remains valid.
void OfficerListWindow::SwitchView(bool formations)
{
    ScopedDraw section;
    u32 picture = pictureButton.flags & BUTTON_VISIBLE;
    if (formations)
        listFlags |= LIST_OPTION_SECOND;
    else
        listFlags &= ~LIST_OPTION_SECOND;
    // A copy, so that Build is not handed a pointer into the window it is setting up.
    std::string keptTitle = title;
    Close();
    TeardownListWindow();
    Build(ids, limit, LIST_RESTORE, sortColumn, callerBrief, callerDetailed, keptTitle.c_str());
    pictureButton.flags = (pictureButton.flags & ~BUTTON_VISIBLE) | picture;
    Open();
}

void OfficerListWindow::HandleEvent(InputEvent* event)
{
    ListWindow::HandleEvent(event);
    if (event->type != EVENT_LEFT_BUTTON) return;
    bool second = (listFlags & LIST_OPTION_SECOND) != 0;
    if (event->id == LIST_OPTION_FIRST_ID && second) SwitchView(false);
    if (event->id == LIST_OPTION_SECOND_ID && !second) SwitchView(true);
}

// ---- the choosers ---------------------------------------------------------------------------

u32 GetFirstMarkedOfficer(const u32* officers) { return GetFirstMarkedId(officers, NO_OFFICER); }

// Answers NO_EVENT_ID when the loop ends without a choice, 1 for a row pick with mark limit 1, and
// LIST_ROW_RESULT with the row for a pick under another limit. After a row pick the table stays
// open; other results close it, store the marks and are returned unchanged.
u32 RunOfficerList(u32* officers, u32 markLimit, u32 flags, u32 sortColumn, const std::vector<u32>& brief,
                   const std::vector<u32>& detailed, const char* title)
{
    OfficerListWindow* list = g_openOfficerList;
    // With a table kept open, the officers, columns, sort and title passed in are ignored, and the
    // ids it was opened with stay in use.
    if (list != nullptr && (g_officerListLayout.listFlags & OFFICER_LIST_STILL_OPEN)) {
        // A kept-open table: the previous pick is taken back before the next one. A table opened
        // in between (a nested chooser) may have changed the shared marks, so every marked row
        // is cleared, not only the last pick's.
        ScopedDraw section;
        if (markLimit == 1) {
            for (u32 row = 0; row < list->rowCount; ++row) {
                if (list->IsMarked(row) || list->IdAt(row) == g_lastChosenOfficer) {
                    list->SetMark(row, false);
                    list->RedrawListRow(row);
                }
            }
            list->RecountListMarks();
        } else {
            list->RecountListMarks();
            list->RedrawListRow(g_lastChosenRow);
        }
    } else {
        u32 rows = CountListedIds(officers, NO_OFFICER);
        // Marks are filled from the officers' flags before Build, while the rows are still in the
        // caller's order; later sorts move marks and ids together.
        if (flags & (LIST_RESTORE | LIST_KEEP_MARKS))
            for (u32 row = 0; row < rows; ++row)
                g_officerMarks[row] = TestOfficerExtraFlags(officers[row], EXTRA_FLAG_LIST_SELECTED) ? 1 : 0;
        list = new OfficerListWindow;
        list->Build(officers, markLimit, flags, sortColumn, brief, detailed, title);
        list->Open();
        g_openOfficerList = list;
    }
    u32 result = RunModalLoop();
    // Cleared so that a loop run later, or one further out, does not end on this result.
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    if (result != NO_EVENT_ID && (result & LIST_ROW_RESULT)) {
        g_officerListLayout.listFlags |= OFFICER_LIST_STILL_OPEN;
        if (markLimit == 1) {
            // Read from the table's own ids, because on a kept-open table they need not be the
            // array passed to this call.
            g_lastChosenOfficer = GetFirstMarkedOfficer(list->ids);
            return 1;
        }
        g_lastChosenRow = result & ~LIST_ROW_RESULT;
        return result;
    }
    // Taken out while the window exists, since the steps after Destroy still need them.
    u32* listed = list->ids;
    u32 rows = list->rowCount;
    list->Close();
    list->TeardownListWindow();
    g_officerListLayout.listFlags &= ~OFFICER_LIST_STILL_OPEN;
    g_openOfficerList = nullptr;
    list->Destroy(DESTROY_FREE);
    // Happens on a cancel too, so that officers barred for one command do not stay barred in the
    // next list.
    for (u32 row = 0; row < rows; ++row) ClearOfficerExtraFlags(listed[row], EXTRA_FLAG_LIST_UNAVAILABLE);
    if (result == NO_EVENT_ID) return NO_EVENT_ID;
    for (u32 row = 0; row < rows; ++row) {
        if (g_officerMarks[row] != 0)
            SetOfficerExtraFlags(listed[row], EXTRA_FLAG_LIST_SELECTED);
        else
            ClearOfficerExtraFlags(listed[row], EXTRA_FLAG_LIST_SELECTED);
    }
    // Comes last: it compacts the ids, after which the marks need not line up with them for the
    // loop above.
    if (flags & OFFICER_LIST_REWRITE) KeepMarkedIds(listed, rows, NO_OFFICER);
    return result;
}

u32 SelectOfficers(u32* officers, u32 markLimit, u32 columnMask, u32 flags, u32 sortColumn, const char* title)
{
    return RunOfficerList(officers, markLimit, flags | LIST_OPTION_PAIR, sortColumn, GetOfficerBriefColumns(columnMask),
                          GetOfficerDetailedColumns(columnMask), title);
}

u32 SelectOfficersUnsorted(u32* officers, u32 markLimit, u32 columnMask, u32 flags, const char* title)
{
    return SelectOfficers(officers, markLimit, columnMask, flags, LIST_NO_SORT, title);
}

u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title)
{
    if (SelectOfficers(officers, 1, columnMask, flags | LIST_SINGLE_CHOICE, sortColumn, title) == NO_EVENT_ID)
        return NO_OFFICER;
    return GetFirstMarkedOfficer(officers);
}

u32 SelectOneOfficerUnsorted(u32* officers, u32 columnMask, u32 flags, const char* title)
{
    return SelectOneOfficer(officers, columnMask, flags, LIST_NO_SORT, title);
}

// Moves a single mark from the officer of the previous call to this one. The array has to be the
// open table's, since its row numbers are used on that table.
void MarkOfficerListRow(const u32* officers, u32 officer)
{
    // Survives between calls and tables; with no table open the officer is just remembered for the
    // next call.
    static u32 previous = NO_OFFICER;
    OfficerListWindow* list = g_openOfficerList;
    if (list == nullptr) {
        previous = officer;
        return;
    }
    ScopedDraw section;
    // Unmarking is a pass of its own before marking, so naming the same officer twice ends with
    // the row marked.
    for (u32 row = 0; row < list->rowCount && officers[row] != NO_OFFICER; ++row) {
        if (officers[row] == previous && list->IsMarked(row)) {
            list->SetMark(row, false);
            list->RedrawListRow(row);
        }
    }
    for (u32 row = 0; row < list->rowCount && officers[row] != NO_OFFICER; ++row) {
        if (officers[row] == officer) {
            list->SetMark(row, true);
            list->RedrawListRow(row);
        }
    }
    previous = officer;
}

// ---- the title pick list --------------------------------------------------------------------

u32 GetTitleHolder(u32 force, u32 title)
{
    // Without this test an officer who belongs to no force would match.
    if (force == NO_FORCE) return NO_OFFICER;
    // Ids start at 1, and with several living holders the lowest id wins.
    for (u32 o = 1; o <= MAX_OFFICERS; ++o)
        if (GetOfficerForce(o) == force && !IsOfficerDead(o) && GetOfficerTitle(o) == title) return o;
    return NO_OFFICER;
}

u32 GetTitleColumnWidth(u32 column)
{
    static const u32 widths[4] = {10, 8, 8, 8};
    return column < 4 ? widths[column] : 0;
}

const char* TitleListWindow::GetColumnTitle(u32 column)
{
    static const char* const titles[4] = {"将军"_gbk, "最多士兵"_gbk, "需要勇名"_gbk, "武将名"_gbk};
    return column < 4 ? titles[column] : "";
}

u32 GetTitleSortKey(u32 force, u32 title, u32 column)
{
    switch (column) {
        case 0:
        // The name column sorts by the soldier limit too, so columns 0 and 1 share one order.
        case 1: return GetTitleMaxSoldiers(title);
        case 2: return GetTitleRequiredFame(title);
        case 3: return GetTitleHolder(force, title);
        default: return 0;
    }
}

std::string GetTitleCellText(u32 force, u32 title, u32 column)
{
    switch (column) {
        case 0: return GetTitleName(title);
        case 1:
        case 2: return Number(GetTitleColumnWidth(column), GetTitleSortKey(force, title, column));
        case 3: {
            u32 holder = GetTitleHolder(force, title);
            return holder == NO_OFFICER ? "－－－－ "_gbk : GetOfficerName(holder);
        }
        default: return "";
    }
}

bool SortTitlesByColumn(u32 force, u32* titles, u32 count, u32 column, bool ascending, u32* marks)
{
    // Column 3 by the holders' names.
    return SortIdsByKey(titles, count, column == 3 ? SortBy::NAMES : SortBy::KEYS, ascending, marks,
                        [force, column](u32 title) { return GetTitleSortKey(force, title, column); });
}

u32 SelectTitle(u32 force, const u32* titles, u32 flags, const char* title)
{
    static const u32 columns[] = {0, 1, 2, 3, LIST_COLUMN_END};
    TitleListWindow list;
    list.force = force;
    // Copied because sorting reorders the ids and the caller's list is const.
    for (u32 i = 0; titles[i] != NO_TITLE && i < LIST_MAX_ROWS; ++i) list.titles.push_back(titles[i]);
    // Points into the vector's storage, so nothing may be added to titles after this.
    list.ids = list.titles.data();
    list.InitListWindow(&g_titleListLayout, columns, columns, static_cast<u32>(list.titles.size()), 1,
                        flags | LIST_SINGLE_CHOICE, 2, title);
    list.modeButtons[2].enabled = 0;
    list.modeButtons[3].enabled = 0;
    list.Open();
    u32 result = RunModalLoop();
    list.Close();
    list.TeardownListWindow();
    if (result == NO_EVENT_ID) return NO_TITLE;
    // Read from the window's copy, whose order follows the marks through sorting; the caller's
    // list keeps its old order.
    for (u32 row = 0; row < list.titles.size(); ++row)
        if (g_officerMarks[row] != 0) return list.titles[row];
    return NO_TITLE;
}

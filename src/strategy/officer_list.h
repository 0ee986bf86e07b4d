// The officer table and the general-title pick list. The table is a list window over officer
// ids; what each row shows, how it sorts and whether it can be marked is answered by the
// functions below without a screen, so the computer rulers and the tests read the same values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/list_window.h"
#include "world/ids.h"

// ---- what the choosers' tables share ---------------------------------------------------------
// Their rows are ids of the world (officers, cities, forces, titles) in a list that ends in an
// id of none; the marks of the rows lie in g_officerMarks.

u32 CountListedIds(const u32* ids, u32 end);
// The first listed id whose row is marked; end for none.
u32 GetFirstMarkedId(const u32* ids, u32 end);
// The list becomes its marked ids in row order.
void KeepMarkedIds(u32* ids, u32 rows, u32 end);
// Column 0 and the columns 1..count-1 whose bits are set in the mask, ending in LIST_COLUMN_END.
// Column 0 always leads, so bit 0 of the mask adds nothing.
std::vector<u32> GetBriefColumnList(u32 columnMask, u32 count);
// How a column orders its rows: by the names of the officers key(id) gives (the name order of
// the officer lists), or by key(id) as unsigned numbers, stable either way. The marks move with
// the rows; answers whether anything moved.
enum class SortBy { NAMES, KEYS };
bool SortIdsByKey(u32* ids, u32 count, SortBy by, bool ascending, u32* marks, const std::function<u32(u32)>& key);

// A table over such a list: what a row shows and how it sorts is asked of its id.
class IdTableWindow : public ListWindow {
public:
    u32 GetColumnWidth(u32 position) override { return WidthOfColumn(ColumnAt(position)); }
    u32 GetSortKey(u32 row, u32 column) override { return KeyOf(IdAt(row), column); }
    const char* GetCellText(u32 row, u32 position) override;
    int SortRows(u32 column) override { return SortIds(column, (listFlags & LIST_ASCENDING) != 0) ? 1 : 0; }
    u32 IdAt(u32 row) const { return row < rowCount ? ids[row] : endOfList; }

    u32* ids = nullptr;
    u32 endOfList = 0;

protected:
    virtual u32 WidthOfColumn(u32 column) = 0;
    virtual std::string TextOf(u32 id, u32 column) = 0;
    virtual u32 KeyOf(u32 id, u32 column) = 0;
    virtual bool SortIds(u32 column, bool ascending) = 0;

private:
    std::string cell;
};

// Columns 0..23 are information, 24 + k tells whether formation k is known.
constexpr u32 OFFICER_COLUMN_FORMATIONS = 24;
constexpr u32 OFFICER_COLUMN_COUNT = 37;
constexpr u32 OFFICER_COLUMN_MARCH = 23;

// Flags of SelectOfficers besides the list's own.
constexpr u32 OFFICER_LIST_REWRITE = 0x0040;  // on success the caller's list becomes the marked officers
// Bit of g_officerListLayout's flags: the table stays open between calls.
constexpr u32 OFFICER_LIST_STILL_OPEN = 0x4000;

// The cell text (GBK) and sort key of one officer in one column.
std::string GetOfficerCellText(u32 officer, u32 column);
u32 GetOfficerSortKey(u32 officer, u32 column);
u32 GetOfficerColumnWidth(u32 column);
const char* GetOfficerColumnTitle(u32 column);
// Whether the officer's row may be marked (not marked unavailable by a command's candidates).
bool IsOfficerRowAvailable(u32 officer);
// The column lists, each ending in LIST_COLUMN_END.
std::vector<u32> GetOfficerBriefColumns(u32 columnMask);
std::vector<u32> GetOfficerDetailedColumns(u32 columnMask);
std::vector<u32> GetOfficerFormationColumns();
// Reorders the officers (and the marks beside them) by a column, as the table sorts.
bool SortOfficersByColumn(u32* officers, u32 count, u32 column, bool ascending, u32* marks);

class OfficerListWindow : public IdTableWindow {
public:
    OfficerListWindow() { endOfList = NO_OFFICER; }
    void Destroy(u32 flags) override;
    void HandleEvent(InputEvent* event) override;
    const char* GetColumnTitle(u32 column) override { return GetOfficerColumnTitle(column); }
    int IsRowSelectable(u32 row) override { return IsOfficerRowAvailable(IdAt(row)) ? 1 : 0; }
    virtual void UpdateLayout() {}

    // Builds the table over the officers (a NO_OFFICER-terminated list the sorts reorder).
    void Build(u32* officerList, u32 markLimit, u32 flags, u32 sort, const std::vector<u32>& brief,
               const std::vector<u32>& detailed, const char* titleText);
    void SwitchView(bool formations);

    std::vector<u32> callerBrief, callerDetailed;
    u32 limit = 0;

protected:
    u32 WidthOfColumn(u32 column) override { return GetOfficerColumnWidth(column); }
    std::string TextOf(u32 officer, u32 column) override { return GetOfficerCellText(officer, column); }
    u32 KeyOf(u32 officer, u32 column) override { return GetOfficerSortKey(officer, column); }
    bool SortIds(u32 column, bool ascending) override
    {
        return SortOfficersByColumn(ids, rowCount, column, ascending, marks);
    }
};

// The title pick list's values for the titles of a force.
std::string GetTitleCellText(u32 force, u32 title, u32 column);  // GBK
u32 GetTitleSortKey(u32 force, u32 title, u32 column);
u32 GetTitleColumnWidth(u32 column);
bool SortTitlesByColumn(u32 force, u32* titles, u32 count, u32 column, bool ascending, u32* marks);

class TitleListWindow : public IdTableWindow {
public:
    TitleListWindow() { endOfList = NO_TITLE; }
    const char* GetColumnTitle(u32 column) override;

    u32 force = NO_FORCE;
    std::vector<u32> titles;  // the title of each row

protected:
    u32 WidthOfColumn(u32 column) override { return GetTitleColumnWidth(column); }
    std::string TextOf(u32 title, u32 column) override { return GetTitleCellText(force, title, column); }
    u32 KeyOf(u32 title, u32 column) override { return GetTitleSortKey(force, title, column); }
    bool SortIds(u32 column, bool ascending) override
    {
        return SortTitlesByColumn(force, ids, rowCount, column, ascending, marks);
    }
};

// The title's holder in the force: NO_OFFICER none.
u32 GetTitleHolder(u32 force, u32 title);

// The tables' layouts, g_officerListLayout and g_titleListLayout, are kept by start-up.
extern OfficerListWindow* g_openOfficerList;
extern u32 g_lastChosenOfficer;
extern u32 g_lastChosenRow;

u32 SelectOfficers(u32* officers, u32 markLimit, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
u32 SelectOfficersUnsorted(u32* officers, u32 markLimit, u32 columnMask, u32 flags, const char* title);
u32 SelectOneOfficer(u32* officers, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
u32 SelectOneOfficerUnsorted(u32* officers, u32 columnMask, u32 flags, const char* title);
u32 GetFirstMarkedOfficer(const u32* officers);
void MarkOfficerListRow(const u32* officers, u32 officer);
// The chosen title index, or NO_TITLE.
u32 SelectTitle(u32 force, const u32* titles, u32 flags, const char* title);
u32 RunOfficerList(u32* officers, u32 markLimit, u32 flags, u32 sortColumn, const std::vector<u32>& brief,
                   const std::vector<u32>& detailed, const char* title);

// The officer table and the general-title pick list. The table is a list window over officer
// ids; what each row shows, how it sorts and whether it can be marked is answered by the
// functions below without a screen, so the computer rulers and the tests read the same values.
#pragma once

#include <string>
#include <vector>

#include "toolkit/list_window.h"

// Columns 0..23 are information, 24 + k tells whether formation k is known.
constexpr u32 OFFICER_COLUMN_FORMATIONS = 24;
constexpr u32 OFFICER_COLUMN_COUNT = 37;
constexpr u32 OFFICER_COLUMN_MARCH = 23;

// Flags of SelectOfficers besides the list's own.
constexpr u32 OFFICER_LIST_REWRITE = 0x0040;  // on success the caller's list becomes the marked officers
// Bit of g_officerListLayout's flags: the table stays open between calls.
constexpr u32 OFFICER_LIST_STILL_OPEN = 0x4000;
constexpr u32 OFFICER_LIST_END = 0xFFFF;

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

class OfficerListWindow : public ListWindow {
public:
    void Destroy(u32 flags) override;
    void HandleEvent(InputEvent* event) override;
    u32 GetColumnWidth(u32 position) override;
    const char* GetColumnTitle(u32 column) override;
    u32 GetSortKey(u32 row, u32 column) override;
    const char* GetCellText(u32 row, u32 position) override;
    int SortRows(u32 column) override;
    int IsRowSelectable(u32 row) override;
    virtual void UpdateLayout() {}

    // Builds the table over the officers (a 0xFFFF-terminated list the sorts reorder).
    void Build(u32* officerList, u32 markLimit, u32 flags, u32 sort, const std::vector<u32>& brief,
               const std::vector<u32>& detailed, const char* titleText);
    void SwitchView(bool formations);
    u32 OfficerAt(u32 row) const { return row < rowCount ? officers[row] : OFFICER_LIST_END; }

    u32* officers = nullptr;
    std::vector<u32> callerBrief, callerDetailed;
    u32 limit = 0;
    std::string cell;
};

class TitleListWindow : public ListWindow {
public:
    u32 GetColumnWidth(u32 position) override;
    const char* GetColumnTitle(u32 column) override;
    u32 GetSortKey(u32 row, u32 column) override;
    const char* GetCellText(u32 row, u32 position) override;
    int SortRows(u32 column) override;

    u32 force = 255;
    std::vector<u32> titles;  // the title of each row
    std::string cell;
};

// The title's holder in the force: 0xFFFF none.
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
// The chosen title index, or 255.
u32 SelectTitle(u32 force, const u32* titles, u32 flags, const char* title);
u32 RunOfficerList(u32* officers, u32 markLimit, u32 flags, u32 sortColumn, const std::vector<u32>& brief,
                   const std::vector<u32>& detailed, const char* title);

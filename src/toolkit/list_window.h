// The list window: the sortable multi-column chooser of officers, cities, rulers and titles. A
// derived list supplies the columns, cell texts and sorting; the base draws the fixed first
// column and the horizontally scrolling others under a header, scrolls both ways, switches
// between a brief and a detailed column set, enlarges, shrinks and resizes, marks rows (single or
// multiple choice, with a limit) and keeps the player's choices in a ListState the caller keeps.
//
// Marks live in the shared g_officerMarks (one u32 a row), so a list never has more than 401 rows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "toolkit/scroll_bar.h"

// List flags.
constexpr u32 LIST_NO_CANCEL = 0x0001;
constexpr u32 LIST_RESTORE = 0x0002;  // argument of InitListWindow only
constexpr u32 LIST_DETAILED = 0x0004;
constexpr u32 LIST_ASCENDING = 0x0008;
constexpr u32 LIST_EXPANDED = 0x0010;
constexpr u32 LIST_PICTURE_BUTTON = 0x0020;
constexpr u32 LIST_END_ON_MARK = 0x0080;
constexpr u32 LIST_OUTSIDE_CANCELS = 0x0100;
constexpr u32 LIST_OPTION_PAIR = 0x0200;
constexpr u32 LIST_OPTION_SECOND = 0x1000;
constexpr u32 LIST_KEEP_MARKS = 0x2000;
constexpr u32 LIST_SINGLE_CHOICE = 0x8000;
// The choices of the player that persist when a list is opened without LIST_RESTORE.
constexpr u32 LIST_PERSISTENT_FLAGS = LIST_DETAILED | LIST_ASCENDING | LIST_EXPANDED | LIST_OPTION_SECOND;

constexpr u32 LIST_MAX_ROWS = 401;
constexpr u32 LIST_COLUMN_END = 255;
constexpr u32 LIST_NO_SORT = 0xFFFF;
constexpr u32 LIST_NO_ROW = 0xFFFF;  // also "the header" for the drawing calls
constexpr u32 LIST_WINDOW_ID = 1000;
constexpr i32 LIST_ROW_HEIGHT = 20;
constexpr Point LIST_ORIGIN{24, 104};
constexpr Point LIST_MARGINS{48, 128};
constexpr i32 LIST_MAX_WIDTH = 800;
constexpr i32 LIST_MAX_HEIGHT = 600;

// Results besides the marked count.
constexpr u32 LIST_PICTURE_RESULT = 0x4000;
constexpr u32 LIST_ROW_RESULT = 0x8000;  // + the row, with LIST_END_ON_MARK

// A press outside the rows and buttons, or a right click, cancels a list's modal run as its
// flags allow; the map views of the choosers share the rule.
bool CancelListOnPressOutside(u32 listFlags);
void CancelListOnRightButton(u32 listFlags);

// Control ids.
constexpr u32 LIST_ENLARGE_ID = 256;
constexpr u32 LIST_SHRINK_ID = 257;
constexpr u32 LIST_DETAILED_ID = 258;
constexpr u32 LIST_BRIEF_ID = 259;
constexpr u32 LIST_ASCENDING_ID = 260;
constexpr u32 LIST_DESCENDING_ID = 261;
constexpr u32 LIST_MARK_ALL_ID = 262;
constexpr u32 LIST_CLEAR_ID = 263;
constexpr u32 LIST_PICTURE_ID = 264;
constexpr u32 LIST_SORT_ID = 265;
constexpr u32 LIST_OPTION_FIRST_ID = 266;
constexpr u32 LIST_OPTION_SECOND_ID = 267;

extern u32 g_officerMarks[LIST_MAX_ROWS];

// What a list keeps between openings. The callers' records start with top row 0, left column 1,
// sort column 0 and flags LIST_EXPANDED.
struct ListState {
    Rect window;
    Rect normalRect;
    Point unused;  // two words the list does not use
    i32 topRow;
    i32 leftColumn;
    i32 sortColumn;
    u32 listFlags;
};

// The built-in 16 x 16 arrow pictures of the scroll bars (planar), up and pressed for each
// direction, given to a bar's arrows.
void SetListArrowPictures(VerticalScrollBar* bar);
void SetListArrowPictures(HorizontalScrollBar* bar);
// The check mark of marked rows, 16 x 16, one bit a pixel.
extern const std::array<u8, 32> g_listCheckPicture;

class ListWindow : public FramedWindow {
public:
    ListWindow();
    ~ListWindow() override;

    int HandleLeftButton(InputEvent* event) override;  // HandleListLeftButton
    int HandleRightButton(InputEvent* event) override;  // HandleListRightButton
    void HandleEvent(InputEvent* event) override;  // HandleListEvent
    void HandleTick(InputEvent*) override {}

    // The column protocol.
    virtual u32 GetColumnWidth(u32 position) = 0;  // in characters; the cell is 8 (width + 1) wide
    virtual const char* GetColumnTitle(u32 column) = 0;
    virtual u32 GetSortKey(u32 row, u32 column) = 0;
    virtual const char* GetCellText(u32 row, u32 position) = 0;
    // Reorders the rows (and their marks) in the direction of LIST_ASCENDING; nonzero when the
    // order changed.
    virtual int SortRows(u32 column) = 0;
    virtual int IsRowSelectable(u32 row);  // AcceptListRow: 1

    void InitListWindow(ListState* listState, const u32* brief, const u32* detailed, u32 rows, u32 limit, u32 flags,
                        u32 sort, const char* titleText);
    void TeardownListWindow();

    // Geometry (column positions in the current column list; position 0 is the fixed column).
    i32 GetColumnPixels(u32 position);
    u32 CountVisibleColumns(u32 start);
    u32 FindPageStartBefore(u32 n);
    u32 GetLastColumnStart();
    u32 GetNextColumnPage(u32 start);
    u32 GetColumnUnits(u32 n);
    u32 FindColumnAtUnit(i32 unit);
    // Points relative to the window; LIST_NO_ROW when none.
    u32 HitTestListHeader(Point p);
    u32 HitTestListRow(Point p);
    Point GetListFullSize();
    Point GetListMinimumSize();
    // target.pos of (0xFFFF, 0xFFFF) centres the list on its current centre.
    Rect LayoutListWindow(Rect target);
    void ApplyListRect(const Rect& r);
    void SwitchListColumnSet(u32 detailed);
    void RecountListMarks();

    // Drawing.
    void DrawListCell(u32 row, u32 position, u32 highlighted);
    void RedrawListRow(u32 row);
    void RedrawListColumns();
    void RedrawListRows();
    // The header cell and the visible rows' cells of one column position.
    void RedrawListColumn(u32 position);
    void DrawListSortHeader();
    void ScrollListRowsDown(u32 n);
    void ScrollListRowsUp(u32 n);
    void ScrollListColumnsLeft();
    void ScrollListColumnsRight();

    bool IsMarked(u32 row) const { return row < rowCount && marks[row] != 0; }
    void SetMark(u32 row, bool on);
    u32 ColumnAt(u32 position) const { return position < columns.size() ? columns[position] : LIST_COLUMN_END; }

    ListState* state = nullptr;
    Rect normalRect{};
    Point listOrigin = LIST_ORIGIN;
    Point listSize{};
    VerticalScrollBar verticalBar;
    HorizontalScrollBar horizontalBar;
    std::array<OptionButton, 6> modeButtons;
    std::array<PushButton, 2> selectButtons;
    IconButton pictureButton;
    PushButton sortButton;
    std::array<OptionIconButton, 2> optionPair;
    u32 topRow = 0;
    u32 leftColumn = 1;
    u32 rowsPerPage = 1;
    u32 visibleColumns = 0;
    u32 rowCount = 0;
    std::vector<u32> columns;  // the current set, without its end mark
    std::vector<u32> briefColumns, detailedColumns;
    u32 selectionLimit = 0;
    u32 markedCount = 0;
    u32* marks = g_officerMarks;
    u32 listFlags = 0;
    u32 sortColumn = LIST_NO_SORT;
    std::string title;

private:
    void ShowControls();
    void PlaceControls();
    void ScrollListRowsBy(i32 delta);
    void ScrollListColumnsBy(i32 delta);
    void PressOnRow();
    void UnmarkAllBut(u32 row);
    void PressOnHeader(u32 position);
    void ChooseSortColumnFromMenu();
    void SortAndRedraw();
    bool ShowsMarkButtons() const;
    i32 ButtonRowWidth() const;
    Rect RowAreaOnScreen() const;
    // A canvas over the rows from y (the header's top is 0) for h pixels.
    Canvas RowAreaCanvas(i32 y, i32 h) const;
};

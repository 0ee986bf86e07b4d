/*
 * Shows a table of rows in a framed popup window, with the first column fixed and the others
 * scrolling sideways. InitListWindow copies the column sets, takes the settings kept in ListState
 * and builds the child controls; TeardownListWindow writes the settings back for a later restore.
 * LayoutListWindow sets the sizes and counts that drawing, hit tests and scrolling rely on, so it
 * has to run after a change of size or column set. HandleEvent turns button, bar and mouse events
 * into new scroll positions, sorting or marks and redraws through DrawListCell. The answer leaves
 * through g_modalResult and g_modalDone.
 */
#include "toolkit/list_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "toolkit/popup_menu.h"

// One entry per row, non-zero when the row is marked. InitListWindow points `marks` here, so the
// marks outlive the window for its caller, but the next list opened without LIST_KEEP_MARKS or
// LIST_RESTORE zeroes as many entries as it has rows.
u32 g_officerMarks[LIST_MAX_ROWS];

namespace {

// Given as both coordinates of a target, this asks LayoutListWindow to keep the window's present
// centre instead of moving it to a given place.
constexpr u32 CENTRED = 0xFFFF;
constexpr i32 MODE_BUTTON_SIZE = 24;
constexpr i32 SORT_BUTTON_WIDTH = 80;
constexpr i32 SMALL_BUTTON_WIDTH = 40;
constexpr i32 SMALL_BUTTON_HEIGHT = 20;
constexpr i32 BAR_WIDTH = 16;
// A scroll bar keeps at least this length even beside a list one row high. LayoutListWindow lets
// the surplus run up or to the left, so the bar's far end stays level with the list's corner.
constexpr i32 BAR_MIN_LENGTH = 64;
constexpr u32 LIST_WINDOW_FLAGS = 0xA800;
constexpr u32 LIST_FRAME_FLAGS = 0x3F02;
constexpr u32 HEADER_PATTERN = COLOUR_PATTERN_BIT | 0;
constexpr u32 HEADER_HIGHLIGHT_PATTERN = COLOUR_PATTERN_BIT | 2;
constexpr u32 ROW_COLOUR = 5;
// Pictures of the picture button and the option pair in "GraphMem".
constexpr u32 PICTURE_BUTTON_UP = 42464, PICTURE_BUTTON_DOWN = 42864, PICTURE_BUTTON_ICON = 34240;
constexpr u32 OPTION_UP = 41664, OPTION_DOWN = 42064, OPTION_FIRST_ICON = 33216, OPTION_SECOND_ICON = 33472;

// A 16 x 16 planar picture (rows of two groups of four plane bytes) from a 1-bit shape: the
// shape in `ink` on a raised box of `face`, or sunk when pressed.
std::array<u8, 128> ArrowPicture(const std::array<u16, 16>& shape, bool pressed)
{
    std::array<u8, 128> out{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The top right and bottom left corner pixels are left out here, so they belong to the
            // dark edge.
            bool edgeLight = (x == 0 || y == 0) && x < 15 && y < 15;
            bool edgeDark = x == 15 || y == 15;
            u32 colour = 11;
            if (edgeLight) colour = pressed ? 0 : 15;
            if (edgeDark) colour = pressed ? 15 : 0;
            // A pressed arrow is drawn one pixel further right and down. That makes sx or sy -1 in
            // the first column or row, which the test below has to reject before it indexes the
            // shape.
            int sx = pressed ? x - 1 : x, sy = pressed ? y - 1 : y;
            if (sx >= 0 && sy >= 0 && ((shape[static_cast<size_t>(sy)] >> (15 - sx)) & 1)) colour = 1;
            // Each pixel row takes 8 bytes: four plane bytes for x 0 to 7, then four for x 8 to
            // 15. Pixel (10, 2) goes to bytes 20 to 23 with mask 0x20; colour 11, binary 1011,
            // sets the bit in planes 0, 1 and 3. Bits are only ever added, so the array has to
            // start as zeros.
            for (int p = 0; p < 4; ++p)
                if ((colour >> p) & 1)
                    out[static_cast<size_t>(y * 8 + (x / 8) * 4 + p)] |= static_cast<u8>(0x80 >> (x % 8));
        }
    return out;
}

// One word per pixel row, the top row first, with bit 15 as the leftmost pixel, as ArrowPicture
// reads it.
constexpr std::array<u16, 16> DOWN_SHAPE = {0,      0,      0,      0, 0, 0x3FFC, 0x1FF8, 0x0FF0,
                                            0x07E0, 0x03C0, 0x0180, 0, 0, 0,      0,      0};
constexpr std::array<u16, 16> UP_SHAPE = {0, 0, 0, 0, 0, 0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0, 0, 0, 0, 0};
constexpr std::array<u16, 16> RIGHT_SHAPE = {0,      0,      0x0400, 0x0600, 0x0700, 0x0780, 0x07C0, 0x07E0,
                                             0x07E0, 0x07C0, 0x0780, 0x0700, 0x0600, 0x0400, 0,      0};
constexpr std::array<u16, 16> LEFT_SHAPE = {0,      0,      0x0020, 0x0060, 0x00E0, 0x01E0, 0x03E0, 0x07E0,
                                            0x07E0, 0x03E0, 0x01E0, 0x00E0, 0x0060, 0x0020, 0,      0};

struct ArrowPictures {
    std::array<u8, 128> down, downPressed, up, upPressed, right, rightPressed, left, leftPressed;
};
// The pictures are built on the first call and stay until the program ends. The scroll bars hold
// plain pointers into them, so the set must not become a temporary or a member of one window.
const ArrowPictures& Arrows()
{
    static const ArrowPictures arrows{ArrowPicture(DOWN_SHAPE, false),  ArrowPicture(DOWN_SHAPE, true),
                                      ArrowPicture(UP_SHAPE, false),    ArrowPicture(UP_SHAPE, true),
                                      ArrowPicture(RIGHT_SHAPE, false), ArrowPicture(RIGHT_SHAPE, true),
                                      ArrowPicture(LEFT_SHAPE, false),  ArrowPicture(LEFT_SHAPE, true)};
    return arrows;
}

// LIST_COLUMN_END is both the end mark in the list and the cap on its length. A null or empty list
// becomes {0}, so a column set has at least its fixed first column and GetColumnPixels(0) can be
// asked without a check.
std::vector<u32> CopyColumnList(const u32* list)
{
    std::vector<u32> out;
    if (list != nullptr)
        for (u32 i = 0; i < LIST_COLUMN_END && list[i] != LIST_COLUMN_END; ++i) out.push_back(list[i]);
    if (out.empty()) out.push_back(0);
    return out;
}

// Rounds a window height down so that the row area holds whole rows. With margins of 100 and rows
// of 20, for instance, 175 becomes 100 + 75 / 20 * 20 = 160. A height below the margins is
// returned unchanged, as the division would otherwise work on a negative number.
i32 SnapListHeight(i32 h)
{
    return h < LIST_MARGINS.y ? h : LIST_MARGINS.y + (h - LIST_MARGINS.y) / LIST_ROW_HEIGHT * LIST_ROW_HEIGHT;
}

// The button stays at (0, 0) until PlaceControls moves it. The flags are assigned, not added, so
// it starts visible and released.
void SetUpButton(Button& button, u32 id, i32 w, i32 h)
{
    button.id = id;
    button.rect = {{0, 0}, {w, h}};
    button.flags = BUTTON_VISIBLE;
}

void SetUpPictures(BitmapButton& button, u32 up, u32 down)
{
    button.upImage = up;
    button.downImage = down;
    button.transparent = 0;
}

void SetVisible(Button& button, bool visible)
{
    if (visible)
        button.flags |= BUTTON_VISIBLE;
    else
        button.flags &= ~BUTTON_VISIBLE;
}

void SetOn(Button& button, bool on)
{
    if (on)
        button.flags |= BUTTON_PRESSED;
    else
        button.flags &= ~BUTTON_PRESSED;
}

}  // namespace

// One bit per pixel, two bytes per row. DrawListCell puts it in the 16 pixels that the first
// column leaves free before its text.
const std::array<u8, 32> g_listCheckPicture = {0x00, 0x00, 0x00, 0x03, 0x00, 0x07, 0x00, 0x0E, 0x00, 0x1C, 0x00,
                                               0x38, 0x60, 0x70, 0x70, 0xE0, 0x39, 0xC0, 0x1F, 0x80, 0x0F, 0x00,
                                               0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

void SetListArrowPictures(VerticalScrollBar* bar)
{
    bar->down.upImage = Arrows().down.data();
    bar->down.downImage = Arrows().downPressed.data();
    bar->up.upImage = Arrows().up.data();
    bar->up.downImage = Arrows().upPressed.data();
}

void SetListArrowPictures(HorizontalScrollBar* bar)
{
    bar->right.upImage = Arrows().right.data();
    bar->right.downImage = Arrows().rightPressed.data();
    bar->left.upImage = Arrows().left.data();
    bar->left.downImage = Arrows().leftPressed.data();
}

ListWindow::ListWindow()
{
    SetListArrowPictures(&verticalBar);
    SetListArrowPictures(&horizontalBar);
}

// Frame buttons are also destroyed by TeardownListWindow, so after an ordinary teardown this is a
// second call.
ListWindow::~ListWindow() { DestroyFrameButtons(); }

// Here all rows may be marked. Rows for which the answer is 0 are passed over by PressOnRow and by
// the mark and clear buttons, and DrawListCell gives their text a different prefix.
int ListWindow::IsRowSelectable(u32) { return 1; }

// ---- Set-up and teardown

void ListWindow::InitListWindow(ListState* listState, const u32* brief, const u32* detailed, u32 rows, u32 limit,
                                u32 flags, u32 sort, const char* titleText)
{
    // The pointer is kept, not the contents: the state is read here and written again in
    // TeardownListWindow, so it must live at least until then.
    state = listState;
    briefColumns = CopyColumnList(brief);
    detailedColumns = CopyColumnList(detailed);
    // The marks are one shared array: more rows than it holds cannot be listed.
    rowCount = std::min(rows, LIST_MAX_ROWS);
    // A provisional value: LayoutListWindow replaces it with the number of rows that fit.
    rowsPerPage = rowCount;
    marks = g_officerMarks;
    // The limit cannot exceed the rows present, so a list of one row has a limit of at most 1.
    // With LIST_SINGLE_CHOICE that also hides the mark buttons.
    selectionLimit = std::min(limit, rowCount);
    title = titleText != nullptr ? titleText : "";
    if (flags & LIST_RESTORE) {
        // A restored list takes its flags from the state; the caller decides only whether a press
        // outside cancels. A new list, below, does it the other way round: just the persistent
        // flags come from the state and the rest from the caller.
        listFlags = (state->listFlags & ~LIST_OUTSIDE_CANCELS) | (flags & LIST_OUTSIDE_CANCELS);
        topRow = static_cast<u32>(std::max(state->topRow, 0));
        // Column 0 is fixed and never scrolls, so the first scrolling column is 1 at the least.
        // Upper bounds for this and topRow are applied in LayoutListWindow, once the sizes are
        // known.
        leftColumn = static_cast<u32>(std::max(state->leftColumn, 1));
        sortColumn = static_cast<u32>(state->sortColumn);
        RecountListMarks();
    } else {
        listFlags = (flags & ~LIST_PERSISTENT_FLAGS) | (state->listFlags & LIST_PERSISTENT_FLAGS);
        sortColumn = sort;
        topRow = 0;
        leftColumn = 1;
        markedCount = 0;
        if (flags & LIST_KEEP_MARKS)
            RecountListMarks();
        else
            std::fill(marks, marks + rowCount, 0u);
    }
    // The request to restore holds for this opening only; left set, it would be stored in the
    // state with the other flags.
    listFlags &= ~LIST_RESTORE;
    normalRect = state->normalRect;
    if (sortColumn != LIST_NO_SORT) SortRows(sortColumn);

    const Rect& r = state->window;
    InitFramedWindow(this, r.pos.x, r.pos.y, r.size.x, r.size.y, LIST_WINDOW_FLAGS, LIST_FRAME_FLAGS);
    // HandleEvent compares event ids with this one to tell a press on the window's own surface
    // from a press on one of its controls.
    id = LIST_WINDOW_ID | WINDOW_ID_MARK;
    AddChildView(&verticalBar);
    AddChildView(&horizontalBar);
    SetUpButton(pictureButton, LIST_PICTURE_ID, SMALL_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
    SetUpPictures(pictureButton, PICTURE_BUTTON_UP, PICTURE_BUTTON_DOWN);
    pictureButton.icon = PICTURE_BUTTON_ICON;
    AddChildView(&pictureButton);
    SetUpButton(sortButton, LIST_SORT_ID, SORT_BUTTON_WIDTH, MODE_BUTTON_SIZE);
    sortButton.fillColour = 14;
    AddChildView(&sortButton);
    const char* modeLabels[6] = {"扩"_gbk, "缩"_gbk, "详"_gbk, "略"_gbk, "升"_gbk, "降"_gbk};
    // The ids count up from LIST_ENLARGE_ID, so labels, ids, the positions in PlaceControls and
    // the on/off states in LayoutListWindow share one order: enlarge, shrink, detailed, brief,
    // ascending, descending. A change to one of them means a change to all.
    for (u32 i = 0; i < modeButtons.size(); ++i) {
        SetUpButton(modeButtons[i], LIST_ENLARGE_ID + i, MODE_BUTTON_SIZE, MODE_BUTTON_SIZE);
        modeButtons[i].label = modeLabels[i];
        modeButtons[i].fillColour = 0x8988;
        modeButtons[i].labelColour = 0x0F00;
        AddChildView(&modeButtons[i]);
    }
    const char* selectLabels[2] = {"选"_gbk, "消"_gbk};
    for (u32 i = 0; i < selectButtons.size(); ++i) {
        SetUpButton(selectButtons[i], LIST_MARK_ALL_ID + i, MODE_BUTTON_SIZE, MODE_BUTTON_SIZE);
        selectButtons[i].label = selectLabels[i];
        selectButtons[i].fillColour = 0x8280;
        selectButtons[i].labelColour = 0x090F;
        AddChildView(&selectButtons[i]);
    }
    for (u32 i = 0; i < optionPair.size(); ++i) {
        SetUpButton(optionPair[i], LIST_OPTION_FIRST_ID + i, SMALL_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
        SetUpPictures(optionPair[i], OPTION_UP, OPTION_DOWN);
        optionPair[i].icon = i == 0 ? OPTION_FIRST_ICON : OPTION_SECOND_ICON;
        AddChildView(&optionPair[i]);
    }
    // SetUpButton made the buttons visible, so the unwanted ones are hidden after it; and this
    // comes before the layout, because PlaceControls gives hidden buttons at the top right no
    // room.
    ShowControls();
    // Set before the layout so that SwitchListColumnSet finds the set already in place and leaves
    // a restored leftColumn alone.
    columns = (listFlags & LIST_DETAILED) ? detailedColumns : briefColumns;
    // The stored window rectangle is already in force here, so a size that has to change grows or
    // shrinks about the stored window's centre.
    Rect laid = LayoutListWindow({{static_cast<i32>(CENTRED), static_cast<i32>(CENTRED)}, r.size});
    screenPosition = laid.pos;
    rect = {{0, 0}, laid.size};
    PlaceControls();
}

// Derives what is shown from listFlags and selectionLimit. The option pair acts as a two-way
// switch: when shown, one of the two is on and the other off. The OK and cancel buttons may be
// absent, hence the null tests.
void ListWindow::ShowControls()
{
    SetVisible(pictureButton, (listFlags & LIST_PICTURE_BUTTON) != 0);
    bool pair = (listFlags & LIST_OPTION_PAIR) != 0;
    SetVisible(optionPair[0], pair);
    SetVisible(optionPair[1], pair);
    SetOn(optionPair[0], pair && (listFlags & LIST_OPTION_SECOND) == 0);
    SetOn(optionPair[1], pair && (listFlags & LIST_OPTION_SECOND) != 0);
    bool markButtons = ShowsMarkButtons();
    SetVisible(selectButtons[0], markButtons);
    SetVisible(selectButtons[1], markButtons);
    if (okButton != nullptr) SetVisible(*okButton, markButtons);
    if (cancelButton != nullptr) SetVisible(*cancelButton, (listFlags & LIST_NO_CANCEL) == 0);
}

// False only when single choice meets a limit of 0 or 1. A single-choice list with a limit of 3
// still gets its mark, clear and OK buttons.
bool ListWindow::ShowsMarkButtons() const { return !((listFlags & LIST_SINGLE_CHOICE) && selectionLimit < 2); }

void ListWindow::TeardownListWindow()
{
    // Stores what the LIST_RESTORE branch of InitListWindow reads back. The marks are not part of
    // it; they stay in the shared array.
    if (state != nullptr) {
        state->window = GetScreenRect();
        state->normalRect = normalRect;
        state->topRow = static_cast<i32>(topRow);
        state->leftColumn = static_cast<i32>(leftColumn);
        state->sortColumn = static_cast<i32>(sortColumn);
        state->listFlags = listFlags;
    }
    title.clear();
    // The controls are members of this object, so they are only detached from the window, not
    // deleted.
    for (View* v : std::initializer_list<View*>{&modeButtons[0], &modeButtons[1], &modeButtons[2], &modeButtons[3],
                                                &modeButtons[4], &modeButtons[5], &selectButtons[0], &selectButtons[1],
                                                &optionPair[0], &optionPair[1], &sortButton, &pictureButton,
                                                &verticalBar, &horizontalBar})
        RemoveChildView(v);
    DestroyFrameButtons();
}

// Brings marks left from earlier in line with the present limit, going from the top: with a limit
// of 2 and marks on rows 0, 3 and 5, rows 0 and 3 keep theirs and row 5 loses it. In a single
// choice with limit 1 all old marks are dropped, so the user starts afresh.
void ListWindow::RecountListMarks()
{
    markedCount = 0;
    bool single = (listFlags & LIST_SINGLE_CHOICE) && selectionLimit == 1;
    for (u32 row = 0; row < rowCount; ++row) {
        if (single || markedCount >= selectionLimit)
            marks[row] = 0;
        else if (marks[row] != 0)
            ++markedCount;
    }
}

// Keeps markedCount in step with the marks by acting only on a real change; marking a marked row
// twice counts once. It does not look at selectionLimit, so callers test that before they set a
// mark.
void ListWindow::SetMark(u32 row, bool on)
{
    if (row >= rowCount || IsMarked(row) == on) return;
    marks[row] = on ? 1 : 0;
    if (on)
        ++markedCount;
    else if (markedCount > 0)
        --markedCount;
}

// ---- Geometry

i32 ListWindow::GetColumnPixels(u32 position) { return 8 * static_cast<i32>(GetColumnWidth(position)) + 8; }

// Counts only columns that fit whole beside the fixed one. With a fixed column of 72 pixels,
// others of 56 and a list 200 wide, the totals are 128, 184 and 240, so the answer is 2. A third
// column is still partly in view, which is why the redraw loops go one position further.
u32 ListWindow::CountVisibleColumns(u32 start)
{
    i32 total = GetColumnPixels(0);
    u32 n = 0;
    for (u32 i = start; i < columns.size(); ++i) {
        total += GetColumnPixels(i);
        if (total > listSize.x) break;
        ++n;
    }
    return n;
}

// Walks back from column n - 1 and returns the earliest start from which all columns up to n - 1
// still fit. With the widths 72 and 56, a list 200 wide and n = 6, columns 5 and 4 fit and 3 does
// not, so the page starts at 4. The result is at least 1. GetListMinimumSize makes room for the
// widest column, so one column always fits after a layout.
u32 ListWindow::FindPageStartBefore(u32 n)
{
    i32 total = GetColumnPixels(0);
    for (u32 i = std::min<u32>(n, static_cast<u32>(columns.size())); i-- > 1;) {
        total += GetColumnPixels(i);
        if (total > listSize.x) return i + 1;
    }
    return 1;
}

u32 ListWindow::GetLastColumnStart() { return FindPageStartBefore(static_cast<u32>(columns.size())); }

// The next page begins with the first column that was not wholly visible, but not beyond the start
// that already shows the last column.
u32 ListWindow::GetNextColumnPage(u32 start)
{
    return std::min(start + CountVisibleColumns(start), GetLastColumnStart());
}

// Width of the first n columns in steps of 8 pixels, the scale of the horizontal bar. Nothing is
// lost in the division, since a column is 8 * width + 8 pixels: 72 and 56 pixels give 16 units.
u32 ListWindow::GetColumnUnits(u32 n)
{
    i32 total = 0;
    for (u32 i = 0; i < n && i < columns.size(); ++i) total += GetColumnPixels(i);
    return static_cast<u32>(total / 8);
}

// Turns a thumb position into the nearest column start by comparing it with the middle of each
// column. With a fixed column of 72 pixels and others of 56, unit 12 (96 pixels) lies before
// column 1's middle at 100 and gives 1; unit 13 (104) lies past it and gives column 2.
u32 ListWindow::FindColumnAtUnit(i32 unit)
{
    u32 last = GetLastColumnStart();
    for (u32 i = 1; i < columns.size() && i < last; ++i)
        if (8 * static_cast<i32>(GetColumnUnits(i)) + GetColumnPixels(i) / 2 >= 8 * unit) return i;
    return last;
}

// The header is the strip one row high just above listOrigin. After the fixed column the search
// goes on at leftColumn, since the columns between are scrolled out of view. Blank space right of
// the last column counts as no hit.
u32 ListWindow::HitTestListHeader(Point p)
{
    i32 x = p.x - listOrigin.x, y = p.y - (listOrigin.y - LIST_ROW_HEIGHT);
    if (y < 0 || y >= LIST_ROW_HEIGHT || x < 0 || x >= listSize.x) return LIST_NO_ROW;
    i32 left = GetColumnPixels(0);
    if (x < left) return 0;
    for (u32 i = leftColumn; i < columns.size(); ++i) {
        left += GetColumnPixels(i);
        if (x < left) return i;
    }
    return LIST_NO_ROW;
}

u32 ListWindow::HitTestListRow(Point p)
{
    i32 x = p.x - listOrigin.x, y = p.y - listOrigin.y;
    if (x < 0 || x >= listSize.x || y < 0 || y >= listSize.y) return LIST_NO_ROW;
    u32 row = topRow + static_cast<u32>(y / LIST_ROW_HEIGHT);
    // The row area of a short list runs on below its last row.
    return row < rowCount ? row : LIST_NO_ROW;
}

// The least width the controls need: 80 + 3 * 24 + 72 = 224 pixels, 24 more with the mark buttons
// and 40 more with the option pair. A title counts 8 pixels per byte, so one of 32 bytes asks for
// 256 and can win.
i32 ListWindow::ButtonRowWidth() const
{
    i32 a = SORT_BUTTON_WIDTH + (ShowsMarkButtons() ? MODE_BUTTON_SIZE : 0) + 3 * MODE_BUTTON_SIZE + 72;
    if (listFlags & LIST_OPTION_PAIR) a += SMALL_BUTTON_WIDTH;
    return std::max(a, 8 * static_cast<i32>(title.size()));
}

Point ListWindow::GetListFullSize()
{
    i32 all = 0;
    for (u32 i = 0; i < columns.size(); ++i) all += GetColumnPixels(i);
    return {std::max(ButtonRowWidth(), all) + LIST_MARGINS.x,
            LIST_MARGINS.y + LIST_ROW_HEIGHT * static_cast<i32>(rowCount)};
}

// Room for the fixed column, the widest scrolling column and one row. Paging and scrolling by
// column depend on this, because each scrolling column can then be shown whole.
Point ListWindow::GetListMinimumSize()
{
    i32 widest = 0;
    for (u32 i = 1; i < columns.size(); ++i) widest = std::max(widest, GetColumnPixels(i));
    return {std::max(ButtonRowWidth(), GetColumnPixels(0) + widest) + LIST_MARGINS.x, LIST_MARGINS.y + LIST_ROW_HEIGHT};
}

void ListWindow::SwitchListColumnSet(u32 detailed)
{
    const std::vector<u32>& next = detailed ? detailedColumns : briefColumns;
    if (&next == &columns || next == columns) return;
    // The first visible column stays in view when the new set has it; else the nearest column
    // above it by id among those that lie before it, so the view does not jump to the right.
    u32 firstId = ColumnAt(leftColumn);
    // Column 1 is the fallback when nothing suits. If position 4 held id 5 and the new set is 0,
    // 3, 9, 6, 12, then 9 is taken first, 6 replaces it as nearer, and 12 is ignored because it
    // does not lie before position 4; the view starts at 3.
    u32 at = 1, nearest = LIST_COLUMN_END;
    for (u32 i = 1; i < next.size(); ++i) {
        if (next[i] == firstId) {
            at = i;
            break;
        }
        if (i < leftColumn && next[i] > firstId && next[i] < nearest) {
            nearest = next[i];
            at = i;
        }
    }
    columns = next;
    leftColumn = at;
}

// Works out size and position for a wanted rectangle, then brings the scroll positions, both bars
// and the buttons into line. It returns the result and sets rect.size, but does not move the
// window on the screen: that is left to the caller, for instance through ApplyListRect.
Rect ListWindow::LayoutListWindow(Rect target)
{
    SwitchListColumnSet((listFlags & LIST_DETAILED) != 0);
    Point minSize = GetListMinimumSize();
    Point full = GetListFullSize();
    Point maxSize{std::min({full.x, g_screenRect.size.x, LIST_MAX_WIDTH}),
                  SnapListHeight(std::min({full.y, g_screenRect.size.y, LIST_MAX_HEIGHT}))};
    // On a small screen the upper bound could fall below the minimum; the minimum wins, so the two
    // bounds never cross.
    maxSize = {std::max(maxSize.x, minSize.x), std::max(maxSize.y, minSize.y)};
    SetDragHandleMinSize(minSize.x, minSize.y);
    SetDragHandleMaxSize(maxSize.x, maxSize.y);
    // In the expanded state the wanted size is ignored, so callers must set or clear LIST_EXPANDED
    // before they call.
    Point size = (listFlags & LIST_EXPANDED)
                     ? maxSize
                     : Point{std::min(target.size.x, maxSize.x), std::min(target.size.y, maxSize.y)};
    size = {std::max(size.x, minSize.x), SnapListHeight(std::max(size.y, minSize.y))};
    Point pos = target.pos;
    if (pos.x == static_cast<i32>(CENTRED) && pos.y == static_cast<i32>(CENTRED)) {
        Rect now = GetScreenRect();
        // Keeps the centre in place: a window at x 100 that shrinks from 300 to 200 pixels moves
        // to 100 + 150 - 100 = 150.
        pos = {now.pos.x + now.size.x / 2 - size.x / 2, now.pos.y + now.size.y / 2 - size.y / 2};
    }
    pos = KeepWindowOnScreen(pos, size);
    // The flag follows the size reached, so a window dragged out to its largest size counts as
    // expanded, and so does a list too short to be any smaller.
    if (size == maxSize)
        listFlags |= LIST_EXPANDED;
    else
        listFlags &= ~LIST_EXPANDED;

    listOrigin = LIST_ORIGIN;
    listSize = {size.x - LIST_MARGINS.x, size.y - LIST_MARGINS.y};
    rowsPerPage = static_cast<u32>(std::max(listSize.y / LIST_ROW_HEIGHT, 1));
    // A stored top row from a longer list must not hide a short one.
    topRow = rowCount > rowsPerPage ? std::min(topRow, rowCount - rowsPerPage) : 0;

    verticalBar.visible = rowsPerPage < rowCount ? 1 : 0;
    i32 barH = std::max(listSize.y, BAR_MIN_LENGTH);
    verticalBar.Layout(listOrigin.x + listSize.x, listOrigin.y + listSize.y - barH, BAR_WIDTH, barH);
    verticalBar.minimum = {0, 0};
    verticalBar.maximum = {0, static_cast<i32>(rowCount)};
    verticalBar.page = {0, static_cast<i32>(rowsPerPage)};
    verticalBar.position = {0, static_cast<i32>(topRow)};

    // Has to follow the column switch and the new listSize, because the last possible start
    // depends on both. A wider window may show more columns and so pull leftColumn back to the
    // left.
    leftColumn = std::min(std::max(leftColumn, 1u), GetLastColumnStart());
    visibleColumns = CountVisibleColumns(leftColumn);
    horizontalBar.visible = GetLastColumnStart() > 1 ? 1 : 0;
    i32 fixed = GetColumnPixels(0);
    i32 barW = std::max(listSize.x - fixed, BAR_MIN_LENGTH);
    horizontalBar.Layout(listOrigin.x + listSize.x - barW, listOrigin.y + listSize.y, barW, BAR_WIDTH);
    // The scale starts at the end of the fixed column, so the bar position is simply
    // GetColumnUnits(leftColumn), with no offset to add or take off.
    horizontalBar.minimum = {static_cast<i32>(GetColumnUnits(1)), 0};
    horizontalBar.maximum = {static_cast<i32>(GetColumnUnits(static_cast<u32>(columns.size()))), 0};
    horizontalBar.page = {barW / 8, 0};
    horizontalBar.position = {static_cast<i32>(GetColumnUnits(leftColumn)), 0};

    SetOn(modeButtons[0], (listFlags & LIST_EXPANDED) != 0);
    SetOn(modeButtons[1], (listFlags & LIST_EXPANDED) == 0);
    SetOn(modeButtons[2], (listFlags & LIST_DETAILED) != 0);
    SetOn(modeButtons[3], (listFlags & LIST_DETAILED) == 0);
    SetOn(modeButtons[4], (listFlags & LIST_ASCENDING) != 0);
    SetOn(modeButtons[5], (listFlags & LIST_ASCENDING) == 0);
    rect.size = size;  // the controls are placed for the new size
    PlaceControls();
    return {pos, size};
}

void ListWindow::PlaceControls()
{
    const Point at[6] = {{72, 32}, {72, 56}, {48, 32}, {48, 56}, {24, 32}, {24, 56}};
    for (u32 i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].SetViewRect(at[i].x, at[i].y, MODE_BUTTON_SIZE, MODE_BUTTON_SIZE);
    bool markButtons = ShowsMarkButtons();
    selectButtons[0].SetViewRect(96, 32, MODE_BUTTON_SIZE, MODE_BUTTON_SIZE);
    selectButtons[1].SetViewRect(96, 56, MODE_BUTTON_SIZE, MODE_BUTTON_SIZE);
    i32 optionX = markButtons ? 120 : 96;
    optionPair[0].SetViewRect(optionX, 34, SMALL_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
    optionPair[1].SetViewRect(optionX, 58, SMALL_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
    // The buttons at the top are set from the right edge inwards, 4 pixels apart, and a hidden or
    // absent one leaves no gap. With the edge at 400, cancel goes to 360, OK to 316 and the
    // picture button to 272; without OK the picture button moves up to 316.
    i32 right = listOrigin.x + listSize.x;
    sortButton.SetViewRect(right - SORT_BUTTON_WIDTH, 58, SORT_BUTTON_WIDTH, MODE_BUTTON_SIZE);
    for (Button* b :
         {static_cast<Button*>(cancelButton), static_cast<Button*>(okButton), static_cast<Button*>(&pictureButton)}) {
        if (b == nullptr || (b->flags & BUTTON_VISIBLE) == 0) continue;
        right -= SMALL_BUTTON_WIDTH;
        b->SetViewRect(right, 34, SMALL_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
        right -= 4;
    }
}

// Makes a rectangle from LayoutListWindow take effect on the screen. The saved popup area is dealt
// with first, while screenPosition and rect still describe the old place; the repaint comes last,
// when all of them agree.
void ListWindow::ApplyListRect(const Rect& r)
{
    ResavePopupWindowArea(r);
    screenPosition = r.pos;
    rect = {{0, 0}, r.size};
    canvas.SetCanvasRect(r);
    RepaintScreenArea(&r);
}

// ---- Drawing

Rect ListWindow::RowAreaOnScreen() const
{
    // The area takes in the header, so within it y = 0 is the header and the first row starts at
    // LIST_ROW_HEIGHT. DrawListCell and the callers of RowAreaCanvas count on this offset.
    Point o = GetScreenOrigin();
    return {{o.x + listOrigin.x, o.y + listOrigin.y - LIST_ROW_HEIGHT}, {listSize.x, listSize.y + LIST_ROW_HEIGHT}};
}

Canvas ListWindow::RowAreaCanvas(i32 y, i32 h) const
{
    Rect area = RowAreaOnScreen();
    Canvas c;
    c.InitCanvas();
    c.SetCanvasBounds(area.pos.x, area.pos.y + y, area.size.x, h);
    return c;
}

// Draws one cell, or a header cell when row is LIST_NO_ROW; rows outside the page are ignored. The
// position must be 0 or at least leftColumn, since a column scrolled out of view would be drawn in
// leftColumn's place. A position past the last column clears the rest of the line.
void ListWindow::DrawListCell(u32 row, u32 position, u32 highlighted)
{
    bool header = row == LIST_NO_ROW;
    if (!header && (row < topRow || row >= topRow + rowsPerPage)) return;
    i32 y = header ? 0 : LIST_ROW_HEIGHT * static_cast<i32>(row - topRow + 1);
    i32 x = 0;
    if (position > 0) {
        x = GetColumnPixels(0);
        for (u32 i = leftColumn; i < position; ++i) x += GetColumnPixels(i);
    }
    Rect area = RowAreaOnScreen();
    if (x >= area.size.x) return;
    ScopedDrawingState saved;
    ScopedDraw section;
    Canvas cell;
    cell.InitCanvas();
    if (position >= columns.size()) {
        cell.SetCanvasBounds(area.pos.x + x, area.pos.y + y, area.size.x - x, LIST_ROW_HEIGHT);
        cell.FillCanvasRect(0, 0, area.size.x - x, LIST_ROW_HEIGHT, ROW_COLOUR);
        return;
    }
    u32 width = GetColumnWidth(position);
    // The last column in view may be cut off, so its width ends at the edge of the row area. The
    // header box is still drawn at full width and relies on the clipping set below.
    i32 w = std::min(8 * static_cast<i32>(width) + 8, area.size.x - x);
    cell.SetCanvasBounds(area.pos.x + x, area.pos.y + y, w, LIST_ROW_HEIGHT);
    cell.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    if (header) {
        cell.ApplyCanvasClip();
        Draw3DBox(0, 0, 8 * static_cast<i32>(width) + 7, LIST_ROW_HEIGHT - 1,
                  highlighted ? HEADER_HIGHLIGHT_PATTERN : HEADER_PATTERN, highlighted);
        cell.SetCanvasTextColour(highlighted ? 9 : 15);
        // A title field with an odd number of characters starts 4 pixels in. Highlighting moves
        // the title one pixel right and down, so the header looks pressed.
        i32 tx = ((width + 1) % 2 ? 4 : 0) + (highlighted ? 1 : 0);
        cell.PrintCanvasFormatAt(tx, 2 + (highlighted ? 1 : 0), "%=*s", width + 1, GetColumnTitle(ColumnAt(position)));
        return;
    }
    cell.FillCanvasRect(0, 0, w, LIST_ROW_HEIGHT, ROW_COLOUR);
    cell.SetCanvasTextColour(IsMarked(row) ? 10 : 15);
    // The literals are split on purpose: a hex escape takes in all hex digits that follow, so
    // "\x1AA1" in one piece would be read as a single, too large character.
    const char* prefix = IsRowSelectable(row) ? ""
                                              : "\x1A"
                                                "A1";
    i32 tx = position == 0 ? 16 : 0;
    cell.PrintCanvasFormatAt(tx, 2,
                             " %s%-*s\x1A"
                             "A0",
                             prefix, width + 1, GetCellText(row, position));
    if (position == 0 && IsMarked(row))
        cell.PutCanvasMonoBitmap(0, 2, 16, 16, (DRAW_MODE_TRANSPARENT << 8) | 10, g_listCheckPicture.data());
}

void ListWindow::RedrawListRow(u32 row)
{
    if ((flags & WINDOW_OPEN) == 0) return;
    DeferCanvasUpdate(0);
    DrawListCell(row, 0, 0);
    // The loop runs one position past the whole columns to draw the one cut off at the right edge,
    // or to clear the space there when no column is left.
    for (u32 p = leftColumn; p <= leftColumn + visibleColumns; ++p) DrawListCell(row, p, 0);
    DeferCanvasUpdate(1);
}

void ListWindow::RedrawListColumns() { RedrawListRow(LIST_NO_ROW); }

void ListWindow::RedrawListColumn(u32 position)
{
    if ((flags & WINDOW_OPEN) == 0) return;
    // The header and the filled rows share one deferred update. Empty lines below a short list
    // have no column content and are left out.
    DeferCanvasUpdate(0);
    DrawListCell(LIST_NO_ROW, position, 0);
    for (u32 r = topRow; r < topRow + rowsPerPage && r < rowCount; ++r) DrawListCell(r, position, 0);
    DeferCanvasUpdate(1);
}

void ListWindow::RedrawListRows()
{
    if ((flags & WINDOW_OPEN) == 0) return;
    // RedrawListRow has a deferring pair of its own, so these pairs nest; each 0 needs its
    // matching 1.
    DeferCanvasUpdate(0);
    for (u32 r = topRow; r < topRow + rowsPerPage; ++r) {
        if (r < rowCount) {
            RedrawListRow(r);
            continue;
        }
        // Below the last row of a short list: the empty row area.
        ScopedDrawingState saved;
        ScopedDraw section;
        Canvas empty = RowAreaCanvas(LIST_ROW_HEIGHT * static_cast<i32>(r - topRow + 1), LIST_ROW_HEIGHT);
        empty.FillCanvasRect(0, 0, listSize.x, LIST_ROW_HEIGHT, ROW_COLOUR);
    }
    DeferCanvasUpdate(1);
}

// Shows what the list is sorted by, with dashes when there is no sorting. The label is set at each
// call, so it follows sortColumn without being kept up to date elsewhere.
void ListWindow::DrawListSortHeader()
{
    if ((flags & WINDOW_OPEN) == 0) return;
    ScopedDrawingState saved;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    canvas.SetCanvasColours(15, ROW_COLOUR);
    canvas.SetCanvasTextMode(DRAW_MODE_COPY);
    canvas.PrintCanvasTextAt(sortButton.rect.pos.x - 48, 60, "排  序"_gbk);
    sortButton.SetLabel(sortColumn == LIST_NO_SORT ? "－－－－"_gbk : GetColumnTitle(sortColumn));
    MakeViewCoordinatesCurrent();
    sortButton.Draw();
}

void ListWindow::ScrollListRowsDown(u32 n)
{
    // This test also keeps the unsigned subtraction below from wrapping. With 30 rows, 10 to a
    // page and topRow 18, a step of 5 is cut to 2.
    if (topRow + rowsPerPage >= rowCount) return;
    ScrollListRowsBy(static_cast<i32>(std::min(n, rowCount - rowsPerPage - topRow)));
}

void ListWindow::ScrollListRowsUp(u32 n)
{
    if (topRow == 0) return;
    ScrollListRowsBy(-static_cast<i32>(std::min(n, topRow)));
}

// The rows that stay visible are moved by copying; only those that came into view are drawn.
void ListWindow::ScrollListRowsBy(i32 delta)
{
    u32 n = static_cast<u32>(std::abs(delta));
    topRow = static_cast<u32>(static_cast<i32>(topRow) + delta);
    verticalBar.position = {0, static_cast<i32>(topRow)};
    verticalBar.Draw();
    if (n >= rowsPerPage) {
        RedrawListRows();
        return;
    }
    ScopedDrawingState saved;
    ScopedDraw section;
    // This canvas starts below the header, so the copy moves the rows and leaves the header where
    // it is.
    Canvas rows = RowAreaCanvas(LIST_ROW_HEIGHT, listSize.y);
    i32 shift = LIST_ROW_HEIGHT * static_cast<i32>(n);
    i32 kept = LIST_ROW_HEIGHT * static_cast<i32>(rowsPerPage) - shift;
    if (delta > 0)
        rows.CopyCanvasArea(0, shift, listSize.x, kept, 0, 0);
    else
        rows.CopyCanvasArea(0, 0, listSize.x, kept, 0, shift);
    // With 10 rows to a page, a step of 2 down to topRow 7 draws rows 15 and 16; a step of 2 up to
    // topRow 3 draws rows 3 and 4.
    u32 first = delta > 0 ? topRow + rowsPerPage - n : topRow;
    for (u32 r = first; r < first + n; ++r) RedrawListRow(r);
}

void ListWindow::ScrollListColumnsLeft()
{
    if (leftColumn < 2) return;
    ScrollListColumnsBy(-1);
}

void ListWindow::ScrollListColumnsRight()
{
    if (leftColumn >= GetLastColumnStart()) return;
    ScrollListColumnsBy(1);
}

// One column step: the scrolling columns that stay visible are moved by copying, header and rows
// together; only the columns that came into view are drawn.
void ListWindow::ScrollListColumnsBy(i32 delta)
{
    u32 before = leftColumn, shownBefore = visibleColumns;
    leftColumn = static_cast<u32>(static_cast<i32>(leftColumn) + delta);
    visibleColumns = CountVisibleColumns(leftColumn);
    horizontalBar.position = {static_cast<i32>(GetColumnUnits(leftColumn)), 0};
    horizontalBar.Draw();
    if ((flags & WINDOW_OPEN) == 0) return;
    i32 fixed = GetColumnPixels(0);
    // The distance is the width of the column that leaves on the left, or of the one that comes
    // back there. If nothing would remain after that shift, a copy is pointless and everything is
    // drawn anew.
    i32 shift = GetColumnPixels(delta > 0 ? before : leftColumn);
    i32 kept = listSize.x - fixed - shift;
    if (kept <= 0) {
        RedrawListColumns();
        RedrawListRows();
        return;
    }
    DeferCanvasUpdate(0);
    {
        ScopedDrawingState saved;
        ScopedDraw section;
        Canvas area = RowAreaCanvas(0, listSize.y + LIST_ROW_HEIGHT);
        if (delta > 0)
            area.CopyCanvasArea(fixed + shift, 0, kept, listSize.y + LIST_ROW_HEIGHT, fixed, 0);
        else
            area.CopyCanvasArea(fixed, 0, kept, listSize.y + LIST_ROW_HEIGHT, fixed + shift, 0);
    }
    // Going left, only the returning column is new. Going right from columns 2 and 3 with 4 cut
    // off, to 3 and 4 with 5 cut off, columns 4 and 5 are drawn: 4 was copied only in part.
    if (delta < 0) {
        RedrawListColumn(leftColumn);
    } else {
        // From the column that was cut off at the right edge to the one cut off now.
        for (u32 p = before + shownBefore; p <= leftColumn + visibleColumns; ++p) RedrawListColumn(p);
    }
    DeferCanvasUpdate(1);
}

// ---- Input

bool CancelListOnPressOutside(u32 listFlags)
{
    // LIST_NO_CANCEL outweighs LIST_OUTSIDE_CANCELS. A cancelled list answers NO_EVENT_ID, which
    // keeps it apart from an OK with no marks, whose result is 0.
    if (!(listFlags & LIST_OUTSIDE_CANCELS) || (listFlags & LIST_NO_CANCEL)) return false;
    SkipModalReleaseWait();
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 1;
    return true;
}

void CancelListOnRightButton(u32 listFlags)
{
    if (listFlags & LIST_NO_CANCEL) return;
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 1;
}

int ListWindow::HandleLeftButton(InputEvent* event)
{
    // The controls get the press first; only one that none of them takes can cancel the list.
    if (DispatchLeftButtonToChildren(event) != 0) return 1;
    return CancelListOnPressOutside(listFlags) ? 1 : 0;
}

int ListWindow::HandleRightButton(InputEvent* event)
{
    CancelListOnRightButton(listFlags);
    return DispatchRightButtonToChildren(event);
}

void ListWindow::SortAndRedraw()
{
    // The new column name is shown before the sort runs. The rows are drawn again only when
    // SortRows reports a non-zero result.
    DrawListSortHeader();
    if (SortRows(sortColumn) != 0) RedrawListRows();
}

void ListWindow::PressOnHeader(u32 position)
{
    DrawListCell(LIST_NO_ROW, position, 1);
    sortColumn = ColumnAt(position);
    SortAndRedraw();
    // The sort has already run on the press. This loop only holds the highlight until the button
    // is released or the pointer leaves the column.
    while (GetMouseLeftButton() != 0 && HitTestListHeader(GetMousePosInView()) == position) {}
    DrawListCell(LIST_NO_ROW, position, 0);
}

// Keeps reading the mouse while the button is down, so a drag toggles the rows it passes. Once the
// limit is reached, further rows are left unmarked: with a limit of 2 and no marks, a drag over
// rows 3, 4 and 5 marks 3 and 4.
void ListWindow::PressOnRow()
{
    bool single = (listFlags & LIST_SINGLE_CHOICE) && selectionLimit == 1;
    u32 entered = LIST_NO_ROW;
    do {
        u32 row = HitTestListRow(GetMousePosInView());
        // A row toggles once on entry, not on each turn of the loop; coming back to it after
        // another row toggles it again. In a do loop, continue goes on to the button test, so
        // resting on a row still ends with the release.
        if (row == LIST_NO_ROW || row == entered || !IsRowSelectable(row)) continue;
        // One row at most: the row the pointer left, or the choice of an earlier run of the loop
        // on this same list, gives up its mark.
        if (single) UnmarkAllBut(row);
        if (IsMarked(row))
            SetMark(row, false);
        else if (markedCount < selectionLimit)
            SetMark(row, true);
        RedrawListRow(row);
        entered = row;
    } while (GetMouseLeftButton() != 0);
    // The count stays true to the marks, so that the caller may run the loop again. A browse that
    // ends on a mark answers with the row even in a single choice, so its chooser stays open.
    if (single && markedCount == 1) g_modalResult = 1;
    if ((listFlags & LIST_END_ON_MARK) && entered != LIST_NO_ROW && IsMarked(entered))
        g_modalResult = LIST_ROW_RESULT + entered;
}

// Leaves the mark of `row` itself alone so that PressOnRow can still toggle it: pressing the
// marked row again clears it. Only rows that change are drawn.
void ListWindow::UnmarkAllBut(u32 row)
{
    for (u32 other = 0; other < rowCount; ++other) {
        if (other == row || !IsMarked(other)) continue;
        SetMark(other, false);
        RedrawListRow(other);
    }
    markedCount = IsMarked(row) ? 1 : 0;
}

void ListWindow::ChooseSortColumnFromMenu()
{
    std::vector<const char*> titles;
    // The menu offers the detailed columns even in the brief view, so the list can be sorted by a
    // column that is not on show. An index beyond the set leaves the sorting as it was.
    for (u32 column : detailedColumns) titles.push_back(GetColumnTitle(column));
    u32 chosen = ShowMenu(static_cast<u32>(titles.size()), titles.data(), 1, 10, 0);
    if (chosen >= detailedColumns.size()) return;
    sortColumn = detailedColumns[chosen];
    SortAndRedraw();
}

void ListWindow::HandleEvent(InputEvent* event)
{
    FramedWindow::HandleEvent(event);
    // The frame has been handled by the base class call above, so title, header and rows are drawn
    // on top of it.
    if (event->type == EVENT_DRAWN) {
        ScopedDrawingState saved;
        ScopedDraw section;
        canvas.SetCanvasRect(GetScreenRect());
        canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
        if (!title.empty())
            canvas.PrintCanvasFormatAt(24, 8,
                                       "\x1B"
                                       "CF%s",
                                       title.c_str());
        DrawListSortHeader();
        RedrawListColumns();
        RedrawListRows();
        return;
    }
    if (event->type != EVENT_LEFT_BUTTON) return;
    Rect now = GetScreenRect();
    switch (event->id) {
        case FRAME_OK_ID:
            g_modalResult = markedCount;
            // When the list may not be cancelled, OK without a mark must not end it: g_modalDone
            // is put back to 0 and the window stays open. The cancel case does the same.
            if ((listFlags & LIST_NO_CANCEL) && markedCount == 0) {
                g_modalResult = NO_EVENT_ID;
                g_modalDone = 0;
            }
            return;
        case FRAME_CANCEL_ID:
            g_modalResult = NO_EVENT_ID;
            if (listFlags & LIST_NO_CANCEL) g_modalDone = 0;
            return;
        case SCROLL_DOWN_ARROW:
            // Holding the arrow speeds up the scrolling: repeat counts 0 to 3 move one row, 4 to 7
            // two rows, and so on. The event id is cleared afterwards to mark the event as used.
            ScrollListRowsDown(verticalBar.repeatCount / 4 + 1);
            event->id = NO_EVENT_ID;
            return;
        case SCROLL_UP_ARROW:
            ScrollListRowsUp(verticalBar.repeatCount / 4 + 1);
            event->id = NO_EVENT_ID;
            return;
        case SCROLL_RIGHT_ARROW:
            ScrollListColumnsRight();
            event->id = NO_EVENT_ID;
            return;
        case SCROLL_LEFT_ARROW:
            ScrollListColumnsLeft();
            event->id = NO_EVENT_ID;
            return;
        case SCROLL_THUMB_VERTICAL:
        case SCROLL_PAGE_DOWN:
        case SCROLL_PAGE_UP: {
            u32 before = topRow;
            // The last top row that still fills the page. With 30 rows and 10 to a page it is 20,
            // so a page down from 15 stops there. The clamped value goes back to the bar, since
            // the thumb may stand elsewhere.
            u32 last = rowCount > rowsPerPage ? rowCount - rowsPerPage : 0;
            if (event->id == SCROLL_THUMB_VERTICAL)
                topRow = std::min(static_cast<u32>(std::max(verticalBar.position.y, 0)), last);
            else if (event->id == SCROLL_PAGE_DOWN)
                topRow = std::min(topRow + rowsPerPage, last);
            else
                topRow = topRow > rowsPerPage ? topRow - rowsPerPage : 0;
            verticalBar.position = {0, static_cast<i32>(topRow)};
            if (topRow != before) {
                RedrawListColumns();
                RedrawListRows();
            }
            return;
        }
        case SCROLL_THUMB_HORIZONTAL:
        case SCROLL_PAGE_RIGHT:
        case SCROLL_PAGE_LEFT: {
            u32 before = leftColumn;
            if (event->id == SCROLL_THUMB_HORIZONTAL)
                leftColumn = FindColumnAtUnit(horizontalBar.position.x);
            else if (event->id == SCROLL_PAGE_RIGHT)
                leftColumn = GetNextColumnPage(leftColumn);
            else
                leftColumn = FindPageStartBefore(leftColumn);
            // The thumb can stop anywhere, so it is put back on the start of the chosen column.
            // visibleColumns has to be counted anew before the redraw, whose loops depend on it.
            horizontalBar.position = {static_cast<i32>(GetColumnUnits(leftColumn)), 0};
            visibleColumns = CountVisibleColumns(leftColumn);
            if (leftColumn != before) {
                RedrawListColumns();
                RedrawListRows();
            }
            return;
        }
        case LIST_ENLARGE_ID:
            if (listFlags & LIST_EXPANDED) return;
            // The rectangle is kept before the window grows, so that LIST_SHRINK_ID can go back to
            // it. With LIST_EXPANDED set, the layout uses the largest size and not the size passed
            // here.
            normalRect = now;
            listFlags |= LIST_EXPANDED;
            ApplyListRect(LayoutListWindow({{static_cast<i32>(CENTRED), static_cast<i32>(CENTRED)},
                                            {std::min(g_screenRect.size.x, 640), std::min(g_screenRect.size.y, 400)}}));
            return;
        case LIST_SHRINK_ID:
            if (!(listFlags & LIST_EXPANDED)) return;
            listFlags &= ~LIST_EXPANDED;
            ApplyListRect(LayoutListWindow(normalRect));
            return;
        case LIST_DETAILED_ID:
        case LIST_BRIEF_ID: {
            bool detailed = event->id == LIST_DETAILED_ID;
            if (((listFlags & LIST_DETAILED) != 0) == detailed) return;
            // The test above has shown that the flag differs, so flipping it gives the wanted
            // state. The layout then changes the column set and fits the window to the new widths.
            listFlags ^= LIST_DETAILED;
            ApplyListRect(LayoutListWindow({{static_cast<i32>(CENTRED), static_cast<i32>(CENTRED)}, now.size}));
            return;
        }
        case LIST_ASCENDING_ID:
        case LIST_DESCENDING_ID: {
            bool ascending = event->id == LIST_ASCENDING_ID;
            if (((listFlags & LIST_ASCENDING) != 0) == ascending) return;
            // Only the flag and the two buttons change here: the layout is called for the button
            // states, and the rows keep their order until SortRows next runs.
            listFlags ^= LIST_ASCENDING;
            LayoutListWindow({{static_cast<i32>(CENTRED), static_cast<i32>(CENTRED)}, now.size});
            ScopedDraw section;
            modeButtons[4].Draw();
            modeButtons[5].Draw();
            return;
        }
        case LIST_MARK_ALL_ID:
        case LIST_CLEAR_ID:
            // Marks from the top until the limit is reached: with a limit of 3 and no marks yet,
            // the first three selectable rows get one. Rows that cannot be selected keep whatever
            // mark they have.
            for (u32 row = 0; row < rowCount; ++row) {
                if (!IsRowSelectable(row)) continue;
                if (event->id == LIST_CLEAR_ID)
                    SetMark(row, false);
                else if (markedCount < selectionLimit)
                    SetMark(row, true);
            }
            RedrawListColumns();
            RedrawListRows();
            return;
        case LIST_PICTURE_ID:
            g_modalResult = LIST_PICTURE_RESULT;
            g_modalDone = 1;
            return;
        case LIST_SORT_ID: ChooseSortColumnFromMenu(); return;
        case DRAG_HANDLE_ID: {
            if (dragHandle == nullptr) return;
            // Cleared so that the dragged size counts; the layout sets it again if the drag
            // reached the largest size. The handle then gets the size that was snapped to whole
            // rows, so both agree on it.
            listFlags &= ~LIST_EXPANDED;
            Rect laid = LayoutListWindow({now.pos, dragHandle->lastSize});
            dragHandle->lastSize = laid.size;
            if (laid.size != now.size) {
                ResavePopupWindowArea({now.pos, laid.size});
                canvas.SetCanvasRect({now.pos, laid.size});
            }
            return;
        }
        default: break;
    }
    // What is left is a press on the window itself. Header and rows are tried in turn, and a press
    // elsewhere on the window drags it.
    if (event->id != id) return;
    Point p = GetMousePosInView();
    if (u32 position = HitTestListHeader(p); position != LIST_NO_ROW) {
        PressOnHeader(position);
        return;
    }
    if (HitTestListRow(p) != LIST_NO_ROW) {
        PressOnRow();
        return;
    }
    DragPopupWindow();
}

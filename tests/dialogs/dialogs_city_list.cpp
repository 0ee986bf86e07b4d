#include "dialogs_city_list.h"

#include "platform/gbk.h"
#include "platform/text_layout.h"

const u32 CITY_BRIEF_COLUMNS[] = {0, 1, 2, 3, 255};
const u32 CITY_DETAILED_COLUMNS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255};
const u32 CITY_COLUMN_WIDTHS[10] = {8, 6, 5, 6, 6, 4, 4, 4, 4, 4};

namespace {
const char* const TITLES_UTF8[10] = {"城市", "人口", "金", "粮", "兵", "忠诚", "防卫", "农业", "商业", "治水"};
}  // namespace

u32 CityValue(u32 c, u32 k) { return k == 1 ? 1000 + (c * 37) % 101 * 10 : (c * (k + 3) * 7) % 97; }

CityList::CityList() : name(Utf8ToGbk("城"))
{
    for (u32 c = 1; c <= CITY_COUNT; ++c) ids.push_back(c);
    for (const char* title : TITLES_UTF8) titles.push_back(Utf8ToGbk(title));
}

u32 CityList::GetColumnWidth(u32 position) { return CITY_COLUMN_WIDTHS[ColumnAt(position)]; }

const char* CityList::GetColumnTitle(u32 column) { return column < 10 ? titles[column].c_str() : ""; }

u32 CityList::GetSortKey(u32 row, u32 column) { return column == 0 ? ids[row] : CityValue(ids[row], column); }

const char* CityList::GetCellText(u32 row, u32 position)
{
    u32 column = ColumnAt(position);
    drawnPositions.push_back(position);
    cell = column == 0 ? name + std::to_string(ids[row]) : std::to_string(CityValue(ids[row], column));
    return cell.c_str();
}

int CityList::SortRows(u32 column)
{
    std::vector<u32> keys;
    for (u32 row = 0; row < rowCount; ++row) keys.push_back(GetSortKey(row, column));
    ++sorts;
    return BubbleSortByKeys(static_cast<i32>(rowCount), (listFlags & LIST_ASCENDING) != 0, OrderPairUnsigned,
                            keys.data(), ids.data(), marks)
               ? 1
               : 0;
}

int CityList::IsRowSelectable(u32 row) { return selectable ? selectable(ids[row]) : 1; }

void CityList::HandleEvent(InputEvent* event)
{
    ListWindow::HandleEvent(event);
    if (event->type == EVENT_LEFT_BUTTON && (event->id == SCROLL_DOWN_ARROW || event->id == NO_EVENT_ID))
        topRows.push_back(topRow);
}

ListState CityListState(Rect window, u32 flags)
{
    ListState s{};
    s.window = window;
    s.normalRect = window;
    s.leftColumn = 1;
    s.listFlags = flags;
    return s;
}

// A list of the 47 cities for the list-window tests: a name column and nine number columns,
// sorted by the keyed bubble sort as the game's lists are.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/list_window.h"

constexpr u32 CITY_COUNT = 47;
extern const u32 CITY_BRIEF_COLUMNS[];
extern const u32 CITY_DETAILED_COLUMNS[];
// The cell widths in characters by column id.
extern const u32 CITY_COLUMN_WIDTHS[10];

// A value of city c for column k, different for every city.
u32 CityValue(u32 c, u32 k);

class CityList : public ListWindow {
public:
    CityList();
    u32 GetColumnWidth(u32 position) override;
    const char* GetColumnTitle(u32 column) override;
    u32 GetSortKey(u32 row, u32 column) override;
    const char* GetCellText(u32 row, u32 position) override;
    int SortRows(u32 column) override;
    int IsRowSelectable(u32 row) override;
    void HandleEvent(InputEvent* event) override;

    std::vector<u32> ids;  // the city of each row
    std::vector<std::string> titles;
    std::string name;  // the cities are 城1 .. 城47
    std::string cell;
    std::function<bool(u32 city)> selectable;
    std::vector<u32> topRows;  // after each step of the down arrow
    std::vector<u32> drawnPositions;  // of every row cell drawn
    int sorts = 0;
};

// A caller's record for a list at the given rectangle.
ListState CityListState(Rect window, u32 flags = 0);

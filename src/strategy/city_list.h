// The city chooser in its two views, switched by the picture button and remembered: the city
// table, and the city map over the overview map where the cities are picked by their markers.
// The map also serves the ruler chooser (a force's cities stand for the force) and the
// Information command's browse. What a table row shows and how it sorts is answered without a
// screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "strategy/officer_list.h"

constexpr u32 CITY_COLUMN_COUNT = 22;
constexpr u32 CITY_COLUMN_NEIGHBOURING = 15;
// Flags of the choosers besides the list's own.
constexpr u32 CHOOSER_REWRITE = 0x0040;  // on success the caller's list becomes the marked ids
// Bits of a chooser layout's flags.
constexpr u32 CHOOSER_MAP_VIEW = 0x0400;
constexpr u32 CHOOSER_STILL_OPEN = 0x4000;
// The answer of a view switch.
constexpr u32 CHOOSER_SWITCHED = LIST_PICTURE_RESULT;

std::string GetCityCellText(u32 city, u32 column);  // GBK
u32 GetCitySortKey(u32 city, u32 column);
u32 GetCityColumnWidth(u32 column);
// Both end in LIST_COLUMN_END.
std::vector<u32> GetCityBriefColumns(u32 columnMask);
std::vector<u32> GetCityDetailedColumns();
bool SortCitiesByColumn(u32* cities, u32 count, u32 column, bool ascending, u32* marks);

class CityListWindow : public IdTableWindow {
public:
    CityListWindow() { endOfList = NO_CITY; }
    const char* GetColumnTitle(u32 column) override;

protected:
    u32 WidthOfColumn(u32 column) override { return GetCityColumnWidth(column); }
    std::string TextOf(u32 city, u32 column) override { return GetCityCellText(city, column); }
    u32 KeyOf(u32 city, u32 column) override { return GetCitySortKey(city, column); }
    bool SortIds(u32 column, bool ascending) override
    {
        return SortCitiesByColumn(ids, rowCount, column, ascending, marks);
    }
};

enum CityMapMode : u32 { CITY_MAP_CITIES = 0, CITY_MAP_FORCES = 1, CITY_MAP_BROWSE = 2 };
constexpr u32 CITY_MAP_SIZE = 360;
constexpr u32 CITY_MAP_NO_CONDITION = 0xFFFF;
constexpr u32 CITY_MAP_FIRST_SIDE_ID = 257;  // 257..261 answer 256..260
constexpr u32 CITY_MAP_CONDITION_ID = 262;
constexpr u32 CITY_MAP_FORMATIONS_ID = 263;

class CitySelectWindow : public FramedWindow {
public:
    CitySelectWindow();
    ~CitySelectWindow() override;

    int HandleLeftButton(InputEvent* event) override;
    int HandleRightButton(InputEvent* event) override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void HandleTick(InputEvent* event) override;
    void Paint() override;  // the map fills the whole window

    // The row a city stands for (its owner's in force mode); LIST_NO_ROW for none.
    u32 RowOfCity(u32 city) const;
    bool IsMarked(u32 row) const { return row < rowCount && marks[row] != 0; }
    void SetMark(u32 row, bool on);
    void RecountMarks();
    // The owner box and marker of every city the row stands for.
    void RedrawRow(u32 row);
    void DrawCity(u32 city);
    void RedrawAllCities();

    u32 hoverCity = NO_CITY;
    std::array<IconButton, 7> sideButtons;
    IconButton pictureButton;
    bool inputEnabled = true;
    u32 listFlags = 0;
    u32* marks;
    u32 markedCount = 0;
    u32 markLimit = 0;
    u32 mode = CITY_MAP_CITIES;
    u32 rowCount = 0;
    u32 condition = CITY_MAP_NO_CONDITION;
    const u32* ids = nullptr;  // cities, or forces in force mode
    std::array<u32, 48> allCities{};

    void PlaceButtons();

private:
    void PressOnMap();
};

// A 40 x 20 icon button of the choosers' windows, shown and enabled.
void SetUpIconButton(IconButton& button, u32 id, Point at, u32 up, u32 down, u32 icon);

// Each lays the window out and opens it: over the cities, over the forces (their cities stand
// for them), or over all 47 cities with the Information map's side buttons.
void InitCityMapForCities(CitySelectWindow* window, const u32* cities, u32 limit, u32 flags);
void InitCityMapForForces(CitySelectWindow* window, const u32* forces, u32 limit, u32 flags);
void InitCityMapBrowse(CitySelectWindow* window, const u32* cities, u32 limit, u32 flags);

// The layout g_cityListLayout is kept by start-up.
extern ListWindow* g_openCityList;
extern CitySelectWindow* g_openCityMap;
extern u32 g_lastChosenCity;
extern u32 g_lastChosenCityRow;
extern Point g_cityMapPosition;  // 0xFFFF: centred

u32 GetFirstMarkedCity(const u32* cities);
u32 SelectCities(u32* cities, u32 markLimit, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
u32 SelectCitiesByCity(u32* cities, u32 markLimit, u32 columnMask, u32 flags, const char* title);
// The chosen city, or NO_CITY.
u32 SelectOneCitySorted(u32* cities, u32 columnMask, u32 flags, u32 sortColumn, const char* title);
u32 SelectOneCity(u32* cities, u32 columnMask, u32 flags, const char* title);

// The run both choosers share: the two views over a list of city or force ids ended by NO_CITY (NO_FORCE), the kept-open
// protocol, the view switch and the caller's list rewritten to the marked ids.
struct ChooserViews {
    ListState* layout;
    u32 mapMode;  // CITY_MAP_CITIES or CITY_MAP_FORCES
    ListWindow** openTable;
    CitySelectWindow** openMap;
    u32* lastChosen;
    u32* lastChosenRow;
    // Builds and opens the table over the ids.
    ListWindow* (*openTableOver)(u32* ids, u32 markLimit, u32 flags, u32 sortColumn, const char* title,
                                 const void* extra);
    const void* extra;
};
u32 RunChooserViews(const ChooserViews& views, u32* ids, u32 markLimit, u32 flags, u32 sortColumn, const char* title);

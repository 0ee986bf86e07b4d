// The ruler chooser's table: the forces measured against a reference force (the one acting,
// normally), with its hostility, alliance and border shown for each. What a row shows and how it
// sorts is answered without a screen.
#pragma once

#include <string>
#include <vector>

#include "strategy/officer_list.h"

constexpr u32 RULER_COLUMN_COUNT = 11;

std::string GetRulerCellText(u32 reference, u32 force, u32 column);  // GBK
u32 GetRulerSortKey(u32 reference, u32 force, u32 column);
u32 GetRulerColumnWidth(u32 column);
// Both end in LIST_COLUMN_END.
std::vector<u32> GetRulerBriefColumns(u32 columnMask);
std::vector<u32> GetRulerDetailedColumns(u32 reference);
bool SortForcesByColumn(u32 reference, u32* forces, u32 count, u32 column, bool ascending, u32* marks);

class RulerListWindow : public IdTableWindow {
public:
    RulerListWindow() { endOfList = NO_FORCE; }
    const char* GetColumnTitle(u32 column) override;

    u32 reference = NO_FORCE;

protected:
    u32 WidthOfColumn(u32 column) override { return GetRulerColumnWidth(column); }
    std::string TextOf(u32 force, u32 column) override { return GetRulerCellText(reference, force, column); }
    u32 KeyOf(u32 force, u32 column) override { return GetRulerSortKey(reference, force, column); }
    bool SortIds(u32 column, bool ascending) override
    {
        return SortForcesByColumn(reference, ids, rowCount, column, ascending, marks);
    }
};

// The layout g_forceListLayout is kept by start-up.
class CitySelectWindow;
extern ListWindow* g_openRulerList;
extern CitySelectWindow* g_openRulerMap;
extern u32 g_lastChosenForce;
extern u32 g_lastChosenForceRow;

u32 GetFirstMarkedForce(const u32* forces);
u32 SelectRulers(u32 referenceForce, u32* forces, u32 markLimit, u32 columnMask, u32 flags, const char* title);
// The chosen force, or NO_FORCE.
u32 SelectOneRuler(u32 referenceForce, u32* forces, u32 columnMask, u32 flags, const char* title);

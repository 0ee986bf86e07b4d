#pragma once
// The key sort shared by the officer-list and the city-list sorts: keys are computed once into
// the scratch area (which also holds the last face shown), then a stable bubble sort.

#include "platform/support.h"

// Sorts the entries of ids before the first `end` marker (at most 401 entries).
void SortIdListByKey(u32* ids, u32 end, u32 (*key)(u32 id), bool ascending, u32* companion);

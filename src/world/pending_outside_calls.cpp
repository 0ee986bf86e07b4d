// Stand-ins until the main map lands.
#include "world/outside_calls.h"

void RedrawCityMarker(u32 city) { RecordPendingCall({"RedrawCityMarker", 0, city, "", 0xFFFF}); }

// Stand-ins until the succession, the main map and the faces land.
#include "world/outside_calls.h"

void HandleWorldRulerDeath(u32 ruler) { RecordPendingCall({"HandleWorldRulerDeath", 0, ruler, "", 0xFFFF}); }
void RedrawCityMarker(u32 city) { RecordPendingCall({"RedrawCityMarker", 0, city, "", 0xFFFF}); }
void MarkFaceBufferEmpty() {}

// The queue behind HostPostEvent, shared by both backends: filled from any thread, emptied only
// by the game's pump.
#pragma once

#include "host/host.h"

void PushPostedEvent(const HostEvent& event);
bool TakePostedEvent(HostEvent* event);
bool HasPostedEvent();
void ClearPostedEvents();

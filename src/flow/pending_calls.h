#pragma once
// Calls of the turn engine, the saved games and the ending into units that have not landed yet.
// Each section stands for one header and gives way to it as soon as that header exists; the
// stand-in bodies are in pending_calls.cpp. Delete a section once its header is in place.

#include <vector>

#include "platform/support.h"

#include "toolkit/list_window.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/popup_menu.h"
#include "screens/faces.h"

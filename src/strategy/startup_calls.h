// The main screen's windows and map pictures as the start-up sequence builds them.
#pragma once

#include "platform/support.h"
#include "strategy/main_map_screen.h"
#include "strategy/map_drawing.h"
#include "strategy/speech_box.h"

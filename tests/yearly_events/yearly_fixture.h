// The recording stand-in for the game's windows, and message blocks assembled from source, for
// the tests of the per-force, yearly, succession and historical events.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_presenter.h"

// Questions answered no, menus left without a choice and the officer chooser without a pick,
// unless a test scripts them.
class YearlyPresenter final : public EventRecorder {
public:
    YearlyPresenter()
    {
        menuWhenOut = 0xFFFF;  // an entry no menu has
        pick = NO_OFFICER;
    }
};

// Message blocks served from memory; assembled from source (UTF-8), every block missing from
// the map is empty. Restores the message file on destruction.
class ScriptBlocks {
public:
    ScriptBlocks();
    ~ScriptBlocks();
    void Add(std::string_view source);  // "@N" lines; a block per first message
    void Clear();
};

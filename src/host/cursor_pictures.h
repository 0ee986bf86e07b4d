// The program's cursors (resources/cursor_pictures.inc, drawn by
// tools/scripts/make_cursor_pictures.py): the pointer (id 0) and the eight map scroll arrows.
#pragma once

#include <cstdint>
#include <vector>

struct CursorPicture {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;  // width x height, top-down, 0 = transparent
};

// False for an id that has no picture.
bool FindCursorPicture(int resourceId, CursorPicture* picture);

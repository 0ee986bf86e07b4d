/*
 * Looks up a cursor by scanning embedded text from the start on each call and turning its
 * character rows into ARGB pixels.
 */
#include "host/cursor_pictures.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

const char CURSOR_TEXT[] =
#include "../../resources/cursor_pictures.inc"
    ;

uint32_t Colour(char c)
{
    switch (c) {
        case 'X': return 0xFF000000u;
        case 'o': return 0xFFF0C020u;
        case 'w': return 0xFFFFFFFFu;
        // Other characters become fully transparent pixels.
        default: return 0;
    }
}

}  // namespace

bool FindCursorPicture(int resourceId, CursorPicture* picture)
{
    std::istringstream in(CURSOR_TEXT);
    std::string line;
    while (std::getline(in, line)) {
        int id, hx, hy;
        if (std::sscanf(line.c_str(), "cursor %d hotspot %d %d", &id, &hx, &hy) != 3 || id != resourceId) continue;
        CursorPicture p;
        p.hotX = hx;
        p.hotY = hy;
        // Rows end at a blank line or the next header; the first sets the width that the rest must
        // match.
        while (std::getline(in, line) && line.rfind("cursor ", 0) != 0 && !line.empty()) {
            if (p.width == 0) p.width = int(line.size());
            if (int(line.size()) != p.width) return false;
            for (char c : line) p.argb.push_back(Colour(c));
            ++p.height;
        }
        // The caller's picture is written only after this last check.
        if (p.width == 0 || p.hotX >= p.width || p.hotY >= p.height) return false;
        *picture = std::move(p);
        return true;
    }
    return false;
}

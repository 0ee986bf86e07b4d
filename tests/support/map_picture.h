// A strategy map picture in memory for tests: the map pools are allocated and filled with a
// ground pattern of its own (no data file), every city's background block is saved and the
// castles of the owned cities are drawn, as after start-up. Freed again on destruction.
#pragma once

#include "platform/support.h"

class MapPictureFixture {
public:
    MapPictureFixture();
    ~MapPictureFixture();
    MapPictureFixture(const MapPictureFixture&) = delete;
    MapPictureFixture& operator=(const MapPictureFixture&) = delete;

    // The ground pattern's pixel at a map point.
    static u8 Ground(i32 x, i32 y);
    static u8 Pixel(i32 x, i32 y);
    // The 48 x 32 area a castle may cover is bare ground again.
    static bool ShowsBareGround(u32 city);
};

/*
 * Builds the strategy map's picture in memory from a computed pattern, so that a test can tell
 * drawn pixels from bare ground.
 */
#include "support/map_picture.h"

#include "flow/startup.h"
#include "platform/memory.h"
#include "strategy/map_drawing.h"
#include "world/cities.h"

MapPictureFixture::MapPictureFixture()
{
    g_mapStride = MAP_STRIP_BYTES;
    FreeMemoryBlock(&g_mapGraphicsMem);
    FreeMemoryBlock(&g_mapBackMem);
    AllocMemoryBlock(&g_mapGraphicsMem, 2 * MAP_GRAPHICS_MEM_UNIT, MEMORY_KINDS_ANY);
    AllocMemoryBlock(&g_mapBackMem, 2 * MAP_BACK_MEM_UNIT, MEMORY_KINDS_ANY);
    // The picture lies in 50 strips, each 16 pixels wide and 592 rows high, stored one after
    // another: point (100, 20) is in strip 6, row 20, column 4.
    for (i32 strip = 0; strip < 50; ++strip) {
        for (i32 y = 0; y < 592; ++y) {
            for (i32 i = 0; i < 16; ++i) {
                g_mapGraphicsMem.data[strip * MAP_STRIP_BYTES + y * 16 + i] = Ground(strip * 16 + i, y);
            }
        }
    }
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // Saved before the castle is drawn, or the saved block would contain the castle.
        SaveCityBackground(city);
        DrawCityCastle(city);
    }
}

MapPictureFixture::~MapPictureFixture()
{
    FreeMemoryBlock(&g_mapGraphicsMem);
    FreeMemoryBlock(&g_mapBackMem);
}

// Squares of 4 x 4 pixels in values 32 to 39: (100, 20) gives 32 + (25 + 5) % 8 = 38.
u8 MapPictureFixture::Ground(i32 x, i32 y) { return static_cast<u8>(32 + (x / 4 + y / 4) % 8); }

u8 MapPictureFixture::Pixel(i32 x, i32 y) { return g_mapGraphicsMem.data[x / 16 * MAP_STRIP_BYTES + y * 16 + x % 16]; }

bool MapPictureFixture::ShowsBareGround(u32 city)
{
    Point pos{};
    GetCityMainMapPos(pos, city);
    for (i32 y = pos.y - 16; y < pos.y + 16; ++y) {
        for (i32 x = pos.x / 16 * 16; x < pos.x / 16 * 16 + 48; ++x) {
            if (Pixel(x, y) != Ground(x, y)) {
                return false;
            }
        }
    }
    return true;
}

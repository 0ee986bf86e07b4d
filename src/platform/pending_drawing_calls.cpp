// Stand-ins for calls of the drawing code into units that have not landed yet. Each is weak, so
// the real definition wins as soon as it is linked; delete an entry here when its unit lands.
#include "platform/bitmap.h"
#include "platform/text_layout.h"

// The strategy map's palette of the current season; until the map exists, the standard one.
__attribute__((weak)) void SetSeasonMapPalette()
{
    FadeInPalette(IsCompactScreen() ? STANDARD_PALETTE_16.data() : STANDARD_PALETTE_256.data(), IsCompactScreen());
}

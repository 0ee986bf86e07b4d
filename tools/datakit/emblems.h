// Small pictograms drawn into the interface pictures: each kind is a simple shape, so that the
// buttons, icons and markers of the free data set tell apart at a glance.
#pragma once

#include <cstdint>

#include "datakit/raster.h"

enum class Emblem {
    ARROWS,  // two opposite arrows
    SWORDS,  // crossed blades
    PERSON,  // head and shoulders
    SCROLL,  // a rolled document
    EYE,  // an eye
    GEAR,  // a toothed wheel
    MOON,  // a crescent
    HANDS,  // two linked rings
    SHIELD,  // a shield
    FLAME,  // a flame
    STAR,  // a five-pointed star
    FLAG,  // a flag on a pole
    FIELD,  // ploughed rows
    BOOK,  // a closed book
    COIN,  // a coin with a square hole
    CROSS,  // an X
    ARROW_LEFT,  // a left arrow
    ARROW_RIGHT,  // a right arrow
    WAVES,  // water
    SPIRAL,  // a whirl of wind
    BUG,  // an insect
    SKULL,  // sickness
    GRAIN,  // ears of grain
    WILTED,  // a drooping stalk
    SUN,  // a sun with rays
    SNOW,  // a snow crystal
    LEAF,  // a leaf
    BLOSSOM,  // a flower
    CASTLE,  // a small fort
};
constexpr int EMBLEM_KINDS = static_cast<int>(Emblem::CASTLE) + 1;

// Draws the emblem centred at (cx, cy) inside a box of about size x size pixels.
void DrawEmblem(Raster& r, Emblem kind, int cx, int cy, int size, uint8_t colour, uint8_t detail);

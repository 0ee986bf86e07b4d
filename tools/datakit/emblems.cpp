/*
 * Draws a small pictogram into a raster by stacking rectangles, ellipses, triangles, lines and
 * single pixels. One switch picks the shape, and its coordinates come from the centre and half the
 * size, mostly in integer arithmetic that rounds down, so small sizes lose some symmetry. Later
 * shapes overwrite earlier ones, which makes the order of calls inside a case decide which colour
 * shows. Nothing is cleared first: pixels outside the shape keep what the raster already held.
 */
#include "datakit/emblems.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// The second line is the first moved one column right, so the thickness is horizontal. That suits
// the diagonals drawn here; a level line would just grow one pixel longer.
void ThickLine(Raster& r, int x0, int y0, int x1, int y1, uint8_t v)
{
    r.Line(x0, y0, x1, y1, v);
    r.Line(x0 + 1, y0, x1 + 1, y1, v);
}

// Plots 90 separate points, 4 degrees apart, rather than a joined outline. Neighbours lie about
// 0.07 of the radius apart, so from a radius of about 15 gaps can open and the step would have to
// shrink.
void Ring(Raster& r, int cx, int cy, int radius, uint8_t v)
{
    for (int a = 0; a < 360; a += 4) {
        double t = a * PI / 180.0;
        r.Set(cx + static_cast<int>(std::lround(radius * std::cos(t))),
              cy + static_cast<int>(std::lround(radius * std::sin(t))), v);
    }
}

// The shaft ends where the head begins, at cx, and the tip reaches s / 2 further. With s = 16 the
// shaft is 8 wide and 5 high, and the head spans cy - 5 to cy + 5 with its tip at cx + 8.
void ArrowRight(Raster& r, int cx, int cy, int s, uint8_t v)
{
    r.FillRect(cx - s / 2, cy - s / 8, s / 2, s / 4 + 1, v);
    r.FillTriangle(cx, cy - s / 3, cx, cy + s / 3, cx + s / 2, cy, v);
}

void ArrowLeft(Raster& r, int cx, int cy, int s, uint8_t v)
{
    r.FillRect(cx, cy - s / 8, s / 2, s / 4 + 1, v);
    r.FillTriangle(cx, cy - s / 3, cx, cy + s / 3, cx - s / 2, cy, v);
}

}  // namespace

// The first colour fills the main shape and the second marks details, but a few kinds use just one
// of them. The switch has no default, so a value outside the enumeration draws nothing.
void DrawEmblem(Raster& r, Emblem kind, int cx, int cy, int s, uint8_t c, uint8_t d)
{
    // An odd size rounds down: 15 gives h = 7, the same as 14.
    int h = s / 2;
    switch (kind) {
        case Emblem::ARROWS:
            // Each arrow gets a bit more than half the box. With s = 16 both are drawn at size 10
            // around cy - 4 and cy + 4, and their heads reach 3 rows either way, so they stay
            // apart.
            ArrowRight(r, cx, cy - s / 4, h + 2, c);
            ArrowLeft(r, cx, cy + s / 4, h + 2, d);
            break;
        case Emblem::SWORDS:
            ThickLine(r, cx - h, cy - h, cx + h, cy + h, c);
            ThickLine(r, cx + h, cy - h, cx - h, cy + h, c);
            // The hilts come after the blades so that the detail colour covers the lower ends.
            r.FillRect(cx - h, cy + h - 2, 4, 3, d);
            r.FillRect(cx + h - 3, cy + h - 2, 4, 3, d);
            break;
        case Emblem::PERSON:
            r.FillEllipse(cx, cy - h / 2, h / 3 + 1, h / 3 + 1, c);
            r.FillEllipse(cx, cy + h, h - 1, h / 2 + 1, d);
            break;
        case Emblem::SCROLL:
            r.FillRect(cx - h + 2, cy - h / 2, s - 4, h, c);
            r.FillEllipse(cx - h + 2, cy, 2, h / 2 + 1, d);
            r.FillEllipse(cx + h - 2, cy, 2, h / 2 + 1, d);
            break;
        case Emblem::EYE:
            r.FillEllipse(cx, cy, h, h / 2, c);
            r.FillEllipse(cx, cy, h / 3 + 1, h / 3 + 1, d);
            break;
        case Emblem::GEAR:
            for (int a = 0; a < 8; ++a) {
                double t = a * PI / 4.0;
                // The teeth are 3 x 3 squares, and the -1 centres each on its point. With h = 8
                // they sit about 6 pixels out while the body has radius 5, so their outer part
                // stays visible after the body is filled.
                r.FillRect(cx + static_cast<int>(std::lround(h * 0.8 * std::cos(t))) - 1,
                           cy + static_cast<int>(std::lround(h * 0.8 * std::sin(t))) - 1, 3, 3, c);
            }
            r.FillEllipse(cx, cy, h * 2 / 3, h * 2 / 3, c);
            r.FillEllipse(cx, cy, h / 4 + 1, h / 4 + 1, d);
            break;
        case Emblem::MOON: {
            // The crescent is a disc with a second disc cut out of it. Cutting on a separate mask
            // leaves the background showing in the bite; drawing the second disc on the target
            // would need to know the background colour. The mask has the target's size so that
            // both share coordinates, and it has to start out as zeros.
            Raster mask(r.Width(), r.Height());
            mask.FillEllipse(cx, cy, h, h, 1);
            mask.FillEllipse(cx + h / 2, cy - h / 4, h - 1, h - 1, 0);
            for (int y = 0; y < r.Height(); ++y)
                for (int x = 0; x < r.Width(); ++x)
                    if (mask.Get(x, y)) r.Set(x, y, c);
            break;
        }
        case Emblem::HANDS:
            // Two radii give each ring a double outline. Both outer circles come before both inner
            // ones, so at the crossings each colour covers part of the other.
            Ring(r, cx - h / 2, cy, h / 2 + 1, c);
            Ring(r, cx + h / 2, cy, h / 2 + 1, d);
            Ring(r, cx - h / 2, cy, h / 2, c);
            Ring(r, cx + h / 2, cy, h / 2, d);
            break;
        case Emblem::SHIELD:
            r.FillRect(cx - h + 1, cy - h, s - 2, h, c);
            r.FillTriangle(cx - h + 1, cy, cx + h - 1, cy, cx, cy + h, c);
            r.FillRect(cx - 1, cy - h + 2, 2, s - 4, d);
            break;
        case Emblem::FLAME:
            r.FillEllipse(cx, cy + h / 3, h * 2 / 3, h / 2 + 1, c);
            r.FillTriangle(cx - h * 2 / 3, cy + h / 3, cx + h * 2 / 3, cy + h / 3, cx, cy - h, c);
            r.FillEllipse(cx, cy + h / 3, h / 4 + 1, h / 4 + 1, d);
            break;
        case Emblem::STAR: {
            int px[10], py[10];
            for (int i = 0; i < 10; ++i) {
                // Even corners are the points and odd ones the notches, at 0.45 of the radius.
                // Starting at -PI / 2 puts the first point at the top, because y grows downwards.
                double radius = (i % 2 == 0) ? h : h * 0.45;
                double t = -PI / 2 + i * PI / 5;
                px[i] = cx + static_cast<int>(std::lround(radius * std::cos(t)));
                py[i] = cy + static_cast<int>(std::lround(radius * std::sin(t)));
            }
            // Ten triangles fan out from the centre; the modulo joins the last corner to the
            // first.
            for (int i = 0; i < 10; ++i) r.FillTriangle(cx, cy, px[i], py[i], px[(i + 1) % 10], py[(i + 1) % 10], c);
            r.Set(cx, cy, d);
            break;
        }
        case Emblem::FLAG:
            r.FillRect(cx - h + 1, cy - h, 2, s, d);
            r.FillRect(cx - h + 3, cy - h, s - 4, h, c);
            break;
        case Emblem::FIELD:
            // With s = 16 the rows start at cy - 7, -3, +1 and +5, each 2 pixels high, in
            // alternating colours.
            for (int i = 0; i < 4; ++i) r.FillRect(cx - h, cy - h + 1 + i * (s / 4), s, 2, i % 2 ? d : c);
            break;
        case Emblem::BOOK:
            r.FillRect(cx - h + 2, cy - h + 1, s - 4, s - 2, c);
            r.FillRect(cx - h + 2, cy - h + 1, 3, s - 2, d);
            r.FillRect(cx - 1, cy - h / 2, h - 1, 1, d);
            r.FillRect(cx - 1, cy, h - 1, 1, d);
            break;
        case Emblem::COIN:
            r.FillEllipse(cx, cy, h, h, c);
            // The side 2 * (h / 3) + 1 is odd, so the hole has a middle pixel on the centre: h = 8
            // gives 5 pixels, from cx - 2 to cx + 2.
            r.FillRect(cx - h / 3, cy - h / 3, 2 * (h / 3) + 1, 2 * (h / 3) + 1, d);
            break;
        case Emblem::CROSS:
            // The right-hand ends stop at h - 2 because ThickLine adds one more column there.
            ThickLine(r, cx - h + 1, cy - h + 1, cx + h - 2, cy + h - 2, c);
            ThickLine(r, cx + h - 2, cy - h + 1, cx - h + 1, cy + h - 2, c);
            break;
        case Emblem::ARROW_LEFT: ArrowLeft(r, cx + h / 3, cy, s, c); break;
        case Emblem::ARROW_RIGHT: ArrowRight(r, cx - h / 3, cy, s, c); break;
        case Emblem::WAVES:
            for (int row = 0; row < 3; ++row)
                for (int x = -h; x <= h; ++x) {
                    // Three rows lie h / 2 apart, and each sine wave repeats about every 8 pixels.
                    // Stepping x by one pixel leaves no column out.
                    int y = cy - h / 2 + row * (h / 2) + static_cast<int>(std::lround(1.5 * std::sin(x * 0.8)));
                    r.Set(cx + x, y, row == 1 ? d : c);
                    r.Set(cx + x, y + 1, row == 1 ? d : c);
                }
            break;
        case Emblem::SPIRAL:
            for (int a = 0; a < 720; a += 6) {
                double t = a * PI / 180.0;
                // The radius grows evenly from 0 to nearly h over two full turns, in steps of 6
                // degrees.
                double radius = h * a / 720.0;
                r.Set(cx + static_cast<int>(std::lround(radius * std::cos(t))),
                      cy + static_cast<int>(std::lround(radius * std::sin(t))), c);
                // A second pixel to the right thickens the trace and helps close gaps between
                // steps.
                r.Set(cx + static_cast<int>(std::lround(radius * std::cos(t))) + 1,
                      cy + static_cast<int>(std::lround(radius * std::sin(t))), c);
            }
            break;
        case Emblem::BUG:
            r.FillEllipse(cx, cy, h * 2 / 3, h / 3 + 1, c);
            r.FillEllipse(cx + h * 2 / 3, cy - 1, 2, 2, d);
            for (int i = -1; i <= 1; ++i) {
                // Each leg slants 2 pixels to the left, away from the head on the right.
                r.Line(cx + i * 3, cy, cx + i * 3 - 2, cy + h * 2 / 3, d);
                r.Line(cx + i * 3, cy, cx + i * 3 - 2, cy - h * 2 / 3, d);
            }
            break;
        case Emblem::SKULL:
            r.FillEllipse(cx, cy - 1, h * 2 / 3, h * 2 / 3, c);
            r.FillRect(cx - h / 3, cy + h / 3, 2 * (h / 3) + 1, h / 3 + 1, c);
            r.FillEllipse(cx - h / 3, cy - 1, 1, 1, d);
            r.FillEllipse(cx + h / 3, cy - 1, 1, 1, d);
            break;
        case Emblem::GRAIN:
            for (int i = -1; i <= 1; ++i) {
                r.Line(cx + i * (h / 2), cy + h, cx + i * (h / 2), cy - h / 2, d);
                r.FillEllipse(cx + i * (h / 2), cy - h / 2, 1, h / 3 + 1, c);
            }
            break;
        case Emblem::WILTED:
            r.Line(cx, cy + h, cx, cy - h / 3, d);
            r.Line(cx, cy - h / 3, cx + h / 2, cy, d);
            r.FillEllipse(cx + h / 2, cy + 2, 2, 3, c);
            break;
        case Emblem::SUN:
            for (int a = 0; a < 8; ++a) {
                double t = a * PI / 4.0;
                // The rays start at the centre and the disc is filled afterwards, which hides
                // their inner halves.
                r.Line(cx, cy, cx + static_cast<int>(std::lround(h * std::cos(t))),
                       cy + static_cast<int>(std::lround(h * std::sin(t))), d);
            }
            r.FillEllipse(cx, cy, h / 2, h / 2, c);
            break;
        case Emblem::SNOW:
            for (int a = 0; a < 6; ++a) {
                double t = a * PI / 3.0;
                r.Line(cx, cy, cx + static_cast<int>(std::lround(h * std::cos(t))),
                       cy + static_cast<int>(std::lround(h * std::sin(t))), c);
            }
            r.Set(cx, cy, d);
            break;
        case Emblem::LEAF:
            r.FillEllipse(cx, cy, h * 2 / 3, h / 3 + 1, c);
            r.Line(cx - h, cy + h / 2, cx + h * 2 / 3, cy, d);
            break;
        case Emblem::BLOSSOM:
            for (int a = 0; a < 5; ++a) {
                // Five petals stand 72 degrees apart with the first at the top; the centre is
                // drawn last, over the place where they meet.
                double t = -PI / 2 + a * 2 * PI / 5;
                r.FillEllipse(cx + static_cast<int>(std::lround(h * 0.55 * std::cos(t))),
                              cy + static_cast<int>(std::lround(h * 0.55 * std::sin(t))), h / 3 + 1, h / 3 + 1, c);
            }
            r.FillEllipse(cx, cy, h / 4 + 1, h / 4 + 1, d);
            break;
        case Emblem::CASTLE:
            r.FillRect(cx - h + 1, cy - h / 3, s - 2, h + h / 3, c);
            for (int i = 0; i < 3; ++i) r.FillRect(cx - h + 1 + i * (h - 1), cy - h, 3, h * 2 / 3, c);
            r.FillRect(cx - 1, cy + h / 3, 3, h * 2 / 3, d);
            break;
    }
}

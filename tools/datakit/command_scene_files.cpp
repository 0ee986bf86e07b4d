#include "datakit/command_scene_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "datakit/archive_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/raster.h"
#include "platform/byte_order.h"
#include "screens/command_scenes.h"

// Who is who in the scenes, and the markers they stop at.
//
// The commands give their officers to the first sprites of a scene, in this order; the other
// sprites are people of the scene (soldiers, townsfolk, guards) with looks of their own. A caller
// waits only for the markers its scene lists, in the order listed; a scene without markers plays
// to its end.
//
// | Scene      | Command                                   | Officer sprites                          | Markers |
// |------------|-------------------------------------------|------------------------------------------|---------|
// | 1          | paid recruitment                          | 0 the recruiter (1-10 the recruits)      | -       |
// | 3          | conscription                              | 0 the officer                            | -       |
// | 5          | emergency levy                            | 0 the officer                            | -       |
// | 6          | search for talent, nothing found          | 0 the searcher                           | -       |
// | 7, 10      | search for talent, he joined              | 0 the searcher, 1 the officer found      | -       |
// | 8, 9       | search for talent, found                  | 0 the searcher, 1 the officer found      | -       |
// | 12, 19     | recruiting or luring, he joined           | 0 the executor, 1 the target             | 1 they meet |
// | 13         | luring, refused and reported              | 0 the executor, 1 the target             | 1 they meet |
// | 15         | luring, the executor was turned           | 0 the executor, 1 the target             | 1 they meet |
// | 18         | recruiting or luring, refused             | 0 the executor, 1 the target             | 1 they meet |
// | 20         | winning an officer's allegiance, success  | 0 the officer won over, 1 the executor   | -       |
// | 21, 37     | winning an officer's allegiance, failure  | 0 the officer, 1 the executor            | -       |
// | 22, 23     | inciting a governor                       | 0 the head of the ruler's city, 1 the executor | - |
// | 24, 25     | stirring up a revolt                      | 0 the executor                           | -       |
// | 26, 27     | sabotage                                  | 0 the executor                           | -       |
// | 28, 29     | spreading rumours                         | 0 the executor                           | -       |
// | 31         | recuperation                              | 0-2 the officers set aside, in order     | 1, 2, 3 (one for each set aside) |
// | 32-35      | planting an agent                         | 0 the agent                              | -       |
// | 38, 39     | inspection tour                           | 0 the inspecting officer                 | -       |
// | 41         | yearly council                            | 0 the ruler, 1 the advisor, 2-7 the seats 2-7 | 1 everyone seated |
// | 50         | envoy audience                            | 0 the ruler addressed, 1 the envoy, 2 the advisor | see below |
// | the others | not used by a command                     | 0 a passer-by                            | -       |
//
// Scene 50 stops at 1 (the ruler greets), 11 (the envoy speaks), then at every answer's markers
// in this order: 4, 13, 14, 11 (advice, then the envoy again); 5, 6, 20 (accepted); 9, 10, 22
// (refused); 7, 8, 21 (beheading ordered, the envoy escapes); 25, 26, 27 (the envoy killed); 30,
// 31 (a hot-head drives the envoy out). An answer's markers are reached by restarting the scene
// to its first one; each answer begins by putting the envoy back before the throne. After an
// answer's last marker the caller ends the scene without drawing the later answers.

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Colours (numbers of the standard 16-colour set) and looks

constexpr uint8_t INK = 8;  // outlines, hair, boots
constexpr uint8_t SKIN = 14;
constexpr uint8_t WHITE = 15;
constexpr uint8_t GREY = 6;
constexpr uint8_t RED = 10;
constexpr uint8_t BROWN = 2;
constexpr uint8_t TAN = 3;
constexpr uint8_t KHAKI = 7;
constexpr uint8_t OLIVE = 4;
constexpr uint8_t NAVY = 5;
constexpr uint8_t TEAL = 9;
constexpr uint8_t SALMON = 11;
constexpr uint8_t GREEN = 12;
constexpr uint8_t SLATE = 13;
constexpr uint8_t MOSS = 1;

struct Look {
    uint8_t body, trim, head;  // head: hat or helmet colour
    bool helmet;
    bool spear;
};

// Figures 0-9: fighter, scholar, three soldiers, attendant, horse, townsfolk, labourer, plain.
constexpr std::array<Look, SCENE_FIGURE_COUNT> LOOKS = {{
    {RED, TAN, GREY, true, false},
    {SLATE, WHITE, INK, false, false},
    {BROWN, KHAKI, GREY, true, true},
    {GREEN, KHAKI, GREY, true, true},
    {OLIVE, TAN, BROWN, true, true},
    {NAVY, SLATE, INK, false, false},
    {BROWN, TAN, INK, false, false},
    {SALMON, WHITE, INK, false, false},
    {GREY, BROWN, INK, false, false},
    {KHAKI, TAN, INK, false, false},
}};
constexpr uint32_t HORSE = 6;

// ---- Poses: what a stored frame of an animation shows

enum class View { Side, Front, Back };
enum class Arms { Down, Forward, Up, Bow };
enum class Body { Stand, Kneel, Sit, Lie };

struct Pose {
    View view;
    int stride;  // -2..2: where the legs are in a step
    Arms arms;
    Body body;
};

// Stored frame g of animation a (facing right; the mirrors face left). Animation 0 stands
// (0-1 at rest, 2 bowing, 3 speaking), 1 walks toward the viewer, 2 sideways, 3 away, 4 acts
// (0 pointing, 1 cheering, 2 kneeling, 3 sitting), 17 lies fallen; the others are gestures.
Pose PoseOf(uint32_t a, uint32_t g)
{
    static constexpr int STEP[4] = {0, 2, 0, -2};
    switch (a) {
        case 0: {
            static constexpr Arms arms[4] = {Arms::Down, Arms::Down, Arms::Bow, Arms::Forward};
            return {View::Side, 0, arms[g % 4], Body::Stand};
        }
        case 1: return {View::Front, STEP[g % 4], Arms::Down, Body::Stand};
        case 2: return {View::Side, STEP[g % 4] * (g < 4 ? 1 : 2) / (g < 4 ? 1 : 2), Arms::Down, Body::Stand};
        case 3: return {View::Back, STEP[g % 4], Arms::Down, Body::Stand};
        case 4: {
            static constexpr Pose poses[4] = {{View::Side, 0, Arms::Forward, Body::Stand},
                                              {View::Front, 0, Arms::Up, Body::Stand},
                                              {View::Side, 0, Arms::Down, Body::Kneel},
                                              {View::Side, 0, Arms::Forward, Body::Sit}};
            return poses[g % 4];
        }
        case 17: return {View::Side, 0, Arms::Down, Body::Lie};
        default: {
            static constexpr Arms arms[4] = {Arms::Forward, Arms::Up, Arms::Down, Arms::Bow};
            return {a % 2 == 0 ? View::Side : View::Front, STEP[(a + g) % 4], arms[(a + g) % 4],
                    a % 5 == 0 ? Body::Kneel : Body::Stand};
        }
    }
}

void ThickLine(Raster& r, int x0, int y0, int x1, int y1, uint8_t v)
{
    r.Line(x0, y0, x1, y1, v);
    r.Line(x0 + 1, y0, x1 + 1, y1, v);
}

void DrawHorse(Raster& r, const Look& look, int stride)
{
    const int w = r.Width(), h = r.Height();
    const int cx = w / 2, base = h - 1;
    r.FillEllipse(cx, base - 20, 13, 7, look.body);
    r.FillRect(cx + 9, base - 34, 5, 14, look.body);
    r.FillEllipse(cx + 13, base - 35, 4, 3, look.body);
    r.Line(cx + 8, base - 34, cx + 10, base - 24, INK);
    for (int leg : {-9, -5, 6, 10})
        ThickLine(r, cx + leg, base - 16, cx + leg + (leg < 0 ? stride : -stride), base, INK);
    r.Line(cx - 13, base - 22, cx - 16, base - 10, INK);
    r.Set(cx + 15, base - 36, WHITE);
}

void DrawPerson(Raster& r, uint32_t figure, const Pose& pose)
{
    const Look& look = LOOKS[figure];
    if (figure == HORSE) {
        DrawHorse(r, look, pose.stride);
        return;
    }
    const int w = r.Width(), h = r.Height();
    const int cx = w / 2, base = h - 1;
    if (pose.body == Body::Lie) {
        r.FillRect(cx - 14, base - 6, 22, 6, look.body);
        r.FillEllipse(cx + 11, base - 4, 4, 4, SKIN);
        r.Line(cx - 14, base, cx + 8, base, INK);
        return;
    }
    const int drop = pose.body == Body::Kneel ? 8 : pose.body == Body::Sit ? 10 : 0;
    const int top = std::max(0, h - 44) + drop;
    const int lean = pose.arms == Arms::Bow ? 3 : 0;
    const int hip = top + 27;
    // Legs first, so the robe covers their tops.
    if (pose.body == Body::Stand) {
        ThickLine(r, cx - 3, hip, cx - 3 - pose.stride * 2, base - 1, INK);
        ThickLine(r, cx + 2, hip, cx + 2 + pose.stride * 2, base - 1, INK);
        r.Line(cx - 5 - pose.stride * 2, base, cx - 1 - pose.stride * 2, base, INK);
        r.Line(cx + 1 + pose.stride * 2, base, cx + 5 + pose.stride * 2, base, INK);
    } else {
        r.FillRect(cx - 6, base - 5, 14, 5, INK);
    }
    // Robe or armour, with a belt and a trim down the front.
    r.FillTriangle(cx - 8, hip + 4, cx + 8, hip + 4, cx + lean, top + 12, look.body);
    r.FillRect(cx - 6 + lean, top + 12, 12, hip - top - 10, look.body);
    r.Line(cx - 6 + lean, hip - 6, cx + 5 + lean, hip - 6, look.trim);
    if (pose.view != View::Back) r.Line(cx + lean, top + 13, cx + lean, hip + 2, look.trim);
    // Arms.
    const int sy = top + 14;
    const int handX = pose.arms == Arms::Forward ? cx + 13 : pose.arms == Arms::Up ? cx + 7 : cx + 7 + lean;
    const int handY = pose.arms == Arms::Forward ? sy + 3 : pose.arms == Arms::Up ? top + 2 : sy + 12;
    ThickLine(r, cx + 5 + lean, sy, handX, handY, look.body);
    r.Set(handX + 1, handY, SKIN);
    if (pose.view == View::Front || pose.arms == Arms::Up)
        ThickLine(r, cx - 6 + lean, sy, pose.arms == Arms::Up ? cx - 8 : cx - 8 + lean,
                  pose.arms == Arms::Up ? top + 2 : sy + 12, look.body);
    if (look.spear) {
        r.Line(handX + 2, handY - 18, handX + 2, std::min(base, handY + 16), BROWN);
        r.FillTriangle(handX, handY - 18, handX + 4, handY - 18, handX + 2, handY - 24, WHITE);
    }
    // Head.
    const int hx = cx + lean * 2, hy = top + 7 + lean;
    r.FillEllipse(hx, hy, 5, 5, pose.view == View::Back ? INK : SKIN);
    if (pose.view == View::Side) {
        r.Set(hx + 5, hy, SKIN);
        r.Set(hx + 2, hy - 1, INK);
        r.FillRect(hx - 5, hy - 3, 3, 5, INK);
    } else if (pose.view == View::Front) {
        r.Set(hx - 2, hy - 1, INK);
        r.Set(hx + 2, hy - 1, INK);
    }
    if (look.helmet) {
        r.FillEllipse(hx, hy - 3, 6, 3, look.head);
        r.Line(hx, hy - 9, hx, hy - 6, RED);
    } else {
        r.FillRect(hx - 3, hy - 8, 7, 3, look.head);
    }
}

Bytes FrameEntry(uint32_t a, uint32_t figure)
{
    const SceneAnimation& anim = g_sceneAnimations[a];
    Bytes out;
    for (uint32_t g = 0; g < SceneFrameCount(a) / 2; ++g) {
        Raster r(anim.width, anim.height, 0);
        DrawPerson(r, figure, PoseOf(a, g));
        Bytes frame = EncodePlanarImage(r.Pixels(), anim.width, anim.height, 4);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// ---- Backgrounds

// The floor, walls and features of background b, and the foreground objects of its mask
// regions, each object drawn by `object(r, region)` into the picture.
void Wall(Raster& r, int height, uint8_t wall, uint8_t beam)
{
    r.FillRect(0, 0, r.Width(), height, wall);
    for (int x = 0; x < r.Width(); x += 48) r.FillRect(x, 0, 6, height, beam);
    r.FillRect(0, height - 4, r.Width(), 4, beam);
}

void Floor(Raster& r, int from, uint8_t a, uint8_t b)
{
    r.FillRect(0, from, r.Width(), r.Height() - from, a);
    for (int y = from + 8; y < r.Height(); y += 16) r.Line(0, y, r.Width() - 1, y, b);
    for (int y = from; y < r.Height(); y += 16)
        for (int x = (y / 16) % 2 * 16; x < r.Width(); x += 32) r.Line(x, y, x, std::min(r.Height() - 1, y + 7), b);
}

void Grass(Raster& r, int from, uint32_t seed)
{
    r.FillRect(0, from, r.Width(), r.Height() - from, GREEN);
    for (int i = 0; i < r.Width() * (r.Height() - from) / 40; ++i) {
        const uint32_t hsh = HashCoords(i, from, seed);
        r.Set(static_cast<int>(hsh % static_cast<uint32_t>(r.Width())),
              from + static_cast<int>((hsh >> 12) % static_cast<uint32_t>(r.Height() - from)), MOSS);
    }
}

void Sky(Raster& r, int to)
{
    r.FillRect(0, 0, r.Width(), to, SLATE);
    r.FillEllipse(r.Width() - 40, 20, 18, 6, WHITE);
    r.FillEllipse(60, 30, 24, 5, WHITE);
}

void Bush(Raster& r, int cx, int cy, int rad)
{
    r.FillEllipse(cx, cy, rad, rad * 3 / 4, MOSS);
    r.FillEllipse(cx - rad / 3, cy - rad / 4, rad / 2, rad / 3, GREEN);
}

void Tree(Raster& r, int x, int base, int height)
{
    r.FillRect(x - 3, base - height / 2, 6, height / 2, BROWN);
    r.FillEllipse(x, base - height / 2 - 10, 16, 14, MOSS);
    r.FillEllipse(x - 5, base - height / 2 - 14, 7, 5, GREEN);
}

void House(Raster& r, int x, int y, int w, int h)
{
    r.FillRect(x, y, w, h, TAN);
    r.FrameRect(x, y, w, h, BROWN);
    r.FillTriangle(x - 6, y, x + w + 6, y, x + w / 2, y - h / 2, RED);
    r.FillRect(x + w / 2 - 5, y + h - 16, 10, 16, BROWN);
}

void Background(Raster& r, uint32_t b)
{
    switch (b) {
        case 0:  // a hall; a table stands in it
            Wall(r, 70, TAN, BROWN);
            Floor(r, 70, KHAKI, BROWN);
            r.FillRect(100, 16, 56, 36, RED);
            r.FrameRect(100, 16, 56, 36, INK);
            break;
        case 1:  // a street; a cart in the front right
            Sky(r, 80);
            House(r, 8, 40, 64, 40);
            House(r, 96, 36, 56, 44);
            House(r, 180, 44, 64, 36);
            r.FillRect(0, 80, r.Width(), r.Height() - 80, KHAKI);
            for (int i = 0; i < 200; ++i) {
                const uint32_t hsh = HashCoords(i, 1, 77);
                r.Set(static_cast<int>(hsh % 256), 80 + static_cast<int>((hsh >> 10) % 128), TAN);
            }
            break;
        case 2:  // the open country; bushes in the front left
            Sky(r, 60);
            r.FillTriangle(0, 60, 120, 60, 60, 24, GREY);
            r.FillTriangle(90, 60, 230, 60, 170, 16, SLATE);
            Grass(r, 60, 2);
            Tree(r, 220, 110, 50);
            break;
        case 3:  // a chamber behind a folding screen
            Wall(r, 90, SALMON, BROWN);
            Floor(r, 90, TAN, BROWN);
            r.FillRect(180, 24, 40, 48, WHITE);
            r.FrameRect(180, 24, 40, 48, INK);
            break;
        case 4:  // a courtyard: a pillar on the left, a railing along the front
            Wall(r, 60, GREY, INK);
            Floor(r, 60, KHAKI, GREY);
            break;
        case 5:  // a city gate; a stretch of wall in the front right
            Sky(r, 40);
            r.FillRect(0, 40, r.Width(), 50, GREY);
            for (int x = 0; x < r.Width(); x += 16) r.FillRect(x, 32, 10, 8, GREY);
            r.FillRect(96, 50, 64, 40, INK);
            r.FillEllipse(128, 50, 32, 12, INK);
            r.FillRect(0, 90, r.Width(), r.Height() - 90, KHAKI);
            break;
        case 6:  // a garden: a rock on the left, a hedge on the right
            Sky(r, 40);
            Grass(r, 40, 6);
            r.FillEllipse(128, 70, 40, 10, TEAL);
            break;
        case 7: {  // the audience hall, the throne at the back
            Wall(r, 96, RED, BROWN);
            Floor(r, 96, TAN, BROWN);
            // Low enough that the ruler on it stays below the upper speaker's box.
            r.FillRect(170, 46, 60, 64, OLIVE);
            r.FillRect(180, 56, 40, 40, RED);
            r.FrameRect(170, 46, 60, 64, INK);
            r.FillRect(150, 112, 100, 16, BROWN);
            for (int x : {40, 110, 290, 360}) r.FillRect(x - 6, 0, 12, 150, RED);
            break;
        }
        default:  // the council hall, the long table in the middle
            Wall(r, 80, SLATE, INK);
            Floor(r, 80, KHAKI, BROWN);
            r.FillRect(110, 132, 180, 28, BROWN);
            r.FrameRect(110, 132, 180, 28, INK);
            break;
    }
}

// The object of a mask region, drawn in the region's own coordinates.
void RegionObject(Raster& o, uint32_t maskEntry)
{
    const int w = o.Width(), h = o.Height();
    switch (maskEntry) {
        case 9:  // the table of the hall
            o.FillRect(2, 14, w - 4, 10, BROWN);
            o.FillRect(4, 24, 6, h - 24, BROWN);
            o.FillRect(w - 10, 24, 6, h - 24, BROWN);
            o.FillRect(0, 10, w, 5, TAN);
            o.FillEllipse(w / 2, 6, 8, 5, WHITE);
            break;
        case 10:  // a cart
            o.FillRect(8, 8, w - 16, 30, BROWN);
            o.FrameRect(8, 8, w - 16, 30, INK);
            o.FillEllipse(28, 44, 14, 14, INK);
            o.FillEllipse(28, 44, 8, 8, TAN);
            o.FillEllipse(w - 28, 44, 14, 14, INK);
            o.FillEllipse(w - 28, 44, 8, 8, TAN);
            break;
        case 11:  // bushes along the front left
            Bush(o, 20, 196, 26);
            Bush(o, 64, 186, 22);
            Bush(o, 100, 200, 18);
            break;
        case 12:  // the folding screen
            for (int p = 0; p < 4; ++p) {
                const int x = 8 + p * 40;
                o.FillRect(x, 20 + p * 6, 36, 110 - p * 10, WHITE);
                o.FrameRect(x, 20 + p * 6, 36, 110 - p * 10, BROWN);
                o.FillEllipse(x + 18, 60 + p * 4, 8, 12, MOSS);
            }
            break;
        case 13:  // the pillar
            o.FillRect(24, 0, 36, h, RED);
            o.FillRect(16, h - 16, 52, 16, GREY);
            o.Line(30, 0, 30, h - 17, SALMON);
            break;
        case 14:  // the railing
            o.FillRect(0, 10, w, 6, BROWN);
            for (int x = 4; x < w; x += 16) o.FillRect(x, 10, 4, h - 10, BROWN);
            break;
        case 15:  // the wall in front of the gate
            o.FillRect(0, 16, w, h - 16, GREY);
            for (int x = 0; x < w; x += 16) o.FillRect(x, 8, 10, 8, GREY);
            for (int y = 24; y < h; y += 10) o.Line(0, y, w - 1, y, SLATE);
            break;
        case 16:  // the rock
            o.FillEllipse(44, 56, 40, 22, GREY);
            o.FillEllipse(36, 48, 18, 10, SLATE);
            break;
        default:  // the hedge
            o.FillEllipse(76, 72, 72, 26, MOSS);
            o.FillEllipse(40, 64, 24, 12, GREEN);
            o.FillEllipse(110, 66, 26, 12, GREEN);
            break;
    }
}

// ---- Scripts

class Script {
public:
    Script& Place(int x, int y) { return Add(SCENE_CODE_PLACE, Lo(x), Hi(x), Lo(y), Hi(y)); }
    Script& Delay(int d) { return Add(SCENE_CODE_DELAY, static_cast<uint8_t>(d)); }
    Script& Step(int dx, int dy, int animation, int frame)
    {
        return Add(SCENE_CODE_STEP, static_cast<uint8_t>(dx + 128), static_cast<uint8_t>(dy + 128),
                   static_cast<uint8_t>(animation), static_cast<uint8_t>(frame));
    }
    Script& Marker(uint32_t m)
    {
        markers.push_back(m);
        return Add(SCENE_CODE_MARKER, static_cast<uint8_t>(m));
    }
    Script& Restart(int delay, int startTick)
    {
        return Add(SCENE_CODE_RESTART, static_cast<uint8_t>(delay), Lo(startTick), Hi(startTick));
    }
    // Shows one frame for `ticks` ticks; the delay goes back to `delay` afterwards.
    Script& Hold(int animation, int frame, int ticks)
    {
        Delay(ticks);
        Step(0, 0, animation, frame);
        return Delay(kDelay);
    }
    // steps steps of (dx, dy), cycling through `cycle` frames of the animation from `first`.
    Script& Walk(int dx, int dy, int steps, int animation, int first, int cycle)
    {
        if (steps >= 2 * cycle) {
            Add(SCENE_CODE_LOOP, Lo(steps / cycle), Hi(steps / cycle));
            for (int k = 0; k < cycle; ++k) Step(dx, dy, animation, first + k);
            Add(SCENE_CODE_LOOP_END);
            steps %= cycle;
        }
        for (int k = 0; k < steps; ++k) Step(dx, dy, animation, first + k % cycle);
        return *this;
    }
    // Walking sideways: right (dir 1) or left (dir -1) by 8 pixels a step.
    Script& WalkSide(int dir, int steps) { return Walk(8 * dir, 0, steps, 2, dir > 0 ? 0 : 8, 8); }
    Script& WalkDown(int steps) { return Walk(0, 4, steps, 1, 0, 4); }
    Script& WalkUp(int steps) { return Walk(0, -4, steps, 3, 0, 4); }
    // Standing facing right (1) or left (-1): frame 0 rest, 2 bow, 3 speak.
    Script& Stand(int dir, int what, int ticks) { return Hold(0, what + (dir > 0 ? 0 : 4), ticks); }

    Bytes bytes;
    std::vector<uint32_t> markers;
    static constexpr int kDelay = SPRITE_OPENING_DELAY;

private:
    static uint8_t Lo(int v) { return static_cast<uint8_t>(v & 0xFF); }
    static uint8_t Hi(int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
    Script& Add(uint8_t code, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0)
    {
        bytes.insert(bytes.end(), {code, b1, b2, b3, b4});
        return *this;
    }
};

struct Sprite {
    int figure;
    Script script;
};

struct Scene {
    int background;
    int frameSet;
    uint32_t officers;
    std::vector<Sprite> sprites;
};

// Someone who walks on from a side, does something and stays.
Sprite Passer(int figure, int fromLeft, int y, int steps, int startTick)
{
    Sprite s{figure, {}};
    if (startTick > 0) s.script.Restart(Script::kDelay, startTick);
    const int dir = fromLeft ? 1 : -1;
    s.script.Place(fromLeft ? -24 : 248, y).WalkSide(dir, steps).Stand(dir, 0, 6).Stand(dir, 3, 12).Stand(dir, 0, 3);
    return s;
}

// Two officers meet: sprite 0 walks in from the left to meet sprite 1 who stands on the right.
// With a marker they stop when they meet; `after` says what happens then.
enum class Outcome { Together, Apart, TurnedAway, Kneels };
Scene Meeting(int background, uint32_t marker, Outcome after)
{
    Scene s{background, 0, 2, {}};
    Sprite a{FIGURE_FIGHTER, {}}, b{FIGURE_SCHOLAR, {}};
    a.script.Place(-24, 120).WalkSide(1, 12).Stand(1, 2, 9).Stand(1, 3, 9);
    b.script.Place(168, 112).Stand(-1, 0, 36).Stand(-1, 2, 9).Stand(-1, 3, 9);
    if (marker != 0) a.script.Marker(marker);
    switch (after) {
        case Outcome::Together:
            a.script.Stand(1, 2, 9).Stand(1, 0, 6);
            b.script.Stand(-1, 2, 9).Hold(4, 1, 9).Stand(-1, 0, 6);
            break;
        case Outcome::Apart:
            a.script.Stand(1, 0, 9).WalkSide(-1, 13);
            b.script.Stand(-1, 3, 12).Stand(-1, 0, 3);
            break;
        case Outcome::TurnedAway:
            a.script.Stand(1, 0, 18).Stand(1, 3, 9);
            b.script.Stand(1, 0, 9).WalkSide(1, 10);
            break;
        case Outcome::Kneels:
            a.script.Stand(1, 3, 12).Stand(1, 0, 6);
            b.script.Hold(4, 2, 24).Stand(-1, 0, 6);
            break;
    }
    s.sprites = {std::move(a), std::move(b)};
    return s;
}

// An officer and the people who gather to him: `count` of them in rows on the right.
Scene Gathering(int background, int count, int figureBase)
{
    Scene s{background, 0, 1, {}};
    Sprite officer{FIGURE_FIGHTER, {}};
    officer.script.Place(32, 104).Stand(1, 3, 24).Stand(1, 0, 24).Hold(4, 0, 30).Stand(1, 3, 12).Stand(1, 0, 3);
    s.sprites.push_back(std::move(officer));
    for (int i = 0; i < count; ++i) {
        const int row = i % 2, col = i / 2;
        Sprite p{figureBase + i % 3, {}};
        p.script.Restart(Script::kDelay, 4 * i + 1)
            .Place(248, 72 + row * 40)
            .WalkSide(-1, 14 - 2 * col - row)
            .Hold(1, 0, 12)
            .Hold(4, 1, 9)
            .Hold(1, 0, 3);
        s.sprites.push_back(std::move(p));
    }
    return s;
}

// One officer about some covert or lonely business: he walks across, stops, looks about.
Scene Errand(int background, int frameSet, int y, bool withPeople)
{
    Scene s{background, frameSet, 1, {}};
    Sprite a{FIGURE_FIGHTER, {}};
    if (frameSet == 12) {
        // The scenes among townsfolk load only the officers' standing frames.
        a.script.Place(40, y).Stand(1, 0, 12).Stand(1, 3, 18).Stand(-1, 0, 12).Stand(1, 3, 18).Stand(1, 0, 6);
    } else {
        a.script.Place(-24, y).WalkSide(1, 10).Stand(1, 0, 12).Stand(-1, 0, 12).Stand(1, 3, 12).WalkSide(1, 22);
    }
    s.sprites.push_back(std::move(a));
    if (withPeople) {
        for (int i = 0; i < 3; ++i) {
            Sprite p{7, {}};
            // Up the street, clear of the objects in front.
            p.script.Place(136 + 32 * i, 56 + 12 * i);
            for (int k = 0; k < 3; ++k) p.script.Hold(51 + i, 0, 6).Hold(52 + i, 0, 6);
            p.script.Hold(55, i % 2, 6);
            s.sprites.push_back(std::move(p));
        }
    }
    return s;
}

// The officers set aside at the recuperation: each steps forward in turn and stops to speak.
Scene Recuperation()
{
    Scene s{6, 0, 3, {}};
    for (int i = 0; i < 3; ++i) {
        Sprite p{i % 2 == 0 ? FIGURE_FIGHTER : FIGURE_SCHOLAR, {}};
        p.script.Place(96 + 40 * i, 88)
            .Stand(1, 0, 6 + 30 * i)
            .WalkDown(6)
            .Marker(static_cast<uint32_t>(i + 1))
            .Stand(1, 2, 9)
            .Stand(1, 0, 60 - 30 * i);
        s.sprites.push_back(std::move(p));
    }
    for (int i = 0; i < 3; ++i) {
        Sprite p{2 + i, {}};
        p.script.Place(24 + 168 * (i % 2), 136 - 24 * i).Hold(4, 3, 40).Hold(4, 1, 20).Hold(4, 3, 60);
        s.sprites.push_back(std::move(p));
    }
    return s;
}

// The council: the ruler at the head, the advisor beside him, the six seats along the table.
Scene Council()
{
    Scene s{8, 0, 8, {}};
    Sprite ruler{FIGURE_FIGHTER, {}}, advisor{FIGURE_SCHOLAR, {}};
    ruler.script.Place(184, 64).Stand(1, 0, 30).Marker(1).Stand(1, 3, 12).Stand(1, 0, 3);
    advisor.script.Place(240, 72).Stand(-1, 0, 30).Stand(-1, 2, 12).Stand(-1, 0, 3);
    s.sprites.push_back(std::move(ruler));
    s.sprites.push_back(std::move(advisor));
    for (int seat = 2; seat < 8; ++seat) {
        // Three a side along the table, the left ones facing right.
        const int dir = seat % 2 == 0 ? 1 : -1, row = (seat - 2) / 2;
        Sprite m{seat % 3 == 0 ? FIGURE_SCHOLAR : FIGURE_FIGHTER, {}};
        m.script.Place(dir > 0 ? 72 : 296, 96 + row * 48).Stand(dir, 0, 24).Stand(dir, 2, 12).Stand(dir, 0, 3);
        s.sprites.push_back(std::move(m));
    }
    return s;
}

// The envoy's audience: the ruler on his throne, the envoy before him, the advisor and guards.
Scene Audience()
{
    Scene s{7, 0, 3, {}};
    Sprite ruler{FIGURE_FIGHTER, {}}, envoy{FIGURE_SCHOLAR, {}}, advisor{FIGURE_SCHOLAR, {}};
    // The scene plays on under the speakers' boxes, and a figure drawn there would paint over
    // them: every figure stays between the upper box (scene rows above 72) and the lower one
    // (rows from 184, right of x 136) while they are open.
    ruler.script.Place(184, 72).Hold(4, 3, 12);
    advisor.script.Place(248, 72).Stand(-1, 0, 12);
    Script& e = envoy.script;
    auto before = [&e] { e.Place(184, 128); };
    e.Place(184, 208).WalkUp(20).Stand(1, 2, 9).Marker(1).Stand(1, 0, 6).Stand(1, 3, 6).Marker(11);
    // Advice: the advisor is heard, then the envoy again.
    before();
    e.Stand(1, 0, 3).Marker(4).Stand(-1, 0, 6).Marker(13).Stand(-1, 0, 6).Marker(14).Stand(1, 3, 6).Marker(11);
    // Accepted: the envoy bows and thanks.
    before();
    e.Stand(1, 0, 3).Marker(5).Stand(1, 2, 9).Marker(6).Stand(1, 3, 6).Marker(20).Stand(1, 2, 6).WalkDown(12);
    // Refused: he steps back.
    before();
    e.Stand(1, 0, 3).Marker(9).Stand(1, 0, 6).Marker(10).Walk(0, 4, 2, 1, 0, 4).Marker(22).WalkDown(12);
    // Beheading ordered: he backs away, then runs for it.
    before();
    e.Stand(1, 0, 3).Marker(7).Stand(1, 3, 6).Marker(8).Walk(0, 4, 2, 1, 0, 4).Marker(21).Walk(0, 8, 6, 1, 0, 4);
    // Killed: he falls.
    before();
    e.Stand(1, 0, 3).Marker(25).Hold(4, 2, 9).Marker(26).Hold(17, 0, 9).Marker(27).Hold(17, 0, 6);
    // A hot-head drives him out.
    before();
    e.Stand(1, 0, 3).Marker(30).Stand(1, 3, 6).Marker(31).Walk(0, 8, 6, 1, 0, 4);
    s.sprites.push_back(std::move(ruler));
    s.sprites.push_back(std::move(envoy));
    s.sprites.push_back(std::move(advisor));
    for (int g = 0; g < 4; ++g) {
        Sprite guard{2 + g % 3, {}};
        guard.script.Place(g < 2 ? 56 + 48 * g : 296 + 48 * (g - 2), 104 + 16 * (g % 2)).Hold(1, 0, 9);
        s.sprites.push_back(std::move(guard));
    }
    return s;
}

Scene SceneOf(uint32_t n)
{
    switch (n) {
        case 1: return Gathering(1, 10, 2);
        case 3: return Gathering(5, 6, 2);
        case 5: return Gathering(1, 4, 2);
        case 6: return Errand(2, 0, 120, false);
        case 7: return Meeting(2, 0, Outcome::Together);
        case 8: return Meeting(6, 0, Outcome::Apart);
        case 9: return Meeting(2, 0, Outcome::Apart);
        case 10: return Meeting(6, 0, Outcome::Kneels);
        case 12: return Meeting(0, 1, Outcome::Together);
        case 13: return Meeting(0, 1, Outcome::TurnedAway);
        case 15: return Meeting(3, 1, Outcome::Kneels);
        case 18: return Meeting(4, 1, Outcome::Apart);
        case 19: return Meeting(3, 1, Outcome::Together);
        case 20: return Meeting(3, 0, Outcome::Kneels);
        case 21: return Meeting(4, 0, Outcome::TurnedAway);
        case 22: return Meeting(0, 0, Outcome::Together);
        case 23: return Meeting(3, 0, Outcome::Apart);
        case 24: return Errand(5, 12, 112, true);
        case 25: return Errand(1, 12, 112, true);
        case 26: return Errand(5, 0, 104, false);
        case 27: return Errand(5, 12, 112, true);
        case 28: return Errand(1, 12, 104, true);
        case 29: return Errand(1, 0, 112, false);
        case 31: return Recuperation();
        case 32: return Errand(2, 0, 112, false);
        case 33: return Errand(5, 0, 104, false);
        case 34: return Errand(1, 0, 112, false);
        case 35: return Errand(2, 0, 96, false);
        case 37: return Meeting(6, 0, Outcome::TurnedAway);
        case 38: return Errand(1, 12, 104, true);
        case 39: return Errand(5, 0, 112, false);
        case 41: return Council();
        case 50: return Audience();
        default: {
            Scene s{static_cast<int>(n % 7), 0, 1, {}};
            s.sprites.push_back(Passer(static_cast<int>(n % 2), static_cast<int>(n % 2), 112, 16, 0));
            return s;
        }
    }
}

Bytes EncodeScene(const Scene& scene)
{
    Bytes out(SCENE_SCRIPTS_START, 0);
    StoreU16Le(out.data(), static_cast<uint16_t>(scene.background));
    StoreU16Le(out.data() + 2, static_cast<uint16_t>(scene.frameSet));
    StoreU16Le(out.data() + 4, 1);
    for (uint32_t i = 0; i < SCENE_SPRITE_COUNT; ++i) {
        uint8_t* r = out.data() + SCENE_HEADER_SIZE + i * SCENE_SPRITE_RECORD_SIZE;
        const bool used = i < scene.sprites.size();
        StoreU16Le(r, used ? 0 : static_cast<uint16_t>(SPRITE_UNUSED));
        StoreU16Le(r + 2, 0);
        StoreU16Le(r + 4, used ? static_cast<uint16_t>(scene.sprites[i].figure) : 0);
        StoreU16Le(r + 12, static_cast<uint16_t>(SPRITE_NO_LOOP));
        // Until its first move a sprite shows the first frame its script shows.
        const Bytes& script = used ? scene.sprites[i].script.bytes : Bytes{};
        for (size_t c = 0; c + SCENE_COMMAND_SIZE <= script.size(); c += SCENE_COMMAND_SIZE)
            if (script[c] == SCENE_CODE_STEP) {
                StoreU16Le(r + 16, script[c + 3]);
                StoreU16Le(r + 18, script[c + 4]);
                break;
            }
    }
    for (size_t i = 0; i < scene.sprites.size(); ++i) {
        const Bytes& script = scene.sprites[i].script.bytes;
        out.resize(SCENE_SCRIPTS_START + i * SCENE_SCRIPT_SIZE, 0);
        out.insert(out.end(), script.begin(), script.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> BuildSceneFramesFile()
{
    SceneFrameGrid grid;
    const uint32_t count = BuildFrameEntryGrid(&grid);
    std::vector<Bytes> entries(count);
    for (uint32_t a = 0; a < SCENE_ANIMATION_COUNT; ++a)
        for (uint32_t f = 0; f < SCENE_FIGURE_COUNT; ++f)
            if (grid[f][a] != SCENE_NO_FRAME_ENTRY) entries[grid[f][a]] = FrameEntry(a, f);
    Bytes file;
    BuildIndexedArchive(entries, &file);
    return file;
}

std::vector<uint8_t> BuildSceneBackgroundsFile()
{
    std::vector<Bytes> entries(SCENE_MASK_FIRST_ENTRY + 9);
    for (uint32_t b = 0; b < SCENE_BACKGROUND_COUNT; ++b) {
        const SceneBackground& bg = g_sceneBackgrounds[b];
        Raster picture(bg.width, bg.height, 0);
        Background(picture, b);
        for (uint32_t r = 0; r < bg.regionCount; ++r) {
            const SceneMaskRegion& region = bg.regions[r];
            Raster object(region.width, region.height, 0);
            RegionObject(object, region.maskEntry);
            picture.Paste(object, region.x, region.y, true);
            // The file keeps the mask inverted: a set bit is where the object is not.
            Raster open(region.width, region.height, 0);
            for (int y = 0; y < region.height; ++y)
                for (int x = 0; x < region.width; ++x) open.Set(x, y, object.Get(x, y) == 0 ? 1 : 0);
            entries[region.maskEntry] = EncodeMonoBitmap(open.Pixels(), region.width, region.height);
        }
        entries[b] = EncodePlanarImage(picture.Pixels(), bg.width, bg.height, 4);
    }
    Bytes file;
    BuildIndexedArchive(entries, &file);
    return file;
}

std::vector<uint8_t> BuildSceneEntry(uint32_t scene)
{
    if (scene >= FREE_SCENE_COUNT) return {};
    return EncodeScene(SceneOf(scene));
}

std::vector<uint32_t> FreeSceneMarkers(uint32_t scene)
{
    if (scene >= FREE_SCENE_COUNT) return {};
    std::vector<uint32_t> out;
    for (const Sprite& s : SceneOf(scene).sprites)
        out.insert(out.end(), s.script.markers.begin(), s.script.markers.end());
    // Markers of several sprites come in the order of their ticks: the recuperation's are
    // numbered in that order.
    if (scene == 31) std::sort(out.begin(), out.end());
    return out;
}

uint32_t FreeSceneOfficerSprites(uint32_t scene) { return scene < FREE_SCENE_COUNT ? SceneOf(scene).officers : 0; }

std::vector<uint8_t> BuildSceneScriptsFile()
{
    std::vector<Bytes> entries;
    for (uint32_t n = 0; n < FREE_SCENE_COUNT; ++n) {
        for (const Sprite& s : SceneOf(n).sprites)
            if (s.script.bytes.size() > SCENE_SCRIPT_SIZE) return {};  // the free set's build names the file
        entries.push_back(BuildSceneEntry(n));
    }
    Bytes file;
    BuildIndexedArchive(entries, &file);
    return file;
}

/*
 * Runs a modal window that shows one formation at a time with its radar, terrain and description.
 * Layout must come first: it fixes the officer or force, builds the buttons and places the window.
 * Button presses then reach HandleEvent, which passes a formation to ShowFormation or ends the
 * loop through Finish. With an officer, each formation picked is written to him at once, and
 * cancelling puts back the one kept in original. Without an officer the dialog is browsing, and no
 * officer is changed. Close detaches the buttons before the dialog that holds them is destroyed.
 */
#include "strategy/formation_dialog.h"

#include <cstring>

#include "flow/monthly_events.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"

// Kept relative to the screen rectangle, and x alone is tested to see whether the dialog has been
// dragged.
Point g_formationDialogPosition{static_cast<i32>(NO_EVENT_ID), static_cast<i32>(NO_EVENT_ID)};

namespace {

// The formation number is added to this, so formation 1 reads message 14027.
constexpr u32 FIRST_DESCRIPTION_MESSAGE = 14026;
constexpr i32 BUTTON_W = 40;
constexpr i32 BUTTON_H = 20;
constexpr u32 PRESSED_PICTURE_DISTANCE = 400;  // a 40 x 20 four-plane picture
// The radar's background: 160 x 128 in four planes, in the map-animation file.
constexpr i32 RADAR_X = 8;
constexpr i32 RADAR_Y = 96;
constexpr i32 RADAR_W = 160;
constexpr i32 RADAR_H = 128;
constexpr i32 RADAR_OFFSET = 12096;
// 160 x 128 pixels at one bit in each of four planes: 160 / 8 * 128 * 4 = 10240.
constexpr u32 RADAR_BYTES = 10240;
constexpr u32 RADAR_LINE_STYLE = 15;
// The description panel.
constexpr Rect PANEL{{176, 72}, {128, 156}};
constexpr i32 PANEL_MARGIN = 8;
constexpr u32 TEXT_COLOUR = 15;
constexpr int TRANSPARENT_TEXT = 4;

const char* TerrainName(u32 terrain)
{
    static const char* const names[3] = {"平地"_gbk, "山丘"_gbk, "水上"_gbk};
    // An unknown terrain number gives an empty text instead of reading past the table.
    return terrain < 3 ? names[terrain] : "";
}

}  // namespace

std::array<Point, 6> GetFormationRadarPoints(u32 formation, u32 force)
{
    // One spoke of the radar. Angles are in degrees with y growing downwards, so -90 points
    // straight up.
    struct Axis {
        int angle;
        u32 divisor;  // the value that reaches 48 pixels
        u32 value;
    };
    const Axis axes[6] = {
        {-90, 24, GetFormationMovePoints(formation)},
        {-30, 16, CalcForceFormationBowAttack(formation, force)},
        {30, 16, CalcForceFormationBowDefence(formation, force)},
        {90, 3, CalcForceFormationRange(formation, force)},
        {150, 16, CalcForceFormationDefence(formation, force)},
        {210, 16, CalcForceFormationAttack(formation, force)},
    };
    std::array<Point, 6> points{};
    for (u32 i = 0; i < 6; ++i) {
        // The division comes first and is exact for the divisors used: 48 / 24 = 2, 48 / 16 = 3
        // and 48 / 3 = 16 pixels for each point of value. A formation with 12 move points thus
        // reaches 24 pixels. Another divisor should also divide 48, or the scale loses its
        // fraction.
        int length = static_cast<int>(48 / axes[i].divisor * axes[i].value);
        points[i] = {FORMATION_RADAR_CENTRE.x + CosScaled(length, axes[i].angle),
                     FORMATION_RADAR_CENTRE.y + SinScaled(length, axes[i].angle)};
    }
    return points;
}

// ---- the dialog ------------------------------------------------------------------------------

void FormationDialog::Layout(u32 forOfficer, u32 ofForce)
{
    // Set before anything else, because IsBrowsing looks at this field and the next lines depend
    // on it.
    officer = forOfficer;
    force = IsBrowsing() ? ofForce : GetOfficerForce(forOfficer);
    // Browsing has no formation to start from and opens on the first one.
    original = IsBrowsing() ? 1 : GetOfficerFormation(forOfficer);
    shown = original;
    InitPopupWindowDefault(this, 0, 0, 0, FORMATION_DIALOG_WIDTH, FORMATION_DIALOG_HEIGHT);
    for (u32 i = 0; i < FORMATION_BUTTON_COUNT; ++i) {
        OptionButton& b = formationButtons[i];
        u32 formation = i + 1;
        labels[i] = GetFormationName(formation);
        b.id = FORMATION_FIRST_BUTTON_ID + i;
        // Four buttons to a row. Formation 7 has i = 6, which gives column 2 and row 1, so it
        // stands at x = 88, y = 52.
        b.SetViewRect(8 + BUTTON_W * static_cast<i32>(i % 4), 32 + BUTTON_H * static_cast<i32>(i / 4), BUTTON_W,
                      BUTTON_H);
        // The button holds a pointer into the string, so labels is a member that lives as long as
        // the buttons and must not be changed while they are in use.
        b.label = labels[i].c_str();
        b.flags |= BUTTON_VISIBLE | (formation == shown ? BUTTON_PRESSED : 0);
        // Formations the officer does not know stay visible but cannot be pressed. In browsing all
        // twelve can.
        b.enabled = IsBrowsing() || KnowsFormation(officer, formation) ? 1 : 0;
        AddChildView(&b);
    }
    auto setUp = [](BitmapButton& b, u32 buttonId, i32 x, u32 picture) {
        b.id = buttonId;
        b.SetViewRect(x, 8, BUTTON_W, BUTTON_H);
        b.upImage = picture;
        b.downImage = picture + PRESSED_PICTURE_DISTANCE;
        b.transparent = 0;
    };
    setUp(doneButton, FORMATION_DONE_ID, 224, FRAME_OK_UP_IMAGE);
    setUp(cancelButton, FORMATION_CANCEL_ID, 264, FRAME_CANCEL_UP_IMAGE);
    // Browsing has nothing to confirm, so just the cancel button is shown.
    doneButton.flags = IsBrowsing() ? 0 : BUTTON_VISIBLE;
    cancelButton.flags = BUTTON_VISIBLE;
    AddChildView(&doneButton);
    AddChildView(&cancelButton);
    radarBackground.assign(RADAR_BYTES, 0);
    if (ReadDataFileAt(&g_mapAnimFile, RADAR_OFFSET, radarBackground.data(), RADAR_BYTES) != RADAR_BYTES)
        radarBackground.clear();  // the radar is drawn without its background

    const Rect& screen = g_screenRect;
    i32 x = g_formationDialogPosition.x, y = g_formationDialogPosition.y;
    if (x == static_cast<i32>(NO_EVENT_ID)) {
        // Dividing by 8 and multiplying again rounds x down to a multiple of 8. On a screen 640
        // wide, (640 - 312) / 2 = 164 becomes 160.
        x = (screen.size.x - FORMATION_DIALOG_WIDTH) / 2 / 8 * 8;
        y = (screen.size.y - FORMATION_DIALOG_HEIGHT) / 2;
    }
    MoveTo(screen.pos.x + x, screen.pos.y + y, FORMATION_DIALOG_WIDTH, FORMATION_DIALOG_HEIGHT);
}

void FormationDialog::Paint()
{
    Canvas& c = canvas;
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 2, 0);
    if (!radarBackground.empty()) c.PutCanvasImage(RADAR_X, RADAR_Y, RADAR_W, RADAR_H, 0, radarBackground.data());
    std::array<Point, 6> points = GetFormationRadarPoints(shown, force);
    for (u32 i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        // The index wraps round, so the sixth line runs back to the first point and closes the
        // outline.
        const Point& b = points[(i + 1) % points.size()];
        c.DrawCanvasLine(a.x, a.y, b.x, b.y, RADAR_LINE_STYLE);
    }
    DrawFramedBox(&c, PANEL.pos.x, PANEL.pos.y, PANEL.size.x, PANEL.size.y, g_panelColours[0], g_panelColours[1], 1, 0);

    c.SetCanvasTextMode(TRANSPARENT_TEXT);
    c.SetCanvasTextColour(TEXT_COLOUR);
    if (!IsBrowsing()) c.PrintCanvasTextAt(8, 12, "请决定阵形"_gbk);
    c.PrintCanvasTextAt(280, 32, "型"_gbk);
    c.PrintCanvasFormatAt(176, 32, "%-8s", GetFormationFullName(shown));
    c.PrintCanvasFormatAt(248, 32, "%4s", TerrainName(GetFormationTerrainType(shown)));
    u32 technology = GetFormationTechnology(shown);
    // The technology is named when the formation has one, marked by a number other than 0, and the
    // force owns it.
    if (technology != 0 && HasForceTechnology(force, technology))
        c.PrintCanvasFormatAt(176, 52, "%-8s", GetTechnologyName(technology));
    c.PrintCanvasFormatAt(96, 96, "%2u", GetFormationMovePoints(shown));
    c.PrintCanvasFormatAt(96, 208, "%2u", CalcForceFormationRange(shown, force));

    // The description wraps inside the panel.
    char wrapped[512];
    // The width is counted in columns of 8 pixels: (128 - 16) / 8 = 14 columns for each line.
    WrapText(FormatMessageText(FIRST_DESCRIPTION_MESSAGE + shown), wrapped, sizeof wrapped,
             (PANEL.size.x - 2 * PANEL_MARGIN) / 8);
    Canvas panel;
    panel.InitCanvas();
    // A second canvas over the inside of the panel, so that wrapped lines start at its own left
    // edge and not at that of the dialog.
    panel.SetCanvasBoundsWithin(c, PANEL.pos.x + PANEL_MARGIN, PANEL.pos.y + PANEL_MARGIN,
                                PANEL.size.x - 2 * PANEL_MARGIN, PANEL.size.y - 2 * PANEL_MARGIN);
    panel.SetCanvasTextMode(TRANSPARENT_TEXT);
    panel.SetCanvasTextColour(TEXT_COLOUR);
    panel.PrintCanvasTextAt(0, 0, wrapped);
}

void FormationDialog::ShowFormation(u32 formation)
{
    for (u32 i = 0; i < FORMATION_BUTTON_COUNT; ++i) {
        OptionButton& b = formationButtons[i];
        // Setting one button and clearing the rest keeps a single formation marked.
        b.flags = i + 1 == formation ? (b.flags | BUTTON_PRESSED) : (b.flags & ~BUTTON_PRESSED);
    }
    shown = formation;
    if (!IsBrowsing()) SetOfficerFormation(officer, formation);
    // The marking and the officer's formation take effect even when the window is not open;
    // drawing needs an open one.
    if (!(flags & WINDOW_OPEN)) return;
    ScopedDraw section;
    Draw();
}

void FormationDialog::Finish(bool keep)
{
    // ShowFormation has already written each choice to the officer, so keeping needs no work and
    // cancelling has to write the old formation back.
    if (!keep && !IsBrowsing()) SetOfficerFormation(officer, original);
    g_modalDone = 1;
}

int FormationDialog::HandleLeftButton(InputEvent* event)
{
    if (DispatchLeftButtonToChildren(event) != 0) return 1;
    // A press outside the window.
    SkipModalReleaseWait();
    // Pressing outside the window keeps the formation shown last, in contrast to the right button,
    // which cancels.
    Finish(true);
    return 1;
}

int FormationDialog::HandleRightButton(InputEvent*)
{
    Finish(false);
    return 1;
}

// Works for a dialog that was laid out but not opened as well: the window is closed when open, and
// the buttons are detached either way.
int FormationDialog::Close()
{
    int closed = (flags & WINDOW_OPEN) ? ClosePopupWindow() : 0;
    for (OptionButton& b : formationButtons) RemoveChildView(&b);
    RemoveChildView(&doneButton);
    RemoveChildView(&cancelButton);
    return closed;
}

void FormationDialog::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) return;
    u32 pressed = event->id;
    if (pressed >= FORMATION_FIRST_BUTTON_ID && pressed < FORMATION_FIRST_BUTTON_ID + FORMATION_BUTTON_COUNT) {
        // Button ids 256 to 267 stand for formations 1 to 12.
        ShowFormation(pressed - FORMATION_FIRST_BUTTON_ID + 1);
    } else if (pressed == FORMATION_DONE_ID) {
        Finish(true);
    } else if (pressed == FORMATION_CANCEL_ID) {
        Finish(false);
    } else if (pressed == id) {
        // A press on the window itself, and not on a button, drags it. The screen's origin is then
        // subtracted because Layout adds it again when the next dialog opens.
        DragPopupWindow();
        g_formationDialogPosition = {screenPosition.x - g_screenRect.pos.x, screenPosition.y - g_screenRect.pos.y};
    }
}

namespace {

// The modal state is pushed before the dialog exists and popped after it has closed, so the
// surrounding loop finds its own state again.
void RunFormationDialog(u32 officer, u32 force)
{
    PushModalState();
    FormationDialog dialog;
    dialog.Layout(officer, force);
    RunModalLoop();
    dialog.Close();
    PopModalState();
}

}  // namespace

void ChooseOfficerFormation(u32 officer)
{
    if (officer == NO_OFFICER) return;
    RunFormationDialog(officer, NO_FORCE);
}

void ShowForceFormations(u32 force)
{
    if (force == NO_FORCE) return;
    RunFormationDialog(NO_OFFICER, force);
    WaitButtonsReleased();
}

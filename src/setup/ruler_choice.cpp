// The rulers' choice of a new game.

#include "setup/ruler_choice.h"

#include <new>

#include "platform/bitmap.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "setup/new_game.h"
#include "setup/title.h"
#include "strategy/city_list.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/queries.h"

namespace {

// Runs the screen where persons take over rulers of a scenario and found new ones from registered
// officers. ChooseRulers builds the window with its buttons and waits in a modal loop. Clicks go
// from HandleEvent to PressForce or PressCity, which change the game state at once and redraw what
// changed, so the loop's result tells no more than confirm or cancel. HandleTick meanwhile moves
// the highlight on the map. Forces count from 1 and their buttons from 0, and shownForce and
// pointedCity use 0 for none.
constexpr u32 FRAME_STYLE = 2;
constexpr i32 BUTTON_W = 68;
constexpr i32 BUTTON_H = 28;
constexpr i32 SWATCH_W = 10;
constexpr i32 SWATCH_H = 22;
constexpr u32 CONFIRM_UP = 13952;
constexpr u32 CANCEL_UP = 14752;
// Added to a button's normal picture number to get the pressed one, so confirm goes from 13952 to
// 14352.
constexpr u32 PRESSED_OFFSET = 400;
constexpr u32 PERSON_COLOUR = 15;
constexpr u32 COMPUTER_COLOUR = 14;
constexpr u32 BUTTON_FILL = 0;
constexpr int TRANSPARENT_TEXT = 4;
constexpr i32 PANEL_X = 396, PANEL_Y = 244, PANEL_W = 232, PANEL_H = 148;
// Marker states of the overview map.
constexpr u32 MARKER_PLAIN = 0;
constexpr u32 MARKER_POINTED = 1;
// Columns of the choosers: war, intelligence, politics, charisma, age; population, soldiers,
// loyalty.
constexpr u32 OFFICER_COLUMNS = (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 11);
constexpr u32 CITY_COLUMNS = (1u << 3) | (1u << 4) | (1u << 6);

// Indexed by the digit's value. A full-width digit fits the gap left in the heading that
// DrawChosenCount prints.
const char* const FULL_WIDTH_DIGITS[10] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk,
                                           "５"_gbk, "６"_gbk, "７"_gbk, "８"_gbk, "９"_gbk};

// Ends the running modal loop with the pressed control's id, which ChooseRulers compares with
// RULER_CONFIRM_ID.
void EndModal(u32 result)
{
    g_modalResult = result;
    g_modalDone = 1;
}

// The slots whose buttons the screen shows: the scenario's forces and three for new rulers.
u32 ShownForceCount() { return std::min<u32>(GetForceCount() + MAX_NEW_RULERS, MAX_FORCES); }

// Both tests are needed: the slot must be one of the new rulers' and its ruler a registered
// officer. NO_OFFICER is tested by itself so that an empty slot cannot pass the range test.
bool IsNewRulerForce(u32 force)
{
    return GetNewRulerIndex(force) != 0 && GetForceRuler(force) >= FIRST_REGISTERED_OFFICER &&
           GetForceRuler(force) != NO_OFFICER;
}

u32 CountSubordinates(u32 force)
{
    u32 index = GetNewRulerIndex(force);
    u32 n = 0;
    // The index counts from 1 and 0 means no new ruler. Testing it in the loop condition keeps
    // index - 1 from wrapping below the table. Gaps in the row are skipped, not taken as its end.
    for (u32 k = 0; index != 0 && k < MAX_NEW_RULER_SUBORDINATES; ++k) {
        n += g_newRulerSubordinates[index - 1][k] != NO_OFFICER ? 1 : 0;
    }
    return n;
}

// Unused registered officers are shown in the lists as serving ones, then unused again.
class ShownAsServing {
public:
    // Keeps the pointer, not a copy, so the list must outlive this object and must end with
    // NO_OFFICER.
    explicit ShownAsServing(const u32* list) : list_(list)
    {
        for (const u32* o = list_; *o != NO_OFFICER; ++o) {
            SetOfficerStatus(*o, OFFICER_STATUS_ORDINARY);
        }
    }
    ~ShownAsServing()
    {
        for (const u32* o = list_; *o != NO_OFFICER; ++o) {
            // An officer whose status became something else in the meantime keeps it.
            if (GetOfficerStatus(*o) == OFFICER_STATUS_ORDINARY) {
                SetOfficerStatus(*o, OFFICER_STATUS_DEAD);
            }
        }
    }
    // A copy would run the restoring walk again at the end of its own life.
    ShownAsServing(const ShownAsServing&) = delete;
    ShownAsServing& operator=(const ShownAsServing&) = delete;

private:
    const u32* list_;
};

// The force's two-row colour tile, into pattern.
const u8* ForcePattern(u32 force, u8* pattern)
{
    // The caller supplies eight bytes: 0 to 3 take the even row and 4 to 7 the odd one. The same
    // pointer comes back, so the call can stand inside the argument list of a fill.
    const ForceColour* colours = GetForceColours(force);
    std::copy(colours->evenRow, colours->evenRow + 4, pattern);
    std::copy(colours->oddRow, colours->oddRow + 4, pattern + 4);
    return pattern;
}

// The founding made a person's force, with his subordinates.
void MakeNewRulerAPersons(u32 slot)
{
    // The question about subordinates follows only when the toggle reports true.
    if (TogglePlayerForce(slot)) {
        ChooseNewRulerSubordinates(slot);
    }
}

}  // namespace

Point GetRulerButtonPosition(u32 index)
{
    // Three columns 80 pixels apart and rows 28 apart: index 4 is column 1, row 1, at {484, 64}.
    return {404 + 80 * static_cast<i32>(index % 3), 36 + 28 * static_cast<i32>(index / 3)};
}

// Returns the slot of the founded force, or NO_FORCE when founding is refused or the player picks
// nobody. The force has no city yet; FoundNewRulerIn must give it one or abandon it.
u32 ChooseNewRuler()
{
    // Room for the ids from FIRST_REGISTERED_OFFICER up to MAX_OFFICERS inclusive, and for the
    // closing NO_OFFICER.
    u32 candidates[MAX_OFFICERS - FIRST_REGISTERED_OFFICER + 2];
    NewRulerRefusal refusal = ListNewRulerCandidates(candidates);
    if (refusal != NewRulerRefusal::NONE) {
        // A refusal without text ends the choice silently instead of showing an empty box.
        if (*GetNewRulerRefusalText(refusal) != '\0') {
            ShowMessageWithOk(GetNewRulerRefusalText(refusal), MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);
        }
        return NO_FORCE;
    }
    u32 officer = NO_OFFICER;
    {
        // The inner block ends the serving status before FoundNewRuler looks at the officer.
        ShownAsServing shown(candidates);
        officer = SelectOneOfficerUnsorted(candidates, OFFICER_COLUMNS, 0, "");
    }
    if (officer == NO_OFFICER) {
        return NO_FORCE;
    }
    return FoundNewRuler(officer);
}

void ChooseNewRulerSubordinates(u32 force)
{
    u32 candidates[REGISTERED_OFFICER_RECORDS + 1];
    // The order matters: the player is asked only when the force is a new ruler's and there is
    // somebody to bring.
    if (GetNewRulerIndex(force) == 0 || ListSubordinateCandidates(candidates) == 0 || !AskYesNo("带部下吗？"_gbk)) {
        return;
    }
    u32 chosen = 0;
    {
        ShownAsServing shown(candidates);
        // The list is both input and output. Cancelling leaves before SetNewRulerSubordinates, so
        // the force's earlier choice stays.
        if (SelectOfficersUnsorted(candidates, MAX_NEW_RULER_SUBORDINATES, OFFICER_COLUMNS, OFFICER_LIST_REWRITE, "") ==
            NO_EVENT_ID) {
            return;
        }
        // Counts the chosen officers up to the terminator; three ids followed by NO_OFFICER give
        // 3. The limit is tested first, so the scan stops at the maximum even without a
        // terminator.
        while (chosen < MAX_NEW_RULER_SUBORDINATES && candidates[chosen] != NO_OFFICER) {
            ++chosen;
        }
    }
    SetNewRulerSubordinates(force, candidates, chosen);
}

// ---- the window -----------------------------------------------------------------------------

RulerChoiceWindow::~RulerChoiceWindow()
{
    // Each button leaves the window's children before it is freed, so the window keeps no pointer
    // to a dead view. The loop variable is a reference, so the member itself is cleared.
    for (PushButton*& b : forceButtons) {
        if (b != nullptr) {
            RemoveChildView(b);
            b->Destroy(DESTROY_FREE);
            b = nullptr;
        }
    }
    // The loop goes over the addresses of the two members so that it can clear them.
    for (BitmapButton** b : {&confirm, &cancel}) {
        if (*b != nullptr) {
            RemoveChildView(*b);
            (*b)->Destroy(DESTROY_FREE);
            *b = nullptr;
        }
    }
}

// Needed besides Paint, which draws neither the swatches nor fresh labels: RedrawForce adds those
// after the background is down.
void RulerChoiceWindow::Repaint()
{
    if ((flags & WINDOW_OPEN) == 0) {
        return;
    }
    ScopedDraw section;
    Draw();
    // The swatches lie on the window's own background, drawn by Draw.
    for (u32 force = 1; force <= ShownForceCount(); ++force) {
        RedrawForce(force);
    }
}

int RulerChoiceWindow::Close()
{
    // The base class's result is kept while the frame's buttons are removed, then returned.
    int closed = FramedWindow::Close();
    DestroyFrameButtons();
    return closed;
}

int RulerChoiceWindow::HandleRightButton(InputEvent*)
{
    // A right click counts as the cancel button, so ChooseRulers returns 0.
    EndModal(RULER_CANCEL_ID);
    return 1;
}

// Draws from the bottom up: owner's colour tile, flag, marker. An unowned city gets the marker
// alone.
void RulerChoiceWindow::DrawMapCity(u32 city, bool pointed)
{
    // HandleTick passes 0 for no city, and that call ends here.
    if (!IsCityIdValid(city)) {
        return;
    }
    if (!IsCityUnowned(city)) {
        // The owner's colours under the marker, as the city chooser shows them.
        Point pos{};
        GetCityOverviewMapPos(pos, city);
        u8 pattern[8];
        mapCanvas.FillCanvasPatternRect(pos.x - 2, pos.y - 2, 24, 24, ForcePattern(GetCityOwner(city), pattern), 2);
        DrawOverviewCityFlag(&mapCanvas, city);
    }
    DrawOverviewCityMarker(&mapCanvas, city, pointed ? MARKER_POINTED : MARKER_PLAIN);
}

// Brings one button in line with its force: label, label colour and swatch. An empty slot is
// labelled as a place for a new ruler.
void RulerChoiceWindow::RedrawForce(u32 force)
{
    if (force < 1 || force > ShownForceCount()) {
        return;
    }
    PushButton* b = forceButtons[force - 1];
    const Point at = GetRulerButtonPosition(force - 1);
    u32 ruler = GetForceRuler(force);
    b->label = ruler == NO_OFFICER ? "新君主"_gbk : GetOfficerName(ruler);
    b->labelColour = IsForcePlayerControlled(force) ? PERSON_COLOUR : COMPUTER_COLOUR;
    // Label and colour are set even while the window is closed; ChooseRulers relies on this before
    // Open. Drawing has to wait.
    if ((flags & WINDOW_OPEN) == 0) {
        return;
    }
    ScopedDrawingState saved;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    // An empty slot gets the backdrop back, which wipes the swatch of a ruler who was abandoned.
    if (ruler == NO_OFFICER) {
        DrawTiledBackdrop(&canvas, at.x - 11, at.y + 3, SWATCH_W, SWATCH_H, g_panelColours, 0);
    } else {
        u8 pattern[8];
        // The swatch starts 11 pixels left of the button and is 10 wide, leaving one pixel between
        // them. Its 22 rows sit centred beside the button's 28.
        canvas.FillCanvasPatternRect(at.x - 11, at.y + 3, SWATCH_W, SWATCH_H, ForcePattern(force, pattern), 2);
    }
    MakeViewCoordinatesCurrent();
    b->Draw();
}

void RulerChoiceWindow::DrawChosenCount()
{
    ScopedDrawingState saved;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    // The text is drawn transparently, so the old digit must be cleared first or it would show
    // through the new one.
    canvas.FillCanvasRect(254, 8, 370 - 254, 20, 0);
    canvas.SetCanvasColours(15, 0);
    canvas.SetCanvasTextMode(TRANSPARENT_TEXT);
    canvas.PrintCanvasTextAt(259, 10, "选择君主    人"_gbk);
    // The cap at 9 keeps the index inside the table of ten digits.
    canvas.PrintCanvasTextAt(331, 10, FULL_WIDTH_DIGITS[std::min<u32>(g_playerRulerCount, 9)]);
}

void RulerChoiceWindow::DrawPanel()
{
    ScopedDrawingState saved;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    // Cleared before the tests below, so a force handed back to the computer leaves an empty
    // panel.
    canvas.FillCanvasRect(PANEL_X, PANEL_Y, PANEL_W, PANEL_H, 0);
    const u32 force = shownForce;
    if (force == 0 || !IsForcePlayerControlled(force) || GetForceRuler(force) == NO_OFFICER) {
        return;
    }
    const u32 ruler = GetForceRuler(force);
    DrawOfficerFace(&canvas, 400, 248, ruler, 0);
    canvas.SetCanvasColours(15, 0);
    canvas.SetCanvasTextMode(TRANSPARENT_TEXT);
    char line[96];
    // Formats into the shared line buffer, cut to its size, and prints at once, so the next call
    // may overwrite it.
    auto print = [&](i32 x, i32 y, const char* format, const auto& args) {
        FormatStringBounded(line, sizeof line, format, args);
        canvas.PrintCanvasTextAt(x, y, line);
    };
    print(472, 248, "%-8s %-10s", MakeFormatArgs(GetOfficerName(ruler), ""));
    print(472, 272, "武力%3u  政治力%3u"_gbk, MakeFormatArgs(GetOfficerWar(ruler), GetOfficerPolitics(ruler)));
    print(472, 292, "智力%3u  魅力  %3u"_gbk, MakeFormatArgs(GetOfficerIntelligence(ruler), GetOfficerCharisma(ruler)));
    u32 cities[MAX_CITIES + 1];
    const u32 cityCount = ListForceCities(CITY_QUERY_SAME_OWNER, force, cities);
    // For a founded force fame, gold, food and soldiers appear as question marks. Its officers are
    // the ruler and his chosen subordinates, so two subordinates show as 3.
    if (IsNewRulerForce(force)) {
        canvas.PrintCanvasTextAt(472, 312, "名声 ???"_gbk);
        print(400, 344, "黄金??????? 城市%3u 武将%3u"_gbk, MakeFormatArgs(cityCount, 1 + CountSubordinates(force)));
        canvas.PrintCanvasTextAt(400, 368, "军粮??????? 士兵???????"_gbk);
        return;
    }
    u32 soldiers = 0;
    // Soldiers are held by city, so the force's figure is the sum over its cities.
    for (u32 i = 0; i < cityCount; ++i) {
        soldiers += GetCitySoldiers(cities[i]);
    }
    print(472, 312, "名声 %3u"_gbk, MakeFormatArgs(GetForceFame(force)));
    print(400, 344, "黄金%7lu 城市%3u 武将%3u"_gbk,
          MakeFormatArgs(GetForceGold(force), cityCount, GetForceOfficerCount(force)));
    print(400, 368, "军粮%7lu 士兵%7lu"_gbk, MakeFormatArgs(GetForceFood(force), soldiers));
}

void RulerChoiceWindow::Paint()
{
    FramedWindow::Paint();
    {
        ScopedDrawingState saved;
        canvas.SetCanvasRect(GetScreenRect());
        canvas.FillCanvasRect(10, 8, 238 - 10, 20, 0);
        canvas.SetCanvasColours(15, 0);
        canvas.SetCanvasTextMode(TRANSPARENT_TEXT);
        canvas.PrintCanvasTextAt(14, 10, title);
        const Rect screen = GetScreenRect();
        // The map canvas is placed in screen coordinates, hence the window's position is added.
        // HandleTick later draws with the bounds set here.
        mapCanvas.SetCanvasBounds(screen.pos.x + RULER_MAP_X, screen.pos.y + RULER_MAP_Y, OVERVIEW_MAP_SIZE,
                                  OVERVIEW_MAP_SIZE);
        mapCanvas.SetCanvasColours(15, 0);
        mapCanvas.SetCanvasTextMode(TRANSPARENT_TEXT);
        DrawOverviewMap(&mapCanvas, 0, 0);
        // Cities come after the map, which would otherwise cover their markers.
        for (u32 city = 1; city <= MAX_CITIES; ++city) {
            DrawMapCity(city, city == pointedCity);
        }
    }
    DrawChosenCount();
    DrawPanel();
}

void RulerChoiceWindow::HandleTick(InputEvent*)
{
    // Not under the lists and questions opened from here.
    if ((flags & WINDOW_OPEN) == 0 || IsWindowCovered(this)) {
        return;
    }
    const Point mouse = GetMousePosInView();
    // The mouse is turned into map coordinates by taking off the map's corner in the window.
    u32 city = FindOverviewCityAt({mouse.x - RULER_MAP_X, mouse.y - RULER_MAP_Y});
    city = IsCityIdValid(city) ? city : 0;
    // Nothing is drawn while the mouse stays on the same city or stays off them all.
    if (city == pointedCity) {
        return;
    }
    ScopedDrawingState saved;
    ScopedDraw section;
    const u32 was = pointedCity;
    pointedCity = city;
    // The city left behind goes back to the plain marker before the new one is highlighted.
    DrawMapCity(was, false);
    DrawMapCity(city, true);
    // The caption takes NO_CITY for none, while pointedCity uses 0.
    DrawCityCaption(&mapCanvas, city == 0 ? NO_CITY : city);
}

// An occupied slot changes hands between person and computer; an empty one starts a founding.
void RulerChoiceWindow::PressForce(u32 force)
{
    if (force < 1 || force > ShownForceCount()) {
        return;
    }
    if (GetForceRuler(force) != NO_OFFICER) {
        const bool isNew = IsNewRulerForce(force);
        // Giving a founded force to a person may also ask for his subordinates. Handing it back to
        // the computer is a plain toggle.
        if (!IsForcePlayerControlled(force) && isNew) {
            MakeNewRulerAPersons(force);
        } else {
            TogglePlayerForce(force);
        }
        shownForce = force;
        // A founded force gets a full repaint; for a scenario force its button, the count and the
        // panel are enough.
        if (isNew) {
            Repaint();
            return;
        }
        RedrawForce(force);
        DrawChosenCount();
        DrawPanel();
        return;
    }
    // The pressed slot is not passed on. FoundNewRuler returns the slot to use, so the new ruler
    // may appear under another button.
    FoundNewRulerIn(NO_CITY);
}

// NO_CITY means the city is still to be chosen, after the ruler. A press on an unowned city brings
// it along and skips the list.
void RulerChoiceWindow::FoundNewRulerIn(u32 city)
{
    // With all places for persons taken, founding stops before any list opens.
    if (g_playerRulerCount >= MAX_PLAYER_RULERS) {
        return;
    }
    const u32 slot = ChooseNewRuler();
    if (slot == NO_FORCE) {
        return;
    }
    if (city == NO_CITY) {
        u32 cities[MAX_CITIES + 1];
        u32 n = 0;
        for (u32 c = 1; c <= MAX_CITIES; ++c) {
            if (IsCityUnowned(c)) {
                cities[n++] = c;
            }
        }
        cities[n] = NO_CITY;
        // With no unowned city left the list is not opened, and the founding is abandoned below.
        const u32 chosen = n == 0 ? NO_CITY : SelectOneCity(cities, CITY_COLUMNS, 0, "请选择都市。"_gbk);
        city = chosen;
    }
    if (city == NO_CITY) {
        // No city, no founding: he is unused again and the slot empty.
        AbandonNewRuler(slot);
    } else {
        // The city is set before the force is handed to a person and his subordinates are asked
        // for.
        SetNewRulerCity(slot, city);
        MakeNewRulerAPersons(slot);
        shownForce = slot;
    }
    Repaint();
}

void RulerChoiceWindow::PressCity(u32 city)
{
    if (!IsCityIdValid(city)) {
        return;
    }
    // Pressing an owned city is the same as pressing its owner's button.
    if (!IsCityUnowned(city)) {
        PressForce(GetCityOwner(city));
        return;
    }
    FoundNewRulerIn(city);
}

void RulerChoiceWindow::HandleEvent(InputEvent* event)
{
    FramedWindow::HandleEvent(event);
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    const u32 pressed = event->id;
    if (pressed == RULER_CONFIRM_ID || pressed == RULER_CANCEL_ID) {
        EndModal(pressed);
        return;
    }
    if (pressed >= RULER_BUTTON_FIRST && pressed < RULER_BUTTON_FIRST + MAX_FORCES) {
        // Button ids count from 0 and forces from 1: RULER_BUTTON_FIRST + 4 is force 5.
        PressForce(pressed - RULER_BUTTON_FIRST + 1);
        return;
    }
    // The window's own id means that the click hit no button, so it is tried on the map. PressCity
    // drops a spot without a valid city.
    if (pressed != id) {
        return;
    }
    const Point mouse = GetMousePosInView();
    PressCity(FindOverviewCityAt({mouse.x - RULER_MAP_X, mouse.y - RULER_MAP_Y}));
}

// Returns 1 for confirm and 0 for cancel, by button or right click.
u32 ChooseRulers()
{
    PushHelpContext(HELP_CHOOSE_RULERS);
    FadeToBlack();
    FillScreenWithBackdrop();
    RulerChoiceWindow window;
    InitFramedWindow(&window, g_gameAreaRect.pos.x, g_gameAreaRect.pos.y, RULER_SCREEN_W, RULER_SCREEN_H,
                     WINDOW_DIALOG_FLAGS, FRAME_STYLE);
    FormatStringBounded(window.title, sizeof window.title, "%s",
                        MakeFormatArgs(SkipScenarioNumbering(GetScenarioTitle(GetScenarioNumber()).c_str())));
    for (u32 i = 0; i < ShownForceCount(); ++i) {
        const Point at = GetRulerButtonPosition(i);
        PushButton* b = new (std::nothrow) PushButton(RULER_BUTTON_FIRST + i, at.x, at.y, BUTTON_W, BUTTON_H, "");
        if (b == nullptr) {
            continue;
        }
        b->fillColour = BUTTON_FILL;
        window.forceButtons[i] = b;
        window.AddChildView(b);
        // The window is not open yet, so this sets label and colour without drawing.
        window.RedrawForce(i + 1);
    }
    window.confirm = new (std::nothrow) BitmapButton(RULER_CONFIRM_ID, RULER_SCREEN_W - 96, 4, FRAME_BUTTON_WIDTH,
                                                     FRAME_BUTTON_HEIGHT, CONFIRM_UP, CONFIRM_UP + PRESSED_OFFSET, 0);
    window.AddChildView(window.confirm);
    window.cancel = new (std::nothrow) BitmapButton(RULER_CANCEL_ID, RULER_SCREEN_W - 56, 4, FRAME_BUTTON_WIDTH,
                                                    FRAME_BUTTON_HEIGHT, CANCEL_UP, CANCEL_UP + PRESSED_OFFSET, 0);
    window.AddChildView(window.cancel);
    window.Open();
    // Repeated now that the window is open, because the swatches could not be drawn before.
    for (u32 i = 0; i < ShownForceCount(); ++i) {
        window.RedrawForce(i + 1);
    }
    SetSeasonMapPalette();
    const u32 result = RunModalLoop();
    // The screen goes dark before the window closes, so its removal is not seen.
    FadeToBlack();
    window.Close();
    PopHelpContext();
    return result == RULER_CONFIRM_ID ? 1 : 0;
}

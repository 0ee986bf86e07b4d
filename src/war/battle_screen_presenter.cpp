/*
 * Plays the battle on the screen: requests from the rules become speech windows, message boxes,
 * lists, map picks and map effects. Picks translate a window's answer into the value the rules
 * expect, with NO_OFFICER, NO_CITY, NO_CHOICE or false for a cancel. Effects arrive by unit, cell,
 * pair or list, and those with no drawing of their own at one entry pass on to Effect, whose
 * default flashes the unit. The class has no fields: area marks, palette and view position are
 * shared battle state, so a change made here stays until a later call undoes it.
 */
#include "war/battle_screen_presenter.h"

#include <vector>

#include "platform/bitmap.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/support.h"
#include "screens/faces.h"
#include "strategy/formation_dialog.h"
#include "strategy/info_screens.h"
#include "toolkit/message_box.h"
#include "war/battle_commands.h"
#include "war/battle_effects.h"
#include "war/battle_menus.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"
#include "war/duel_screen.h"
#include "world/cities.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

// Two seconds, counted in tenths.
constexpr u32 NOTICE_TENTHS = 20;
constexpr u32 DEFAULT_PLACE = 0xFFFF;
constexpr u32 LIST_MIN_WIDTH = 64;

// The unit menu's skill commands show their skill's picture; the other entries have pictures of
// their own in the interface pool, so that no two entries look alike.
constexpr u32 ICON_COMMAND_LIST = 31680;
// The five pictures lie 256 apart in the pool, from 31680 to 32704.
constexpr u32 ICON_FACING = 31936;
constexpr u32 ICON_FORMATION = 32192;
constexpr u32 ICON_PERSUADE = 32448;
constexpr u32 ICON_INCITE = 32704;

u32 UnitMenuIcon(u32 entry)
{
    switch (entry) {
        case UNIT_MENU_COMMANDS: return ICON_COMMAND_LIST;
        case UNIT_MENU_FACING: return ICON_FACING;
        case UNIT_MENU_FORMATION: return ICON_FORMATION;
        case UNIT_MENU_PERSUADE: return ICON_PERSUADE;
        case UNIT_MENU_RAPID_ATTACK: return g_battleCommandIcons[SKILL_SWIFT_ATTACK];
        case UNIT_MENU_ROUSE: return g_battleCommandIcons[SKILL_VIGOUR];
        case UNIT_MENU_INCITE: return ICON_INCITE;
        // The volley command lands here, and so would an entry without a case of its own.
        default: return g_battleCommandIcons[SKILL_VOLLEY];
    }
}

// A text handed in wins outright: the message number and `values` are then not looked at.
const char* TextOf(u32 message, std::initializer_list<u32> values, const char* text)
{
    return text != nullptr ? text : FormatBattleMessage(message, values);
}

// Wraps one officer as the NO_OFFICER-terminated list that the list effects take. The array is
// static, so the next call overwrites it: use the result at once and never hold two of them.
const u32* One(u32 officer)
{
    static u32 list[2];
    list[0] = officer;
    list[1] = NO_OFFICER;
    return list;
}

// The palette of the battle with every colour scaled to `level` sixteenths.
void SetScaledPalette(u32 level)
{
    // Sixteen colours of three components each. They are fetched afresh for the season and climate
    // on each call, so dimming twice does not darken twice, and level 16 gives the plain palette
    // back.
    u8 palette[48];
    GetBattlePalette(GetSeason(), HasNorthernClimate(g_targetCity), palette);
    // The division rounds down: a component of 15 at level 8 becomes 120 / 16 = 7.
    for (u8& c : palette) c = static_cast<u8>(c * level / 16);
    ApplyPaletteEntries(0, 16, palette);
}

}  // namespace

void BattleScreenPresenter::Say(u32 speaker, u32 message, std::initializer_list<u32> values, const char* text)
{
    OfficerSays(speaker, TextOf(message, values, text));
}

void BattleScreenPresenter::Notice(u32 message, std::initializer_list<u32> values, const char* text)
{
    ShowMessageTimed(TextOf(message, values, text), DEFAULT_PLACE, NOTICE_TENTHS, DEFAULT_PLACE);
}

bool BattleScreenPresenter::Ask(u32 message, std::initializer_list<u32> values, const char* text)
{
    return AskYesNo(TextOf(message, values, text)) != 0;
}

void BattleScreenPresenter::DrawCell(u32 x, u32 y) { DrawBattleCell(x, y); }

// Plays an effect at a single unit. Effects drawn over a list get a list of one from One(), while
// EffectOnUnits hands the same functions the whole list.
void BattleScreenPresenter::Effect(u32 effect, u32 officer)
{
    switch (effect) {
        case EFFECT_RATTAN: PlayRattanGuardEffect(One(officer)); break;
        case EFFECT_CRITICAL_HIT: PlayCriticalHitEffect(officer); break;
        case EFFECT_BURN:
        case EFFECT_HIT: ShowUnitSoldierLoss(officer); break;
        case EFFECT_HEALING: ShowUnitSoldierGain(officer); break;
        // The unit itself is not drawn on; the map as a whole is brought up to date.
        case EFFECT_LEAVE: RedrawBattleMap(); break;
        case EFFECT_PLOT_CAST: PlayPlotCast(officer); break;
        case EFFECT_COUNTER_PLOT: PlayCounterPlotEffect(One(officer)); break;
        // The ambush effect takes two officers; with a single unit known, he fills both places.
        case EFFECT_AMBUSH: PlayAmbushEffect(officer, officer); break;
        case EFFECT_ILLUSION_CAST: PlayIllusionCast(officer); break;
        case EFFECT_SORCERY_CAST: PlaySorceryCast(officer); break;
        case EFFECT_CURSE: PlayCurseHitEffect(One(officer)); break;
        case EFFECT_FLOOD: PlayFloodHitEffect(One(officer)); break;
        case EFFECT_WATER_GOD: PlayWaterGodEffect(One(officer)); break;
        case EFFECT_SANDFALL: PlaySandfallEffect(One(officer)); break;
        case EFFECT_ROCKFALL: PlayRockfallEffect(officer); break;
        case EFFECT_LIGHTNING: PlayLightningStrike(officer); break;
        case EFFECT_DIVINATION_CAST: PlayDivinationCast(officer); break;
        case EFFECT_CHEER: PlayCheerEffect(One(officer)); break;
        case EFFECT_BLESSING: PlayBlessingEffect(One(officer)); break;
        case EFFECT_INSPIRE_CAST: PlayInspireCast(officer); break;
        case EFFECT_RAIN_PRAYER_CAST: PlayRainPrayerCast(officer); break;
        case EFFECT_WEATHER_CAST: PlayWeatherCast(officer); break;
        case EFFECT_WATER_ROSETTE:
        case EFFECT_SERPENT_ROSETTE:
        case EFFECT_MAGIC_CIRCLE:
            // These three are drawn at screen coordinates worked out from the unit's cell, so for
            // a unit that is not visible both the drawing and the redraw are skipped.
            if (IsUnitVisible(officer)) {
                const Point p = g_battleView.CellToViewPoint(GetUnitColumn(officer), GetUnitRow(officer));
                // The cell's view point is moved 16 right and 16 down, and y also takes the view's
                // vertical origin: a point (96, 64) with an originY of 20 gives (112, 100).
                const i32 x = p.x + 16, y = p.y + 16 + g_battleView.originY;
                if (effect == EFFECT_MAGIC_CIRCLE) {
                    DrawCircleEffect(x, y, 64);
                    DrawStarEffect(x, y, 64);
                } else {
                    PlayRosette(x, y, effect == EFFECT_WATER_ROSETTE ? 73 : 64, effect == EFFECT_WATER_ROSETTE,
                                NO_SOUND, 1);
                }
                // Clears the finished figure off the map.
                RedrawBattleMap();
            }
            break;
        default: FlashUnit(officer); break;  // a volley: the unit struck lights up
    }
}

// With `tenths` above 0 the sound is cut off after that time, or sooner on a click. With 0 the
// call returns at once and the sound plays on.
void BattleScreenPresenter::Sound(u32 sound, u32 tenths)
{
    PlaySoundEffectDefault(sound);
    if (tenths > 0) {
        WaitTenthsOrClick(static_cast<int>(tenths));
        StopSoundEffect();
    }
}

void BattleScreenPresenter::Pause(u32 tenths) { WaitTenthsOrClick(static_cast<int>(tenths)); }

// The leading :: is needed: without it the name would mean this method, which would call itself
// without end.
void BattleScreenPresenter::WaitFrames(u32 frames) { ::WaitFrames(static_cast<int>(frames)); }

void BattleScreenPresenter::StatusBar() { RefreshStatusBar(); }

u32 BattleScreenPresenter::ChooseFacing(u32 officer)
{
    const u32 facing = PickUnitFacing(officer);
    // An answer outside 0..3 counts as no choice, and the unit keeps its facing.
    return facing < 4 ? facing : NO_DIRECTION;
}

// Lets the person point at any unit but accepts just the candidates; another unit brings the same
// prompt again. With no candidates, a cancel is the one way out.
u32 BattleScreenPresenter::PickUnit(u32, const u32* candidates, u32 message)
{
    const char* prompt = FormatMessageText(message);
    for (;;) {
        const u32 picked = PickBattleUnit(prompt);
        if (picked == NO_OFFICER) return NO_OFFICER;
        for (u32 i = 0; candidates[i] != NO_OFFICER; ++i)
            if (candidates[i] == picked) return picked;
    }
}

u32 BattleScreenPresenter::PickAttackKind(u32, u32, const u32* kinds, u32 count)
{
    static const char* const NAMES[6] = {"攻击"_gbk, "突击"_gbk, "弓箭"_gbk, "火箭"_gbk, "齐攻"_gbk, "单挑"_gbk};
    std::vector<const char*> items;
    // A kind of 6 or more has no name here and is listed as "?", yet it can still be chosen.
    for (u32 i = 0; i < count; ++i) items.push_back(kinds[i] < 6 ? NAMES[kinds[i]] : "?");
    // This menu has no cancel: it asks again until a kind is chosen.
    for (;;) {
        // The list answers with a row, which is turned back into the kind: with kinds {0, 2}, row
        // 1 gives 2. A cancel is not below `count` and loops, so `count` must be at least 1.
        const u32 r = PickFromBattleList(items.data(), count, 64);
        if (r < count) return kinds[r];
    }
}

u32 BattleScreenPresenter::PickCity(u32, const u32* cities, u32)
{
    std::vector<const char*> names;
    // Names go in the order of `cities`, so a row number is also the index of its city.
    for (u32 i = 0; cities[i] != NO_CITY; ++i) names.push_back(GetCityName(cities[i]));
    const u32 r = PickFromBattleList(names.data(), static_cast<u32>(names.size()), 64);
    // An empty list also ends in NO_CITY, as no row is below 0.
    return r < names.size() ? cities[r] : NO_CITY;
}

u32 BattleScreenPresenter::FightDuel(u32 challenger, u32 acceptor)
{
    const u32 winner = RunShownBattleDuel(challenger, acceptor);
    // The duel can change what the bar shows, so it is refreshed before the rules go on.
    RefreshStatusBar();
    return winner;
}

// The fire plot is drawn toward the cell itself, occupied or not. Other effects need a unit
// standing there and show nothing on an empty cell; a meteor, having no case in Effect, flashes
// that unit.
void BattleScreenPresenter::EffectAtCell(u32 effect, u32 officer, u32 x, u32 y)
{
    if (effect == EFFECT_FIRE_CAST) {
        PlayFirePlotCast(officer, x, y);
    } else {
        const u32 unit = GetUnitAt(x, y);
        if (unit != NO_OFFICER) Effect(effect, unit);
    }
}

bool BattleScreenPresenter::PickCell(u32, u32 message, const char* text, u32* x, u32* y)
{
    // `x` and `y` are to be read only when this returns true.
    return PickBattleCell(x, y, text != nullptr ? text : FormatMessageText(message)) == PICKED_CELL;
}

u32 BattleScreenPresenter::PickListItem(u32, const char* const* names, u32 count)
{
    const u32 r = PickFromBattleList(names, count, 64);
    return r < count ? r : NO_CHOICE;
}

void BattleScreenPresenter::ShowArea(bool on)
{
    // The flag alone changes nothing on the screen; the redraw below makes the dimming appear or
    // go.
    if (on) {
        g_battleView.displayFlags |= DISPLAY_TACTIC_AREA;
    } else {
        g_battleView.displayFlags &= ~DISPLAY_TACTIC_AREA;
    }
    RedrawBattleMap();
}

void BattleScreenPresenter::DimPalette(bool on)
{
    if (on) {
        // Eight sixteenths is half intensity, and 16 below is the full palette.
        SetScaledPalette(8);
    } else {
        SetScaledPalette(16);
    }
}

// Plays an effect over the whole list at once where a list version exists. Joint attack and rouse
// also need `officer`, as they run between him and the listed units.
void BattleScreenPresenter::EffectOnUnits(u32 effect, u32 officer, const u32* units)
{
    switch (effect) {
        case EFFECT_CHEER: PlayCheerEffect(units); break;
        case EFFECT_BLESSING: PlayBlessingEffect(units); break;
        case EFFECT_CURSE: PlayCurseHitEffect(units); break;
        case EFFECT_FLOOD: PlayFloodHitEffect(units); break;
        case EFFECT_WATER_GOD: PlayWaterGodEffect(units); break;
        case EFFECT_SANDFALL: PlaySandfallEffect(units); break;
        case EFFECT_RATTAN: PlayRattanGuardEffect(units); break;
        case EFFECT_COUNTER_PLOT: PlayCounterPlotEffect(units); break;
        case EFFECT_HIT: ShowUnitsSoldierCount(units); break;
        case EFFECT_JOINT_ATTACK: PlayJointClash(officer, units); break;
        case EFFECT_ROUSE: {
            // The rouse effect wants a length instead of a terminator, so the units are counted
            // first.
            u32 n = 0;
            while (units[n] != NO_OFFICER) ++n;
            PlayRouseEffect(officer, units, n);
            break;
        }
        // The base class plays the effect at each unit in turn.
        default: BattlePresenter::EffectOnUnits(effect, officer, units); break;
    }
}

void BattleScreenPresenter::FlashPalette(u32 level)
{
    // Tested before the mask below, which would turn 0xFFFF into 15 and leave the screen white.
    if (level == BATTLE_PALETTE_NORMAL) {
        SetScaledPalette(16);
        return;
    }
    u8 palette[48];
    for (u32 i = 0; i < 16; ++i) {
        // Components are stored blue, green, red, each 0..15. Level 0 gives yellow and level 15
        // white.
        palette[3 * i] = static_cast<u8>(level & 15);
        palette[3 * i + 1] = 15;
        palette[3 * i + 2] = 15;
    }
    ApplyPaletteEntries(0, 16, palette);
}

void BattleScreenPresenter::DrawMap() { RedrawBattleMap(); }

void BattleScreenPresenter::ShowComputerTurn(u32 officer, bool open)
{
    // Closing needs no work, since nothing is left open on the screen.
    if (!open) return;
    // Scrolling comes first so that the flash happens in view.
    ScrollToUnit(officer);
    FlashUnit(officer);
}

bool BattleScreenPresenter::PickCommandCell(u32 side, u32* x, u32* y)
{
    // The prompt names the ruler of the force that holds this side.
    const char* prompt = FormatMessageOfficerArgs(21002, GetForceRuler(GetSideForce(side)));
    return PickBattleCell(x, y, prompt) == PICKED_CELL;
}

u32 BattleScreenPresenter::PickUnitMenuEntry(u32, const u32* entries, u32 count, u32* x, u32* y)
{
    std::vector<u32> icons;
    // One icon per entry in the same order, so the picker's index serves as the index into
    // `entries`.
    for (u32 i = 0; i < count; ++i) icons.push_back(UnitMenuIcon(entries[i]));
    const u32 r = RunBattleIconPicker(x, y, icons.data(), count, true);
    // A click on the map is told apart before the range test, which would make it a cancel. The
    // cell is then in `x` and `y`.
    if (r == PICKED_CELL) return UNIT_MENU_CELL;
    return r < count ? r : NO_CHOICE;
}

u32 BattleScreenPresenter::PickMenuItem(u32, const char* const* items, u32 count)
{
    const u32 r = PickFromBattleList(items, count, LIST_MIN_WIDTH);
    return r < count ? r : NO_CHOICE;
}

void BattleScreenPresenter::ShowUnitInfo(u32 officer, u32 mode)
{
    if (officer == NO_OFFICER) return;
    // Declared before the window so that it outlives it: locals are destroyed in reverse order.
    NestedInfoLoop nested;
    OfficerInfoWindow window;
    LayoutOfficerInfoWindow(&window, officer, mode);
    window.Run();
}

// As in WaitFrames, the :: reaches the free function instead of this method.
void BattleScreenPresenter::ShowForceFormations(u32 force) { ::ShowForceFormations(force); }

void BattleScreenPresenter::ChooseUnitFormation(u32 officer)
{
    ChooseOfficerFormation(officer);
    // Redrawn even if the formation was left as it was.
    RedrawBattleMap();
}

Point BattleScreenPresenter::PickArrivalCell(u32 officer, u32 message, std::initializer_list<u32> values,
                                             const Point* cells, u32 count)
{
    // The zone is marked so the person sees where the unit may go; a unit is placed on free
    // cells only, the food store under a unit too.
    bool strict = true;
    // One offered cell in view is enough to leave the view where it is.
    bool inSight = false;
    for (u32 i = 0; i < count; ++i) {
        // One occupied cell among those offered turns `strict` off, and the zone is then marked
        // with occupied cells too.
        strict = strict && !IsCellOccupied(cells[i].x, cells[i].y);
        inSight = inSight || g_battleView.IsCellVisible(cells[i].x, cells[i].y);
    }
    if (!inSight && count > 0) {
        // Taken at random from the offered cells; the count test above keeps RandomBelow from
        // being asked for a number below 0.
        const Point& p = cells[RandomBelow(count)];
        CentreViewOn(p.x, p.y);
    }
    ShowDeploymentZone(officer, true, strict);
    u32 x = NO_CELL;
    u32 y = NO_CELL;
    // A cancel or a cell not offered comes back as none, and the rule asks again.
    const bool picked = PickBattleCell(&x, &y, FormatBattleMessage(message, values)) == PICKED_CELL;
    // Takes the marks away with the same `strict` they were set with, before either return.
    ShowDeploymentZone(officer, false, strict);
    // Negative coordinates mean no cell; DeployByHand tests for them.
    if (!picked) return Point{-1, -1};
    // The cell is returned as picked, without a search through `cells`; DeployByHand checks it
    // against the officer's zone.
    return Point{static_cast<i32>(x), static_cast<i32>(y)};
}

// Effects that need both ends are drawn from attacker to target. The last argument of the volley
// tells fire arrows from plain ones.
void BattleScreenPresenter::EffectBetween(u32 effect, u32 attacker, u32 target)
{
    switch (effect) {
        // Every blow of a charge clashes as a melee does.
        case EFFECT_MELEE:
        case EFFECT_CHARGE: PlayMeleeClash(attacker, target); break;
        case EFFECT_ARROWS:
        case EFFECT_VOLLEY: PlayArrowVolley(attacker, target, false); break;
        case EFFECT_FIRE_ARROWS:
        case EFFECT_FIRE_VOLLEY: PlayArrowVolley(attacker, target, true); break;
        // The attacker is dropped here, and the effect plays at the unit struck.
        default: Effect(effect, target); break;
    }
}

// Built on the first call and kept until the program ends, so a pointer to it stays valid while it
// is installed.
BattlePresenter& GetBattleScreenPresenter()
{
    static BattleScreenPresenter presenter;
    return presenter;
}

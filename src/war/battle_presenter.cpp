/*
 * Passes the battle's output and questions to one current presenter, which a caller can replace at
 * any time. Output wrappers first check that the battle is seen and otherwise drop the call, so
 * battle rules can call them unconditionally. Questions skip that check, because the rules need an
 * answer even in an unseen battle. The quiet presenter stands in when no other is set, and the
 * base class supplies plain defaults for some calls. Message values pass through
 * FormatBattleMessage, which sorts them by kind before the text is built.
 */
#include "war/battle_presenter.h"

#include <algorithm>
#include <vector>

#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/duel.h"
#include "war/duel_screen.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"

namespace {

QuietBattlePresenter g_quietPresenter;
// Not null at any point: it starts at the quiet presenter and SetBattlePresenter replaces null, so
// the wrappers call through it unchecked.
BattlePresenter* g_presenter = &g_quietPresenter;

bool Shown() { return !IsBattleUnseen(); }

}  // namespace

// NO_DIRECTION is the value with which PlaceUnitAt sets no facing.
u32 QuietBattlePresenter::ChooseFacing(u32) { return NO_DIRECTION; }

// A shown battle shows its duels on the duel screen.
u32 QuietBattlePresenter::FightDuel(u32 challenger, u32 acceptor)
{
    return IsBattleUnseen() ? RunBattleDuel(challenger, acceptor) : RunShownBattleDuel(challenger, acceptor);
}

// Default that plays the effect on one unit after another. The list must end with NO_OFFICER,
// since no count is passed.
void BattlePresenter::EffectOnUnits(u32 effect, u32, const u32* units)
{
    for (; *units != NO_OFFICER; ++units) {
        Effect(effect, *units);
    }
}

void BattlePresenter::DrawMap()
{
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            DrawCell(x, y);
        }
    }
}

// Null brings back the quiet presenter. Only the pointer is kept, so the presenter must outlive
// its use here or be replaced before it is destroyed.
void SetBattlePresenter(BattlePresenter* presenter)
{
    g_presenter = presenter != nullptr ? presenter : &g_quietPresenter;
}
BattlePresenter& GetBattlePresenter() { return *g_presenter; }
// Tells which presenter is set, not whether the battle is seen; the two are independent, and a
// seen battle can run with the quiet one.
bool IsBattlePresenterQuiet() { return g_presenter == &g_quietPresenter; }

// Settles a duel from the two war values alone. Side 1 stands for the first officer and the other
// side for the second; DUEL_NO_SIDE becomes NO_OFFICER, so callers must be ready for a duel
// without a winner.
u32 DecideUnseenDuel(u32 first, u32 second)
{
    u32 side = PowerGapWinnerOf(GetOfficerWar(first), GetOfficerWar(second));
    return side == DUEL_NO_SIDE ? NO_OFFICER : (side == 1 ? first : second);
}

void BattleSay(u32 speaker, u32 message, std::initializer_list<u32> values, const char* text)
{
    if (Shown()) {
        g_presenter->Say(speaker, message, values, text);
    }
}

void BattleNotice(u32 message, std::initializer_list<u32> values, const char* text)
{
    if (Shown()) {
        g_presenter->Notice(message, values, text);
    }
}

// Asks even when the battle is unseen, since the caller acts on the answer.
bool BattleAsk(u32 message, std::initializer_list<u32> values, const char* text)
{
    return g_presenter->Ask(message, values, text);
}

void BattleDrawCell(u32 x, u32 y)
{
    if (Shown() && IsOnGrid(x, y)) {
        g_presenter->DrawCell(x, y);
    }
}

// Redraws the cell the unit stands on now. A cell it has just left needs its own BattleDrawCell. A
// unit off the map has no cell to draw, hence the check before its position is read.
void BattleDrawUnit(u32 officer)
{
    if (IsUnitOnMap(officer)) {
        BattleDrawCell(GetUnitColumn(officer), GetUnitRow(officer));
    }
}

void BattleEffectAt(u32 effect, u32 officer)
{
    if (Shown()) {
        g_presenter->Effect(effect, officer);
    }
}

void BattleSound(u32 sound, u32 tenths)
{
    if (Shown()) {
        g_presenter->Sound(sound, tenths);
    }
}

void BattlePause(u32 tenths)
{
    if (Shown()) {
        g_presenter->Pause(tenths);
    }
}

void BattleWaitFrames(u32 frames)
{
    if (Shown()) {
        g_presenter->WaitFrames(frames);
    }
}

void BattleStatusBar()
{
    if (Shown()) {
        g_presenter->StatusBar();
    }
}

// ---- tactics --------------------------------------------------------------------------------

bool BattlePresenter::PickCell(u32, u32, const char*, u32* x, u32* y)
{
    // Default choice: the first marked cell, row by row from the top left. The range or area marks
    // must be set beforehand. Cells are numbered y * BATTLE_COLUMNS + x, so index BATTLE_COLUMNS +
    // 3 gives x = 3, y = 1. With no mark the result is false and x and y keep their old values.
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        if (g_cellFlags[i] & (CELL_ATTACK_RANGE | CELL_TACTIC_AREA)) {
            *x = i % BATTLE_COLUMNS;
            *y = i / BATTLE_COLUMNS;
            return true;
        }
    }
    return false;
}

namespace {

// The message's text used as a format with only the typed arguments given.
const char* FormatTwice(char* out, std::size_t capacity, u32 message, std::initializer_list<u32> values,
                        std::initializer_list<FormatArg> args)
{
    char format[MESSAGE_TEXT_SIZE];
    // Copying through "%s" keeps the percent signs of the message text as they are, so the second
    // pass can fill them with args. The arguments must therefore match the placeholders left in
    // the text, in order and type.
    FormatStringBounded(format, sizeof(format), "%s", FormatBattleMessage(message, values));
    const std::vector<FormatArg> list(args);
    FormatStringBounded(out, capacity, format, FormatArgList(list));
    return out;
}

}  // namespace

void BattleSayFormatted(u32 speaker, u32 message, std::initializer_list<u32> values,
                        std::initializer_list<FormatArg> args)
{
    if (Shown()) {
        // This buffer lives only until Say returns; a presenter that keeps the text longer has to
        // copy it.
        char text[MESSAGE_TEXT_SIZE];
        g_presenter->Say(speaker, message, values, FormatTwice(text, sizeof(text), message, values, args));
    }
}

void BattleNoticeFormatted(u32 message, std::initializer_list<u32> values, std::initializer_list<FormatArg> args)
{
    if (Shown()) {
        char text[MESSAGE_TEXT_SIZE];
        g_presenter->Notice(message, values, FormatTwice(text, sizeof(text), message, values, args));
    }
}

void BattleEffectAtCell(u32 effect, u32 officer, u32 x, u32 y)
{
    if (Shown() && IsOnGrid(x, y)) {
        g_presenter->EffectAtCell(effect, officer, x, y);
    }
}

bool BattlePickCell(u32 officer, u32 message, const char* text, u32* x, u32* y)
{
    return g_presenter->PickCell(officer, message, text, x, y);
}

// Gives an index below count or NO_CHOICE. An empty list is answered without asking.
u32 BattlePickListItem(u32 officer, const char* const* items, u32 count)
{
    if (count == 0) {
        return NO_CHOICE;
    }
    u32 choice = g_presenter->PickListItem(officer, items, count);
    // Any answer outside the list counts as no choice: with 3 items, 0 to 2 pass and 3 or more
    // becomes NO_CHOICE.
    return choice < count ? choice : NO_CHOICE;
}

void BattleShowArea(bool on)
{
    if (Shown()) {
        g_presenter->ShowArea(on);
    }
}

void BattleDimPalette(bool on)
{
    if (Shown()) {
        g_presenter->DimPalette(on);
    }
}

// ---- supporting and weather tactics ---------------------------------------------------------

void BattleEffectOnUnits(u32 effect, u32 officer, const u32* units)
{
    // An empty list, with the end mark first, does not reach the presenter.
    if (Shown() && units[0] != NO_OFFICER) {
        g_presenter->EffectOnUnits(effect, officer, units);
    }
}

void BattleFlashPalette(u32 level)
{
    if (Shown()) {
        g_presenter->FlashPalette(level);
    }
}

void BattleDrawMap()
{
    if (Shown()) {
        g_presenter->DrawMap();
    }
}

// ---- the computer's turn --------------------------------------------------------------------

void BattleShowComputerTurn(u32 officer, bool open)
{
    if (Shown()) {
        g_presenter->ShowComputerTurn(officer, open);
    }
}

// ---- attacks ----------------------------------------------------------------------------------

void BattleEffectBetween(u32 effect, u32 attacker, u32 target)
{
    if (Shown()) {
        g_presenter->EffectBetween(effect, attacker, target);
    }
}

// ---- message values ---------------------------------------------------------------------------

namespace {

// VALUE_OFFICER must stay first, with value 0: entries in TYPED_MESSAGES that list fewer than
// three kinds have the rest zero-filled, which makes those values officers.
enum MessageValueKind : u8 { VALUE_OFFICER, VALUE_CITY, VALUE_FORMATION, VALUE_NUMBER };

// The messages whose values are not all officers, with the kinds of their first values; the
// values after these are officers.
struct TypedMessage {
    u32 message;
    MessageValueKind kinds[3];
};
// A message that takes a city, formation or number needs an entry here; otherwise its values are
// passed on as officers.
constexpr TypedMessage TYPED_MESSAGES[] = {
    {21000, {VALUE_OFFICER, VALUE_FORMATION, VALUE_NUMBER}},  // an arriving unit: its formation and soldiers
    {21022, {VALUE_OFFICER, VALUE_NUMBER}},  // deserters
    {21044, {VALUE_OFFICER, VALUE_CITY}},  // fled to the city
    {21048, {VALUE_OFFICER, VALUE_NUMBER}},  // loyalty lost
    {21057, {VALUE_NUMBER}},  // the city's defences
    {21068, {VALUE_OFFICER, VALUE_CITY}},  // retreat to the city?
    {40002, {VALUE_NUMBER}},  // the people's gift of food
    {40005, {VALUE_OFFICER, VALUE_CITY}},  // the wounded cared for in the city
};

}  // namespace

// Splits the values into one list per kind. Order is kept within a kind but not between kinds. For
// message 21000 with values 5, 2, 3000, officers gets 5, texts gets the name of formation 2,
// numbers gets 3000 and cities stays empty.
const char* FormatBattleMessage(u32 message, std::span<const u32> values)
{
    const TypedMessage* typed = nullptr;
    for (const TypedMessage& t : TYPED_MESSAGES) {
        if (t.message == message) {
            typed = &t;
        }
    }
    std::vector<u32> officers, cities, numbers;
    std::vector<const char*> texts;
    u32 i = 0;
    for (u32 v : values) {
        // The index check covers values past the third, which have no kind in the table and count
        // as officers, as do all values of an unlisted message.
        const MessageValueKind kind = typed != nullptr && i < std::size(typed->kinds) ? typed->kinds[i] : VALUE_OFFICER;
        switch (kind) {
            case VALUE_CITY: cities.push_back(v); break;
            case VALUE_FORMATION: texts.push_back(GetFormationFullName(v)); break;
            case VALUE_NUMBER: numbers.push_back(v); break;
            case VALUE_OFFICER: officers.push_back(v); break;
        }
        ++i;
    }
    return FormatMessageWithArgs(message, officers, cities, {}, texts, numbers);
}

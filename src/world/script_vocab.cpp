/*
 * Evaluates the id variables, built-in functions and system values that a message script reads,
 * and carries out its actions. Operands are pulled from the byte code at the engine's read
 * position, so the order of reads is part of the script format. A property chain walks from id to
 * id through shared message variables, which keep the last ids after the chain ends. Built-ins and
 * actions first read their operands by a layout string and then act in a switch. Whatever the
 * player sees goes through the presenter, and windows that stay open live in g_messageWindowSlots
 * until an action or ResetScriptVocab closes them.
 */
#include "world/script_vocab.h"

#include <algorithm>
#include <cstring>

#include "platform/input.h"
#include "platform/music.h"
#include "platform/support.h"
#include "platform/text_layout.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/script_presentation.h"

// A null entry is an empty slot. Pictures share these slots with speech windows: the item picture
// takes slot 0 and the event picture slot 2, so opening one closes a speech window held there, and
// the other way round.
PanelWindow* g_messageWindowSlots[MESSAGE_WINDOW_SLOTS];
// SCRIPT_NO_MUSIC means that no track is waiting to be restored.
uint32_t g_scriptSavedMusic = SCRIPT_NO_MUSIC;

namespace {

// Not owned: nothing here frees it, so an installed presenter must outlive its use.
ScriptPresenter* g_scriptPresenter = nullptr;

ScriptPresenter& Presenter() { return g_scriptPresenter != nullptr ? *g_scriptPresenter : GameScriptWindows(); }

// Ids are one-based, so the highest id equals the number of records.
constexpr uint32_t MAX_OFFICER_ID = MAX_OFFICERS;
constexpr uint32_t MAX_CITY_ID = MAX_CITIES;
constexpr uint32_t MAX_FORCE_ID = MAX_FORCES;
constexpr uint32_t EVENT_PICTURE_SLOT = 2;
constexpr uint32_t ITEM_PICTURE_SLOT = 0;
constexpr int32_t ITEM_WINDOW_SIZE = 96;
constexpr uint32_t CENTRED = 0xFFFF;
// A pause from the message file is cut here, well past any real one, so that the wait's
// arithmetic cannot overflow.
constexpr uint32_t MAX_SCRIPT_PAUSE = 1000;

// Only the returned count matters; the list itself is thrown away.
uint32_t ForceCityCount(uint32_t force)
{
    uint32_t cities[MAX_CITIES + 1];
    return ListForceCities(1, force, cities);
}

// Ids start at 1, so 0 fails as well as the none value. The ids tested come from script variables,
// which a chain may have set to none.
bool IsOfficerId(uint32_t id) { return id >= 1 && id <= MAX_OFFICER_ID; }
bool IsCityId(uint32_t id) { return id >= 1 && id <= MAX_CITY_ID; }
bool IsForceId(uint32_t id) { return id >= 1 && id <= MAX_FORCE_ID; }

// Tells which records an id belongs to, and with that what a property code means: code 100 is the
// first attribute of an officer, the first value of a city, but the gold of a force.
enum class IdKind { OFFICER, CITY, FORCE };

// The id variable a chain stores into: city 29, force 39, or the officer scratch slot.
uint32_t* ChainTarget(IdKind kind)
{
    switch (kind) {
        case IdKind::CITY: return &g_messageCityVars[MESSAGE_CITY_VARS - 1];
        case IdKind::FORCE: return &g_messageForceVars[MESSAGE_FORCE_VARS - 1];
        case IdKind::OFFICER: break;
    }
    return &g_messageOfficerVars[MESSAGE_OFFICER_SCRATCH];
}

// One property of an id. Returns true with *next set when the property chains on to another
// id (already stored in its chain variable); otherwise *value is the property's value.
bool ReadProperty(IdKind kind, uint32_t id, uint32_t code, MessagePrintText* text, IdKind* next, uint32_t* value)
{
    *value = 0;
    // A code that matches no branch ends the chain with the value 0. Name properties also read as
    // 0, as their result goes only into text, which may be null when just a number is wanted.
    switch (kind) {
        case IdKind::OFFICER:
            // Code 105 reads attribute 5. Code 124 is the first one past this range and is the
            // city chain below.
            if (code >= OFFICER_PROP_ATTRIBUTE && code < OFFICER_PROP_ATTRIBUTE + OFFICER_PROP_ATTRIBUTE_COUNT) {
                if (IsOfficerId(id)) *value = GetOfficerAttribute(id, code - OFFICER_PROP_ATTRIBUTE);
            } else if (code == OFFICER_PROP_CITY) {
                *ChainTarget(IdKind::CITY) = IsOfficerId(id) ? GetOfficerCity(id) : NO_CITY;
                *next = IdKind::CITY;
                // The none id is stored as well, so the chain variable does not keep a city from
                // an earlier chain. The next property byte is still consumed and then finds no
                // city.
                return true;
            } else if (code == OFFICER_PROP_FORCE) {
                *ChainTarget(IdKind::FORCE) = IsOfficerId(id) ? GetOfficerForce(id) : NO_FORCE;
                *next = IdKind::FORCE;
                return true;
            } else if (code == OFFICER_PROP_NAME) {
                if (text != nullptr) SetMessagePrintText(text, GetOfficerName(id));
            } else if (code == OFFICER_PROP_BLANK) {
                if (text != nullptr) SetMessagePrintText(text, GetBlankNameField());
            }
            return false;
        case IdKind::CITY:
            if (code >= CITY_PROP_VALUE && code < CITY_PROP_VALUE + CITY_PROP_VALUE_COUNT) {
                if (IsCityId(id)) *value = GetCityValue(id, code - CITY_PROP_VALUE);
            } else if (code == CITY_PROP_NAME || code == CITY_PROP_NAME_2) {
                if (text != nullptr) SetMessagePrintText(text, IsCityId(id) ? GetCityName(id) : "");
            } else if (code == CITY_PROP_OWNER) {
                *ChainTarget(IdKind::FORCE) = IsCityId(id) ? GetCityOwner(id) : NO_FORCE;
                *next = IdKind::FORCE;
                return true;
            }
            return false;
        case IdKind::FORCE:
            if (!IsForceId(id)) {
                // No record to read: the chains still store none and read on.
                if (code == FORCE_PROP_RULER) {
                    *ChainTarget(IdKind::OFFICER) = NO_OFFICER;
                    *next = IdKind::OFFICER;
                    return true;
                }
                // NO_OFFICER instead of 0, the same answer as for a valid force without an
                // advisor. It is not a chain, so the officer scratch slot keeps its old id.
                if (code == FORCE_PROP_ADVISOR) *value = NO_OFFICER;
                return false;
            }
            switch (code) {
                // Gold and food are given in whole hundreds, rounded down: 1250 reads as 12, and
                // less than 100 reads as 0.
                case FORCE_PROP_GOLD: *value = GetForceGold(id) / 100; break;
                case FORCE_PROP_FOOD: *value = GetForceFood(id) / 100; break;
                // A chain whatever id comes back, so the property byte that follows is consumed in
                // each case, unlike with the advisor below.
                case FORCE_PROP_RULER:
                    *ChainTarget(IdKind::OFFICER) = GetForceRuler(id);
                    *next = IdKind::OFFICER;
                    return true;
                case FORCE_PROP_FAME: *value = GetForceFame(id); break;
                case FORCE_PROP_CITIES: *value = ForceCityCount(id); break;
                case FORCE_PROP_ADVISOR: {
                    uint32_t advisor = GetForceAdvisor(id);
                    // Without an advisor the chain stops here and the officer scratch slot is not
                    // written, so it still holds the id of an earlier chain.
                    if (advisor == NO_OFFICER) {
                        *value = NO_OFFICER;
                        return false;
                    }
                    *ChainTarget(IdKind::OFFICER) = advisor;
                    *next = IdKind::OFFICER;
                    return true;
                }
                default: break;
            }
            return false;
    }
    return false;
}

// The three groups of variables lie one after another in the number range, so subtracting a
// group's first number gives the array index; variable 39 is the last force entry. For any other
// number the result is nullptr and *kind stays as it was.
uint32_t* IdVariable(uint32_t variable, IdKind* kind)
{
    if (variable >= MESSAGE_VAR_OFFICER && variable < MESSAGE_VAR_CITY) {
        *kind = IdKind::OFFICER;
        return &g_messageOfficerVars[variable - MESSAGE_VAR_OFFICER];
    }
    if (variable >= MESSAGE_VAR_CITY && variable < MESSAGE_VAR_FORCE) {
        *kind = IdKind::CITY;
        return &g_messageCityVars[variable - MESSAGE_VAR_CITY];
    }
    if (variable >= MESSAGE_VAR_FORCE && variable < MESSAGE_VAR_NUMBER) {
        *kind = IdKind::FORCE;
        return &g_messageForceVars[variable - MESSAGE_VAR_FORCE];
    }
    return nullptr;
}

// A built-in's officer, city or force argument: a 2 and a variable byte; the variable's id,
// none when the byte names no id variable.
uint32_t ReadIdArgument()
{
    // Skips the leading 2 without looking at it; only the variable byte counts.
    ReadMessageByte();
    int variable = ReadMessageByte();
    IdKind kind = IdKind::OFFICER;
    // A negative read means there was no byte left, which is treated like an unknown variable.
    uint32_t* slot = variable < 0 ? nullptr : IdVariable(static_cast<uint32_t>(variable), &kind);
    // The same none value serves officers, cities and forces, since the range tests in
    // EvaluateBuiltin reject it for each of them.
    return slot != nullptr ? *slot : NO_OFFICER;
}

uint32_t OfficerForce(uint32_t officer) { return IsOfficerId(officer) ? GetOfficerForce(officer) : NO_FORCE; }

uint32_t Flag(bool b) { return b ? 1 : 0; }

// Works on arguments that CallMessageBuiltin has already read; an argument that the layout lacks
// is 0. Id arguments are range-checked before they reach a query, so a none id gives 0.
// BUILTIN_ASK has no case here because it needs a text and is answered by the caller.
uint32_t EvaluateBuiltin(uint32_t code, const uint32_t* args)
{
    uint32_t a = args[0];
    uint32_t b = args[1];
    switch (code) {
        case BUILTIN_CHANCE: return Flag(RollChance(a));
        case BUILTIN_RANDOM: return RandomBelow(a);
        case BUILTIN_COMPATIBILITY: return IsOfficerId(a) && IsOfficerId(b) ? GetCompatibilityDistance(b, a) : 0;
        case BUILTIN_PARENT_CHILD: return Flag(IsOfficerId(a) && IsOfficerId(b) && AreParentAndChild(a, b));
        case BUILTIN_SIBLINGS: return Flag(IsOfficerId(a) && IsOfficerId(b) && AreSiblings(a, b));
        case BUILTIN_KINSMEN: return Flag(IsOfficerId(a) && IsOfficerId(b) && AreKinsmen(a, b));
        case BUILTIN_FORCE_SOLDIERS: {
            uint32_t force = OfficerForce(a);
            // In whole thousands, rounded down: 23700 soldiers read as 23.
            return IsForceId(force) ? GetForceSoldiers(force) / 1000 : 0;
        }
        case BUILTIN_ARCH_ENEMY: {
            uint32_t fa = OfficerForce(a);
            uint32_t fb = OfficerForce(b);
            // Looks in one direction only: whether the first officer's force has the second's as
            // its arch enemy.
            return Flag(IsForceId(fa) && IsForceId(fb) && GetForceArchEnemy(fa) == fb);
        }
        case BUILTIN_HOSTILITY: {
            uint32_t fa = OfficerForce(a);
            uint32_t fb = OfficerForce(b);
            return IsForceId(fa) && IsForceId(fb) ? GetForceHostility(fa, fb) : 0;
        }
        case BUILTIN_ALLIED: {
            uint32_t fa = OfficerForce(a);
            uint32_t fb = OfficerForce(b);
            return Flag(IsForceId(fa) && IsForceId(fb) && AreForcesAllied(fa, fb));
        }
        // Both war strengths are in whole hundreds, rounded down: 4560 reads as 45.
        case BUILTIN_WAR_FIRST: return ScriptWarStrength(0) / 100;
        case BUILTIN_WAR_SECOND: return ScriptWarStrength(1) / 100;
        case BUILTIN_PERSON: return FindOfficerByPersonId(a);
        case BUILTIN_CONNECTED: return Flag(IsCityId(a) && IsCityId(b) && AreCitiesConnectedInForce(b, a));
        case BUILTIN_PLAYER_FORCE: return Flag(IsForceId(a) && IsPlayerForce(a));
        // Flags and items count from 0, unlike ids, so the count itself is already out of range.
        case BUILTIN_EVENT_FLAG: return Flag(a < EVENT_FLAG_COUNT && TestEventFlag(a));
        case BUILTIN_OWNS_ITEM: return Flag(IsOfficerId(a) && b < ITEM_COUNT && IsItemOwnedBy(a, b));
        // The first officer variable goes into the draw too, so the same argument can give another
        // result when a different officer stands there.
        case BUILTIN_MONTH_DRAW: return DateSeededRandom(a, g_messageOfficerVars[0], NO_OFFICER);
        case BUILTIN_PLANTED_AGENT: return Flag(IsOfficerId(a) && IsOfficerPlantedAgent(a));
        case BUILTIN_ADJACENT: return Flag(IsCityId(a) && IsCityId(b) && AreCitiesAdjacent(a, b));
        default: return 0;
    }
}

// Positions from scripts are relative to the game area; the centring value passes unchanged.
uint32_t GameAreaX(uint32_t x) { return x == CENTRED ? x : x + static_cast<uint32_t>(g_gameAreaRect.pos.x); }
// The cast works for a negative area position as well, because unsigned addition wraps: 100 with
// an offset of -20 gives 80.
uint32_t GameAreaY(uint32_t y) { return y == CENTRED ? y : y + static_cast<uint32_t>(g_gameAreaRect.pos.y); }

// Slot numbers come from script expressions, so they are checked here before they index the array.
PanelWindow** Slot(uint32_t slot) { return slot < MESSAGE_WINDOW_SLOTS ? &g_messageWindowSlots[slot] : nullptr; }

void CloseSlot(uint32_t slot)
{
    PanelWindow** window = Slot(slot);
    if (window == nullptr || *window == nullptr) return;
    // Close also frees the window, so the slot has to be emptied right after it, or a later action
    // would use a dead pointer.
    Presenter().Close(*window);
    *window = nullptr;
}

// A slot that is opened again first closes what it held, so no window is lost; it closes before
// the new window opens, because pop-up windows close in the reverse order of opening.
template <typename Open>
void FillSlot(uint32_t slot, Open open)
{
    // The new window comes as a callable and not as a finished window; otherwise it would already
    // be open before this close.
    CloseSlot(slot);
    if (PanelWindow** target = Slot(slot)) *target = open();
}

// Text and numbers are kept apart, so the text takes up no index: for "meee" the three numbers
// land in values[0] to values[2].
struct ActionOperands {
    const char* text = "";
    uint32_t values[4] = {};
};

}  // namespace

// The string decides how many bytes a call consumes, so it must match what the script holds, or
// everything after the call is read out of step. An empty string is a known built-in without
// arguments. CallMessageBuiltin reads at most two letters.
const char* GetMessageBuiltinArgs(uint32_t code)
{
    switch (code) {
        case BUILTIN_CHANCE:
        case BUILTIN_RANDOM:
        case BUILTIN_PERSON:
        case BUILTIN_EVENT_FLAG:
        case BUILTIN_MONTH_DRAW: return "e";
        case BUILTIN_COMPATIBILITY:
        case BUILTIN_PARENT_CHILD:
        case BUILTIN_SIBLINGS:
        case BUILTIN_KINSMEN:
        case BUILTIN_ARCH_ENEMY:
        case BUILTIN_HOSTILITY:
        case BUILTIN_ALLIED: return "oo";
        case BUILTIN_FORCE_SOLDIERS:
        case BUILTIN_PLANTED_AGENT: return "o";
        case BUILTIN_WAR_FIRST:
        case BUILTIN_WAR_SECOND: return "";
        case BUILTIN_ASK: return "m";
        case BUILTIN_CONNECTED:
        case BUILTIN_ADJACENT: return "cc";
        case BUILTIN_PLAYER_FORCE: return "f";
        case BUILTIN_OWNS_ITEM: return "oe";
        default: return nullptr;
    }
}

// A new action needs a layout here as well as a case in ExecuteMessageAction; without the layout
// it is dropped before its case is reached. At most four numbers and one text are kept.
const char* GetMessageActionOperands(uint32_t subOp)
{
    switch (subOp) {
        case ACTION_MUSIC:
        case ACTION_PAUSE:
        case ACTION_CLEAR_TEXT:
        case ACTION_CLOSE_WINDOW:
        case ACTION_SET_FLAG:
        case ACTION_SHOW_PICTURE:
        case ACTION_SHOW_ITEM: return "e";
        case ACTION_RESTORE_MUSIC:
        case ACTION_CLOSE_PICTURE:
        case ACTION_CLOSE_ITEM: return "";
        case ACTION_NOTICE:
        case ACTION_CONFIRM: return "m";
        case ACTION_SAY_AT: return "meee";
        case ACTION_SAY: return "me";
        case ACTION_OPEN_SPEECH: return "ee";
        case ACTION_OPEN_SPEECH_AT: return "eeee";
        case ACTION_SPEAK: return "me";
        case ACTION_NOTICE_AT: return "me";
        default: return nullptr;
    }
}

// Follows the chain until a property gives a value. An officer variable followed by 125, 102 and
// 200 goes to the officer's force, to its ruler and to the ruler's name: text receives the name
// and the result is 0.
uint32_t ReadMessageIdVariable(uint32_t variable, MessagePrintText* text)
{
    IdKind kind = IdKind::OFFICER;
    uint32_t* slot = IdVariable(variable, &kind);
    if (slot == nullptr) return 0;
    uint32_t id = *slot;
    // Each step of a chain reads one more byte, so a chain ends within the loaded block.
    while (!g_messageEngine.endFlag) {
        int code = PeekMessageByte();
        // A byte below 32 is no property; it stays unread for the caller, and the variable gives
        // its plain id.
        if (code < 32) return id;
        g_messageEngine.readPosition++;
        IdKind next = kind;
        uint32_t value = 0;
        if (!ReadProperty(kind, id, static_cast<uint32_t>(code), text, &next, &value)) return value;
        kind = next;
        // ReadProperty has just stored the id there, so the loop and later script text see the
        // same one.
        id = *ChainTarget(kind);
    }
    // The end flag was set before the chain came to a value.
    return 0;
}

uint32_t CallMessageBuiltin(uint32_t code)
{
    const char* layout = GetMessageBuiltinArgs(code);
    if (layout == nullptr) return 0;
    // Handled ahead of the argument loop, because its operand is a message to format and not a
    // number.
    if (code == BUILTIN_ASK) return Flag(Presenter().Ask(FormatNestedMessage()));
    uint32_t args[2] = {};
    for (uint32_t i = 0; layout[i] != '\0' && i < 2; ++i) {
        // Officer, city and force arguments are coded alike, so one reader serves all three
        // letters.
        args[i] = layout[i] == 'e' ? EvaluateMessageExpression(nullptr) : ReadIdArgument();
    }
    return EvaluateBuiltin(code, args);
}

uint32_t GetMessageSystemValue(uint32_t code)
{
    switch (code) {
        case SYSTEM_SCENARIO: return GetScenarioNumber();
        case SYSTEM_YEAR: return GetYear();
        case SYSTEM_SEASON: return GetSeason();
        case SYSTEM_MONTH: return GetMonth();
        default: return 0;
    }
}

void ExecuteMessageAction()
{
    int subOp = ReadMessageByte();
    if (subOp < 0) return;
    const char* layout = GetMessageActionOperands(static_cast<uint32_t>(subOp));
    // The operand length of an unknown action is not known, so nothing is skipped for it.
    if (layout == nullptr) return;
    ActionOperands ops;
    uint32_t count = 0;
    // All operands are read before anything is done, so the read position is past the action even
    // when it is then ignored, for instance for a bad slot number.
    for (const char* p = layout; *p != '\0'; ++p) {
        if (*p == 'm') {
            ops.text = FormatNestedMessage();
        } else if (count < 4) {
            ops.values[count++] = EvaluateMessageExpression(nullptr);
        }
    }
    // Restoring the music is let through even then, so that a saved track does not stay pending.
    if (g_messageEngine.endFlag && subOp != ACTION_RESTORE_MUSIC) return;  // operands ran off the block
    const uint32_t* v = ops.values;
    switch (static_cast<uint32_t>(subOp)) {
        case ACTION_MUSIC:
            // Only the first change is remembered: if track 3 plays and a script starts 7 and then
            // 9, the restore goes back to 3.
            if (g_scriptSavedMusic == SCRIPT_NO_MUSIC) g_scriptSavedMusic = g_musicPlayer.currentMusic;
            PlayMusic(v[0]);
            break;
        case ACTION_RESTORE_MUSIC:
            PlayMusic(g_scriptSavedMusic);
            // Clearing the marker lets the next music action save the current track afresh.
            g_scriptSavedMusic = SCRIPT_NO_MUSIC;
            break;
        // Cut before the cast, so the value fits an int: a pause of 5000 becomes 1000.
        case ACTION_PAUSE: WaitMessagePause(static_cast<int>(std::min(v[0], MAX_SCRIPT_PAUSE))); break;
        case ACTION_NOTICE: Presenter().Notice(ops.text, CENTRED); break;
        case ACTION_CONFIRM: Presenter().Confirm(ops.text); break;
        case ACTION_SAY_AT: Presenter().SayAt(GameAreaX(v[0]), GameAreaY(v[1]), v[2], ops.text); break;
        case ACTION_SAY: Presenter().Say(v[0], ops.text); break;
        case ACTION_CLEAR_TEXT:
            if (PanelWindow** w = Slot(v[0]); w != nullptr && *w != nullptr) Presenter().ClearText(*w);
            break;
        case ACTION_OPEN_SPEECH:
            if (Slot(v[0]) != nullptr) FillSlot(v[0], [&] { return Presenter().OpenSpeech(CENTRED, CENTRED, v[1]); });
            break;
        case ACTION_OPEN_SPEECH_AT:
            if (Slot(v[0]) != nullptr)
                FillSlot(v[0], [&] { return Presenter().OpenSpeech(GameAreaX(v[1]), GameAreaY(v[2]), v[3]); });
            break;
        case ACTION_SPEAK:
            if (PanelWindow** w = Slot(v[0]); w != nullptr && *w != nullptr) Presenter().Speak(*w, ops.text);
            break;
        case ACTION_CLOSE_WINDOW: CloseSlot(v[0]); break;
        case ACTION_SET_FLAG:
            if (v[0] < EVENT_FLAG_COUNT) SetEventFlag(v[0]);
            break;
        case ACTION_SHOW_PICTURE: FillSlot(EVENT_PICTURE_SLOT, [&] { return Presenter().OpenPicture(v[0]); }); break;
        case ACTION_CLOSE_PICTURE: CloseSlot(EVENT_PICTURE_SLOT); break;
        case ACTION_NOTICE_AT: Presenter().Notice(ops.text, GameAreaY(v[0])); break;
        case ACTION_SHOW_ITEM: {
            // Centred on the whole screen, so the game area's offset is not added as it is for
            // script positions.
            const int32_t x = CentredWindowStart(ITEM_WINDOW_SIZE, g_screenRect.size.x);
            const int32_t y = CentredWindowStart(ITEM_WINDOW_SIZE, g_screenRect.size.y);
            FillSlot(ITEM_PICTURE_SLOT, [&] { return Presenter().OpenItem(x, y, v[0]); });
            break;
        }
        case ACTION_CLOSE_ITEM: CloseSlot(ITEM_PICTURE_SLOT); break;
        default: break;
    }
}

// Leaves open slots alone. Reset the vocabulary before switching, so that each window is closed by
// the presenter that opened it.
void SetScriptPresenter(ScriptPresenter* presenter) { g_scriptPresenter = presenter; }

// Drops the remembered track without playing it, unlike ACTION_RESTORE_MUSIC. The windows are
// closed through the current presenter, which must therefore still exist.
void ResetScriptVocab()
{
    for (uint32_t slot = 0; slot < MESSAGE_WINDOW_SLOTS; ++slot) CloseSlot(slot);
    g_scriptSavedMusic = SCRIPT_NO_MUSIC;
}

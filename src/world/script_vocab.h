// The game's vocabulary of the message scripts: properties of officer, city and force
// variables, built-in functions, system values and the actions of statement 'F'.
//
// None ids and ids out of range read as 0 (or an empty text) and write nothing; window slots
// outside 0..3, closing an empty slot and using a closed slot are ignored.
#pragma once

#include <cstdint>

#include "world/messages.h"

class PanelWindow;

inline constexpr uint32_t MESSAGE_WINDOW_SLOTS = 4;
inline constexpr uint32_t SCRIPT_NO_MUSIC = 0xFFFF;

extern PanelWindow* g_messageWindowSlots[MESSAGE_WINDOW_SLOTS];
extern uint32_t g_scriptSavedMusic;  // music before a script first changed it

// Property codes (bytes of 32 or more after an officer, city or force variable).
inline constexpr uint32_t OFFICER_PROP_ATTRIBUTE = 100;  // 100 + attribute index 0..23
inline constexpr uint32_t OFFICER_PROP_ATTRIBUTE_COUNT = 24;
inline constexpr uint32_t OFFICER_PROP_CITY = 124;  // chain into city variable 29
inline constexpr uint32_t OFFICER_PROP_FORCE = 125;  // chain into force variable 39
inline constexpr uint32_t OFFICER_PROP_NAME = 200;
inline constexpr uint32_t OFFICER_PROP_BLANK = 201;
inline constexpr uint32_t CITY_PROP_VALUE = 100;  // 100 + city value index 0..13
inline constexpr uint32_t CITY_PROP_VALUE_COUNT = 14;
inline constexpr uint32_t CITY_PROP_NAME = 200;
inline constexpr uint32_t CITY_PROP_NAME_2 = 201;
inline constexpr uint32_t CITY_PROP_OWNER = 202;  // chain into force variable 39
inline constexpr uint32_t FORCE_PROP_GOLD = 100;
inline constexpr uint32_t FORCE_PROP_FOOD = 101;
inline constexpr uint32_t FORCE_PROP_RULER = 102;  // chain into the officer scratch slot
inline constexpr uint32_t FORCE_PROP_FAME = 103;
inline constexpr uint32_t FORCE_PROP_CITIES = 104;
inline constexpr uint32_t FORCE_PROP_ADVISOR = 105;  // chain; 0xFFFF and no further byte when none

// Built-ins (variable bytes 100..199) and system values (200..249).
inline constexpr uint32_t BUILTIN_CHANCE = 100;
inline constexpr uint32_t BUILTIN_RANDOM = 101;
inline constexpr uint32_t BUILTIN_COMPATIBILITY = 102;
inline constexpr uint32_t BUILTIN_PARENT_CHILD = 103;
inline constexpr uint32_t BUILTIN_SIBLINGS = 104;
inline constexpr uint32_t BUILTIN_KINSMEN = 105;
inline constexpr uint32_t BUILTIN_FORCE_SOLDIERS = 106;
inline constexpr uint32_t BUILTIN_ARCH_ENEMY = 107;
inline constexpr uint32_t BUILTIN_HOSTILITY = 108;
inline constexpr uint32_t BUILTIN_ALLIED = 109;
inline constexpr uint32_t BUILTIN_WAR_FIRST = 110;
inline constexpr uint32_t BUILTIN_WAR_SECOND = 111;
inline constexpr uint32_t BUILTIN_PERSON = 112;
inline constexpr uint32_t BUILTIN_ASK = 113;
inline constexpr uint32_t BUILTIN_CONNECTED = 114;
inline constexpr uint32_t BUILTIN_PLAYER_FORCE = 115;
inline constexpr uint32_t BUILTIN_EVENT_FLAG = 116;
inline constexpr uint32_t BUILTIN_OWNS_ITEM = 117;
inline constexpr uint32_t BUILTIN_MONTH_DRAW = 118;
inline constexpr uint32_t BUILTIN_PLANTED_AGENT = 119;
inline constexpr uint32_t BUILTIN_ADJACENT = 120;
inline constexpr uint32_t SYSTEM_SCENARIO = 200;
inline constexpr uint32_t SYSTEM_YEAR = 201;
inline constexpr uint32_t SYSTEM_SEASON = 202;
inline constexpr uint32_t SYSTEM_MONTH = 203;

// Action sub-operations of statement 'F'.
inline constexpr uint32_t ACTION_MUSIC = 1;
inline constexpr uint32_t ACTION_RESTORE_MUSIC = 2;
inline constexpr uint32_t ACTION_PAUSE = 4;
inline constexpr uint32_t ACTION_NOTICE = 5;
inline constexpr uint32_t ACTION_CONFIRM = 6;
inline constexpr uint32_t ACTION_SAY_AT = 22;
inline constexpr uint32_t ACTION_SAY = 23;
inline constexpr uint32_t ACTION_CLEAR_TEXT = 24;
inline constexpr uint32_t ACTION_OPEN_SPEECH = 25;
inline constexpr uint32_t ACTION_OPEN_SPEECH_AT = 26;
inline constexpr uint32_t ACTION_SPEAK = 27;
inline constexpr uint32_t ACTION_CLOSE_WINDOW = 28;
inline constexpr uint32_t ACTION_SET_FLAG = 29;
inline constexpr uint32_t ACTION_SHOW_PICTURE = 30;
inline constexpr uint32_t ACTION_CLOSE_PICTURE = 31;
inline constexpr uint32_t ACTION_NOTICE_AT = 32;
inline constexpr uint32_t ACTION_SHOW_ITEM = 33;
inline constexpr uint32_t ACTION_CLOSE_ITEM = 34;

// Operand layouts, one letter per operand in byte-code order: 'e' an expression, 'o', 'c', 'f'
// an officer, city or force argument (a 2 and a variable byte), 'm' a message number (u16).
// nullptr for an unknown built-in (it reads nothing) or sub-operation (it does nothing).
const char* GetMessageBuiltinArgs(uint32_t code);
const char* GetMessageActionOperands(uint32_t subOp);

// Reads an officer, city or force variable (bytes 1..39) with its property chain.
uint32_t ReadMessageIdVariable(uint32_t variable, MessagePrintText* text);
uint32_t CallMessageBuiltin(uint32_t code);
uint32_t GetMessageSystemValue(uint32_t code);
void ExecuteMessageAction();

// Forgets the remembered music and drops the window slots (closing what is open).
void ResetScriptVocab();

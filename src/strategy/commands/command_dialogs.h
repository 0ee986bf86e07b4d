#pragma once
// What the person's halves of the commands share: the columns of their choosers, the texts of
// the message file they show, the run of a command form, and the call of a command's scene.

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/support.h"
#include "strategy/command_form.h"
#include "world/ids.h"

// City chooser columns: ruler, governor, soldiers, loyalty, agriculture, flood control,
// commerce, defence, officers.
inline constexpr u32 CITY_COMMAND_COLUMNS = 0x0FD6;
// The city chooser's column of the neighbouring city, which the plots add and sort by.
inline constexpr u32 CITY_NEIGHBOUR_COLUMN = 15;
// Officer chooser columns by their titles.
inline constexpr u32 OFFICER_COLUMN_LOCATION = 2;
inline constexpr u32 OFFICER_COLUMN_STAMINA = 4;
inline constexpr u32 OFFICER_COLUMN_WAR = 6;
inline constexpr u32 OFFICER_COLUMN_INTELLIGENCE = 7;
inline constexpr u32 OFFICER_COLUMN_POLITICS = 8;
inline constexpr u32 OFFICER_COLUMN_CHARISMA = 9;
inline constexpr u32 OFFICER_COLUMN_LOYALTY = 10;
inline constexpr u32 OFFICER_COLUMN_FAME = 13;
inline constexpr u32 OFFICER_COLUMN_TITLE = 19;
inline constexpr u32 OFFICER_COLUMN_DUTIES = 20;
inline constexpr u32 OFFICER_COLUMN_PROMOTION = 21;
inline constexpr u32 OFFICER_COLUMN_ITEMS = 22;
inline constexpr u32 Column(u32 column) { return 1u << column; }
// The executors' columns: stamina, the four abilities and the duties.
inline constexpr u32 EXECUTOR_COLUMNS = Column(OFFICER_COLUMN_STAMINA) | Column(OFFICER_COLUMN_WAR) |
                                        Column(OFFICER_COLUMN_INTELLIGENCE) | Column(OFFICER_COLUMN_POLITICS) |
                                        Column(OFFICER_COLUMN_CHARISMA) | Column(OFFICER_COLUMN_DUTIES);
// The four abilities and loyalty.
inline constexpr u32 ABILITY_COLUMNS = Column(OFFICER_COLUMN_WAR) | Column(OFFICER_COLUMN_INTELLIGENCE) |
                                       Column(OFFICER_COLUMN_POLITICS) | Column(OFFICER_COLUMN_CHARISMA) |
                                       Column(OFFICER_COLUMN_LOYALTY);

// Message `number` with the officers, cities, numbers and texts as its variables 1.., copied out
// of the shared buffer so that it outlives the next message.
std::string CommandText(u32 number, std::initializer_list<u32> officers = {}, std::initializer_list<u32> cities = {},
                        std::initializer_list<u32> numbers = {}, std::initializer_list<const char*> texts = {});

// A refusal told in a timed box with the failure sound; returns 0 for the command's result.
u32 RefuseCommand(u32 number);
// Whether the force may give one more command this month (told when not).
bool HasCommandPoint(u32 force);

// The force's cities that pass `keep` (NO_CITY-terminated, room for 48); their count.
u32 ListForceCitiesWhere(u32 force, u32* out, const std::function<bool(u32 city)>& keep);
// The ids before the end mark.
u32 CountIds(const u32* ids, u32 end);

// Chooser answers: the city, or NO_CITY when cancelled; the officer, or NO_OFFICER.
u32 ChooseCommandCity(u32* cities, u32 titleMessage);
u32 ChooseCommandOfficer(u32* officers, u32 columns, u32 sortColumn, const std::string& title);
// The same, titled by message `titleMessage`.
u32 ChooseCommandOfficer(u32* officers, u32 columns, u32 sortColumn, u32 titleMessage);

// A command's own menu, beside where its form opens; NO_EVENT_ID when cancelled.
u32 CommandMenu(u32 count, const char* const* entries);

// Drives a form to its end: `step` runs the chooser of a step and answers whether a choice was
// made; `confirm` writes the choices and the remark shown for confirmation. True when the
// person confirmed. The texts given to the form are kept here until the next form.
bool RunCommandForm(CommandFormId id, u32 speaker, const std::function<bool(u32 step)>& step,
                    const std::function<void(CommandForm* form)>& confirm);
// The captions "黄金" and "军粮" beside the third and fourth choice lines, for confirmations that
// end with what the force's gold and food come to.
const FormCaptions* GoldAndFoodCaptions();
// Keeps the confirmation's texts for the form.
void SetFormTexts(CommandForm* form, std::string choices, std::string remark);

// A command's scene with the officers taking part (NO_OFFICER where none).
void ShowCommandScene(u32 scene, u32 first, u32 second = NO_OFFICER);

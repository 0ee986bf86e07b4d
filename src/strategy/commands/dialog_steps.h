#pragma once
// The small steps the envoys', plotters' and missions' dialogs share: a message formatted and
// kept, a refusal told, a command form driven to its end, and the choosers' answers.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "flow/event_presentation.h"
#include "screens/command_scenes.h"
#include "strategy/command_form.h"
#include "strategy/officer_list.h"
#include "world/ids.h"
#include "world/messages.h"

namespace dialog_steps {

// Message `number` with officer, city, number and text variables 1.., copied out of the shared
// buffer.
inline std::string Text(u32 number, std::initializer_list<u32> officers = {}, std::initializer_list<u32> cities = {},
                        std::initializer_list<u32> numbers = {}, std::initializer_list<const char*> texts = {})
{
    const std::vector<u32> o(officers), c(cities), n(numbers);
    const std::vector<const char*> t(texts);
    return FormatMessageWithArgs(number, o, c, {}, t, n);
}

inline u32 Refuse(u32 number)
{
    EventNotice(number, Text(number).c_str(), EVENT_FAILURE_SOUND);
    return 0;
}

// Runs the form: `step` runs a step's chooser and says whether a choice was made; `confirm`
// fills the confirmation's texts. True when the person confirmed.
inline bool RunForm(CommandFormId id, u32 speaker, const std::function<bool(u32 step)>& step,
                    const std::function<void(CommandForm* form)>& confirm)
{
    CommandForm* form = GetCommandForm(id);
    form->speaker = static_cast<i32>(speaker);
    u32 s = StepCommandForm(form, 0, FORM_EVENT_START);
    while (s != FORM_RESULT_DONE && s != FORM_RESULT_CANCELLED) {
        if (s == FORM_SHOW_CONFIRMATION) {
            confirm(form);
            s = StepCommandForm(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT);
        } else if (s < form->stepCount) {
            s = StepCommandForm(form, s, step(s) ? FORM_EVENT_NEXT : FORM_EVENT_BACK);
        } else {
            return false;
        }
    }
    return s == FORM_RESULT_DONE;
}

inline u32 PickOfficer(u32* officers, u32 columns, u32 sortColumn, u32 titleMessage)
{
    const std::string title = Text(titleMessage);
    const u32 officer = SelectOneOfficer(officers, columns, 0, sortColumn, title.c_str());
    return officer == OFFICER_LIST_END ? NO_OFFICER : officer;
}

// Officer chooser columns by their index.
inline constexpr u32 COLUMN_STAMINA = 4;
inline constexpr u32 COLUMN_WAR = 6;
inline constexpr u32 COLUMN_INTELLIGENCE = 7;
inline constexpr u32 COLUMN_POLITICS = 8;
inline constexpr u32 COLUMN_CHARISMA = 9;
inline constexpr u32 COLUMN_LOYALTY = 10;
inline constexpr u32 COLUMN_DUTIES = 20;
inline constexpr u32 Column(u32 column) { return 1u << column; }
inline constexpr u32 EXECUTOR_COLUMNS = Column(COLUMN_STAMINA) | Column(COLUMN_WAR) | Column(COLUMN_INTELLIGENCE) |
                                        Column(COLUMN_POLITICS) | Column(COLUMN_CHARISMA) | Column(COLUMN_DUTIES);
inline constexpr u32 ABILITY_COLUMNS = Column(COLUMN_WAR) | Column(COLUMN_INTELLIGENCE) | Column(COLUMN_POLITICS) |
                                       Column(COLUMN_CHARISMA) | Column(COLUMN_LOYALTY);
// City chooser columns: ruler, governor, soldiers, loyalty, agriculture, flood control,
// commerce, defence, officers; with the neighbouring column for the plots.
inline constexpr u32 CITY_COLUMNS = 0x0FD6;
inline constexpr u32 CITY_NEIGHBOUR_COLUMN = 15;

// The command's scene with its officers; a click ends it, the outcome is told afterwards anyway.
inline void PlayScene(u32 scene, std::initializer_list<u32> officers) { PlayCommandScene(scene, 1, officers); }

}  // namespace dialog_steps

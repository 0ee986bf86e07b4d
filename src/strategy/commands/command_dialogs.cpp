// The pieces the commands' dialogs share.

#include "strategy/commands/command_dialogs.h"

#include <span>

#include "flow/event_presentation.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "screens/command_scenes.h"
#include "strategy/city_list.h"
#include "strategy/officer_list.h"
#include "toolkit/popup_menu.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/ids.h"
#include "world/messages.h"

namespace {

// Supplies the shared pieces of the commands' dialogs: message texts, filtered city lists, titled
// choosers and the loop that drives a form from its first step to a result. RunCommandForm calls
// back for each step and for the confirmation, where the callback can use SetFormTexts to hand
// over its texts. These two strings own that text while the form holds bare pointers into them, so
// one form's texts last until the next call replaces them.
std::string g_formChoices;
std::string g_formRemark;

}  // namespace

std::string CommandText(u32 number, std::initializer_list<u32> officers, std::initializer_list<u32> cities,
                        std::initializer_list<u32> numbers, std::initializer_list<const char*> texts)
{
    // The spans copy nothing. The lists' elements live until the caller's full expression ends,
    // which covers the formatting call, and the result is a string of its own.
    const auto span = [](auto list) { return std::span(list.begin(), list.size()); };
    return FormatMessageWithArgs(number, span(officers), span(cities), {}, span(texts), span(numbers));
}

u32 RefuseCommand(u32 number)
{
    // The temporary string lives until the end of this statement, so its pointer is valid only
    // during the call.
    EventNotice(number, CommandText(number).c_str(), EVENT_FAILURE_SOUND);
    return 0;
}

u32 ListForceCitiesWhere(u32 force, u32* out, const std::function<bool(u32 city)>& keep)
{
    u32 n = 0;
    for (u32 city : ForceCityChain(force)) {
        if (keep(city)) {
            out[n++] = city;
        }
    }
    // Written even when no city passes, so the list is always terminated; out needs one place more
    // than the cities kept.
    out[n] = NO_CITY;
    return n;
}

u32 CountIds(const u32* ids, u32 end)
{
    u32 n = 0;
    // The end mark must be present, as nothing else stops the loop.
    while (ids[n] != end) {
        ++n;
    }
    return n;
}

bool HasCommandPoint(u32 force) { return CheckForceCommandPoints(force); }

u32 ChooseCommandCity(u32* cities, u32 titleMessage)
{
    const std::string title = CommandText(titleMessage);
    return SelectOneCity(cities, CITY_COMMAND_COLUMNS, 0, title.c_str());
}

u32 ChooseCommandOfficer(u32* officers, u32 columns, u32 sortColumn, const std::string& title)
{
    const u32 officer = SelectOneOfficer(officers, columns, 0, sortColumn, title.c_str());
    return officer == NO_OFFICER ? NO_OFFICER : officer;
}

u32 ChooseCommandOfficer(u32* officers, u32 columns, u32 sortColumn, u32 titleMessage)
{
    return ChooseCommandOfficer(officers, columns, sortColumn, CommandText(titleMessage));
}

u32 CommandMenu(u32 count, const char* const* entries)
{
    return ShowMenuAt(static_cast<u32>(g_gameAreaRect.pos.x + 336), static_cast<u32>(g_gameAreaRect.pos.y + 200), count,
                      entries, 1, count, 0);
}

const FormCaptions* GoldAndFoodCaptions()
{
    // Both objects are static because the caller keeps a pointer to them after the return.
    static const FormCaption items[] = {{{96, 92}, "黄金"_gbk}, {{88, 120}, "军粮"_gbk}};
    static const FormCaptions captions{{{168, 88}, {88, 52}}, 2, items};
    return &captions;
}

void SetFormTexts(CommandForm* form, std::string choices, std::string remark)
{
    // The strings are stored before their pointers are taken, since assigning can move or free the
    // old text. An empty remark is passed as nullptr, not as an empty string.
    g_formChoices = std::move(choices);
    g_formRemark = std::move(remark);
    form->choiceText = g_formChoices.c_str();
    form->remarkText = g_formRemark.empty() ? nullptr : g_formRemark.c_str();
}

bool RunCommandForm(CommandFormId id, u32 speaker, const std::function<bool(u32 step)>& step,
                    const std::function<void(CommandForm* form)>& confirm)
{
    CommandForm* form = GetCommandForm(id);
    form->speaker = static_cast<i32>(speaker);
    u32 s = StepCommandForm(form, 0, FORM_EVENT_START);
    while (s != FORM_RESULT_DONE && s != FORM_RESULT_CANCELLED) {
        // The confirmation is tested before the step count, because it is a state of its own and
        // not a chooser. confirm runs before the form moves on, so the texts are in place by then.
        if (s == FORM_SHOW_CONFIRMATION) {
            confirm(form);
            s = StepCommandForm(form, FORM_SHOW_CONFIRMATION, FORM_EVENT_NEXT);
        } else if (s < form->stepCount) {
            // A chooser without a choice sends the form back; StepCommandForm decides which state
            // follows.
            s = StepCommandForm(form, s, step(s) ? FORM_EVENT_NEXT : FORM_EVENT_BACK);
        } else {
            // A state that is neither a step nor a result ends the run as not confirmed, where
            // looping on would never finish.
            return false;
        }
    }
    return s == FORM_RESULT_DONE;
}

void ShowCommandScene(u32 scene, u32 first, u32 second)
{
    // A click ends a command's scene: the outcome is told afterwards anyway.
    PlayCommandScene(scene, 1, {first, second});
}

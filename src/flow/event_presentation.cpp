/*
 * Routes what an event shows, asks or plays through one replaceable presenter. The free functions
 * forward to g_eventPresenter, which starts as the game's own windows and can be swapped, so the
 * events themselves never name a window or a player. The game's presenter keeps state between
 * calls: one speech window that takes further lines, and two conversation windows with their
 * present speakers. A speech therefore runs open, lines, close, and a conversation runs any number
 * of lines and then its end. Scripts bypass the presenter and go straight to the message engine.
 */
#include "flow/event_presentation.h"

#include <span>
#include <vector>

#include "flow/startup.h"
#include "platform/input.h"
#include "platform/music.h"
#include "screens/faces.h"
#include "strategy/entry_points.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "world/messages.h"

namespace {

inline constexpr u32 MENU_NOT_CANCELLABLE = 0;
inline constexpr u32 MENU_MOST_ROWS = 10;
inline constexpr u32 CHOOSER_COLUMNS = 1984;
inline constexpr u32 CHOOSER_FLAGS = 1;
inline constexpr u32 CHOOSER_SORT_KEY = 10;

// The game's own dialogs, face windows and pictures.
class GameWindows final : public EventPresenter {
public:
    void Notice(u32, const char* text, u32 sound, u32 tenths, bool confirm) override
    {
        // The confirmed box takes no duration, so tenths has no effect when confirm is set.
        if (confirm) {
            ShowMessageWithOk(text, sound, MESSAGE_BOX_CENTRED);
        } else {
            ShowMessageTimed(text, sound, tenths, MESSAGE_BOX_CENTRED);
        }
    }
    bool Ask(u32, const char* text) override { return AskYesNo(text) != 0; }
    u32 Menu(u32 count, const char* const* entries) override
    {
        return ShowMenuAt(MENU_CENTRED, MENU_CENTRED, count, entries, MENU_NOT_CANCELLABLE, MENU_MOST_ROWS, 0);
    }
    void Say(u32 officer, u32, const char* text) override { OfficerSays(officer, text); }
    void OpenSpeech(u32 officer, u32, const char* text) override
    {
        // All speeches share one window, so one that is still open is closed before the next
        // speaker takes it over.
        CloseSpeech();
        OpenOfficerSpeechCentred(&speech_, officer, text, FACE_ON_LEFT);
    }
    void SpeechLine(u32, const char* text) override
    {
        // A line that comes when no speech is open is dropped; the call names no officer, so a
        // window could not be opened for it here.
        if ((speech_.flags & WINDOW_OPEN) != 0) {
            ReplaceSpeechText(&speech_, text);
        }
    }
    void CloseSpeech() override { speech_.Close(); }
    void SayAt(u32 position, u32 officer, u32, const char* text) override
    {
        // Any position other than the upper left counts as the lower right, which keeps the index
        // within the two windows.
        u32 at = position == SPEAKER_UPPER_LEFT ? 0 : 1;
        PanelWindow& window = talk_[at];
        if ((window.flags & WINDOW_OPEN) != 0) {
            // A window already open is reused. A new speaker replaces face and text together,
            // while the same speaker gets new text alone, and with null text his last line stays.
            if (talkers_[at] != officer) {
                ReplaceSpeaker(&window, officer, text);
                talkers_[at] = officer;
            } else if (text != nullptr) {
                ReplaceSpeechText(&window, text);
            }
            return;
        }
        const Point& corner = g_speakerPositions[at];
        OpenOfficerSpeech(&window, static_cast<u32>(corner.x), static_cast<u32>(corner.y), officer, text,
                          at == 0 ? FACE_ON_LEFT : FACE_ON_RIGHT);
        talkers_[at] = officer;
        // Set on opening alone: a later line in an open window does not change which window lies
        // on top of the other.
        lastOpened_ = at;
    }
    void EndConversation() override
    {
        // The window opened last closes first, so that each puts back what lay under it.
        const u32 order[2] = {lastOpened_, 1 - lastOpened_};
        // With lastOpened_ 1 the order is 1, 0. Both windows are closed even when the conversation
        // used one of them.
        for (u32 at : order) {
            talk_[at].Close();
            talkers_[at] = NO_TALKER;
        }
    }
    u32 PickOfficer(u32* officers, u32, const char* title) override
    {
        return SelectOneOfficer(officers, CHOOSER_COLUMNS, CHOOSER_FLAGS, CHOOSER_SORT_KEY, title);
    }
    void Picture(u32 picture, const char* text, u32 sound, bool confirm) override
    {
        ShowEventPicture(picture, text, sound, confirm ? 1 : 0);
    }
    void Music(u32 music, bool loop) override
    {
        SetMusicLooping(loop ? 1 : 0);
        PlayMusic(music);
    }
    void WaitMusic() override
    {
        // A click or key ends the wait but does not stop the music from here. The frame tick paces
        // the polling.
        while (IsMusicPlaying() && !PollClickOrKey()) {
            WaitFrameTick();
        }
    }
    void Pause(u32 tenths) override { WaitMessagePause(static_cast<int>(tenths)); }
    // The leading colons reach the global function; without them the method would call itself
    // without end.
    void WaitFrames(u32 frames) override { ::WaitFrames(static_cast<int>(frames)); }

private:
    static constexpr u32 NO_TALKER = 0xFFFF;
    PanelWindow speech_;  // the face window that stays open for further lines
    PanelWindow talk_[2];  // a conversation's windows at the two speaker positions
    u32 talkers_[2] = {NO_TALKER, NO_TALKER};
    u32 lastOpened_ = 0;
};

GameWindows g_gameWindows;
// Points at the game's windows from the start, so events can run before any presenter is
// installed.
EventPresenter* g_eventPresenter = &g_gameWindows;

}  // namespace

void SetEventPresenter(EventPresenter* presenter)
{
    // The presenter is borrowed, not owned: it must outlive its use here, and the caller passes
    // nullptr to go back to the game's windows before destroying it.
    g_eventPresenter = presenter != nullptr ? presenter : &g_gameWindows;
}

const char* EventText(u32 number, std::initializer_list<u32> officers, std::initializer_list<u32> cities)
{
    return FormatMessageOfficersCities(number, std::span<const u32>(officers.begin(), officers.size()),
                                       std::span<const u32>(cities.begin(), cities.size()));
}

void EventNotice(u32 message, const char* text, u32 sound, u32 tenths)
{
    g_eventPresenter->Notice(message, text, sound, tenths, false);
}
void EventNoticeWithOk(u32 message, const char* text, u32 sound)
{
    g_eventPresenter->Notice(message, text, sound, 0, true);
}
void EventTell(u32 message, const char* text, u32 sound, bool confirm)
{
    // The standard pause is passed even with confirm set; the game's windows then ignore it, but
    // another presenter receives it.
    g_eventPresenter->Notice(message, text, sound, EVENT_STANDARD_PAUSE, confirm);
}
bool EventAsk(u32 message, const char* text) { return g_eventPresenter->Ask(message, text); }
u32 EventMenu(u32 count, const char* const* entries) { return g_eventPresenter->Menu(count, entries); }
void EventSay(u32 officer, u32 message, const char* text) { g_eventPresenter->Say(officer, message, text); }
void EventOpenSpeech(u32 officer, u32 message, const char* text)
{
    g_eventPresenter->OpenSpeech(officer, message, text);
}
void EventSpeechLine(u32 message, const char* text) { g_eventPresenter->SpeechLine(message, text); }
void EventCloseSpeech() { g_eventPresenter->CloseSpeech(); }
void EventSayAt(u32 position, u32 officer, u32 message, const char* text)
{
    g_eventPresenter->SayAt(position, officer, message, text);
    if (text != nullptr) {
        // The pause goes through the presenter as a call of its own, so an installed presenter
        // receives it right after the line.
        g_eventPresenter->Pause(CONVERSATION_PAUSE);
    }
}
void EventEndConversation() { g_eventPresenter->EndConversation(); }
u32 EventPickOfficer(u32* officers, u32 message, const char* title)
{
    return g_eventPresenter->PickOfficer(officers, message, title);
}
void EventPicture(u32 picture, const char* text, u32 sound, bool confirm)
{
    g_eventPresenter->Picture(picture, text, sound, confirm);
}
void EventMusic(u32 music, bool loop) { g_eventPresenter->Music(music, loop); }
void EventWaitMusic() { g_eventPresenter->WaitMusic(); }
void EventPause(u32 tenths) { g_eventPresenter->Pause(tenths); }
void EventWaitFrames(u32 frames) { g_eventPresenter->WaitFrames(frames); }
bool EventScreenShown() { return g_eventPresenter->ShowsScreen(); }

u32 RunEventScript(u32 number, std::initializer_list<u32> officers)
{
    // A script that is missing, or ends without a result, tells of nothing: no result of an
    // earlier script may stand for it.
    g_messageResults[0] = 0;
    // Without officers the script runs directly and its return value is the result.
    if (officers.size() == 0) {
        return RunMessageScript(number);
    }
    // With officers the script runs through the formatter, which takes the ids. The text it
    // returns is dropped, and the answer is read from result 0, cleared above.
    FormatMessageOfficersCities(number, std::span<const u32>(officers.begin(), officers.size()), {});
    return GetMessageResult(0);
}

#pragma once
// How the per-force, yearly, succession and historical events talk to the person: numbered
// texts shown timed or confirmed, questions, menus, officers' speech, event pictures, music and
// pauses. By default each goes to the message box, the pop-up menu, the officer chooser, the
// faces and the music player; a test installs its own presenter, sees every call in order and
// answers the questions.

#include <initializer_list>

#include "platform/support.h"

inline constexpr u32 EVENT_NO_SOUND = 0xFFFF;
inline constexpr u32 EVENT_SUCCESS_SOUND = 6;
inline constexpr u32 EVENT_FAILURE_SOUND = 7;
inline constexpr u32 EVENT_STANDARD_PAUSE = 2;
inline constexpr u32 EVENT_NO_MESSAGE = 0;  // a text of the program's own, not of the message file
// The two face windows of a conversation, and the pause after each of its lines.
inline constexpr u32 SPEAKER_UPPER_LEFT = 0;
inline constexpr u32 SPEAKER_LOWER_RIGHT = 1;
inline constexpr u32 CONVERSATION_PAUSE = 3;

class EventPresenter {
public:
    virtual ~EventPresenter() = default;
    // A notice without a button for `tenths` of the message pause, or with an OK button.
    virtual void Notice(u32 message, const char* text, u32 sound, u32 tenths, bool confirm) = 0;
    virtual bool Ask(u32 message, const char* text) = 0;
    // A centred menu the right button does not cancel; the chosen index.
    virtual u32 Menu(u32 count, const char* const* entries) = 0;
    // One line in a short-lived face window.
    virtual void Say(u32 officer, u32 message, const char* text) = 0;
    // A centred face window that stays open for further lines until it is closed.
    virtual void OpenSpeech(u32 officer, u32 message, const char* text) = 0;
    virtual void SpeechLine(u32 message, const char* text) = 0;
    virtual void CloseSpeech() = 0;
    // One line of a conversation in the face window at speaker position 0 (upper left) or 1
    // (lower right): the window shows this speaker (anew when another one held it) and stays
    // open until the conversation ends. No text: only his face and name.
    virtual void SayAt(u32 position, u32 officer, u32 message, const char* text) = 0;
    virtual void EndConversation() = 0;
    // The person picks one of the NO_OFFICER-terminated list; NO_OFFICER when he picks none.
    virtual u32 PickOfficer(u32* officers, u32 message, const char* title) = 0;
    virtual void Picture(u32 picture, const char* text, u32 sound, bool confirm) = 0;
    virtual void Music(u32 music, bool loop) = 0;
    // Until the music ends or a key or button stops it.
    virtual void WaitMusic() = 0;
    virtual void Pause(u32 tenths) = 0;
    virtual void WaitFrames(u32 frames) = 0;
    // Whether anybody sees the screen. A presenter for runs without one answers no, and the
    // events then leave out what they would only draw (a notice's panel of names).
    virtual bool ShowsScreen() const { return true; }
};

// nullptr: the game's own windows.
void SetEventPresenter(EventPresenter* presenter);

// Message `number` formatted with officer and city variables 1.. (the shared message text).
const char* EventText(u32 number, std::initializer_list<u32> officers = {}, std::initializer_list<u32> cities = {});

void EventNotice(u32 message, const char* text, u32 sound = EVENT_NO_SOUND, u32 tenths = EVENT_STANDARD_PAUSE);
void EventNoticeWithOk(u32 message, const char* text, u32 sound = EVENT_NO_SOUND);
// A notice timed, or confirmed when `confirm` is set.
void EventTell(u32 message, const char* text, u32 sound, bool confirm);
bool EventAsk(u32 message, const char* text);
u32 EventMenu(u32 count, const char* const* entries);
void EventSay(u32 officer, u32 message, const char* text);
void EventOpenSpeech(u32 officer, u32 message, const char* text);
void EventSpeechLine(u32 message, const char* text);
void EventCloseSpeech();
// A line of a conversation, then the pause of a line (none after a face shown without text).
void EventSayAt(u32 position, u32 officer, u32 message, const char* text);
void EventEndConversation();
// Ends the conversation when the scene leaves, however it leaves.
struct ConversationScope {
    ConversationScope() = default;
    ConversationScope(const ConversationScope&) = delete;
    ConversationScope& operator=(const ConversationScope&) = delete;
    ~ConversationScope() { EventEndConversation(); }
};
u32 EventPickOfficer(u32* officers, u32 message, const char* title);
void EventPicture(u32 picture, const char* text, u32 sound, bool confirm);
void EventMusic(u32 music, bool loop);
void EventWaitMusic();
void EventPause(u32 tenths);
void EventWaitFrames(u32 frames);
bool EventScreenShown();

// The message formatter's calls with officer and city arguments, and the scripts.
u32 RunEventScript(u32 number, std::initializer_list<u32> officers = {});

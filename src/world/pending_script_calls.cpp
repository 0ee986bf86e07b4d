#include "world/pending_script_calls.h"

#include <algorithm>
#include <array>

#include "platform/text_layout.h"

namespace {

std::vector<std::string> s_log;
std::vector<int> s_answers;
// Window handles only need to be distinct and non-null.
std::array<char, 64> s_windowHandles{};
u32 s_nextWindow = 0;

void Log(std::string line) { s_log.push_back(std::move(line)); }

std::string Num(u32 v) { return std::to_string(v); }

PanelWindow* NewWindow(const std::string& what) {
    u32 index = s_nextWindow++ % s_windowHandles.size();
    Log(what + " -> w" + Num(index));
    return reinterpret_cast<PanelWindow*>(&s_windowHandles[index]);
}

std::string WindowName(PanelWindow* window) {
    return "w" + Num(static_cast<u32>(reinterpret_cast<char*>(window) - s_windowHandles.data()));
}

}  // namespace

u32 ScriptWarStrength(u32) { return 0; }

Rect ScriptGameArea() {
    i32 height = std::min<i32>(g_screenRect.size.y, 400);
    return Rect{{(g_screenRect.size.x - 640) / 2, (g_screenRect.size.y - height) / 2}, {640, height}};
}

void ShowMessageTimed(const char* text, u32 sound, u32 tenths, u32 y) {
    Log("ShowMessageTimed " + Num(sound) + " " + Num(tenths) + " " + Num(y) + " " + text);
}
void ShowMessageWithOk(const char* text, u32 sound, u32 y) {
    Log("ShowMessageWithOk " + Num(sound) + " " + Num(y) + " " + text);
}
int AskYesNo(const char* text) {
    Log(std::string("AskYesNo ") + text);
    if (s_answers.empty()) return 0;
    int answer = s_answers.front();
    s_answers.erase(s_answers.begin());
    return answer;
}
void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text) {
    Log("OfficerSaysAt " + Num(x) + " " + Num(y) + " " + Num(officer) + " " + text);
}
void OfficerSays(u32 officer, const char* text) { Log("OfficerSays " + Num(officer) + " " + text); }
PanelWindow* OpenScriptSpeechWindow(u32 x, u32 y, u32 officer) {
    return NewWindow("OpenSpeech " + Num(x) + " " + Num(y) + " " + Num(officer));
}
void ClearScriptWindowText(PanelWindow* window) { Log("ClearText " + WindowName(window)); }
void DrawScriptWindowBalloon(PanelWindow* window, const char* text) {
    Log("Balloon " + WindowName(window) + " " + text);
}
PanelWindow* OpenScriptEventPicture(u32 picture) { return NewWindow("OpenEventPicture " + Num(picture)); }
PanelWindow* OpenScriptItemWindow(i32 x, i32 y, u32 item) {
    return NewWindow("OpenItem " + std::to_string(x) + " " + std::to_string(y) + " " + Num(item));
}
void CloseScriptWindow(PanelWindow* window) { Log("Close " + WindowName(window)); }

std::vector<std::string>& PendingScriptCallLog() { return s_log; }
std::vector<int>& PendingYesNoAnswers() { return s_answers; }
void ResetPendingScriptCalls() {
    s_log.clear();
    s_answers.clear();
    s_nextWindow = 0;
}

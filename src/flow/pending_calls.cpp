// Stand-ins for the calls declared in pending_calls.h, each compiled only while its unit's
// header is missing, and weak, so the real routine wins as soon as it is linked. They show
// nothing; the menus answer what a test queued, else "cancelled".

#include "flow/pending_calls.h"

#if !__has_include("toolkit/modal.h")
__attribute__((weak)) u32 RunModalLoop() { return 0xFFFF; }
#endif

#if !__has_include("toolkit/message_box.h")
__attribute__((weak)) void DestroyMessageBoxButtons() {}
#endif

#if !__has_include("toolkit/popup_menu.h")
std::vector<u32>& PendingMenuAnswers()
{
    static std::vector<u32> answers;
    return answers;
}

namespace {

u32 TakeMenuAnswer()
{
    std::vector<u32>& answers = PendingMenuAnswers();
    if (answers.empty()) {
        return 0xFFFF;
    }
    u32 answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

} // namespace

__attribute__((weak)) u32 ShowMenuAt(u32, u32, u32, const char* const*, u32, u32, u32)
{
    return TakeMenuAnswer();
}

__attribute__((weak)) u32 ShowMenuByCallback(u32 count, const char* (*textRoutine)(u32), u32, u32, u32)
{
    for (u32 row = 0; row < count; ++row) {
        textRoutine(row);
    }
    return TakeMenuAnswer();
}
__attribute__((weak)) void DestroyNumberInputBox() {}
#endif

#if !__has_include("toolkit/list_window.h")
__attribute__((weak)) u32 g_officerMarks[401];
#endif

#if !__has_include("world/faces.h")
__attribute__((weak)) void OpenOfficerSpeechCentred(PanelWindow*, u32, const char*, u32) {}
#endif

// Stand-ins for the calls declared in pending_startup_calls.h, each compiled only while its
// unit's header is missing, and weak, so the real routine wins as soon as it is linked.
#include "flow/pending_startup_calls.h"

#include "flow/pending_calls.h"

namespace {

std::vector<std::string> s_log;

}  // namespace

std::vector<std::string>& PendingStartupCallLog() { return s_log; }
void ResetPendingStartupCalls() { s_log.clear(); }

#if !__has_include("toolkit/message_box.h")
__attribute__((weak)) void BuildMessageBox() { s_log.push_back("BuildMessageBox"); }
#endif

#if !__has_include("toolkit/popup_menu.h")
__attribute__((weak)) u32 ShowMenu(u32 count, const char* const* strings, u32 cancellable, u32 mostRows,
                                   u32 minWidth) {
    s_log.push_back("ShowMenu " + std::to_string(count) + " " + (count > 0 ? strings[0] : ""));
    return ShowMenuAt(0xFFFF, 0xFFFF, count, strings, cancellable, mostRows, minWidth);
}
__attribute__((weak)) void BuildNumberInputBox() { s_log.push_back("BuildNumberInputBox"); }
#endif

#if !__has_include("world/faces.h")
__attribute__((weak)) void ResetFaceCache() { s_log.push_back("ResetFaceCache"); }
#endif

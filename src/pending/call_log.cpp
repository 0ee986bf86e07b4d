#include "pending/stand_ins.h"

namespace {
bool g_logging = false;
std::vector<PendingCall> g_log;
}  // namespace

void StartPendingCallLog()
{
    g_log.clear();
    g_logging = true;
}

void StopPendingCallLog()
{
    g_log.clear();
    g_logging = false;
}

const std::vector<PendingCall>& GetPendingCalls() { return g_log; }

void LogPendingCall(const char* routine, u32 first, u32 second)
{
    if (g_logging) g_log.push_back({routine, first, second});
}

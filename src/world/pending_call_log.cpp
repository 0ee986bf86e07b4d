/*
 * Keeps recorded calls in order in one function-local list, built on first use, until
 * ClearPendingCalls empties it.
 */
#include "world/outside_calls.h"

#include <utility>

namespace {
std::vector<PendingCall>& Log()
{
    static std::vector<PendingCall> log;
    return log;
}
}  // namespace

const std::vector<PendingCall>& GetPendingCalls() { return Log(); }
void RecordPendingCall(PendingCall call) { Log().push_back(std::move(call)); }
void ClearPendingCalls() { Log().clear(); }

/*
 * A first-in, first-out event queue in which each function holds the one mutex for its whole body,
 * so threads that push and take never see it half changed.
 */
#include "host/posted_events.h"

#include <deque>
#include <mutex>

namespace {

std::mutex g_postedMutex;
std::deque<HostEvent> g_posted;

}  // namespace

void PushPostedEvent(const HostEvent& event)
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back(event);
}

bool TakePostedEvent(HostEvent* event)
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    // On false, *event is untouched.
    if (g_posted.empty()) return false;
    *event = g_posted.front();
    g_posted.pop_front();
    return true;
}

bool HasPostedEvent()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    return !g_posted.empty();
}

void ClearPostedEvents()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.clear();
}

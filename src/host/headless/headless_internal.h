// For code inside the headless backend (fake audio and movie devices): timers on the virtual
// clock and a hook into Reset. A fake device that "plays" for n ms adds a timer at Now() + n
// whose action posts HOST_EVENT_MUSIC_ENDED or HOST_EVENT_MOVIE_ENDED with HostPostEvent; the
// game sees the notice at its next poll, as with the real devices.
#pragma once

#include <cstdint>
#include <functional>

#include "host/headless/headless.h"

namespace headless {

using TimerId = uint64_t;

// Runs `action` on the game's thread when the virtual clock reaches `atMs` (idles and sleeps
// stop there first, so the action sees exactly that time). Returns an id for CancelTimer.
TimerId AddTimer(uint32_t atMs, std::function<void()> action);
void CancelTimer(TimerId id);

// Called by Reset, after the backend's own state is cleared, in the order added.
void AddResetHook(void (*hook)());

}  // namespace headless

/*
 * Packs a device's normal end into one event and queues it.
 */
#include "host/host.h"

void HostPostMediaNotice(bool movie, int device)
{
    HostEvent event;
    event.kind = movie ? HOST_EVENT_MOVIE_ENDED : HOST_EVENT_MUSIC_ENDED;
    event.flags = 1;
    event.device = device;
    HostPostEvent(event);
}

// Stand-ins for the calls declared in pending_calls.h, each compiled only while its unit's
// header is missing, and weak, so the real routine wins as soon as it is linked. They show
// nothing; the menus answer what a test queued, else "cancelled".

#include "flow/pending_calls.h"

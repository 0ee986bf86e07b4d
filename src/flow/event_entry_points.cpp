// The month's event groups, empty until the events are filled in (each group replaces its own
// body here).

#include "flow/event_entry_points.h"

void RunYearlyCouncil() {}

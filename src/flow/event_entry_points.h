#pragma once
// The month's event groups as the month start runs them; empty in event_entry_points.cpp until
// the monthly, per-force, quarterly, yearly, council and historical events fill them.

void RunMonthlyEvents();
void RunForceMonthlyEvents();
void RunQuarterlyEvents();
void RunYearlyEvents();
void RunYearlyCouncil();
void RunHistoricalEvents();

#pragma once
// The month's event groups as the month start runs them. The tournament lives in
// flow/tournament.cpp.

void RunMonthlyEvents();
void RunForceMonthlyEvents();
void RunQuarterlyEvents();
void RunYearlyEvents();
void RunYearlyCouncil();
void RunHistoricalEvents();
void RunTournament();

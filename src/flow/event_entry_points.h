#pragma once
// The month's event groups as the month start runs them. The council's scene and the tournament
// answer through the stand-ins of src/pending/ (council.cpp, tournament.cpp) until they are built.

void RunMonthlyEvents();
void RunForceMonthlyEvents();
void RunQuarterlyEvents();
void RunYearlyEvents();
void RunYearlyCouncil();
void RunHistoricalEvents();
void RunTournament();

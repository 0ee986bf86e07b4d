#pragma once
// The per-force monthly events: a special visitor's counsel raises or lowers a force's fame,
// and in one month of ten the advisor lays a matter before a person's ruler (a disloyal
// officer, a free officer or unrest in his city, with a choice and its consequences) or a
// computer ruler has a stroke of fortune.

#include "platform/support.h"

inline constexpr u32 ADVISOR_MATTER_DISLOYAL = 0;
inline constexpr u32 ADVISOR_MATTER_FREE_OFFICER = 1;
inline constexpr u32 ADVISOR_MATTER_UNREST = 2;

inline constexpr u32 ADVISOR_CHOICE_SUMMON = 0;  // kind 2: search the city
inline constexpr u32 ADVISOR_CHOICE_IGNORE = 1;
inline constexpr u32 ADVISOR_CHOICE_BEHEAD = 2;

void RunForceMonthlyEvents();
void RunSpecialVisitor(u32 force);
void RunAdvisorMatter(u32 force);
void RunComputerFortune(u32 force);

bool IsSpecialVisitor(u32 officer);  // a free officer of person number 494, 497 or 498

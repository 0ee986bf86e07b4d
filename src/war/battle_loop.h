#pragma once
// The shown battle's loop: its days with the four sides' phases, and the end check, which the
// rules of movement, combat and retreat consult. `RunBattle` (war/entry_points.h) runs it whole.

// True when the battle is over; sets the winner and the result code when it decides them. In
// order: a camp that withdrew loses (result 0 unless one was set), a winner already set ends
// it, side 3 with no unit on the map or side 1 with no unit at all is annihilated (the
// defenders are looked at second), and the attackers win when every castle cell is taken.
bool CheckBattleEnd();

// Rain puts out each burning cell with 70 percent, a storm every one; each is redrawn.
void RainPutsOutFires();

// Up to 30 days of the four sides' phases; true when the battle ended within them. After the
// last day with no winner the defenders hold out.
bool RunBattleDays();

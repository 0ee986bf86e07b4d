#pragma once
// The battle's day: the weather and wind of each day, fire and its spread with the wind,
// reinforcements reaching the field, hunger, the morning refresh with desertion, the evening
// (provisions eaten, the city's losses, recovery), the side phases and the result sentence.
// The shown battle and the battle resolved unseen both build their days from these.

#include "platform/support.h"

inline constexpr u32 BATTLE_DAYS = 30;

inline constexpr u32 WEATHER_REGION_NORTHWEST = 0;
inline constexpr u32 WEATHER_REGION_FAR_SOUTH = 1;
inline constexpr u32 WEATHER_REGION_OTHER = 2;

// ---- weather and wind -----------------------------------------------------------------------

u32 GetWeatherRegion(u32 city);
// The next day's weather from today's and a draw r of 0..9.
u32 NextWeather(u32 region, u32 weather, u32 r);
// The next day's wind from today's and a draw r: 0..8 after a calm day, else 0..9.
u32 NextWind(u32 wind, u32 r);
// Today's weather and wind: what was ordered for the day (cleared once used), else by the tables.
void SetDayWeather();

// ---- fire -----------------------------------------------------------------------------------

// The chance in percent that fire catches on a cell of the terrain kind.
u32 GetFireCatchChance(u32 kind);
// The three directions fire spreads in with the wind (1..8); none for a calm.
const u8* GetFireSpreadDirections(u32 wind);
// Rain puts fires out, then the wind carries them on (last night's fires go out unless the
// fire spreads back); without wind they stay. Units in fire burn.
void RunFirePhase();
// The unit on a burning cell: heavier losses when the cell burned yesterday.
void BurnUnitInFire(u32 officer, bool burnedYesterday);

// ---- reinforcements and the morning ---------------------------------------------------------

// Puts the officer on the best of his free deploy cells (scanned from a random start). With
// arrival weighting every zone weighs the same; otherwise the city's deeper zones weigh more,
// and a set anchor draws the units away from it. A defender clears the anchor once placed.
void PlaceUnitByComputer(u32 officer, bool arrivalWeighting, Point* anchor);
// A person places the officer on the free deploy cell he picks, asked again until he picks one;
// nothing when the officer has none.
void PlaceUnitByHand(u32 officer);
// Units on their way come one day nearer; those due arrive, and a famous arrival lifts the
// morale of the welcoming camp.
void RunReinforcements(u32 camp);
// A main side without provisions makes its whole camp lose morale.
void ApplyHunger();
// Move points, stamina, skills learned by experience and desertion, for every unit on the field.
void RefreshUnits();
void RunDesertion(u32 officer);

// ---- the day --------------------------------------------------------------------------------

// The shown battle's morning: weather and wind, fire, from the second day reinforcements and
// hunger, then the refresh.
void StartBattleDay();
// Provisions eaten, the city's losses, and the recovery of the units on the map.
void EndBattleDay();
void RecoverUnit(u32 officer);
// One side's turn in the shown battle: a person may take back delegated units, his phase, then
// the computer's phase for its units. True when the battle ended.
bool RunSidePhase(u32 side);
// The result sentence of the battle just ended.
void ShowBattleResult();

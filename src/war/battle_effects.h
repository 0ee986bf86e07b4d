#pragma once
// The battle's animations: casting frames read from HANIME.HN, short frame loops from the battle
// graphics over one or many units, bouncing soldier counts, clashes, ambushes, arrows flying
// along parabolas, the lightning bolt, and figures drawn point by point. An effect never
// changes the battle; it is skipped while the battle is unseen or its cell is out of view, it
// puts back the screen it drew over, and a click or key shortens its remaining waits to one
// frame.

#include "platform/support.h"

// Effects compose in "PackMem" below the field's terrain picture.
inline constexpr u32 EFFECT_WORK_BYTES = 57000;

// The box of a casting animation and where its pictures lie in HANIME.HN.
struct CastingAnimation {
    i32 size;  // square box: 64 or 80
    u32 fileOffset;
    u32 pictures;
    u32 frames;
    u8 order[10];  // picture numbers from 1
    u8 waits[10];  // in 1/30 s
    u32 sound;  // NO_SOUND for none
};
inline constexpr u32 NO_SOUND = 0xFFFF;

enum CastingKind : u32 {
    CAST_FIRE_PLOT,
    CAST_ILLUSION,
    CAST_SORCERY,
    CAST_WEATHER,
    CAST_RAIN_PRAYER,
    CAST_PLOT,
    CAST_DIVINATION,
    CAST_INSPIRE,
    CAST_COMBAT,
    CASTING_KINDS,
};
const CastingAnimation& GetCastingAnimation(u32 kind);

// The frames waited so far by effects (tests count them).
extern u32 g_effectFramesWaited;

// The box (x, y, w, h on the screen) animated with the pictures of the file; false when the
// file's frames could not be read (the screen stays as it was).
bool PlayHanimeAnimation(i32 x, i32 y, i32 w, i32 h, u32 fileOffset, u32 byteCount, u32 frameCount, const u8* order,
                         const u8* waits, u32 sound);
void PlayFirePlotCast(u32 plotter, u32 column, u32 row);
void PlayCastAt(u32 kind, u32 unit);  // the casting animations over a unit
void PlayIllusionCast(u32 unit);
void PlaySorceryCast(u32 unit);
void PlayWeatherCast(u32 unit);
void PlayRainPrayerCast(u32 unit);
void PlayPlotCast(u32 unit);
void PlayDivinationCast(u32 unit);
void PlayInspireCast(u32 unit);
void PlayCombatCast(u32 unit);

// Kinds 0-8 of the list effects over the NO_OFFICER-terminated units.
void PlayUnitListEffect(const u32* list, u32 kind, u32 sound);
void PlayCheerEffect(const u32* list);
void PlayBlessingEffect(const u32* list);
void PlayFloodHitEffect(const u32* list);
void PlayCurseHitEffect(const u32* list);
void PlayCounterPlotEffect(const u32* list);
void PlayRattanGuardEffect(const u32* list);
void PlayWaterGodEffect(const u32* list);
void PlayRockfallEffect(u32 unit);
void PlaySandfallEffect(const u32* list);
void PlayCriticalHitEffect(u32 unit);

// The bounce of a soldier-count digit at step s: 16 nine times, then 12, 8, 4, 0, 4, 8, 12, 16,
// 12, then 8 for good.
u32 BounceOffset(u32 step);
// The digits' x in the cell for a count of n digits (1..3), left to right.
i32 DigitOffset(u32 digits, u32 i);
void ShowUnitsSoldierCount(const u32* list);  // losses
void ShowUnitSoldierLoss(u32 unit);
void ShowUnitSoldierGain(u32 unit);

void PlayMeleeClash(u32 a, u32 b);
// Every NO_OFFICER-terminated joiner clashes with the target at once.
void PlayJointClash(u32 target, const u32* joiners);
void PlayAmbushEffect(u32 plotter, u32 target);
void PlayRouseEffect(u32 unit, const u32* enemies, u32 count);
// Arrows: the shooter's healthy soldiers / 500, at least 6 and at most 20.
u32 ArrowCount(u32 soldiers);
void PlayArrowVolley(u32 shooter, u32 target, bool fire);
void PlayLightningStrike(u32 unit);

void DrawCircleEffect(i32 x, i32 y, i32 r);
void DrawStarEffect(i32 x, i32 y, i32 r);
void DrawArcEffect(i32 x, i32 y, i32 r, i32 fromAngle, i32 toAngle, u32 sound, u32 wait);
void PlayRosette(i32 x, i32 y, i32 r, bool forward, u32 sound, u32 wait);

/*
 * Runs the tactics that help a unit's own camp or change the weather, along with the rouse, which
 * trades blows with every adjacent enemy. A List function gathers targets, a CanUse function
 * checks skill, stamina or targets, and a Command function asks the person, then hands over to
 * Apply. Apply does not repeat the skill and stamina checks, so they belong before the call.
 * Target lists end with NO_OFFICER. Apply returns true once the tactic has been carried out, even
 * if its roll failed, and false when nothing happened.
 */
#include "war/tactics_support.h"

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_combat.h"
#include "war/battle_commands.h"
#include "war/battle_defeat.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/forces.h"
#include "world/ids.h"
#include "world/officers.h"

namespace {

// Units at this morale are left out of the inspire and encourage lists.
constexpr u32 FULL_MORALE = 100;
constexpr u32 MELEE_DIVISOR = 8;
constexpr u32 EXTINGUISH_SOUND = 31;
constexpr u32 WEATHER_CHANGE_CHANCE = 90;

// Stamina each tactic costs.
constexpr u32 INSPIRE_STAMINA = 25;
constexpr u32 HEALING_STAMINA = 35;
constexpr u32 PRAY_FOR_RAIN_STAMINA = 20;
constexpr u32 WEATHER_CHANGE_STAMINA = 30;
constexpr u32 ENCOURAGE_STAMINA = 60;
constexpr u32 ROUSE_STAMINA = 30;
constexpr u32 RAPID_ATTACK_STAMINA = 25;

constexpr u32 INSPIRE_MORALE = 15;
constexpr u32 ENCOURAGE_MORALE = 20;
constexpr u32 ROUSE_MORALE = 5;

// Lines and notices.
constexpr u32 RECOVERED_LINE = 21136;
constexpr u32 RECOVERED_NOTICE = 21023;
constexpr u32 INSPIRED_NOTICE = 35072;
constexpr u32 SECOND_ACTION_LINE = 21134;

u32 Healthy(u32 o) { return GetUnitHealthySoldiers(o); }

u32 RulerOf(u32 officer) { return GetForceRuler(GetOfficerForce(officer)); }

// Experience goes to the officer using the tactic, not to the units he helps.
void Gain(u32 officer, u32 experience) { AddOfficerExperience(officer, experience); }

void Succeeded() { BattleNotice(BATTLE_OWN_TEXT, {}, "成功了。"_gbk); }
void Failed() { BattleNotice(BATTLE_OWN_TEXT, {}, "失败了。"_gbk); }

// Confusion ends and the unit may move its full distance again.
void EndConfusion(u32 unit)
{
    ClearUnitConfused(unit);
    SetUnitMovePoints(unit, GetUnitFullMovePoints(unit));
    BattleDrawUnit(unit);
}

// The spoken form of EndConfusion, used by calm and by InspireUnit. ApplyImmortalArt calls
// EndConfusion directly because it has its own text.
void ComeToSenses(u32 unit, u32 officer)
{
    EndConfusion(unit);
    BattleSay(unit, RECOVERED_LINE, {unit, officer});
    BattleNotice(RECOVERED_NOTICE, {unit});
}

// Wounded back to health: a fifth of them and 500 more, at most all.
void HealWounded(u32 unit)
{
    // 1000 wounded give 200+500 = 700. Up to 625 wounded the sum covers them all.
    HealUnitWounded(unit, GetUnitWounded(unit) * 20 / 100 + 500);
    BattleEffectAt(EFFECT_HEALING, unit);
}

// Signed so that the row or column before the first one arrives as -1 and is refused, instead of
// wrapping to a huge u32.
bool OnField(i64 x, i64 y) { return x >= 0 && y >= 0 && x < BATTLE_COLUMNS && y < BATTLE_ROWS; }

// The cells of the 3 x 3 block around the officer that lie on the field.
template <typename Action>
void ForEachCellAround(u32 officer, Action action)
{
    if (!IsUnitOnMap(officer)) {
        return;
    }
    i64 cx = GetUnitColumn(officer);
    i64 cy = GetUnitRow(officer);
    // The officer's own cell is part of the block, so a fire under him is counted and put out as
    // well. An officer off the map gets no cells at all.
    for (i64 y = cy - 1; y <= cy + 1; ++y) {
        for (i64 x = cx - 1; x <= cx + 1; ++x) {
            if (OnField(x, y)) {
                action(static_cast<u32>(x), static_cast<u32>(y));
            }
        }
    }
}

// Asks the tactic's question; a yes carries it out.
bool AskThenApply(u32 officer, u32 question, bool (*apply)(u32))
{
    if (!BattleAsk(question, {officer})) {
        return false;
    }
    return apply(officer);
}

using TargetList = u32 (*)(u32 officer, u32* out);
using ApplyOnList = bool (*)(u32 officer, const u32* targets);

// The commands with targets: none is told, otherwise the question and, on yes, the tactic.
bool AskThenApplyOn(u32 officer, TargetList list, u32 question, ApplyOnList apply)
{
    // The list is taken before the question and the same list goes on to `apply`, so the tactic
    // reaches exactly the units found here.
    u32 targets[UNIT_LIST_SIZE];
    if (list(officer, targets) == 0) {
        ShowCannotExecute();
        return false;
    }
    if (!BattleAsk(question, {officer})) {
        return false;
    }
    return apply(officer, targets);
}

bool MoraleBelowFull(u32 o) { return GetOfficerMorale(o) < FULL_MORALE; }
bool HasWounded(u32 o) { return GetUnitWounded(o) > 0; }

void SetWeather(u32 weather)
{
    // Stored first, so that the redraws and the dousing of fires take place under the new weather.
    g_battleWeather = weather;
    BattleStatusBar();
    BattleDrawMap();
    if (weather == WEATHER_RAIN || weather == WEATHER_STORM) {
        RainPutsOutFires();
    }
}

}  // namespace

const char* GetWeatherName(u32 weather)
{
    static const char* const g_weatherNames[WEATHER_KINDS] = {"晴"_gbk, "阴"_gbk, "雨"_gbk, "暴雨"_gbk};
    // The remainder keeps any number inside the table.
    return g_weatherNames[weather % WEATHER_KINDS];
}

// ---- shared -----------------------------------------------------------------------------------

void InspireUnit(u32 officer, u32 unit, u32 amount)
{
    AddOfficerMorale(unit, amount);
    BattleNotice(INSPIRED_NOTICE, {unit});
    // The morale is granted in any case; ending confusion is a bonus with a chance of a third of
    // the officer's intelligence, for example 30 for 90.
    if (IsUnitConfused(unit) && RollChance(GetOfficerIntelligence(officer) / 3)) {
        ComeToSenses(unit, officer);
    }
}

void FlashLightning()
{
    // Five flashes at levels 3, 6, 9, 12 and 15, each followed by the normal palette, so the
    // screen ends as it began.
    for (u32 level = 3; level <= 15; level += 3) {
        BattleFlashPalette(level);
        BattleWaitFrames(3);
        BattleFlashPalette(BATTLE_PALETTE_NORMAL);
        BattleWaitFrames(3);
    }
}

u32 CountBurningCellsAround(u32 officer)
{
    u32 n = 0;
    ForEachCellAround(officer, [&n](u32 x, u32 y) { n += TestCellFlag(x, y, CELL_FIRE) ? 1 : 0; });
    return n;
}

// ---- targets ----------------------------------------------------------------------------------

u32 ListCalmTargets(u32 officer, u32* out)
{
    // QUERY_WITH_CENTRE is left out here, unlike in the inspire and healing lists, which take in
    // the officer himself.
    return QueryAdjacentUnits(officer, QUERY_SAME_CAMP | QUERY_CONFUSED, nullptr, out);
}

// No filter on condition: ApplyImmortalArt decides for each unit what it needs.
u32 ListCampUnits(u32 officer, u32* out) { return QueryUnitsOf(officer, QUERY_SAME_CAMP | QUERY_ON_MAP, nullptr, out); }

u32 ListInspireTargets(u32 officer, u32* out)
{
    return QueryAdjacentUnits(officer, QUERY_SAME_CAMP | QUERY_WITH_CENTRE, MoraleBelowFull, out);
}

u32 ListHealingTargets(u32 officer, u32* out)
{
    return QueryAdjacentUnits(officer, QUERY_SAME_CAMP | QUERY_WITH_CENTRE, HasWounded, out);
}

u32 ListEncourageTargets(u32 officer, u32* out)
{
    // Searches the whole map, where the inspire list only looks at the adjacent units.
    return QueryUnitsOf(officer, QUERY_SAME_CAMP | QUERY_ON_MAP, MoraleBelowFull, out);
}

u32 ListRouseTargets(u32 officer, u32* out) { return QueryAdjacentUnits(officer, QUERY_OTHER_CAMP, nullptr, out); }

// ---- checks -----------------------------------------------------------------------------------

bool CanUseCalm(u32 officer)
{
    // Calm has no stamina check because ApplyCalm spends none.
    return OfficerHasEffectiveSkill(officer, SKILL_AWAKENING) && ListCalmTargets(officer, nullptr) > 0;
}

bool CanUseImmortalArt(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_IMMORTAL_ARTS) && HasStamina(officer, IMMORTAL_ART_STAMINA);
}

bool CanUseInspire(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_ENCOURAGEMENT) && ListInspireTargets(officer, nullptr) > 0 &&
           HasStamina(officer, INSPIRE_STAMINA);
}

bool CanUseHealing(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_HEALING) && HasStamina(officer, HEALING_STAMINA) &&
           ListHealingTargets(officer, nullptr) > 0;
}

bool CanUsePrayForRain(u32 officer)
{
    // Refused once it is raining or storming, whereas a weather change may be tried under any
    // weather.
    return OfficerHasEffectiveSkill(officer, SKILL_RAIN_PRAYER) && g_battleWeather < WEATHER_RAIN &&
           HasStamina(officer, PRAY_FOR_RAIN_STAMINA);
}

bool CanUseWeatherChange(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_WEATHER_CHANGE) && HasStamina(officer, WEATHER_CHANGE_STAMINA);
}

bool CanUseExtinguish(u32 officer)
{
    // Costs no stamina, so a burning cell in the block around the officer is the only condition
    // besides the skill.
    return OfficerHasEffectiveSkill(officer, SKILL_FIRE_FIGHTING) && CountBurningCellsAround(officer) > 0;
}

bool CanUseEncourage(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_RALLY) && HasStamina(officer, ENCOURAGE_STAMINA) &&
           ListEncourageTargets(officer, nullptr) > 0;
}

bool CanUseRouse(u32 officer)
{
    return OfficerHasEffectiveSkill(officer, SKILL_VIGOUR) && ListRouseTargets(officer, nullptr) > 0 &&
           HasStamina(officer, ROUSE_STAMINA);
}

bool CanUseRapidAttack(u32 officer)
{
    // ApplyRapidAttack sets the enhanced flag, so the tactic cannot be used again while that flag
    // stands.
    return OfficerHasEffectiveSkill(officer, SKILL_SWIFT_ATTACK) && !IsUnitEnhanced(officer) &&
           HasStamina(officer, RAPID_ATTACK_STAMINA);
}

// ---- rules ------------------------------------------------------------------------------------

bool ApplyCalm(u32 officer, const u32* targets)
{
    // An empty list is refused before any line or effect, so a false result means that nothing was
    // shown or gained.
    if (targets[0] == NO_OFFICER) {
        return false;
    }
    BattleSay(officer, 21132, {officer});
    BattleEffectOnUnits(EFFECT_CHEER, officer, targets);
    u32 calmed = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        ComeToSenses(*t, officer);
        ++calmed;
    }
    Gain(officer, 100 * calmed);
    return true;
}

bool ApplyImmortalArt(u32 officer, const u32* targets)
{
    if (targets[0] == NO_OFFICER) {
        return false;
    }
    BattleSay(officer, 21133, {officer});
    SpendUnitStamina(officer, IMMORTAL_ART_STAMINA);
    BattleEffectOnUnits(EFFECT_BLESSING, officer, targets);
    u32 intelligence = GetOfficerIntelligence(officer);
    u32 helped = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        bool help = false;
        // Every listed unit gets this point of morale, but it does not count as help for the
        // experience.
        AddOfficerMorale(*t, 1);
        if (GetUnitWounded(*t) > 0) {
            HealWounded(*t);
            help = true;
        }
        // The two rolls are separate, so a unit may gain from both. With intelligence 90 the
        // chances are 30 for ending confusion and 90/10+1 = 10 for a second action.
        if (IsUnitConfused(*t) && RollBattleChance(intelligence / 3, officer, *t)) {
            EndConfusion(*t);
            BattleSay(*t, BATTLE_OWN_TEXT, {*t}, "从混乱中恢复了。"_gbk);
            help = true;
        }
        if (IsUnitDone(*t) && RollBattleChance(intelligence / 10 + 1, officer, *t)) {
            // Clearing the done mark alone would give the unit a turn with whatever distance it
            // had left, so its move points are refilled too.
            SetUnitMovePoints(*t, GetUnitFullMovePoints(*t));
            ClearUnitDone(*t);
            BattleSay(*t, SECOND_ACTION_LINE, {*t});
            help = true;
        }
        BattleDrawUnit(*t);
        // A unit counts once however many ways it was helped: two helped units out of five bring
        // 200 experience.
        helped += help ? 1 : 0;
    }
    BattleStatusBar();
    Gain(officer, 100 * helped);
    return true;
}

bool ApplyInspire(u32 officer, const u32* targets)
{
    if (targets[0] == NO_OFFICER) {
        return false;
    }
    BattleSay(officer, 21135, {officer});
    BattleEffectAt(EFFECT_INSPIRE_CAST, officer);
    BattleEffectOnUnits(EFFECT_CHEER, officer, targets);
    u32 n = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        InspireUnit(officer, *t, INSPIRE_MORALE);
        ++n;
    }
    SpendUnitStamina(officer, INSPIRE_STAMINA);
    // Three inspired units bring 75*3+75 = 300.
    Gain(officer, 75 * n + 75);
    return true;
}

bool ApplyHealing(u32 officer, const u32* targets)
{
    if (targets[0] == NO_OFFICER) {
        return false;
    }
    BattleSay(officer, 21139, {officer});
    BattleEffectOnUnits(EFFECT_BLESSING, officer, targets);
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        char text[64];
        // The size is passed along so that the officer's name cannot push the text past the
        // buffer.
        FormatStringBounded(text, sizeof(text), "%s的伤兵得到治疗。"_gbk, GetOfficerName(*t));
        BattleNotice(BATTLE_OWN_TEXT, {*t}, text);
        HealWounded(*t);
    }
    BattleStatusBar();
    SpendUnitStamina(officer, HEALING_STAMINA);
    Gain(officer, 150);
    return true;
}

bool ApplyPrayForRain(u32 officer)
{
    BattleSay(officer, 21141, {officer});
    // Paid before the roll, so a failed prayer costs as much as an answered one.
    SpendUnitStamina(officer, PRAY_FOR_RAIN_STAMINA);
    BattleEffectAt(EFFECT_RAIN_PRAYER_CAST, officer);
    FlashLightning();
    u32 r = RandomBelow(10);
    // Of the ten values, 0..3 fail, 4..7 bring rain and 8..9 a storm. Failure still returns true
    // because the tactic has been used.
    if (r <= 3) {
        Failed();
        BattleSay(officer, 21144, {officer});
        Gain(officer, 25);
        return true;
    }
    u32 weather = r <= 7 ? WEATHER_RAIN : WEATHER_STORM;
    Succeeded();
    BattleSay(officer, weather == WEATHER_RAIN ? 21143 : 21142, {officer});
    SetWeather(weather);
    Gain(officer, 150);
    return true;
}

bool ApplyWeatherChange(u32 officer, u32 weather)
{
    // An unknown weather is turned away before stamina is spent.
    if (weather >= WEATHER_KINDS) {
        return false;
    }
    BattleSay(officer, 35000, {officer});
    SpendUnitStamina(officer, WEATHER_CHANGE_STAMINA);
    BattleEffectAt(EFFECT_WEATHER_CAST, officer);
    FlashLightning();
    if (!RollChance(WEATHER_CHANGE_CHANCE)) {
        BattleSay(officer, 35002, {officer});
        Gain(officer, 50);
        return true;
    }
    BattleSay(officer, 35001, {officer});
    // Runs after the officer's line; when the new weather is rain or storm, this also puts out the
    // fires.
    SetWeather(weather);
    Gain(officer, 200);
    return true;
}

bool ApplyExtinguish(u32 officer)
{
    BattleSay(officer, 35003, {officer});
    BattleSound(EXTINGUISH_SOUND, 0);
    ForEachCellAround(officer, [](u32 x, u32 y) {
        // Only cells that really burn are changed and redrawn. The experience below does not
        // depend on their number.
        if (TestCellFlag(x, y, CELL_FIRE)) {
            SetCellFlag(x, y, CELL_FIRE, false);
            BattleDrawCell(x, y);
        }
    });
    BattlePause(1);
    BattleSound(0, 0);
    Gain(officer, 150);
    return true;
}

bool ApplyEncourage(u32 officer, const u32* targets)
{
    BattleSay(officer, 35040, {officer, RulerOf(officer)});
    BattleEffectAt(EFFECT_INSPIRE_CAST, officer);
    BattleEffectOnUnits(EFFECT_CHEER, officer, targets);
    u32 n = 0;
    for (const u32* t = targets; *t != NO_OFFICER; ++t) {
        // Morale is tested again because the list comes from the caller and may hold units already
        // at full morale. If none is left the attempt is reported as failed, yet it costs stamina
        // and earns experience.
        if (MoraleBelowFull(*t)) {
            InspireUnit(officer, *t, ENCOURAGE_MORALE);
            ++n;
        }
    }
    if (n == 0) {
        Failed();
    }
    Gain(officer, 200);
    SpendUnitStamina(officer, ENCOURAGE_STAMINA);
    return true;
}

bool ApplyRouse(u32 officer)
{
    u32 enemies[UNIT_LIST_SIZE];
    u32 count = ListRouseTargets(officer, enemies);
    if (count == 0) {
        return false;
    }
    BattleSay(officer, 35046, {officer, RulerOf(officer)});
    BattleEffectOnUnits(EFFECT_ROUSE, officer, enemies);
    // Each attack turns the officer toward his enemy, so his facing is saved here and put back
    // after the last blow.
    u32 facing = GetOfficerFacing(officer);
    for (u32 i = 0; i < count; ++i) {
        FaceUnitToward(officer, enemies[i], false);
        AttackUnit(officer, enemies[i], MELEE_DIVISOR, 0, true, false);
    }
    SetOfficerFacing(officer, facing);
    for (u32 i = 0; i < count; ++i) {
        BattleEffectAt(EFFECT_HIT, enemies[i]);
    }
    u32 victor = NO_OFFICER;
    // The enemies strike back in list order until the officer has no healthy soldiers; the one who
    // took the last of them is kept as the victor.
    for (u32 i = 0; i < count && Healthy(officer) > 0; ++i) {
        AttackUnit(enemies[i], officer, MELEE_DIVISOR, 0, true, false);
        if (Healthy(officer) == 0) {
            victor = enemies[i];
        }
    }
    BattleEffectAt(EFFECT_HIT, officer);
    BattleStatusBar();
    SpendUnitStamina(officer, ROUSE_STAMINA);
    // Enemies the blows left without healthy soldiers fall to him even when a strike back
    // wiped him out, before he is taken himself.
    for (u32 i = 0; i < count; ++i) {
        if (Healthy(enemies[i]) == 0) {
            DefeatUnit(enemies[i], officer);
        }
    }
    // A beaten officer gets neither the morale nor the experience below, but the tactic still
    // counts as carried out.
    if (victor != NO_OFFICER) {
        DefeatUnit(officer, victor);
        return true;
    }
    AddOfficerMorale(officer, ROUSE_MORALE);
    Gain(officer, 100 * count);
    return true;
}

bool ApplyRapidAttack(u32 officer)
{
    BattleSay(officer, 35049, {officer});
    SetUnitEnhanced(officer);
    // Gives back the full distance, so a unit that has already moved can move again.
    SetUnitMovePoints(officer, GetUnitFullMovePoints(officer));
    Gain(officer, 50);
    SpendUnitStamina(officer, RAPID_ATTACK_STAMINA);
    return true;
}

// ---- the person's commands --------------------------------------------------------------------

bool CommandCalm(u32 officer) { return AskThenApplyOn(officer, ListCalmTargets, 21074, ApplyCalm); }

bool CommandImmortalArt(u32 officer)
{
    // The circle is drawn only after a yes. The lambda captures nothing, so it can be passed as a
    // plain ApplyOnList pointer.
    return AskThenApplyOn(officer, ListCampUnits, 21084, [](u32 o, const u32* targets) {
        BattleEffectAt(EFFECT_MAGIC_CIRCLE, o);
        return ApplyImmortalArt(o, targets);
    });
}

bool CommandInspire(u32 officer) { return AskThenApplyOn(officer, ListInspireTargets, 21077, ApplyInspire); }
bool CommandHealing(u32 officer) { return AskThenApplyOn(officer, ListHealingTargets, 21075, ApplyHealing); }
bool CommandPrayForRain(u32 officer) { return AskThenApply(officer, 21078, ApplyPrayForRain); }

bool CommandWeatherChange(u32 officer)
{
    const char* names[WEATHER_KINDS];
    for (u32 w = 0; w < WEATHER_KINDS; ++w) {
        names[w] = GetWeatherName(w);
    }
    u32 chosen = BattlePickListItem(officer, names, WEATHER_KINDS);
    // Covers a cancelled list as well, so the weather passed on is always valid and the result of
    // ApplyWeatherChange need not be looked at.
    if (chosen >= WEATHER_KINDS) {
        return false;
    }
    ApplyWeatherChange(officer, chosen);
    return true;
}

bool CommandExtinguish(u32 officer) { return AskThenApply(officer, 21079, ApplyExtinguish); }
bool CommandEncourage(u32 officer) { return AskThenApplyOn(officer, ListEncourageTargets, 21067, ApplyEncourage); }
// The one command here that neither asks a question nor opens a list; ApplyRouse finds its own
// enemies and returns false if there are none.
bool CommandRouse(u32 officer) { return ApplyRouse(officer); }
bool CommandRapidAttack(u32 officer) { return AskThenApply(officer, 21050, ApplyRapidAttack); }

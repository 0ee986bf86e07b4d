#pragma once
// The battle as the person watches it: lines in the officers' speech windows, notices in timed
// message boxes, questions with yes and no, picks through the battle's windows, redraws of the
// map and status bar, and the effects played on the map. The shown battle installs it.

#include "war/battle_presenter.h"

class BattleScreenPresenter : public BattlePresenter {
public:
    void Say(u32 speaker, u32 message, std::initializer_list<u32> values, const char* text) override;
    void Notice(u32 message, std::initializer_list<u32> values, const char* text) override;
    bool Ask(u32 message, std::initializer_list<u32> values, const char* text) override;
    void DrawCell(u32 x, u32 y) override;
    void Effect(u32 effect, u32 officer) override;
    void Sound(u32 sound, u32 tenths) override;
    void Pause(u32 tenths) override;
    void WaitFrames(u32 frames) override;
    void StatusBar() override;
    u32 ChooseFacing(u32 officer) override;
    u32 PickUnit(u32 officer, const u32* candidates, u32 message) override;
    u32 PickAttackKind(u32 attacker, u32 target, const u32* kinds, u32 count) override;
    u32 PickCity(u32 officer, const u32* cities, u32 message) override;
    u32 FightDuel(u32 challenger, u32 acceptor) override;
    void EffectAtCell(u32 effect, u32 officer, u32 x, u32 y) override;
    bool PickCell(u32 officer, u32 message, const char* text, u32* x, u32* y) override;
    u32 PickListItem(u32 officer, const char* const* names, u32 count) override;
    void ShowArea(bool on) override;
    void DimPalette(bool on) override;
    void EffectOnUnits(u32 effect, u32 officer, const u32* units) override;
    void FlashPalette(u32 level) override;
    void DrawMap() override;
    void ShowComputerTurn(u32 officer, bool open) override;
    bool PickCommandCell(u32 side, u32* x, u32* y) override;
    u32 PickUnitMenuEntry(u32 officer, const u32* entries, u32 count, u32* x, u32* y) override;
    u32 PickMenuItem(u32 help, const char* const* items, u32 count) override;
    void ShowUnitInfo(u32 officer, u32 mode) override;
    void ShowForceFormations(u32 force) override;
    void ChooseUnitFormation(u32 officer) override;
    Point PickArrivalCell(u32 officer, u32 message, std::initializer_list<u32> values, const Point* cells,
                          u32 count) override;
    void EffectBetween(u32 effect, u32 attacker, u32 target) override;
};

// The one the shown battle installs.
BattlePresenter& GetBattleScreenPresenter();

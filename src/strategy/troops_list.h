// Soldier distribution: soldiers move between a city's reserve and its serving officers. The
// moves are rules on the world with the reserve held in working values until it is confirmed;
// the dialog is an officer table over the city's officers.
#pragma once

#include <array>

#include "strategy/officer_list.h"

// A city's reserve while soldiers are handed out.
struct SoldierReserve {
    u32 soldiers = 0;
    u32 training = 0;
    u32 morale = 0;
};
SoldierReserve ReadCityReserve(u32 city);
void WriteCityReserve(u32 city, const SoldierReserve& reserve);
// The most soldiers the officer may be given: his maximum, or what he has and the reserve holds.
u32 GetSoldierChoiceLimit(u32 officer, const SoldierReserve& reserve);
// Sets the officer's soldiers, the difference coming from or going to the reserve. Soldiers
// that go back shift the reserve's training and morale toward the officer's in proportion to
// the numbers; an emptied reserve has neither. Returns whether anything moved.
bool SetOfficerSoldiersFromReserve(u32 officer, u32 soldiers, SoldierReserve& reserve);
// Every listed officer's soldiers into the reserve, or every one filled up to his maximum in
// list order (a NO_OFFICER-terminated list). Returns whether anything moved.
bool TakeAllSoldiersIntoReserve(const u32* officers, SoldierReserve& reserve);
bool FillOfficersFromReserve(const u32* officers, SoldierReserve& reserve);

// Modes of the dialog: after raising soldiers it cannot be cancelled; in the personnel
// command it can, until the first change.
constexpr u32 DISTRIBUTE_AFTER_RAISING = 0;
constexpr u32 DISTRIBUTE_PERSONNEL = 1;
constexpr u32 TROOPS_TAKE_ALL_ID = 100;
constexpr u32 TROOPS_FILL_ALL_ID = 101;

class TroopsListWindow : public OfficerListWindow {
public:
    int HandleRightButton(InputEvent* event) override;
    void HandleEvent(InputEvent* event) override;
    void UpdateLayout() override;

    void DrawHeading();
    void AfterChange();
    void AskForOfficer(u32 row);

    u32 city = 0;
    u32 mode = DISTRIBUTE_PERSONNEL;
    SoldierReserve reserve;
    bool changed = false;
    std::array<IconButton, 2> allButtons;
};

// 1 when confirmed (the reserve written back to the city), 0 when cancelled; *changed (when
// given) tells whether any soldier moved, so that a confirmation without change costs nothing.
u32 OpenSoldierDistribution(u32 city, u32 mode, bool* changed = nullptr);

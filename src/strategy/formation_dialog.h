// The formation dialog: an officer picks his formation among those he knows before a battle, or
// a force's formations are browsed. Beside the twelve formation buttons it shows the formation's
// names, terrain, description, and a radar of its six combat values with the force's
// technologies. What the radar and the technology line show is answered without a screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/support.h"
#include "toolkit/button.h"
#include "world/ids.h"

constexpr i32 FORMATION_DIALOG_WIDTH = 312;
constexpr i32 FORMATION_DIALOG_HEIGHT = 236;
constexpr u32 FORMATION_BUTTON_COUNT = 12;  // formations 1..12; formation 0 has none
constexpr u32 FORMATION_FIRST_BUTTON_ID = 256;
constexpr u32 FORMATION_DONE_ID = 512;
constexpr u32 FORMATION_CANCEL_ID = 513;
constexpr Point FORMATION_RADAR_CENTRE{88, 160};

// The six end points of the radar in the dialog, clockwise from the top: move points, bow
// attack, bow defence, range, defence and attack, each with the force's technologies.
std::array<Point, 6> GetFormationRadarPoints(u32 formation, u32 force);

class FormationDialog : public PopupWindow {
public:
    int HandleLeftButton(InputEvent* event) override;  // a press outside closes it
    int HandleRightButton(InputEvent* event) override;  // cancel
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;

    // Lays the dialog out for the officer, or for browsing the force when officer is none.
    void Layout(u32 forOfficer, u32 ofForce);
    // Marks the formation's button and shows it; an officer takes it at once.
    void ShowFormation(u32 formation);
    bool IsBrowsing() const { return officer == NO_OFFICER; }

    u32 officer = NO_OFFICER;
    u32 force = NO_FORCE;
    u32 original = 0;  // the officer's formation when the dialog opened
    u32 shown = 0;
    std::array<OptionButton, FORMATION_BUTTON_COUNT> formationButtons;
    std::array<std::string, FORMATION_BUTTON_COUNT> labels;
    BitmapButton doneButton;
    BitmapButton cancelButton;
    std::vector<u8> radarBackground;

private:
    void Finish(bool keep);
};

// Where the dialog was last dragged to; NO_EVENT_ID in x: centred.
extern Point g_formationDialogPosition;

// The dialog for the officer, run modally; his formation afterwards is the one chosen. Nothing
// for none.
void ChooseOfficerFormation(u32 officer);
// The force's formations to browse, run modally; nothing for none.
void ShowForceFormations(u32 force);

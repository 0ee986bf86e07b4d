#pragma once
// The war's aftermath: once the battle is over (or was never fought because the city was given
// up), the city changes hands, the stores pass, units go home, the victors are rewarded, the
// garrison is chosen, captives and a captured ruler are dealt with, governors are re-appointed
// and the winner's ally is paid. Also where an officer may flee from the battle city and where
// he goes home. What the person sees and decides goes through an AftermathPresenter.

#include "platform/support.h"

// The camp that won: the winner side and the loser side (3 and 1 when the attackers won, else
// 1 and 3). Each side's ally is the side after it.
struct WarResult {
    u32 winnerSide;
    u32 loserSide;
};
extern WarResult g_warResult;

// What the person decides on a captive, as the captive window answers.
inline constexpr u32 CAPTIVE_FATE_RECRUIT = 0;  // a captured ruler: he submits
inline constexpr u32 CAPTIVE_FATE_RELEASE = 1;
inline constexpr u32 CAPTIVE_FATE_EXECUTE = 2;

// Music of the announcement when the side looked from won or lost.
inline constexpr u32 WAR_WON_MUSIC = 18;
inline constexpr u32 WAR_LOST_MUSIC = 19;
// Without music the announcement stays this many message pauses.
inline constexpr u32 WAR_RESULT_PAUSES = 3;

// Fame and experience of every officer of the winning camp who stood on the battle map.
inline constexpr u32 VICTOR_FAME = 200;
inline constexpr u32 VICTOR_EXPERIENCE = 500;
// Paid per unit of an ally that helped the defenders.
inline constexpr u32 DEFENCE_HELP_GOLD = 400;
inline constexpr u32 DEFENCE_HELP_FOOD = 1500;
// Gold in place of a promised item the winner no longer holds.
inline constexpr u32 ITEM_REPLACEMENT_GOLD_CAP = 5000;

class AftermathPresenter {
public:
    virtual ~AftermathPresenter() = default;
    // The strategy map after the war: the markers of the cities of the NO_FORCE-terminated
    // forces after an unseen battle, else the whole map loaded and drawn anew.
    virtual void RedrawMap(bool unseen, const u32* forces) = 0;
    // The result in a box that stays while music `music` plays once, or a few message pauses
    // without music, or until a button or key is pressed.
    virtual void AnnounceResult(u32 music, u32 message, const char* text) = 0;
    // A timed notice.
    virtual void Notice(u32 message, const char* text) = 0;
    virtual bool Ask(u32 message, const char* text) = 0;
    // The person marks who stays in the conquered city among the NO_OFFICER-terminated officers:
    // stays[i] for officers[i]; false when he cancels.
    virtual bool PickGarrison(const u32* officers, const char* title, bool* stays) = 0;
    // The captive window in one of the captive modes: CAPTIVE_FATE_*.
    virtual u32 AskCaptiveFate(u32 captive, u32 mode) = 0;
    // The captive's answer in a balloon.
    virtual void CaptiveAnswers(u32 captive, u32 message, const char* text) = 0;
};

// nullptr: the game's own windows.
void SetAftermathPresenter(AftermathPresenter* presenter);
AftermathPresenter& GetAftermathWindows();

// Settles the war from the battle records: call once after the battle (or after the city was
// given up). Every officer's battle-unit link is cleared at the end.
void ResolveWarOutcome();

// The four outcome branches of the city and the stores, and the wars won and lost.
void TransferCityAndStores();

// The cities an officer may escape to from the battle city, NO_CITY-terminated (room for 48);
// the count. An unowned neighbour of the battle city always; otherwise a city of his force:
// for the defending force one it can reach the battle city from through its own cities, for
// any other force his own city.
u32 ListEscapeCities(u32 officer, u32* out);
// His own city when he may escape there; else the best of the others (an owned city near the
// battle city with few officers beats an unowned one); NO_CITY when he cannot escape.
u32 ChooseReturnCity(u32 officer);
// He goes to ChooseReturnCity's city (an unowned one becomes his force's). With nowhere to go
// a ruler's force is destroyed, and he becomes free in the battle city, his soldiers left in
// its reserve; NO_CITY then.
u32 ReturnOfficerHome(u32 officer, bool redrawMarker);

// Whether the captive accepts to serve the captor (a ruler: to submit).
bool WouldCaptiveSubmit(u32 captorForce, u32 officer, bool isRuler);
// The computer captor's decision: CAPTIVE_FATE_*.
u32 DecideCaptiveFate(u32 captorForce, u32 officer, bool isRuler);
// The person's decision through the captive window: a refused recruit asks again.
u32 AskPersonCaptiveFate(u32 captorForce, u32 officer, bool isRuler);

// The captive (already out of every captive list) joins, goes home or dies.
void RecruitCaptive(u32 captorForce, u32 officer);
void ReleaseCaptive(u32 captorForce, u32 officer);
void ExecuteCaptive(u32 captorForce, u32 officer);
// Every captive of the winner side and then of its ally; captured rulers last, each in turn.
void DecideCaptives();

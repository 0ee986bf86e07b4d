#pragma once
// Officer affairs: rewards, items, titles, release and recuperation as rules on the world.

#include "platform/support.h"

inline constexpr u32 REWARD_MAX_GOLD = 2000;
inline constexpr u32 ITEM_GIFT_LOYALTY = 15;
inline constexpr u32 ITEM_TAKEN_LOYALTY = 30;
inline constexpr u32 RELEASE_FAME_LOSS = 6;
inline constexpr u32 RECUPERATION_GOLD = 100;
inline constexpr u32 RECUPERATION_FOOD = 500;
inline constexpr u32 RECUPERATION_MAX_SET_ASIDE = 3;

// The loyalty the gold would give the officer (his ruler's charisma against their distance).
u32 ComputeRewardLoyalty(u32 officer, u32 gold);
// Pays the gold; nonzero when his loyalty rose.
u32 DoReward(u32 officer, u32 gold);

// The item passes from the ruler to the officer. When he already held an item of its kind,
// those go back to the ruler and no loyalty is gained: the answer is then nonzero.
u32 DoGiveItem(u32 force, u32 officer, u32 item);

enum TakeBackOutcome : u32 {
    TAKE_BACK_STAYED = 0,
    TAKE_BACK_LEFT = 1,  // he was released and left the force
};
// The item goes back to the ruler at a cost in loyalty; he may turn rebellious or leave.
u32 DoTakeBackItem(u32 force, u32 officer, u32 item);

// The soldiers the officer would have to give up under the title (0xFF: none).
u32 GetTitleSoldierLoss(u32 officer, u32 title);
// Sets the title; soldiers above its maximum go back to his city's reserve.
void ApplyTitle(u32 officer, u32 title);

enum ReleaseOutcome : u32 {
    RELEASE_AGENT_WENT_HOME = 0,
    RELEASE_RELEASED = 1,
};
// An agent of another force goes home to it; anyone else becomes free in a neighbouring city.
u32 ReleaseOfficer(u32 force, u32 officer);

// The most officers the force's stores let rest.
u32 GetRecuperationLimit(u32 force);
// The n officers of the list rest for 100 gold and 500 food each; up to three, drawn by their
// bravery, miss the rest. outSetAside (room for 4) gets those in the order drawn, NO_OFFICER-ended.
// Returns how many missed it.
u32 DoRecuperation(u32 force, const u32* officers, u32 n, u32* outSetAside = nullptr);

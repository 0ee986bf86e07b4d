#pragma once
// Opening a war. Whoever sends an army (the person's march command, a computer ruler's war
// decision) fills an ArmyOrder for side 3 and calls StartWar: it resets the battle records,
// sends the attacker's army, lets the attacker's joint-operation partner join, lets the defender
// give the city up or ask an ally for help and send its own army, aligns the arrival days and
// leaves the battle pending for the month's turn loop to fight and settle.
//
// StartWar needs no screen: everything a person must see or decide on the way goes through the
// installed WarPresenter, by default the game's own windows.
//
// A computer ruler's war: fill force, targetCity, side 3, camp 1, the officers (at most 10,
// NO_OFFICER-terminated, with their formations chosen), officerCount and food, then StartWar.

#include <initializer_list>

#include "platform/support.h"
#include "world/ids.h"

inline constexpr u32 MAX_ARMY_OFFICERS = 10;  // sides 1 and 3
inline constexpr u32 MAX_ALLY_OFFICERS = 5;  // sides 2 and 4
inline constexpr u32 ARMY_FOOD_CAP = 50000;

inline constexpr u32 SIDE_DEFENDER = 1;
inline constexpr u32 SIDE_DEFENDER_ALLY = 2;
inline constexpr u32 SIDE_ATTACKER = 3;
inline constexpr u32 SIDE_ATTACKER_PARTNER = 4;

// One army on its way to the target city.
struct ArmyOrder {
    u32 reserved = 0;
    u32 force = NO_FORCE;
    u32 targetCity = NO_CITY;
    u32 side = 0xFFFF;  // 1..4
    u32 officers[MAX_ARMY_OFFICERS + 1] = {NO_OFFICER};  // NO_OFFICER-terminated
    u32 food = 0;  // only sides 1 and 3 carry food
    u32 officerCount = 0;
    u32 camp = 0;  // 0 defending, 1 attacking
    u32 envoy = NO_OFFICER;  // side 1: the officer who went for help and marches with the army
};

// The marching army's soldiers and the estimated defenders', as the march's confirmation and
// its advisor's remark show them.
extern u32 g_warStrengths[2];

// What a person sees and decides while a war opens.
class WarPresenter {
public:
    virtual ~WarPresenter() = default;
    // Message `message` with its officer and city variables, shown for `pauses` message pauses
    // (0: until confirmed).
    virtual void Notice(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities,
                        u32 pauses) = 0;
    // Officer `speaker` (NO_OFFICER: no one) says message `message`.
    virtual void Say(u32 speaker, u32 message, std::initializer_list<u32> officers,
                     std::initializer_list<u32> cities) = 0;
    // A yes/no question; `text` (not nullptr) is the program's own text instead of a message.
    virtual bool Ask(u32 speaker, u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities,
                     const char* text) = 0;
    // A text of the program's own with an OK button.
    virtual void ShowText(const char* text) = 0;
    // One of the NO_FORCE-terminated forces, NO_FORCE when cancelled.
    virtual u32 PickForce(const u32* forces, u32 title) = 0;
    // One of the NO_CITY-terminated cities, NO_CITY when cancelled.
    virtual u32 PickCity(const u32* cities, u32 title) = 0;
    // One of the NO_OFFICER-terminated officers, NO_OFFICER when cancelled.
    virtual u32 PickOfficer(const u32* officers, u32 title) = 0;
    // The person's army: 1..max of the NO_OFFICER-terminated candidates into order (officers,
    // count); a fixed envoy (not NO_OFFICER) is first and stays chosen. False when cancelled,
    // which only a cancellable choice may answer.
    virtual bool ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy) = 0;
    // A number 0..max; `prompt` is the program's own text or a message's.
    virtual u32 InputNumber(u32 max, u32 initial, const char* prompt) = 0;
    // The map over the target city: hide the main map window, scroll there, play an effect
    // (1 the burning, 2 the war's start) or music (0 restores the season's).
    virtual void HideMainMap() = 0;
    virtual void ScrollToCity(u32 city) = 0;
    virtual void CityEffect(u32 city, u32 kind) = 0;
    virtual void PlayMusic(u32 music) = 0;
    // The people of the city (their own face) say message `message`.
    virtual void PeopleSay(u32 message, std::initializer_list<u32> officers, std::initializer_list<u32> cities) = 0;
    // The city's marker on the main map, after it changed hands.
    virtual void RedrawCity(u32 city) = 0;
};

// Shows nothing: every offer is declined, every pick cancelled, a person's army is the first
// candidates. For tests of the rules and for wars nobody watches.
class QuietWarPresenter : public WarPresenter {
public:
    void Notice(u32, std::initializer_list<u32>, std::initializer_list<u32>, u32) override {}
    void Say(u32, u32, std::initializer_list<u32>, std::initializer_list<u32>) override {}
    bool Ask(u32, u32 message, std::initializer_list<u32>, std::initializer_list<u32>, const char*) override;
    void ShowText(const char*) override {}
    u32 PickForce(const u32*, u32) override { return NO_FORCE; }
    u32 PickCity(const u32*, u32) override { return NO_CITY; }
    u32 PickOfficer(const u32*, u32) override { return NO_OFFICER; }
    bool ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool, u32 fixedEnvoy) override;
    u32 InputNumber(u32, u32, const char*) override { return 0; }
    void HideMainMap() override {}
    void ScrollToCity(u32) override {}
    void CityEffect(u32, u32) override {}
    void PlayMusic(u32) override {}
    void PeopleSay(u32, std::initializer_list<u32>, std::initializer_list<u32>) override {}
    void RedrawCity(u32) override {}
};

// nullptr: the game's own windows (GetScreenWarPresenter).
void SetWarPresenter(WarPresenter* presenter);
WarPresenter& GetWarPresenter();
WarPresenter& GetScreenWarPresenter();

// Opens the war of the attacker's order (side 3) and sets the battle-pending state bit. An order
// without officers, for a city that is not another force's, is refused (false) and nothing
// changes: the battle needs at least one attacking unit to align the arrivals on.
bool StartWar(const ArmyOrder& order);

// Food for 30 days: (soldiers / 150) x 30 + 30, at most ARMY_FOOD_CAP.
u32 ComputeArmyFoodNeed(const ArmyOrder& order);
// Takes the order's food from its force into the side's provisions and moves every officer out
// of his city into a battle unit of the side, highest city number first.
void DispatchArmy(const ArmyOrder& order);
// The officer's battle unit in the first free slot, still on its way; false when all 30 are
// taken.
bool CreateMarchingUnit(u32 officer, u32 side);
// The defender's or an ally's army from `count` NO_OFFICER-terminated candidates, at most `max`:
// a computer force takes its strongest, a person chooses. 0 when a person cancelled.
u32 ChooseArmyOfficers(ArmyOrder& order, u32 count, u32 max, u32* candidates, bool cancellable);
// Every unit loses the smallest arrival delay of side 3 (floor 0); the battle day starts there.
void AlignArrivalDays();

// ---- giving the city up --------------------------------------------------------------------

// The soldiers of the ten officers with the most who could defend the city from its owner's
// connected cities: the estimate the march's advisor and a defender judge by.
u32 EstimateCityDefence(u32 city);

// The defender's choice when the war opens: 1 when he gives the target city up (his officers
// escape or are captured, the people may follow him, the city may burn), 0 when he defends it.
u32 DecideAbandonCity();

// The size of side 3's army as a person defender is told it: "千" below 1000, else full-width
// digits of thousands ("３千"), ten thousands ("５万") or both leading digits ("１２万"). out
// holds at least ARMY_SIZE_TEXT_ROOM bytes.
inline constexpr u32 ARMY_SIZE_TEXT_ROOM = 16;
void FormatArmySizeText(u32 soldiers, char* out);

// The defender's side of burning the city: he takes what gold and food he can carry, loses fame,
// and the city loses 80% of its agriculture, flood control, commerce and defence and 10% of its
// people.
void BurnCityByDefender(u32 city);
// The attacker's answer: `gold` and `food` given to rebuild (rebuilt false: nothing given). The
// four values rise by value x 2 x (gold / 100) / 100; the attacker gains food / 1000 fame when
// he gave more than 999 food, else loses fame as a burner does.
void RebuildBurntCity(u32 city, bool rebuilt, u32 gold, u32 food);
// A computer attacker rebuilds when the defender's fame F is at least 300 and he has 5F gold
// and 5F food (the army's provisions counted); true when he did.
bool OfferComputerRebuild(u32 city);

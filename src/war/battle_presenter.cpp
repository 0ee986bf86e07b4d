#include "war/battle_presenter.h"

#include <algorithm>

#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/duel.h"
#include "world/officers.h"

namespace {

class QuietPresenter final : public BattlePresenter {
public:
    void Say(u32, u32, std::initializer_list<u32>, const char*) override {}
    void Notice(u32, std::initializer_list<u32>, const char*) override {}
    bool Ask(u32, std::initializer_list<u32>, const char*) override { return true; }
    void DrawCell(u32, u32) override {}
    void Effect(u32, u32) override {}
    void Sound(u32, u32) override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}
    void StatusBar() override {}
    u32 ChooseFacing(u32) override { return NO_DIRECTION; }
    u32 PickUnit(u32, const u32* candidates, u32) override { return candidates[0]; }
    u32 PickAttackKind(u32, u32, const u32* kinds, u32) override { return kinds[0]; }
    u32 PickCity(u32, const u32* cities, u32) override { return cities[0]; }
    u32 FightDuel(u32 challenger, u32 acceptor) override { return RunBattleDuel(challenger, acceptor); }
};

QuietPresenter g_quietPresenter;
BattlePresenter* g_presenter = &g_quietPresenter;

bool Shown() { return !IsBattleUnseen(); }

}  // namespace

void SetBattlePresenter(BattlePresenter* presenter)
{
    g_presenter = presenter != nullptr ? presenter : &g_quietPresenter;
}
BattlePresenter& GetBattlePresenter() { return *g_presenter; }

u32 DecideUnseenDuel(u32 first, u32 second)
{
    u32 side = PowerGapWinnerOf(GetOfficerWar(first), GetOfficerWar(second));
    return side == DUEL_NO_SIDE ? NO_OFFICER : (side == 1 ? first : second);
}

void BattleSay(u32 speaker, u32 message, std::initializer_list<u32> values, const char* text)
{
    if (Shown()) {
        g_presenter->Say(speaker, message, values, text);
    }
}

void BattleNotice(u32 message, std::initializer_list<u32> values, const char* text)
{
    if (Shown()) {
        g_presenter->Notice(message, values, text);
    }
}

bool BattleAsk(u32 message, std::initializer_list<u32> values, const char* text)
{
    return g_presenter->Ask(message, values, text);
}

void BattleDrawCell(u32 x, u32 y)
{
    if (Shown() && IsOnGrid(x, y)) {
        g_presenter->DrawCell(x, y);
    }
}

void BattleDrawUnit(u32 officer)
{
    if (IsUnitOnMap(officer)) {
        BattleDrawCell(GetUnitColumn(officer), GetUnitRow(officer));
    }
}

void BattleEffectAt(u32 effect, u32 officer)
{
    if (Shown()) {
        g_presenter->Effect(effect, officer);
    }
}

void BattleSound(u32 sound, u32 tenths)
{
    if (Shown()) {
        g_presenter->Sound(sound, tenths);
    }
}

void BattlePause(u32 tenths)
{
    if (Shown()) {
        g_presenter->Pause(tenths);
    }
}

void BattleWaitFrames(u32 frames)
{
    if (Shown()) {
        g_presenter->WaitFrames(frames);
    }
}

void BattleStatusBar()
{
    if (Shown()) {
        g_presenter->StatusBar();
    }
}

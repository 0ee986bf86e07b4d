// The war's aftermath as the person sees it: the map after the war, the result box that stays
// while its music plays, the garrison list and the captive window. Notices, questions and the
// captive's answer go through the event presentation.

#include <vector>

#include "flow/event_presentation.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/input.h"
#include "platform/music.h"
#include "strategy/info_screens.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "toolkit/message_box.h"
#include "war/war_aftermath.h"
#include "world/cities.h"
#include "world/ids.h"
#include "world/officers.h"

static_assert(CAPTIVE_FATE_RECRUIT == CAPTIVE_HIRE && CAPTIVE_FATE_RELEASE == CAPTIVE_RELEASE &&
              CAPTIVE_FATE_EXECUTE == CAPTIVE_BEHEAD);

namespace {

// 武力, 智力, 政治, 魅力 and 忠诚.
constexpr u32 GARRISON_COLUMNS = 0x07C0;

class AftermathWindows final : public AftermathPresenter {
public:
    void RedrawMap(bool unseen, const u32* forces) override
    {
        if (!unseen) {
            RestoreStrategyMap();
            return;
        }
        for (u32 i = 0; forces[i] != NO_FORCE; ++i) {
            for (u32 city : ForceCityChain(forces[i])) {
                RedrawCityMarker(city);
            }
        }
        DrawTurnBanner(0);
        FadeInSeasonMapPalette();
    }

    void AnnounceResult(u32 music, u32, const char* text) override
    {
        SetMusicLooping(0);
        PlayMusic(music);
        OpenMessageBox(text, MESSAGE_BOX_TIMED, MESSAGE_BOX_CENTRED);
        if (IsMusicPlaying()) {
            while (IsMusicPlaying() && !PollClickOrKey()) {
                WaitFrameTick();
            }
            FlushKeys();
        } else {
            WaitMessagePause(static_cast<int>(WAR_RESULT_PAUSES));
        }
        StopMusic();
        CloseMessageBox();
    }

    void Notice(u32 message, const char* text) override { EventNotice(message, text); }
    bool Ask(u32 message, const char* text) override { return EventAsk(message, text); }

    bool PickGarrison(const u32* officers, const char* title, bool* stays) override
    {
        std::vector<u32> listed;
        for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
            listed.push_back(officers[i]);
        }
        const u32 count = static_cast<u32>(listed.size());
        listed.push_back(NO_OFFICER);
        if (SelectOfficers(listed.data(), count, GARRISON_COLUMNS, 0, LIST_NO_SORT, title) == NO_EVENT_ID) {
            return false;
        }
        // The list may have been sorted: the marks are read by officer, not by row.
        for (u32 i = 0; i < count; ++i) {
            stays[i] = TestOfficerExtraFlags(officers[i], EXTRA_FLAG_LIST_SELECTED);
        }
        return true;
    }

    u32 AskCaptiveFate(u32 captive, u32 mode) override
    {
        NestedInfoLoop nested;
        OfficerInfoWindow window;
        LayoutOfficerInfoWindow(&window, captive, mode);
        const u32 answer = window.Run();
        return answer <= CAPTIVE_BEHEAD ? answer : CAPTIVE_RELEASE;
    }

    void CaptiveAnswers(u32 captive, u32 message, const char* text) override { EventSay(captive, message, text); }
};

}  // namespace

AftermathPresenter& GetAftermathWindows()
{
    static AftermathWindows windows;
    return windows;
}

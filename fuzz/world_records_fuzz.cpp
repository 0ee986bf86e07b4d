// Saved-world images with bytes overwritten at chosen offsets: whatever ValidateWorld accepts
// must be safe to play on (routes, queries, economy, names, sorts and personnel moves).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/world.h"

namespace {

// The size covers records 1 to MAX_OFFICERS with their extra part, so it must agree with the range
// and the flag that BLOCKS passes to the officer encoder and decoder.
constexpr std::size_t OFFICER_BLOCK = (OFFICER_STATE_SIZE + OFFICER_PROFILE_SIZE + OFFICER_EXTRA_SIZE) * MAX_OFFICERS;
constexpr std::size_t CITY_TABLES = CITY_STATE_TABLE_SIZE + CITY_INFO_TABLE_SIZE;
// Must stay the sum of the sizes in BLOCKS: BaselineImage writes the blocks end to end into a
// buffer of this length, so a block added only there would run past it.
constexpr std::size_t IMAGE_SIZE = GAME_STATE_BLOCK_SIZE + WORLD_HEADER_BLOCK_SIZE + OFFICER_BLOCK +
                                   ITEM_OWNER_TABLE_SIZE + FORCE_TABLE_SIZE + CITY_TABLES;

// Returns instead of stopping, so a run goes on after an id fault and the code behind it is
// exercised too.
void IgnoreFault(const char*, u32) {}

// The world's blocks in the order of a save slot.
struct Block {
    std::size_t size;
    bool (*encode)(u8* out, std::size_t size);
    bool (*decode)(const u8* in, std::size_t size);
};
// BaselineImage and LoadImage both walk this table, so they agree on where each block lies.
// Reordering it changes which field an existing input's offsets hit.
const Block BLOCKS[] = {
    {GAME_STATE_BLOCK_SIZE, [](u8* out, std::size_t n) { return EncodeGameStateBlock(g_gameState, out, n); },
     LoadGameStateBlock},
    {WORLD_HEADER_BLOCK_SIZE, [](u8* out, std::size_t n) { return EncodeWorldHeaderBlock(g_worldHeader, out, n); },
     LoadWorldHeaderBlock},
    {OFFICER_BLOCK, [](u8* out, std::size_t n) { return EncodeOfficerBlock(1, MAX_OFFICERS, true, out, n); },
     [](const u8* in, std::size_t n) { return DecodeOfficerBlock(in, n, 1, MAX_OFFICERS, true); }},
    {ITEM_OWNER_TABLE_SIZE, EncodeItemOwners, DecodeItemOwners},
    {FORCE_TABLE_SIZE, EncodeForceTable, DecodeForceTable},
    {CITY_TABLES, EncodeCityTables, DecodeCityTables},
};

// Three forces with officers of every kind, free and undiscovered officers, items, an alliance.
std::vector<u8> BaselineImage()
{
    ResetWorld();
    StoreSetupFlags(0);
    SetForceCount(0);
    u32 next = 1;
    // Takes the next unused id and derives the record from war: 80 gives intelligence 20, 8000
    // soldiers and experience 24000. War must not exceed 100, or the intelligence wraps.
    auto officer = [&next](u32 war) {
        u32 o = next++;
        OfficerState& s = *GetOfficerState(o);
        s.stateFlags = OFFICER_STATUS_ORDINARY;
        s.war = static_cast<u8>(war);
        s.intelligence = static_cast<u8>(100 - war);
        s.soldiers = static_cast<u16>(war * 100);
        s.experience = static_cast<u16>(war * 300);
        GetOfficerProfile(o)->name[0] = static_cast<char>('A' + o % 26);
        return o;
    };
    for (u32 force = 1; force <= 3; ++force) {
        u32 ruler = officer(80);
        u32 city = force * 10;
        MakeOfficerRuler(force, ruler);
        AddServingOfficer(city, ruler);
        for (u32 i = 0; i < 5; ++i) {
            // War runs 20, 35, 50, 65, 80. Even i goes to the ruler's city and odd i to the next
            // one, so force 1 has three of these officers in city 10 and two in city 11.
            u32 o = officer(20 + 15 * i);
            SetOfficerForce(o, force);
            AddServingOfficer(city + (i % 2), o);
        }
        u32 traveller = officer(50);
        SetOfficerForce(traveller, force);
        MakeOfficerTravelling(city, traveller);
    }
    // Cities 2, 9, 16, 23, 30 and so on. City 30 also belongs to force 3, so it has serving, free
    // and undiscovered officers together.
    for (u32 city = 2; city <= MAX_CITIES; city += 7) {
        u32 free = officer(40);
        SetOfficerCity(free, city);
        MakeOfficerFree(city, free);
        u32 hidden = officer(60);
        SetOfficerCity(hidden, city);
        MakeOfficerUndiscovered(city, hidden);
    }
    TransferItem(3, 2);
    TransferItem(31, 1);
    SetAllianceMonths(1, 2, 5);

    std::vector<u8> image(IMAGE_SIZE);
    u8* at = image.data();
    for (const Block& block : BLOCKS) {
        block.encode(at, block.size);
        at += block.size;
    }
    return image;
}

void LoadImage(const std::vector<u8>& image)
{
    const u8* at = image.data();
    for (const Block& block : BLOCKS) {
        // The result is not looked at, because the caller lets ValidateWorld judge whatever the
        // world holds afterwards.
        block.decode(at, block.size);
        at += block.size;
    }
}

// Equal weights make every officer tie in the weighted query.
u32 OneWeight(u32) { return 1; }

// Expects a world that ValidateWorld has accepted. Results are mostly dropped, since the calls are
// made to exercise the code and not to check its answers.
void PlayOn()
{
    RebuildCityRoutes();
    BuildForceTurnOrder();
    u32 list[MAX_OFFICERS + 1];
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        GetCityGovernor(city);
        CalcCityGoldIncome(city);
        CalcCityFoodIncome(city);
        CalcCityGoldUpkeep(city);
        CalcCityFoodUpkeep(city);
        GetCityNamePadded(city);
        PickCitySmartestOfficer(city);
        ListCitiesAroundCity(0x4349 | CITY_QUERY_PICK_MAX, city, nullptr);
        ListCityOfficersWeighted(0x4DF | QUERY_PICK_MIN | QUERY_PICK_MAX, city, OneWeight, list);
        // The inner call fills the list and returns its length before the sort starts.
        SortOfficerListByName(ListCityOfficers(0x4DF, city, list), list, false, nullptr, nullptr);
    }
    for (u32 force = 1; force <= MAX_FORCES; ++force) {
        GetForceFame(force);
        GetForceRulerName(force);
        GetForceColours(force);
        GetAvailableForceAdvisor(force);
        ListForces(FORCE_QUERY_ALLIED | FORCE_QUERY_BORDERING, force, nullptr);
        ListForceCities(0x020F, force, nullptr);
    }
    for (u32 o = 1; o <= 64; ++o) {  // the baseline's officers and some unused records
        for (u32 index = 0; index < OFFICER_ATTRIBUTE_COUNT; ++index) {
            GetOfficerAttribute(o, index);
        }
        GetOfficerNameCentred(o);
        GetOfficerStatusName(o);
        GetOfficerStatusSortKey(o);
        FindReachableTitle(o, false);
        CanOfficerBePromoted(o);
        LearnSkillsByExperience(o);
    }
    // A few moves on whatever lists the image holds.
    for (u32 city = 1; city <= MAX_CITIES; city += 5) {
        // Each list head is fetched only after the move before it, because moves change the lists.
        // The validity checks skip empty lists.
        u32 head = GetCityFirstOfficer(city);
        if (IsOfficerIdValid(head) && !IsOfficerRuler(head)) {
            DismissOfficer(head, city);
        }
        u32 free = GetCityFirstFreeOfficer(city);
        // Owner 255 means that no force holds the city, so there is nobody to join.
        if (IsOfficerIdValid(free) && GetCityOwner(city) != 255) {
            JoinOfficerToCityOwner(free, city, JOIN_FREE_OFFICER);
        }
        u32 hidden = GetCityFirstUndiscoveredOfficer(city);
        if (IsOfficerIdValid(hidden)) {
            KillOfficer(hidden);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once, on the first input, before IgnoreFault is installed; later inputs only copy it.
    static const std::vector<u8> baseline = BaselineImage();
    QuietWatchdog();
    SetWorldIdFaultHandler(IgnoreFault);
    std::vector<u8> image = baseline;
    // The bytes 0x40, 0x02, 0x05 store 5 at offset 0x0240, taken modulo the image size. One or two
    // bytes left at the end are ignored, and a later triple overwrites an earlier one at the same
    // offset.
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        std::size_t offset = (data[i] | static_cast<std::size_t>(data[i + 1]) << 8) % IMAGE_SIZE;
        image[offset] = data[i + 2];
    }
    // Clears what the previous input's moves left behind, so the outcome depends on this input
    // alone.
    ResetWorld();
    LoadImage(image);
    if (ValidateWorld(nullptr)) {
        PlayOn();
    }
    return 0;
}

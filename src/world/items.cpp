/*
 * Serves the constant tables of items, formations and titles, and keeps the saved table of who
 * owns each item. Ownership is recorded twice, as a bit in the officer's item mask and as an entry
 * in g_itemOwners; GiveItemToOfficer and TakeItemFromOfficer change both, and transfers are built
 * on them. Bonus and kind questions read the mask, while lists and bulk transfers scan the table.
 * Formation figures are unpacked from nibbles and then raised by the force's technology. Several
 * name functions return static buffers that later calls overwrite.
 */
#include "world/items.h"

#include <cstring>

#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "world/forces.h"
#include "world/id_faults.h"
#include "world/officers.h"
#include "world/record_bytes.h"
#include "world/record_format.h"
#include "world/world.h"

namespace {

// The record starts zeroed and the copy stops one byte short of the field, so the name always ends
// in a zero; a longer one would be cut.
ItemInfo Item(u32 war, u32 intelligenceDivisor, u32 politicsDivisor, const char* gbkName)
{
    ItemInfo info{};
    info.warBonus = static_cast<u8>(war);
    info.intelligenceDivisor = static_cast<u8>(intelligenceDivisor);
    info.politicsDivisor = static_cast<u8>(politicsDivisor);
    std::strncpy(info.name, gbkName, sizeof(info.name) - 1);
    return info;
}

// Combat figures and range are given as 1..16 and stored less one, so that 16 fits a nibble. A 0
// would wrap round and spill into the other nibbles.
FormationInfo Formation(const char* gbkName, u32 move, u32 attack, u32 defence, u32 bowAttack, u32 bowDefence,
                        u32 range, u32 terrain, u32 unreadNibble = 0)
{
    FormationInfo info{};
    std::strncpy(info.name, gbkName, sizeof(info.name) - 1);
    info.movePoints = static_cast<u8>(move);
    // From the top: attack, defence, bow attack, bow defence. The figures 10, 6, 2, 2 become
    // 0x9511.
    info.combatStats =
        static_cast<u16>((attack - 1) << 12 | (defence - 1) << 8 | (bowAttack - 1) << 4 | (bowDefence - 1));
    // Range takes the top nibble and terrain the low byte; the nibble between them is read by
    // neither getter.
    info.rangeAndTerrain = static_cast<u16>((range - 1) << 12 | unreadNibble << 8 | terrain);
    return info;
}

// Takes only the stem of the name; GetTitleName adds the common ending. The fame has to fit 16
// bits.
TitleEntry Title(const char* gbkStem, u32 fame)
{
    TitleEntry entry{};
    std::strncpy(entry.stem, gbkStem, sizeof(entry.stem) - 1);
    entry.requiredFame = static_cast<u16>(fame);
    return entry;
}

// A force's technology strengthens one formation.
struct TechnologyBonus {
    u32 formation;
    u32 technology;
    u32 attack;
    u32 defence;
    u32 bowAttack;
    u32 bowDefence;
    u32 range;
};
// The first number is a row of g_formations. Bonuses are added after unpacking, so a sum is not
// bound to a nibble: TECH_CATAPULTS lifts the bow attack of formation 10 from 2 to 16.
constexpr TechnologyBonus TECHNOLOGY_BONUSES[] = {
    {1, TECH_HEAVY_CAVALRY, 6, 2, 0, 0, 0}, {2, TECH_CROSSBOWS, 0, 0, 7, 0, 1},   {7, TECH_CHARIOTS, 0, 7, 0, 3, 0},
    {9, TECH_ARMOUR, 0, 4, 0, 8, 0},        {10, TECH_CATAPULTS, 0, 0, 14, 0, 0}, {12, TECH_TOWER_SHIPS, 3, 4, 0, 4, 0},
};

// NO_FORCE is turned away before the technology lookup, so an officer without a force fights with
// the plain figures. A formation has one row at most, so the first match is the only one.
const TechnologyBonus* FindTechnologyBonus(u32 formation, u32 force)
{
    if (force == NO_FORCE) {
        return nullptr;
    }
    for (const TechnologyBonus& bonus : TECHNOLOGY_BONUSES) {
        if (bonus.formation == formation && HasForceTechnology(force, bonus.technology)) {
            return &bonus;
        }
    }
    return nullptr;
}

// The ids 0..limit - 1 that pass `keep`, in order, into out (when given) ended by `end`; their
// count.
template <typename Keep>
u32 ListIdsBelow(u32 limit, u32 end, u32* out, Keep&& keep)
{
    // The end mark needs a place too, so out must have room for limit + 1 entries.
    IdListWriter ids(out, end);
    for (u32 id = 0; id < limit; ++id) {
        if (keep(id)) {
            ids.Add(id);
        }
    }
    return ids.Finish();
}

// Lookups clamp: an id past the end reads the last row, without a report.
u32 ClampItem(u32 item) { return item < ITEM_COUNT ? item : ITEM_COUNT - 1; }
u32 ClampFormation(u32 formation) { return formation < FORMATION_COUNT ? formation : FORMATION_COUNT - 1; }
// Undoes the packing: 0x9511 with shift 12 gives 9, and adding one brings back 10.
u32 CombatNibble(u32 formation, u32 shift) { return (GetFormationInfo(formation)->combatStats >> shift & 15) + 1; }

// Used where ownership is written. Clamping there would change the last item's owner instead, so a
// bad id is reported and refused.
bool IsItemInRange(u32 item)
{
    if (item < ITEM_COUNT) {
        return true;
    }
    ReportWorldIdFault("item", item);
    return false;
}

// The gap between the stored ability and 100, divided by the divisor and rounded up. With divisor
// 4 and ability 90, (4 + 99 - 90) / 4 gives 3. A smaller divisor therefore means a stronger item,
// and 0 means no bonus.
u32 DivisorBonus(u32 divisor, u32 stored)
{
    if (divisor == 0) {
        return 0;
    }
    // Signed, because an ability above divisor + 99 would otherwise wrap to a huge bonus.
    i32 v = static_cast<i32>(divisor) + 99 - static_cast<i32>(stored);
    return v > 0 ? static_cast<u32>(v) / divisor : 0;
}

// Takes the best single item, not a sum: weapons worth 9 and 7 give 9. The mask only allows an
// early return; the loop tries all held items, which works because an item without the bonus in
// question scores 0.
template <typename Bonus>
u32 BestHeldBonus(u32 officer, u32 kindMask, Bonus bonus)
{
    u32 held = GetOfficerItemMask(officer);
    if ((held & kindMask) == 0) {
        return 0;
    }
    u32 best = 0;
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        if (held >> item & 1) {
            u32 b = bonus(item);
            best = b > best ? b : best;
        }
    }
    return best;
}

}  // namespace

// An item's position is its id, its bit in the officers' masks and its place in the saved owner
// table, so rows cannot be moved on their own. The numbers are war bonus, intelligence divisor and
// politics divisor.
const ItemInfo g_items[ITEM_COUNT] = {
    Item(0, 3, 0, "岚谷兵法"_gbk),   Item(0, 4, 0, "兵法二十四编"_gbk), Item(0, 0, 4, "春秋穆岩传"_gbk),
    Item(0, 4, 0, "六韬"_gbk),       Item(0, 4, 0, "遁甲天书三卷"_gbk), Item(0, 4, 0, "太平要术"_gbk),
    Item(0, 0, 5, "西蜀地形图"_gbk), Item(0, 0, 5, "平蛮指掌图"_gbk),   Item(0, 5, 0, "澄溪新书"_gbk),
    Item(0, 0, 3, "史记"_gbk),       Item(0, 0, 0, "太平清领道"_gbk),   Item(0, 0, 0, "青囊书"_gbk),
    Item(12, 0, 0, "倚天剑"_gbk),    Item(11, 0, 0, "青釭剑"_gbk),      Item(10, 0, 0, "方天画戟"_gbk),
    Item(9, 0, 0, "青龙偃月刀"_gbk), Item(9, 0, 0, "蛇矛"_gbk),         Item(9, 0, 0, "铁脊蛇矛"_gbk),
    Item(8, 0, 0, "古锭刀"_gbk),     Item(8, 0, 0, "雌雄双剑"_gbk),     Item(7, 0, 0, "七星剑"_gbk),
    Item(7, 0, 0, "双铁戟"_gbk),     Item(7, 0, 0, "三尖刀"_gbk),       Item(6, 0, 0, "大斧"_gbk),
    Item(6, 0, 0, "铁鞭"_gbk),       Item(5, 0, 0, "铁蒺藜骨朵"_gbk),   Item(5, 0, 0, "流星锤"_gbk),
    Item(0, 0, 0, "赤兔马"_gbk),     Item(0, 0, 0, "的卢"_gbk),         Item(0, 0, 0, "爪黄飞电"_gbk),
    Item(0, 0, 0, "绝影"_gbk),       Item(0, 0, 0, "玉玺"_gbk),
};

// A row's position is the id used by TECHNOLOGY_BONUSES and by the bits of an officer's known
// formations, so the order is fixed.
const FormationInfo g_formations[FORMATION_COUNT] = {
    Formation("无阵"_gbk, 1, 1, 1, 1, 1, 2, TERRAIN_FLAT),
    Formation("锥行"_gbk, 24, 10, 6, 2, 2, 2, TERRAIN_FLAT),
    Formation("钩行"_gbk, 14, 4, 8, 8, 12, 2, TERRAIN_MOUNTAIN, 4),
    Formation("箕形"_gbk, 10, 8, 8, 10, 10, 2, TERRAIN_FLAT),
    Formation("鹤翼"_gbk, 12, 6, 10, 14, 4, 2, TERRAIN_FLAT),
    Formation("鱼鳞"_gbk, 16, 16, 4, 6, 2, 2, TERRAIN_FLAT),
    Formation("偃月"_gbk, 10, 12, 10, 6, 6, 2, TERRAIN_FLAT),
    Formation("锋矢"_gbk, 16, 16, 4, 4, 4, 2, TERRAIN_MOUNTAIN),
    Formation("衡轭"_gbk, 10, 4, 12, 10, 10, 2, TERRAIN_MOUNTAIN),
    Formation("长蛇"_gbk, 24, 10, 6, 4, 2, 2, TERRAIN_MOUNTAIN),
    Formation("方圆"_gbk, 10, 2, 16, 2, 16, 3, TERRAIN_FLAT),
    Formation("雁行"_gbk, 13, 2, 8, 16, 12, 3, TERRAIN_FLAT),
    Formation("水阵"_gbk, 16, 12, 10, 6, 10, 2, TERRAIN_WATER),
};

// Rows run from the highest required fame to the lowest, 300, which GetTitleRequiredFame also
// answers for an id outside the table.
const TitleEntry g_titleTable[TITLE_COUNT] = {
    Title("大"_gbk, 10000),  Title("骠骑"_gbk, 9000), Title("车骑"_gbk, 9000), Title("卫"_gbk, 8500),
    Title("征东"_gbk, 8000), Title("征南"_gbk, 8000), Title("征西"_gbk, 8000), Title("征北"_gbk, 8000),
    Title("镇东"_gbk, 7500), Title("镇南"_gbk, 7500), Title("镇西"_gbk, 7500), Title("镇北"_gbk, 7500),
    Title("安东"_gbk, 7000), Title("安南"_gbk, 7000), Title("安西"_gbk, 7000), Title("安北"_gbk, 7000),
    Title("平东"_gbk, 6500), Title("平南"_gbk, 6500), Title("平西"_gbk, 6500), Title("平北"_gbk, 6500),
    Title("前"_gbk, 6000),   Title("后"_gbk, 6000),   Title("左"_gbk, 6000),   Title("右"_gbk, 6000),
    Title("龙骧"_gbk, 5500), Title("征虏"_gbk, 5500), Title("镇军"_gbk, 5500), Title("安远"_gbk, 5500),
    Title("辅国"_gbk, 5500), Title("武卫"_gbk, 5000), Title("建威"_gbk, 5000), Title("建武"_gbk, 5000),
    Title("振威"_gbk, 4500), Title("振武"_gbk, 4500), Title("奋威"_gbk, 4500), Title("奋武"_gbk, 4500),
    Title("扬威"_gbk, 4000), Title("扬武"_gbk, 4000), Title("强弩"_gbk, 3500), Title("荡寇"_gbk, 3000),
    Title("昭文"_gbk, 3000), Title("讨逆"_gbk, 2500), Title("破虏"_gbk, 2500), Title("鹰扬"_gbk, 2000),
    Title("折冲"_gbk, 2000), Title("虎烈"_gbk, 2000), Title("威远"_gbk, 2000), Title("伏波"_gbk, 1500),
    Title("虎威"_gbk, 1500), Title("横江"_gbk, 1000), Title("安国"_gbk, 1000), Title("军师"_gbk, 600),
    Title("牙门"_gbk, 600),  Title("偏"_gbk, 300),    Title("裨"_gbk, 300),
};

const u32 g_itemKindMasks[5] = {ITEM_KIND_BOOKS_AND_MAPS, ITEM_KIND_MEDICAL_BOOKS, ITEM_KIND_WEAPONS, ITEM_KIND_HORSES,
                                ITEM_KIND_SEAL};

// A reference to the whole array, so its length stays known and range loops work on it.
u16 (&g_itemOwners)[ITEM_COUNT] = g_world.itemOwners;

// Clears the table only; the item bits held by the officers are not touched here.
void ResetItemOwners()
{
    for (u16& owner : g_itemOwners) {
        owner = NO_OFFICER;
    }
}

// ---- items ----------------------------------------------------------------------------------

const ItemInfo* GetItemInfo(u32 item) { return &g_items[ClampItem(item)]; }
// There is one buffer, so the next call replaces the name. Copy it before asking for a second one.
const char* GetItemName(u32 item)
{
    static char buffer[sizeof(ItemInfo::name)];
    std::memcpy(buffer, GetItemInfo(item)->name, sizeof(buffer));
    return buffer;
}
u32 GetItemWarBonus(u32 item) { return GetItemInfo(item)->warBonus; }
u32 GetItemIntelligenceDivisor(u32 item) { return GetItemInfo(item)->intelligenceDivisor; }
u32 GetItemPoliticsDivisor(u32 item) { return GetItemInfo(item)->politicsDivisor; }
u32 CalcItemIntelligenceBonus(u32 officer, u32 item)
{
    return DivisorBonus(GetItemIntelligenceDivisor(item), GetOfficerBaseIntelligence(officer));
}
u32 CalcItemPoliticsBonus(u32 officer, u32 item)
{
    return DivisorBonus(GetItemPoliticsDivisor(item), GetOfficerBasePolitics(officer));
}
u32 GetBestIntelligenceItemBonus(u32 officer)
{
    return BestHeldBonus(officer, ITEM_INTELLIGENCE_ITEMS,
                         [officer](u32 item) { return CalcItemIntelligenceBonus(officer, item); });
}
u32 GetBestPoliticsItemBonus(u32 officer)
{
    return BestHeldBonus(officer, ITEM_POLITICS_ITEMS,
                         [officer](u32 item) { return CalcItemPoliticsBonus(officer, item); });
}
u32 GetBestWeaponWarBonus(u32 officer)
{
    return BestHeldBonus(officer, ITEM_KIND_WEAPONS, [](u32 item) { return GetItemWarBonus(item); });
}

bool OwnsItemInMask(u32 officer, u32 mask) { return (GetOfficerItemMask(officer) & mask) != 0; }
bool OwnsIntelligenceItem(u32 officer) { return OwnsItemInMask(officer, ITEM_INTELLIGENCE_ITEMS); }
bool OwnsPoliticsItem(u32 officer) { return OwnsItemInMask(officer, ITEM_POLITICS_ITEMS); }
bool OwnsMedicalBook(u32 officer) { return OwnsItemInMask(officer, ITEM_KIND_MEDICAL_BOOKS); }
bool OwnsWeaponItem(u32 officer) { return OwnsItemInMask(officer, ITEM_KIND_WEAPONS); }
bool OwnsHorse(u32 officer) { return OwnsItemInMask(officer, ITEM_KIND_HORSES); }
// The id is clamped before the shift, since shifting a 32-bit value by 32 or more is undefined.
// With no matching kind the answer is 0, which OwnsItemOfSameKind turns into false.
u32 GetItemKindMask(u32 item)
{
    u32 bit = 1u << ClampItem(item);
    for (u32 mask : g_itemKindMasks) {
        if (mask & bit) {
            return mask;
        }
    }
    return 0;
}
// The item itself counts, so this is also true when it is the only one of its kind the officer
// holds.
bool OwnsItemOfSameKind(u32 officer, u32 item) { return OwnsItemInMask(officer, GetItemKindMask(item)); }

u16* GetItemOwnerSlot(u32 item) { return &g_itemOwners[ClampItem(item)]; }
u32 GetItemOwner(u32 item) { return *GetItemOwnerSlot(item); }
// Writes the table half of the record alone; the officer's bit has to be changed alongside it, as
// the two functions below do.
void SetItemOwnerEntry(u32 item, u32 officer)
{
    if (IsItemInRange(item)) {
        g_itemOwners[item] = static_cast<u16>(officer);
    }
}
// With NO_OFFICER as the officer this asks whether the item has no owner.
bool IsItemOwnedBy(u32 officer, u32 item) { return GetItemOwner(item) == officer; }

// A former owner's bit is not cleared here, so an item that already has an owner should go through
// TransferItem.
void GiveItemToOfficer(u32 officer, u32 item)
{
    if (IsItemInRange(item)) {
        AddOfficerItemBits(officer, 1u << item);
        SetItemOwnerEntry(item, officer);
    }
}

// The entry is cleared without checking whose it was, so officer must be the present owner, or
// that owner's bit stays set.
void TakeItemFromOfficer(u32 officer, u32 item)
{
    if (IsItemInRange(item)) {
        RemoveOfficerItemBits(officer, 1u << item);
        SetItemOwnerEntry(item, NO_OFFICER);
    }
}

void TakeAllItemsFromOfficer(u32 officer)
{
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        if (g_itemOwners[item] == officer) {
            TakeItemFromOfficer(officer, item);
        }
    }
}

// NO_OFFICER may stand on either side: as the present owner there is nothing to take, and as the
// receiver the item is left without an owner.
void TransferItem(u32 item, u32 officer)
{
    if (!IsItemInRange(item)) {
        return;
    }
    u32 owner = g_itemOwners[item];
    if (owner != NO_OFFICER) {
        // Taking has to come before giving, because it writes NO_OFFICER into the entry and would
        // wipe out the new owner.
        TakeItemFromOfficer(owner, item);
    }
    if (officer != NO_OFFICER) {
        GiveItemToOfficer(officer, item);
    }
}

// With from as NO_OFFICER, all unowned items go to the receiver.
void TransferAllItems(u32 from, u32 to)
{
    for (u32 item = 0; item < ITEM_COUNT; ++item) {
        if (g_itemOwners[item] == from) {
            TransferItem(item, to);
        }
    }
}

// Works from the owner table, not the officer's mask. With out as nullptr the items are only
// counted; otherwise it needs ITEM_COUNT + 1 places.
u32 ListOfficerItems(u32 officer, u32* out, bool includeSeal)
{
    return ListIdsBelow(ITEM_COUNT, NO_ITEM, out,
                        [&](u32 item) { return g_itemOwners[item] == officer && (item != ITEM_SEAL || includeSeal); });
}

bool EncodeItemOwners(u8* out, std::size_t capacity)
{
    if (out == nullptr || capacity < ITEM_OWNER_TABLE_SIZE) {
        return false;
    }
    EncodeRecords(g_itemOwners, ITEM_COUNT, out);
    return true;
}

bool DecodeItemOwners(const u8* image, std::size_t size) { return LoadItemOwners(image, size, 0, ITEM_COUNT); }

bool ReadItemOwners(DiskFile* file)
{
    std::vector<u8> image;
    return ReadRecordImage(file, image, ITEM_OWNER_TABLE_SIZE) && DecodeItemOwners(image.data(), image.size());
}

bool WriteItemOwners(DiskFile* file)
{
    std::vector<u8> image(ITEM_OWNER_TABLE_SIZE);
    return EncodeItemOwners(image.data(), image.size()) && WriteRecordImage(file, image);
}

// Loads count entries of two bytes each, starting at item first, so part of the table can be
// replaced. The officers' item bits are not rebuilt from it.
bool LoadItemOwners(const u8* image, std::size_t size, u32 first, u32 count)
{
    // first is tested before the subtraction so that ITEM_COUNT - first cannot wrap. With 32
    // items, first 30 and count 2 need 4 bytes, while count 3 is refused.
    if (image == nullptr || first > ITEM_COUNT || count > ITEM_COUNT - first || size < 2u * count) {
        return false;
    }
    DecodeRecords(image, count, g_itemOwners + first);
    return true;
}

// ---- formations -----------------------------------------------------------------------------

bool KnowsFormation(u32 officer, u32 formation)
{
    // FORMATION_NONE is known to everyone whatever the bits say. Other ids must be below 16 before
    // they are used as a shift.
    return formation == FORMATION_NONE ||
           (formation < 16 && (GetOfficerKnownFormations(officer) >> formation & 1) != 0);
}

u32 ListKnownFormations(u32 officer, u32* out)
{
    return ListIdsBelow(FORMATION_COUNT, NO_FORMATION, out, [&](u32 n) { return KnowsFormation(officer, n); });
}

const FormationInfo* GetFormationInfo(u32 formation) { return &g_formations[ClampFormation(formation)]; }

// The buffers are used in turn, so several names can appear in one message; a result lasts until
// FORMATION_COUNT further calls have been made. A bad id gives an empty string, not the last row's
// name.
const char* GetFormationName(u32 formation)
{
    static char buffers[FORMATION_COUNT][sizeof(FormationInfo::name)];
    static u32 next = 0;
    char* out = buffers[next];
    next = (next + 1) % FORMATION_COUNT;
    out[0] = 0;
    if (formation < FORMATION_COUNT) {
        std::memcpy(out, g_formations[formation].name, sizeof(FormationInfo::name));
    }
    return out;
}

const char* GetFormationFullName(u32 formation)
{
    // Room for four two-byte GBK characters and the closing zero.
    static char buffers[FORMATION_COUNT][9];
    static u32 next = 0;
    char* out = buffers[next];
    next = (next + 1) % FORMATION_COUNT;
    out[0] = 0;
    if (formation < FORMATION_COUNT) {
        std::memcpy(out, g_formations[formation].name, sizeof(FormationInfo::name));
        // These two names already end in the character that is added to the others.
        if (formation != FORMATION_NONE && formation != FORMATION_WATER) {
            std::strncat(out, "阵"_gbk, sizeof(buffers[0]) - 1 - std::strlen(out));
        }
    }
    return out;
}

u32 GetFormationAttack(u32 formation) { return CombatNibble(formation, 12); }
u32 GetFormationDefence(u32 formation) { return CombatNibble(formation, 8); }
u32 GetFormationBowAttack(u32 formation) { return CombatNibble(formation, 4); }
u32 GetFormationBowDefence(u32 formation) { return CombatNibble(formation, 0); }
u32 GetFormationRange(u32 formation) { return (GetFormationInfo(formation)->rangeAndTerrain >> 12) + 1u; }
u32 ReadFormationMovePoints(u32 formation) { return GetFormationInfo(formation)->movePoints; }
u32 GetFormationMovePoints(u32 formation) { return ReadFormationMovePoints(formation); }
u32 GetFormationTerrainType(u32 formation) { return GetFormationInfo(formation)->rangeAndTerrain & 0xFF; }

namespace {
// The member pointer picks which column of the bonus row to add, so one function serves all five
// figures.
u32 WithTechnology(u32 formation, u32 force, u32 base, u32 TechnologyBonus::*field)
{
    const TechnologyBonus* bonus = FindTechnologyBonus(formation, force);
    return base + (bonus != nullptr ? bonus->*field : 0);
}
}  // namespace

// Names the technology that would help this formation, whether or not a force has it; 0 when there
// is none.
u32 GetFormationTechnology(u32 formation)
{
    for (const TechnologyBonus& bonus : TECHNOLOGY_BONUSES) {
        if (bonus.formation == formation) {
            return bonus.technology;
        }
    }
    return 0;
}

// Formation 1 has attack 10; a force with TECH_HEAVY_CAVALRY gets 10 + 6 = 16.
u32 CalcForceFormationAttack(u32 formation, u32 force)
{
    return WithTechnology(formation, force, GetFormationAttack(formation), &TechnologyBonus::attack);
}
u32 CalcForceFormationDefence(u32 formation, u32 force)
{
    return WithTechnology(formation, force, GetFormationDefence(formation), &TechnologyBonus::defence);
}
u32 CalcForceFormationBowAttack(u32 formation, u32 force)
{
    return WithTechnology(formation, force, GetFormationBowAttack(formation), &TechnologyBonus::bowAttack);
}
u32 CalcForceFormationBowDefence(u32 formation, u32 force)
{
    return WithTechnology(formation, force, GetFormationBowDefence(formation), &TechnologyBonus::bowDefence);
}
u32 CalcForceFormationRange(u32 formation, u32 force)
{
    return WithTechnology(formation, force, GetFormationRange(formation), &TechnologyBonus::range);
}
// The force is looked up at each call, so an officer who changes force gets the new force's
// bonuses at once.
u32 GetOfficerFormationAttack(u32 formation, u32 officer)
{
    return CalcForceFormationAttack(formation, GetOfficerForce(officer));
}
u32 GetOfficerFormationDefence(u32 formation, u32 officer)
{
    return CalcForceFormationDefence(formation, GetOfficerForce(officer));
}
u32 GetOfficerFormationBowAttack(u32 formation, u32 officer)
{
    return CalcForceFormationBowAttack(formation, GetOfficerForce(officer));
}
u32 GetOfficerFormationBowDefence(u32 formation, u32 officer)
{
    return CalcForceFormationBowDefence(formation, GetOfficerForce(officer));
}
u32 GetOfficerFormationRange(u32 formation, u32 officer)
{
    return CalcForceFormationRange(formation, GetOfficerForce(officer));
}

// Shuffles what the teacher knows and takes the first formation the learner lacks, which makes the
// choice random. FORMATION_NONE cannot come out, as the learner counts as knowing it. NO_FORMATION
// means there is nothing to teach.
u32 PickFormationToLearn(u32 learner, u32 teacher, bool noWater)
{
    u32 known[FORMATION_COUNT + 1];
    u32 count = ListKnownFormations(teacher, known);
    // count leaves out the end mark, so the mark keeps its place behind the ids.
    ShuffleArray(known, count, 100);
    for (u32 i = 0; i < count; ++i) {
        u32 formation = known[i];
        if (!KnowsFormation(learner, formation) && !(noWater && formation == FORMATION_WATER)) {
            return formation;
        }
    }
    return NO_FORMATION;
}

// ---- titles ---------------------------------------------------------------------------------

const char* GetTitleStem(u32 title) { return title < TITLE_COUNT ? g_titleTable[title].stem : ""; }

// Joins stem and ending in one shared buffer, which the next call overwrites. An id outside the
// table gives an empty string; GetTitleNameOrDash shows dashes for NO_TITLE instead.
const char* GetTitleName(u32 title)
{
    static char buffer[16];
    buffer[0] = 0;
    if (title < TITLE_COUNT) {
        std::strncat(buffer, g_titleTable[title].stem, sizeof(TitleEntry::stem));
        // The limit is the space left less one, because strncat writes its closing zero beyond the
        // count it is given.
        std::strncat(buffer, "将军"_gbk, sizeof(buffer) - 1 - std::strlen(buffer));
    }
    return buffer;
}

const char* GetTitleNameOrDash(u32 title) { return title == NO_TITLE ? "－－－－"_gbk : GetTitleName(title); }

u32 GetTitleRequiredFame(u32 title) { return title < TITLE_COUNT ? g_titleTable[title].requiredFame : 300; }

u32 GetTitleMaxSoldiers(u32 title)
{
    // The division comes first and drops the remainder, so limits move in steps of 100. Fame 10000
    // gives 80 * 100 + 12000 = 20000, and fame 300 gives 2 * 100 + 12000 = 12200. Without a title
    // the limit is the base of 12000.
    return title < TITLE_COUNT ? g_titleTable[title].requiredFame / 125 * 100 + 12000 : 12000;
}

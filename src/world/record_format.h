/*
 * Turns packed structs into little-endian byte images and back by expanding a field table at
 * compile time into one copy per field. EncodeRecord and DecodeRecord assert that the table covers
 * the struct without a gap, then fold CopyField over its entries; the plural forms repeat this
 * along an array. A further record kind needs a RecordFormat specialisation declared before its
 * codec is first used. Neither buffer lengths nor field values are checked here, so callers supply
 * sizeof(Record) bytes per record and judge the decoded values themselves.
 */
#pragma once
// Byte-exact records described once: each record kind lists its fields (offset, width of an
// element, number of elements) in a constexpr table, and one encoder and one decoder walk that
// table. The files are little-endian; the records are packed structs whose fields lie at the
// offsets the files give them.

#include <cstddef>
#include <cstring>
#include <span>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/support.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

// Entries are passed to CopyField as template arguments, so the members must stay public and of
// plain integer types. An offset or count too large for 16 bits is cut by the macros' casts, and
// the table then fails DescribesWholeRecord because its running total falls short.
struct RecordField {
    u16 offset;
    u8 width;  // 1, 2 or 4 bytes
    u16 count;  // elements of an array field, 1 for a plain one
};

namespace record_format_detail {
// Strips every array dimension: a u16[3][4] member gives 2, and RECORD_FIELD then counts 24 / 2 =
// 12 elements. A nested struct gives its whole size instead, which is why such a member needs
// RECORD_FIELD_AS.
template <typename T>
constexpr u8 ElementWidth()
{
    return static_cast<u8>(sizeof(std::remove_all_extents_t<T>));
}
}  // namespace record_format_detail

// A field whose elements are its declared type (or its array's element type).
#define RECORD_FIELD(Record, member)                                                                                  \
    RecordField                                                                                                       \
    {                                                                                                                 \
        static_cast<u16>(offsetof(Record, member)), record_format_detail::ElementWidth<decltype(Record::member)>(),   \
            static_cast<u16>(sizeof(Record::member) / record_format_detail::ElementWidth<decltype(Record::member)>()) \
    }
// A field stored as a run of elements of the given type (a nested struct of words).
#define RECORD_FIELD_AS(Record, member, Element)                                      \
    RecordField                                                                       \
    {                                                                                 \
        static_cast<u16>(offsetof(Record, member)), static_cast<u8>(sizeof(Element)), \
            static_cast<u16>(sizeof(Record::member) / sizeof(Element))                \
    }

// True when the fields follow each other from offset 0 and end at the record's size, each of a
// width the encoder knows.
constexpr bool DescribesWholeRecord(std::span<const RecordField> fields, std::size_t size)
{
    // End of the fields walked so far. For SaveSlotHeader it runs 0, 2, 3, 4, 5 and, after the
    // nine name bytes, 14, which is the struct's size.
    std::size_t at = 0;
    for (const RecordField& f : fields) {
        // Requiring the exact offset refuses gaps, overlaps and entries out of order alike. A zero
        // count would add nothing to the total and slip past the other tests, so it is refused by
        // itself.
        if (f.offset != at || (f.width != 1 && f.width != 2 && f.width != 4) || f.count == 0) {
            return false;
        }
        at += std::size_t{f.width} * f.count;
    }
    // Catches members left out at the end of the table, which no offset comparison would notice.
    return at == size;
}

// Each record kind specialises it with `static constexpr RecordField fields[]`.
template <typename Record>
struct RecordFormat;

namespace record_format_detail {

// One field between a record (host order) and its image (little-endian), either way.
template <RecordField F, bool toImage>
void CopyField(const u8* from, u8* to)
{
    // One offset serves both sides because the packed struct and its image share the same layout;
    // only the byte order inside an element can differ.
    from += F.offset;
    to += F.offset;
    // Single bytes have no byte order, so the whole run is copied at once.
    if constexpr (F.width == 1) {
        std::memcpy(to, from, F.count);
    } else {
        using Word = std::conditional_t<F.width == 2, u16, u32>;
        for (u32 i = 0; i < F.count; ++i, from += F.width, to += F.width) {
            // Must start at zero, since decoding ORs the bytes into it one by one.
            Word v = 0;
            if constexpr (toImage) {
                // In a packed struct a word may lie at an odd address, so it is copied out rather
                // than read through a Word pointer. The copy also keeps the bits of signed
                // members: an i16 of -2 is written as FE FF.
                std::memcpy(&v, from, F.width);
                for (u32 b = 0; b < F.width; ++b) {
                    // Shifting takes the low byte first whatever the host's order: 0x1234 becomes
                    // 34 12.
                    to[b] = static_cast<u8>(v >> (8 * b));
                }
            } else {
                for (u32 b = 0; b < F.width; ++b) {
                    // Reverses the shift above: 34 then 12 gives 0x34 | 0x12 << 8 = 0x1234. The
                    // inner cast matters for four-byte words, where a plain u8 would be promoted
                    // to int and a shift by 24 could reach the sign bit.
                    v = static_cast<Word>(v | static_cast<Word>(from[b]) << (8 * b));
                }
                std::memcpy(to, &v, F.width);
            }
        }
    }
}

// The table is known when compiling, so each record's codec is straight code.
template <typename Record, std::size_t... I>
void EncodeAll(const Record& record, u8* out, std::index_sequence<I...>)
{
    (CopyField<RecordFormat<Record>::fields[I], true>(reinterpret_cast<const u8*>(&record), out), ...);
}

// The record is the destination here and is written through a byte pointer. As the table covers
// the whole struct, no member keeps an earlier value, and an uninitialised record may be passed
// in.
template <typename Record, std::size_t... I>
void DecodeAll(const u8* in, Record& record, std::index_sequence<I...>)
{
    (CopyField<RecordFormat<Record>::fields[I], false>(in, reinterpret_cast<u8*>(&record)), ...);
}

// Taken from the table itself, so an added entry lengthens the index sequence with no second
// number to update.
template <typename Record>
constexpr std::size_t FIELD_COUNT = std::size(RecordFormat<Record>::fields);

}  // namespace record_format_detail

// out must have room for sizeof(Record) bytes; nothing is written beyond them.
template <typename Record>
void EncodeRecord(const Record& record, u8* out)
{
    // A member added to the struct but not to its table stops the build here. A member that merely
    // changes its width still passes, because the macros follow the declaration, yet the file
    // layout changes with it.
    static_assert(DescribesWholeRecord(RecordFormat<Record>::fields, sizeof(Record)));
    record_format_detail::EncodeAll(record, out, std::make_index_sequence<record_format_detail::FIELD_COUNT<Record>>());
}

// Accepts whatever bytes it finds, so ranges and terminators are the caller's to check, as
// DecodeSlotHeader and AreBlocksSound do for saves.
template <typename Record>
void DecodeRecord(const u8* in, Record& record)
{
    static_assert(DescribesWholeRecord(RecordFormat<Record>::fields, sizeof(Record)));
    record_format_detail::DecodeAll(in, record, std::make_index_sequence<record_format_detail::FIELD_COUNT<Record>>());
}

// count records one after the other.
template <typename Record>
void EncodeRecords(const Record* records, std::size_t count, u8* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The stride equals the encoded length because the table is asserted to fill
        // sizeof(Record). Item owner 3, a u16, therefore lands at byte 6.
        EncodeRecord(records[i], out + i * sizeof(Record));
    }
}

// in must hold count * sizeof(Record) bytes. With a count of zero neither side is touched.
template <typename Record>
void DecodeRecords(const u8* in, std::size_t count, Record* records)
{
    for (std::size_t i = 0; i < count; ++i) {
        DecodeRecord(in + i * sizeof(Record), records[i]);
    }
}

// An item owner is one word: the owner table is a run of these records.
template <>
struct RecordFormat<u16> {
    // Offset 0, width 2, one element, written out because a plain u16 has no member for
    // RECORD_FIELD to name.
    static constexpr RecordField fields[] = {{0, 2, 1}};
};

// ---- The records ----------------------------------------------------------------------------

template <>
struct RecordFormat<GameStateBlock> {
    // Reserved members are listed too, since the walk must reach every byte; their contents thus
    // survive a save and load. forcePairMatrix has to follow forceTurnOrder directly:
    // IsTurnOrderSound reads its first byte as the end marker of a full list.
    static constexpr RecordField fields[] = {
        RECORD_FIELD(GameStateBlock, reserved0),
        RECORD_FIELD(GameStateBlock, optionFlags),
        RECORD_FIELD(GameStateBlock, stateFlags),
        RECORD_FIELD(GameStateBlock, setupFlags),
        RECORD_FIELD(GameStateBlock, nextAppearingOfficer),
        RECORD_FIELD(GameStateBlock, messageSpeed),
        RECORD_FIELD(GameStateBlock, scenarioNumber),
        RECORD_FIELD(GameStateBlock, turnIndex),
        RECORD_FIELD(GameStateBlock, forceTurnOrder),
        RECORD_FIELD(GameStateBlock, forcePairMatrix),
        RECORD_FIELD(GameStateBlock, reserved497),
        RECORD_FIELD(GameStateBlock, foodBuyRate),
        RECORD_FIELD(GameStateBlock, foodSellRate),
        RECORD_FIELD(GameStateBlock, savedRandomSeed),
        RECORD_FIELD(GameStateBlock, dateSeed),
        RECORD_FIELD(GameStateBlock, eventFlags),
        RECORD_FIELD(GameStateBlock, elapsedMonths),
        RECORD_FIELD(GameStateBlock, reserved527),
    };
};

// An array such as forceFlagColour takes one entry, its count derived from the declaration, so
// resizing it needs no edit here but does change the layout.
template <>
struct RecordFormat<WorldHeaderBlock> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(WorldHeaderBlock, year),
        RECORD_FIELD(WorldHeaderBlock, officerCount),
        RECORD_FIELD(WorldHeaderBlock, appearingOfficerCount),
        RECORD_FIELD(WorldHeaderBlock, month),
        RECORD_FIELD(WorldHeaderBlock, season),
        RECORD_FIELD(WorldHeaderBlock, forceCount),
        RECORD_FIELD(WorldHeaderBlock, forceFlagColour),
        RECORD_FIELD(WorldHeaderBlock, appearingOfficerYear),
    };
};

// Entries follow the byte order of the struct, not any grouping by meaning, so a new member's
// entry goes exactly where the member lies.
template <>
struct RecordFormat<CityState> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(CityState, reserveSoldiers),
        RECORD_FIELD(CityState, firstOfficer),
        RECORD_FIELD(CityState, firstFreeOfficer),
        RECORD_FIELD(CityState, firstUndiscoveredOfficer),
        RECORD_FIELD(CityState, firstTravellingOfficer),
        RECORD_FIELD(CityState, population),
        RECORD_FIELD(CityState, defence),
        RECORD_FIELD(CityState, status),
        RECORD_FIELD(CityState, agriculture),
        RECORD_FIELD(CityState, commerce),
        RECORD_FIELD(CityState, prevCity),
        RECORD_FIELD(CityState, nextCity),
        RECORD_FIELD(CityState, owner),
        RECORD_FIELD(CityState, floodControl),
        RECORD_FIELD(CityState, loyalty),
        RECORD_FIELD(CityState, reserveMorale),
        RECORD_FIELD(CityState, reserveTraining),
        RECORD_FIELD(CityState, revoltForce),
    };
};

// The entries read left to right, then down; that sequence is the byte order.
template <>
struct RecordFormat<CityInfo> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(CityInfo, name),        RECORD_FIELD(CityInfo, neighbours), RECORD_FIELD(CityInfo, agricultureCap),
        RECORD_FIELD(CityInfo, overviewPos), RECORD_FIELD(CityInfo, mainMapPos), RECORD_FIELD(CityInfo, commerceCap),
        RECORD_FIELD(CityInfo, flags),
    };
};

// RECORD_FIELD_AS takes the element type on trust. yearlyGoal is copied as 14 / 2 = 7 words, so a
// member of another width inside it could still divide evenly but would have its bytes ordered
// wrongly on a big-endian host.
template <>
struct RecordFormat<ForceState> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(ForceState, ruler),
        RECORD_FIELD(ForceState, troopStrength),
        RECORD_FIELD(ForceState, jointOperationPayment),
        RECORD_FIELD(ForceState, flags),
        RECORD_FIELD(ForceState, jointDevelopment),
        RECORD_FIELD(ForceState, fame),
        RECORD_FIELD(ForceState, advisor),
        RECORD_FIELD(ForceState, gold),
        RECORD_FIELD(ForceState, food),
        RECORD_FIELD(ForceState, firstCity),
        RECORD_FIELD(ForceState, reserved23),
        RECORD_FIELD(ForceState, archEnemy),
        RECORD_FIELD(ForceState, hostility),
        RECORD_FIELD(ForceState, jointOperationPartner),
        RECORD_FIELD(ForceState, jointOperationTargetCity),
        RECORD_FIELD(ForceState, jointOperationTargetForce),
        RECORD_FIELD(ForceState, reserved49),
        RECORD_FIELD(ForceState, jointDevelopmentPartner),
        RECORD_FIELD(ForceState, commandPoints),
        RECORD_FIELD(ForceState, commissionCity),
        RECORD_FIELD_AS(ForceState, yearlyGoal, i16),  // seven words
        RECORD_FIELD(ForceState, warsWon),
        RECORD_FIELD(ForceState, warsLost),
        RECORD_FIELD(ForceState, reserved71),
    };
};

// offsetof cannot name a bit-field, so a member that packs several values has to be declared as a
// whole integer and is copied as one.
template <>
struct RecordFormat<OfficerState> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(OfficerState, prevOfficer),
        RECORD_FIELD(OfficerState, nextOfficer),
        RECORD_FIELD(OfficerState, fame),
        RECORD_FIELD(OfficerState, experience),
        RECORD_FIELD(OfficerState, soldiers),
        RECORD_FIELD(OfficerState, stateFlags),
        RECORD_FIELD(OfficerState, war),
        RECORD_FIELD(OfficerState, intelligence),
        RECORD_FIELD(OfficerState, politics),
        RECORD_FIELD(OfficerState, charisma),
        RECORD_FIELD(OfficerState, training),
        RECORD_FIELD(OfficerState, morale),
        RECORD_FIELD(OfficerState, title),
        RECORD_FIELD(OfficerState, loyalty),
        RECORD_FIELD(OfficerState, city),
        RECORD_FIELD(OfficerState, force),
        RECORD_FIELD(OfficerState, dutiesAndCharacter),
        RECORD_FIELD(OfficerState, heldItems),
        RECORD_FIELD(OfficerState, skills),
    };
};

// Officer states, profiles and extras are separate tables in a slot, each MAX_OFFICERS long, so
// one officer's three records are not adjacent in the file.
template <>
struct RecordFormat<OfficerProfile> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(OfficerProfile, name),      RECORD_FIELD(OfficerProfile, compatibility),
        RECORD_FIELD(OfficerProfile, birth),     RECORD_FIELD(OfficerProfile, kinGroup),
        RECORD_FIELD(OfficerProfile, skillPlan), RECORD_FIELD(OfficerProfile, plannedSkills),
        RECORD_FIELD(OfficerProfile, personId),  RECORD_FIELD(OfficerProfile, parentId),
        RECORD_FIELD(OfficerProfile, traits),    RECORD_FIELD(OfficerProfile, knownFormations),
    };
};

// OFFICER_EXTRA_SIZE enters SAVE_SLOT_SIZE once per officer. Changing it alters SAVE_FILE_SIZE,
// and ReadSaveFile then refuses existing files as of the wrong size.
template <>
struct RecordFormat<OfficerExtra> {
    static constexpr RecordField fields[] = {
        RECORD_FIELD(OfficerExtra, secretForce), RECORD_FIELD(OfficerExtra, formerForce),
        RECORD_FIELD(OfficerExtra, stamina),     RECORD_FIELD(OfficerExtra, battleUnit),
        RECORD_FIELD(OfficerExtra, formation),   RECORD_FIELD(OfficerExtra, extraFlags),
    };
};

#pragma once
// The names for "none" of the world's ids, and the id lists the queries fill.

#include "platform/support.h"

inline constexpr u16 NO_OFFICER = 0xFFFF;  // also ends an officer list
inline constexpr u32 NO_CITY = 255;  // also ends a city list
inline constexpr u32 NO_FORCE = 255;  // also ends a force list
inline constexpr u32 NO_ITEM = 255;  // also ends an item list
inline constexpr u32 NO_TITLE = 255;
// Also ends a formation list; as an officer's chosen formation: choose one on the next use.
inline constexpr u32 NO_FORMATION = 255;
inline constexpr u32 NO_BATTLE_UNIT = 255;

// Writes an id list the caller may not want: with out nullptr the ids are only counted. Finish
// writes the end mark and answers the count.
class IdListWriter {
public:
    IdListWriter(u32* out, u32 end) : out_(out), end_(end) {}
    void Add(u32 id)
    {
        if (out_ != nullptr) {
            out_[count_] = id;
        }
        ++count_;
    }
    u32 Count() const { return count_; }
    u32 Finish() const
    {
        if (out_ != nullptr) {
            out_[count_] = end_;
        }
        return count_;
    }

private:
    u32* out_;
    u32 end_;
    u32 count_ = 0;
};

// An id list as the queries write it: at most CAPACITY ids followed by the END mark. It passes
// to the queries as the plain array they fill, and a range for walks it up to the mark (looked
// for afresh at every step, as a loop over the array would).
template <u32 CAPACITY, u32 END>
class IdList {
public:
    struct EndMark {};
    class Iterator {
    public:
        explicit Iterator(const u32* at) : at_(at) {}
        u32 operator*() const { return *at_; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(EndMark) const { return *at_ != END; }

    private:
        const u32* at_;
    };

    // Only the end mark: the queries write the ids before it, and nothing reads past it (the
    // month makes many of these lists of 401, and clearing them all cost it dearly).
    IdList() { ids_[0] = END; }

    operator u32*() { return ids_; }
    operator const u32*() const { return ids_; }
    Iterator begin() const { return Iterator(ids_); }
    EndMark end() const { return {}; }

private:
    u32 ids_[CAPACITY + 1];
};

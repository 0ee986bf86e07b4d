#pragma once
// The accessor rules shared by the world's records: an adder stores min(old + n, cap) and
// returns the new value (a signed comparison for the small fields, an unsigned one for stores
// and reserves); a subtractor floors at 0 and returns the new value.

#include "platform/support.h"

using FieldGetter = u32 (*)(u32 id);
using FieldSetter = void (*)(u32 id, u32 value);

inline u32 CappedSignedSum(u32 old, u32 n, u32 cap)
{
    i64 sum = static_cast<i64>(old) + static_cast<i32>(n);
    return sum > static_cast<i64>(cap) ? cap : static_cast<u32>(sum);
}

inline u32 CappedUnsignedSum(u32 old, u32 n, u32 cap)
{
    u64 sum = static_cast<u64>(old) + n;
    return sum > cap ? cap : static_cast<u32>(sum);
}

template <FieldGetter Get, FieldSetter Set>
u32 AddCappedSigned(u32 id, u32 n, u32 cap)
{
    Set(id, CappedSignedSum(Get(id), n, cap));
    return Get(id);
}

template <FieldGetter Get, FieldSetter Set>
u32 AddCappedUnsigned(u32 id, u32 n, u32 cap)
{
    Set(id, CappedUnsignedSum(Get(id), n, cap));
    return Get(id);
}

template <FieldGetter Get, FieldSetter Set>
u32 SubFloored(u32 id, u32 n)
{
    Set(id, SubtractClamped(Get(id), n));
    return Get(id);
}

// The test, set and clear of a 16-bit flag word of a record; Record(id) gives the record (with
// its own id checks). Each bounds-checks the id once.
#define WORLD_FLAG_WORD(Test, Set, Clear, Record, field)                   \
    bool Test(u32 id, u32 mask) { return (Record(id).field & mask) != 0; } \
    void Set(u32 id, u32 mask)                                             \
    {                                                                      \
        auto& r = Record(id);                                              \
        r.field = static_cast<u16>(r.field | mask);                        \
    }                                                                      \
    void Clear(u32 id, u32 mask)                                           \
    {                                                                      \
        auto& r = Record(id);                                              \
        r.field = static_cast<u16>(r.field & ~mask);                       \
    }

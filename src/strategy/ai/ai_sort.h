#pragma once
// The computer rulers' sorts of id lists: stable, largest key first, like the sorts of the lists
// shown to a player.

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/support.h"

template <std::size_t N>
void SortByKeyDescending(u32* ids, u32 count, const std::array<u32, N>& keys)
{
    std::array<u32, N> order{};
    for (u32 i = 0; i < count; ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.begin() + count, [&](u32 a, u32 b) { return keys[a] > keys[b]; });
    std::array<u32, N> sorted{};
    for (u32 i = 0; i < count; ++i) {
        sorted[i] = ids[order[i]];
    }
    std::copy(sorted.begin(), sorted.begin() + count, ids);
}

// The ids sorted by a value of each, largest first (smallest first with largestFirst false).
template <std::size_t N = 401, typename Value>
void SortIdsBy(u32* ids, u32 count, Value value, bool largestFirst = true)
{
    std::array<u32, N> keys{};
    for (u32 i = 0; i < count; ++i) {
        keys[i] = largestFirst ? value(ids[i]) : ~value(ids[i]);
    }
    SortByKeyDescending(ids, count, keys);
}

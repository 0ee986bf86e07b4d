// Deterministic byte buffers for exercising and measuring the codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class SampleKind {
    RANDOM,  // uniform bytes: nothing to match
    REPETITIVE,  // one short pattern over and over
    MIXED,  // text-like phrases, runs, noise and near-copies of earlier stretches
};

std::vector<uint8_t> MakeSampleBytes(SampleKind kind, size_t n, uint32_t seed);

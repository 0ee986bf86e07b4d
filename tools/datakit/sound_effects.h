// The wave effects of the free data set: one short wave file for every name of the game's effect
// table (WAVE_FILES), made of tones and noise: RIFF WAVE, PCM, mono, 8 bits, 11,025 Hz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t EFFECT_SAMPLE_RATE = 11025;
constexpr uint32_t WAVE_HEADER_SIZE = 44;

// A RIFF WAVE file of 8-bit unsigned mono PCM samples.
std::vector<uint8_t> EncodeWaveFile(const std::vector<uint8_t>& samples, uint32_t rate);

// The sound of effect n (0..45); empty for another n.
std::vector<uint8_t> BuildSoundEffect(uint32_t n);

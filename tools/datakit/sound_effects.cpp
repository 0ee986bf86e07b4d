#include "datakit/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "datakit/raster.h"
#include "platform/music.h"

namespace {

enum class Shape { SINE, SQUARE, SAW, NOISE };

// One sound of an effect: a tone gliding from one pitch to another (for noise, a low-pass
// cut-off gliding), shaped by a short attack and an exponential decay, struck `repeats` times
// `interval` seconds apart.
struct Voice {
    Shape shape;
    double start, length;  // seconds
    double fromHz, toHz;
    double volume;  // 0..1
    double decay = 0;  // per second; 0 holds the level to a short release
    int repeats = 1;
    double interval = 0;
};

struct Recipe {
    double seconds;
    std::initializer_list<Voice> voices;
};

using S = Shape;

// Index order of WAVE_FILES.
const Recipe RECIPES[] = {
    // 0 harvest: a bright rising arpeggio
    {0.6,
     {{S::SINE, 0, 0.2, 523, 523, 0.5, 8},
      {S::SINE, 0.12, 0.2, 659, 659, 0.5, 8},
      {S::SINE, 0.24, 0.35, 784, 784, 0.6, 6}}},
    // 1 epidemic: a low tone sinking
    {0.8, {{S::SQUARE, 0, 0.8, 220, 110, 0.35, 2}}},
    // 2 rebellion: drums under a low horn
    {0.8, {{S::NOISE, 0, 0.12, 400, 200, 0.8, 25, 4, 0.18}, {S::SAW, 0.05, 0.7, 147, 139, 0.3, 2}}},
    // 3 storm: wind rising and falling
    {1.0, {{S::NOISE, 0, 1.0, 300, 1800, 0.7, 1.5}}},
    // 4 locusts: a buzzing swarm
    {0.8, {{S::SQUARE, 0, 0.8, 180, 190, 0.2, 1}, {S::NOISE, 0, 0.8, 2500, 2500, 0.3, 1}}},
    // 5 war on the map: four drum beats
    {0.8, {{S::SINE, 0, 0.15, 110, 50, 0.9, 20, 4, 0.18}}},
    // 6 success: a major chord rising
    {0.6,
     {{S::SINE, 0, 0.15, 440, 440, 0.5, 10},
      {S::SINE, 0.1, 0.15, 554, 554, 0.5, 10},
      {S::SINE, 0.2, 0.4, 659, 659, 0.6, 5}}},
    // 7 failure: two falling notes
    {0.6, {{S::SQUARE, 0, 0.2, 330, 330, 0.35, 6}, {S::SQUARE, 0.22, 0.38, 247, 233, 0.35, 4}}},
    // 8 level up: a quick sweep and a chime
    {0.5, {{S::SINE, 0, 0.2, 400, 1200, 0.5, 2}, {S::SINE, 0.2, 0.3, 1319, 1319, 0.5, 9}}},
    // 9 urging: two knocks
    {0.3, {{S::NOISE, 0, 0.05, 1200, 600, 0.9, 60, 2, 0.14}}},
    // 10 treason: a low dissonance
    {0.7, {{S::SAW, 0, 0.7, 110, 108, 0.3, 3}, {S::SAW, 0, 0.7, 156, 150, 0.25, 3}}},
    // 11 scheme: three sly falling notes
    {0.5,
     {{S::SINE, 0, 0.12, 880, 860, 0.4, 12},
      {S::SINE, 0.14, 0.12, 784, 764, 0.4, 12},
      {S::SINE, 0.28, 0.2, 622, 600, 0.4, 8}}},
    // 12 fire attack: a whoosh and crackling
    {0.8, {{S::NOISE, 0, 0.6, 400, 2500, 0.6, 3}, {S::NOISE, 0.15, 0.04, 3000, 3000, 0.5, 60, 8, 0.07}}},
    // 13 confusion: a warbling tone
    {0.6, {{S::SINE, 0, 0.1, 500, 700, 0.4, 0, 6, 0.1}}},
    // 14 confusion, the second: higher and faster
    {0.5, {{S::SINE, 0, 0.06, 800, 1100, 0.35, 0, 8, 0.06}}},
    // 15 morale: a horn rising a fifth
    {0.6, {{S::SAW, 0, 0.25, 220, 220, 0.35, 1}, {S::SAW, 0.25, 0.35, 330, 330, 0.35, 2}}},
    // 16 prayer for rain: soft rain and a chime
    {0.9, {{S::NOISE, 0, 0.9, 5000, 3000, 0.25, 0.5}, {S::SINE, 0.1, 0.6, 1047, 1047, 0.4, 5}}},
    // 17 ambush: a sudden blow
    {0.5, {{S::SINE, 0, 0.3, 90, 40, 0.9, 10}, {S::NOISE, 0, 0.25, 1500, 300, 0.6, 12}}},
    // 18 lightning: a crack and the rumble after it
    {1.0, {{S::NOISE, 0, 0.08, 5000, 5000, 0.9, 30}, {S::NOISE, 0.05, 0.95, 400, 120, 0.8, 3}}},
    // 19 sorcery: a shimmering rise
    {0.7, {{S::SINE, 0, 0.7, 600, 1600, 0.35, 2}, {S::SINE, 0, 0.7, 606, 1616, 0.3, 2}}},
    // 20 sorcery, the second: a shimmering fall
    {0.7, {{S::SINE, 0, 0.7, 1600, 500, 0.35, 2}, {S::SINE, 0, 0.7, 1612, 505, 0.3, 2}}},
    // 21 water attack: rushing water
    {0.9, {{S::NOISE, 0, 0.9, 2500, 400, 0.7, 2}}},
    // 22 water, the second: a splash
    {0.5, {{S::NOISE, 0, 0.5, 4000, 800, 0.8, 8}, {S::SINE, 0, 0.15, 300, 120, 0.4, 15}}},
    // 23 surrender: a soft falling tone
    {0.6, {{S::SINE, 0, 0.6, 392, 262, 0.45, 3}}},
    // 24 counter-scheme: three sly rising notes
    {0.5,
     {{S::SINE, 0, 0.12, 622, 640, 0.4, 12},
      {S::SINE, 0.14, 0.12, 784, 800, 0.4, 12},
      {S::SINE, 0.28, 0.2, 880, 900, 0.4, 8}}},
    // 25 attack: a clash
    {0.4, {{S::NOISE, 0, 0.15, 3000, 1000, 0.7, 20}, {S::SINE, 0, 0.35, 900, 880, 0.35, 10}}},
    // 26 volley: many arrows at once
    {0.6, {{S::NOISE, 0, 0.15, 1500, 4000, 0.5, 6, 6, 0.07}}},
    // 27 charge: fast drums and a low shout
    {0.8, {{S::SINE, 0, 0.1, 120, 60, 0.8, 25, 6, 0.12}, {S::SAW, 0.1, 0.6, 180, 240, 0.3, 2}}},
    // 28 arrows: falling whistles
    {0.6, {{S::SINE, 0, 0.25, 2400, 1200, 0.4, 4, 2, 0.25}}},
    // 29 fire arrows: whistles and crackling
    {0.7, {{S::SINE, 0, 0.25, 2200, 1100, 0.35, 4, 2, 0.25}, {S::NOISE, 0.2, 0.04, 3000, 3000, 0.4, 60, 6, 0.08}}},
    // 30 mud: a low squelch
    {0.5, {{S::SINE, 0, 0.25, 140, 60, 0.6, 6, 2, 0.22}}},
    // 31 fire put out: a hiss
    {0.7, {{S::NOISE, 0, 0.7, 6000, 4000, 0.6, 4}}},
    // 32 soldiers: the murmur of a crowd
    {0.9, {{S::NOISE, 0, 0.9, 600, 500, 0.5, 0.5}, {S::SAW, 0, 0.9, 130, 126, 0.1, 0.5}}},
    // 33 naming oneself: a horn call
    {0.7, {{S::SAW, 0, 0.3, 294, 294, 0.35, 1}, {S::SAW, 0.3, 0.4, 392, 392, 0.35, 2}}},
    // 34 horse: hooves and a neigh
    {0.9, {{S::NOISE, 0, 0.04, 800, 800, 0.7, 50, 4, 0.12}, {S::SINE, 0.5, 0.4, 700, 500, 0.35, 3}}},
    // 35 clang of metal: a ringing strike
    {0.6,
     {{S::SINE, 0, 0.6, 800, 800, 0.4, 7},
      {S::SINE, 0, 0.6, 1130, 1130, 0.3, 9},
      {S::SINE, 0, 0.6, 1560, 1560, 0.2, 11}}},
    // 36 struck by a blade: a slash and a thud
    {0.4, {{S::NOISE, 0, 0.12, 2000, 5000, 0.7, 15}, {S::SINE, 0.08, 0.25, 150, 70, 0.6, 12}}},
    // 37 a soft tone
    {0.4, {{S::SINE, 0, 0.4, 300, 200, 0.5, 6}}},
    // 38 fall from a horse: a heavy thud
    {0.5, {{S::SINE, 0, 0.4, 100, 45, 0.9, 8}, {S::NOISE, 0, 0.3, 600, 200, 0.5, 10}}},
    // 39 bow shot: a twang and a whistle
    {0.5, {{S::SQUARE, 0, 0.15, 180, 170, 0.4, 20}, {S::SINE, 0.05, 0.35, 2000, 1400, 0.3, 5}}},
    // 40 a blade's sweep
    {0.3, {{S::NOISE, 0, 0.3, 800, 5000, 0.7, 8}}},
    // 41 a hundred thrusts: quick blows
    {0.9, {{S::NOISE, 0, 0.05, 2500, 1500, 0.6, 40, 10, 0.085}}},
    // 42 critical blow: a heavy strike that rings
    {0.7,
     {{S::NOISE, 0, 0.2, 3000, 600, 0.9, 12},
      {S::SINE, 0, 0.2, 120, 50, 0.7, 10},
      {S::SINE, 0.02, 0.6, 1200, 1190, 0.3, 5}}},
    // 43 landslide: a long rumble
    {1.0, {{S::NOISE, 0, 1.0, 300, 100, 0.9, 1.5}}},
    // 44 falling rocks: tumbling thuds
    {0.8, {{S::SINE, 0, 0.15, 130, 60, 0.8, 18, 5, 0.15}, {S::NOISE, 0, 0.8, 500, 200, 0.4, 2}}},
    // 45 battle cry: a rising shout
    {0.6, {{S::SAW, 0, 0.6, 200, 280, 0.35, 2}, {S::SAW, 0, 0.6, 203, 284, 0.25, 2}}},
};
static_assert(std::size(RECIPES) == WAVE_EFFECT_COUNT);

constexpr uint32_t NOISE_SEED = 0x50A0D000u;
constexpr double RELEASE_SECONDS = 0.02;

void AddVoice(std::vector<double>& mix, const Voice& v, uint32_t seed)
{
    DataRandom random(seed);
    const double rate = EFFECT_SAMPLE_RATE;
    for (int r = 0; r < v.repeats; ++r) {
        const size_t first = static_cast<size_t>((v.start + r * v.interval) * rate);
        const size_t count = static_cast<size_t>(v.length * rate);
        double phase = 0, low = 0;
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = i / rate, u = t / v.length;
            const double hz = v.fromHz + (v.toHz - v.fromHz) * u;
            double s = 0;
            switch (v.shape) {
                case Shape::SINE: s = std::sin(2 * std::numbers::pi * phase); break;
                case Shape::SQUARE: s = phase < 0.5 ? 0.8 : -0.8; break;
                case Shape::SAW: s = 2 * phase - 1; break;
                case Shape::NOISE: {
                    // White noise through a one-pole low-pass at hz.
                    const double white = random.Below(65536) / 32767.5 - 1;
                    const double k = 1 - std::exp(-2 * std::numbers::pi * hz / rate);
                    low += k * (white - low);
                    s = low * 1.8;
                    break;
                }
            }
            phase += hz / rate;
            phase -= std::floor(phase);
            double envelope = std::min(1.0, t / 0.005) * std::exp(-v.decay * t);
            envelope *= std::min(1.0, (v.length - t) / RELEASE_SECONDS);
            mix[first + i] += v.volume * envelope * s;
        }
    }
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> EncodeWaveFile(const std::vector<uint8_t>& samples, uint32_t rate)
{
    const uint32_t size = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> out;
    out.reserve(WAVE_HEADER_SIZE + size + 1);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 36 + size + (size & 1), 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    PutLe(out, rate, 4);  // bytes a second
    PutLe(out, 1, 2);  // bytes a sample
    PutLe(out, 8, 2);  // bits a sample
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
    PutLe(out, size, 4);
    out.insert(out.end(), samples.begin(), samples.end());
    if (size & 1) out.push_back(128);  // chunks are padded to an even size
    return out;
}

std::vector<uint8_t> BuildSoundEffect(uint32_t n)
{
    if (n >= WAVE_EFFECT_COUNT) return {};
    const Recipe& recipe = RECIPES[n];
    std::vector<double> mix(static_cast<size_t>(recipe.seconds * EFFECT_SAMPLE_RATE), 0);
    uint32_t voice = 0;
    for (const Voice& v : recipe.voices) AddVoice(mix, v, NOISE_SEED + n * 16 + voice++);
    // Loud but never clipped.
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    const double gain = peak > 0 ? 0.85 / peak : 0;
    std::vector<uint8_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<uint8_t>(std::clamp(std::lround(128 + 127 * gain * mix[i]), 1L, 255L));
    return EncodeWaveFile(samples, EFFECT_SAMPLE_RATE);
}

// Music and wave effects through SDL_mixer. The mixer's "finished" callbacks run on the audio
// thread (or inside a halt on ours); they only queue a notice, and a halt we asked for queues
// none: the playing device is taken out of its slot before the halt.
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl/media_sdl.h"
#include "host/sdl/sdl_internal.h"

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int WAVE_CHANNEL = 0;
// Movie sound is kept at most this far ahead of what has been heard.
constexpr std::size_t MOVIE_SOUND_LIMIT = SAMPLE_RATE * 2 * 4;

enum class AudioState { Closed, Open, Unavailable };
AudioState g_audioState = AudioState::Closed;

// SDL_mixer and the sixteen codec libraries it brings took longer to load than SDL and all the
// rest, so they are loaded with the audio output, which opens in the background. Every call
// below goes through this table, filled before the state is Open.
// clang-format off
#define HESHUAN_MIXER_CALLS(X)                                                                     \
    X(Init) X(Quit) X(OpenAudioDevice) X(CloseAudio) X(AllocateChannels) X(HookMusicFinished)      \
    X(ChannelFinished) X(SetPostMix) X(LoadMUS) X(FreeMusic) X(PlayMusic) X(PlayingMusic)          \
    X(HaltMusic) X(LoadWAV) X(PlayChannel) X(Playing) X(HaltChannel) X(FreeChunk)
// clang-format on

struct MixerCalls {
#define HESHUAN_MIXER_MEMBER(name) decltype(&Mix_##name) name = nullptr;
    HESHUAN_MIXER_CALLS(HESHUAN_MIXER_MEMBER)
#undef HESHUAN_MIXER_MEMBER
};
MixerCalls g_mix;

constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

// Without the library there is no sound, as if there were no audio device, and one line on
// stderr says why.
bool LoadMixer()
{
    static bool tried = false, loaded = false;
    if (tried) return loaded;
    tried = true;
    void* handle = dlopen(MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "heshuan: no sound (%s)\n", dlerror());
        return false;
    }
    MixerCalls calls;
    bool complete = true;
#define HESHUAN_MIXER_LOOK_UP(name)                                                   \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(handle, "Mix_" #name)); \
    complete = complete && calls.name != nullptr;
    HESHUAN_MIXER_CALLS(HESHUAN_MIXER_LOOK_UP)
#undef HESHUAN_MIXER_LOOK_UP
    if (!complete) {
        std::fprintf(stderr, "heshuan: no sound (%s lacks a call the game uses)\n", MIXER_LIBRARY);
        dlclose(handle);
        return false;
    }
    g_mix = calls;
    loaded = true;
    return true;
}

// Opens the output in the background; every use of the mixer joins it first. Joined at the
// latest when the program ends. An SDL thread, so that what SDL keeps per thread is freed.
struct AudioOpener {
    SDL_Thread* thread = nullptr;
    ~AudioOpener() { Await(); }
    void Await()
    {
        if (thread != nullptr) SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
};
AudioOpener g_audioOpener;
int g_nextDevice = 1;

// The device whose track or wave is playing; taken by whoever ends it first.
std::atomic<int> g_playingCd{0};
std::atomic<int> g_playingWave{0};

struct CdDevice {
    int id = 0;
    Mix_Music* music = nullptr;
    std::string path;
};
CdDevice g_cd;

struct WaveDevice {
    Mix_Chunk* chunk = nullptr;
};
std::map<int, WaveDevice> g_waves;
int g_waveChannelOwner = 0;  // the wave device that last played on the channel

// Movie sound, filled by the game's thread and drained by the mixer's thread.
std::mutex g_movieSoundLock;
std::vector<std::int16_t> g_movieSound;
std::size_t g_movieSoundRead = 0;
std::atomic<std::uint64_t> g_movieSoundMixed{0};

void OnMusicFinished()
{
    int device = g_playingCd.exchange(0);
    if (device != 0) HostPostMediaNotice(false, device);
}

void OnChannelFinished(int channel)
{
    if (channel != WAVE_CHANNEL) return;
    int device = g_playingWave.exchange(0);
    if (device != 0) HostPostMediaNotice(false, device);
}

void MixMovieSound(void* /*unused*/, Uint8* stream, int length)
{
    std::lock_guard<std::mutex> lock(g_movieSoundLock);
    std::size_t available = g_movieSound.size() - g_movieSoundRead;
    std::size_t count = std::min(available, static_cast<std::size_t>(length) / 2);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const std::int16_t* in = g_movieSound.data() + g_movieSoundRead;
    for (std::size_t i = 0; i < count; ++i) {
        int mixed = out[i] + in[i];
        out[i] = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
    }
    g_movieSoundRead += count;
    g_movieSoundMixed += count;
    if (g_movieSoundRead == g_movieSound.size()) {
        g_movieSound.clear();
        g_movieSoundRead = 0;
    }
}

void StopCdNow()
{
    g_playingCd.store(0);
    g_mix.HaltMusic();
}

void StopWaveNow(int device)
{
    if (g_waveChannelOwner != device) return;
    g_playingWave.store(0);
    g_mix.HaltChannel(WAVE_CHANNEL);
}

}  // namespace

// --- Audio output -----------------------------------------------------------------------------

namespace {

void OpenAudioNow()
{
    g_audioState = AudioState::Unavailable;
    SdlHostCatchEndSignals();  // the audio subsystem starts SDL's events too
    if (!LoadMixer() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    g_mix.Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
    // No format changes allowed: SDL converts for the device, so the movie sound can assume ours.
    if (g_mix.OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        g_mix.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    g_mix.AllocateChannels(4);
    g_mix.HookMusicFinished(OnMusicFinished);
    g_mix.ChannelFinished(OnChannelFinished);
    g_mix.SetPostMix(MixMovieSound, nullptr);
    g_audioState = AudioState::Open;
}

}  // namespace

bool SdlMediaOpenAudio()
{
    g_audioOpener.Await();
    if (g_audioState == AudioState::Closed) OpenAudioNow();
    return g_audioState == AudioState::Open;
}

void HostBeginOpeningAudio()
{
    g_audioOpener.Await();
    if (g_audioState != AudioState::Closed) return;
    auto open = [](void*) {
        OpenAudioNow();
        return 0;
    };
    g_audioOpener.thread = SDL_CreateThread(open, "heshuan audio", nullptr);
}

void SdlMediaCloseAudio()
{
    g_audioOpener.Await();
    if (g_audioState == AudioState::Open) {
        g_mix.SetPostMix(nullptr, nullptr);
        g_mix.HookMusicFinished(nullptr);
        g_mix.ChannelFinished(nullptr);
        g_mix.CloseAudio();
        g_mix.Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_audioState = AudioState::Closed;
    SdlMovieClearSound();
}

int SdlMediaNextDevice() { return g_nextDevice++; }

int SdlMediaSampleRate() { return SAMPLE_RATE; }

void SdlMovieQueueSound(const std::int16_t* samples, std::size_t count)
{
    if (g_audioState != AudioState::Open) return;
    std::lock_guard<std::mutex> lock(g_movieSoundLock);
    if (g_movieSound.size() - g_movieSoundRead + count > MOVIE_SOUND_LIMIT) return;
    g_movieSound.insert(g_movieSound.end(), samples, samples + count);
}

std::uint64_t SdlMovieSoundMixed() { return g_movieSoundMixed.load(); }

void SdlMovieClearSound()
{
    std::lock_guard<std::mutex> lock(g_movieSoundLock);
    g_movieSound.clear();
    g_movieSoundRead = 0;
}

// --- CD music ---------------------------------------------------------------------------------

int HostOpenCdDevice()
{
    if (g_cd.id != 0 || !SdlMediaOpenAudio()) return 0;
    g_cd.id = SdlMediaNextDevice();
    return g_cd.id;
}

bool HostCloseCdDevice(int device)
{
    if (device == 0 || device != g_cd.id) return false;
    StopCdNow();
    if (g_cd.music != nullptr) g_mix.FreeMusic(g_cd.music);
    g_cd = CdDevice{};
    return true;
}

bool HostPlayCdFile(int device, const char* path)
{
    if (device == 0 || device != g_cd.id || path == nullptr) return false;
    StopCdNow();
    if (g_cd.music == nullptr || g_cd.path != path) {
        if (g_cd.music != nullptr) g_mix.FreeMusic(g_cd.music);
        g_cd.music = g_mix.LoadMUS(path);
        g_cd.path = g_cd.music != nullptr ? path : "";
        if (g_cd.music == nullptr) return false;
    }
    g_playingCd.store(device);
    if (g_mix.PlayMusic(g_cd.music, 0) != 0) {
        g_playingCd.store(0);
        return false;
    }
    return true;
}

bool HostIsCdPlaying(int device)
{
    return device != 0 && device == g_cd.id && g_playingCd.load() == device && g_mix.PlayingMusic();
}

bool HostStopCd(int device)
{
    if (device == 0 || device != g_cd.id) return false;
    StopCdNow();
    return true;
}

// --- Wave effects -----------------------------------------------------------------------------

int HostOpenWave(const char* path)
{
    if (path == nullptr || !SdlMediaOpenAudio()) return 0;
    Mix_Chunk* chunk = g_mix.LoadWAV(path);
    if (chunk == nullptr) return 0;
    int device = SdlMediaNextDevice();
    g_waves[device].chunk = chunk;
    return device;
}

bool HostPlayWave(int device)
{
    auto it = g_waves.find(device);
    if (it == g_waves.end()) return false;
    StopWaveNow(g_waveChannelOwner);
    g_waveChannelOwner = device;
    g_playingWave.store(device);
    if (g_mix.PlayChannel(WAVE_CHANNEL, it->second.chunk, 0) < 0) {
        g_playingWave.store(0);
        return false;
    }
    return true;
}

bool HostIsWavePlaying(int device)
{
    return g_waves.count(device) != 0 && g_waveChannelOwner == device && g_playingWave.load() == device &&
           g_mix.Playing(WAVE_CHANNEL);
}

bool HostStopWave(int device)
{
    if (g_waves.count(device) == 0) return false;
    StopWaveNow(device);
    return true;
}

bool HostCloseWave(int device)
{
    auto it = g_waves.find(device);
    if (it == g_waves.end()) return false;
    StopWaveNow(device);
    if (g_waveChannelOwner == device) g_waveChannelOwner = 0;
    g_mix.FreeChunk(it->second.chunk);
    g_waves.erase(it);
    return true;
}

// --- Backend ----------------------------------------------------------------------------------

void HostShutdownMedia()
{
    SdlMovieCloseAll();
    HostCloseCdDevice(g_cd.id);
    while (!g_waves.empty()) HostCloseWave(g_waves.begin()->first);
    SdlMediaCloseAudio();
}

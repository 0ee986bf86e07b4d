/*
 * Simulates the CD, wave and movie devices for tests. One state object, built on first use, holds
 * the open devices by number, the per-file settings and the call log; the Host calls and the test
 * controls both work on it. A play call looks up the file's duration and arms a timer on the
 * virtual clock. When that timer fires, or a test finishes the device, playing ends and a notice
 * is queued. Settings are read when a call needs them, so a test must make them before the call
 * they are meant to affect.
 */
#include "host/headless/media_fake.h"

#include <strings.h>

#include <algorithm>
#include <map>

#include "host/headless/headless_internal.h"
#include "host/host.h"

namespace {

struct FileSettings {
    std::uint32_t durationMs = 0;
    // Tells a duration set to 0, which plays until stopped, from one never set, which falls back
    // to the default of the device's kind.
    bool durationSet = false;
    int width = 320;
    int height = 240;
    bool undecodable = false;
};

// Orders file names without regard to case, so settings made for "storm.WAV" are found for
// "STORM.wav".
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

void ResetHook();

struct FakeMediaState {
    FakeMediaState()
    {
        // The first use of the state registers the hook, so from then on headless::Reset clears
        // the media devices too.
        static bool hooked = false;
        if (!hooked) headless::AddResetHook(ResetHook);
        hooked = true;
    }
    bool audioAvailable = true;
    int nextId = 1;
    std::map<int, FakeMediaDevice> devices;
    std::map<std::string, FileSettings, CaseLess> files;
    std::vector<std::string> log;
};

FakeMediaState& State()
{
    static FakeMediaState state;
    return state;
}

void ResetHook() { FakeMediaReset(); }

// Settings and log entries go by bare file name: "data/track20.ogg" gives "track20.ogg". A null
// path gives an empty name.
std::string BaseName(const char* path)
{
    std::string p = path != nullptr ? path : "";
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

const char* KindName(FakeMediaKind kind)
{
    switch (kind) {
        case FakeMediaKind::Cd: return "cd";
        case FakeMediaKind::Wave: return "wave";
        case FakeMediaKind::Movie: return "movie";
    }
    return "?";
}

// Writes one entry as kind, call and device number, with the extra text after a space if there is
// any, as in "movie.place 3 10,20".
void Log(FakeMediaKind kind, const char* what, int device, const std::string& extra = {})
{
    std::string line = std::string(KindName(kind)) + "." + what + " " + std::to_string(device);
    if (!extra.empty()) line += " " + extra;
    State().log.push_back(line);
}

FileSettings SettingsFor(const std::string& file)
{
    auto it = State().files.find(file);
    return it != State().files.end() ? it->second : FileSettings{};
}

std::uint32_t DurationFor(FakeMediaKind kind, const std::string& file)
{
    FileSettings settings = SettingsFor(file);
    if (settings.durationSet) return settings.durationMs;
    switch (kind) {
        case FakeMediaKind::Cd: return 0;
        case FakeMediaKind::Wave: return 300;
        case FakeMediaKind::Movie: return 1000;
    }
    return 0;
}

// A number that belongs to another kind counts as unknown, so a wave call on a movie device fails
// instead of touching the movie. The pointer holds until that device is closed.
FakeMediaDevice* Find(int device, FakeMediaKind kind)
{
    auto it = State().devices.find(device);
    if (it == State().devices.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

void CancelEnd(FakeMediaDevice& d)
{
    if (d.timer != 0) headless::CancelTimer(d.timer);
    d.timer = 0;
}

// Shared by the timer and FakeMediaFinish. Cancelling the timer first keeps a device that is
// finished early from being ended again later, and a device that is not playing queues no notice.
void End(FakeMediaDevice& d)
{
    CancelEnd(d);
    if (!d.playing) return;
    d.playing = false;
    HostPostMediaNotice(d.kind == FakeMediaKind::Movie, d.id);
}

// Playing again restarts the device: the old timer goes first, or it would cut the new run short.
// A wave with the default 300 ms started at clock 500 gets endsAtMs 800. With duration 0 no timer
// is armed and endsAtMs stays 0.
void Start(FakeMediaDevice& d)
{
    CancelEnd(d);
    std::uint32_t duration = DurationFor(d.kind, d.file);
    d.playing = true;
    d.plays++;
    d.endsAtMs = 0;
    if (duration == 0) return;
    // The action captures the number and looks the device up again, because a pointer would dangle
    // if the device were closed in the meantime.
    int id = d.id;
    d.endsAtMs = headless::Now() + duration;
    d.timer = headless::AddTimer(d.endsAtMs, [id] {
        auto it = State().devices.find(id);
        if (it != State().devices.end()) {
            // This timer has just fired, so its id is cleared before End would try to cancel it.
            it->second.timer = 0;
            End(it->second);
        }
    });
}

int Open(FakeMediaKind kind, const std::string& file)
{
    FakeMediaState& s = State();
    // All three kinds draw from this counter. It starts at 1, so 0 stays free to mean failure.
    int id = s.nextId++;
    FakeMediaDevice d;
    d.id = id;
    d.kind = kind;
    d.file = file;
    s.devices[id] = d;
    Log(kind, "open", id, file);
    return id;
}

bool Close(int device, FakeMediaKind kind)
{
    FakeMediaDevice* d = Find(device, kind);
    if (d == nullptr) return false;
    // The timer must go before the entry is erased, since its id is stored there.
    CancelEnd(*d);
    State().devices.erase(device);
    Log(kind, "close", device);
    return true;
}

// Cancels the timer and clears the flag without going through End, so no notice is queued. A known
// device that is already silent still returns true and is logged.
bool Stop(int device, FakeMediaKind kind)
{
    FakeMediaDevice* d = Find(device, kind);
    if (d == nullptr) return false;
    CancelEnd(*d);
    d->playing = false;
    Log(kind, "stop", device);
    return true;
}

bool IsPlaying(int device, FakeMediaKind kind)
{
    FakeMediaDevice* d = Find(device, kind);
    return d != nullptr && d->playing;
}

}  // namespace

// --- Test controls ---------------------------------------------------------------------------

void FakeMediaReset()
{
    FakeMediaState& s = State();
    // Timers are cancelled while the devices still hold their ids; clearing the map first would
    // lose them.
    for (auto& [id, d] : s.devices) CancelEnd(d);
    s.audioAvailable = true;
    s.nextId = 1;
    s.devices.clear();
    s.files.clear();
    s.log.clear();
}

void FakeMediaSetAudioAvailable(bool available) { State().audioAvailable = available; }

void FakeMediaSetDuration(const std::string& fileName, std::uint32_t ms)
{
    // Indexing creates the entry with its defaults if the file has none, so each setter changes
    // its own fields and leaves the rest alone.
    FileSettings& settings = State().files[fileName];
    settings.durationMs = ms;
    settings.durationSet = true;
}

void FakeMediaSetMovieSize(const std::string& fileName, int width, int height)
{
    FileSettings& settings = State().files[fileName];
    settings.width = width;
    settings.height = height;
}

void FakeMediaSetUndecodable(const std::string& fileName) { State().files[fileName].undecodable = true; }

void FakeMediaFinish(int device)
{
    auto it = State().devices.find(device);
    if (it != State().devices.end()) End(it->second);
}

// Marks each open movie, playing or not. The mark stays until HostTakeMovieClick reads it.
void FakeMediaClickMovie()
{
    for (auto& [id, d] : State().devices) {
        if (d.kind == FakeMediaKind::Movie) d.clicked = true;
    }
}

const std::vector<std::string>& FakeMediaLog() { return State().log; }

void FakeMediaClearLog() { State().log.clear(); }

const FakeMediaDevice* FakeMediaFind(int device)
{
    auto it = State().devices.find(device);
    return it != State().devices.end() ? &it->second : nullptr;
}

std::vector<const FakeMediaDevice*> FakeMediaOpen(FakeMediaKind kind)
{
    std::vector<const FakeMediaDevice*> open;
    // The map is sorted by number and numbers only grow between resets, which gives the
    // oldest-first order.
    for (const auto& [id, d] : State().devices) {
        if (d.kind == kind) open.push_back(&d);
    }
    return open;
}

// --- Host interface --------------------------------------------------------------------------

void HostBeginOpeningAudio() {}

int HostOpenCdDevice()
{
    if (!State().audioAvailable) return 0;
    return Open(FakeMediaKind::Cd, {});
}

bool HostCloseCdDevice(int device) { return Close(device, FakeMediaKind::Cd); }

bool HostPlayCdFile(int device, const char* path)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Cd);
    if (d == nullptr) return false;
    d->file = BaseName(path);
    // The CD device is opened without a file, so an undecodable track can fail only here. The
    // failed call is not logged.
    if (SettingsFor(d->file).undecodable) return false;
    Start(*d);
    Log(FakeMediaKind::Cd, "play", device, d->file);
    return true;
}

bool HostIsCdPlaying(int device) { return IsPlaying(device, FakeMediaKind::Cd); }

bool HostStopCd(int device) { return Stop(device, FakeMediaKind::Cd); }

int HostOpenWave(const char* path)
{
    std::string file = BaseName(path);
    // A failed open uses up no device number and leaves no log entry.
    if (!State().audioAvailable || SettingsFor(file).undecodable) return 0;
    return Open(FakeMediaKind::Wave, file);
}

bool HostPlayWave(int device)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Wave);
    if (d == nullptr) return false;
    Start(*d);
    Log(FakeMediaKind::Wave, "play", device, d->file);
    return true;
}

bool HostIsWavePlaying(int device) { return IsPlaying(device, FakeMediaKind::Wave); }

bool HostStopWave(int device) { return Stop(device, FakeMediaKind::Wave); }

bool HostCloseWave(int device) { return Close(device, FakeMediaKind::Wave); }

int HostOpenMovie(const char* path)
{
    // Audio availability is not checked, so movies open even when the audio devices do not.
    std::string file = BaseName(path);
    if (SettingsFor(file).undecodable) {
        Log(FakeMediaKind::Movie, "open-failed", 0, file);
        return 0;
    }
    return Open(FakeMediaKind::Movie, file);
}

bool HostGetMovieSize(int device, int* width, int* height)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Movie);
    if (d == nullptr) return false;
    FileSettings settings = SettingsFor(d->file);
    *width = settings.width;
    *height = settings.height;
    return true;
}

bool HostPlaceMovie(int device, int x, int y, int /*surfaceWidth*/, int /*surfaceHeight*/)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Movie);
    if (d == nullptr) return false;
    d->x = x;
    d->y = y;
    Log(FakeMediaKind::Movie, "place", device, std::to_string(x) + "," + std::to_string(y));
    return true;
}

bool HostPlayMovie(int device, bool fullScreen)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Movie);
    if (d == nullptr) return false;
    d->fullScreen = fullScreen;
    Start(*d);
    Log(FakeMediaKind::Movie, "play", device, fullScreen ? "full" : "window");
    return true;
}

// The fake's movies end by their timers.
void HostServiceMovie(int /*device*/) {}

bool HostIsMoviePlaying(int device) { return IsPlaying(device, FakeMediaKind::Movie); }

// Reading the click clears it, so one click is reported once.
bool HostTakeMovieClick(int device)
{
    FakeMediaDevice* d = Find(device, FakeMediaKind::Movie);
    if (d == nullptr || !d->clicked) return false;
    d->clicked = false;
    return true;
}

bool HostCloseMovie(int device) { return Close(device, FakeMediaKind::Movie); }

// Unlike FakeMediaReset, this keeps the log, the file settings and the number counter, so devices
// opened afterwards get new numbers. The closing is not logged.
void HostShutdownMedia()
{
    for (auto& [id, d] : State().devices) CancelEnd(d);
    State().devices.clear();
}

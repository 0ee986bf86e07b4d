// The movie device of the SDL backend: the player module is loaded on the first movie, from
// beside the program or from ../lib/heshuan next to its folder. Without the module there are
// no movies, as if the files were missing, and one line on stderr says why.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/host_media.h"
#include "host/sdl/media_sdl.h"
#include "host/sdl/movie_module.h"
#include "host/sdl/sdl_internal.h"

namespace {

// Adapts the two-argument notice call to the one-argument shape the module's table needs.
void PostMovieEnded(int device) { HostPostMediaNotice(true, device); }

// Filled by position, so the order must match the fields of MovieHostCalls. It has static storage
// because the module is handed its address, not a copy.
const MovieHostCalls g_hostCalls = {SdlHostWindow,      SdlHostRenderer,   SdlHostDrawFrame,   SdlHostFrameRect,
                                    SdlMediaNextDevice, SdlMediaOpenAudio, SdlMediaSampleRate, SdlMovieQueueSound,
                                    SdlMovieClearSound, PostMovieEnded};
const MovieModuleCalls* g_module = nullptr;
// Set before the first attempt, so a failed load is remembered too: later opens get null at once,
// with no new search and no second line on stderr.
bool g_tried = false;

std::string ProgramFolder()
{
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    // A program at /opt/game/bin/heshuan gives /opt/game/bin; one directly under / gives an empty
    // string, which still joins to a valid path.
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

const MovieModuleCalls* Module()
{
    if (g_tried) return g_module;
    g_tried = true;
    const std::string folder = ProgramFolder();
    const std::string places[] = {folder + "/" + MOVIE_MODULE_FILE, folder + "/../lib/heshuan/" + MOVIE_MODULE_FILE};
    std::string why;
    for (const std::string& place : places) {
        // RTLD_NOW makes an unresolved function fail here, where the next place can be tried,
        // instead of during a movie.
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // Keeps the first place's error; a file that loads but yields no player replaces it
            // below.
            if (why.empty()) why = dlerror();
            continue;
        }
        auto entry = reinterpret_cast<MovieModuleEntry>(dlsym(handle, MOVIE_MODULE_ENTRY));
        // On success the handle stays open for good, since the returned table and its functions
        // live inside the module.
        if (entry != nullptr && (g_module = entry(&g_hostCalls)) != nullptr) return g_module;
        why = place + ": no movie player in it";
        dlclose(handle);
    }
    std::fprintf(stderr, "heshuan: no movies (%s)\n", why.c_str());
    return nullptr;
}

}  // namespace

int HostOpenMovie(const char* path)
{
    if (path == nullptr) return 0;
    const MovieModuleCalls* m = Module();
    return m != nullptr ? m->open(path) : 0;
}

bool HostGetMovieSize(int device, int* width, int* height)
{
    // Tests g_module instead of calling Module(), so only opening a movie can trigger the load;
    // before that, this and the calls below answer false, zero or do nothing.
    return g_module != nullptr && g_module->getSize(device, width, height);
}

bool HostPlaceMovie(int device, int x, int y, int surfaceWidth, int surfaceHeight)
{
    return g_module != nullptr && g_module->place(device, x, y, surfaceWidth, surfaceHeight);
}

bool HostPlayMovie(int device, bool fullScreen) { return g_module != nullptr && g_module->play(device, fullScreen); }

void HostServiceMovie(int device)
{
    if (g_module != nullptr) g_module->service(device);
}

bool HostIsMoviePlaying(int device) { return g_module != nullptr && g_module->isPlaying(device); }

bool HostTakeMovieClick(int device) { return g_module != nullptr && g_module->takeClick(device); }

bool HostCloseMovie(int device) { return g_module != nullptr && g_module->close(device); }

void SdlMovieCloseAll()
{
    // A program that never opened a movie ends without loading the player.
    if (g_module != nullptr) g_module->closeAll();
}

std::uint64_t SdlMovieFramesShown() { return g_module != nullptr ? g_module->framesShown() : 0; }

// The movie player is a module of its own (it links FFmpeg, which costs start-up time and
// memory to a game that shows no movie): the backend loads it on the first movie and the two
// reach each other only through these tables.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// What the module uses of the backend.
struct MovieHostCalls {
    SDL_Window* (*window)();
    SDL_Renderer* (*renderer)();
    void (*drawFrame)();
    SDL_Rect (*frameRect)();
    int (*nextDevice)();
    bool (*openAudio)();
    int (*sampleRate)();
    void (*queueSound)(const std::int16_t* samples, std::size_t count);
    void (*clearSound)();
    void (*postMovieEnded)(int device);  // the notice the game hears when a movie ends
};

// The movie device's calls (as the host's HostOpenMovie ... HostCloseMovie).
struct MovieModuleCalls {
    int (*open)(const char* path);
    bool (*getSize)(int device, int* width, int* height);
    bool (*place)(int device, int x, int y, int surfaceWidth, int surfaceHeight);
    bool (*play)(int device, bool fullScreen);
    void (*service)(int device);
    bool (*isPlaying)(int device);
    bool (*takeClick)(int device);
    bool (*close)(int device);
    void (*closeAll)();
    std::uint64_t (*framesShown)();
};

// The module's one entry point, looked up by this name.
inline constexpr const char* MOVIE_MODULE_ENTRY = "HeshuanMovieModule";
inline constexpr const char* MOVIE_MODULE_FILE = "heshuan-movies.so";
using MovieModuleEntry = const MovieModuleCalls* (*)(const MovieHostCalls* host);

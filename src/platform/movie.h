// Movies: AVI files of the data directory, played centred in the main window at their own size
// or over the whole screen, while the game's palette gives way to the system's. A click or a key
// ends a skippable movie. The size is the one value kept in the host's settings store.
#pragma once

#include "platform/support.h"

constexpr u32 MOVIE_PLAY_WINDOW = 0;
constexpr u32 MOVIE_PLAY_FULL_SCREEN = 1;
constexpr int MOVIE_OPEN_TRIES = 5;

extern u32 g_moviePlaySize;  // 1 full screen, 0 window
extern i32 g_movieDeviceId;  // the open movie device
extern i32 g_movieOpen;  // 1 while a movie device is open
extern i32 g_moviePlaying;  // 1 from the start of playback to its end notice
extern i32 g_movieSkippable;  // the skippable flag of the movie being played
extern i32 g_movieSkipRequested;  // a click landed on the movie
extern Rect g_movieRect;  // the movie's place on the surface
extern i32 g_movieHook;  // 1 while clicks on the movie are watched

// The settings store; 1 when it can be used.
int OpenRegistryKey();
// The stored value when it is a 32-bit number; otherwise the default, which is then stored.
u32 ReadRegistryDword(const char* name, u32 defaultValue);

int InitMoviePlayer();
int OpenMovie(const char* file);
void PlaceMovieWindow();
void StartMovie();
// The movie device's end notice; 1 when it ended the movie that plays. The window procedure
// hands every "movie ended" notice here.
int OnMovieNotify(u32 flags, i32 device);
// The click watch: a left-button press landed on the movie's picture.
void OnMovieClicked();
void CloseMovie();
void UseSystemPalette();
void RestoreGamePalette();
void PlayMovie(const char* name, i32 repeat, i32 skippable, i32 pause);

// Closes an open movie and puts every value above back to its start.
void ResetMovie();

// Stand-ins for the SDL backend's audio and movie devices until they land in src/host/sdl: no
// audio output and no movie decoder, which the game treats as silence and skipped movies. They
// are weak and live in the host-common library, which links after both backends, so the real
// devices (and the headless fakes) always win. Delete this file when the SDL devices land.
#include "host/host.h"

__attribute__((weak)) int HostOpenCdDevice() { return 0; }
__attribute__((weak)) bool HostCloseCdDevice(int) { return false; }
__attribute__((weak)) bool HostPlayCdFile(int, const char*) { return false; }
__attribute__((weak)) bool HostIsCdPlaying(int) { return false; }
__attribute__((weak)) bool HostStopCd(int) { return false; }
__attribute__((weak)) int HostOpenWave(const char*) { return 0; }
__attribute__((weak)) bool HostPlayWave(int) { return false; }
__attribute__((weak)) bool HostIsWavePlaying(int) { return false; }
__attribute__((weak)) bool HostStopWave(int) { return false; }
__attribute__((weak)) bool HostCloseWave(int) { return false; }
__attribute__((weak)) int HostOpenMovie(const char*) { return 0; }
__attribute__((weak)) bool HostGetMovieSize(int, int*, int*) { return false; }
__attribute__((weak)) bool HostPlaceMovie(int, int, int, int, int) { return false; }
__attribute__((weak)) bool HostPlayMovie(int, bool) { return false; }
__attribute__((weak)) void HostServiceMovie(int) {}
__attribute__((weak)) bool HostIsMoviePlaying(int) { return false; }
__attribute__((weak)) bool HostTakeMovieClick(int) { return false; }
__attribute__((weak)) bool HostCloseMovie(int) { return false; }
__attribute__((weak)) void HostShutdownMedia() {}

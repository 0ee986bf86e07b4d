// The command scenes of the free data set: the figure frames (CANMA.HN), the backgrounds with
// their foreground masks (CANMB.HN) and the 51 scenes (CANMD.HN), all drawn and written here.
// The table in command_scene_files.cpp says which sprite of each scene stands for which officer
// and which markers each scene emits.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t FREE_SCENE_COUNT = 51;

std::vector<uint8_t> BuildSceneFramesFile();
std::vector<uint8_t> BuildSceneBackgroundsFile();
std::vector<uint8_t> BuildSceneScriptsFile();

// The entry of scene n as CANMD.HN holds it; empty for n >= FREE_SCENE_COUNT.
std::vector<uint8_t> BuildSceneEntry(uint32_t scene);
// The markers scene n emits, in order, when it plays from its start to its end.
std::vector<uint32_t> FreeSceneMarkers(uint32_t scene);
// How many of its first sprites a scene gives to officers (the callers' officers, in order).
uint32_t FreeSceneOfficerSprites(uint32_t scene);

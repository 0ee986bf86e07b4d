/*
 * Fills the two memory pools with the pictures a battle draws: tiles, units, surroundings and
 * short animations go to g_mapGraphicsMem, one map's terrain picture to g_packMem. The Read
 * functions check sizes and contents and report a refusal through their result and a text. The
 * Load functions call them with the shared archives and end the program on a refusal.
 * g_battle.mapIndex must be set before LoadTerrainPicture.
 */
#include "war/battle_graphics.h"

#include <cstdio>
#include <vector>

#include "flow/startup.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/pack.h"
#include "war/battle_state.h"

namespace {

// The file of the last refusal, for the stop message.
const char* g_refusedFile = "";

bool Refuse(std::string* problem, const char* file, const std::string& what)
{
    // Keeps only the pointer, so the name must outlive the call, as the literals used here do. The
    // text drops the two-character prefix: "A:HUNIT.HN" becomes "HUNIT.HN". The result is false so
    // that callers can return it directly.
    g_refusedFile = file;
    if (problem != nullptr) *problem = std::string(file + 2) + ": " + what;
    return false;
}

std::string SizeProblem(i32 size, u32 needed)
{
    if (size < 0) return "missing";
    return std::to_string(size) + " bytes, at least " + std::to_string(needed) + " needed";
}

// n bytes from the start of a plain file (opened and closed here unless it is kept open).
bool ReadFileStart(DataFile* open, const char* name, u32 n, u32 needed, u32 at, std::string* problem)
{
    DataFile own;
    DataFile* file = open;
    if (file == nullptr) {
        if (!OpenGameDataFile(&own, name, FILE_MODE_READ)) return Refuse(problem, name, "missing");
        file = &own;
    }
    const i32 size = GetDataFileSize(file);
    // The sign is tested before the cast, which would turn a negative size into a huge one. The
    // file may have to be longer than the n bytes read: only the first part of HANIME.HN is kept
    // in memory, the casts being read from it later.
    bool ok = size >= 0 && static_cast<u32>(size) >= needed &&
              ReadDataFileAt(file, 0, GetBlockPointer(&g_mapGraphicsMem, at), n) == n;
    // A file handed in open stays open for its owner.
    if (file == &own) CloseDataFile(&own);
    return ok || Refuse(problem, name, SizeProblem(size, needed));
}

}  // namespace

bool ReadBattleGraphics(DataFile* tiles, DataFile* animation, std::string* problem)
{
    if (g_mapGraphicsMem.data == nullptr || g_mapGraphicsMem.size < BATTLE_GRAPHICS_BYTES) {
        return Refuse(problem, "A:MGMem", "the pool is too small for the battle graphics");
    }
    u32 size = 0;
    if (!GetPackEntrySize(tiles, 0, &size) || size != TERRAIN_TILE_BYTES ||
        ReadPackEntry(tiles, 0, g_mapGraphicsMem.data + TERRAIN_TILES_AT, TERRAIN_TILE_BYTES) != TERRAIN_TILE_BYTES) {
        return Refuse(problem, "A:HEXGRP.HN", "entry 0 is missing, damaged or not 49536 bytes");
    }
    // Stops at the first file that fails, so the problem text names that one.
    return ReadFileStart(nullptr, "A:HUNIT.HN", UNIT_FILE_BYTES, UNIT_FILE_BYTES, UNIT_SPRITES_AT, problem) &&
           ReadFileStart(nullptr, "A:HENV.HN", ENVIRONMENT_FILE_BYTES, ENVIRONMENT_FILE_BYTES, 0, problem) &&
           ReadFileStart(animation, "A:HANIME.HN", ANIMATION_PART_BYTES, ANIMATION_FILE_BYTES, ANIMATION_AT, problem);
}

bool ReadTerrainPicture(DataFile* maps, u32 map, std::string* problem)
{
    if (g_packMem.data == nullptr || g_packMem.size < TERRAIN_PICTURE_AT + TERRAIN_PICTURE_BYTES) {
        return Refuse(problem, "A:PackMem", "the pool is too small for the battle map");
    }
    // The picture is checked in a buffer of its own and copied to the pool last, so a refused one
    // does not replace what is there.
    std::vector<u8> picture(TERRAIN_PICTURE_BYTES + 1);
    if (ReadPackEntry(maps, map, picture.data(), static_cast<u32>(picture.size())) != TERRAIN_PICTURE_BYTES) {
        return Refuse(problem, "A:HEXMAP.HN",
                      "the picture of map " + std::to_string(map) + " is missing, damaged or not 7200 bytes");
    }
    for (u32 i = 0; i < TERRAIN_PICTURE_BYTES; ++i) {
        const u32 layer = i / TERRAIN_LAYER_BYTES;
        // Each layer has its own number of tiles; a higher number would point past that layer's
        // tiles. NO_TILE marks an empty place and is let through.
        if (picture[i] != NO_TILE && picture[i] >= TERRAIN_LAYER_TILE_COUNT[layer]) {
            return Refuse(problem, "A:HEXMAP.HN",
                          "the picture of map " + std::to_string(map) + " names tile " + std::to_string(picture[i]) +
                              ", which layer " + std::to_string(layer) + " does not have");
        }
    }
    WriteToBlock(&g_packMem, TERRAIN_PICTURE_AT, picture.data(), TERRAIN_PICTURE_BYTES);
    return true;
}

namespace {

[[noreturn]] void StopOnRefusal(const std::string& problem)
{
    std::fprintf(stderr, "heshuan: %s\n", problem.c_str());
    StopOnBadDataFile(g_refusedFile, DataFileFault::Damaged);
}

}  // namespace

void LoadBattleGraphics()
{
    std::string problem;
    if (!ReadBattleGraphics(&g_battleGraphicsArchive, &g_battleAnimFile, &problem)) StopOnRefusal(problem);
}

void LoadTerrainPicture()
{
    std::string problem;
    if (!ReadTerrainPicture(&g_battleMapArchive, g_battle.mapIndex, &problem)) StopOnRefusal(problem);
}

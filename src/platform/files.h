// Disk files and data files, and where the game finds them.
//
// Data-file names are written with a two-character drive prefix ("A:MESSAGE.HN"); the prefix is
// dropped and the rest is looked up without regard to case. Files the game writes (SAVEDATA.HN,
// NBDATA.HN, SWAPFILE.HN) live in the user directory; every other name in the data directory.
#pragma once

#include <cstdint>
#include <string>

struct MemoryBlock;

using FileHandle = int;
constexpr FileHandle INVALID_FILE_HANDLE = -1;

// Longest name after the prefix is dropped (the name buffer of the game is 260 bytes).
constexpr uint32_t MAX_DATA_FILE_NAME = 259;

// Open modes; bit 2 (value 4) is the callers' convention and ignored by the open.
constexpr int32_t FILE_MODE_READ = 0;
constexpr int32_t FILE_MODE_WRITE = 1;
constexpr int32_t FILE_MODE_READ_WRITE = 2;
constexpr int32_t FILE_MODE_CREATE = 3;
constexpr int32_t FILE_MODE_GAME_BIT = 4;

// DataFile open flags (the low byte is the DiskFile mode).
constexpr uint32_t DATA_FILE_PRELOAD = 0x100;  // whole file read into the cache block
constexpr uint32_t DATA_FILE_CACHE_ONLY = 0x200;  // cache block of the file's size, not loaded
constexpr uint32_t DATA_FILE_PER_ACCESS = 0x400;  // opened and closed around every access

constexpr int32_t SEEK_FROM_BEGIN = 0;
constexpr int32_t SEEK_FROM_CURRENT = 1;
constexpr int32_t SEEK_FROM_END = 2;

struct DiskFile {
    FileHandle handle = INVALID_FILE_HANDLE;
};

struct DataFile {
    FileHandle handle = INVALID_FILE_HANDLE;
    MemoryBlock* cache = nullptr;
    const char* path = nullptr;  // the caller's string, not copied: it must outlive the file
    uint32_t openMode = 0;
    int32_t cached = 0;
    uint32_t keepOpen = 0;
    int32_t size = 0;  // known only while cached
    int32_t position = 0;
};

// --- Directories -------------------------------------------------------------------------------

// The start-up rule: dataOption (from --data) when given; else the current directory when it
// holds MESSAGE.HN; else the free data set beside the program (FreeDataSetDirectory()). The user
// directory becomes DefaultUserDirectory().
void InitDataDirectories(const char* dataOption);
void SetDataDirectory(const char* dir);
const char* GetDataDirectory();
void SetUserDirectory(const char* dir);
const char* GetUserDirectory();
// $XDG_DATA_HOME/heshuan, falling back to ~/.local/share/heshuan.
std::string DefaultUserDirectory();
// "data" in the directory that holds the running program.
std::string FreeDataSetDirectory();

// Looks up a relative path ("music/track02.ogg") below dir, each part matched without regard to
// case. Returns true and the real path when it exists; else false and dir/relPath.
bool FindFileInDirectory(const std::string& dir, const char* relPath, std::string* out);
// A relative path inside the data directory, resolved as above.
std::string DataDirectoryPath(const char* relPath);
// True when the name (prefix dropped) belongs to the user directory.
bool IsUserFileName(const char* nameWithoutPrefix);
// The path a game file name ("A:NAME.HN") opens; empty when the name is invalid.
// NBDATA.HN is first copied to the user directory from the data directory when only that has it.
std::string GameFilePath(const char* name);

// Back to the defaults (data: current directory, user: DefaultUserDirectory()) and counters 0.
void ResetFiles();

// Why the last open, write or creation of the user directory failed (an errno value: a full disk
// is ENOSPC); 0 when none failed since the last clear.
int GetLastDiskFileError();
void ClearDiskFileError();

// Counts for tests: disk opens, reads and writes, and the handles open right now.
struct DiskFileCounters {
    uint32_t opens = 0;
    uint32_t reads = 0;
    uint32_t writes = 0;
    int32_t openHandles = 0;
};
const DiskFileCounters& GetDiskFileCounters();

// --- DiskFile and handles ----------------------------------------------------------------------

// 1 on success; 0 for a name shorter than two characters, an invalid mode, or a failed open.
int OpenDiskFile(DiskFile* file, const char* name, int32_t mode);
int32_t GetDiskFileSize(DiskFile* file);
uint32_t ReadFileBytes(FileHandle handle, void* buffer, uint32_t n);
uint32_t WriteFileBytes(FileHandle handle, const void* buffer, uint32_t n);
int32_t SeekFileHandle(FileHandle handle, int32_t distance, int32_t method);
void CloseFileHandle(FileHandle handle);

// --- DataFile ----------------------------------------------------------------------------------

int OpenDataFile(DataFile* file, const char* name, uint32_t flags);
int OpenGameDataFile(DataFile* file, const char* name, uint32_t flags);
int32_t LoadDataFileCache(DataFile* file, int preload);
void CloseDataFile(DataFile* file);
void ReleaseDataFileCache(DataFile* file);
int32_t SeekDataFile(DataFile* file, int32_t offset, int32_t method);
uint32_t ReadDataFileAt(DataFile* file, int32_t offset, void* buffer, uint32_t n);
uint32_t ReadDataFile(DataFile* file, void* buffer, uint32_t n);
uint32_t WriteDataFileAt(DataFile* file, int32_t offset, const void* buffer, uint32_t n);
// A cached file holding a copy of n bytes, with no file behind it (decoding data already in
// memory, tests). Writes stay in the copy; ReleaseDataFileCache frees it. 0 when out of memory.
int OpenDataFileFromBytes(DataFile* file, const void* bytes, uint32_t n);
// The file's size: the cache's when cached, else measured on disk; -1 when it cannot be opened.
int32_t GetDataFileSize(DataFile* file);

/*
 * Turns game file names into disk paths and moves bytes between those files and memory. A name
 * loses its first two characters and is looked up without regard to case, in the user directory
 * for the few files the game changes and in the data directory for the rest. DiskFile and the
 * handle functions wrap the system calls and keep shared counters and the last error. DataFile
 * sits on top with three ways of access: a handle kept open, a handle opened for each access, or a
 * memory block that replaces the disk until it is released.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

std::string g_dataDirectory = ".";
std::string g_userDirectory = DefaultUserDirectory();
DiskFileCounters g_diskFileCounters;
// Successful calls leave this alone, so an error stays until ClearDiskFileError or ResetFiles.
int g_lastDiskFileError = 0;

constexpr uint32_t CACHE_LOAD_PIECE = 32768;
constexpr const char* USER_FILE_NAMES[] = {"SAVEDATA.HN", "NBDATA.HN", "SWAPFILE.HN"};
// Shipped with the data set as a starting point, then kept and changed in the user directory.
constexpr const char* COPIED_USER_FILE = "NBDATA.HN";

bool PathExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// One path component of dir matched without regard to case; the exact spelling wins.
bool FindEntryIgnoringCase(const std::string& dir, const std::string& name, std::string* found)
{
    // Trying the exact name first saves reading the directory and settles the choice when two
    // entries differ only in case.
    if (PathExists(dir + "/" + name)) {
        *found = name;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        // Among several inexact matches the first one the directory yields is taken, and that
        // order is not defined.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            *found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

// Creates each leading part in turn: "/a/b" makes "/a", then "/a/b". The search starts one past
// the last slash, so a leading slash does not produce an empty part.
void MakeDirectories(const std::string& path)
{
    std::string part;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        part = path.substr(0, pos);
        // An existing directory is the normal case. Other failures are recorded and the loop goes
        // on, leaving a later open to fail.
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) g_lastDiskFileError = errno;
    }
}

// The copy is written under a temporary name and renamed only when complete, so a failed copy does
// not leave a truncated file under the final name.
bool CopyWholeFile(const std::string& from, const std::string& to)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string temp = to + ".part";
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[CACHE_LOAD_PIECE];
    while (ok) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero bytes mean the end of the source, a negative count a read error.
            ok = got == 0;
            break;
        }
        ok = WriteFileBytes(out, buffer, static_cast<uint32_t>(got)) == static_cast<uint32_t>(got);
    }
    close(in);
    // Closing comes before the rename because close can still report a failed write.
    if (out >= 0 && close(out) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

int OpenFlagsForMode(int32_t mode)
{
    switch (mode) {
        case FILE_MODE_READ: return O_RDONLY;
        case FILE_MODE_WRITE: return O_WRONLY;
        case FILE_MODE_READ_WRITE: return O_RDWR;
        default: return O_RDWR | O_CREAT | O_TRUNC;
    }
}

// A transient handle for the accesses of a per-access or cache-loading DataFile.
FileHandle OpenTransient(DataFile* file)
{
    // The caller owns the returned handle and must close it with CloseFileHandle.
    DiskFile disk;
    if (!OpenDiskFile(&disk, file->path, static_cast<int32_t>(file->openMode))) return INVALID_FILE_HANDLE;
    return disk.handle;
}

// Both conditions are needed: while a cache is being loaded the block already exists but cached is
// still 0.
bool IsCached(const DataFile* file) { return file->cached != 0 && file->cache != nullptr; }

// The part of n bytes at offset that lies inside a cached file of the given size.
uint32_t CachedCount(int32_t size, int32_t offset, uint32_t n)
{
    if (offset < 0 || offset >= size) return 0;
    // For size 100, offset 90 and n = 20 this leaves 10 bytes. The 64-bit type lets the unsigned n
    // be compared without a sign problem.
    int64_t left = static_cast<int64_t>(size) - offset;
    return n < left ? n : static_cast<uint32_t>(left);
}

}  // namespace

// --- Directories -------------------------------------------------------------------------------

std::string DefaultUserDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, since it would change meaning with the working directory.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/heshuan";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share/heshuan";
}

std::string FreeDataSetDirectory()
{
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "data";
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // A program at /opt/game/run gives /opt/game/data.
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/data";
}

void InitDataDirectories(const char* dataOption)
{
    std::string found;
    if (dataOption != nullptr && dataOption[0] != '\0') {
        // An explicit option wins, then a working directory that holds the message file, then the
        // directory beside the program.
        SetDataDirectory(dataOption);
    } else if (FindEntryIgnoringCase(".", "MESSAGE.HN", &found)) {
        // Storing the absolute path keeps the choice valid if the working directory changes later.
        char cwd[PATH_MAX];
        SetDataDirectory(getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".");
    } else {
        SetDataDirectory(FreeDataSetDirectory().c_str());
    }
    SetUserDirectory(DefaultUserDirectory().c_str());
}

void SetDataDirectory(const char* dir) { g_dataDirectory = (dir && dir[0]) ? dir : "."; }
const char* GetDataDirectory() { return g_dataDirectory.c_str(); }
void SetUserDirectory(const char* dir) { g_userDirectory = (dir && dir[0]) ? dir : DefaultUserDirectory(); }
const char* GetUserDirectory() { return g_userDirectory.c_str(); }

// Resolves the path one component at a time. After the first miss the remaining parts are added as
// given, so out is usable for creating a file: "Maps/new.dat" beside an existing "MAPS" gives
// "MAPS/new.dat" and false.
bool FindFileInDirectory(const std::string& dir, const char* relPath, std::string* out)
{
    std::string path = dir;
    std::string rest = relPath != nullptr ? relPath : "";
    bool found = true;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts from doubled or outer slashes are skipped; an empty or null path yields dir
        // itself and true.
        if (!part.empty()) {
            std::string real;
            if (found && FindEntryIgnoringCase(path, part, &real)) {
                path += "/" + real;
            } else {
                found = false;
                path += "/" + part;
            }
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    *out = path;
    return found;
}

std::string DataDirectoryPath(const char* relPath)
{
    std::string path;
    // The result is ignored on purpose: a missing file still gets a path, and the open then
    // reports the error.
    FindFileInDirectory(g_dataDirectory, relPath, &path);
    return path;
}

bool IsUserFileName(const char* nameWithoutPrefix)
{
    for (const char* userName : USER_FILE_NAMES) {
        if (strcasecmp(nameWithoutPrefix, userName) == 0) return true;
    }
    return false;
}

std::string GameFilePath(const char* name)
{
    if (name == nullptr) return {};
    size_t length = std::strlen(name);
    // Names with nothing after the two-character prefix, or with too long a rest, give an empty
    // path, which OpenDiskFile refuses.
    if (length <= 2 || length - 2 > MAX_DATA_FILE_NAME) return {};
    const char* rest = name + 2;
    if (!IsUserFileName(rest)) return DataDirectoryPath(rest);

    // The directory must exist before the path is returned, or creating a file in it would fail.
    MakeDirectories(g_userDirectory);
    std::string userPath;
    if (FindFileInDirectory(g_userDirectory, rest, &userPath)) return userPath;
    std::string shipped;
    // Reached only while the user has no copy, so the shipped file never replaces a changed one.
    // If the copy fails, the user path is returned all the same.
    if (strcasecmp(rest, COPIED_USER_FILE) == 0 && FindFileInDirectory(g_dataDirectory, rest, &shipped)) {
        CopyWholeFile(shipped, userPath);
    }
    return userPath;
}

void ResetFiles()
{
    g_dataDirectory = ".";
    g_userDirectory = DefaultUserDirectory();
    // Handles still open will be closed later and lower this count, so clearing it would drive it
    // negative.
    int32_t stillOpen = g_diskFileCounters.openHandles;
    g_diskFileCounters = DiskFileCounters{};
    g_diskFileCounters.openHandles = stillOpen;
    g_lastDiskFileError = 0;
}

const DiskFileCounters& GetDiskFileCounters() { return g_diskFileCounters; }

int GetLastDiskFileError() { return g_lastDiskFileError; }
void ClearDiskFileError() { g_lastDiskFileError = 0; }

// --- DiskFile and handles ----------------------------------------------------------------------

int OpenDiskFile(DiskFile* file, const char* name, int32_t mode)
{
    // Tested before the game bit is removed, because clearing that bit could hide a negative mode.
    if (mode < 0) return 0;
    mode &= ~FILE_MODE_GAME_BIT;
    if (mode > FILE_MODE_CREATE) return 0;
    std::string path = GameFilePath(name);
    if (path.empty()) return 0;
    file->handle = open(path.c_str(), OpenFlagsForMode(mode) | O_CLOEXEC, 0644);
    if (file->handle < 0) {
        // Only a failed system open records an error; a refused mode or name returns 0 without
        // one.
        g_lastDiskFileError = errno;
        file->handle = INVALID_FILE_HANDLE;
        return 0;
    }
    ++g_diskFileCounters.opens;
    // CloseFileHandle takes this back, so handles opened here must be closed there to keep the
    // count right.
    ++g_diskFileCounters.openHandles;
    return 1;
}

int32_t GetDiskFileSize(DiskFile* file)
{
    // The current position is saved and restored, so asking for the size does not disturb
    // sequential reads. Sizes beyond the int32_t range give -1.
    off_t here = lseek(file->handle, 0, SEEK_CUR);
    if (here < 0) return -1;
    off_t end = lseek(file->handle, 0, SEEK_END);
    lseek(file->handle, here, SEEK_SET);
    if (end < 0 || end > INT32_MAX) return -1;
    return static_cast<int32_t>(end);
}

// Repeats short reads until n bytes are in or the data end. A count below n may mean end of file
// or an error, and read errors are not recorded.
uint32_t ReadFileBytes(FileHandle handle, void* buffer, uint32_t n)
{
    ++g_diskFileCounters.reads;
    uint32_t done = 0;
    while (done < n) {
        ssize_t got = read(handle, static_cast<char*>(buffer) + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

uint32_t WriteFileBytes(FileHandle handle, const void* buffer, uint32_t n)
{
    ++g_diskFileCounters.writes;
    uint32_t done = 0;
    while (done < n) {
        ssize_t put = write(handle, static_cast<const char*>(buffer) + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that accepts nothing sets no errno, so it is recorded as a full disk.
            g_lastDiskFileError = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<uint32_t>(put);
    }
    return done;
}

int32_t SeekFileHandle(FileHandle handle, int32_t distance, int32_t method)
{
    int whence;
    switch (method) {
        case SEEK_FROM_BEGIN: whence = SEEK_SET; break;
        case SEEK_FROM_CURRENT: whence = SEEK_CUR; break;
        case SEEK_FROM_END: whence = SEEK_END; break;
        default: return -1;
    }
    off_t at = lseek(handle, distance, whence);
    return (at < 0 || at > INT32_MAX) ? -1 : static_cast<int32_t>(at);
}

void CloseFileHandle(FileHandle handle)
{
    if (handle < 0) return;
    if (close(handle) == 0) --g_diskFileCounters.openHandles;
}

// --- DataFile ----------------------------------------------------------------------------------

int OpenDataFile(DataFile* file, const char* name, uint32_t flags)
{
    // A cached file stays as it is whatever name and flags are passed; ReleaseDataFileCache must
    // come first to load another.
    if (IsCached(file)) return 1;
    // Reopening a kept-open file must not leak the first handle.
    if (file->handle != INVALID_FILE_HANDLE) {
        CloseFileHandle(file->handle);
        file->handle = INVALID_FILE_HANDLE;
    }
    file->position = 0;
    file->cached = 0;
    file->openMode = flags & 0xFF;
    // Only the pointer is kept, and later accesses open the file through it, so the name must
    // outlive them.
    file->path = name;
    file->keepOpen = (flags & DATA_FILE_PER_ACCESS) ? 0 : 1;
    if (flags & (DATA_FILE_PRELOAD | DATA_FILE_CACHE_ONLY)) {
        file->cache = new MemoryBlock;
        // Preloading fills the block from disk; cache-only just allocates it at the file's size.
        // If either fails, the file is opened from disk below.
        if (LoadDataFileCache(file, (flags & DATA_FILE_PRELOAD) ? 1 : 0) >= 0) {
            file->cached = 1;
            return 1;
        }
        // Removing the block keeps IsCached false and lets a later open start afresh.
        delete file->cache;
        file->cache = nullptr;
    }
    DiskFile disk;
    if (file->keepOpen) {
        int ok = OpenDiskFile(&disk, name, static_cast<int32_t>(file->openMode));
        file->handle = disk.handle;
        return ok;
    }
    // A per-access file holds no handle, but one that cannot be opened is still a failure.
    if (!OpenDiskFile(&disk, name, static_cast<int32_t>(file->openMode))) return 0;
    CloseFileHandle(disk.handle);
    return 1;
}

int OpenGameDataFile(DataFile* file, const char* name, uint32_t flags)
{
    return OpenDataFile(file, name, flags | FILE_MODE_GAME_BIT);
}

int32_t LoadDataFileCache(DataFile* file, int preload)
{
    FileHandle handle = OpenTransient(file);
    if (handle == INVALID_FILE_HANDLE) return -1;
    DiskFile disk{handle};
    // An empty file has size 0 and still counts as loaded, which is why failure is -1 and the
    // caller tests for >= 0.
    int32_t size = GetDiskFileSize(&disk);
    // The size is checked first, since -1 cast to unsigned would ask for almost 4 GB.
    if (size < 0 || !AllocMemoryBlock(file->cache, static_cast<uint32_t>(size), MEMORY_KIND_GLOBAL)) {
        CloseFileHandle(handle);
        return -1;
    }
    file->size = size;
    if (preload) {
        // Straight into the cache block: the pack decoder's scratch is not needed for this.
        uint32_t offset = 0;
        // A file of 70,000 bytes is read as 32,768, 32,768 and 4,464; a piece shorter than the
        // full size ends the loop.
        while (offset < static_cast<uint32_t>(size)) {
            uint32_t want = static_cast<uint32_t>(size) - offset;
            if (want > CACHE_LOAD_PIECE) want = CACHE_LOAD_PIECE;
            uint32_t got = ReadFileBytes(handle, file->cache->data + offset, want);
            offset += got;
            if (got < CACHE_LOAD_PIECE) break;
        }
    }
    CloseFileHandle(handle);
    return size;
}

void CloseDataFile(DataFile* file)
{
    // Closing a cached file keeps its memory, so reopening it costs no disk access. A per-access
    // file has no handle to close.
    if (IsCached(file) || !file->keepOpen) return;
    CloseFileHandle(file->handle);
    file->handle = INVALID_FILE_HANDLE;
}

void ReleaseDataFileCache(DataFile* file)
{
    // Changes written to a cached file exist only in its block and are lost here; nothing writes
    // them back.
    if (!IsCached(file)) return;
    FreeMemoryBlock(file->cache);
    delete file->cache;
    file->cache = nullptr;
    file->cached = 0;
}

int32_t SeekDataFile(DataFile* file, int32_t offset, int32_t method)
{
    if (!IsCached(file)) return SeekFileHandle(file->handle, offset, method);
    switch (method) {
        case SEEK_FROM_BEGIN: file->position = offset; break;
        case SEEK_FROM_CURRENT: {
            // The sum is formed in 64 bits so that a large offset cannot overflow before it is
            // limited to the file's size.
            int64_t at = static_cast<int64_t>(file->position) + offset;
            file->position = at >= file->size ? file->size : static_cast<int32_t>(at);
            break;
        }
        case SEEK_FROM_END: file->position = file->size - (offset < file->size ? offset : file->size); break;
        default: break;
    }
    return file->position;
}

namespace {

// One read or write at offset: in the cache when cached (the disk is not touched), else on the
// file's handle, opened around the access for a per-access file.
uint32_t TransferDataFileAt(DataFile* file, int32_t offset, uint8_t* memory, uint32_t n, bool write)
{
    if (IsCached(file)) {
        // A transfer is cut at the end of the cached data, so writing cannot make a cached file
        // grow.
        uint32_t count = CachedCount(file->size, offset, n);
        if (count > 0) {
            uint8_t* cached = file->cache->data + offset;
            // memmove allows the caller's buffer to lie inside the cache block itself.
            std::memmove(write ? cached : memory, write ? memory : cached, count);
        }
        // Later ReadDataFile calls continue from here, as they would after a transfer on an open
        // handle.
        file->position = offset + static_cast<int32_t>(count);
        return count;
    }
    FileHandle handle = file->keepOpen ? file->handle : OpenTransient(file);
    if (handle == INVALID_FILE_HANDLE) return 0;
    uint32_t count = 0;
    // Nothing is transferred unless the seek lands exactly on the offset.
    if (offset >= 0 && SeekFileHandle(handle, offset, SEEK_FROM_BEGIN) == offset) {
        count = write ? WriteFileBytes(handle, memory, n) : ReadFileBytes(handle, memory, n);
    }
    if (!file->keepOpen) CloseFileHandle(handle);
    return count;
}

}  // namespace

uint32_t ReadDataFileAt(DataFile* file, int32_t offset, void* buffer, uint32_t n)
{
    return TransferDataFileAt(file, offset, static_cast<uint8_t*>(buffer), n, false);
}

uint32_t ReadDataFile(DataFile* file, void* buffer, uint32_t n)
{
    if (IsCached(file)) return ReadDataFileAt(file, file->position, buffer, n);
    // A per-access file has no lasting position, so it gives 0 here and must be read with
    // ReadDataFileAt.
    if (file->handle == INVALID_FILE_HANDLE) return 0;
    return ReadFileBytes(file->handle, buffer, n);
}

uint32_t WriteDataFileAt(DataFile* file, int32_t offset, const void* buffer, uint32_t n)
{
    // The buffer is only read from when writing.
    return TransferDataFileAt(file, offset, static_cast<uint8_t*>(const_cast<void*>(buffer)), n, true);
}

int32_t GetDataFileSize(DataFile* file)
{
    if (IsCached(file)) return file->size;
    if (file->handle != INVALID_FILE_HANDLE) {
        DiskFile disk{file->handle};
        return GetDiskFileSize(&disk);
    }
    if (file->path == nullptr) return -1;
    DiskFile disk;
    // Opened for reading whatever the file's own mode, so that asking for the size cannot create
    // or empty it.
    if (!OpenDiskFile(&disk, file->path, FILE_MODE_READ)) return -1;
    int32_t size = GetDiskFileSize(&disk);
    CloseFileHandle(disk.handle);
    return size;
}

int OpenDataFileFromBytes(DataFile* file, const void* bytes, uint32_t n)
{
    // The cache goes first because CloseDataFile ignores a cached file. Both must be done before
    // the structure is overwritten, or the block or handle would leak.
    ReleaseDataFileCache(file);
    CloseDataFile(file);
    if (n > static_cast<uint32_t>(INT32_MAX)) return 0;
    *file = DataFile{};
    file->cache = new MemoryBlock;
    if (!AllocMemoryBlock(file->cache, n, MEMORY_KIND_GLOBAL)) {
        delete file->cache;
        file->cache = nullptr;
        return 0;
    }
    // With n = 0 the bytes pointer is not used and may be null.
    if (n > 0) std::memcpy(file->cache->data, bytes, n);
    file->size = static_cast<int32_t>(n);
    // From here on reads, writes and seeks use the memory copy; the file has no path to fall back
    // on.
    file->cached = 1;
    return 1;
}

// SAVEDATA.HN as a whole: read with checked sizes, and replaced by a complete new file so that
// an interrupted or failed save never damages the saves already there; the lock that keeps two
// running copies of the game from saving at once.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "world/saves.h"

namespace {

SaveWriteFaultHook s_faultHook = nullptr;

bool StageAllowed(SaveWriteStage stage) { return s_faultHook == nullptr || s_faultHook(stage); }

constexpr const char* TEMPORARY_SUFFIX = ".tmp";
constexpr const char* OLD_TEMPORARY_SUFFIX = ".new";  // the one fixed name of earlier versions
constexpr const char* LOCK_SUFFIX = ".lock";
constexpr const char* ASIDE_SUFFIX = ".bad";
constexpr u32 LOCK_POLL_MS = 20;
constexpr u32 MOST_ASIDE_NAMES = 1000;

std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only lasting once the directory entry itself is on the disk.
void FlushDirectory(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string BaseNameOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporaries left by a save that died midway; only called with the lock held, so no other
// copy of the game is writing one.
void RemoveStaleTemporaries(const std::string& path)
{
    std::string dir = DirectoryOf(path);
    std::string temporary = BaseNameOf(path) + TEMPORARY_SUFFIX;
    std::string oldTemporary = BaseNameOf(path) + OLD_TEMPORARY_SUFFIX;
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        bool stale = name == oldTemporary ||
                     (name.size() == temporary.size() + 6 && name.compare(0, temporary.size(), temporary) == 0);
        if (stale) {
            unlink((dir + "/" + name).c_str());
        }
    }
    closedir(entries);
}

void SleepMs(u32 ms)
{
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

}  // namespace

SaveFileLock::~SaveFileLock()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}

bool SaveFileLock::Acquire(u32 waitMs)
{
    std::string path = GameFilePath(SAVE_FILE_NAME);
    if (path.empty() || fd_ >= 0) {
        return fd_ >= 0;
    }
    int fd = open((path + LOCK_SUFFIX).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    for (u32 waited = 0;; waited += LOCK_POLL_MS) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            break;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) {
            close(fd);
            return false;
        }
        SleepMs(LOCK_POLL_MS);
    }
    fd_ = fd;
    RemoveStaleTemporaries(path);
    return true;
}

bool MoveForeignSaveFileAside(std::string* name)
{
    std::string path = GameFilePath(SAVE_FILE_NAME);
    if (path.empty()) {
        return false;
    }
    for (u32 n = 0; n < MOST_ASIDE_NAMES; ++n) {
        std::string aside = path + ASIDE_SUFFIX + (n == 0 ? std::string() : "." + std::to_string(n));
        // A hard link never replaces an existing name; the old name goes once the new one holds.
        if (link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            FlushDirectory(DirectoryOf(path));
            *name = BaseNameOf(aside);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void SetSaveWriteFaultHook(SaveWriteFaultHook hook) { s_faultHook = hook; }

void FillFreshSaveFile(u8* image)
{
    // Every slot header's inUse byte is 0; nothing else of an empty slot is read.
    std::memset(image, 0, SAVE_FILE_SIZE);
}

SaveProblem ReadSaveFile(u8* out)
{
    std::string path = GameFilePath(SAVE_FILE_NAME);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? SAVE_PROBLEM_FILE_MISSING : SAVE_PROBLEM_FILE_UNREADABLE;
    }
    if (!S_ISREG(info.st_mode)) {
        return SAVE_PROBLEM_FILE_UNREADABLE;
    }
    if (info.st_size == 0) {
        return SAVE_PROBLEM_FILE_MISSING;  // an empty file holds no save
    }
    if (info.st_size != static_cast<off_t>(SAVE_FILE_SIZE)) {
        return SAVE_PROBLEM_FILE_WRONG_SIZE;
    }
    DiskFile file;
    if (!OpenDiskFile(&file, SAVE_FILE_NAME, FILE_MODE_READ)) {
        return SAVE_PROBLEM_FILE_UNREADABLE;
    }
    u32 got = ReadFileBytes(file.handle, out, SAVE_FILE_SIZE);
    u8 extra = 0;
    bool longer = got == SAVE_FILE_SIZE && ReadFileBytes(file.handle, &extra, 1) != 0;
    CloseFileHandle(file.handle);
    if (longer) {
        return SAVE_PROBLEM_FILE_WRONG_SIZE;  // it grew while we read it
    }
    return got == SAVE_FILE_SIZE ? SAVE_PROBLEM_NONE : SAVE_PROBLEM_FILE_UNREADABLE;
}

bool ReplaceSaveFile(const u8* image) { return ReplaceUserFile(SAVE_FILE_NAME, image, SAVE_FILE_SIZE); }

bool ReplaceUserFile(const char* name, const u8* image, std::size_t size)
{
    std::string path = GameFilePath(name);
    if (path.empty()) {
        return false;
    }
    // A name of its own, so that two copies of the game never write into the same file.
    std::string temp = path + TEMPORARY_SUFFIX + "XXXXXX";
    int fd = -1;
    if (StageAllowed(SAVE_WRITE_CREATE)) {
        fd = mkostemp(temp.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    fchmod(fd, 0644);
    bool ok = StageAllowed(SAVE_WRITE_DATA) && WriteFileBytes(fd, image, static_cast<u32>(size)) == size;
    ok = ok && StageAllowed(SAVE_WRITE_FLUSH) && fsync(fd) == 0;
    if (close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // A refusal here stands for the program being killed after the write: the new file stays
    // beside the old one, which is untouched.
    if (!StageAllowed(SAVE_WRITE_RENAME)) {
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    FlushDirectory(DirectoryOf(path));
    return true;
}

// SAVEDATA.HN as a whole: read with checked sizes, and replaced by a complete new file so that
// an interrupted or failed save never damages the saves already there.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "world/saves.h"

namespace {

SaveWriteFaultHook s_faultHook = nullptr;

bool StageAllowed(SaveWriteStage stage) { return s_faultHook == nullptr || s_faultHook(stage); }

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

}  // namespace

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

bool ReplaceSaveFile(const u8* image)
{
    std::string path = GameFilePath(SAVE_FILE_NAME);
    if (path.empty()) {
        return false;
    }
    std::string temp = path + ".new";
    int fd = -1;
    if (StageAllowed(SAVE_WRITE_CREATE)) {
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        return false;
    }
    bool ok = StageAllowed(SAVE_WRITE_DATA) && WriteFileBytes(fd, image, SAVE_FILE_SIZE) == SAVE_FILE_SIZE;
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

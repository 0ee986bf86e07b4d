/*
 * Gives a test its own file tree by creating a uniquely named directory and redirecting the game's
 * file layer to it until the object is destroyed. The redirection goes through global setters, so
 * lifetimes should not overlap: the first to end resets the directories for both.
 */
#include "support/temp_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"

ScopedGameDirs::ScopedGameDirs()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] ? tmp : "/tmp") + "/heshuan-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    m_root = buffer.data();
    mkdir((m_root + "/data").c_str(), 0755);
    mkdir((m_root + "/user").c_str(), 0755);
    SetDataDirectory((m_root + "/data").c_str());
    SetUserDirectory((m_root + "/user").c_str());
}

ScopedGameDirs::~ScopedGameDirs()
{
    std::error_code ignored;
    // With an error code a failed removal is ignored instead of thrown out of the destructor.
    std::filesystem::remove_all(m_root, ignored);
    ResetFiles();
}

bool WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

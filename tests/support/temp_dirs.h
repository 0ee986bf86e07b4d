// A fresh temporary directory per test, with the game's data and user directories inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScopedGameDirs {
public:
    // Creates ROOT/data and ROOT/user and points the game's data and user directories at them.
    ScopedGameDirs();
    // Removes the tree and restores the default directories.
    ~ScopedGameDirs();
    ScopedGameDirs(const ScopedGameDirs&) = delete;
    ScopedGameDirs& operator=(const ScopedGameDirs&) = delete;

    const std::string& Root() const { return m_root; }
    std::string DataPath(const std::string& name) const { return m_root + "/data/" + name; }
    std::string UserPath(const std::string& name) const { return m_root + "/user/" + name; }

private:
    std::string m_root;
};

bool WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file; empty when it does not exist.
std::vector<uint8_t> ReadTestFile(const std::string& path);
bool TestFileExists(const std::string& path);

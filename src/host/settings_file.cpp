/*
 * Reads and rewrites single numbers in a text file of name=value lines. Reader and writer both use
 * MatchLine, so they agree on which lines belong to a name. Writing drops each matching line and
 * appends one new line, which also clears duplicates.
 */
#include "host/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The value part of "name=value" when the line sets `name`.
bool MatchLine(const std::string& line, const std::string& name, std::string* value)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    size_t b = 0, e = eq;
    while (b < e && (line[b] == ' ' || line[b] == '\t')) ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
    if (line.compare(b, e - b, name) != 0 || e - b != name.size()) return false;
    *value = line.substr(eq + 1);
    // Dropping '\r' lets a file with CRLF line ends pass the digits-only test in ParseValue.
    while (!value->empty() && (value->back() == ' ' || value->back() == '\r' || value->back() == '\t'))
        value->pop_back();
    while (!value->empty() && (value->front() == ' ' || value->front() == '\t')) value->erase(0, 1);
    return true;
}

bool ParseValue(const std::string& text, uint32_t* value)
{
    // Ten digits is the length of 4294967295, so the 64-bit sum cannot overflow; 4294967296 also
    // has ten digits and is refused by the range check after the loop.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *value = uint32_t(v);
    return true;
}

}  // namespace

std::string SettingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/heshuan/settings.ini";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/heshuan/settings.ini";
    return "";
}

bool ReadSettingsValue(const std::string& path, const std::string& name, uint32_t* value)
{
    std::ifstream in(path);
    std::string line, text;
    bool found = false;
    while (std::getline(in, line))
        if (MatchLine(line, name, &text)) found = true;  // the last one counts
    // A malformed last duplicate fails the read even if an earlier one was valid, and *value then
    // stays unchanged.
    return found && ParseValue(text, value);
}

bool WriteSettingsValue(const std::string& path, const std::string& name, uint32_t value)
{
    if (path.empty()) return false;
    std::error_code error;
    // An error here is not checked: if the folder is missing, opening the temporary file fails and
    // gives the false result.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        std::string line, ignored;
        while (std::getline(in, line))
            if (!MatchLine(line, name, &ignored)) lines.push_back(line);
    }
    // Applies to a missing file and also to one whose only lines were those being replaced.
    if (lines.empty()) lines.push_back("[heshuan]");
    lines.push_back(name + "=" + std::to_string(value));
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const std::string& l : lines) out << l << '\n';
        // Flushing brings out buffered write errors while the old file is still untouched.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, error);
            return false;
        }
    }
    std::filesystem::rename(temp, path, error);
    if (!error) return true;
    std::filesystem::remove(temp, error);
    return false;
}

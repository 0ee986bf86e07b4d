#include "datakit/text_table.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Also strips a carriage return, so files with Windows line ends read the same.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Keeps empty cells: "a | | b" gives three, and a bar at the start or end of the line adds an
// empty one there.
std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        cells.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

std::string Where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// The whole text must be a number: "12x", a leading plus sign and values beyond 64 bits are
// refused. *out may have been written even when the result is false, as with "12x".
bool ParseInteger(const std::string& text, int64_t* out)
{
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Returns the first section of that name; a repeated header makes a second section that is not
// found here. The pointer is valid while the sections vector stays unchanged.
const TextSection* TextDocument::Find(const std::string& name) const
{
    for (const TextSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

bool ParseTextDocument(const std::string& path, const std::string& text, TextDocument* out, std::string* error)
{
    // Built locally and moved to *out at the end, so a failed parse leaves the caller's document
    // as it was.
    TextDocument doc;
    doc.path = path;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // A '#' starts a comment wherever it stands, so neither values nor cells can contain one.
        size_t hash = raw.find('#');
        std::string line = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                *error = Where(path, lineNumber) + "a section header ends with ']'";
                return false;
            }
            doc.sections.push_back({});
            doc.sections.back().name = Trim(line.substr(1, line.size() - 2));
            doc.sections.back().line = lineNumber;
            continue;
        }
        if (doc.sections.empty()) {
            *error = Where(path, lineNumber) + "text before the first section";
            return false;
        }
        TextSection& section = doc.sections.back();
        // Tested before '=', so a line with both is a table row. The first such line of a section
        // names the columns, and later rows must have the same number of cells, which
        // RowReader::Text relies on.
        if (line.find('|') != std::string::npos) {
            if (!section.values.empty()) {
                *error = Where(path, lineNumber) + "a table in a section of values";
                return false;
            }
            std::vector<std::string> cells = SplitCells(line);
            if (section.columns.empty()) {
                section.columns = cells;
            } else if (cells.size() != section.columns.size()) {
                *error = Where(path, lineNumber) + std::to_string(cells.size()) + " cells, the table has " +
                         std::to_string(section.columns.size()) + " columns";
                return false;
            } else {
                section.rows.push_back({lineNumber, cells});
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !section.columns.empty()) {
            *error = Where(path, lineNumber) + "expected \"key = value\" or a table row";
            return false;
        }
        // Splits at the first '=', so "a = b = c" gives a the value "b = c". A repeated key
        // replaces the earlier value.
        section.values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    *out = std::move(doc);
    return true;
}

bool LoadTextDocument(const std::string& path, TextDocument* out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTextDocument(path, text.str(), out, error);
}

bool RowReader::Fail(const std::string& what)
{
    // Keeps the first error, so follow-on failures do not hide the cause. The string must be empty
    // before reading starts.
    if (error_->empty()) *error_ = Where(doc_.path, row_.line) + what;
    return false;
}

const std::string& RowReader::Text(const std::string& column)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string EMPTY;
    auto it = std::find(section_.columns.begin(), section_.columns.end(), column);
    if (it == section_.columns.end()) {
        Fail("the table [" + section_.name + "] has no column \"" + column + "\"");
        return EMPTY;
    }
    return row_.cells[static_cast<size_t>(it - section_.columns.begin())];
}

int64_t RowReader::Number(const std::string& column, int64_t min, int64_t max, int64_t none)
{
    const std::string& text = Text(column);
    // "-" stands for no value and returns none without a range check, so none may lie outside
    // min..max.
    if (text == "-") return none;
    int64_t v = 0;
    if (!ParseInteger(text, &v) || v < min || v > max) {
        Fail(column + " \"" + text + "\" is not a number in " + std::to_string(min) + ".." + std::to_string(max));
        return min;
    }
    return v;
}

std::vector<int64_t> RowReader::Numbers(const std::string& column, int64_t min, int64_t max)
{
    std::vector<int64_t> out;
    std::istringstream in(Text(column));
    std::string word;
    while (in >> word) {
        // Dashes are skipped, so "-" alone gives an empty list and "3 - 7" gives 3 and 7. A bad
        // word ends the reading with the numbers found so far.
        if (word == "-") continue;
        int64_t v = 0;
        if (!ParseInteger(word, &v) || v < min || v > max) {
            Fail(column + " \"" + word + "\" is not a number in " + std::to_string(min) + ".." + std::to_string(max));
            return out;
        }
        out.push_back(v);
    }
    return out;
}

int RowReader::Choice(const std::string& column, const std::vector<std::string>& words)
{
    const std::string& text = Text(column);
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == text) return static_cast<int>(i);
    std::string list;
    for (const std::string& w : words) list += (list.empty() ? "" : ", ") + w;
    Fail(column + " \"" + text + "\" is none of " + list);
    // 0 is also the index of the first word, so only the error text tells a failure from that
    // choice.
    return 0;
}

bool ReadSectionNumber(const TextDocument& doc, const TextSection& section, const std::string& key, int64_t min,
                       int64_t max, int64_t fallback, int64_t* out, std::string* error)
{
    auto it = section.values.find(key);
    // A missing key is no error, and fallback is not checked against the range. A bad value leaves
    // *out untouched and is reported at the section's header line, since values carry no line of
    // their own.
    if (it == section.values.end()) {
        *out = fallback;
        return true;
    }
    int64_t v = 0;
    if (!ParseInteger(it->second, &v) || v < min || v > max) {
        *error = Where(doc.path, section.line) + key + " \"" + it->second + "\" is not a number in " +
                 std::to_string(min) + ".." + std::to_string(max);
        return false;
    }
    *out = v;
    return true;
}

// The text format of the data-set sources (UTF-8): "# comments", "[section]" headers, and in
// each section either "key = value" lines or a table whose first line names the columns and
// whose rows are cells separated by "|". Blank lines are ignored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TextRow {
    int line = 0;
    std::vector<std::string> cells;
};

struct TextSection {
    std::string name;
    int line = 0;
    std::map<std::string, std::string> values;
    std::vector<std::string> columns;
    std::vector<TextRow> rows;
};

struct TextDocument {
    std::string path;
    std::vector<TextSection> sections;
    // The section of that name; nullptr when missing.
    const TextSection* Find(const std::string& name) const;
};

// False with "path:line: what" in error when the text does not follow the format.
bool ParseTextDocument(const std::string& path, const std::string& text, TextDocument* out, std::string* error);
bool LoadTextDocument(const std::string& path, TextDocument* out, std::string* error);

// Reads a row's cells by column name, collecting the first problem as "path:line: what".
class RowReader {
public:
    RowReader(const TextDocument& doc, const TextSection& section, const TextRow& row, std::string* error)
        : doc_(doc), section_(section), row_(row), error_(error)
    {}

    const std::string& Text(const std::string& column);
    // An integer in [min, max]; "-" gives none.
    int64_t Number(const std::string& column, int64_t min, int64_t max, int64_t none);
    // Integers separated by blanks ("-" for none), each in [min, max].
    std::vector<int64_t> Numbers(const std::string& column, int64_t min, int64_t max);
    // A word of the given list, as its index.
    int Choice(const std::string& column, const std::vector<std::string>& words);

    bool Fail(const std::string& what);
    bool Ok() const { return error_->empty(); }

private:
    const TextDocument& doc_;
    const TextSection& section_;
    const TextRow& row_;
    std::string* error_;
};

// An integer value of a key-value section, in [min, max]; fallback when the key is missing.
bool ReadSectionNumber(const TextDocument& doc, const TextSection& section, const std::string& key, int64_t min,
                       int64_t max, int64_t fallback, int64_t* out, std::string* error);

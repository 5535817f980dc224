// The blocks of a fixture's expected.txt as text: the one reader of the
// file's shape, used by the C++ tests (expected_values.h) and by the
// Windows stage's generator, which needs no library.
//
//   for (const auto& block : ReadExpectedBlocks(path)) std::cout << block.name_property;
//
// A block "[kind name-property]" opens each member, "[project]" the
// project's own answers; "key=value" lines follow; "#" lines and blank
// lines are comments. Any other line, a key=value line before the first
// block or a key given twice is an error.
#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace larkspan::testing {

struct ExpectedBlock {
    std::string kind;                                         // project, form, class, ...
    std::string name_property;                                // as the project file writes it
                                                              // (empty for the project)
    std::vector<std::pair<std::string, std::string>> values;  // in file order
    std::vector<int> lines;                                   // of each value, for messages
};

// The items of a list value: separated by "|"; none in an empty value.
inline std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    for (std::size_t start = 0; !text.empty() && start <= text.size();) {
        auto bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        items.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return items;
}

// A whole number of a value; throws std::runtime_error naming where at
// anything else.
inline std::int32_t ParseNumber(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) throw std::runtime_error(where + ": not a number");
    return value;
}

// Throws std::runtime_error naming the file and line at anything it
// cannot read.
inline std::vector<ExpectedBlock> ReadExpectedBlocks(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<ExpectedBlock> blocks;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string title = line.substr(1, line.size() - 2);
            const auto space = title.find(' ');
            if ((space == std::string::npos) != (title == "project"))
                throw std::runtime_error(where + ": neither [project] nor [kind name]");
            if (space == std::string::npos)
                blocks.push_back({title, "", {}, {}});
            else
                blocks.push_back({title.substr(0, space), title.substr(space + 1), {}, {}});
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string::npos || blocks.empty())
            throw std::runtime_error(where + ": not a member or a key=value line");
        std::string key = line.substr(0, equals);
        for (const auto& [seen, value] : blocks.back().values)
            if (seen == key) throw std::runtime_error(where + ": " + key + " twice");
        blocks.back().values.emplace_back(std::move(key), line.substr(equals + 1));
        blocks.back().lines.push_back(number);
    }
    return blocks;
}

}  // namespace larkspan::testing

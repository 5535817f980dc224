// The summary views the text and Markdown reports share: one row per
// project and one per file in no project, each a list of cells under the
// headings of a column table.
//
//   for (const ReportColumn& column : kProjectColumns) ... column.heading
//   std::vector<std::string> cells = ProjectRow(report);
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_model.h"

namespace larkspan::cli {

struct ReportColumn {
    std::string_view heading;
    bool numeric;  // aligned right
    // Where a terminal is too narrow for every column even with the path
    // shortened: the columns left out, lowest rank first (0: always shown).
    int drop_rank = 0;
};

// Project, type, members, lines, code lines, comment and blank lines as a
// share of all lines, problems.
inline constexpr std::array<ReportColumn, 8> kProjectColumns = {{{"Project", false, 0},
                                                                 {"Type", false, 1},
                                                                 {"Members", true, 0},
                                                                 {"Lines", true, 0},
                                                                 {"Code", true, 4},
                                                                 {"Comment %", true, 3},
                                                                 {"Blank %", true, 2},
                                                                 {"Problems", true, 0}}};

// Path, kind, lines, code lines, comment and blank shares.
inline constexpr std::array<ReportColumn, 6> kUnlistedColumns = {{{"File", false, 0},
                                                                  {"Kind", false, 1},
                                                                  {"Lines", true, 0},
                                                                  {"Code", true, 4},
                                                                  {"Comment %", true, 3},
                                                                  {"Blank %", true, 2}}};

// The cells of a project's row (counts with thousands separators, shares
// with one decimal; "-" where nothing could be counted).
std::vector<std::string> ProjectRow(const ProjectReport& report);

std::vector<std::string> UnlistedRow(const UnlistedFile& file);

// part of whole in percent with one decimal, "12.5"; "-" when whole is not
// positive.
std::string Share(std::int64_t part, std::int64_t whole);

}  // namespace larkspan::cli

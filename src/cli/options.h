// The command line: raw arguments in, one validated Options out.
//
//   ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
//   if (!parsed.options) return parsed.exit_status;   // help, version or usage error
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/path_glob.h"

namespace larkspan::cli {

enum class Command { kReport, kAbout, kRegister, kUnregister };
enum class ReportFormat { kText, kJson, kCsv, kHtml, kMarkdown };

// The formats `--format` takes, by name (any letter case), the default first.
struct ReportFormatName {
    std::string_view name;
    ReportFormat format;
};
std::span<const ReportFormatName> ReportFormatNames();

// The rows of a CSV report: one per member, per procedure, or per project
// and control type.
enum class CsvLevel { kMember, kProcedure, kControlType };

struct ReportOptions {
    ReportFormat format = ReportFormat::kText;
    CsvLevel level = CsvLevel::kMember;  // --level, CSV only
    std::optional<std::string> output;   // standard output when absent (also for "-")
    unsigned jobs = 1;
    std::string code_page = "auto";
    bool quiet = false;
    bool members = false;            // text: the per-member tables instead of one row per project
    std::vector<PathGlob> excludes;  // paths below directory arguments passed over
    std::vector<std::string> paths;
};

struct Options {
    Command command = Command::kReport;
    ReportOptions report;
};

struct ParsedCommandLine {
    std::optional<Options> options;  // absent when the command line was answered already
    int exit_status = 0;             // then: 0 after help or version, 2 after a usage error
};

// Help and version texts go to out, usage errors to err, each one line
// that starts "larkspan: ".
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);

}  // namespace larkspan::cli

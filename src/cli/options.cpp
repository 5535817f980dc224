/*
 * Turns the command line into Options, or into an exit status once a message, the help or the
 * version has been printed. ParseCommandLine declares the options to CLI11, sets aside the words
 * after "--", and looks for paths that start with a dash before CLI11 reads the rest. What CLI11
 * could not place is then checked, and only after that are the values kept as text converted. The
 * helpers report a fault by throwing UsageError, so the first fault found ends the parsing and is
 * the only one told.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "cli/exit_status.h"
#include "cli/project_sources.h"
#include "cli/report_runner.h"
#include "cli/usage_hints.h"
#include "platform/path_resolver.h"

namespace larkspan::cli {
namespace {

constexpr const char* kReportExamples = R"(Examples:
  larkspan report legacy/
      one row per project below a folder, the totals and the problems
  larkspan report --members legacy/Inventory.vbp
      settings, lists and member tables of one project
  larkspan report --format markdown -o REPORT.md legacy/
      the same for a wiki or a pull request
  larkspan report --format json legacy/Inventory.vbp tools/Tools.vbg
      a project and the projects of a group, as JSON
  larkspan report --format csv --output audit.csv ~/src/legacy
      every project below a folder, one CSV row per member
  larkspan report --exclude '**/archiv/**' --format html -o report.html legacy/
      the same as one HTML page, without the copies kept in archiv folders

PATH is a project file (.vbp), a project group (.vbg) or a directory,
searched for project files. Exit status: 0 when the report holds no problem,
1 when it holds any (it still lists everything) or a warning was given,
2 for wrong usage or when the report cannot be written.)";

constexpr const char* kMainFooter = R"(Examples:
  larkspan report legacy/Inventory.vbp
  larkspan report --format json --output report.json legacy/
  larkspan report --help

Exit status: 0 success, 1 the report holds problems, 2 wrong usage or the
report cannot be written.)";

// The one list of formats: ParseFormat, the help text, the message for an unknown format and
// ReportFormatNames all read it, so an entry added here reaches each of them.
constexpr ReportFormatName kFormatNames[] = {{"text", ReportFormat::kText},
                                             {"json", ReportFormat::kJson},
                                             {"csv", ReportFormat::kCsv},
                                             {"html", ReportFormat::kHtml},
                                             {"markdown", ReportFormat::kMarkdown}};

// ParseJobs takes at most four digits, so a limit of five digits would need a change there too.
// The help text of --jobs spells the number out as well.
constexpr unsigned kMostJobs = 4096;

// A fault of the command line, told in one line (without "larkspan: ").
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "a, b, c or d".
std::string ListOf(const std::vector<std::string>& words) {
    // Three words give "member, procedure or control-type", two are joined by "or" alone, and a
    // single word stands as it is.
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
        list += words[i];
    }
    return list;
}

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const ReportFormatName& entry : kFormatNames) names.emplace_back(entry.name);
    return names;
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // The empty filter asks CLI11 for every subcommand declared; a call without arguments would
    // give just those found on the command line.
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    return names;
}

// The "--name" forms of the options of app (a suggestion is always spelt out).
std::vector<std::string> LongNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

std::string HelpCommand(const CLI::App& app) {
    // The main command is the one without a parent, and its help is asked for without a subcommand
    // name.
    return app.get_parent() == nullptr ? "larkspan --help"
                                       : "larkspan " + app.get_name() + " --help";
}

bool Exists(std::string_view path) {
    // With an error code passed in, a failed lookup counts as "does not exist" and does not throw.
    std::error_code error;
    return std::filesystem::exists(platform::ResolvePath(path), error);
}

// A word meant as a path rather than as an option or a subcommand.
bool LooksLikePath(std::string_view word) {
    // "legacy/" and "Main.vbp" pass by their characters alone, without a look at the disk; a bare
    // word such as "legacy" passes only if it exists there.
    return word.find_first_of("/\\.") != std::string_view::npos || Exists(word);
}

std::string UnknownOption(const std::string& argument, const CLI::App& app) {
    // A value given with "=" is cut off, so "--formt=json" is compared with the known names as
    // "--formt".
    const std::string name = argument.substr(0, argument.find('='));
    if (const auto nearest = NearestName(name, LongNames(app)))
        return "unknown option " + name + "; did you mean " + *nearest + "?";
    if (LooksLikePath(argument))
        return "unknown option " + argument + "; use -- before a path that starts with -";
    return "unknown option " + name + "; see " + HelpCommand(app);
}

// The first word of the command line names no subcommand.
std::string UnknownSubcommand(const std::string& word, const CLI::App& app, int argc,
                              const char* const* argv) {
    // Checked before the spelling, so that the name of an existing folder is not taken for a
    // mistyped subcommand. The hint repeats every word typed: "larkspan legacy/ --members" is
    // answered with "larkspan report" followed by both words.
    if (LooksLikePath(word)) {
        std::string command = "larkspan report";
        for (int i = 1; i < argc; ++i) command += " " + ShellWord(argv[i]);
        return word + " is not a subcommand; to report on it: " + command;
    }
    if (const auto nearest = NearestName(word, SubcommandNames(app)))
        return "unknown subcommand " + word + " (did you mean " + *nearest + "?); see " +
               HelpCommand(app);
    return "unknown subcommand " + word + "; see " + HelpCommand(app);
}

std::string NoArguments(const CLI::App& command, const std::string& word) {
    return command.get_name() + " takes no arguments (" + word + "); see " + HelpCommand(command);
}

// What CLI11 passed over, without the "--" it keeps there when extras are allowed.
std::vector<std::string> PassedOver(const CLI::App& app) {
    std::vector<std::string> left = app.remaining();
    std::erase(left, "--");
    return left;
}

// What CLI11 passed over: options it does not know, words it has no place for.
void CheckNothingLeft(const CLI::App& app, const CLI::App* command, int argc,
                      const char* const* argv) {
    // Holds only what the main command itself passed over; the words a subcommand passed over are
    // kept by that subcommand and read further down. This comes before the test for a missing
    // subcommand, so a mistyped one is named and not reported as absent.
    const std::vector<std::string> left = PassedOver(app);
    if (!left.empty()) {
        const std::string& first = left.front();
        // A lone "-" is a word and not an option, hence the test of the size.
        if (first.size() > 1 && first[0] == '-') throw UsageError(UnknownOption(first, app));
        throw UsageError(UnknownSubcommand(first, app, argc, argv));
    }
    if (command == nullptr)
        throw UsageError("a subcommand is required (" + ListOf(SubcommandNames(app)) + "); see " +
                         HelpCommand(app));
    const std::vector<std::string> extra = PassedOver(*command);
    if (extra.empty()) return;
    const std::string& first = extra.front();
    if (first.size() > 1 && first[0] == '-') throw UsageError(UnknownOption(first, *command));
    throw UsageError(NoArguments(*command, first));
}

// A path that starts with "-" would be read as options ("-old.vbp" as
// "-o ld.vbp", the report written over a file): told before CLI11 reads it.
void CheckForDashedPaths(const CLI::App& report, int argc, const char* const* argv) {
    // Tells whether a word is an option that expects a value, in which case the word after it
    // belongs to that option even if it starts with "-". Flags have a type size of 0 and so do not
    // count.
    const auto takes_value = [&](std::string_view word) {
        for (const CLI::Option* option : report.get_options())
            if (!option->get_positional() && option->get_type_size_min() > 0 &&
                option->check_name(std::string(word)))
                return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // "-old.vbp" is refused, but passes after "-o", where it is the file to write.
        // Two-character words such as "-q" and anything with "--" in front are left to CLI11, as
        // is "-fjson" unless a file of that name exists. For i = 1 the word before is the
        // program's name.
        if (word.size() > 2 && word[0] == '-' && word[1] != '-' &&
            (HasExtension(word, ".vbp") || HasExtension(word, ".vbg") || Exists(word)) &&
            !takes_value(argv[i - 1]))
            throw UsageError("unknown option " + std::string(word) +
                             "; use -- before a path that starts with -");
    }
}

ReportFormat ParseFormat(const std::string& text) {
    for (const ReportFormatName& entry : kFormatNames) {
        if (platform::EqualIgnoringAsciiCase(text, entry.name)) return entry.format;
    }
    throw UsageError("unknown format " + text + "; --format takes " + ListOf(FormatNames()));
}

struct CsvLevelName {
    std::string_view name;
    CsvLevel level;
};
constexpr CsvLevelName kLevelNames[] = {
    {"member", CsvLevel::kMember},
    {"procedure", CsvLevel::kProcedure},
    {"control-type", CsvLevel::kControlType},
};

CsvLevel ParseLevel(const std::string& text, ReportFormat format) {
    // The format has to be known by now. It is tested first, so --level without the CSV format is
    // refused whatever its value.
    if (format != ReportFormat::kCsv)
        throw UsageError("--level chooses the rows of a CSV report; use it with --format csv");
    // Collected along the way: when no entry matches, the loop has run to its end and the message
    // can list every level.
    std::vector<std::string> names;
    for (const CsvLevelName& entry : kLevelNames) {
        if (platform::EqualIgnoringAsciiCase(text, entry.name)) return entry.level;
        names.emplace_back(entry.name);
    }
    throw UsageError("unknown level " + text + "; --level takes " + ListOf(names));
}

unsigned ParseJobs(const std::string& text) {
    // Four digits at most keep std::stoul from throwing or overflowing. "", "-1", "2x" and "10000"
    // become 0 and "5000" stays 5000, and the range test refuses them all alike; "0008" is
    // accepted as 8.
    const bool digits =
        !text.empty() && text.size() <= 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned jobs = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
    if (jobs < 1 || jobs > kMostJobs)
        throw UsageError("--jobs expects a whole number from 1 to " + std::to_string(kMostJobs));
    return jobs;
}

std::vector<PathGlob> ParseExcludes(const std::vector<std::string>& patterns) {
    std::vector<PathGlob> globs;
    for (const std::string& pattern : patterns) {
        // Refuses a pattern made of nothing but slashes and dots, such as "./" or "..", and also
        // the empty one, for which the search finds no character either.
        if (pattern.find_first_not_of("/.") == std::string::npos)
            throw UsageError("--exclude expects a pattern of paths, such as '**/archiv/**'");
        globs.emplace_back(pattern);
    }
    return globs;
}

}  // namespace

std::span<const ReportFormatName> ReportFormatNames() {
    // The array has static storage, so the span stays valid for the whole run.
    return kFormatNames;
}

// Options are returned only when the whole command line was understood. Otherwise they are empty
// and the status is the one to exit with: 0 after the help or version text, the usage error's
// status after a message on err.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
    const std::string version = "larkspan " LARKSPAN_VERSION;
    CLI::App app(
        "Larkspan reads Visual Basic 6 projects and reports their settings,\n"
        "components, references and the metrics of every member.",
        "larkspan");
    app.set_version_flag("--version", version, "Show the version and exit");
    app.footer(kMainFooter);
    // Unknown words are kept, to be told with a hint rather than refused as CLI11 would.
    app.allow_extras();
    // None at all is allowed too, so that CheckNothingLeft can tell a missing subcommand together
    // with the names to choose from.
    app.require_subcommand(0, 1);  // so a PATH named like a subcommand stays a PATH

    // CLI11 writes through references into these fields and the local strings below, so all of
    // them have to live until app.parse has returned. Format, level, jobs and excludes are read as
    // plain text first, and their own parsers judge them later.
    Options options;
    CLI::App* report = app.add_subcommand("report", "Report on projects, groups and directories");
    report->allow_extras();
    report->set_version_flag("--version", version, "Show the version and exit");
    std::string format = "text";
    // With TakeLast a repeated option is no error and the later one counts: "--format json
    // --format csv" gives CSV.
    report->add_option("-f,--format", format, "Output format: " + ListOf(FormatNames()))
        ->type_name("FORMAT")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string level;
    // The option itself is kept for its count, which tells an empty value given on the command
    // line from an option not given.
    const CLI::Option* level_option =
        report
            ->add_option("--level", level, "CSV rows: member (default), procedure or control-type")
            ->type_name("LEVEL")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string output;
    const CLI::Option* output_option =
        report
            ->add_option("-o,--output", output,
                         "Write the report to FILE (replaced only when the report is complete); "
                         "- is standard output")
            ->type_name("FILE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The default is text as well, so it passes through ParseJobs like a typed value.
    std::string jobs = std::to_string(DefaultJobs());
    report->add_option("-j,--jobs", jobs, "Projects analysed at once (1 to 4096)")
        ->type_name("N")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    report
        ->add_option("--codepage", options.report.code_page,
                     "Code page of the files: auto (UTF-8 or Windows-1252), 1252, 932, ...")
        ->type_name("NAME")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::vector<std::string> excludes;
    // One value for each --exclude. An option bound to a vector would otherwise go on taking
    // words, and in "--exclude '*.bak' legacy/" it would swallow the PATH.
    report
        ->add_option("--exclude", excludes,
                     "Pass over paths below a directory PATH that match GLOB (repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    report->add_flag("-q,--quiet", options.report.quiet, "No progress line");
    report->add_flag("--members", options.report.members,
                     "Text: a table per member kind for each project instead of one row per "
                     "project");
    report->add_option("PATH", options.report.paths, "Project files, groups or directories");
    report->footer(kReportExamples);

    CLI::App* about = app.add_subcommand("about", "Show the About dialog");
    CLI::App* reg = app.add_subcommand("register", "Register the automation server");
    CLI::App* unreg =
        app.add_subcommand("unregister", "Remove the automation server's registration");
    // Extra words are let through here so that CheckNothingLeft can refuse them with its own
    // message.
    for (CLI::App* command : {about, reg, unreg}) command->allow_extras();

    // CLI11 hands "--" back to the main command once PATH holds a value, so
    // the words after it are taken here, as PATHs.
    const int options_end =
        static_cast<int>(std::find(argv, argv + argc, std::string_view("--")) - argv);
    // For "larkspan report -- -old.vbp" argc is 4 and options_end 2, so the words from index 3 on
    // are taken. Without "--" options_end equals argc, and std::min keeps the start from passing
    // the end. Only the first "--" divides; a later one is a PATH like any other.
    const std::vector<std::string> after_dash_dash(argv + std::min(argc, options_end + 1),
                                                   argv + argc);
    try {
        // Has to precede the parsing, which would already have split such a word into an option
        // and its value.
        CheckForDashedPaths(*report, options_end, argv);
        app.parse(options_end, argv);
        const std::vector<CLI::App*> given = app.get_subcommands();
        const CLI::App* command = given.empty() ? nullptr : given.front();
        // Gets the full argc and not options_end, so that a suggested command repeats the words
        // after "--" too.
        CheckNothingLeft(app, command, argc, argv);
        if (command != report && !after_dash_dash.empty())
            throw UsageError(command == nullptr
                                 ? UnknownSubcommand(after_dash_dash.front(), app, argc, argv)
                                 : NoArguments(*command, after_dash_dash.front()));
        if (*report) {
            // Appended behind the paths CLI11 found, which keeps the order in which they were
            // typed.
            options.report.paths.insert(options.report.paths.end(), after_dash_dash.begin(),
                                        after_dash_dash.end());
            if (options.report.paths.empty())
                throw UsageError(
                    "report needs a PATH: a project file, a project group or a directory; see " +
                    HelpCommand(*report));
            options.command = Command::kReport;
            // Comes before the level, whose check depends on the format.
            options.report.format = ParseFormat(format);
            if (level_option->count() > 0)
                options.report.level = ParseLevel(level, options.report.format);
            options.report.jobs = ParseJobs(jobs);
            options.report.excludes = ParseExcludes(excludes);
            if (output_option->count() > 0 && output.empty())
                throw UsageError("--output expects a file name (- for standard output)");
            // "-" leaves the output unset, just as if the option had not been given.
            if (!output.empty() && output != "-") options.report.output = output;
        } else if (*about) {
            options.command = Command::kAbout;
        } else if (*reg) {
            options.command = Command::kRegister;
        } else if (*unreg) {
            options.command = Command::kUnregister;
        }
    } catch (const CLI::ArgumentMismatch&) {
        // Only an option at the very end can miss its value.
        const std::string_view last = argv[options_end - 1];
        err << "larkspan: " << last.substr(0, last.find('=')) << " needs a value\n";
        return {std::nullopt, ExitStatus(RunResult::kUsageError)};
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version as exceptions with exit code 0, and app.exit prints
        // their text. ArgumentMismatch derives from ParseError, so its handler has to stand before
        // this one to be reached.
        if (error.get_exit_code() == 0) return {std::nullopt, app.exit(error, out, err)};
        err << "larkspan: " << error.what() << '\n';
        return {std::nullopt, ExitStatus(RunResult::kUsageError)};
    } catch (const UsageError& error) {
        err << "larkspan: " << error.what() << '\n';
        return {std::nullopt, ExitStatus(RunResult::kUsageError)};
    }
    return {options, 0};
}

}  // namespace larkspan::cli

// The command line as users mistype it: each usage message, format names in
// any case, "-o -", a named file that is no project file, --exclude.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cli/path_glob.h"
#include "cli/usage_hints.h"
#include "command_runner.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

// Runs the larkspan program with argument lists and compares exit status, standard output and
// standard error with expected text, then calls the path patterns, the name suggestions and the
// shell quoting directly. Tables of cases are walked by a loop each, and the text streamed into a
// check, often made by Joined, tells which case failed. Tests that write files do so in a TempDir
// and run the program inside it, so relative paths in arguments and reports mean those files.
// ReportedPaths turns a JSON report into the list of paths that the test of --exclude patterns
// compares.
std::string Joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) line += arg + " ";
    return line;
}

TEST(Usage, EachMistakeIsToldInOneLineWithAHint) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the whole of standard error
    };
    // The rows pin down which hint wins. A near miss of a known name gets a suggestion, a word
    // that ends in .vbp or names a folder gets the full report command, and an unknown dash word
    // that looks like a path gets the advice about "--". The numbers 0 and 4097 lie just outside
    // the range 1 to 4096. A bad number given to -j is reported under --jobs, while a missing
    // value is reported under the spelling typed, as in "-f needs a value". A "--" after --jobs is
    // not taken as its value.
    const Case cases[] = {
        {{},
         "a subcommand is required (report, about, register or unregister); see larkspan --help"},
        {{"foo"}, "unknown subcommand foo; see larkspan --help"},
        {{"help"}, "unknown subcommand help; see larkspan --help"},
        {{"reprot", "tree"},
         "unknown subcommand reprot (did you mean report?); see larkspan --help"},
        {{"tree/Zeta.vbp"},
         "tree/Zeta.vbp is not a subcommand; to report on it: larkspan report tree/Zeta.vbp"},
        {{"tree", "-f", "json"},  // an existing folder; the rest of the line comes along
         "tree is not a subcommand; to report on it: larkspan report tree -f json"},
        {{"my project.vbp"},
         "my project.vbp is not a subcommand; to report on it: larkspan report 'my project.vbp'"},
        {{"--bogus"}, "unknown option --bogus; see larkspan --help"},
        {{"--verison"}, "unknown option --verison; did you mean --version?"},
        {{"report"},
         "report needs a PATH: a project file, a project group or a directory; see larkspan "
         "report --help"},
        {{"report", "--frmat", "json", "tree"}, "unknown option --frmat; did you mean --format?"},
        {{"report", "--fromat=json", "tree"}, "unknown option --fromat; did you mean --format?"},
        {{"report", "--qiuet", "tree"}, "unknown option --qiuet; did you mean --quiet?"},
        {{"report", "--bogus", "tree"}, "unknown option --bogus; see larkspan report --help"},
        {{"report", "-x", "tree"}, "unknown option -x; see larkspan report --help"},
        {{"report", "-dash.vbp"},
         "unknown option -dash.vbp; use -- before a path that starts with -"},
        {{"report", "tree", "-old/App.vbp"},
         "unknown option -old/App.vbp; use -- before a path that starts with -"},
        {{"report", "--jobs", "abc", "tree"}, "--jobs expects a whole number from 1 to 4096"},
        {{"report", "--jobs", "0", "tree"}, "--jobs expects a whole number from 1 to 4096"},
        {{"report", "-j", "4097", "tree"}, "--jobs expects a whole number from 1 to 4096"},
        {{"report", "--jobs=-3", "tree"}, "--jobs expects a whole number from 1 to 4096"},
        {{"report", "--jobs", "2.5", "tree"}, "--jobs expects a whole number from 1 to 4096"},
        {{"report", "-f", "xml", "tree"},
         "unknown format xml; --format takes text, json, csv, html or markdown"},
        {{"report", "tree", "-f"}, "-f needs a value"},
        {{"report", "tree", "--format="}, "--format needs a value"},
        {{"report", "tree", "--jobs", "--", "x.vbp"}, "--jobs needs a value"},
        {{"report", "--exclude", "", "tree"},
         "--exclude expects a pattern of paths, such as '**/archiv/**'"},
        {{"report", "--codepage", "no-such-page", "tree"}, "unknown code page 'no-such-page'"},
        {{"about", "now"}, "about takes no arguments (now); see larkspan about --help"},
        {{"register", "--force"}, "unknown option --force; see larkspan register --help"},
    };
    for (const Case& c : cases) {
        const CommandResult run = RunLarkspan(c.args);
        // Status 2 stands for a command line that was not understood; a report that ran but met a
        // problem ends with 1, as the test of named files below expects.
        EXPECT_EQ(run.status, 2) << Joined(c.args);
        // The table leaves out the program name and the line end, which are added here. Comparing
        // the whole text also proves that no second line follows the message.
        EXPECT_EQ(run.err, "larkspan: " + c.message + "\n") << Joined(c.args);
        // Whoever pipes the output into another program must get nothing at all after a mistake,
        // not the start of a report.
        EXPECT_EQ(run.out, "") << Joined(c.args);
    }
}

TEST(Usage, VersionAndHelpFromTheReportSubcommand) {
    const CommandResult version = RunLarkspan({"report", "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    // The std::string has to come first: two string literals cannot be joined with +.
    EXPECT_EQ(version.out, std::string("larkspan ") + LARKSPAN_VERSION + "\n");
    // --help is obeyed even after a PATH: the run ends with 0 and prints the help on standard
    // output.
    const CommandResult help = RunLarkspan({"report", "tree", "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    // Only fragments are looked for, so the help can be laid out or worded anew as long as these
    // stay whole, each on one line.
    for (const char* text : {"--exclude", "GLOB", "text, json, csv, html or markdown", "- is standard"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(Usage, WordsThatLookLikeSubcommandsOrOptionsAfterDashDashArePaths) {
    TempDir dir;
    // The folder has the name of a subcommand on purpose. Only the first word picks the
    // subcommand, so "about" after "report" has to be read as a directory.
    WriteFile(dir.path() / "about" / "A.vbp", CrLf({"Type=Exe", "Name=\"A\""}));
    WriteFile(dir.path() / "-dash.vbp", CrLf({"Type=Exe", "Name=\"Dash\""}));
    const CommandResult run =
        RunLarkspan({"report", "-f", "json", "about", "--", "-dash.vbp"}, InDirectory(dir.path()));
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    // The parsed report is kept in a variable for the whole loop. A range-for directly over
    // ParseReport(...)["projects"] could refer into a report already destroyed.
    const auto report = ParseReport(run.out);
    for (const auto& project : report["projects"]) names.push_back(project["settings"]["name"]);
    // The order is checked too: the projects come in the order of their arguments, the folder
    // "about" first and then the file after "--".
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Dash"}));
}

TEST(Usage, FormatNamesInAnyLetterCase) {
    // The HTML page names the time it was made: fixed, so two runs compare.
    setenv("SOURCE_DATE_EPOCH", "1766627826", 1);
    for (const char* format : {"json", "csv", "html", "text"}) {
        // The lower-case run is the yardstick for the other spellings. It uses -f and the runs
        // below use --format, so the short and the long option are compared as well.
        const std::string expected = RunLarkspan({"report", "-f", format, "tree/Zeta.vbp"}).out;
        std::string upper = format;
        // std::toupper is undefined for negative values other than EOF, and plain char may be
        // signed, hence the detour through unsigned char.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // For "json", upper[0] is "J" and format + 1 points at "son", which gives "Json".
        const std::string mixed = std::string(1, upper[0]) + (format + 1);
        for (const std::string& name : {upper, mixed}) {
            const CommandResult run = RunLarkspan({"report", "--format", name, "tree/Zeta.vbp"});
            EXPECT_EQ(run.status, 0) << name << run.err;
            // A plain comparison inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print
            // both complete reports.
            EXPECT_TRUE(run.out == expected) << name;
        }
    }
}

TEST(Usage, OutputDashIsStandardOutput) {
    TempDir dir;
    // The fixtures are copied because a run that took "-" for a file name would write into its
    // working directory. That has to be the temp folder, not the shared tree.
    fs::copy(FixturesDir() / "tree", dir.path() / "tree", fs::copy_options::recursive);
    const std::string expected =
        RunLarkspan({"report", "-f", "csv", "tree/Zeta.vbp"}, InDirectory(dir.path())).out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", "-f", "csv", "-o", "-", "tree/Zeta.vbp"},
          std::vector<std::string>{"report", "-f", "csv", "--output=-", "tree/Zeta.vbp"}}) {
        const CommandResult run = RunLarkspan(args, InDirectory(dir.path()));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected) << Joined(args);
        // This has to be checked before the run with ./- further down, which creates a file of
        // just this name.
        EXPECT_FALSE(fs::exists(dir.path() / "-")) << "no file named -";
    }
    // A file named "-" is still reachable as ./-
    const CommandResult file =
        RunLarkspan({"report", "-f", "csv", "-o", "./-", "tree/Zeta.vbp"}, InDirectory(dir.path()));
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, "");
    // The file must hold the same bytes that went to standard output before, so the target of -o
    // does not change the report.
    EXPECT_EQ(ReadFile(dir.path() / "-"), expected);
}

TEST(Usage, ANamedFileThatIsNoProjectFileIsReportedWithAWarning) {
    TempDir dir;
    WriteFile(dir.path() / "README.md", "# Not a project\n");
    WriteFile(dir.path() / "UPPER.VBP", CrLf({"Type=Exe", "Name=\"Upper\""}));
    // The group lists UPPER.VBP as its one project, so a report on the group also holds exactly
    // one project, like the other cases. Both upper-case extensions have to be recognised.
    WriteFile(dir.path() / "Two.VBG", CrLf({"VBGROUP 5.0", "Project=UPPER.VBP"}));
    struct Case {
        std::string path;
        int status;
        bool warned;
    };
    const Case cases[] = {
        {"README.md", 1, true},
        {"UPPER.VBP", 0, false},
        {"Two.VBG", 0, false},
        {"missing.txt", 1, true},  // error 53 as well
    };
    for (const Case& c : cases) {
        const CommandResult run =
            RunLarkspan({"report", "-f", "json", c.path}, InDirectory(dir.path()));
        EXPECT_EQ(run.status, c.status) << c.path << run.err;
        // The warning is the whole of standard error. For missing.txt this means that the error of
        // the unreadable file must not show up here as a second line.
        EXPECT_EQ(run.err, c.warned ? "larkspan: warning: " + c.path +
                                          " does not look like a project file (.vbp or .vbg)\n"
                                    : "")
            << c.path;
        const auto projects = ParseReport(run.out)["projects"];
        // The warning does not drop the file: README.md and even the missing file still take their
        // place in the report, and the status of 1 tells the caller that something was wrong.
        ASSERT_EQ(projects.size(), 1u) << c.path << " is reported all the same";
    }
}

// The project paths a JSON report of the folder names.
std::vector<std::string> ReportedPaths(const CommandResult& run) {
    std::vector<std::string> paths;
    const auto report = ParseReport(run.out);
    // Paths are taken in report order and not sorted, so a comparison with an expected list also
    // checks the order of the walk.
    for (const auto& project : report["projects"]) paths.push_back(project["path"]);
    return paths;
}

TEST(Exclude, PrunesTheWalkBelowEachDirectory) {
    TempDir dir;
    for (const char* project :
         {"src/App.vbp", "src/Archiv/Old.vbp", "src/lib/archiv/v1/Lib.vbp", "src/orig/App.vbp",
          "src/App_orig.vbp", "tools/T1.vbp", "tools/T22.vbp", "archiv/Top.vbp"})
        WriteFile(dir.path() / "legacy" / project, CrLf({"Type=Exe"}));
    struct Case {
        std::vector<std::string> excludes;
        std::vector<std::string> paths;  // as reported for the argument "legacy"
    };
    const Case cases[] = {
        {{},
         {"legacy/archiv/Top.vbp", "legacy/src/App.vbp", "legacy/src/App_orig.vbp",
          "legacy/src/Archiv/Old.vbp", "legacy/src/lib/archiv/v1/Lib.vbp",
          "legacy/src/orig/App.vbp", "legacy/tools/T1.vbp", "legacy/tools/T22.vbp"}},
        // Any folder named archiv, in any letter case, at any depth.
        {{"**/archiv/**"},
         {"legacy/src/App.vbp", "legacy/src/App_orig.vbp", "legacy/src/orig/App.vbp",
          "legacy/tools/T1.vbp", "legacy/tools/T22.vbp"}},
        // The whole path below the argument: "archiv" alone is the top folder only.
        {{"archiv"},
         {"legacy/src/App.vbp", "legacy/src/App_orig.vbp", "legacy/src/Archiv/Old.vbp",
          "legacy/src/lib/archiv/v1/Lib.vbp", "legacy/src/orig/App.vbp", "legacy/tools/T1.vbp",
          "legacy/tools/T22.vbp"}},
        // Repeated; "*" within one name, "?" one character; "/**" what is below.
        {{"src/*/**", "tools/T?.vbp"},
         {"legacy/archiv/Top.vbp", "legacy/src/App.vbp", "legacy/src/App_orig.vbp",
          "legacy/tools/T22.vbp"}},
        {{"**/*orig*"},
         {"legacy/archiv/Top.vbp", "legacy/src/App.vbp", "legacy/src/Archiv/Old.vbp",
          "legacy/src/lib/archiv/v1/Lib.vbp", "legacy/tools/T1.vbp", "legacy/tools/T22.vbp"}},
        {{"**"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report", "-f", "json"};
        // Each pattern gets an --exclude of its own, so a case with two patterns tests that the
        // option adds up and a later one does not replace an earlier one.
        for (const std::string& glob : c.excludes) {
            args.push_back("--exclude");
            args.push_back(glob);
        }
        args.push_back("legacy");
        const CommandResult run = RunLarkspan(args, InDirectory(dir.path()));
        EXPECT_EQ(ReportedPaths(run), c.paths) << Joined(args);
    }
    // Relative to each directory argument, however it is written; a project
    // named on the command line is not filtered.
    const CommandResult two =
        RunLarkspan({"report", "-f", "json", "--exclude", "orig", "--exclude=App.vbp",
                     "legacy/src/", "./legacy/tools", "legacy/src/orig/App.vbp"},
                    InDirectory(dir.path()));
    // Both patterns apply below legacy/src/: "orig" prunes that folder and "App.vbp" drops
    // src/App.vbp. The file src/orig/App.vbp is still listed, at the end, because it was named
    // itself. The paths keep the argument's "./", but a trailing slash is not doubled.
    EXPECT_EQ(ReportedPaths(two),
              (std::vector<std::string>{"legacy/src/App_orig.vbp", "legacy/src/Archiv/Old.vbp",
                                        "legacy/src/lib/archiv/v1/Lib.vbp", "./legacy/tools/T1.vbp",
                                        "./legacy/tools/T22.vbp", "legacy/src/orig/App.vbp"}));
}

TEST(Exclude, AnExcludedFolderIsNotEntered) {
    // Root reads every folder: then the runs are made as the user nobody.
    const bool as_root = geteuid() == 0;
    // A shell returns a status other than 0 when setpriv is not installed. Without it the runs
    // would stay root, for whom the rights of the folder mean nothing.
    if (as_root && std::system("setpriv --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "as root this needs setpriv";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // nobody works in it
    WriteFile(dir.path() / "legacy" / "App.vbp", CrLf({"Type=Exe"}));
    // The excluded folder itself cannot be read: only a walk that enters it says so.
    const fs::path locked = dir.path() / "legacy" / "archiv";
    fs::create_directories(locked);
    // With no rights at all the folder still exists and is listed in its parent, but opening it
    // fails.
    chmod(locked.c_str(), 0);
    // The options go into the command as raw shell text, so a pattern has to bring its own quotes;
    // otherwise the shell could expand the asterisks before the program sees them.
    const auto run = [&](const std::string& options) {
        const std::string command =
            "cd " + cli::ShellWord(dir.path().string()) + " && " +
            (as_root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
            cli::ShellWord(LARKSPAN_BINARY) + " report -f json " + options + " legacy";
        // The order of the redirections matters: standard error is first sent to where standard
        // output goes, and only then is standard output thrown away. The other way round both
        // would be lost.
        return RunShell("{ " + command + " 2>&1 >/dev/null; }");  // standard error only
    };
    // The run without --exclude is the control: it proves that the folder really cannot be read.
    // Without it, the silence of the second run would prove nothing.
    const ShellResult entered = run("");
    EXPECT_NE(entered.out.find("cannot read directory legacy/archiv:"), std::string::npos)
        << entered.out;
    const ShellResult pruned = run("--exclude '**/archiv/**'");
    EXPECT_EQ(pruned.out, "");
    EXPECT_EQ(pruned.status, 0);
    // The rights are given back before dir goes out of scope, since a recursive removal has to
    // open the folder.
    chmod(locked.c_str(), 0700);
}

TEST(PathGlob, MatchesTheWholePathBelowTheDirectory) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
        // Rows with three values take matches for this field too; a fourth value is needed only
        // where the two answers differ. It has to stay declared after matches, because members are
        // initialized in order of declaration.
        bool all_below = matches;  // as a folder: not entered
    };
    const Case cases[] = {
        {"archiv", "archiv", true},
        {"archiv", "ARCHIV", true},  // ASCII letters in any case
        {"archiv", "src/archiv", false},
        {"archiv", "archiv2", false},
        {"archiv/", "archiv", true},
        {"./archiv", "archiv", true},
        {"**/archiv", "archiv", true},  // zero folders
        {"**/archiv", "a/b/archiv", true},
        {"**/archiv/**", "a/Archiv", false, true},  // not itself, but all it holds
        {"**/archiv/**", "a/archiv/b/c.vbp", true},
        {"**/archiv/**", "a/archived/c.vbp", false},
        {"src/**", "src", false, true},
        {"**", "src", true},
        {"src/**", "src/a/b", true},
        {"src/**", "srcs/a", false},
        {"*.vbp", "App.vbp", true},
        {"*.vbp", "dir/App.vbp", false},  // "*" stays within one name
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"T?.vbp", "T1.vbp", true},
        {"T?.vbp", "T12.vbp", false},
        {"?", "/", false},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/**/b", "a/x/b", true},
        {"a/**/b", "a/x/y/c", false},
        {"caf\xC3\xA9", "CAF\xC3\xA9", true},
        {"caf\xC3\xA9", "caf\xC3\x89", false},  // beyond ASCII, bytes as they are
    };
    for (const Case& c : cases) {
        const cli::PathGlob glob(c.pattern);
        EXPECT_EQ(glob.Matches(c.path), c.matches) << c.pattern << " on " << c.path;
        EXPECT_EQ(glob.MatchesAllBelow(c.path), c.all_below) << c.pattern << " on " << c.path;
    }
}

TEST(UsageHints, NearestNameWithinTwoEdits) {
    const std::vector<std::string> names = {"--format", "--output",  "--jobs", "--codepage",
                                            "--quiet",  "--exclude", "--help", "--version"};
    // Each word with a suggestion is one edit away: a letter missing, added, replaced or swapped
    // with its neighbour, as in "--fromat". "-q" has two characters and the shortest name six, so
    // at least four insertions lie between them.
    const std::pair<const char*, const char*> cases[] = {
        {"--frmat", "--format"},
        {"--fromat", "--format"},
        {"--fornat", "--format"},
        {"--formats", "--format"},
        {"--ouput", "--output"},
        {"--job", "--jobs"},
        {"--exlcude", "--exclude"},
        {"--out", ""},  // three edits
        {"--bogus", ""},
        {"-q", ""},
    };
    for (const auto& [word, nearest] : cases)
        EXPECT_EQ(cli::NearestName(word, names).value_or(""), nearest) << word;
    // "ab" becomes "ax" or "xb" by replacing one letter, so both are equally near and neither is
    // offered.
    EXPECT_EQ(cli::NearestName("ab", {"ax", "xb"}), std::nullopt) << "a tie names neither";
    EXPECT_EQ(cli::EditDistance("", "abc"), 3u);
    // Swapping the neighbours b and c counts as one edit; as two replacements it would be 2.
    EXPECT_EQ(cli::EditDistance("abcd", "acbd"), 1u);
}

TEST(UsageHints, ShellWordsPasteBack) {
    // A single quote cannot stand inside single quotes. For "it's" the quoting is closed, an
    // escaped quote is added and the quoting opens again: 'it'\''s'. The empty word becomes ''
    // because it would otherwise vanish from the command line.
    const std::pair<const char*, const char*> cases[] = {
        {"legacy/App.vbp", "legacy/App.vbp"},
        {"my app.vbp", "'my app.vbp'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"", "''"},
    };
    for (const auto& [word, shell] : cases) EXPECT_EQ(cli::ShellWord(word), shell) << word;
}

}  // namespace
}  // namespace larkspan::testing

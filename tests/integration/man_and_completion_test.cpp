// The man page and the shell completions: they format cleanly, complete
// what the command takes, and know every subcommand and option the command
// knows (as do the docs), so none of them falls behind the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "cli/usage_hints.h"
#include "command_runner.h"
#include "tmux_pane.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

// Takes the program's own --help output as the list of what exists and looks for each name in the
// man page, docs/cli.md and the completions. The bash completion runs without a terminal: its
// function is called with the variables bash would set, so its offers compare as exact sets. The
// zsh one is typed at in a tmux pane and judged by the text on the screen.
const fs::path kSource = LARKSPAN_SOURCE_DIR;
// Must stay below kSource: namespace-scope objects of one file are initialized in the order they
// are defined.
const fs::path kManPage = kSource / "docs" / "man" / "larkspan.1";
const fs::path kBashCompletion = kSource / "share" / "completions" / "larkspan.bash";
const fs::path kZshCompletion = kSource / "share" / "completions" / "_larkspan";

// The name goes into the shell line unquoted, so pass plain program names only.
bool Installed(const std::string& program) {
    return RunShell("command -v " + program + " >/dev/null").status == 0;
}

// Splits at any whitespace, line ends included. The set drops order and duplicates, so two lists
// compare by content alone.
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.insert(word);
    return words;
}

// The words the bash completion offers for the command line (the last word
// is the one being completed), in folder.
std::set<std::string> BashCompletes(const std::vector<std::string>& line, const fs::path& folder) {
    // An empty last word must survive as an argument of its own: it stands for a cursor after a
    // space.
    std::string words;
    for (const std::string& word : line) words += " " + cli::ShellWord(word);
    // Two shells read this, so the script is quoted for the outer one and the path inside it once
    // more for bash. The lone "_" becomes $0, which leaves "$@" as the command line: for "larkspan
    // report --f" $# is 3 and COMP_CWORD 2, the index of "--f". The cd comes first because file
    // names complete relative to the folder.
    const ShellResult shell =
        RunShell("cd " + cli::ShellWord(folder.string()) + " && bash --norc --noprofile -c " +
                 cli::ShellWord("source " + cli::ShellWord(kBashCompletion.string()) +
                                "; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _larkspan; "
                                "printf '%s\\n' \"${COMPREPLY[@]}\"") +
                 " _" + words);
    EXPECT_EQ(shell.status, 0) << shell.out;
    // With nothing offered printf still prints one line end, which Words turns into the empty set.
    // An offer with a space in it would count as several words.
    return Words(shell.out);
}

// The section of a --help text: the first word of each line below the
// heading, up to the next blank line.
std::vector<std::string> HelpSection(const std::string& help, const std::string& heading) {
    std::vector<std::string> firsts;
    // The heading must be followed directly by its line end; the + 1 steps over that to the first
    // entry.
    std::istringstream in(help.substr(help.find(heading + "\n") + heading.size() + 1));
    // Reading with >> skips the indent, and every line gives an entry, even one that continues the
    // description above it.
    for (std::string line; std::getline(in, line) && !line.empty();) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        firsts.push_back(first);
    }
    return firsts;
}

// The long options of a --help text ("-f,--format" gives "--format").
std::set<std::string> LongOptions(const std::string& help) {
    std::set<std::string> options;
    for (const std::string& names : HelpSection(help, "Options:")) {
        std::istringstream in(names);
        // "-f,--format" splits into "-f" and "--format". Matching "--" at position 0 only keeps
        // the second, and drops words that are no option at all.
        for (std::string name; std::getline(in, name, ',');)
            if (name.rfind("--", 0) == 0) options.insert(name);
    }
    return options;
}

// How roff writes a word with dashes: "\-\-format".
std::string Roff(const std::string& word) {
    std::string roff;
    // Both branches are made strings because ?: needs a common type.
    for (char c : word) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return roff;
}

TEST(ManPage, FormatsWithoutAWarning) {
    if (!Installed("groff") || !Installed("man"))
        GTEST_SKIP() << "groff or man is not installed (scripts/setup.sh installs them)";
    // -z suppresses the formatted page and -ww turns on all warnings, so the expected output is
    // empty.
    const ShellResult groff = RunShell("groff -man -ww -z " + cli::ShellWord(kManPage.string()));
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.out, "") << "warnings";
    // -l takes a file instead of a page name, the fixed width keeps line breaks the same
    // everywhere, and the pipe keeps man from starting a pager.
    const ShellResult man =
        RunShell("MANWIDTH=80 man -l " + cli::ShellWord(kManPage.string()) + " | cat");
    EXPECT_EQ(man.status, 0);
    for (const char* text : {"LARKSPAN(1)", "NAME", "larkspan - report on Visual Basic 6 projects",
                             "SYNOPSIS", "EXIT STATUS", "--exclude GLOB", "**/archiv/**"})
        EXPECT_NE(man.out.find(text), std::string::npos) << text << "\n" << man.out;
    for (const char* complaint : {"troff:", "man:"})
        EXPECT_EQ(man.out.find(complaint), std::string::npos) << man.out;
}

TEST(ManPageDocsAndCompletions, KnowEverySubcommandAndOption) {
    const CommandResult main_help = RunLarkspan({"--help"});
    const std::vector<std::string> subcommands = HelpSection(main_help.out, "Subcommands:");
    // Pins names and order, so a new subcommand must be added here too. The loop below relies on
    // this list, hence ASSERT.
    ASSERT_EQ(subcommands, (std::vector<std::string>{"report", "about", "register", "unregister"}))
        << main_help.out;
    const std::string man = ReadFile(kManPage);
    const std::string docs = ReadFile(kSource / "docs" / "cli.md");
    const std::string zsh = ReadFile(kZshCompletion);
    // Completing in an empty folder keeps file names out of the offers.
    TempDir empty;

    EXPECT_EQ(BashCompletes({"larkspan", ""}, empty.path()),
              std::set<std::string>(subcommands.begin(), subcommands.end()));
    // Compared with the long options alone, so offering a short one such as "-f" fails.
    EXPECT_EQ(BashCompletes({"larkspan", "-"}, empty.path()), LongOptions(main_help.out));
    for (const std::string& subcommand : subcommands) {
        // Each search includes the markup before the name, which keeps "register" from being found
        // inside "unregister".
        EXPECT_NE(man.find(".B " + subcommand), std::string::npos) << subcommand;
        EXPECT_NE(docs.find("larkspan " + subcommand), std::string::npos) << subcommand;
        EXPECT_NE(zsh.find("'" + subcommand + ":"), std::string::npos) << subcommand;
        const std::set<std::string> options = LongOptions(RunLarkspan({subcommand, "--help"}).out);
        // An empty set would let the loop over the options pass without checking anything.
        ASSERT_FALSE(options.empty()) << subcommand;
        EXPECT_EQ(BashCompletes({"larkspan", subcommand, "--"}, empty.path()), options)
            << subcommand;
        for (const std::string& option : options) {
            EXPECT_NE(man.find(Roff(option)), std::string::npos) << subcommand << " " << option;
            EXPECT_NE(docs.find(option), std::string::npos) << subcommand << " " << option;
            EXPECT_NE(zsh.find(option), std::string::npos) << subcommand << " " << option;
        }
    }
    // The formats, as the command names them when it refuses one.
    const CommandResult refused = RunLarkspan({"report", "-f", "?", "tree"});
    const std::string takes = "--format takes ";
    ASSERT_NE(refused.err.find(takes), std::string::npos) << refused.err;
    // Takes everything up to the end of the message, so the list must come last in it. A list like
    // "a, b or c" becomes the words a, b, or, c, and "or" is then erased.
    std::string list = refused.err.substr(refused.err.find(takes) + takes.size());
    for (char& c : list)
        if (c == ',') c = ' ';
    std::set<std::string> formats = Words(list);
    formats.erase("or");
    EXPECT_EQ(BashCompletes({"larkspan", "report", "-f", ""}, empty.path()), formats);
    for (const std::string& format : formats) {
        // The name stands alone after .B or is followed by more text after .BR; the line end or
        // space after it stops a longer name from matching.
        EXPECT_TRUE(man.find(".B " + format + "\n") != std::string::npos ||
                    man.find(".BR " + format + " ") != std::string::npos)
            << format;
        EXPECT_NE(docs.find("`" + format + "`"), std::string::npos) << format;
        EXPECT_NE(zsh.find(format), std::string::npos) << format;
    }
    // The man page's version is the program's.
    EXPECT_NE(man.find("\"larkspan " LARKSPAN_VERSION "\""), std::string::npos);
}

TEST(BashCompletion, CompletesWhatEachPlaceTakes) {
    if (!Installed("bash")) GTEST_SKIP() << "no bash";
    TempDir dir;
    // One file for each rule: an upper-case extension that must still match, a name that looks
    // like an option, and a file that is no project.
    for (const char* file : {"App.vbp", "Tools.VBG", "notes.txt", "-old.vbp"})
        WriteFile(dir.path() / file, "");
    fs::create_directories(dir.path() / "legacy");
    struct Case {
        std::vector<std::string> line;
        std::set<std::string> offered;
    };
    // The offers are compared as whole sets, so an extra one fails like a missing one. notes.txt
    // is left out for a PATH but offered after -o, and after "--" the word "--f" gets nothing,
    // since options no longer count and no file starts with it.
    const Case cases[] = {
        {{"larkspan", "re"}, {"report", "register"}},
        {{"larkspan", "report", "--f"}, {"--format"}},
        {{"larkspan", "report", "-f", ""}, {"text", "json", "csv", "html", "markdown"}},
        {{"larkspan", "report", "--format", "j"}, {"json"}},
        {{"larkspan", "report", "-j", "1"}, {"1", "16"}},
        // PATHs: folders, projects and groups, not other files, nor a name
        // that would be read as an option...
        {{"larkspan", "report", ""}, {"legacy", "App.vbp", "Tools.VBG"}},
        {{"larkspan", "report", "-q", "legacy", "A"}, {"App.vbp"}},
        // ...unless it follows "--".
        {{"larkspan", "report", "--", "-"}, {"-old.vbp"}},
        {{"larkspan", "report", "--", "--f"}, {}},
        {{"larkspan", "report", "-o", "n"}, {"notes.txt"}},
        {{"larkspan", "about", "-"}, {"--help"}},
        {{"larkspan", "about", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.line) line += word + " ";
        EXPECT_EQ(BashCompletes(c.line, dir.path()), c.offered) << line;
    }
}

// The screen of pane once it shows text (or after a few seconds).
std::vector<std::string> RowsOnceShown(const TmuxPane& pane, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> rows;
    while (std::chrono::steady_clock::now() < deadline) {
        rows = pane.Rows();
        for (const std::string& row : rows)
            if (row.find(text) != std::string::npos) return rows;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A timeout returns the last screen instead of failing here, so the caller's own check fails
    // and can print it.
    return rows;
}

// The line end after each row keeps a search from matching across two rows.
std::string Screen(const std::vector<std::string>& rows) {
    std::string screen;
    for (const std::string& row : rows) screen += row + "\n";
    return screen;
}

TEST(ZshCompletion, CompletesInAnInteractiveZsh) {
    if (!Installed("zsh") || !TmuxAvailable())
        GTEST_SKIP() << "zsh or tmux is not installed (scripts/setup.sh installs them)";
    // compinit reads the first line of a file on fpath to learn which command it completes, so the
    // tag must be at position 0.
    EXPECT_EQ(ReadFile(kZshCompletion).rfind("#compdef larkspan\n", 0), 0u);
    // -n parses the file without running it.
    const ShellResult check = RunShell("zsh -n " + cli::ShellWord(kZshCompletion.string()));
    EXPECT_EQ(check.status, 0) << check.out;

    TempDir dir;
    for (const char* file : {"App.vbp", "Tools.VBG", "notes.txt"}) WriteFile(dir.path() / file, "");
    fs::create_directories(dir.path() / "legacy");
    // A zsh without start-up files, the completion found on its fpath.
    TmuxPane pane(dir.path() / "tmux.sock", 100, 12,
                  "cd " + cli::ShellWord(dir.path().string()) + " && HOME=. exec zsh -f");
    ASSERT_TRUE(pane.Started());
    // The typed line is itself echoed in the pane, so the marker is split as re""ady: only the
    // command's output reads "ready". '%% ' shows as "% ", the prompt expected in the cases below.
    // -u keeps compinit from stopping with a question, and -D from writing a dump file.
    pane.Type("PS1='%% '; fpath=(" + cli::ShellWord(kZshCompletion.parent_path().string()) +
              " $fpath); autoload -U compinit; compinit -u -D; clear; echo re\"\"ady");
    pane.PressKey("Enter");
    // The two rows are "ready" and the new prompt; what was typed before has been cleared.
    ASSERT_EQ(RowsOnceShown(pane, "ready").size(), 2u) << Screen(pane.Rows());

    struct Case {
        std::string typed;
        std::vector<std::string> shown;  // each on the screen after Tab
        std::string not_shown;
    };
    const Case cases[] = {
        {"larkspan rep", {"% larkspan report"}, ""},
        {"larkspan report --fo", {"% larkspan report --format"}, ""},
        {"larkspan report -f ", {"csv", "html", "json", "text"}, ""},
        {"larkspan report --", {"--exclude", "--codepage", "--quiet"}, ""},
        {"larkspan report ", {"App.vbp", "Tools.VBG", "legacy/"}, "notes.txt"},
    };
    for (const Case& c : cases) {
        // C-u drops the line left by the previous case and C-l clears its listing, so old text
        // cannot satisfy this case.
        pane.PressKey("C-u");
        pane.PressKey("C-l");
        pane.Type(c.typed);
        pane.PressKey("Tab");
        // Waits for the last entry of shown, so the checks, the one for not_shown included, look
        // at a screen where the completion has appeared.
        const std::string screen = Screen(RowsOnceShown(pane, c.shown.back()));
        for (const std::string& text : c.shown) {
            EXPECT_NE(screen.find(text), std::string::npos) << c.typed << "\n" << screen;
        }
        // The guard is needed because find reports an empty string at position 0, which would fail
        // the check.
        if (!c.not_shown.empty()) {
            EXPECT_EQ(screen.find(c.not_shown), std::string::npos) << c.typed << "\n" << screen;
        }
    }
}

}  // namespace
}  // namespace larkspan::testing

// The progress line as a terminal shows it, under tmux: one row that never
// wraps at 60 or 80 columns, follows a resized window, and leaves nothing
// behind when the run ends, normally or by Ctrl-C.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "command_runner.h"
#include "tmux_pane.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

// Terminal columns of a row of this test's own text: ASCII and the
// katakana of the folder name (two columns each).
std::size_t Columns(const std::string& row) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto byte = static_cast<unsigned char>(row[i]);
        if ((byte & 0xC0u) == 0x80u) continue;
        columns += byte == 0xE3 ? 2 : 1;  // U+3000 to U+3FFF
    }
    return columns;
}

// Forty projects with long paths, a wide-character folder among them,
// enough lines for a run of about a second.
void WriteProjects(const fs::path& root) {
    std::string module = "Attribute VB_Name = \"modBig\"\r\n";
    for (int i = 0; i < 20000; ++i) module += "Dim x" + std::to_string(i) + " As Long\r\n";
    WriteFile(root / "big.bas", module);
    std::string project = "Type=Exe\r\n";
    for (int i = 0; i < 30; ++i)
        project += "Module=m" + std::to_string(i) + "; ../../../big.bas\r\n";
    const std::string folder =
        "a-rather-long-folder-name-for-the-progress-line/"
        "\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB8\xE3\x82\xA7\xE3\x82\xAF\xE3\x83\x88";  // プロジェクト
    for (int n = 0; n < 40; ++n) {
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        WriteFile(root / folder / ("p" + number) / ("Project-with-a-long-name-" + number + ".vbp"),
                  project);
    }
}

struct PaneRun {
    std::vector<std::vector<std::string>> during;  // the screens while the bar was drawn
    std::vector<std::string> after;                // the screen once the shell went on
};

// Runs the report in a pane of the width, samples the screen until the
// command is over; act is called once, on the first screen with a bar.
PaneRun RunInPane(const fs::path& dir, int width, const std::function<void(const TmuxPane&)>& act) {
    // The shell outlives an interrupt of the report (a trap resets to the
    // default in the child) and prints its status; ^C is not echoed.
    const std::string command = "stty -echoctl; trap 'echo interrupted' INT; cd '" + dir.string() +
                                "' && '" LARKSPAN_BINARY
                                "' report -j 1 -f json projects >/dev/null; echo exit $?; "
                                "sleep 600";
    TmuxPane pane(dir / "tmux.sock", width, 10, command);
    PaneRun run;
    EXPECT_TRUE(pane.Started()) << "tmux did not start";
    if (!pane.Started()) return run;
    bool acted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::string> rows = pane.Rows();
        const bool over = !rows.empty() && rows.back().rfind("exit ", 0) == 0;
        if (over) {
            run.after = rows;
            break;
        }
        const bool bar = !rows.empty() && rows.front().find("/40") != std::string::npos;
        if (bar) run.during.push_back(rows);
        if (bar && !acted) {
            act(pane);
            acted = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run;
}

// Every sampled screen holds the one row, short of the last column.
void ExpectOneShortRow(const std::vector<std::vector<std::string>>& screens, std::size_t width,
                       const std::string& what) {
    for (const auto& rows : screens) {
        ASSERT_EQ(rows.size(), 1u) << what << ": " << rows.front() << " / " << rows.back();
        EXPECT_LT(Columns(rows.front()), width) << what << ": " << rows.front();
    }
}

TEST(ProgressOnATerminal, OneRowThatLeavesNothingBehind) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    WriteProjects(dir.path() / "projects");
    for (int width : {60, 80}) {
        const PaneRun run = RunInPane(dir.path(), width, [](const TmuxPane&) {});
        const std::string what = std::to_string(width) + " columns";
        ASSERT_FALSE(run.during.empty()) << what << ": no progress seen";
        ExpectOneShortRow(run.during, width, what);
        // The tail of the path is shown, cut at the front.
        EXPECT_NE(run.during.back().front().find("..."), std::string::npos) << what;
        EXPECT_NE(run.during.back().front().find(".vbp"), std::string::npos) << what;
        EXPECT_EQ(run.after, std::vector<std::string>{"exit 0"}) << what;
    }
}

TEST(ProgressOnATerminal, FollowsAResizedWindow) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    WriteProjects(dir.path() / "projects");
    bool resized = false;
    const PaneRun run = RunInPane(dir.path(), 80, [&](const TmuxPane& pane) {
        pane.Resize(44);
        resized = true;
    });
    ASSERT_TRUE(resized);
    // The screens after the first redraw at the new width.
    std::vector<std::vector<std::string>> narrow;
    for (const auto& rows : run.during) {
        if (!narrow.empty() || (rows.size() == 1 && Columns(rows.front()) < 44))
            narrow.push_back(rows);
    }
    ASSERT_FALSE(narrow.empty()) << "never redrawn at 44 columns";
    ExpectOneShortRow(narrow, 44, "44 columns");
    EXPECT_EQ(run.after, std::vector<std::string>{"exit 0"});
}

TEST(ProgressOnATerminal, CtrlCErasesTheLineAndEndsTheRunAsTheSignalDoes) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    WriteProjects(dir.path() / "projects");
    for (int width : {60, 80}) {
        const PaneRun run =
            RunInPane(dir.path(), width, [](const TmuxPane& pane) { pane.PressKey("C-c"); });
        const std::string what = std::to_string(width) + " columns";
        ASSERT_FALSE(run.during.empty()) << what;
        // 130: ended by SIGINT; "interrupted" is written where the line was.
        EXPECT_EQ(run.after, (std::vector<std::string>{"interrupted", "exit 130"})) << what;
    }
}

TEST(ProgressOnATerminal, NoneOnATerminalThatCannotEraseALine) {
    if (!PseudoTerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    for (const char* term : {"dumb", "xterm"}) {
        RunOptions options;
        options.stderr_is_terminal = true;
        options.environment = {{"TERM", term}};
        const CommandResult run = RunLarkspan({"report", "-f", "json", "tree"}, options);
        const bool drawn = run.err.find("/4") != std::string::npos;
        EXPECT_EQ(drawn, std::string(term) != "dumb") << term << "\n" << run.err;
    }
}

}  // namespace
}  // namespace larkspan::testing

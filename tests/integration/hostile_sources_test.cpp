// Hostile names on the way to the projects: "\" inside file and folder names
// a directory walk finds, NUL bytes and raw bytes in group entries, control
// characters in the paths messages quote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

const std::string kForm =
    CrLf({"VERSION 5.00", "Begin VB.Form f", "End", "Attribute VB_Name = \"f\"", "Dim a", "Dim b"});

// A project found by the walk is opened as found, and its members are
// looked up in the folder it was found in, though "\" separates in the
// paths the files themselves hold.
TEST(HostileSources, BackslashInNamesTheWalkFinds) {
    TempDir dir;
    const fs::path root = dir.path() / "root";
    WriteFile(root / "a\\b.vbp", CrLf({"Type=Exe", "Form=f.frm"}));
    WriteFile(root / "f.frm", kForm);
    WriteFile(root / "x\\y" / "P.vbp", CrLf({"Type=Exe", "Form=sub\\f.frm"}));
    WriteFile(root / "x\\y" / "sub" / "f.frm", kForm);
    // The same files named in a group: there "\" separates, as in every path
    // a file holds, so these name other files (which do not exist).
    WriteFile(dir.path() / "G.vbg", CrLf({"VBGROUP 5.0", "Project=root\\a\\b.vbp"}));

    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "root", "G.vbg"}, InDirectory(dir.path()));
    EXPECT_EQ(run.status, 1) << run.err;
    const auto report = ParseReport(run.out);
    ASSERT_EQ(report["projects"].size(), 3u) << run.out;
    EXPECT_EQ(report["projects"][0]["path"], "root/a\\b.vbp");
    EXPECT_EQ(report["projects"][1]["path"], "root/x\\y/P.vbp");
    for (int i : {0, 1}) {
        const auto& form = report["projects"][i]["forms"][0];
        EXPECT_EQ(form["metrics"]["declared_name"], "f") << form;
        EXPECT_EQ(form["metrics"]["variables"], 2) << form;
    }
    EXPECT_EQ(report["projects"][2]["path"], "./root/a/b.vbp");
    EXPECT_EQ(report["projects"][2]["error"]["error"], 53);
}

// A NUL in a group entry ends no path early: the entry is its own error
// (75) and does not hide a later project it would be cut to.
TEST(HostileSources, GroupEntriesWithNulAndRawBytes) {
    TempDir dir;
    WriteFile(dir.path() / "P.vbp", CrLf({"Type=Exe", "Name=\"P\""}));
    WriteFile(dir.path() / "caf\xe9.vbp", CrLf({"Type=Exe", "Name=\"Raw\""}));
    const std::string nul(1, '\0');
    WriteFile(dir.path() / "G.vbg",
              CrLf({"VBGROUP 5.0", "StartupProject=P.vbp" + nul + "x", "Project=P.vbp" + nul,
                    "Project=P.vbp", "Project=caf\xe9.vbp", "Project=P.VBP"}));
    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "G.vbg"}, InDirectory(dir.path()));
    EXPECT_EQ(run.status, 1) << run.err;
    const auto report = ParseReport(run.out);
    ASSERT_EQ(report["projects"].size(), 4u) << run.out;
    EXPECT_EQ(report["projects"][0]["path"], "./P.vbp" + nul + "x");
    EXPECT_EQ(report["projects"][0]["error"]["error"], 75);
    EXPECT_EQ(report["projects"][1]["path"], "./P.vbp" + nul);
    EXPECT_EQ(report["projects"][1]["error"]["error"], 75);
    EXPECT_EQ(report["projects"][2]["path"], "./P.vbp");
    EXPECT_EQ(report["projects"][2]["settings"]["name"], "P");
    EXPECT_EQ(report["projects"][3]["settings"]["name"], "Raw");  // P.VBP is P.vbp again
}

// Every message that quotes a path shows control characters as "?".
TEST(HostileSources, MessagesShowControlCharactersAsTheReportDoes) {
    TempDir dir;
    const std::string hostile = "x\x1b[2J\x07\ny\xc2\x9b";
    fs::create_directories(dir.path() / ("empty" + hostile));
    WriteFile(dir.path() / ("G" + hostile + ".vbg"), CrLf({"VBGROUP 5.0"}));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"report", "empty" + hostile}, "no project files (.vbp) found in emptyx?[2J??y?"},
        {{"report", "G" + hostile + ".vbg"}, "no projects named in group Gx?[2J??y?.vbg"},
        {{"report", "-o", "none" + hostile + "/r.txt", "G" + hostile + ".vbg"},
         "cannot write the report to nonex?[2J??y?/r.txt: No such file or directory"},
    };
    for (const Case& c : cases) {
        const CommandResult run = RunLarkspan(c.args, InDirectory(dir.path()));
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        const bool controls = std::any_of(run.err.begin(), run.err.end(), [](char ch) {
            return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f;
        });
        EXPECT_FALSE(controls) << run.err;
        std::size_t messages = 0;
        for (std::size_t at = 0; (at = run.err.find("larkspan: ", at)) != std::string::npos; ++at)
            ++messages;
        EXPECT_EQ(static_cast<std::size_t>(std::count(run.err.begin(), run.err.end(), '\n')),
                  messages)
            << "one line per message: " << run.err;
    }
    // A folder the walk cannot read, as a user without the right to read it.
    if (geteuid() == 0 && std::system("setpriv --version >/dev/null 2>&1") == 0) {
        fs::permissions(dir.path(), fs::perms::all);  // nobody works in it
        const fs::path locked = dir.path() / "tree" / ("locked" + hostile);
        fs::create_directories(locked);
        chmod(locked.c_str(), 0);
        WriteFile(dir.path() / "tree" / "P.vbp", CrLf({"Type=Exe"}));
        const std::string command = "cd '" + dir.path().string() +
                                    "' && setpriv --reuid=nobody --regid=nogroup --clear-groups '" +
                                    LARKSPAN_BINARY + "' report tree >/dev/null 2> err";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
        const std::string err = ReadFile(dir.path() / "err");
        EXPECT_NE(err.find("cannot read directory tree/lockedx?[2J??y?: Permission denied"),
                  std::string::npos)
            << err;
        chmod(locked.c_str(), 0755);
    }
}

}  // namespace
}  // namespace larkspan::testing

// The report's totals, problems and files in no project, as each format
// shows them: a tree of two projects that share a module, a member file
// missing, a file no project lists and one in an excluded folder.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.h"

namespace larkspan::testing {
namespace {

namespace fs = std::filesystem;

// legacy/App/App.vbp: frmMain (10 lines), modShared (4), a missing class.
// legacy/Tools/Tools.vbp: modShared again (through ..\), modTools (3).
// legacy/Loose.bas (5 lines) belongs to no project; legacy/archiv/Old.frm
// neither, but is excluded in some runs.
class SharedTree : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path root = dir_.path() / "legacy";
        WriteFile(
            root / "App" / "App.vbp",
            CrLf({"Type=Exe", "Form=frmMain.frm", "Module=modShared; ..\\Shared\\modShared.bas",
                  "Class=clsGone; sql\\clsGone.cls", "Name=\"App\""}));
        WriteFile(root / "Tools" / "Tools.vbp",
                  CrLf({"Type=OleDll", "Module=modShared; ..\\shared\\MODSHARED.BAS",
                        "Module=modTools; modTools.bas", "Name=\"Tools\""}));
        std::vector<std::string> form = {"VERSION 5.00", "Begin VB.Form frmMain", "End",
                                         "Attribute VB_Name = \"frmMain\""};
        for (int i = 0; i < 6; ++i) form.push_back(i % 2 == 0 ? "' note" : "");
        WriteFile(root / "App" / "frmMain.frm", CrLf(form));
        WriteFile(root / "Shared" / "modShared.bas",
                  CrLf({"Attribute VB_Name = \"modShared\"", "Sub Shared()", "End Sub", ""}));
        WriteFile(root / "Tools" / "modTools.bas",
                  CrLf({"Attribute VB_Name = \"modTools\"", "Sub Tool()", "End Sub"}));
        WriteFile(root / "Loose.bas",
                  CrLf({"Attribute VB_Name = \"modLoose\"", "' old", "Sub A()", "End Sub", ""}));
        WriteFile(root / "archiv" / "Old.frm", CrLf({"VERSION 5.00", "Begin VB.Form Old", "End"}));
    }

    CommandResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), "report");
        args.push_back("legacy");
        return RunLarkspan(args, InDirectory(dir_.path()));
    }

    TempDir dir_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(SharedTree, TotalsCountEachFileOnceAndEachProblemOnce) {
    const CommandResult run = Run({"--format", "json", "--exclude", "**/archiv/**"});
    EXPECT_EQ(run.status, 1) << run.err;
    const auto report = ParseReport(run.out);
    const auto& totals = report["totals"];
    // Five entries, four files (modShared twice, by two spellings); the lines
    // below the attributes of frmMain (6), modShared (3) and modTools (2),
    // the shared one once.
    EXPECT_EQ(
        totals.dump(),
        R"({"projects":2,"members":5,"distinct_files":4,"shared_files":1,"lines":11,)"
        R"("problems":{"projects":0,"lists":0,"settings":0,"members":1},"unlisted_files":1})");
    ASSERT_EQ(report["unlisted_files"].size(), 1u);
    const auto& loose = report["unlisted_files"][0];
    EXPECT_EQ(loose["path"], "legacy/Loose.bas");
    EXPECT_EQ(loose["kind"], "module");
    EXPECT_EQ(loose["metrics"]["total_lines"], 4);
    EXPECT_EQ(loose["metrics"]["comment_lines"], 1);

    const auto lines = Lines(Run({"--exclude", "**/archiv/**"}).out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "2 projects, 5 members (4 distinct files, 1 shared), 11 lines, 1 problem; "
              "1 file in no project");
}

// A member named through a folder link, and file links the walk finds: each
// is the file it names, for the totals and for the files in no project.
TEST_F(SharedTree, LinkedFilesAndFoldersAreTheFilesTheyName) {
    const fs::path root = dir_.path() / "legacy";
    fs::create_directory_symlink("Shared", root / "ShareLink");
    fs::create_symlink("../Loose.bas", root / "App" / "Alias.bas");    // first of Loose's names
    fs::create_symlink("modTools.bas", root / "Tools" / "Own.bas");    // a listed file
    fs::create_symlink("../Loose.bas", root / "Tools" / "Again.bas");  // Loose a third time
    WriteFile(root / "Tools" / "Tools.vbp",
              CrLf({"Type=OleDll", "Module=modShared; ..\\shared\\MODSHARED.BAS",
                    "Module=modTools; modTools.bas",
                    "Module=modLinked; ..\\ShareLink\\modShared.bas", "Name=\"Tools\""}));
    for (const char* jobs : {"1", "4"}) {
        const auto report =
            ParseReport(Run({"--format", "json", "--exclude", "**/archiv/**", "--jobs", jobs}).out);
        EXPECT_EQ(
            report["totals"].dump(),
            R"({"projects":2,"members":6,"distinct_files":4,"shared_files":1,"lines":11,)"
            R"("problems":{"projects":0,"lists":0,"settings":0,"members":1},"unlisted_files":1})")
            << jobs;
        ASSERT_EQ(report["unlisted_files"].size(), 1u) << jobs;
        EXPECT_EQ(report["unlisted_files"][0]["path"], "legacy/App/Alias.bas");
    }
}

TEST_F(SharedTree, FilesInNoProjectAreInformationInEveryFormat) {
    // Without the exclusion the old form is in no project too, in path order.
    const CommandResult json = Run({"--format", "json"});
    const auto report = ParseReport(json.out);
    ASSERT_EQ(report["unlisted_files"].size(), 2u);
    EXPECT_EQ(report["unlisted_files"][0]["path"], "legacy/Loose.bas");
    EXPECT_EQ(report["unlisted_files"][1]["path"], "legacy/archiv/Old.frm");
    EXPECT_EQ(report["unlisted_files"][1]["kind"], "form");
    EXPECT_EQ(report["totals"]["problems"]["members"], 1);

    const CommandResult text = Run({});
    EXPECT_NE(text.out.find("Files in no project (2)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n  legacy/archiv/Old.frm  form "), std::string::npos) << text.out;

    const auto records = ParseCsv(Run({"--format", "csv"}).out);
    std::vector<std::string> unlisted;
    for (const auto& record : records)
        if (record[0].empty()) unlisted.push_back(record[1] + " " + record[3]);
    EXPECT_EQ(unlisted,
              (std::vector<std::string>{"module legacy/Loose.bas", "form legacy/archiv/Old.frm"}));

    const CommandResult html = Run({"--format", "html"});
    const auto section = html.out.find("<section class=\"unlisted\" id=\"unlisted\">");
    ASSERT_NE(section, std::string::npos);
    const std::string unlisted_html =
        html.out.substr(section, html.out.find("</section>", section) - section);
    EXPECT_NE(unlisted_html.find("Files in no project <span class=\"count-pill\">2<"),
              std::string::npos)
        << unlisted_html;
    EXPECT_LT(unlisted_html.find(">legacy/Loose.bas<"),
              unlisted_html.find(">legacy/archiv/Old.frm<"))
        << unlisted_html;
    EXPECT_NE(unlisted_html.find(">form<"), std::string::npos) << unlisted_html;
    EXPECT_NE(html.out.find("<a href=\"#unlisted\">"), std::string::npos);

    // A tree whose only trouble is a file in no project reports status 0.
    fs::remove(dir_.path() / "legacy" / "App" / "App.vbp");
    const CommandResult clean = Run({});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_NE(clean.out.find("; 3 files in no project\n"), std::string::npos) << clean.out;
}

TEST_F(SharedTree, ProblemsNameTheMemberAsWrittenAndTheFileLookedFor) {
    const CommandResult run = Run({});
    const std::string expected =
        "Problems (1)\n"
        "  legacy/App/App.vbp: class sql\\clsGone.cls: error 53: File not found "
        "(legacy/App/sql/clsGone.cls)\n";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
}

// A strict reading of Markdown pipe tables: every line of a table starts and
// ends with an unescaped "|", the second line is the delimiter row, and
// every row has as many cells as the heading.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

struct MarkdownTable {
    std::vector<std::string> heading;
    std::vector<std::vector<std::string>> rows;
};

std::vector<MarkdownTable> ParseTables(const std::string& text, std::string& fault) {
    std::vector<MarkdownTable> tables;
    const auto lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] != '|') continue;
        if (i > 0 && !lines[i - 1].empty()) fault = "no blank line before the table at " + lines[i];
        MarkdownTable table;
        table.heading = Cells(lines[i]);
        if (lines[i].back() != '|' || i + 1 >= lines.size()) fault = "bad heading " + lines[i];
        const auto delimiter = Cells(lines[i + 1]);
        if (delimiter.size() != table.heading.size()) fault = "bad delimiter " + lines[i + 1];
        for (const std::string& cell : delimiter)
            if (cell != " --- " && cell != " ---: ") fault = "bad delimiter cell " + lines[i + 1];
        for (i += 2; i < lines.size() && !lines[i].empty(); ++i) {
            if (lines[i][0] != '|' || lines[i].back() != '|' ||
                (lines[i].size() > 1 && lines[i][lines[i].size() - 2] == '\\'))
                fault = "row does not end the table cell: " + lines[i];
            table.rows.push_back(Cells(lines[i]));
            if (table.rows.back().size() != table.heading.size())
                fault = "row of another width: " + lines[i];
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

TEST_F(SharedTree, MarkdownIsPipeTablesWithEscapedCellsAndTheSameTotals) {
    // A member name holding a pipe and markup.
    WriteFile(dir_.path() / "legacy" / "Tools" / "a|b_*c*.bas",
              CrLf({"Attribute VB_Name = \"x\"", "Sub X()", "End Sub"}));
    WriteFile(dir_.path() / "legacy" / "Tools" / "Tools.vbp",
              CrLf({"Type=OleDll", "Module=modShared; ..\\shared\\MODSHARED.BAS",
                    "Module=modTools; modTools.bas", "Module=x; a|b_*c*.bas", "Name=\"Tools\""}));
    const CommandResult run = Run({"--format", "MarkDown", "--exclude", "**/archiv/**"});
    EXPECT_EQ(run.status, 1) << run.err;
    std::string fault;
    const std::vector<MarkdownTable> tables = ParseTables(run.out, fault);
    EXPECT_EQ(fault, "") << run.out;
    // Per project its settings and member tables (App: forms, classes,
    // modules; Tools: modules); then the summary and the files in no project.
    ASSERT_EQ(tables.size(), 4u + 2u + 1u + 1u) << run.out;
    const MarkdownTable& summary = tables[tables.size() - 2];
    ASSERT_EQ(summary.heading.size(), 8u);
    EXPECT_EQ(summary.heading[0], " Project ");
    ASSERT_EQ(summary.rows.size(), 2u);
    EXPECT_EQ(summary.rows[0][0], " legacy/App/App.vbp ");
    EXPECT_EQ(summary.rows[0][7], " 1 ");
    EXPECT_NE(run.out.find("| E3 | a\\|b\\_\\*c\\*.bas |"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("## legacy/App/App.vbp\n"), std::string::npos);
    EXPECT_EQ(Lines(run.out).back(),
              "2 projects, 6 members (5 distinct files, 1 shared), 13 lines, 1 problem; "
              "1 file in no project");
}

TEST_F(SharedTree, OutputToAFileTellsTheProblemsOnStandardError) {
    // Twelve missing classes: the first ten and how many more.
    std::vector<std::string> project = {"Type=Exe", "Name=\"Many\""};
    for (int i = 1; i <= 12; ++i)
        project.push_back("Class=c" + std::to_string(i) + "; c" + std::to_string(i) + ".cls");
    WriteFile(dir_.path() / "legacy" / "Many" / "Many.vbp", CrLf(project));
    const std::string file = (dir_.path() / "report.txt").string();
    const CommandResult run = Run({"--exclude", "**/archiv/**", "-o", file});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 12u) << run.err;
    EXPECT_EQ(lines[0],
              "larkspan: 3 projects, 17 members (16 distinct files, 1 shared), 11 lines, "
              "13 problems; 1 file in no project");
    EXPECT_EQ(lines[1],
              "larkspan: legacy/App/App.vbp: class sql\\clsGone.cls: error 53: File not found "
              "(legacy/App/sql/clsGone.cls)");
    EXPECT_EQ(lines[10],
              "larkspan: legacy/Many/Many.vbp: class c9.cls: error 53: File not found "
              "(legacy/Many/c9.cls)");
    EXPECT_EQ(lines[11], "larkspan: \u2026 and 3 more");
    EXPECT_EQ(ReadFile(file).find("larkspan: "), std::string::npos);

    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{"--quiet", "-o", file}, std::vector<std::string>{"-o", "-"}}) {
        const CommandResult silent = Run(quiet);
        EXPECT_EQ(silent.status, 1);
        EXPECT_EQ(silent.err, "") << quiet[0];
    }
}

// The command with standard output on a terminal of the given width; what
// the terminal received, split into lines.
std::vector<std::string> OnTerminal(const fs::path& directory, const std::vector<std::string>& args,
                                    unsigned short columns) {
    std::vector<std::string> words = {LARKSPAN_BINARY, "report"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    winsize size{};
    size.ws_row = 50;
    size.ws_col = columns;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string screen;
    if (child > 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                screen.append(buffer, static_cast<std::size_t>(n));
            else if (!(n < 0 && errno == EINTR))
                break;  // EIO: the child closed the terminal
        }
        close(master);
        waitpid(child, nullptr, 0);
    }
    return Lines(screen);
}

std::size_t Columns(const std::string& line) {
    std::size_t columns = 0;
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++columns;  // the texts here are one column a character
    return columns;
}

TEST_F(SharedTree, DefaultTextViewFitsTheTerminalWidth) {
    if (!PseudoTerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal";
    const std::string deep = "legacy/a-rather-long-folder-name/and-another-one-below-it/Deep.vbp";
    WriteFile(dir_.path() / deep, CrLf({"Type=Exe", "Name=\"Deep\""}));
    for (unsigned short width : {60, 80}) {
        SCOPED_TRACE(width);
        const auto lines = OnTerminal(dir_.path(), {"--quiet", "legacy"}, width);
        ASSERT_GT(lines.size(), 4u);
        EXPECT_EQ(lines[0].substr(0, 7), "Project");
        // The tables fit; the problem lines and the summary line are
        // sentences that the terminal may wrap.
        std::size_t shortened = 0;
        std::size_t rows = 0;
        for (const std::string& line : lines) {
            if (line.rfind("Problems", 0) == 0) break;
            if (line.find("Deep.vbp") != std::string::npos) {
                EXPECT_NE(line.find("\u2026"), std::string::npos) << line;
                EXPECT_EQ(line.substr(0, 7), "legacy/") << line;
                ++shortened;
            }
            EXPECT_LE(Columns(line), width) << line;
            ++rows;
        }
        EXPECT_EQ(shortened, 1u);
        EXPECT_GE(rows, 4u + 3u);  // heading, three projects, the files in no project
    }
    // Not a terminal: the full path.
    const CommandResult piped = Run({});
    EXPECT_NE(piped.out.find("\n" + deep + "  "), std::string::npos) << piped.out;
}

}  // namespace
}  // namespace larkspan::testing

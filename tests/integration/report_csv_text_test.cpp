// The CSV and text reports on the fixture tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "command_runner.h"

namespace larkspan::testing {
namespace {

// Runs the report command on fixture files or small projects written to a temporary folder, and
// compares its output with values worked out by hand. CSV output is mostly parsed into records and
// checked by column, with raw text searched where quoting or line ends matter; text output is
// split into lines or searched for fragments. This header is both the expected first record and
// the map from column names to indexes, so its order must match the program's output exactly.
const std::vector<std::string> kCsvHeader = {
    "project", "kind", "key", "name", "declared_name", "total_lines", "comment_lines",
    "blank_lines", "variables", "public_procedures", "private_procedures", "property_gets",
    "property_lets", "enums", "types", "events", "declared_subs", "declared_functions", "controls",
    "menus", "components", "error",
    // later columns follow the error column
    "code_lines", "logical_comment_lines", "logical_blank_lines", "procedures", "max_complexity",
    "complexity"};

// Turns a header name into its index in a record: "error" gives 21, "total_lines" gives 5. The
// name must be in the header, because an unknown one gives 28, one past the last column.
std::size_t Column(const std::string& name) {
    return static_cast<std::size_t>(std::find(kCsvHeader.begin(), kCsvHeader.end(), name) -
                                    kCsvHeader.begin());
}

// Alpha.vbp mixes readable members with a missing form and a bad setting, and the group adds a
// project that does not exist. Each failure has to appear as a row in its place without stopping
// the rows that follow.
TEST(CsvReport, OneRowPerMemberAndOneRowPerFailure) {
    const CommandResult run =
        RunLarkspan({"report", "--format", "csv", "tree/Alpha.vbp", "tree/nested/All.vbg"});
    const auto records = ParseCsv(run.out);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], kCsvHeader);
    // Failure rows are as wide as the others, which also makes the lookups by column below valid
    // for every record.
    for (const auto& record : records) EXPECT_EQ(record.size(), kCsvHeader.size());

    // project, kind, key, name, error of every row, in report order.
    std::vector<std::vector<std::string>> rows;
    // Starts at 1 to skip the header, so rows[i] comes from records[i + 1].
    for (std::size_t i = 1; i < records.size(); ++i)
        rows.push_back({records[i][0], records[i][1], records[i][2], records[i][3],
                        records[i][Column("error")]});
    const std::vector<std::vector<std::string>> expected = {
        {"tree/Alpha.vbp", "project", "", "revision_version", "E13 Type mismatch"},
        {"tree/Alpha.vbp", "form", "E1", "forms\\frmMain.frm", ""},
        {"tree/Alpha.vbp", "form", "E2", "forms\\frm\"Q\".frm", "E53 File not found"},
        {"tree/Alpha.vbp", "class", "E1", "classes\\cls,Comma.cls", ""},
        {"tree/Alpha.vbp", "module", "E1", "modules\\modUtil.bas", ""},
        {"tree/Alpha.vbp", "user_control", "E1", "controls\\ctlGauge.ctl", ""},
        {"tree/nested/Beta.vbp", "module", "E1", "modBeta.bas", ""},
        {"tree/nested/deeper/Gamma.VBP", "class", "E1", "clsGamma.cls", ""},
        {"tree/nested/Missing.vbp", "project", "", "", "E53 File not found"},
    };
    EXPECT_EQ(rows, expected);
    // Status 1 goes with a report that is complete but contains errors; wrong usage gives 2 in the
    // level test below.
    EXPECT_EQ(run.status, 1);

    // Record 0 is the header and record 1 the project's own error row, so the first form is record
    // 2 and the missing form record 3.
    const auto& form = records[2];
    EXPECT_EQ(form[Column("total_lines")], "8");
    EXPECT_EQ(form[Column("property_gets")], "");  // a metric forms lack
    EXPECT_EQ(form[Column("components")], "MSCOMCTL.OCX");
    const auto& failed = records[3];
    // The missing form repeats its error code in the cells that could not be computed, while the
    // events cell stays empty. An empty cell and a failed one are thus told apart.
    EXPECT_EQ(failed[Column("declared_name")], "E53");
    EXPECT_EQ(failed[Column("components")], "E53");
    EXPECT_EQ(failed[Column("events")], "");
    EXPECT_EQ(failed[Column("complexity")], "E53");
    EXPECT_EQ(form[Column("code_lines")], "5");
    EXPECT_EQ(form[Column("procedures")], "1");
    const auto& missing = records.back();
    // Starts at 2 because project and kind are filled even for a project that cannot be read; of
    // the remaining cells only the error may hold text.
    for (std::size_t i = 2; i < missing.size(); ++i) {
        if (i != Column("error")) {
            EXPECT_EQ(missing[i], "") << i;
        }
    }
}

TEST(CsvReport, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const CommandResult run = RunLarkspan({"report", "--format", "csv", "tree/Alpha.vbp"});
    // RFC 4180: a field holding a quote or a comma is quoted, quotes doubled.
    EXPECT_NE(run.out.find(",\"forms\\frm\"\"Q\"\".frm\",E53,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(",\"classes\\cls,Comma.cls\",clsComma,"), std::string::npos);
    // The leading line break ties the match to the start of a record. The path has backslashes but
    // no comma or quote, so it must appear without quotes.
    EXPECT_NE(run.out.find("\r\ntree/Alpha.vbp,form,E1,forms\\frmMain.frm,frmMain,8,"),
              std::string::npos);
    // The first LF has to be the second half of the first CR LF. A header ended by a bare LF would
    // put the left side earlier and fail.
    EXPECT_EQ(run.out.find('\n', 0), run.out.find("\r\n", 0) + 1);  // CR LF record ends
}

TEST(CsvReport, ComponentsJoinedAndCollectionFailureRow) {
    TempDir dir;
    std::vector<std::string> project = {"Type=Exe", "Form=frmTwo.frm"};
    // 32768 is one more than a signed 16-bit integer can hold, which is what the E6 Overflow row
    // expected below reflects. The file m.bas is never written, yet no missing-file row is
    // expected for it.
    for (int i = 0; i < 32768; ++i) project.push_back("Module=m; m.bas");
    WriteFile(dir.path() / "Big.vbp", CrLf(project));
    WriteFile(dir.path() / "frmTwo.frm",
              CrLf({"VERSION 5.00", "Object = \"{A}#1.0#0\"; \"ONE.OCX\"",
                    "Object = \"{B}#1.0#0\"; \"TWO.OCX\"", "Begin VB.Form frmTwo ", "End",
                    "Attribute VB_Name = \"frmTwo\"", "Option Explicit"}));
    const auto records = ParseCsv(
        RunLarkspan({"report", "--format", "csv", "Big.vbp"}, InDirectory(dir.path())).out);
    // Header, form and one failure row: the modules collapse into a single row for their whole
    // collection, and the form is still reported.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1][Column("components")], "ONE.OCX;TWO.OCX");
    // Begins with an empty string for each column, so the comparison also proves that the key,
    // name and metric cells of a collection failure are blank.
    std::vector<std::string> failure(kCsvHeader.size());
    failure[0] = "Big.vbp";
    failure[1] = "module";
    failure[Column("error")] = "E6 Overflow";
    EXPECT_EQ(records[2], failure);
}

// --- Text -----------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // getline drops the LF and yields no extra empty element after a final one, so back() is the
    // last line printed. A CR would stay in the string.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TextReport, ErrorsReadAsNumberTextAndPlace) {
    const CommandResult run =
        RunLarkspan({"report", "--members", "tree/Alpha.vbp", "tree/nested/Missing.vbp"});
    const std::string expected[] = {
        "    E2: error 53: File not found (forms\\frm\"Q\".frm)\n",
        "  Revision version        error 13: Type mismatch (tree/Alpha.vbp)\n",
        "Project tree/nested/Missing.vbp\n  error 53: File not found (tree/nested/Missing.vbp)\n",
        // The missing form is one problem, however many of its metrics failed.
        "    Total  2 forms, 1 problem",
    };
    // Each fragment is searched from the start of the output, so their relative order is not
    // checked here.
    for (const std::string& text : expected)
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    EXPECT_EQ(run.status, 1);
}

TEST(TextReport, ClosingSummaryCountsProjectsMembersLinesProblems) {
    // The second case counts five members from Alpha alone: two forms, a class, a module and a
    // user control. The missing form counts as a member and as a distinct file although it adds no
    // lines; Missing.vbp adds a project and a problem but no members.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"report", "tree/nested/Beta.vbp"},
         "1 project, 1 member (1 distinct file, 0 shared), 5 lines, 0 problems"},
        // Alpha: 8 + 10 + 10 + 3 lines; the missing form (one problem however
        // many of its metrics failed) and the failed setting; Missing.vbp one more.
        {{"report", "tree/Alpha.vbp", "tree/nested/Missing.vbp"},
         "2 projects, 5 members (5 distinct files, 0 shared), 31 lines, 3 problems"},
    };
    for (const auto& [args, summary] : cases) {
        const auto lines = Lines(RunLarkspan(args).out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), summary);
    }
}

TEST(TextReport, TableColumnsAreAlignedAndTotalled) {
    const auto lines = Lines(RunLarkspan({"report", "--members", "tree/Alpha.vbp"}).out);
    auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Key") != std::string::npos && line.find("Controls") != std::string::npos;
    });
    // Must stop the test here, since the heading is dereferenced and indexed from this point on.
    ASSERT_NE(heading, lines.end());
    // Numbers are right-aligned under their heading.
    const std::size_t lines_end = heading->find("Lines") + 5;
    // Both values are the position just past the heading word, 5 and 8 being the lengths of
    // "Lines" and "Controls". A right-aligned number ends at the same position.
    const std::size_t controls_end = heading->find("Controls") + 8;
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"E1", "8"}, {"E2", "error"}, {"Total", "8"}};
    // The rows follow the heading directly, so row i is heading[i + 1]. The key starts after four
    // spaces, and the cell is read backwards from the column's end: "error" starts 5 characters
    // before it, "8" only 1. The extra space shows that nothing runs past the column. The total is
    // 8 because the failed form adds nothing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& row = heading[static_cast<std::ptrdiff_t>(i + 1)];
        const auto& [key, lines_cell] = rows[i];
        EXPECT_EQ(row.substr(4, key.size()), key) << row;
        EXPECT_EQ(row.substr(lines_end - lines_cell.size(), lines_cell.size() + 1),
                  lines_cell + " ")
            << row;
    }
    const std::string& total = heading[3];
    EXPECT_EQ(total.substr(controls_end - 1, 2), "2 ") << total;
}

// --- Procedures and control types -----------------------------------------

// The rows of a CSV, header included, each joined back with commas as read.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& records) {
    // Fields are joined without restoring quotes, so a comma inside a field looks like a separator
    // in the result. Tests that care about the difference must look at the raw output as well.
    std::vector<std::string> rows;
    for (const auto& record : records) {
        std::string row;
        for (std::size_t i = 0; i < record.size(); ++i) row += (i ? "," : "") + record[i];
        rows.push_back(row);
    }
    return rows;
}

TEST(CsvReport, ProcedureLevelOneRowPerProcedureOfEveryReadableMember) {
    const CommandResult run =
        RunLarkspan({"report", "--format", "csv", "--level", "procedure", "tree/Alpha.vbp"});
    // Worked out from the fixture files; the missing form has no row.
    const std::vector<std::string> expected = {
        "project,kind,key,member,name,procedure_kind,visibility,static,first_line,last_line,"
        "lines,code_lines,comment_lines,blank_lines,parameters,complexity,max_nesting",
        "tree/Alpha.vbp,form,E1,forms\\frmMain.frm,cmdOk_Click,sub,private,false,19,21,3,3,0,0,"
        "0,1,0",
        "tree/Alpha.vbp,class,E1,classes\\cls,Comma.cls,Value,property_get,public,false,10,12,3,"
        "3,0,0,0,1,0",
        "tree/Alpha.vbp,class,E1,classes\\cls,Comma.cls,Value,property_let,public,false,14,16,3,"
        "3,0,0,1,1,0",
        "tree/Alpha.vbp,module,E1,modules\\modUtil.bas,Twice,function,public,false,9,11,3,3,0,0,"
        "1,1,0",
    };
    EXPECT_EQ(Joined(ParseCsv(run.out)), expected);
    // The joined rows cannot show whether the comma in the file name was quoted, so the raw text
    // is searched for it.
    EXPECT_NE(run.out.find(",\"classes\\cls,Comma.cls\",Value,"), std::string::npos);
    EXPECT_EQ(run.status, 1);  // the missing form and the bad setting still count
}

TEST(CsvReport, ControlTypeLevelSumsFormsThenUserControls) {
    TempDir dir;
    const std::string header = "VERSION 5.00\r\n";
    WriteFile(dir.path() / "f1.frm",
              header + CrLf({"Begin VB.Form f1", "  Begin VB.Label a", "  End",
                             "  Begin VB.Timer t", "  End", "  Begin VB.Label b", "  End", "End"}));
    WriteFile(dir.path() / "f2.frm",
              header + CrLf({"Begin VB.Form f2", "  Begin VB.TextBox x", "  End",
                             "  Begin VB.Label c", "  End", "End"}));
    WriteFile(dir.path() / "u.ctl", header + CrLf({"Begin VB.UserControl u", "  Begin VB.Shape s",
                                                   "  End", "  Begin VB.Timer t", "  End", "End"}));
    // The user control comes first in the project file; forms are summed first.
    WriteFile(dir.path() / "P.vbp", CrLf({"Type=Exe", "UserControl=u.ctl", "Form=f1.frm",
                                          "Form=gone.frm", "Form=f2.frm"}));
    const CommandResult run = RunLarkspan(
        {"report", "--format", "csv", "--level", "control-type", "P.vbp"}, InDirectory(dir.path()));
    // Labels: two in f1 and one in f2 make 3. Timers: one in f1 and one in the user control make
    // 2, so both kinds of member share one sum. The outer VB.Form and VB.UserControl blocks are
    // not counted, and the missing form does not stop the forms after it.
    EXPECT_EQ(
        Joined(ParseCsv(run.out)),
        (std::vector<std::string>{"project,type,count", "P.vbp,VB.Label,3", "P.vbp,VB.Timer,2",
                                  "P.vbp,VB.TextBox,1", "P.vbp,VB.Shape,1"}));
    EXPECT_EQ(run.status, 1);  // gone.frm
}

TEST(CsvReport, LevelBelongsToCsvOnly) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"report", "--level", "procedure", "tree/Alpha.vbp"}, 2, "--format csv"},
        {{"report", "--format", "json", "--level", "member", "tree/Alpha.vbp"}, 2, "--format csv"},
        {{"report", "--format", "csv", "--level", "method", "tree/Alpha.vbp"},
         2,
         "member, procedure or control-type"},
    };
    // A level without CSV output is refused even when it names the default, as is an unknown
    // level. Each is wrong usage: status 2, the reason on standard error and no partial report on
    // standard output.
    for (const auto& c : cases) {
        const CommandResult run = RunLarkspan(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[2];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // member is the default and today's output.
    EXPECT_EQ(RunLarkspan({"report", "--format", "csv", "--level", "MEMBER", "tree/Alpha.vbp"}).out,
              RunLarkspan({"report", "--format", "csv", "tree/Alpha.vbp"}).out);
}

TEST(TextReport, MostComplexProceduresFirstTenByComplexityMemberAndLine) {
    TempDir dir;
    WriteFile(dir.path() / "F.frm",
              CrLf({"VERSION 5.00", "Begin VB.Form F", "End", "Attribute VB_Name = \"F\"",
                    "Sub P1()", "If a Then b", "End Sub", "Sub P2()", "End Sub"}));
    // Q2 has two Ifs and so complexity 1 + 2 = 3; its nesting stays 0 because they are single-line
    // Ifs. Q1 fits on one line and still counts its If, giving 2.
    std::vector<std::string> module = {"Attribute VB_Name = \"A\"",
                                       "Sub Q1(): If a Then b: End Sub", "Sub Q2()",
                                       "If a Then If b Then c", "End Sub"};
    for (int i = 3; i <= 12; ++i) module.push_back("Sub Q" + std::to_string(i) + "(): End Sub");
    std::string module_text;
    for (const auto& line : module) module_text += line + "\r\n";
    WriteFile(dir.path() / "A.bas", module_text);
    // The module is listed first in the project file: forms come first all the same.
    WriteFile(dir.path() / "P.vbp", CrLf({"Type=Exe", "Module=A; A.bas", "Form=F.frm"}));
    // The member tables' view (--members) lists each project's procedures.
    const auto lines =
        Lines(RunLarkspan({"report", "--members", "P.vbp"}, InDirectory(dir.path())).out);
    auto title =
        std::find(lines.begin(), lines.end(), "  Most complex procedures (first 10 of 14)");
    ASSERT_NE(title, lines.end());
    ASSERT_GE(lines.end() - title, 12);
    EXPECT_EQ(*(title + 1), "    Complexity  Nesting  Lines  Procedure  Member  Line");
    // complexity, nesting, lines, procedure, member, first line
    const std::vector<std::string> expected = {
        "3 0 3 Q2 A.bas 3",  "2 0 3 P1 F.frm 5",  "2 0 1 Q1 A.bas 2", "1 0 2 P2 F.frm 8",
        "1 0 1 Q3 A.bas 6",  "1 0 1 Q4 A.bas 7",  "1 0 1 Q5 A.bas 8", "1 0 1 Q6 A.bas 9",
        "1 0 1 Q7 A.bas 10", "1 0 1 Q8 A.bas 11",
    };
    // Ties are settled by member, forms first, then by line: P1 precedes Q1 at complexity 2, and
    // P2 precedes Q3 at 1. Splitting on whitespace removes the padding, so only the values and
    // their order are compared.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::istringstream row(*(title + 2 + static_cast<std::ptrdiff_t>(i)));
        std::string word, words;
        while (row >> word) words += (words.empty() ? "" : " ") + word;
        EXPECT_EQ(words, expected[i]) << i;
    }
    EXPECT_EQ(*(title + 12), "");  // the list ends the project
}

}  // namespace
}  // namespace larkspan::testing

// Physical and logical lines, the code region and the kind of each logical
// line: the code_lines, logical_comment_lines and logical_blank_lines of a
// member.
#include "analysis/logical_lines.h"

#include <gtest/gtest.h>

#include "analysis/code_region.h"
#include "analysis/statements.h"
#include "structure_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::LineCounts;
using testing::StructureOf;

// Takes the joined text and forgets it.
struct NoText {
    // The joiner is handed this object as its output, so these two functions must match the calls
    // it makes. They do nothing because the test needs only the answer of EndLine.
    void Feed(std::string_view) {}
    void Blanks(std::int64_t) {}
};

// True when the physical line continues onto the next.
bool Continues(std::string_view line) {
    // The calls must come in this order. The answer is known only at EndLine, because a "_" counts
    // if nothing but blanks comes after it, which cannot be told while more of the line may
    // follow.
    LogicalLineJoiner joiner;
    NoText out;
    joiner.StartLine(out);
    joiner.Feed(line, out);
    return joiner.EndLine();
}

// Hears nothing of the statements.
struct NoListener {
    // The listener asks for nothing in any of its calls, so the kind that KindOf returns is what
    // the reader finds out by itself.
    static constexpr bool kTellEverything = false;
    Want Begin(CodeWord, std::string_view) { return kNothing; }
    Want Word(CodeWord, std::string_view) { return kNothing; }
    Want Character(char) { return kNothing; }
    void End() {}
};

// A new reader for each line means no row can depend on the one before. Kind is asked after
// EndLine because a word may be closed by the end of the line: "  REM" is a comment, while "Remark
// = 1" is code.
LogicalLineKind KindOf(std::string_view first_physical_line) {
    NoListener listener;
    StatementReader<NoListener> reader;
    reader.StartLine();
    reader.Feed(first_physical_line, listener);
    reader.EndLine(listener);
    return reader.Kind();
}

// Where a whole line lies in the region fed every line before it.
CodeRegion::Place PlaceOf(CodeRegion& region, std::string_view line) {
    // The region is taken by reference because it carries the open Begin blocks, and whether the
    // code has begun, from one line to the next.
    region.StartLine();
    // Feed requires this argument. The whole line goes in at once and only its place is wanted, so
    // the value is not read afterwards.
    std::size_t used = 0;
    region.Feed(line, used);
    return region.EndLine();
}

// A line continues when, after its trailing spaces and tabs are removed, it ends in a "_" that
// stands alone or follows a space or tab. So "+ _  \t" continues, while "a_" and "+_" do not, and
// neither does a "_" with an apostrophe behind it. Quotes and comments make no difference.
TEST(Continuation, TableOfPhysicalLines) {
    const struct {
        const char* line;
        bool continues;
    } cases[] = {
        {"x = 1 + _", true},
        {"x = 1 +\t_", true},     // a tab before "_"
        {"x = 1 + _  \t", true},  // trailing blanks removed first
        {"_", true},              // the line is only "_"
        {"   _", true},
        {"x = a_", false},  // part of a word
        {"x = 1 +_", false},
        {"' a comment _", true},  // a comment continues too
        {"s = \"a _", true},      // judged on the text alone, strings and all
        {"", false},
        {"x = 1 _ '", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Continues(c.line), c.continues);
    }
}

// Rem and Attribute count only as whole words in any letter case: "rem:x" is a comment because the
// colon ends the word, whereas "Attributes = 1" is code. A lone "_" is neither blank nor comment
// and so is code.
TEST(LogicalLineKind, TableOfFirstPhysicalLines) {
    using enum LogicalLineKind;
    const struct {
        const char* line;
        LogicalLineKind kind;
    } cases[] = {
        {"", kBlank},
        {" \t ", kBlank},
        {"' note", kComment},
        {"\t' note", kComment},  // a tab is a blank
        {"Rem note", kComment},
        {"  REM", kComment},
        {"rem:x", kComment},
        {"Remark = 1", kCode},
        {"Attribute Value.VB_UserMemId = 0", kAttribute},
        {"  attribute x", kAttribute},
        {"Attributes = 1", kCode},
        {"x = 1 ' a trailing comment", kCode},
        {"#If DEBUG Then", kCode},
        {"_", kCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(KindOf(c.line), c.kind);
    }
}

// The order of the rows is part of the test, since each result depends on the blocks still open.
// The form makes the depth 1, the inner Begin 2, "   End" brings it back to 1 and "End " to 0. A
// row added or moved in between can change the places of those after it.
TEST(CodeRegion, TableOfHeaderLines) {
    using Place = CodeRegion::Place;
    // Each line in turn, fed to one region: where it lies.
    const struct {
        const char* line;
        Place place;
    } lines[] = {
        {"", Place::kHeader},
        {"version 5.00", Place::kHeader},
        {"Object = \"{0}#2.0#0\"; \"A.OCX\"", Place::kHeader},
        {"Object=\"{1}#1.0#0\"; \"B.OCX\"", Place::kHeader},
        {"\tBEGIN\tVB.Form F", Place::kBeginOuter},
        {"   BeginProperty Font", Place::kHeader},  // no level of its own
        {"   Begin", Place::kBeginInner},           // the word alone
        {"   End", Place::kHeader},
        {"   EndProperty", Place::kHeader},
        {"   Begin:x", Place::kHeader},  // not a Begin line: inside a block all the same
        {"End ", Place::kHeader},        // closes the form
        {" Attribute VB_Name = \"F\"", Place::kHeader},
        {"Attribute\tVB_Exposed = 0", Place::kCode},   // "Attribute " needs the space
        {"Attribute VB_Creatable = 0", Place::kCode},  // the region has begun
    };
    // Declared outside the loop so that the state survives from row to row; one region for each
    // row would put every line at the start of a file.
    CodeRegion region;
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PlaceOf(region, c.line), c.place);
    }
}

// The counts are written exactly as LineCounts prints them, so one string comparison checks all
// three numbers.
struct FileCase {
    const char* what;
    std::string text;
    const char* counts;
};

// A logical line takes its kind from its first physical line, and the lines joined to it are not
// counted again. So "' note _" followed by "x = 1" is one comment and no code, and "  _" followed
// by "Rem x" is one line of code. Blank lines count only after the code has begun, and Attribute
// lines inside the code add to no count. A text whose Begin block is never closed gives three
// zeros, whatever it holds.
TEST(LogicalLineCounts, TableOfFiles) {
    const FileCase cases[] = {
        {"an empty file", "", "code 0 comment 0 blank 0"},
        {"a module: the name line is header",
         CrLf({"Attribute VB_Name = \"M\"", "Option Explicit", "", "' c", "Rem r", "x = 1 ' t"}),
         "code 2 comment 2 blank 1"},
        {"blank lines before the first code line are header",
         CrLf({"", "Attribute VB_Name = \"M\"", "", "Sub A()"}), "code 1 comment 0 blank 0"},
        {"a class header",
         CrLf({"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True", "END",
               "Attribute VB_Name = \"C\"", "Attribute VB_Exposed = False", "Option Explicit"}),
         "code 1 comment 0 blank 0"},
        {"a continued code line is one", CrLf({"x = 1 + _", "    2", "y = 3"}),
         "code 2 comment 0 blank 0"},
        {"a comment line ending in \" _\" takes the next line",
         CrLf({"' note _", "x = 1", "y = 2"}), "code 1 comment 1 blank 0"},
        {"a Rem line ending in \" _\" too", CrLf({"Rem note _", "x = 1"}),
         "code 0 comment 1 blank 0"},
        {"\"_\" alone continues", CrLf({"x = _", "_", "1"}), "code 1 comment 0 blank 0"},
        {"an indented \"_\" continued onto an empty line", CrLf({"   _", "", "x"}),
         "code 2 comment 0 blank 0"},
        {"a first line that is only \"_\" makes code of a Rem or a comment after it",
         CrLf({"  _", "Rem x", "_", "' c"}), "code 2 comment 0 blank 0"},
        {"a continuation onto a blank line", CrLf({"x = 1 _", "", "' c"}),
         "code 1 comment 1 blank 0"},
        {"the last line ends its logical line", "x = 1\r\ny = 2 _", "code 2 comment 0 blank 0"},
        {"attribute lines in the code are in no count",
         CrLf({"Option Explicit", "Public Property Get Value() As Long",
               "Attribute Value.VB_UserMemId = 0", "End Property"}),
         "code 3 comment 0 blank 0"},
        {"a header Attribute line without its space starts the code",
         CrLf({"Attribute\tVB_Name = \"M\"", "x = 1"}), "code 1 comment 0 blank 0"},
        {"End at the outermost level starts the code",
         CrLf({"Attribute VB_Name = \"M\"", "End", "x"}), "code 2 comment 0 blank 0"},
        {"BeginProperty outside a block starts the code", CrLf({"BeginProperty Font", "End"}),
         "code 2 comment 0 blank 0"},
        {"Objects is not Object", CrLf({"Objects = 1"}), "code 1 comment 0 blank 0"},
        {"\"VERSION \" and \"Attribute \" followed by blanks only start the code",
         CrLf({"VERSION \t", "Attribute \t", "x"}), "code 2 comment 0 blank 0"},
        {"a file that ends inside a Begin block is all header",
         CrLf({"VERSION 5.00", "Begin VB.Form F", "   Caption = \"x\"", "Sub A()", "x = 1", ""}),
         "code 0 comment 0 blank 0"},
        {"tabs are blanks", CrLf({"x = 1", "\t", "\t' c"}), "code 1 comment 1 blank 1"},
        {"conditional compilation lines are code", CrLf({"#If DEBUG Then", "#End If"}),
         "code 2 comment 0 blank 0"},
        {"CR, LF and CR LF end lines; a BOM is skipped", "\xEF\xBB\xBFx = 1\ry\n\r\n' c",
         "code 2 comment 1 blank 1"},
        {"no line end after a last blank line", "x\r\n \t", "code 1 comment 0 blank 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LineCounts(StructureOf(c.text)), c.counts);
    }
}

TEST(LogicalLineCounts, FormWithNestedBlocksCountsFromItsCode) {
    // The worked example of docs/metrics.md.
    const std::string form = CrLf({
        "VERSION 5.00",                        // 1
        "Begin VB.Form frmMain",               // 2
        "   Caption = \"Main\"",               // 3
        "   BeginProperty Font",               // 4
        "      Name = \"Arial\"",              // 5
        "   EndProperty",                      // 6
        "   Begin VB.Frame fraA",              // 7
        "      Begin VB.CommandButton cmdOK",  // 8
        "      End",                           // 9
        "   End",                              // 10
        "End",                                 // 11
        "Attribute VB_Name = \"frmMain\"",     // 12
        "Option Explicit",                     // 13 code
        "",                                    // 14 blank
        "' Closes the form.",                  // 15 comment
        "Private Sub cmdOK_Click()",           // 16 code
        "    Unload Me ' and forget it _",     // 17 code, continued
        "    into the next line",              // 18
        "End Sub",                             // 19 code
    });
    EXPECT_EQ(LineCounts(StructureOf(form)), "code 4 comment 1 blank 1");
}

}  // namespace
}  // namespace larkspan::analysis

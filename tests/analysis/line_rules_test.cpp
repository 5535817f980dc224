// The header skip and the three line metrics.
#include "analysis/line_rules.h"

#include <gtest/gtest.h>

#include "rule_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::RunOnText;
using testing::Show;

// True makes a metric rule skip everything up to an END line before it looks for Attribute lines;
// without such a line it ends in error 62.
constexpr bool kDesigner = true;  // forms, classes, user controls
// False starts the skip at the Attribute lines, so a text with no END line still has code to
// count.
constexpr bool kModule = false;   // standard modules

// The header is the first six lines: four up to End, then two Attribute lines. Counting starts at
// Option Explicit, which leaves five lines, one of them the remark and one the empty line.
const std::string kWorkedForm = CrLf({
    "VERSION 5.00",
    "Begin VB.Form Form1",
    "   ClientLeft = 60",
    "End",
    "Attribute VB_GlobalNameSpace = False",
    "Attribute VB_Exposed = False",
    "Option Explicit",
    "",
    "  ' a remark",
    "Private Sub Form_Load()",
    "End Sub",
});

// The expected values are strings because they are compared with the output of Show, which prints
// a count or an error. That lets "5" and "error 62" share one column.
struct Case {
    const char* what;
    bool designer;
    std::string text;
    std::string total, comments, blanks;
};

// Cuts off the last two bytes, the CR LF that CrLf put there. The text must hold at least two
// bytes: on a shorter one the unsigned subtraction wraps round and resize throws.
std::string WithoutFinalLineEnd(std::string text) {
    text.resize(text.size() - 2);
    return text;
}

// Keep this table below kWorkedForm: objects in one file are initialised in order of definition,
// and the first two rows read that string. The line that ends the header is itself the first code
// line and must be counted, which several rows check: for the name line followed by "x = 1" the
// total is 1, not 0.
const Case kCases[] = {
    {"worked example", kDesigner, kWorkedForm, "5", "1", "1"},
    {"worked example without its final line end", kDesigner, WithoutFinalLineEnd(kWorkedForm), "5",
     "1", "1"},
    {"module: name line, Option Explicit, empty line, declaration", kModule,
     CrLf({"Attribute VB_Name = \"Module1\"", "Option Explicit", "", "Dim x As Long"}), "3", "0",
     "1"},
    {"a comment as the first code line counts", kModule,
     CrLf({"Attribute VB_Name = \"M\"", "' first", "x = 1"}), "2", "1", "0"},
    {"spaces only are blank, a tab is not", kModule, CrLf({"Option Explicit", "    ", "\t", ""}),
     "4", "0", "2"},
    {"a tab before the apostrophe is no comment", kModule,
     CrLf({"Option Explicit", "\t' not a comment", "   ' a comment"}), "3", "1", "0"},
    {"the first code line as the last line", kModule, CrLf({"Attribute VB_Name = \"M\"", "x = 1"}),
     "1", "0", "0"},
    {"the first code line, last, without a line end", kModule, "Attribute VB_Name = \"M\"\r\n'x",
     "1", "1", "0"},
    {"only code, no attribute lines", kModule, CrLf({"", "' c", "Sub Main()"}), "3", "1", "1"},
    {"End with a space does not close the header", kDesigner,
     CrLf({"Begin VB.Form F", "End ", "Attribute VB_Name = \"F\"", "x = 1"}), "error 62",
     "error 62", "error 62"},
    {"a later line end in lower case closes it", kDesigner,
     CrLf({"Begin VB.Form F", "End ", " End", "end", "Attribute VB_Name = \"F\"", "x = 1", ""}),
     "2", "0", "1"},
    {"indented End lines of nested blocks stay in the header", kDesigner,
     CrLf({"Begin VB.Form F", "   Begin VB.TextBox T", "   End", "END", "' code"}), "1", "1", "0"},
    {"attribute in lower case is the first code line", kDesigner,
     CrLf({"END", "Attribute VB_Name = \"C\"", "attribute x", "' c"}), "2", "1", "0"},
    {"a space before Attribute makes the first code line", kModule,
     CrLf({"Attribute VB_Name = \"M\"", " Attribute x", ""}), "2", "0", "1"},
    {"empty file, designer header", kDesigner, "", "error 62", "error 62", "error 62"},
    {"empty file, module", kModule, "", "error 62", "error 62", "error 62"},
    {"no END line", kDesigner, CrLf({"VERSION 5.00", "Begin VB.Form F", "Sub Main()"}), "error 62",
     "error 62", "error 62"},
    {"ends with its last attribute line", kDesigner,
     CrLf({"END", "Attribute VB_Name = \"F\"", "Attribute VB_Exposed = False"}), "error 62",
     "error 62", "error 62"},
    {"ends with its END line", kDesigner, "Begin VB.Form F\r\nEND", "error 62", "error 62",
     "error 62"},
    {"a module needs no END line", kModule,
     CrLf({"Attribute VB_Name = \"M\"", "Sub Main()", "End"}), "2", "0", "0"},
    {"a final empty line after a line end", kModule, "x = 1\r\n\r\n", "2", "0", "1"},
    {"lone LF and lone CR end lines too", kModule, "Attribute VB_Name = \"M\"\nx = 1\r' c\n", "2",
     "1", "0"},
};

// Each rule gets its own read of the same text. A header that never ends must fail all three in
// the same way, since they share the skip and there is no first code line to count from.
TEST(LineMetrics, TableOfFiles) {
    for (const auto& c : kCases) {
        // Adds the row's description to a failure message; without it a failed count would not
        // tell which text it came from.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(RunOnText<TotalLinesRule>(c.text, c.designer)), c.total);
        EXPECT_EQ(Show(RunOnText<CommentLinesRule>(c.text, c.designer)), c.comments);
        EXPECT_EQ(Show(RunOnText<BlankLinesRule>(c.text, c.designer)), c.blanks);
    }
}

// A signed sixteen-bit counter ends at 32,767, so 40,000 would overflow it.
TEST(LineMetrics, CountsAreNotSixteenBit) {
    // 40,000 comment lines: far past an Integer, well within a Long.
    const std::string text = "Attribute VB_Name = \"M\"\r\n" + testing::Repeated("' c", 40000);
    // The name line is header and not counted, so the total equals the number of repeated lines.
    // Each of those is a comment, so the next check expects the same number.
    EXPECT_EQ(Show(RunOnText<TotalLinesRule>(text, kModule)), "40000");
    EXPECT_EQ(Show(RunOnText<CommentLinesRule>(text, kModule)), "40000");
}

}  // namespace
}  // namespace larkspan::analysis

// Declared names, controls, menus and the component files of a form.
#include <gtest/gtest.h>

#include "analysis/form_rules.h"
#include "analysis/name_rules.h"
#include "rule_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::RunOnText;
using testing::Show;

// Runs form and class texts through the rules that read a declared name, count Begin lines or
// collect component files, and compares each result as text. RunOnText applies a rule to a whole
// text and hands on any extra arguments; Show turns the value or the error into one string, so
// "error 62" can stand in the same table as a name. One test feeds a rule line by line instead, to
// see when it stops. This constant is the extra argument for input whose bytes may be either
// Windows-1252 or UTF-8.
constexpr bool kAutoDecoding = false;

// One row: the label for failure traces, the whole file as text, and the expected output of Show,
// which may be a name in UTF-8, "Not Found" or an error.
struct NameCase {
    const char* what;
    std::string text;
    std::string name;
};

// The name is whatever follows the key, with spaces trimmed but a tab kept; no separator is
// needed, so "Begin VB.FormX abc" gives "X abc". A key with nothing after it gives empty text,
// which is distinct from "Not Found".
TEST(FormName, TableOfFiles) {
    // The literals are split after the accented letter because a hex escape takes in all hex
    // digits that follow, and the next letter, d, is one.
    const NameCase cases[] = {
        {"second line", CrLf({"VERSION 5.00", "Begin VB.Form frmMain", "End"}), "frmMain"},
        {"MDI form", CrLf({"VERSION 5.00", "Begin VB.MDIForm MDIForm1"}), "MDIForm1"},
        {"neither line", CrLf({"VERSION 5.00", "Option Explicit"}), "Not Found"},
        {"the key alone", CrLf({"Begin VB.Form"}), ""},
        {"nothing needed after the key", CrLf({"Begin VB.FormX abc"}), "X abc"},
        {"spaces around", CrLf({"   Begin VB.Form   frmMain   "}), "frmMain"},
        {"a tab stays", CrLf({"Begin VB.Form\tfrmMain"}), "\tfrmMain"},
        {"the last line, no line end", "VERSION 5.00\r\nBegin VB.Form frmLast", "frmLast"},
        {"letter case matters", CrLf({"begin vb.form x"}), "Not Found"},
        {"the first match decides", CrLf({"Begin VB.Form A", "Begin VB.Form B"}), "A"},
        {"Windows-1252 bytes",
         CrLf({"Begin VB.Form Fr\xE9"
               "d"}),
         "Fr\xC3\xA9"
         "d"},
        {"UTF-8 bytes",
         CrLf({"Begin VB.Form Fr\xC3\xA9"
               "d"}),
         "Fr\xC3\xA9"
         "d"},
        {"an empty file", "", "error 62"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a failure, so this label is what ties a message to
        // its row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(RunOnText<FormNameRule>(c.text, kAutoDecoding)), c.name);
    }
}

// With a quote after the "=", the name is the text up to the next quote, and a missing partner is
// error 5. Without a quote it is the trimmed rest of the line. Empty quotes are a valid, empty
// name.
TEST(AttributeName, TableOfFiles) {
    const NameCase cases[] = {
        {"quoted", CrLf({"VERSION 1.0 CLASS", "Attribute VB_Name = \"clsParser\""}), "clsParser"},
        {"unquoted", CrLf({"Attribute VB_Name = clsParser"}), "clsParser"},
        {"extra spaces", CrLf({"Attribute VB_Name   =    \"clsParser\"   "}), "clsParser"},
        {"no spaces", CrLf({"Attribute VB_Name=\"M\""}), "M"},
        {"the only line, no line end", "Attribute VB_Name = \"Module1\"", "Module1"},
        {"indented", CrLf({"  Attribute VB_Name = \"M\""}), "M"},
        {"text after the closing quote", CrLf({"Attribute VB_Name = \"M\" ' x"}), "M"},
        {"empty quotes", CrLf({"Attribute VB_Name = \"\""}), ""},
        {"no \"=\": the whole line", CrLf({"Attribute VB_Name"}), "Attribute VB_Name"},
        {"no name line", CrLf({"Attribute VB_Exposed = False"}), "Not Found"},
        {"letter case matters", CrLf({"attribute VB_Name = \"M\""}), "Not Found"},
        {"an unclosed quote", CrLf({"Attribute VB_Name = \"clsParser"}), "error 5"},
        {"a quote as the last character", CrLf({"Attribute VB_Name = \"   "}), "error 5"},
        {"Windows-1252 bytes", CrLf({"Attribute VB_Name = \"Gr\xFC\xDF\""}), "Gr\xC3\xBC\xC3\x9F"},
        {"an empty file", "", "error 62"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(RunOnText<AttributeNameRule>(c.text, kAutoDecoding)), c.name);
    }
}

TEST(NameRules, PositionsAreNotSixteenBit) {
    // 40000 is more than 32767, so a position kept in a signed 16-bit integer could not reach past
    // this gap.
    const std::string spaces(40000, ' ');
    EXPECT_EQ(Show(RunOnText<AttributeNameRule>("Attribute VB_Name =" + spaces + "\"M\"\r\n",
                                                kAutoDecoding)),
              "M");
    // Here the "=" itself lies beyond the 16-bit range, not just the name after it.
    EXPECT_EQ(
        Show(RunOnText<AttributeNameRule>("Attribute VB_Name" + spaces + "= M\r\n", kAutoDecoding)),
        "M");
    // The gap stands before the last quoted text, which is the one the component rule returns.
    EXPECT_EQ(Show(RunOnText<FormObjectsRule>("Object = \"{G}\";" + spaces + "\"A.OCX\"\r\n",
                                              kAutoDecoding)),
              "[A.OCX]");
}

// Calls the rule directly because the test must look at Done between two lines, which a run over a
// whole text does not show.
TEST(NameRules, StopAtTheFirstMatch) {
    AttributeNameRule rule(kAutoDecoding);
    // This line shares the "Attribute VB_" beginning but is not the name line, so the rule must
    // stay open for more.
    testing::FeedWholeLine(rule, "Attribute VB_Exposed = False");
    EXPECT_FALSE(rule.Done());
    testing::FeedWholeLine(rule, "Attribute VB_Name = \"A\"");
    EXPECT_TRUE(rule.Done());
    EXPECT_EQ(rule.Finish(), "A");
}

TEST(NameRules, DecodedStreamsAreNotDecodedAgain) {
    // A stream decoded by an explicit code page is UTF-8 already.
    EXPECT_EQ(Show(RunOnText<FormNameRule>("Begin VB.Form \xC3\xA9\r\n", true)), "\xC3\xA9");
}

// Eight lines start with "Begin ": the form, four controls and three menus. BeginProperty has no
// space after Begin and is not one of them.
const std::string kStructuredForm = CrLf({
    "VERSION 5.00",
    "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"",
    "Object = \"{F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0\"; \"COMDLG32.OCX\"",
    "Begin VB.Form frmMain",
    "   BeginProperty Font",
    "   EndProperty",
    "   Begin VB.TextBox txtName",
    "   End",
    "   Begin VB.Frame fraOptions",
    "      Begin VB.OptionButton optA",
    "      End",
    "      Begin VB.OptionButton optB",
    "      End",
    "   End",
    "   Begin VB.Menu mnuFile",
    "      Begin VB.Menu mnuOpen",
    "      End",
    "      Begin VB.Menu mnuExit",
    "      End",
    "   End",
    "End",
    "Attribute VB_Name = \"frmMain\"",
});

TEST(FormStructure, ControlsMenusAndComponents) {
    // Eight Begin lines less one for the form give 7. The three menus are included here and
    // counted again by the menu rule.
    EXPECT_EQ(Show(RunOnText<ControlsRule>(kStructuredForm)), "7");
    EXPECT_EQ(Show(RunOnText<MenusRule>(kStructuredForm)), "3");
    EXPECT_EQ(Show(RunOnText<FormObjectsRule>(kStructuredForm, kAutoDecoding)),
              "[MSCOMCTL.OCX|COMDLG32.OCX]");
}

TEST(FormStructure, EmptyFile) {
    // The control count is lowered by one even when nothing was counted, so an empty file gives 0
    // - 1 = -1. The menu count has no such step.
    EXPECT_EQ(Show(RunOnText<ControlsRule>("")), "-1");
    EXPECT_EQ(Show(RunOnText<MenusRule>("")), "0");
    auto components = RunOnText<FormObjectsRule>("", kAutoDecoding);
    // Alternative 0 holds the value; std::get<0> below would throw if the run had ended in an
    // error.
    ASSERT_EQ(components.index(), 0u);
    // An empty file gives a list of one empty element, not a list without elements. Reading
    // Elements directly makes that explicit.
    EXPECT_EQ(std::get<0>(components).Elements(), std::vector<std::string>{""});
}

// Leading spaces are skipped but a leading tab is not, and "Begin " must match in case and with
// its space.
TEST(FormStructure, BeginLines) {
    struct Case {
        std::string_view line;
        int controls, menus;  // controls as counted lines, before the minus one
    } cases[] = {
        {"Begin VB.TextBox t", 1, 0},
        {"      Begin VB.Menu m", 1, 1},
        {"Begin VB.MenuItem m", 1, 1},  // the prefix needs nothing after it
        {"BeginProperty Font", 0, 0},
        {"Begin", 0, 0},
        {"Begin ", 0, 0},  // trimmed, no space is left after Begin
        {"Begin\tVB.TextBox t", 0, 0},
        {"begin VB.TextBox t", 0, 0},
        {"\tBegin VB.TextBox t", 0, 0},
        {"' Begin VB.TextBox t", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string(c.line) + "\r\n";
        // Each text holds a single line, so a counted line shows as 0 and an uncounted one as -1.
        EXPECT_EQ(Show(RunOnText<ControlsRule>(text)), std::to_string(c.controls - 1));
        EXPECT_EQ(Show(RunOnText<MenusRule>(text)), std::to_string(c.menus));
    }
}

// The component is the text between the last two quotes of the line. With an unquoted file name
// those two enclose the GUID part instead, so "{GUID}#2.0#0" is returned; a line with fewer than
// two quotes adds nothing.
TEST(FormStructure, ObjectLines) {
    struct Case {
        std::string_view line, components;
    } cases[] = {
        {"Object = \"{GUID}#2.0#0\"; \"MSCOMCTL.OCX\"", "[MSCOMCTL.OCX]"},
        {"Object = \"{GUID}#2.0#0\"; \"MSCOMCTL.OCX\" ", "[MSCOMCTL.OCX]"},
        {"Object = \"{GUID}#2.0#0\"; \"MSCOMCTL.OCX\" ' x", "[MSCOMCTL.OCX]"},
        {"Object = \"{GUID}#2.0#0\"; MSCOMCTL.OCX", "[{GUID}#2.0#0]"},
        {"Object = \"MSCOMCTL.OCX", "[]"},
        {"Object = MSCOMCTL.OCX", "[]"},
        {"  Object = \"a\"; \"b\"", "[b]"},
        {"Objects(\"a\") = \"b\"", "[b]"},  // any line beginning with Object
        {"object = \"a\"; \"b\"", "[]"},
        {"Object = \"{GUID}#1.0#0\"; \"Gr\xFC\xDF.ocx\"", "[Gr\xC3\xBC\xC3\x9F.ocx]"},
        {"Object = \"\"\"\"", "[<empty>]"},  // four quotes: empty text between the last two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string(c.line) + "\r\n";
        EXPECT_EQ(Show(RunOnText<FormObjectsRule>(text, kAutoDecoding)), c.components);
    }
}

}  // namespace
}  // namespace larkspan::analysis

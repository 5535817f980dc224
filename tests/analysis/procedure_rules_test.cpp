// The procedure counters, one line at a time and over whole files.
#include "analysis/procedure_rules.h"

#include <gtest/gtest.h>

#include "rule_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::RunOnText;
using testing::Show;

// Checks the counters for public procedures, private procedures, Property Get and Property Let.
// Each row gives the result of all four for one line, so a line taken by one rule also has to be
// left alone by the others unless the row says otherwise. A final test runs the same rules over a
// whole class file and checks the totals. The match is textual, not a parse, so some rows expect
// counts from comments or plain assignments.
struct Case {
    std::string_view line;
    int publics, privates, gets, lets;
};

// Leading spaces hide a public procedure but not a private one, and a leading tab hides both. The
// property rules find their words anywhere in a line, unless it starts with a comment mark after
// optional spaces; a tab before the mark defeats that check.
const Case kLines[] = {
    {"Sub Main()", 1, 0, 0, 0},
    {"Function Area(ByVal r As Double) As Double", 1, 0, 0, 0},
    {"Public Function Area(ByVal r As Double) As Double", 1, 0, 0, 0},
    {"public sub go()", 0, 0, 0, 0},  // "Sub " is found case-sensitively
    {"Public sub Go() ' Function x", 1, 0, 0, 0},
    {"    Public Sub Refresh()", 0, 0, 0, 0},
    {"    Private Sub Refresh()", 0, 1, 0, 0},
    {"private Function Go()", 0, 1, 0, 0},
    {"\tPrivate Sub Refresh()", 0, 0, 0, 0},
    {"\tSub Main()", 0, 0, 0, 0},
    {"PUBLIC SUB MAIN()", 0, 0, 0, 0},
    {"Friend Function Peek() As Long", 0, 0, 0, 0},
    {"Static Sub Tick()", 0, 0, 0, 0},
    {"Public Function Area( _", 0, 0, 0, 0},
    {"Public Declare Function GetTickCount Lib \"kernel32\" () As Long", 1, 0, 0, 0},
    {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", 0, 1, 0, 0},
    {"Declare Function GetTickCount Lib \"kernel32\" () As Long", 0, 0, 0, 0},
    {"Public Property Get Name() As String", 0, 0, 1, 0},
    {"Private Property Let Name(ByVal v As String)", 0, 0, 0, 1},
    {"Friend Property Get Count() As Long", 0, 0, 1, 0},
    {"Public Property Set Font(ByVal f As Object)", 0, 0, 0, 0},
    {"x = 1 ' see Property Get Name()", 0, 0, 1, 0},
    {"' Public Sub Old()", 0, 0, 0, 0},
    {"   ' Property Get Name()", 0, 0, 0, 0},
    {"\t' Property Get Name()", 0, 0, 1, 0},
    {"Subtotal = Sum(a) ' Sub ", 1, 0, 0, 0},  // textual: begins with SUB, has the shape
    {"Public x As Long", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
};

TEST(ProcedureCounters, OneLine) {
    for (const auto& c : kLines) {
        // With the line end added, even the empty row is a file of one blank line rather than an
        // empty file.
        const std::string text = std::string(c.line) + "\r\n";
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Show(RunOnText<PublicProceduresRule>(text)), std::to_string(c.publics));
        EXPECT_EQ(Show(RunOnText<PrivateProceduresRule>(text)), std::to_string(c.privates));
        // Get and Let share one rule class and differ only in this argument.
        EXPECT_EQ(Show(RunOnText<PropertyProceduresRule>(text, PropertyKind::kGet)),
                  std::to_string(c.gets));
        EXPECT_EQ(Show(RunOnText<PropertyProceduresRule>(text, PropertyKind::kLet)),
                  std::to_string(c.lets));
    }
}

TEST(ProcedureCounters, WholeFileWithoutHeaderSkip) {
    // The header and attribute lines go through the same tests as the code.
    const std::string text = CrLf({
        "VERSION 1.0 CLASS",
        "BEGIN",
        "END",
        "Attribute VB_Name = \"clsA\"",
        "Option Explicit",
        "Public Sub A()",
        "End Sub",
        "Private Function B() As Long",
        "End Function",
        "Public Property Get C() As Long",
        "End Property",
        "Public Property Let C(ByVal v As Long)",
        "End Property",
        "Sub D(x)",
    });
    // A and D are counted: a Sub without a visibility word is public, and the End lines add
    // nothing.
    EXPECT_EQ(Show(RunOnText<PublicProceduresRule>(text)), "2");
    EXPECT_EQ(Show(RunOnText<PrivateProceduresRule>(text)), "1");
    EXPECT_EQ(Show(RunOnText<PropertyProceduresRule>(text, PropertyKind::kGet)), "1");
    EXPECT_EQ(Show(RunOnText<PropertyProceduresRule>(text, PropertyKind::kLet)), "1");
    // A file without lines is a plain 0 here, not an error.
    EXPECT_EQ(Show(RunOnText<PublicProceduresRule>("")), "0");
}

}  // namespace
}  // namespace larkspan::analysis

// The variable counter and the Enum, Type, Event and Declare counters.
#include "analysis/declaration_rules.h"

#include <gtest/gtest.h>

#include "rule_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::RunOnText;
using testing::Show;

// Names for the bool that VariableDeclarationsRule takes: whether the file starts with a designer
// header that must be skipped.
constexpr bool kModule = false;
constexpr bool kDesigner = true;

// One line of code and what each of the six counters must make of it, in the order of the fields.
struct Case {
    std::string_view line;
    int variables, enums, types, events, subs, functions;
};

// A comma separates items only outside parentheses, quoted text and remarks: "Dim m(1 To 3, 1 To
// 4) As Long" is 1, "Dim a(1, 2), b" is 2. A doubled quote stays inside its text. Leading spaces
// are skipped, but a leading tab makes the line count as nothing. Enum needs a blank after it, so
// "Enum " is 1 and "Enum" is 0, while "Declare Sub" counts with nothing behind it. These are the
// rules as the counters keep them, so a change to one of them shows up here.
const Case kLines[] = {
    // Variables and constants.
    {"Dim a, b, c", 3, 0, 0, 0, 0, 0},
    {"Dim m(1 To 3, 1 To 4) As Long", 1, 0, 0, 0, 0, 0},
    {"Dim a(1, 2), b", 2, 0, 0, 0, 0, 0},
    {"Dim s As String ' first, second", 1, 0, 0, 0, 0, 0},
    {"Const A = 1, B = 2", 2, 0, 0, 0, 0, 0},
    {"Const S = \"a, b\", T = \"(\"", 2, 0, 0, 0, 0, 0},
    {"Const Q = \"say \"\"x, y\"\"\", R = 1", 2, 0, 0, 0, 0, 0},
    {"Const P = \")\", Q = 1, R = \"'\", S = 2", 4, 0, 0, 0, 0, 0},
    {"Private Const A = 1, B = 2", 2, 0, 0, 0, 0, 0},
    {"Private Const Limit = 10", 1, 0, 0, 0, 0, 0},
    {"    Dim i As Long", 1, 0, 0, 0, 0, 0},
    {"dim i as long", 1, 0, 0, 0, 0, 0},
    {"\tDim i As Long", 0, 0, 0, 0, 0, 0},
    {"Dimension = 1", 0, 0, 0, 0, 0, 0},
    {"ReDim a(10)", 0, 0, 0, 0, 0, 0},
    {"Static n As Long", 0, 0, 0, 0, 0, 0},
    {"Private m As Long", 1, 0, 0, 0, 0, 0},
    {"Global g As Long, h As Long", 2, 0, 0, 0, 0, 0},
    {"Public WithEvents Btn As CommandButton", 1, 0, 0, 0, 0, 0},
    {"Public CurrentEvent As String", 1, 0, 0, 0, 0, 0},
    {"Private m As ColourEnum ' default", 1, 0, 0, 0, 0, 0},
    {"Private Sub Go(a, b)", 0, 0, 0, 0, 0, 0},
    {"Public Function F(a, b) As Long", 0, 0, 0, 0, 0, 0},
    {"Public Property Get Name() As String", 0, 0, 0, 0, 0, 0},
    {"Private Static Sub Tick()", 0, 0, 0, 0, 0, 0},
    {"' Dim a, b", 0, 0, 0, 0, 0, 0},
    {"const a = 1, b = 2", 2, 0, 0, 0, 0, 0},
    {"  gLoBaL g As Long", 1, 0, 0, 0, 0, 0},
    {"public x, y", 2, 0, 0, 0, 0, 0},
    {"Xor = 1, 2", 0, 0, 0, 0, 0, 0},
    // Enum, Type, Event.
    {"Enum Colour", 0, 1, 0, 0, 0, 0},
    {"Public Enum Colour", 0, 1, 0, 0, 0, 0},
    {"Private\tEnum\tColour", 0, 1, 0, 0, 0, 0},
    {"  enum Colour", 0, 1, 0, 0, 0, 0},
    {"Enum ", 0, 1, 0, 0, 0, 0},
    {"Enum", 0, 0, 0, 0, 0, 0},
    {"Public Enum", 0, 0, 0, 0, 0, 0},
    {"End Enum", 0, 0, 0, 0, 0, 0},
    {"\tEnum Colour", 0, 0, 0, 0, 0, 0},
    {"Type Point", 0, 0, 1, 0, 0, 0},
    {"Private Type Point", 0, 0, 1, 0, 0, 0},
    {"Global Type Point", 0, 0, 1, 0, 0, 0},
    {"Event Changed()", 0, 0, 0, 1, 0, 0},
    {"Public Event Changed()", 0, 0, 0, 1, 0, 0},
    {"Private Event Changed()", 0, 0, 0, 0, 0, 0},
    {"private type Point", 0, 0, 1, 0, 0, 0},
    {"public event Changed()", 0, 0, 0, 1, 0, 0},
    {"global enum Colour", 0, 1, 0, 0, 0, 0},
    {"Public EventChanged()", 1, 0, 0, 0, 0, 0},
    // Declare statements.
    {"Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)", 0, 0, 0, 0, 1, 0},
    {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", 0, 0, 0, 0, 0, 1},
    {"Public Declare Function GetDriveType Lib \"kernel32\" (ByVal d As String) As Long", 0, 0, 0,
     0, 0, 1},
    {"Public Declare Function Peek Lib \"k\" (ByVal lpSub As Long) As Long", 0, 0, 0, 0, 0, 1},
    {"Public  Declare \t Sub Beep Lib \"k\" ()", 0, 0, 0, 0, 1, 0},
    {"DECLARE FUNCTION F LIB \"k\" () AS LONG", 0, 0, 0, 0, 0, 1},
    {"private declare sub Beep lib \"k\" ()", 0, 0, 0, 0, 1, 0},
    {"Declare Subroutine X", 0, 0, 0, 0, 0, 0},
    {"Declare Sub", 0, 0, 0, 0, 1, 0},
    {"' Private Declare Sub Old Lib \"k\" ()", 0, 0, 0, 0, 0, 0},
    {"\tDeclare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)", 0, 0, 0, 0, 0, 0},
};

// Every line goes through all six counters, so a line meant for one of them also proves that the
// other five leave it alone.
TEST(DeclarationCounters, OneLine) {
    for (const auto& c : kLines) {
        // Without attribute lines the file's first line is its first code line.
        const std::string text = std::string(c.line) + "\r\n";
        SCOPED_TRACE(c.line);
        // The results are compared as text because Show also renders an error, which then appears
        // in the failure message instead of a number.
        EXPECT_EQ(Show(RunOnText<VariableDeclarationsRule>(text, kModule)),
                  std::to_string(c.variables));
        EXPECT_EQ(Show(RunOnText<DeclarationRule>(text, DeclarationKind::kEnum)),
                  std::to_string(c.enums));
        EXPECT_EQ(Show(RunOnText<DeclarationRule>(text, DeclarationKind::kType)),
                  std::to_string(c.types));
        EXPECT_EQ(Show(RunOnText<DeclarationRule>(text, DeclarationKind::kEvent)),
                  std::to_string(c.events));
        // A Declare line adds to Sub or Function by the word after Declare; a name such as lpSub
        // among the parameters doesn't make a Function count as a Sub.
        EXPECT_EQ(Show(RunOnText<DeclaredProcedureRule>(text, DeclaredProcedureKind::kSub)),
                  std::to_string(c.subs));
        EXPECT_EQ(Show(RunOnText<DeclaredProcedureRule>(text, DeclaredProcedureKind::kFunction)),
                  std::to_string(c.functions));
    }
}

// In the form, "Dim x = 1" stands in the header and is skipped. Then a and b give 2, m gives 1 and
// the local i gives 1, together 4. In the module the line right after the attributes already
// counts: 2 for a and b, 1 for C, together 3.
TEST(DeclarationCounters, VariablesAfterTheHeaderSkip) {
    struct FileCase {
        const char* what;
        bool designer;
        std::string text;
        std::string variables;
    } cases[] = {
        {"a form: header lines are not examined", kDesigner,
         CrLf({"VERSION 5.00", "Begin VB.Form F", "   Dim x = 1", "End",
               "Attribute VB_Name = \"F\"", "Dim a, b", "Private m As Long", "Public Sub Go()",
               "  Dim i As Long", "End Sub"}),
         "4"},
        {"a module: the first code line counts", kModule,
         CrLf({"Attribute VB_Name = \"M\"", "Dim a, b", "Const C = 1"}), "3"},
        {"public procedures do not silence module-level declarations", kModule,
         CrLf({"Public Sub Go()", "End Sub", "Private m As Long"}), "1"},
        {"a form without an END line", kDesigner, CrLf({"Begin VB.Form F", "Dim a"}), "error 62"},
        {"an empty file", kModule, "", "error 62"},
        {"only attribute lines", kModule, CrLf({"Attribute VB_Name = \"M\""}), "error 62"},
    };
    // The last three files have no code line after their header or attributes, and the rule
    // reports error 62 for them instead of 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(RunOnText<VariableDeclarationsRule>(c.text, c.designer)), c.variables);
    }
}

// Unlike the variable counter, these rules skip no header and don't need a code line.
TEST(DeclarationCounters, FamilyScansTheWholeFile) {
    // The header goes through the same tests; an empty file gives 0.
    const std::string text =
        CrLf({"VERSION 1.0 CLASS", "BEGIN", "END", "Public Enum E", "End Enum", "Type T"});
    // "Public Enum E" is the one match; "End Enum" isn't a declaration.
    EXPECT_EQ(Show(RunOnText<DeclarationRule>(text, DeclarationKind::kEnum)), "1");
    EXPECT_EQ(Show(RunOnText<DeclarationRule>(text, DeclarationKind::kType)), "1");
    // The same empty text gives error 62 with the variable counter.
    EXPECT_EQ(Show(RunOnText<DeclarationRule>("", DeclarationKind::kEvent)), "0");
    EXPECT_EQ(Show(RunOnText<DeclaredProcedureRule>("", DeclaredProcedureKind::kSub)), "0");
}

// Guards the width of the position type used while looking for commas.
TEST(DeclarationItems, PositionsAreNotSixteenBit) {
    // A comma far past position 32767 counts like any other.
    const std::string line = "Dim a As String * 1" + std::string(40000, ' ') + ", b";
    // The text before the blanks has 19 characters, so the comma is at index 40019, and the items
    // are a and b.
    EXPECT_EQ(CountDeclarationItems(line), 2);
}

}  // namespace
}  // namespace larkspan::analysis

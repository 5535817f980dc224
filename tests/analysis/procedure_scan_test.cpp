// Statements, procedures, their complexity and nesting, and the member
// metrics taken from them.
#include "analysis/procedure_scan.h"

#include <gtest/gtest.h>

#include <limits>

#include "analysis/statements.h"
#include "structure_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::DescribeProcedures;
using testing::StructureOf;

// Writes down every statement the reader finds: its first word, then every
// later byte it is told (blanks once per run, one '"' for a string).
struct StatementRecorder {
    // The recorder rebuilds statements from the calls alone, so anything the reader held back
    // would be missing from the text.
    static constexpr bool kTellEverything = true;
    std::vector<std::string> statements;
    // Kept apart from statements because those entries grow with later characters, while these
    // must stay as Begin gave them.
    std::vector<std::string> first_words;
    // Starts a new entry in both lists. The text may be empty, as for a statement that begins with
    // "." or has nothing after its label.
    Want Begin(CodeWord, std::string_view text) {
        statements.emplace_back(text);
        first_words.emplace_back(text);
        // The result names the kinds of later calls that are wanted. All callbacks that return one
        // ask for both, so the recorder never drops out halfway through a statement.
        return kWords | kCharacters;
    }
    // Stores nothing, because the bytes of later words also arrive through Character; adding the
    // word here would write it twice.
    Want Word(CodeWord, std::string_view) { return kWords | kCharacters; }
    Want Character(char c) {
        // Needs an entry to extend, so the reader must call Begin before it reports any character.
        statements.back() += c;
        return kWords | kCharacters;
    }
    void End() {}
};

// Reads one line with a new reader and recorder, so no state passes from row to row. The order is
// fixed: StartLine, Feed, then EndLine, which also gets the recorder because a statement may still
// be open when the bytes run out.
StatementRecorder Read(std::string_view line) {
    StatementRecorder recorder;
    StatementReader<StatementRecorder> reader;
    reader.StartLine();
    reader.Feed(line, recorder);
    reader.EndLine(recorder);
    return recorder;
}

// The statements of a code line, each trimmed, joined by "|".
std::string Cut(std::string_view line) {
    std::string out;
    // A flag is needed, since testing whether out is empty would lose the separator after an empty
    // first statement: "Retry: x = 1" must give "|x = 1".
    bool first = true;
    for (const auto& statement : Read(line).statements) {
        if (!first) out += '|';
        first = false;
        // Removes the blanks left around a cut, such as the one between "x = 1" and a comment.
        out += TrimBlanks(statement);
    }
    return out;
}

// A ":" splits unless it belongs to ":=" or lies in a string. A dropped label leaves an empty
// statement in its place, while a line number directly before a statement leaves none: "100 If x
// Then" gives "If x Then", but "10: x" gives "|x".
TEST(Statements, TableOfCodeLines) {
    // A doubled quote ends one string and starts the next, so the row with "say ""hi"": ok" holds
    // three strings in a row and is expected as three quote marks.
    const struct {
        const char* line;
        const char* statements;
    } cases[] = {
        {"x = 1: y = 2", "x = 1|y = 2"},
        {"Call F(a:=1, b:=2)", "Call F(a:=1, b:=2)"},  // ":=" does not split
        {"Retry: x = 1", "|x = 1"},                    // the label is dropped
        {"Retry:", "|"},
        {"100 If x Then", "If x Then"},  // the line number is dropped
        {"10: x", "|x"},
        {"Else: y = 1", "Else|y = 1"},  // keywords are never labels
        {"Next: x", "Next|x"},
        {"Do: Loop", "Do|Loop"},
        {"x: y", "|y"},
        {"s = \"a:b'c _\": t = 1 ' d: e", "s = \"|t = 1"},  // a string is one '"'
        {"s = \"say \"\"hi\"\": ok\"", "s = \"\"\""},
        {"x = \"not closed: y 'z", "x = \""},
        {"#If x Then: End Sub", ""},  // holds no statement
        {"x = 1:", "x = 1|"},
        {"x = 1: Rem y: z = 2", "x = 1"},  // Rem ends the line
        {"x = 1: rem", "x = 1"},
        {"x = 1: Remark = 2", "x = 1|Remark = 2"},
        {"' only a comment", ""},
        {"a = 1 ' note", "a = 1"},
        {"If c Then: x = 1", "If c Then|x = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Cut(c.line), c.statements);
    }
}

// If the first byte that is not blank cannot be part of a word, the first word is empty. That
// keeps .Next and !Loop from being taken for keywords. A string counts as blanks, so the word
// after it is still the first.
TEST(Statements, FirstWordStartsAtTheFirstNonBlank) {
    const struct {
        const char* statement;
        const char* first_word;
    } cases[] = {
        {"  If a Then", "If"},
        {"\tNext", "Next"},
        {".Next", ""},
        {"!Loop = 1", ""},
        {"\"text\" If", "If"},  // a string is blanked out
        {"Gr\xFC\xDF = 1", "Gr\xFC\xDF"},
        {"Sub_Count = 1", "Sub_Count"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // Even the empty row has to yield one statement, because front() on an empty vector is
        // undefined.
        EXPECT_EQ(Read(c.statement).first_words.front(), c.first_word);
    }
}

TEST(Statements, WordsEndAtTheFirstByteThatIsNoWordByte) {
    // Every byte value at every place of runs of word bytes shorter than,
    // as long as and longer than the blocks the search tests at once.
    for (const std::size_t size : {10u, 16u, 33u}) {
        // An int runs through all 256 values; a char counter could never reach 256 and the loop
        // would not end.
        for (int value = 0; value < 256; ++value) {
            for (std::size_t place = 0; place < size; ++place) {
                // The filler is a word byte, so only the byte planted at place can end the run.
                std::string text(size, 'w');
                text[place] = static_cast<char>(value);
                // Compares the int and not the char, because where char is signed, bytes from 0x80
                // up are negative and the last test would fail for them.
                const bool word_byte =
                    (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
                    (value >= 'a' && value <= 'z') || value == '_' || value >= 0x80;
                // For size 16 and place 3, a "-" gives 3 and a "_" gives 16, the whole length.
                EXPECT_EQ(WordEnd(text, 0), word_byte ? size : place) << value << " at " << place;
                EXPECT_EQ(IsWordByte(static_cast<char>(value)), word_byte) << value;
            }
        }
    }
    // A start at the end of the text is allowed and returns the size.
    EXPECT_EQ(WordEnd("abc", 3), 3u);
    // A start on a byte outside any word returns the start itself, an empty word.
    EXPECT_EQ(WordEnd("a.bc", 1), 1u);
}

TEST(Statements, CodeWordsInAnyCase) {
    EXPECT_EQ(ClassifyCodeWord("elseif"), CodeWord::kElseIf);
    EXPECT_EQ(ClassifyCodeWord("FUNCTION"), CodeWord::kFunction);
    EXPECT_EQ(ClassifyCodeWord("Wend"), CodeWord::kWend);
    // Whole words are compared: "Functions" and "Ifx" begin with a keyword but are not one.
    EXPECT_EQ(ClassifyCodeWord("Functions"), CodeWord::kOther);
    EXPECT_EQ(ClassifyCodeWord("Ifx"), CodeWord::kOther);
    EXPECT_EQ(ClassifyCodeWord(""), CodeWord::kOther);
}

// Parameters are separated by commas at the outer level of the list. In "a() As Long, Optional b =
// Array(1, 2)" only one comma is at that level, so the count is 2. A list with only blanks or
// strings has 0, while "(,)" has one comma and therefore 2. The list must follow the name
// directly, so "Sub A x(a)" has 0.
TEST(Parameters, TableOfOpeningStatements) {
    const struct {
        const char* statement;
        std::int32_t parameters;
    } cases[] = {
        {"Sub A(a() As Long, Optional b = Array(1, 2))", 2},
        {"Sub A()", 0},
        {"Sub A( \t )", 0},
        {"Sub A", 0},
        {"Sub A (x)", 1},
        {"Function A$(s As String, n)", 2},  // after the type character
        {"Function A $(s)", 0},              // a "$" after a blank is no type character
        {"Function A\"s\"$(s)", 0},          // nor one after a string
        {"Sub A \"s\" (x, y)", 2},           // strings are blanks
        {"Sub A(ByVal s As String = \"a, (b\")", 1},
        {"Sub A(\"x\")", 0},
        {"Sub A(a, b", 2},  // no ")": up to the end of the statement
        {"Sub A(a, b: c, d)", 2},
        {"Sub A(a:=1, b)", 2},
        {"Sub A(,)", 2},
        {"Sub A(a) As Long, b", 1},
        {"Sub A x(a)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // The rows have no End Sub, so this also relies on a procedure left open at the end of the
        // text being listed.
        const auto procedures = ProcedureList(StructureOf(c.statement));
        // Guards the index below. A failed ASSERT leaves the whole test, so later rows are then
        // not run.
        ASSERT_EQ(procedures.size(), 1u);
        EXPECT_EQ(procedures[0].parameters, c.parameters);
    }
}

// Each expected string describes one procedure: name, kind, visibility, "static" if given, first
// and last line, line counts, parameters, complexity and nesting.
struct ProcedureCase {
    const char* what;
    std::string text;
    std::vector<std::string> procedures;
};

TEST(Procedures, TableOfFiles) {
    // "lines" counts physical lines, but a continued line is one code line. In the row with
    // continued lines, 7 lines hold 3 code, 1 comment and 1 blank, and the other 2 are
    // continuations. An Attribute line inside a procedure adds to "lines" only: Name spans 3-5
    // with 2 code lines. Just one procedure is open at a time, so "Sub B()" inside A is a plain
    // statement and the first End Sub closes A.
    const ProcedureCase cases[] = {
        {"a sub",
         CrLf({"Sub Main()", "End Sub"}),
         {"Main sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"every kind, visibility and Static",
         CrLf({
             "Private Static Function F(a, b) As Long",     // 1
             "End Function",                                // 2
             "Public Property Get Name() As String",        // 3
             "Attribute Name.VB_UserMemId = 0",             // 4
             "End Property",                                // 5
             "Friend Property Let Value(ByVal v As Long)",  // 6
             "End Property",                                // 7
             "property set Font(ByVal f As StdFont)",       // 8
             "end property",                                // 9
             "Public Static Sub Tick",                      // 10
             "End Sub",                                     // 11
         }),
         {"F function private static 1-2 lines 2 code 2 comment 0 blank 0 params 2 complexity 1 "
          "nesting 0",
          "Name property_get public 3-5 lines 3 code 2 comment 0 blank 0 params 0 complexity 1 "
          "nesting 0",
          "Value property_let friend 6-7 lines 2 code 2 comment 0 blank 0 params 1 complexity 1 "
          "nesting 0",
          "Font property_set public 8-9 lines 2 code 2 comment 0 blank 0 params 1 complexity 1 "
          "nesting 0",
          "Tick sub public static 10-11 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 "
          "nesting 0"}},
        {"statements that open nothing",
         CrLf({"Public Declare Sub Sleep Lib \"k\" (ByVal ms As Long)", "Public Event Changed()",
               "Private Enum E", "End Enum", "Sub", "Static Public Sub X()", "Global Sub Y()",
               "Property Rename(x)", "' Sub Old()", "x = \"Sub Z()\"", "End Sub"}),
         {}},
        {"a type character is not part of the name",
         CrLf({"Function Myleft$(ByVal s As String, ByVal n As Long) As String", "End Function"}),
         {"Myleft function public 1-2 lines 2 code 2 comment 0 blank 0 params 2 complexity 1 "
          "nesting 0"}},
        {"comment, blank and continued lines inside",
         CrLf({"Sub A(a, _", "      b)", "' c", "", "x = 1 _", "  + 2", "End Sub"}),
         {"A sub public 1-7 lines 7 code 3 comment 1 blank 1 params 2 complexity 1 nesting 0"}},
        {"a procedure left open at the end of the file",
         CrLf({"Option Explicit", "Sub A()", "  x = 1", "", "' end"}),
         {"A sub public 2-5 lines 4 code 2 comment 1 blank 1 params 0 complexity 1 nesting 0"}},
        {"left open on a continued last line",
         "Sub A()\r\nx = 1 _",
         {"A sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"an opener inside an open procedure is an ordinary statement",
         CrLf({"Sub A()", "Sub B()", "End Sub", "End Sub"}),
         {"A sub public 1-3 lines 3 code 3 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"any End closes whatever is open",
         CrLf({"Sub A()", "End Function"}),
         {"A sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"a closer needs exactly its two words",
         CrLf({"Sub A()", "End Sub x", "End", "End Sub ' done"}),
         {"A sub public 1-4 lines 4 code 4 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"open and close on one line, twice",
         CrLf({"x = 1: Sub A(): End Sub: Sub B(p): End Sub: y = 2"}),
         {"A sub public 1-1 lines 1 code 1 comment 0 blank 0 params 0 complexity 1 nesting 0",
          "B sub public 1-1 lines 1 code 1 comment 0 blank 0 params 1 complexity 1 nesting 0"}},
        {"the name on the continued line",
         CrLf({"Public Sub _", "   Go(x)", "End Sub"}),
         {"Go sub public 1-3 lines 3 code 2 comment 0 blank 0 params 1 complexity 1 nesting 0"}},
        {"the closing line continued",
         CrLf({"Sub A()", "End _", "Sub"}),
         {"A sub public 1-3 lines 3 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"a line number and a label before the opener",
         CrLf({"10 Sub A()", "L1: End Sub"}),
         {"A sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0"}},
        {"a name in Windows-1252 bytes",
         CrLf({"Sub Gr\xFC\xDF"
               "e()",
               "End Sub"}),
         {"Gr\xC3\xBC\xC3\x9F"
          "e sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 "
          "complexity 1 nesting 0"}},
        {"a name in UTF-8",
         CrLf({"Sub Gr\xC3\xBC\xC3\x9F"
               "e()",
               "End Sub"}),
         {"Gr\xC3\xBC\xC3\x9F"
          "e sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 "
          "complexity 1 nesting 0"}},
        {"lines are numbered from the top of the file, header included",
         CrLf({"VERSION 5.00", "Begin VB.Form F", "End", "Attribute VB_Name = \"F\"",
               "Private Sub Form_Load()", "End Sub"}),
         {"Form_Load sub private 5-6 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 "
          "nesting 0"}},
        {"a Sub line inside the header opens nothing",
         CrLf({"Begin VB.Form F", "Sub A()", "End", "End Sub"}),
         {}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the full list, so a missing, extra or reordered procedure fails as well as a
        // wrong number.
        EXPECT_EQ(DescribeProcedures(c.text), c.procedures);
    }
}

// One procedure body with its expected results. The body has neither opener nor closer; the test
// adds them.
struct ComplexityCase {
    const char* what;
    std::vector<std::string_view> body;  // the lines between "Sub T()" and "End Sub"
    std::int32_t complexity;
    std::int32_t max_nesting;
};

// Complexity starts at 1 and grows by one for each If, ElseIf, For, Do, While and Case other than
// Case Else. Nesting is the largest number of blocks open at once; a single-line If opens none. In
// "nested levels" Case, If and Do give 1 + 3 = 4, and Select, If and Do are open together, so
// nesting is 3.
TEST(Complexity, TableOfProcedureBodies) {
    // A closer takes away one level of any kind, never going below zero, and Next takes one per
    // variable. After "Next j, i" both For levels are gone, so the two Do levels reach 2; closing
    // just one would give 3. Likewise two Loop lines close an If and a For, which keeps the
    // following Do at level 1.
    const ComplexityCase cases[] = {
        {"straight code", {"x = 1", "Call Go"}, 1, 0},
        {"a block If", {"If a Then", "x = 1", "End If"}, 2, 1},
        {"a block If with a comment after Then", {"If a Then ' why", "End If"}, 2, 1},
        {"a block If with a Rem statement after Then", {"If a Then: Rem why", "End If"}, 2, 1},
        {"a block If whose Then is continued", {"If a _", "  Then", "End If"}, 2, 1},
        {"a single-line If", {"If a Then x = 1"}, 2, 0},
        {"If c Then: x = 1 is a single-line If", {"If c Then: x = 1"}, 2, 0},
        {"a single-line If continued", {"If a Then _", "  x = 1"}, 2, 0},
        {"each If of a single-line If counts", {"If a Then If b Then c Else d"}, 3, 0},
        {"an If inside a string does not", {"If a Then MsgBox \"If If\""}, 2, 0},
        {"statements after a single-line If are ordinary",
         {"If a Then x = 1: For i = 1 To 2: Next"},
         3,
         1},
        {"ElseIf counts, Else does not", {"If a Then", "ElseIf b Then", "Else", "End If"}, 3, 1},
        {"Select Case: each Case but Case Else",
         {"Select Case x", "Case 1", "Case 2, 3", "Case Else ' rest", "End Select"},
         3,
         1},
        {"Case ElseValue is a Case", {"Select Case x", "Case ElseValue", "End Select"}, 2, 1},
        {"nested levels",
         {"Select Case x", "Case 1", "  If a Then", "    Do While b", "    Loop", "  End If",
          "End Select"},
         4,
         3},
        {"Next i, j closes two levels",
         {"For i = 1 To 2", "For j = 1 To 2", "Next j, i", "Do", "Do", "Loop", "Loop"},
         5,
         2},
        {"a bare Next and Next i close one",
         {"For i = 1 To 2", "For j = 1 To 2", "Next", "Next i", "For Each v In c", "Next v"},
         4,
         2},
        {"Do with While or Until, Loop with While or Until",
         {"Do Until a", "Loop", "Do", "Loop While b"},
         3,
         1},
        {"While ... Wend", {"While a", "  While b", "  Wend", "Wend"}, 3, 2},
        {"closers with no level open are ignored",
         {"Next", "End If", "Loop", "Wend", "End Select", "For i = 1 To 2", "Next"},
         2,
         1},
        {"closers are not matched by kind",
         {"For i = 1 To 2", "If a Then", "Loop", "Loop", "Do", "Loop"},
         4,
         2},
        {"With is no level, .Next and !Loop are no construct",
         {"With obj", ".Next", "!Loop = 1", "End With"},
         1,
         0},
        {"Else:, Next: and Do: are statements",
         {"For i = 1 To 2", "If a Then", "Else: x = 1", "End If", "Next: Do: Loop"},
         4,
         2},
        {"a label and a line number are dropped",
         {"Retry: For i = 1 To 2: Next", "100 If a Then", "End If"},
         3,
         1},
        {"what never counts",
         {"x = IIf(a And b, 1, 2) Or c", "On Error GoTo Fail", "GoTo Done", "Exit Sub",
          "Fail:", "Resume Next", "Done:"},
         1,
         0},
        {"conditional compilation holds no statement",
         {"#If DEBUG Then", "#Else", "#End If"},
         1,
         0},
        {"strings holding ', : and _", {"s = \"If a Then: For _\": Do", "Loop"}, 2, 1},
        {"comments hold no statement", {"' If a Then", "Rem For i = 1 To 2", "x = 1 ' Do"}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "Sub T()\r\n";
        // The parentheses make both appends act on text. Without them += groups from the right and
        // would try to append to line, which is a string_view and cannot grow.
        for (auto line : c.body) (text += line) += "\r\n";
        text += "End Sub\r\n";
        const auto procedures = ProcedureList(StructureOf(text));
        ASSERT_EQ(procedures.size(), 1u);
        EXPECT_EQ(procedures[0].complexity, c.complexity);
        EXPECT_EQ(procedures[0].max_nesting, c.max_nesting);
    }
}

TEST(Complexity, OnlyInsideProcedures) {
    // Statements outside any procedure count for none.
    const std::string text = CrLf({"If a Then", "For i = 1 To 2", "Sub A()", "Next", "Do",
                                   "End Sub", "Select Case x", "Case 1"});
    // Levels start from zero at the opener. If the If and For before A carried over, Next would
    // leave one of them open and the Do would reach 2.
    const auto procedures = ProcedureList(StructureOf(text));
    ASSERT_EQ(procedures.size(), 1u);
    EXPECT_EQ(procedures[0].complexity, 2);   // the Do
    EXPECT_EQ(procedures[0].max_nesting, 1);  // the Next before it closed no level of A
}

// In the last row A has two Ifs for 3, B has 1 and C has one For for 2, so the largest is 3 and
// the sum 6. Without procedures both are 0, not the 1 that a procedure starts with.
TEST(MemberProcedureMetrics, CountMaximumAndSum) {
    const struct {
        const char* what;
        std::string text;
        std::int32_t procedures, max_complexity, complexity;
    } cases[] = {
        {"no procedure", CrLf({"Option Explicit", "Dim x"}), 0, 0, 0},
        {"an empty file", "", 0, 0, 0},
        {"three procedures",
         CrLf({"Sub A()", "If a Then b", "If c Then d", "End Sub", "Function B()", "End Function",
               "Property Get C()", "For i = 1 To 2", "Next", "End Property"}),
         3, 3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CodeStructure structure = StructureOf(c.text);
        EXPECT_EQ(ProcedureCount(structure), c.procedures);
        EXPECT_EQ(MaxComplexity(structure), c.max_complexity);
        EXPECT_EQ(TotalComplexity(structure), c.complexity);
    }
}

TEST(MemberProcedureMetrics, CountsPast32BitsAreOverflowEach) {
    // Held in 64 bits so that kLargest + 1 below is a real value and not itself a signed overflow.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    // True only for an Error with the overflow number. Another number or a normal return gives
    // false, and an exception of another type passes through and fails the test.
    auto overflow = [](auto&& call) {
        try {
            call();
        } catch (const Error& error) {
            return error.number() == kOverflow;
        }
        return false;
    };
    // The largest 32-bit value itself must pass, which puts the limit exactly between this line
    // and the next.
    EXPECT_EQ(Narrow32(kLargest), kLargest);
    EXPECT_TRUE(overflow([&] { Narrow32(kLargest + 1); }));

    // Two procedures whose complexities fit but whose sum does not: only the
    // sum fails.
    CodeStructure structure;
    // The structure can hold a count past 32 bits; the failure comes when CodeLineCount narrows
    // it.
    structure.code_lines = kLargest + 1;
    structure.procedures.resize(2);
    structure.procedures[0].complexity = kLargest;
    structure.procedures[1].complexity = 1;
    EXPECT_TRUE(overflow([&] { CodeLineCount(structure); }));
    // A count that fits is still readable although another one in the same structure does not.
    EXPECT_EQ(LogicalBlankLineCount(structure), 0);
    // The maximum is exactly at the limit and fits, whereas the sum checked next is one more.
    EXPECT_EQ(MaxComplexity(structure), kLargest);
    EXPECT_TRUE(overflow([&] { TotalComplexity(structure); }));
    // The list narrows the values of each procedure, not their total, so it succeeds where
    // TotalComplexity failed.
    EXPECT_EQ(ProcedureList(structure).size(), 2u);
    // One value out of range in the second procedure is enough to make the whole list fail,
    // although the first one fits.
    structure.procedures[1].last_line = kLargest + 1;
    EXPECT_TRUE(overflow([&] { ProcedureList(structure); }));
}

TEST(CodeStructure, WorkedExampleOfTheDocs) {
    // docs/metrics.md, "Worked example"; values worked out there by hand.
    const std::string text = CrLf({
        "VERSION 1.0 CLASS",
        "BEGIN",
        "  MultiUse = -1  'True",
        "END",
        "Attribute VB_Name = \"clsOrder\"",
        "Option Explicit",
        "",
        "' Totals the order's lines.",
        "Public Function Total(ByVal lines As Collection, _",
        "        Optional rate As Double = 1) As Double",
        "    Dim line As Variant",
        "    For Each line In lines",
        "        If line.Qty > 0 Then",
        "            Total = Total + line.Qty * rate",
        "        ElseIf line.Qty < 0 Then Err.Raise 5",
        "        End If",
        "    Next",
        "",
        "    Rem done",
        "End Function",
        "Private Sub Class_Initialize(): End Sub",
    });
    const CodeStructure structure = StructureOf(text);
    // The 21 physical lines are 5 header and attribute lines that count as nothing, 11 code, 2
    // comment and 2 blank lines, and 1 continuation that belongs to the code line before it.
    EXPECT_EQ(testing::LineCounts(structure), "code 11 comment 2 blank 2");
    // Total spans 20 - 9 + 1 = 12 lines: 9 code, 1 comment, 1 blank and 1 continuation. For, If
    // and ElseIf raise its complexity from 1 to 4, and the If inside the For gives nesting 2. The
    // expected vector stands in parentheses because the macro would otherwise split it at its
    // commas.
    EXPECT_EQ(DescribeProcedures(text),
              (std::vector<std::string>{
                  "Total function public 9-20 lines 12 code 9 comment 1 blank 1 params 2 "
                  "complexity 4 nesting 2",
                  "Class_Initialize sub private 21-21 lines 1 code 1 comment 0 blank 0 params 0 "
                  "complexity 1 nesting 0"}));
    EXPECT_EQ(ProcedureCount(structure), 2);
    EXPECT_EQ(MaxComplexity(structure), 4);
    // The sum of 4 for Total and 1 for Class_Initialize, which has no branch.
    EXPECT_EQ(TotalComplexity(structure), 5);
}

}  // namespace
}  // namespace larkspan::analysis

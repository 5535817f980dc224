// The code structure of lines handed over in pieces: the same answers
// wherever a line is cut, and memory that does not grow with the length of
// a line or of a run of continued lines.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/memory_lines.h"
#include "structure_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::Describe;
using testing::LineCounts;
using testing::ShowControlTypes;
using testing::StructureOf;

// Cuts the same module text in many ways, feeds the pieces to CodeStructureRule and expects the
// same rendered answer as for whole lines, then measures KeptBytes under very long input.
// PhysicalLines splits a text, a Cutter chooses the piece sizes of a line, and ShowInPieces feeds
// them and renders what Finish returns. ExpectTheSameInPieces sets those answers against
// StructureOf, which runs the rule over the uncut text. A rule carries state from piece to piece,
// so pieces go in file order and Finish comes once, after the last one.
std::string Show(const CodeStructure& structure) {
    // Only what is rendered is compared: a field added to CodeStructure or Procedure stays
    // unchecked here until this text, LineCounts or Describe shows it.
    std::string out = LineCounts(structure);
    for (const auto& procedure : ProcedureList(structure)) out += "\n" + Describe(procedure);
    return out + "\ncontrols: " + ShowControlTypes(ControlTypeList(structure));
}

std::vector<std::string_view> PhysicalLines(std::string_view text) {
    MemoryLines lines(text);
    // The views are used after the local reader is gone, so they must point into the caller's
    // text, and that text has to outlive them.
    std::vector<std::string_view> out;
    while (!lines.AtEnd()) out.push_back(lines.ReadLine());
    return out;
}

// Where a line is cut: the sizes of its pieces, in order.
using Cutter = std::function<std::vector<std::size_t>(std::size_t line, std::size_t size)>;

std::string ShowInPieces(std::string_view text, const Cutter& cut) {
    CodeStructureRule rule(testing::kAutoDecoding);
    const auto lines = PhysicalLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The sizes must add up to the length of the line, or bytes at its end are never fed. An
        // empty list would drop the line altogether and shift the numbers of the lines after it.
        const auto sizes = cut(i, line.size());
        std::size_t at = 0;
        for (std::size_t p = 0; p < sizes.size(); ++p) {
            // The flags mark the first and last piece of a physical line, and a line in one piece
            // has both set. Sizes {3, 0, 2} give true/false, false/false and false/true.
            rule.FeedPiece(line.substr(at, sizes[p]), p == 0, p + 1 == sizes.size());
            at += sizes[p];
        }
    }
    return Show(rule.Finish());
}

// Every line cut into pieces of the given size (an empty line is one piece).
Cutter EveryBytes(std::size_t piece) {
    // The size is captured by value because the returned function outlives the call. It must be
    // above zero, or the loop below never advances.
    return [piece](std::size_t, std::size_t size) {
        std::vector<std::size_t> sizes;
        // The last piece takes what is left: a line of 7 bytes in pieces of 3 gives 3, 3 and 1.
        for (std::size_t at = 0; at < size; at += piece)
            sizes.push_back(std::min(piece, size - at));
        // An empty line never enters the loop, but it still has to reach the rule as a line, so it
        // becomes one piece of no bytes.
        if (sizes.empty()) sizes.push_back(0);
        return sizes;
    };
}

// One line cut once at the place, with an empty piece at the cut; the
// others whole.
Cutter OneCut(std::size_t which, std::size_t place) {
    return [which, place](std::size_t line, std::size_t size) -> std::vector<std::size_t> {
        if (line != which) return {size};
        // Both ends are valid places. Place 0 gives {0, 0, size}, so the start flag comes with no
        // bytes, and place == size gives {size, 0, 0}, so the end flag does.
        return {place, 0, size - place};
    };
}

// Compares the answers of every way of cutting the text with those of the
// whole lines.
void ExpectTheSameInPieces(const std::string& text) {
    // The expected text comes from the rule itself, so these checks prove that the cuts agree, not
    // that the answer is right.
    const std::string whole = Show(StructureOf(text));
    // Size 1 cuts at every place at once, while the larger sizes move the cuts about within words.
    // A failed ASSERT leaves only this function, so the caller goes on with its next text.
    for (std::size_t piece : {1, 2, 3, 7})
        ASSERT_EQ(ShowInPieces(text, EveryBytes(piece)), whole) << "pieces of " << piece;
    const auto lines = PhysicalLines(text);
    // A line of n bytes is tried at n + 1 places, and each try feeds the whole text again. The
    // cost grows with the square of the text's length, so texts given to this function should be
    // short.
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t place = 0; place <= lines[i].size(); ++place)
            ASSERT_EQ(ShowInPieces(text, OneCut(i, place)), whole)
                << "line " << i + 1 << " cut at " << place;
}

TEST(StructureInPieces, EveryCutGivesTheAnswersOfWholeLines) {
    // CrLf ends every line, so the cases about a last line without an end are written as plain
    // literals. The Windows-1252 name is split after \xDF because a hex escape would take the
    // following e as one more digit.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a continuation split from its blank",
         CrLf({"Sub Go(a, _", "   b) ' c _", "x", "End _  \t", "Sub"})},
        {"a line that is only \"_\", and an indented one",
         CrLf({"Sub A()", "x = _", "_", "1", "   _", "#If x", "End Sub"})},
        {"keywords cut anywhere",
         CrLf({"Private Static Function Area$(ByVal w As Long, h) As Long", "  If w > 0 Then",
               "    For i = 1 To h: Next i, j", "  ElseIf x Then", "  Select Case v", "  Case Else",
               "  Case 1, 2", "  End Select", "  Do While x: Loop Until y", "  While a: Wend",
               "  End If", "End Function"})},
        {"strings holding ', :, _ and quotes",
         CrLf({"Sub S(Optional p = \"a, (b\")", "s = \"a:b'c _\": t = 1 ' d: e",
               "s = \"say \"\"hi\"\": ok\"", "x = \"not closed: If y Then", "If \"x\" Then",
               "End Sub"})},
        {"a ':' and a \"'\" at a cut, \":=\"",
         CrLf({"Sub A(a:=1, b)", "x = 1: y = 2", "Call F(a:=1, b:=2)", "a = 1 ' note",
               "If c Then: x = 1", "x = 1: Rem y: z = 2", "x:", "End Sub"})},
        {"line numbers and labels",
         CrLf({"10 Sub A()", "Retry: If x Then", "100 If x Then", "Else: y = 1", "Retry:= 5",
               "Next: x", "200", "L1: End Sub"})},
        {"block and single-line Ifs on a line with procedures",
         CrLf({"Sub A(): If a Then: End Sub: Sub B(): If c Then", "x", "End If",
               "If a Then If b Then c", "If d Then _", "  Then", "End Sub"})},
        {"the block If of a line whose last statement is Rem",
         CrLf({"Sub A()", "If a Then: Rem x", "If a Then ' c", "If a Then Else", "End Sub"})},
        {"a form header, nested blocks and the control types",
         CrLf({"VERSION 5.00", "Object = \"{0}#2.0#0\"; \"A.OCX\"", "Begin VB.Form frmMain",
               "   Caption = \"Main\"", "   BeginProperty Font", "   EndProperty",
               "   Begin VB.Frame fraA  ", "      Begin\tVB.CommandButton cmdOK", "      End",
               "      Begin MSComctlLib.ImageList Images", "      End", "      Begin", "      End",
               "   End  ", "End", "Attribute VB_Name = \"frmMain\"", "Attribute VB_Exposed = False",
               "Private Sub cmdOK_Click()", "End Sub"})},
        {"header keys followed by blanks only begin the code",
         CrLf({"VERSION \t", "Attribute \t", "  Attribute   ", "Sub A()", "End Sub"})},
        {"a header key at the ten-byte edge",
         CrLf({"  ATTRIBUTE  VB_Name = 1", "Attribute x", "ObjectZZZZZ", "Sub A()"})},
        {"a file ending inside a Begin block", CrLf({"Begin VB.Form F", "  Begin VB.Timer t"})},
        {"comments, Rem, attributes and blanks",
         CrLf({"Sub A()", "' c _", "still the comment", "Rem r", "  REM", "rem:x", "Remark = 1",
               "\t", "Attribute A.VB_UserMemId = 0", "Attributes = 1", "End Sub"})},
        {"a continued last line keeps its \"_\"", "Sub A()\r\nIf x Then _  "},
        {"a last line that is only \"_\"", "Sub A()\r\nEnd Sub _\r\n_"},
        {"conditional compilation after a first line that is only \"_\"",
         CrLf({"Sub A()", "  _", "#End Sub", " _", " End Sub", "End Sub"})},
        {"a first line that is only \"_\", then Rem, a comment, \"#\"",
         CrLf({"Sub A()", "  _", "Rem x", "_", "' c", " _", "#x: End Sub", "End Sub"})},
        {"a name in Windows-1252 bytes", CrLf({"Sub Gr\xFC\xDF"
                                               "e()",
                                               "End Sub"})},
    };
    for (const auto& c : cases) {
        // The messages below name only a piece size or a line and place, so the trace tells which
        // text failed.
        SCOPED_TRACE(c.what);
        ExpectTheSameInPieces(c.text);
    }
}

TEST(StructureInPieces, GeneratedFilesGiveTheAnswersOfWholeLines) {
    // Lines made of the words and bytes the rules look at, in any order.
    const std::vector<std::string> words = {"Sub",       "Function",
                                            "Property",  "Get",
                                            "Let",       "Set",
                                            "Public",    "Private",
                                            "Friend",    "Static",
                                            "End",       "If",
                                            "Then",      "Else",
                                            "ElseIf",    "Select",
                                            "Case",      "For",
                                            "Next",      "Do",
                                            "Loop",      "While",
                                            "Wend",      "Rem",
                                            "Attribute", "x",
                                            "100",       "A$",
                                            "(",         ")",
                                            ",",         ":",
                                            ":=",        "'",
                                            "\"",        "\"a:b'c\"",
                                            " _",        "_",
                                            "#",         "Begin",
                                            "VERSION",   "Object=",
                                            "i,",        "L:",
                                            "\t",        "Begin VB.Label",
                                            "End Sub",   "End If",
                                            ".Next"};
    // The seed is fixed and mt19937 is fully specified, so each run draws the same numbers. One
    // more or one fewer call of pick changes everything generated after it.
    std::mt19937 random(20261225);
    // Gives 0 to n - 1, so n must not be zero. A plain remainder is used because the results of
    // the standard distributions differ between libraries.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int file = 0; file < 60; ++file) {
        std::vector<std::string> lines;
        // About half of the files start with a closed form header, so the random lines are met
        // both after a header and at the very start of a file.
        if (pick(2) == 0)
            lines = {"VERSION 5.00", "Begin VB.Form F", " Begin VB.Timer t", " End", "End"};
        // Draws 0 to 11 lines, so a file without a header can also be quite empty.
        for (std::size_t n = pick(12); n > 0; --n) {
            std::string line;
            // Draws 0 to 6 words, none giving an empty line. A blank comes before a word two times
            // in three, so "End" and "If" can meet as "End If" or run together as "EndIf".
            for (std::size_t k = pick(7); k > 0; --k)
                line += (pick(3) ? " " : "") + words[pick(words.size())];
            lines.push_back(line);
        }
        std::string text;
        for (const auto& line : lines) text += line + "\r\n";
        // A generated text stands in no table, so the trace prints all of it for a failure.
        SCOPED_TRACE(text);
        ExpectTheSameInPieces(text);
    }
}

// Feeds a physical line of size bytes made by byte(i), in pieces of piece.
void FeedLongLine(CodeStructureRule& rule, std::size_t size, std::size_t piece,
                  const std::function<char(std::size_t)>& byte) {
    // Holds one piece at a time, so the test itself never has the long line in memory. It is
    // overwritten on the next round, so the rule has to copy what it needs of a piece before
    // FeedPiece returns.
    std::string buffer;
    for (std::size_t at = 0; at < size; at += piece) {
        buffer.clear();
        for (std::size_t i = at; i < std::min(size, at + piece); ++i) buffer += byte(i);
        // The last piece is the one that reaches size: with size 10 and piece 4 the starts are 0,
        // 4 and 8, and 8 + 4 >= 10 ends the line. A size of 0 would feed nothing.
        rule.FeedPiece(buffer, at == 0, at + piece >= size);
    }
}

TEST(StructureInPieces, NothingGrowsWithTheLengthOfALineOrOfContinuedLines) {
    CodeStructureRule rule(testing::kAutoDecoding);
    rule.FeedPiece("Sub Go()", true, true);
    // Measured after one short line, so that the equalities below allow no growth at all from the
    // long input.
    const std::size_t kept = rule.KeptBytes();  // the room of short texts
    // A logical line of 200,000 continued physical lines, strings and all.
    for (int i = 0; i < 200000; ++i) rule.FeedPiece("  x = x + \"a:b\" + y _", true, true);
    // Has no trailing "_", so it closes the logical line. Without it the first long line below
    // would be taken as one more continuation.
    rule.FeedPiece("  + 1", true, true);
    EXPECT_EQ(rule.KeptBytes(), kept);
    // Physical lines of 8 MB in pieces of 64 KiB: a word, a string, a comment.
    constexpr std::size_t kLong = 8 << 20;
    constexpr std::size_t kPiece = 64 << 10;
    // The bytes are "x = " and then one endless word. The index into the literal is guarded by i <
    // 4.
    FeedLongLine(rule, kLong, kPiece, [](std::size_t i) { return i < 4 ? "x = "[i] : 'a'; });
    // Byte 4 opens a string that is never closed, so the rule is inside it for nearly all of the
    // line.
    FeedLongLine(rule, kLong, kPiece, [](std::size_t i) { return i == 4 ? '"' : 'b'; });
    FeedLongLine(rule, kLong, kPiece, [](std::size_t i) { return i == 0 ? '\'' : 'c'; });
    FeedLongLine(rule, kLong, kPiece, [](std::size_t) { return ' '; });
    EXPECT_EQ(rule.KeptBytes(), kept);
    rule.FeedPiece("End Sub", true, true);
    const CodeStructure structure = rule.Finish();
    // The whole continued run counts as one code line: Sub, the run, the two long code lines and
    // End Sub make 5.
    EXPECT_EQ(LineCounts(structure), "code 5 comment 1 blank 1");
    ASSERT_EQ(structure.procedures.size(), 1u);
    // Procedure positions count physical lines instead: 1 for Sub, 200,000 continued, 1 that ends
    // the run, 4 long ones and End Sub make 200,007.
    EXPECT_EQ(structure.procedures[0].last_line, 200007);
}

TEST(StructureInPieces, OnlyTheAnswersThemselvesAreKept) {
    // A procedure name and a control type of 1 MB: the answers hold them.
    constexpr std::size_t kLong = 1 << 20;
    CodeStructureRule rule(testing::kAutoDecoding);
    rule.FeedPiece("Begin VB.Form F", true, true);
    FeedLongLine(rule, kLong, 4096, [](std::size_t i) { return i < 6 ? "Begin "[i] : 'T'; });
    // The two End lines close the inner and the outer block, so that the Sub line is read as code
    // and not as part of the header.
    rule.FeedPiece("End", true, true);
    rule.FeedPiece("End", true, true);
    FeedLongLine(rule, kLong, 4096, [](std::size_t i) { return i < 4 ? "Sub "[i] : 'N'; });
    // The type has kLong - 6 bytes and the name kLong - 4, so both together are at least this
    // much. The upper limit leaves room for strings whose capacity has grown ahead of their
    // length.
    EXPECT_GE(rule.KeptBytes(), 2 * (kLong - 6));
    EXPECT_LE(rule.KeptBytes(), 4 * kLong);
    const CodeStructure structure = rule.Finish();
    // No End Sub was fed: Finish also reports a procedure still open at the end of the file.
    ASSERT_EQ(structure.procedures.size(), 1u);
    EXPECT_EQ(structure.procedures[0].name, std::string(kLong - 4, 'N'));
    // There were two Begin lines but there is one entry, as the outermost block, the form itself,
    // is not counted as a control.
    ASSERT_EQ(structure.control_types.size(), 1u);
    EXPECT_EQ(structure.control_types[0].type, std::string(kLong - 6, 'T'));
}

}  // namespace
}  // namespace larkspan::analysis

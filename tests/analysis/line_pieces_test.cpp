// A line in pieces is judged exactly as the same line whole: the facts of
// the line, every rule alone and the fused scan, with the pieces cut at
// every place (pieces of one byte) and at many others.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/line.h"
#include "analysis/member_scan.h"
#include "analysis/memory_lines.h"
#include "analysis/metric_table.h"
#include "analysis/routines.h"
#include "analysis/rule_runner.h"
#include "platform/text_reader.h"
#include "rule_test_support.h"
#include "support/temp_dir.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;

// A size of 1 cuts at every byte. The others lie at and next to 8, 16 and 32, so that a cut falls
// just before, on and just after such a boundary.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 31, 33};

// What the rules can ask of a complete line, as one text.
std::string Facts(const Line& line) {
    // The head texts are cut to kHeadSize, so only the bytes up to that limit are compared. The
    // size covers the rest of the line.
    std::string out = "size=" + std::to_string(line.Size());
    out += " head=" + std::string(line.Head().substr(0, Line::kHeadSize));
    out += " trimmed=" + std::string(line.TrimmedHead().substr(0, Line::kHeadSize));
    out += line.IsBlank() ? " blank" : "";
    out += line.IsComment() ? " comment" : "";
    // Each word position shows the number of its keyword and then "+" if text follows the word or
    // "." if not, which is the difference between "Enum " and "Enum".
    for (int i = 0; i < Line::kMaxWords; ++i) {
        out += " k" + std::to_string(static_cast<int>(line.KeywordAt(i)));
        out += line.TextFollowsWord(i) ? "+" : ".";
    }
    out += line.HasProcedureShape() ? " procedure" : "";
    out += line.HasPropertyShape(PropertyKind::kGet) ? " get" : "";
    out += line.HasPropertyShape(PropertyKind::kLet) ? " let" : "";
    return out;
}

// The facts of the line text, read in pieces of piece_size bytes.
std::string FactsInPieces(std::string_view text, std::size_t piece_size) {
    // The line break is added so that the text forms one complete line, even when it is empty.
    const std::string ended = std::string(text) + "\r\n";
    // The third argument is the piece size. The source is made from ended, which must live as long
    // as it is read.
    MemoryLines source(ended, false, piece_size);
    LineReader lines(source);
    std::string facts;
    // The first callback gets the pieces and ignores them; the second gets the line once it is
    // complete. If no line came, facts would stay empty and the comparison would fail.
    lines.Read([](const Line&, std::string_view, bool, bool) {},
               [&](const Line& line) { facts = Facts(line); });
    return facts;
}

// Lines whose words are hard to find across a cut: long runs of blanks between or before words,
// tabs, keywords inside longer words, lines that end right after a keyword, commas and quotes
// inside text, and blank or empty lines.
const std::string_view kLines[] = {
    "Dim a, b, c",
    "   Private Const A = 1, B = \"x, (y\", C = 3 ' d, e",
    "Public Declare Function GetTickCount Lib \"kernel32\" () As Long",
    "  Public Property Get Name() As String",
    "Private Property Let Name(ByVal v As String)",
    "Public                                          Enum     Colour",
    "Private\t\t   Sub\tGo(a, b)",
    "\tDim i As Long",
    "                                                            ' remark",
    "                                                                    ",
    "",
    "x = 1 ' see Property Get Name()",
    ")Sub (",
    "Functional Subroutine(x)Function Sub",
    "Dim Longerthaneightbytes, b",
    "Enum",
    "Enum ",
    "END",
    "Attribute VB_Name = \"clsParser\"",
    "Begin VB.Form frmMain   ",
    "    Object = \"{GUID}#2.0#0\"; \"MSCOMCTL.OCX\"",
    "Const Q = \"say \"\"x, y\"\"\", R = 1",
};

// The expected facts come from a Line made directly from the text, without the reader, so the test
// also compares the two ways to get a Line.
TEST(LineInPieces, HasTheFactsOfTheWholeLine) {
    for (std::string_view text : kLines) {
        const std::string whole = Facts(Line(text));
        for (std::size_t size : kPieceSizes)
            EXPECT_EQ(FactsInPieces(text, size), whole)
                << '"' << text << "\" in pieces of " << size;
    }
}

// Every metric of a scan, as text, so that two scans compare metric by
// metric.
std::vector<std::string> AllMetrics(const MemberMetrics& metrics) {
    // One entry for each metric in the order of the metric indexes. ExpectEachRuleAloneAgrees
    // relies on that when it picks an entry by index.
    std::vector<std::string> out;
    ForEachMetricIndex([&](auto index) {
        // A null field means that the scan didn't set this metric. It is shown as absent, so an
        // absent metric and a metric of 0 differ.
        const auto* field = FieldOf<index>(metrics);
        std::string shown = std::string(kMetric<index>.key) + "=";
        if (field == nullptr) {
            shown += "absent";
        } else if (const auto* error = std::get_if<Error>(field)) {
            // Errors compare by number; their texts are left out.
            shown += "error " + std::to_string(error->number());
        } else {
            using Value = MetricValue<index>;
            const Value& value = std::get<0>(*field);
            // The two list metrics are written out item by item, so that a wrong line range or
            // count within one procedure or type shows up and not just a wrong length.
            if constexpr (std::is_same_v<Value, std::vector<Procedure>>) {
                for (const Procedure& p : value)
                    shown += p.name + ":" + std::to_string(p.first_line) + "-" +
                             std::to_string(p.last_line) + "/" + std::to_string(p.code_lines) +
                             "/" + std::to_string(p.parameters) + "/" +
                             std::to_string(p.complexity) + " ";
            } else if constexpr (std::is_same_v<Value, std::vector<ControlTypeCount>>) {
                for (const ControlTypeCount& c : value)
                    shown += c.type + ":" + std::to_string(c.count) + " ";
            } else {
                // The other values go through the same Show as in the rule tests.
                shown += testing::Show(*field);
            }
        }
        out.push_back(shown);
    });
    return out;
}

// Each member is scanned as each of these kinds, also as one it isn't. A class read as a form may
// end in errors, and those must be the same in pieces too.
const MemberKind kKinds[] = {MemberKind::kForm, MemberKind::kClass, MemberKind::kModule,
                             MemberKind::kUserControl};

struct Member {
    const char* what;
    std::string text;
};

// Texts with a state that has to survive a cut: continued lines and remarks, several statements on
// one line, quoted text left open, names without quotes, and headers or attribute lines after
// which nothing follows.
const Member kMembers[] = {
    {"a form", CrLf({
                   "VERSION 5.00",
                   "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"",
                   "Begin VB.Form frmMainWithAlongName   ",
                   "   Begin VB.TextBox txtName",
                   "   End",
                   "   Begin VB.Menu mnuFile",
                   "   End",
                   "End",
                   "Attribute VB_Name = \"frmMainWithAlongName\"",
                   "Option Explicit",
                   "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
                   "Dim a, b, cccccccccccccccccccccc As String ' x, y",
                   "",
                   "                                                   ",
                   "' a remark",
                   "Private Sub Form_Load(ByVal a As Long, _",
                   "                     ByVal b As Long)",
                   "    If a Then b = 1: Call Go(\"x, _\")",
                   "End Sub",
               })},
    {"a class", CrLf({
                    "VERSION 1.0 CLASS",
                    "BEGIN",
                    "  MultiUse = -1  'True",
                    "END",
                    "Attribute VB_Name = \"clsOrderWithAVeryLongNameIndeed\"",
                    "Attribute VB_Exposed = False",
                    "Public Event Changed(ByVal what As String)",
                    "Private Type Pair: a As Long: End Type",
                    "Public                                        Enum Colour",
                    "    Red",
                    "End Enum",
                    "Public Property Get Name() As String",
                    "    Name = \"a \"\" quoted _",
                    "End Property",
                    "Public Property Let Name(ByVal v As String)",
                    "End Property",
                    "Rem a remark _",
                    "    that goes on",
                    "Friend Function Area(ByVal w As Double, ByVal h As Double) As Double",
                    "    Select Case w: Case 1: Area = h: Case Else: Area = 0: End Select",
                    "End Function",
                })},
    {"a module", CrLf({
                     "Attribute VB_Name = modUnquotedName   ",
                     "Public Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)",
                     "Global Const A = 1, B = \"(\", C = 2",
                     "Sub Main()",
                     "    Dim i As Long, j As Long",
                     "    For i = 1 To 10: j = j + i: Next",
                     "End Sub",
                 })},
    {"an unclosed name quote", CrLf({"Attribute VB_Name = \"open", "Dim a"})},
    {"a name without a quote or equals", "Attribute VB_Name   modX   \r\nDim a"},
    {"an attribute line only", "Attribute VB_Name = \"m\""},
    {"a header that never ends", CrLf({"VERSION 5.00", "Begin VB.Form f", "   Caption = 1"})},
};

// The seven members, four kinds and thirteen piece sizes make 364 comparisons.
TEST(LineInPieces, TheFusedScanGivesWhatItGivesWholeLines) {
    for (const Member& member : kMembers) {
        for (MemberKind kind : kKinds) {
            MemoryLines whole(member.text);
            // Computed once for a member and kind, then used for all piece sizes.
            const auto expected = AllMetrics(ScanLines(kind, whole));
            for (std::size_t size : kPieceSizes) {
                // A new source for each scan, so that each one starts at the first line.
                MemoryLines pieces(member.text, false, size);
                EXPECT_EQ(AllMetrics(ScanLines(kind, pieces)), expected)
                    << member.what << " as kind " << static_cast<int>(kind) << " in pieces of "
                    << size;
            }
        }
    }
}

// Each rule alone, as a separate routine runs it.
template <MemberKind kKind>
void ExpectEachRuleAloneAgrees(const Member& member, std::size_t size) {
    // The kind is a template parameter because the rule for a metric is chosen at compile time
    // from the kind and the index.
    ForEachMetricIndex([&](auto index) {
        // A metric that the kind doesn't have is left out, since no rule could be made for it.
        if constexpr (kMetric<index>.Has(kKind)) {
            // Each run makes its own source and rule, so nothing is carried over from the other
            // piece size.
            const auto run = [&](std::size_t piece_size) {
                MemoryLines lines(member.text, false, piece_size);
                auto rule = MakeRoutineRule<kKind, index>(false);
                MemberMetrics metrics;
                // An error is a result like any other: it is stored in the field, so both runs
                // must fail with the same number or both succeed.
                try {
                    SetField<index>(metrics, Outcome<MetricValue<index>>(
                                                 std::in_place_index<0>,
                                                 MetricValue<index>(RunRule(lines, rule))));
                } catch (const Error& error) {
                    SetField<index>(metrics, error);
                }
                // Only the entry for this metric is returned; the others were never set and read
                // absent.
                return AllMetrics(metrics)[index];
            };
            // The expected side runs the same code with kWholeLines as the size, so the two differ
            // in nothing but the cuts.
            EXPECT_EQ(run(size), run(MemoryLines::kWholeLines))
                << member.what << " in pieces of " << size;
        }
    });
}

TEST(LineInPieces, EachRuleAloneGivesWhatItGivesWholeLines) {
    for (const Member& member : kMembers)
        for (std::size_t size : kPieceSizes) {
            // The kinds are spelled out because a template argument can't come from a loop over
            // kKinds.
            ExpectEachRuleAloneAgrees<MemberKind::kForm>(member, size);
            ExpectEachRuleAloneAgrees<MemberKind::kClass>(member, size);
            ExpectEachRuleAloneAgrees<MemberKind::kModule>(member, size);
            ExpectEachRuleAloneAgrees<MemberKind::kUserControl>(member, size);
        }
}

// Lines of two reader buffers and a bit, read from a file: the one-read
// scan gives what the rules give the same text in memory, whole.
TEST(LineInPieces, LinesLongerThanTheReaderBufferAreScannedExactly) {
    // The lengths below are taken from the reader's own buffer size, so the test still crosses its
    // buffers if that size changes.
    constexpr std::size_t kBuffer = platform::TextReader::kDefaultBufferSize;
    // Longer than two buffers, so wherever the line starts, it can't fit in two reads.
    const std::string long_run(2 * kBuffer + 37, 'x');
    // Builds ", v0, v4, v8, v12" and so on: each name carries the length of the list before it, so
    // all names differ and a lost or doubled piece would change the count of variables.
    const std::string list = [] {
        std::string items;
        while (items.size() < 2 * kBuffer + 50) items += ", v" + std::to_string(items.size());
        return items;
    }();
    // Each long part sits where the scan needs something after it: the remark after the list, the
    // closing quote of the name, the underscore of the continued line. That line is 7 + (kBuffer -
    // 9) + 2 bytes, exactly kBuffer.
    const Member members[] = {
        {"a long declaration", CrLf({"Attribute VB_Name = \"m\"", "Dim a" + list + " ' c, d",
                                     "Public Sub Go()", "End Sub"})},
        {"a long quoted name",
         CrLf({"VERSION 1.0 CLASS", "BEGIN", "END", "Attribute VB_Name = \"" + long_run + "\"",
               "Public Property Get Name() As String", "End Property"})},
        {"a continuation across the buffer's end",
         CrLf({"Attribute VB_Name = \"m\"", "Sub Go(" + std::string(kBuffer - 9, 'a') + " _",
               "    )", "End Sub"})},
        {"a long component",
         CrLf({"VERSION 5.00", "Object = \"{G}#1.0#0\"; \"" + long_run + ".OCX\"",
               "Begin VB.Form " + long_run, "End", "Attribute VB_Name = \"f\""})},
        {"a long comment and blank", CrLf({"Attribute VB_Name = \"m\"", "'" + long_run,
                                           std::string(2 * kBuffer + 3, ' '), "Dim b"})},
    };
    larkspan::testing::TempDir dir;
    for (const Member& member : members) {
        // Every member overwrites the same file. The directory object stays alive outside the
        // loop, so the path is valid for all scans.
        const std::string path = dir.Write("m.txt", member.text);
        for (MemberKind kind : kKinds) {
            MemoryLines whole(member.text);
            // ScanMember reads the file through the buffered reader, ScanLines takes whole lines
            // from memory. Equal results show that the ends of the buffers leave no trace in any
            // metric.
            EXPECT_EQ(AllMetrics(ScanMember(kind, path)), AllMetrics(ScanLines(kind, whole)))
                << member.what << " as kind " << static_cast<int>(kind);
        }
    }
}

}  // namespace
}  // namespace larkspan::analysis

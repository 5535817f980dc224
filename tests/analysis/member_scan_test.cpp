// The fused scan gives exactly what the separate rules give, values and
// error numbers alike, for every member kind.
#include "analysis/member_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "analysis/routines.h"
#include "rule_test_support.h"
#include "support/temp_dir.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::Repeated;
using testing::Show;

// MemoryLines that fail with error 75 when asked for a line past a limit,
// as a file whose read fails midway.
class FailingLines {
  public:
    // A good_lines of 2 allows two reads and fails the third. With -1 the counter moves away from
    // zero, so the source does not fail and behaves like plain MemoryLines.
    FailingLines(std::string_view text, int good_lines) : lines_(text), left_(good_lines) {}
    // Answers from the text alone, without regard to the limit; the failure shows only when a line
    // is read.
    bool AtEnd() const { return lines_.AtEnd(); }
    platform::LinePiece ReadPiece() {
        // The comparison uses the value before the decrement, so a limit of 0 fails the very first
        // read.
        if (left_-- == 0) throw PlatformError(kPathFileAccessError);
        return lines_.ReadPiece();
    }
    bool Decoded() const { return false; }

  private:
    MemoryLines lines_;
    int left_;
};

using SourceFactory = std::function<FailingLines()>;

// Runs one rule over a source of its own and turns a thrown Error into an Outcome, so results and
// failures can be compared in the same way. The factory is needed because reading uses a source
// up, and each rule must start at the first line.
template <class Rule, class... Args>
Outcome<typename Rule::Result> RunAlone(const SourceFactory& make_source, Args... args) {
    FailingLines source = make_source();
    Rule rule(args...);
    try {
        // The index picks the first alternative by position, so the result lands there whatever
        // type the rule returns.
        return Outcome<typename Rule::Result>(std::in_place_index<0>, RunRule(source, rule));
    } catch (const Error& error) {
        // Only Error becomes an outcome. An exception of another type leaves the function and
        // fails the test.
        return error;
    }
}

// What the member's separate methods give: each rule alone on its own read.
std::vector<std::string> SeparateMetrics(MemberKind kind, const SourceFactory& make) {
    // These flags say which metrics the kind lacks. Such a metric is written as "absent" and its
    // rule is not run at all.
    const bool form = kind == MemberKind::kForm;
    const bool module = kind == MemberKind::kModule;
    // Goes only to the rules for lines and variables, which skip the header first. The other rules
    // are not told whether there is a designer header.
    const bool header = KindHasDesignerHeader(kind);
    // The order and labels must match those in Describe, because the two lists are compared
    // position by position. A new metric has to be added at the same place in both.
    std::vector<std::string> out = {
        "name=" + (form ? Show(RunAlone<FormNameRule>(make, false))
                        : Show(RunAlone<AttributeNameRule>(make, false))),
        "total=" + Show(RunAlone<TotalLinesRule>(make, header)),
        "comments=" + Show(RunAlone<CommentLinesRule>(make, header)),
        "blanks=" + Show(RunAlone<BlankLinesRule>(make, header)),
        "variables=" + Show(RunAlone<VariableDeclarationsRule>(make, header)),
        "public=" + Show(RunAlone<PublicProceduresRule>(make)),
        "private=" + Show(RunAlone<PrivateProceduresRule>(make)),
        "gets=" + (form || module
                       ? "absent"
                       : Show(RunAlone<PropertyProceduresRule>(make, PropertyKind::kGet))),
        "lets=" + (form || module
                       ? "absent"
                       : Show(RunAlone<PropertyProceduresRule>(make, PropertyKind::kLet))),
        "enums=" + Show(RunAlone<DeclarationRule>(make, DeclarationKind::kEnum)),
        "types=" +
            (module ? "absent" : Show(RunAlone<DeclarationRule>(make, DeclarationKind::kType))),
        "events=" + (form || module
                         ? "absent"
                         : Show(RunAlone<DeclarationRule>(make, DeclarationKind::kEvent))),
        "subs=" + Show(RunAlone<DeclaredProcedureRule>(make, DeclaredProcedureKind::kSub)),
        "functions=" +
            Show(RunAlone<DeclaredProcedureRule>(make, DeclaredProcedureKind::kFunction)),
        "controls=" + (form ? Show(RunAlone<ControlsRule>(make)) : "absent"),
        "menus=" + (form ? Show(RunAlone<MenusRule>(make)) : "absent"),
        "components=" + (form ? Show(RunAlone<FormObjectsRule>(make, false)) : "absent"),
    };
    return out;
}

// Puts the result of a scan into the same seventeen strings that SeparateMetrics builds. For a
// metric the kind does not have, Show must print "absent", the word written out there.
std::vector<std::string> Describe(const MemberMetrics& m) {
    return {
        "name=" + Show(m.declared_name),
        "total=" + Show(m.total_lines),
        "comments=" + Show(m.comment_lines),
        "blanks=" + Show(m.blank_lines),
        "variables=" + Show(m.variables),
        "public=" + Show(m.public_procedures),
        "private=" + Show(m.private_procedures),
        "gets=" + Show(m.property_gets),
        "lets=" + Show(m.property_lets),
        "enums=" + Show(m.enums),
        "types=" + Show(m.types),
        "events=" + Show(m.events),
        "subs=" + Show(m.declared_subs),
        "functions=" + Show(m.declared_functions),
        "controls=" + Show(m.controls),
        "menus=" + Show(m.menus),
        "components=" + Show(m.components),
    };
}

// Class and user control have the same set of metrics; form and module each lack some of them, and
// only the module has no designer header.
const MemberKind kKinds[] = {MemberKind::kForm, MemberKind::kClass, MemberKind::kModule,
                             MemberKind::kUserControl};

struct Text {
    const char* what;
    std::string text;
};

const Text kTexts[] = {
    {"a form", CrLf({
                   "VERSION 5.00",
                   "Object = \"{GUID}#2.0#0\"; \"MSCOMCTL.OCX\"",
                   "Begin VB.Form frmMain",
                   "   Begin VB.TextBox txtName",
                   "   End",
                   "   Begin VB.Menu mnuFile",
                   "   End",
                   "End",
                   "Attribute VB_Name = \"frmMain\"",
                   "Option Explicit",
                   "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
                   "Dim a, b",
                   "",
                   "' a remark",
                   "Private Sub Form_Load()",
                   "End Sub",
               })},
    {"a class", CrLf({
                    "VERSION 1.0 CLASS",
                    "BEGIN",
                    "  MultiUse = -1  'True",
                    "END",
                    "Attribute VB_Name = \"clsOrder\"",
                    "Option Explicit",
                    "Public Enum Status",
                    "    Open = 1",
                    "End Enum",
                    "Private Type Line",
                    "    Qty As Long",
                    "End Type",
                    "Public Event Changed()",
                    "Private m_Qty As Long",
                    "Public Property Get Qty() As Long",
                    "End Property",
                    "Public Property Let Qty(ByVal v As Long)",
                    "End Property",
                    "Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)",
                })},
    {"a module",
     "Attribute VB_Name = \"modMain\"\r\nPublic Const A = 1, B = 2\r\nSub Main()\r\nEnd Sub"},
    {"an empty file", ""},
    {"a header only",
     CrLf({"VERSION 5.00", "Begin VB.Form F", "End", "Attribute VB_Name = \"F\""})},
    {"no END line", CrLf({"Begin VB.Form F", "Sub Main()", "Enum E"})},
    {"an unclosed name quote", CrLf({"Attribute VB_Name = \"M", "Dim a"})},
    {"an overflowing Enum counter", "END\r\n" + Repeated("Enum E", 32768)},
    {"an overflowing controls counter", Repeated("Begin VB.Menu m", 32768)},
};

// Each of the nine texts is scanned as each of the four kinds, including kinds it does not fit. A
// module read as a form must give the same errors in both ways of scanning, not just the same
// counts.
TEST(FusedScan, EqualsTheSeparateRules) {
    for (const auto& t : kTexts) {
        for (auto kind : kKinds) {
            SCOPED_TRACE(std::string(t.what) + ", kind " + std::to_string(static_cast<int>(kind)));
            // Captures the row by reference, which is sound because the factory is used only
            // within this pass of the loop.
            const SourceFactory make = [&] { return FailingLines(t.text, -1); };
            FailingLines source = make();
            // The scan reads its source once for all metrics, while the other side starts a new
            // read for each rule. Any state that leaked from one rule to another in the shared
            // pass would show as a difference here.
            EXPECT_EQ(Describe(ScanLines(kind, source)), SeparateMetrics(kind, make));
        }
    }
}

// A rule that already has its result must keep it when a later read fails, and the others must
// report the error. The fused scan therefore cannot simply give one error to all metrics.
TEST(FusedScan, AReadErrorReachesOnlyTheRulesStillReading) {
    const std::string text = CrLf({"VERSION 5.00", "Begin VB.Form frmMain", "End",
                                   "Attribute VB_Name = \"frmMain\"", "Option Explicit", "x = 1"});
    // The text has six lines, so each limit fails before the end: at the first line, inside the
    // form block, at its End, at the first code line and at the last line.
    for (int good_lines : {0, 1, 2, 4, 5}) {
        for (auto kind : kKinds) {
            SCOPED_TRACE("lines read before the error: " + std::to_string(good_lines));
            const SourceFactory make = [&] { return FailingLines(text, good_lines); };
            FailingLines source = make();
            const auto fused = Describe(ScanLines(kind, source));
            EXPECT_EQ(fused, SeparateMetrics(kind, make));
            // Position 1 is the total in Describe. Counting lines needs the whole file, so this
            // metric is still reading at each of these limits, whatever the kind.
            EXPECT_EQ(fused[1], "total=error 75");
        }
    }
    // The form's name, found on line 2, survives a failure on line 3.
    FailingLines source(text, 2);
    EXPECT_EQ(Show(ScanLines(MemberKind::kForm, source).declared_name), "frmMain");
}

// The gets column also stands for the lets, and controls also for menus and components, since
// those come and go together. A form has types but no events, and a module has neither.
TEST(FusedScan, HoldsTheMetricsOfItsKindOnly) {
    struct Case {
        MemberKind kind;
        bool gets, types, events, controls;
    } cases[] = {
        {MemberKind::kForm, false, true, false, true},
        {MemberKind::kClass, true, true, true, false},
        {MemberKind::kModule, false, false, false, false},
        {MemberKind::kUserControl, true, true, true, false},
    };
    for (const auto& c : cases) {
        // This text has no END line, so a kind with a designer header gets errors for its line
        // metrics. That does not disturb the checks: has_value tells whether the kind has the
        // metric, not whether reading it succeeded.
        MemoryLines lines("x\r\n");
        const auto m = ScanLines(c.kind, lines);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.property_gets.has_value(), c.gets);
        EXPECT_EQ(m.property_lets.has_value(), c.gets);
        EXPECT_EQ(m.types.has_value(), c.types);
        EXPECT_EQ(m.events.has_value(), c.events);
        EXPECT_EQ(m.controls.has_value(), c.controls);
        EXPECT_EQ(m.menus.has_value(), c.controls);
        EXPECT_EQ(m.components.has_value(), c.controls);
    }
}

// ScanMember does not throw when the file cannot be opened. It returns a full set of metrics that
// each hold the error, so a caller learns of the failure only by looking at them.
TEST(ScanMember, AnOpenFailureIsEveryMetricsError) {
    larkspan::testing::TempDir dir;
    const std::string missing = dir.Path("frmGone.frm");
    for (auto kind : kKinds) {
        const auto fused = Describe(ScanMember(kind, missing));
        for (const auto& metric : fused) {
            // A metric the kind lacks stays absent after a failed open and does not turn into an
            // error.
            if (metric.ends_with("=absent")) continue;
            EXPECT_TRUE(metric.ends_with("=error 53")) << metric;
        }
        // An empty source that does not fail gives the usual pattern of absent metrics for this
        // kind. The loop below checks that the failed open left the same ones out, whatever the
        // values of the rest.
        FailingLines any("", -1);
        const auto shape = Describe(ScanLines(kind, any));
        for (std::size_t i = 0; i < fused.size(); ++i)
            EXPECT_EQ(fused[i].ends_with("=absent"), shape[i].ends_with("=absent")) << fused[i];
    }
    // The path names a directory, which exists but cannot be read as a file, so the error is 75
    // and not the 53 of a missing file.
    EXPECT_EQ(Show(ScanMember(MemberKind::kForm, dir.path().string()).total_lines), "error 75");
}

// The separate routines read the file on disk; the fused scan of the same
// file gives the same.
TEST(Routines, ReadTheFileAndAgreeWithTheFusedScan) {
    larkspan::testing::TempDir dir;
    const std::string form = dir.Write("Forms/frmMain.frm", kTexts[0].text);
    const std::string cls = dir.Write("clsOrder.cls", kTexts[1].text);
    const std::string module = dir.Write("modMain.bas", kTexts[2].text);
    // The class text serves for the control too, since both kinds skip a designer header and have
    // the same metrics.
    const std::string control = dir.Write("ctlDial.ctl", kTexts[1].text);
    for (auto [kind, path] :
         {std::pair{MemberKind::kForm, form}, std::pair{MemberKind::kClass, cls},
          std::pair{MemberKind::kModule, module}, std::pair{MemberKind::kUserControl, control}}) {
        // Compared as text, so an error in one result and a count in the other would differ as
        // well.
        EXPECT_EQ(Describe(ScanMember(kind, path)), Describe(ScanSeparately(kind, path)));
        EXPECT_EQ(ScanSeparately(kind, path).kind, kind);
    }
    const auto fm = ScanSeparately(MemberKind::kForm, form);
    // The seven lines run from Option Explicit to End Sub, with the empty line and the remark
    // included; the nine lines before them are header.
    EXPECT_EQ(Show(fm.total_lines), "7");
    // Comes from the Object line near the top of the form: the part after the semicolon, without
    // its quotes.
    EXPECT_EQ(Show(fm.components), "[MSCOMCTL.OCX]");
    EXPECT_EQ(Show(ScanSeparately(MemberKind::kClass, cls).events), "1");
    // The inner parentheses are needed: without them the macro would split its arguments at the
    // comma between the template arguments.
    EXPECT_EQ((RunMetric<MemberKind::kForm, RowOfKey("declared_name")>(form)), "frmMain");
    EXPECT_EQ((RunMetric<MemberKind::kClass, RowOfKey("declared_name")>(cls)), "clsOrder");
    // Both constants stand on one line, "Public Const A = 1, B = 2", so names are counted and not
    // lines.
    EXPECT_EQ((RunMetric<MemberKind::kModule, RowOfKey("variables")>(module)), 2);
}

// RunMetric throws the error itself, unlike ScanMember, which stores it in the metrics. A missing
// file fails on opening with kFileNotFound; an empty one opens and fails only at the first read,
// and only for a metric that needs a line.
TEST(Routines, ThrowThePlatformErrors) {
    larkspan::testing::TempDir dir;
    const std::string missing = dir.Path("gone.bas");
    const std::string empty = dir.Write("empty.bas", "");
    using larkspan::testing::ErrorNumberOf;
    // Being constexpr, these can be used as template arguments inside the lambdas below without
    // being captured.
    constexpr auto kModule = MemberKind::kModule;
    constexpr auto kForm = MemberKind::kForm;
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kModule, RowOfKey("total_lines")>(missing); }),
              kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kModule, RowOfKey("declared_subs")>(missing); }),
              kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kForm, RowOfKey("components")>(missing); }),
              kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kModule, RowOfKey("total_lines")>(empty); }),
              kInputPastEndOfFile);
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kModule, RowOfKey("variables")>(empty); }),
              kInputPastEndOfFile);
    EXPECT_EQ(ErrorNumberOf([&] { RunMetric<kModule, RowOfKey("declared_name")>(empty); }),
              kInputPastEndOfFile);
    // No error here: this metric and the enums below accept a file without lines. For controls the
    // answer is then -1, so a caller must not read a negative value as a failure.
    EXPECT_EQ((RunMetric<kForm, RowOfKey("controls")>(empty)), -1);
    EXPECT_EQ((RunMetric<kModule, RowOfKey("enums")>(empty)), 0);
    // The designer header is skipped only where the kind has one.
    const std::string code = dir.Write("code.bas", "END\r\nDim a\r\n");
    // For a module END is an ordinary line and counts, which makes two. For a class the same END
    // closes the header, and only "Dim a" is left.
    EXPECT_EQ((RunMetric<kModule, RowOfKey("total_lines")>(code)), 2);
    EXPECT_EQ((RunMetric<MemberKind::kClass, RowOfKey("total_lines")>(code)), 1);
}

}  // namespace
}  // namespace larkspan::analysis

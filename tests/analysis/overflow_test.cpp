// The 16-bit counters fail with error 6 at their 32768th count, whatever
// the result would be after adjustment; the 32-bit ones do not.
#include <gtest/gtest.h>

#include <functional>

#include "analysis/declaration_rules.h"
#include "analysis/form_rules.h"
#include "analysis/procedure_rules.h"
#include "rule_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::Repeated;
using testing::RunOnText;
using testing::Show;

// Puts counting rules of several classes through one table and checks where their 16-bit counters
// give out. Each row has a line that its rule counts once and a function that runs the rule and
// returns the shown result; the test repeats the line to just below and just past the limit. Two
// more tests show that uncounted lines do not use up the range and that the variable counter goes
// beyond it.
struct Case {
    const char* rule;
    std::string_view line;  // a line the rule counts
    // The rule is a template argument and some rules take a kind as well, so a function hides both
    // behind one signature.
    std::function<std::string(const std::string&)> run;
    int adjustment;  // what the rule adds to its count for its result
};

// A new row needs a line counted exactly once, or the boundary in the test shifts.
const Case kCases[] = {
    {"public procedures", "Sub A()",
     [](const std::string& t) { return Show(RunOnText<PublicProceduresRule>(t)); }, 0},
    {"private procedures", "Private Sub A()",
     [](const std::string& t) { return Show(RunOnText<PrivateProceduresRule>(t)); }, 0},
    {"property gets", "Property Get A()",
     [](const std::string& t) {
         return Show(RunOnText<PropertyProceduresRule>(t, PropertyKind::kGet));
     },
     0},
    {"property lets", "Property Let A(v)",
     [](const std::string& t) {
         return Show(RunOnText<PropertyProceduresRule>(t, PropertyKind::kLet));
     },
     0},
    {"enums", "Enum E",
     [](const std::string& t) {
         return Show(RunOnText<DeclarationRule>(t, DeclarationKind::kEnum));
     },
     0},
    {"types", "Type T",
     [](const std::string& t) {
         return Show(RunOnText<DeclarationRule>(t, DeclarationKind::kType));
     },
     0},
    {"events", "Event E()",
     [](const std::string& t) {
         return Show(RunOnText<DeclarationRule>(t, DeclarationKind::kEvent));
     },
     0},
    {"declared subs", "Declare Sub S Lib \"k\" ()",
     [](const std::string& t) {
         return Show(RunOnText<DeclaredProcedureRule>(t, DeclaredProcedureKind::kSub));
     },
     0},
    {"declared functions", "Declare Function F Lib \"k\" ()",
     [](const std::string& t) {
         return Show(RunOnText<DeclaredProcedureRule>(t, DeclaredProcedureKind::kFunction));
     },
     0},
    {"controls", "Begin VB.TextBox t",
     [](const std::string& t) { return Show(RunOnText<ControlsRule>(t)); }, -1},
    {"menus", "Begin VB.Menu m", [](const std::string& t) { return Show(RunOnText<MenusRule>(t)); },
     0},
};

TEST(SixteenBitCounters, FailAtTheir32768thCount) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.rule);
        // 32767 is the largest signed 16-bit value, so this count still fits. For controls the
        // expected text is 32766.
        EXPECT_EQ(c.run(Repeated(c.line, 32767)), std::to_string(32767 + c.adjustment));
        // The count itself fails, not the result: for controls 32768 - 1 would fit again, yet
        // error 6 is still expected.
        EXPECT_EQ(c.run(Repeated(c.line, 32768)), "error 6");
    }
}

TEST(SixteenBitCounters, LinesNotCountedDoNotOverflow) {
    // 40,000 lines, none counted by the Enum rule: no error.
    EXPECT_EQ(Show(RunOnText<DeclarationRule>(Repeated("End Enum", 40000), DeclarationKind::kEnum)),
              "0");
}

TEST(ThirtyTwoBitCounters, VariablesPastSixteenBits) {
    // Each line declares two variables, so 20000 lines give 40000. The number of lines alone would
    // stay below 32767 and prove nothing.
    EXPECT_EQ(Show(RunOnText<VariableDeclarationsRule>(Repeated("Dim a, b", 20000), false)),
              "40000");
}

}  // namespace
}  // namespace larkspan::analysis

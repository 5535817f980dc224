// The member-line rules on in-memory text.
#include "members/member_lines.h"

#include <gtest/gtest.h>

namespace larkspan::members {
namespace {

TEST(MemberLines, PrefixIsExactAndUntrimmed) {
    struct Case {
        std::string_view line;
        std::string_view prefix;
        bool member;
    };
    // The comparison starts at the first character and heeds letter case, so one leading blank or
    // tab is enough to rule a line out. Nothing is asked of what follows the prefix: no "=" is
    // needed.
    const Case cases[] = {
        {"Form=a.frm", "Form", true},
        {"Formula=a.frm", "Form", true},  // only the prefix is tested
        {"Form", "Form", true},
        {"For", "Form", false},  // shorter than the prefix
        {"form=a.frm", "Form", false},
        {"FORM=a.frm", "Form", false},
        {" Form=a.frm", "Form", false},
        {"\tForm=a.frm", "Form", false},
        {"", "Form", false},
        {"UserControl=u.ctl", "UserControl", true},
        {"Usercontrol=u.ctl", "UserControl", false},
        {"Class=c; c.cls", "Class", true},
        {"Module=m; m.bas", "Module", true},
        {"Object={831FDD16}#2.0#0; MSCOMCTL.OCX", "Form", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMemberLine(c.line, c.prefix), c.member) << c.line << " / " << c.prefix;
    }
}

TEST(MemberLines, NameIsTheTextAfterTheFirstEquals) {
    struct Case {
        std::string_view line;
        std::string_view text;
    };
    // Only the first "=" splits the line, so a file name may contain another: "Form=a=b.frm" gives
    // "a=b.frm". Blanks around the name are kept.
    const Case cases[] = {
        {"Form=Forms\\frmMain.frm", "Forms\\frmMain.frm"},
        {"Form=a=b.frm", "a=b.frm"},
        {"Form= a.frm  ", " a.frm  "},
        {"Form=", ""},
        {"Form a.frm", "Form a.frm"},  // no "=": the whole line
    };
    for (const auto& c : cases) EXPECT_EQ(TextAfterEquals(c.line), c.text) << c.line;
}

TEST(MemberLines, SemicolonRuleKeepsTheFileNameTrimmedOfSpaces) {
    struct Case {
        std::string_view text;
        std::string_view name;
    };
    // With a ";" the text after the first one is taken and spaces are cut at both ends, so
    // "clsOrder;   clsOrder.cls   " gives "clsOrder.cls". Nothing but spaces after it gives an
    // empty name, not an error. Without a ";" the text comes back as it is.
    const Case cases[] = {
        {"clsOrder; Classes\\clsOrder.cls", "Classes\\clsOrder.cls"},
        {"clsOrder;clsOrder.cls", "clsOrder.cls"},
        {"clsOrder;   clsOrder.cls   ", "clsOrder.cls"},
        {"clsOrder;\tclsOrder.cls\t", "\tclsOrder.cls\t"},  // tabs stay
        {"  clsOrder.cls  ", "  clsOrder.cls  "},           // no ";": untrimmed
        {"a; b; c.cls", "b; c.cls"},                        // the first ";" decides
        {"clsOrder;", ""},
        {"clsOrder;    ", ""},
        {";x.cls", "x.cls"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NameAfterSemicolon(c.text), c.name) << c.text;
}

TEST(MemberLines, KeysAreTheLetterEAndTheRunningNumber) {
    // The number is not padded, so keys do not sort as text in member order: "E10" comes before
    // "E2". The last case uses the largest signed 16-bit number.
    EXPECT_EQ(MemberKey(1), "E1");
    EXPECT_EQ(MemberKey(10), "E10");
    EXPECT_EQ(MemberKey(32767), "E32767");
}

}  // namespace
}  // namespace larkspan::members

// The control types of a designer description, per member and summed over
// a project.
#include "analysis/control_inventory.h"

#include <gtest/gtest.h>

#include "analysis/code_region.h"
#include "structure_test_support.h"

namespace larkspan::analysis {
namespace {

using testing::CrLf;
using testing::ShowControlTypes;
using testing::StructureOf;

// Checks the type taken from one line at a time, with spaces and tabs mixed. The name after the
// type doesn't matter, and a Begin with nothing or only blanks after it gives the empty text.
TEST(ControlInventory, TheTypeIsTheSecondRunOfNonBlanks) {
    const struct {
        const char* line;  // inside the form's block
        const char* type;
    } cases[] = {
        {"Begin VB.CommandButton cmdOK", "VB.CommandButton"},
        {"  Begin\tVB.Label \t lbl  ", "VB.Label"},
        {"Begin VB.Timer", "VB.Timer"},
        {"Begin", ""},
        {"Begin  \t ", ""},
        {"Begin MSComctlLib.ImageList ImageList1", "MSComctlLib.ImageList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new region for each case, so no open block carries over from the case before.
        CodeRegion region;
        std::size_t used = 0;
        region.StartLine();
        // The outer block has to be opened first: the same Begin line as the first one of a region
        // would be the form itself and not an inner control.
        region.Feed("Begin VB.Form F", used);
        region.EndLine();
        region.StartLine();
        region.Feed(c.line, used);
        // The kind of line is known when the line ends, and the type is asked for after that.
        EXPECT_EQ(region.EndLine(), CodeRegion::Place::kBeginInner);
        EXPECT_EQ(region.ControlType(), c.type);
    }
}

// One file and its expected types in the notation of ShowControlTypes: type and count, joined by
// commas, with a missing type shown as <empty>.
struct InventoryCase {
    const char* what;
    std::string text;
    const char* types;
};

// In the first case fraA and fraB give VB.Frame 2, cmdOK and cmdCancel VB.CommandButton 2, and the
// two menus VB.Menu 2. The form, the BeginProperty blocks and the Begin line inside the procedure
// add nothing. The order is that of the opening lines, so an outer frame comes before the button
// in it.
TEST(ControlInventory, TableOfFiles) {
    // In the case about decoding, the single byte F6 and the pair C3 B6 are the same letter in two
    // encodings. They count as one type, shown in UTF-8.
    const InventoryCase cases[] = {
        {"nested frames, property blocks and menus",
         CrLf({
             "VERSION 5.00",
             "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"",
             "Begin VB.Form frmMain",
             "   Caption = \"Main\"",
             "   BeginProperty Font",
             "      Name = \"Arial\"",
             "   EndProperty",
             "   Begin VB.Frame fraA",
             "      Begin VB.CommandButton cmdOK",
             "         Caption = \"OK\"",
             "      End",
             "      Begin VB.Frame fraB",
             "         Begin VB.CommandButton cmdCancel",
             "         End",
             "      End",
             "   End",
             "   Begin MSComctlLib.ListView lvw",
             "      BeginProperty ColumnHeaders {BDD1F052-858B-11D1-B16A-00C0F0283628}",
             "         NumItems = 1",
             "      EndProperty",
             "   End",
             "   Begin VB.Menu mnuFile",
             "      Caption = \"&File\"",
             "      Begin VB.Menu mnuOpen",
             "      End",
             "   End",
             "End",
             "Attribute VB_Name = \"frmMain\"",
             "Private Sub cmdOK_Click()",
             "   Begin VB.Label NotAControl",
             "End Sub",
         }),
         "VB.Frame 2, VB.CommandButton 2, MSComctlLib.ListView 1, VB.Menu 2"},
        {"a user control: the control itself is not one of them",
         CrLf({"VERSION 5.00", "Begin VB.UserControl ctlDial", "   Begin VB.Timer tmr", "   End",
               "End"}),
         "VB.Timer 1"},
        {"types compare exactly, letter case included",
         CrLf({"Begin VB.Form F", " Begin VB.Label a", " End", " Begin vb.label b", " End",
               " Begin VB.Label c", " End", "End"}),
         "VB.Label 2, vb.label 1"},
        {"a missing type is the empty text",
         CrLf({"Begin VB.Form F", "  Begin", "  End", "  BEGIN\tVB.Timer", "  End", "End"}),
         "<empty> 1, VB.Timer 1"},
        {"a file that ends inside a Begin block counts what it opened",
         CrLf({"Begin VB.Form F", "  Begin VB.Label a", "  End", "  Begin VB.Label b"}),
         "VB.Label 2"},
        {"each type is decoded on its own before it is compared",
         CrLf({"Begin VB.Form F", "  Begin Lib.Kn\xF6pf a", "  End", "  Begin Lib.Kn\xC3\xB6pf b",
               "  End", "End"}),
         "Lib.Kn\xC3\xB6pf 2"},
        {"a second outermost block is no control either",
         CrLf({"Begin VB.Form F", "End", "Begin VB.Form G", " Begin VB.Line l", " End", "End"}),
         "VB.Line 1"},
        {"a class has only its outer block", CrLf({"VERSION 1.0 CLASS", "BEGIN", "END"}), ""},
        {"an empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShowControlTypes(ControlTypeList(StructureOf(c.text))), c.types);
    }
}

// A type that is already in the total keeps its place and only its count grows; a new one goes to
// the end.
TEST(ControlInventory, ProjectTotalsKeepTheOrderOfFirstAppearance) {
    std::vector<ControlTypeCount> total;
    AddControlTypes(total, {{"VB.Label", 2}, {"VB.TextBox", 1}});
    AddControlTypes(total, {});
    // VB.Label grows from 2 to 5 but stays first, although VB.Timer comes before it in this list.
    AddControlTypes(total, {{"VB.Timer", 1}, {"VB.Label", 3}});
    EXPECT_EQ(ShowControlTypes(total), "VB.Label 5, VB.TextBox 1, VB.Timer 1");

    // 2147483647 is the largest 32-bit signed count, so adding 1 must raise the overflow error and
    // not wrap to a negative number.
    std::vector<ControlTypeCount> full{{"VB.Label", 2147483647}};
    try {
        AddControlTypes(full, {{"VB.Label", 1}});
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no overflow";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), kOverflow);
    }
}

}  // namespace
}  // namespace larkspan::analysis

// Loading the four collections from project files written in a temp folder.
#include "larkspan/collections.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "members/current_project.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::CurrentProjectScope;
using testing::ErrorNumberOf;
using testing::TempDir;
using Names = std::vector<std::string>;

// The name properties of a collection, in position order, checking on the
// way that position k and the key "Ek" give the same object.
template <class Collection, class Count, class Name>
Names NamesOf(const Collection& collection, Count count, Name name) {
    Names names;
    // Positions start at 1 and the count itself is the last valid one. The counting function comes
    // in as a member pointer, since each collection class names its own differently.
    for (std::int32_t k = 1; k <= (collection.*count)(); ++k) {
        auto by_position = collection.Item(k);
        EXPECT_EQ(by_position, collection.Item("E" + std::to_string(k)));
        // Keys ignore letter case, so "e1" has to find the same object as "E1".
        EXPECT_EQ(by_position, collection.Item("e" + std::to_string(k)));
        names.push_back(((*by_position).*name)());
    }
    return names;
}

// The order of the fields is relied on by the brace lists in LoadAll and in the table of cases.
// Lists left out at the end are empty, so {} expects no member of any kind.
struct Loaded {
    Names forms, classes, modules, controls;
};

// Builds each collection afresh as a temporary, which lives until the return statement is done.
// They take no path: the project file is the one set by the CurrentProjectScope in force, so a
// caller must hold one.
Loaded LoadAll() {
    return {
        NamesOf(FormCollection(), &FormCollection::CountForms, &ProjectForm::GetFormName),
        NamesOf(ClassCollection(), &ClassCollection::CountClasses, &ProjectClass::GetClassName),
        NamesOf(ModuleCollection(), &ModuleCollection::CountModules, &ProjectModule::GetModuleName),
        NamesOf(ControlCollection(), &ControlCollection::CountControls,
                &ProjectControl::GetControlName)};
}

struct LoadCase {
    const char* what;
    std::string project;
    Loaded expected;
};

TEST(Collections, LoadMemberLinesOfTheirOwnKind) {
    // Two rules are told apart here. Forms and controls keep what follows the first "=" untouched.
    // Classes and modules then also cut at the first ";" and trim spaces, but not tabs:
    // "Class=clsC;   Sub\clsC.cls   " gives "Sub\clsC.cls", while "Class=  clsE.cls  " has no ";"
    // and keeps its blanks. The literal "M\xC3\xB3" is split before "dulo" because d is a hex
    // digit and would be read as part of the escape.
    const LoadCase cases[] = {
        {"each kind in file order",
         CrLf({"Type=Exe", "Form=a.frm", "Class=c1; c1.cls", "Form=Forms\\b.frm",
               "Module=modM; Modules\\m.bas", "UserControl=u.ctl", "Class=c2; c2.cls"}),
         {{"a.frm", "Forms\\b.frm"}, {"c1.cls", "c2.cls"}, {"Modules\\m.bas"}, {"u.ctl"}}},
        {"settings, references and objects are skipped",
         CrLf({"Type=Exe",
               "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE",
               "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX",
               "Startup=\"Form1\"", "Name=\"P\"", "[MS Transaction Server]", "AutoRefresh=1"}),
         {}},
        {"the prefix is case-sensitive",
         CrLf({"form=a.frm", "FORM=b.frm", "class=c; c.cls", "CLASS=c; c.cls", "module=m; m.bas",
               "Usercontrol=u.ctl", "USERCONTROL=u.ctl"}),
         {}},
        {"a line beginning with blanks is not a member line",
         CrLf({" Form=a.frm", "\tForm=b.frm", "  Class=c; c.cls", " Module=m; m.bas",
               " UserControl=u.ctl"}),
         {}},
        {"only the prefix is tested",
         CrLf({"Formula=x.frm", "FormX", "Classic=a; b.cls", "Modules=z", "UserControls=q"}),
         {{"x.frm", "FormX"}, {"b.cls"}, {"z"}, {"q"}}},
        {"forms and user controls keep the text after the first = unchanged",
         CrLf({"Form=Forms\\a.frm  ", "Form= b.frm", "Form=c=d.frm", "Form=x; y.frm",
               "UserControl=ctl;x.ctl ", "Form="}),
         {{"Forms\\a.frm  ", " b.frm", "c=d.frm", "x; y.frm", ""}, {}, {}, {"ctl;x.ctl "}}},
        {"classes and modules keep the part after the first ; trimmed of spaces",
         CrLf({"Class=clsA; clsA.cls", "Class=clsB;clsB.cls", "Class=clsC;   Sub\\clsC.cls   ",
               "Class=clsD;\tclsD.cls\t", "Class=  clsE.cls  ", "Class=a; b; c.cls", "Class=clsF;",
               "Module=modA; modA.bas", "Module=  modB.bas "}),
         {{},
          {"clsA.cls", "clsB.cls", "Sub\\clsC.cls", "\tclsD.cls\t", "  clsE.cls  ", "b; c.cls", ""},
          {"modA.bas", "  modB.bas "},
          {}}},
        {"a line without = gives the whole line, ; rule included",
         CrLf({"Form", "Form a.frm", "UserControl u.ctl", "Class clsA; clsA.cls", "Module modA"}),
         {{"Form", "Form a.frm"}, {"clsA.cls"}, {"Module modA"}, {"UserControl u.ctl"}}},
        {"the same line twice gives two members",
         CrLf({"Form=a.frm", "Form=a.frm", "Class=c; c.cls", "Class=c; c.cls"}),
         {{"a.frm", "a.frm"}, {"c.cls", "c.cls"}, {}, {}}},
        {"an empty project file", "", {}},
        {"a last line without a line break",
         CrLf({"Type=Exe", "Form=a.frm"}, false),
         {{"a.frm"}, {}, {}, {}}},
        {"LF and CR line ends",
         "Form=a.frm\nForm=b.frm\rClass=c; c.cls\n",
         {{"a.frm", "b.frm"}, {"c.cls"}, {}, {}}},
        {"a Windows-1252 name is returned as UTF-8",
         CrLf({"Form=Formul\xE1rio.frm"}),
         {{"Formul\xC3\xA1rio.frm"}, {}, {}, {}}},
        {"a UTF-8 name stays as it is",
         CrLf({"Module=modA; M\xC3\xB3"
               "dulo.bas"}),
         {{},
          {},
          {"M\xC3\xB3"
           "dulo.bas"},
          {}}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The same file is overwritten for each case, and the scope ends with each pass, so no
        // case sees the project of the one before.
        CurrentProjectScope current(dir.Write("Project.vbp", c.project));
        Loaded got = LoadAll();
        // The kinds are compared one by one, so a failure shows which collection differs, and the
        // others are still checked.
        EXPECT_EQ(got.forms, c.expected.forms) << c.what;
        EXPECT_EQ(got.classes, c.expected.classes) << c.what;
        EXPECT_EQ(got.modules, c.expected.modules) << c.what;
        EXPECT_EQ(got.controls, c.expected.controls) << c.what;
    }
}

TEST(Collections, SameLineTwiceGivesTwoObjects) {
    TempDir dir;
    CurrentProjectScope current(dir.Write("P.vbp", CrLf({"Form=a.frm", "Form=a.frm"})));
    FormCollection forms;
    // Members are told apart by their place in the file, not by their text: the second line gets a
    // number and an object of its own.
    EXPECT_NE(forms.Item(1), forms.Item(2));
    EXPECT_EQ(forms.Item(1), forms.Item(1));  // never a copy
}

TEST(Collections, ItemErrors) {
    TempDir dir;
    CurrentProjectScope current(
        dir.Write("P.vbp", CrLf({"Form=a.frm", "Form=b.frm", "Module=m; m.bas"})));
    FormCollection forms;
    ClassCollection classes;  // no class lines
    ModuleCollection modules;
    ControlCollection controls;
    struct Case {
        const char* what;
        int error;
        // The lookup is wrapped up so that it runs inside ErrorNumberOf, which can then turn its
        // failure into a number.
        std::function<void()> call;
    };
    // The type of the argument decides the error: a position outside 1 to the count gives
    // kSubscriptOutOfRange, a key that names no member gives kInvalidProcedureCall, in an empty
    // collection too. With two forms, 3 is the first position past the end and "E3" the first key.
    // Keys are compared whole, so "E1 " with a blank is not "E1".
    const Case cases[] = {
        {"position 0", kSubscriptOutOfRange, [&] { forms.Item(0); }},
        {"position past the count", kSubscriptOutOfRange, [&] { forms.Item(3); }},
        {"negative position", kSubscriptOutOfRange, [&] { forms.Item(-1); }},
        {"key of no member", kInvalidProcedureCall, [&] { forms.Item("E3"); }},
        {"key E0", kInvalidProcedureCall, [&] { forms.Item("E0"); }},
        {"digits are a key, not a position", kInvalidProcedureCall, [&] { forms.Item("1"); }},
        {"key with a trailing space", kInvalidProcedureCall, [&] { forms.Item("E1 "); }},
        {"empty key", kInvalidProcedureCall, [&] { forms.Item(""); }},
        {"empty collection, position 1", kSubscriptOutOfRange, [&] { classes.Item(1); }},
        {"empty collection, key E1", kInvalidProcedureCall, [&] { classes.Item("E1"); }},
        {"modules, position 2", kSubscriptOutOfRange, [&] { modules.Item(2); }},
        {"controls, position 1", kSubscriptOutOfRange, [&] { controls.Item(1); }},
        {"controls, key e1", kInvalidProcedureCall, [&] { controls.Item("e1"); }},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), c.error) << c.what;
    EXPECT_EQ(forms.CountForms(), 2);
    EXPECT_EQ(classes.CountClasses(), 0);
    EXPECT_EQ(modules.CountModules(), 1);
    EXPECT_EQ(controls.CountControls(), 0);
    EXPECT_EQ(forms.Item("E2")->GetFormName(), "b.frm");  // failed lookups changed nothing
}

TEST(Collections, CreationFailsWhenTheProjectFileCannotBeRead) {
    TempDir dir;
    // Writing a file into it is what brings the folder into being; the last case then names the
    // folder itself as the project.
    dir.Write("folder/x.txt", "");
    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    // A missing folder on the way gives the same error as a missing file. An empty path and a path
    // that names a folder share the other one.
    const Case cases[] = {
        {"no project path on the thread", "", kPathFileAccessError},
        {"missing file", dir.Path("Missing.vbp"), kFileNotFound},
        {"missing folder", dir.Path("nowhere/P.vbp"), kFileNotFound},
        {"a folder", dir.Path("folder"), kPathFileAccessError},
    };
    for (const auto& c : cases) {
        CurrentProjectScope current(c.path);
        // The lambdas capture nothing: the constructor finds the path through the scope above. The
        // failure has to come from the creation itself, not from a later Item.
        EXPECT_EQ(ErrorNumberOf([] { FormCollection forms; }), c.error) << c.what;
        EXPECT_EQ(ErrorNumberOf([] { ClassCollection classes; }), c.error) << c.what;
        EXPECT_EQ(ErrorNumberOf([] { ModuleCollection modules; }), c.error) << c.what;
        EXPECT_EQ(ErrorNumberOf([] { ControlCollection controls; }), c.error) << c.what;
    }
}

TEST(Collections, ReadsTheProjectFileAtCreationOnly) {
    TempDir dir;
    auto path = dir.Write("P.vbp", CrLf({"Form=a.frm"}));
    CurrentProjectScope current(path);
    // This one has to be created before the file is rewritten, and stays in use afterwards.
    FormCollection before;
    dir.Write("P.vbp", CrLf({"Form=a.frm", "Form=b.frm"}));
    FormCollection after;
    // Had the collection gone back to the file for its count, this would be 2.
    EXPECT_EQ(before.CountForms(), 1);
    EXPECT_EQ(after.CountForms(), 2);
}

std::string RepeatedLines(std::string_view line, int count) {
    std::string text;
    // The 2 is for the "\r\n" of each line: "Form=f.frm" has 10 characters, so 32,767 lines take
    // 393,204 bytes in a single allocation. The count must not be negative, as the cast would turn
    // it into a huge size.
    text.reserve(static_cast<std::size_t>(count) * (line.size() + 2));
    for (int i = 0; i < count; ++i) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Positions in a member line are not 16-bit: a ";" or "=" far into a long
// line is found like any other.
TEST(Collections, LongMemberLines) {
    // 40,000 is beyond 32,767, the largest signed 16-bit number. Counted from 0, the ";" of the
    // Class line stands at 40,006 and the "=" of the Form line at 40,004. In the Module line the
    // ";" comes early and the part after it is long.
    const std::string long_name(40000, 'x');
    TempDir dir;
    CurrentProjectScope current(
        dir.Write("P.vbp", CrLf({"Class=" + long_name + "; c.cls", "Form" + long_name + "=f.frm",
                                 "Module=m; " + long_name})));
    ClassCollection classes;
    FormCollection forms;
    ModuleCollection modules;
    EXPECT_EQ(classes.Item(1)->GetClassName(), "c.cls");
    EXPECT_EQ(forms.Item(1)->GetFormName(), "f.frm");
    EXPECT_EQ(modules.Item(1)->GetModuleName(), long_name);
}

// The running number is 16-bit: 32,767 members of one kind load, the
// 32,768th member line fails the creation with error 6.
TEST(Collections, RunningNumberLimit) {
    TempDir dir;
    {
        // Both kinds sit at the limit in one file, 65,534 member lines together, so a number
        // shared between the kinds would overflow.
        CurrentProjectScope current(
            dir.Write("Full.vbp",
                      RepeatedLines("Form=f.frm", 32767) + RepeatedLines("Class=c; c.cls", 32767)));
        FormCollection forms;
        // ASSERT ends the test here on a wrong count, since the lookup of position 32,767 would
        // make no sense after it.
        ASSERT_EQ(forms.CountForms(), 32767);
        EXPECT_EQ(forms.Item(32767), forms.Item("E32767"));
        EXPECT_EQ(ClassCollection().CountClasses(), 32767);  // each kind numbers its own
        EXPECT_EQ(ModuleCollection().CountModules(), 0);
    }
    {
        // One line more than the limit is enough. The creation fails as a whole; it does not stop
        // quietly at 32,767 members.
        CurrentProjectScope current(dir.Write("Over.vbp", RepeatedLines("Form=f.frm", 32768)));
        EXPECT_EQ(ErrorNumberOf([] { FormCollection forms; }), kOverflow);
        // The same file still loads as classes: form lines are not numbered there and cannot
        // overflow the count.
        EXPECT_EQ(ClassCollection().CountClasses(), 0);
    }
    {
        // Modules and controls get files of their own, so that the limit is shown for each kind
        // and not just for forms.
        CurrentProjectScope current(
            dir.Write("OverModules.vbp", RepeatedLines("Module=m; m.bas", 32768)));
        EXPECT_EQ(ErrorNumberOf([] { ModuleCollection modules; }), kOverflow);
    }
    {
        CurrentProjectScope current(
            dir.Write("OverControls.vbp", RepeatedLines("UserControl=u.ctl", 32768)));
        EXPECT_EQ(ErrorNumberOf([] { ControlCollection controls; }), kOverflow);
    }
}

}  // namespace
}  // namespace larkspan

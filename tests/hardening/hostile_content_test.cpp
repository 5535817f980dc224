// Files whose content is hostile: NUL bytes and binary noise, a 100 MB
// line, more lines of one kind than a 16-bit counter holds, every byte
// value and invalid UTF-8. Each gives the right answer or a clear error,
// the same through the one-read scan and the separate methods, and leaves
// nothing open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "hardening_support.h"
#include "larkspan/code_page.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "larkspan/project.h"
#include "platform/text_decoding.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::Describe;
using testing::ErrorNumberOf;
using testing::OpenDescriptorCount;
using testing::TempDir;

// A project in dir whose only member is the given module file.
std::shared_ptr<ProjectModule> OnlyModule(ProjectBasics& project, const TempDir& dir,
                                          std::string_view module_text) {
    dir.Write("m.bas", module_text);
    project.SetProjectPath(dir.Write("P.vbp", CrLf({"Type=Exe", "Module=m; m.bas"})));
    return project.ProjectModules()->Item(1);
}

std::shared_ptr<ProjectClass> OnlyClass(ProjectBasics& project, const TempDir& dir,
                                        std::string_view class_text) {
    dir.Write("c.cls", class_text);
    project.SetProjectPath(dir.Write("P.vbp", CrLf({"Type=Exe", "Class=c; c.cls"})));
    return project.ProjectClasses()->Item(1);
}

std::shared_ptr<ProjectForm> OnlyForm(ProjectBasics& project, const TempDir& dir,
                                      std::string_view form_text) {
    dir.Write("f.frm", form_text);
    project.SetProjectPath(dir.Write("P.vbp", CrLf({"Type=Exe", "Form=f.frm"})));
    return project.ProjectForms()->Item(1);
}

// The separate methods of a module, in the order of Describe's fields.
std::string DescribeSeparately(const ProjectModule& m) {
    MemberMetrics metrics;
    metrics.kind = MemberKind::kModule;
    auto keep = [](auto call) -> Outcome<std::int32_t> {
        try {
            return static_cast<std::int32_t>(call());
        } catch (const Error& error) {
            return error;
        }
    };
    try {
        metrics.declared_name = m.GetVBModuleName();
    } catch (const Error& error) {
        metrics.declared_name = error;
    }
    metrics.total_lines = keep([&] { return m.GetTotalLinesInModule(); });
    metrics.comment_lines = keep([&] { return m.GetCommentedLines(); });
    metrics.blank_lines = keep([&] { return m.GetBlankLines(); });
    metrics.variables = keep([&] { return m.GetTotalVariableDeclarations(); });
    metrics.public_procedures = keep([&] { return m.GetTotalFunctions(); });
    metrics.private_procedures = keep([&] { return m.GetPrivateFunctions(); });
    metrics.enums = keep([&] { return m.GetTotalEnumDeclarations(); });
    metrics.declared_subs = keep([&] { return m.GetTotalSubDeclared(); });
    metrics.declared_functions = keep([&] { return m.GetTotalFunctionsDeclared(); });
    return Describe(metrics);
}

// --- NUL bytes and binary noise -------------------------------------------

// NUL is an ordinary character: a module with NUL bytes inside its words
// and comments counts exactly as the same module with "x" in their place.
TEST(BinaryContent, NulBytesCountLikeAnyOtherCharacter) {
    const std::string with_x =
        CrLf({"Attribute VB_Name = \"modx\"", "Option Explicitx", "' a commentxx", "Dim a, bx, c",
              "x", "Public Sub Go(x)", "End Sub", "Private Function F(x) As Long", "End Function"});
    std::string with_nul = with_x;
    for (char& c : with_nul)
        if (c == 'x') c = '\0';

    TempDir dir;
    ProjectBasics project;
    const int descriptors = OpenDescriptorCount();
    const auto expected = OnlyModule(project, dir, with_x)->ScanAll();
    const auto module = OnlyModule(project, dir, with_nul);
    const auto fused = module->ScanAll();
    EXPECT_EQ(std::get<std::string>(fused.declared_name), std::string("mod\0", 4));
    EXPECT_EQ(std::get<std::int32_t>(fused.total_lines), 8);
    EXPECT_EQ(std::get<std::int32_t>(fused.variables), 3);
    EXPECT_EQ(std::get<std::int32_t>(fused.public_procedures), 1);
    EXPECT_EQ(std::get<std::int32_t>(fused.private_procedures), 1);
    // Beyond the name, every metric as with "x".
    auto without_name = [](MemberMetrics m) {
        m.declared_name = std::string();
        return Describe(m);
    };
    EXPECT_EQ(without_name(fused), without_name(expected));
    EXPECT_EQ(DescribeSeparately(*module), Describe(fused));
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST(BinaryContent, NulBytesInTheProjectFile) {
    TempDir dir;
    const std::string nul(1, '\0');
    ProjectBasics project;
    project.SetProjectPath(dir.Write(
        "P.vbp",
        CrLf({"Type=Exe", "Title=\"A" + nul + "B\"", nul + nul + nul, "Form=f" + nul + ".frm",
              "MajorVer=3", "Reference=*\\G{x}#2.0#0#a" + nul + "b.tlb#OLE"})));
    EXPECT_EQ(project.GetProjectTitle(), "A" + nul + "B");
    EXPECT_EQ(project.GetMajorVersion(), 3);
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(project.ProjectForms()->Item(1)->GetFormName(), "f" + nul + ".frm");
    const auto references = project.GetProjectReferences();
    ASSERT_EQ(references.UpperBound(), 1);
    EXPECT_EQ(references.Items()[0], "a" + nul + "b.tlb");
}

// A megabyte of noise as every kind of member: the one-read scan and the
// separate methods agree, and every error is one a file's content can give.
TEST(BinaryContent, RandomBytesAsEveryKindOfMember) {
    std::mt19937 random(20240611);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    TempDir dir;
    dir.Write("noise.bin", noise);
    ProjectBasics project;
    project.SetProjectPath(
        dir.Write("P.vbp", CrLf({"Type=Exe", "Form=noise.bin", "Class=c; noise.bin",
                                 "Module=m; noise.bin", "UserControl=noise.bin"})));
    const int descriptors = OpenDescriptorCount();
    const auto module = project.ProjectModules()->Item(1);
    EXPECT_EQ(DescribeSeparately(*module), Describe(module->ScanAll()));
    for (const auto& metrics :
         {project.ProjectForms()->Item(1)->ScanAll(), project.ProjectClasses()->Item(1)->ScanAll(),
          module->ScanAll(), project.ProjectControls()->Item(1)->ScanAll()})
        for (int number : testing::ErrorNumbers(metrics))
            EXPECT_TRUE(number == 0 || number == kInvalidProcedureCall || number == kOverflow ||
                        number == kInputPastEndOfFile)
                << number;
    EXPECT_EQ(OpenDescriptorCount(), descriptors);

    // And as the project file itself.
    ProjectBasics noisy;
    noisy.SetProjectPath(dir.Path("noise.bin"));
    EXPECT_EQ(noisy.ProjectText().size() + 0, noise.size());
    EXPECT_NO_THROW(noisy.GetProjectObjects());
    EXPECT_NO_THROW(noisy.ProjectForms());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// --- One line of 100 MB ----------------------------------------------------

constexpr std::size_t kHugeLine = 100u << 20;

TEST(HugeLine, ProjectSettingAfterALineOf100MB) {
    TempDir dir;
    const std::string path = dir.Write(
        "P.vbp", "Type=Exe\r\nDescription=" + std::string(kHugeLine, 'x') +
                     "\r\nTitle=\"After\"\r\nForm=f.frm\r\nObject={X}#1.0#0;after.ocx\r\n");
    ProjectBasics project;
    project.SetProjectPath(path);
    EXPECT_EQ(project.GetProjectTitle(), "After");
    EXPECT_EQ(project.GetProjectDescription().size(), kHugeLine);
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(project.GetProjectObjects().Items()[0], "after.ocx");
}

TEST(HugeLine, MemberWithALineOf100MB) {
    TempDir dir;
    ProjectBasics project;
    const int descriptors = OpenDescriptorCount();
    const auto module = OnlyModule(project, dir,
                                   "Attribute VB_Name = \"m\"\r\n'" + std::string(kHugeLine, 'x') +
                                       "\r\nDim a\r\nPublic Sub Go()\r\nEnd Sub");
    const auto fused = module->ScanAll();
    EXPECT_EQ(Describe(fused),
              "name=m total=4 comments=1 blanks=0 variables=1 public=1 private=0 enums=0 "
              "dsubs=0 dfunctions=0 ");
    EXPECT_EQ(module->GetTotalLinesInModule(), 4);
    EXPECT_EQ(module->GetTotalFunctions(), 1);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST(HugeLine, WholeFileOneLineWithoutLineEnd) {
    TempDir dir;
    ProjectBasics project;
    const auto module = OnlyModule(project, dir, "Dim " + std::string(kHugeLine, 'a'));
    EXPECT_EQ(module->GetTotalLinesInModule(), 1);
    EXPECT_EQ(module->GetTotalVariableDeclarations(), 1);
    EXPECT_EQ(module->GetVBModuleName(), "Not Found");
}

// In a process whose address space may grow by 1 GiB only: 0 when the
// module's line metrics are exact (a line of 2 GiB is scanned in pieces),
// its declared name, a quoted text of 2 GiB, fails with 7 "Out of memory",
// and so does the one-read scan, as a whole; or the number of the first
// check that did not hold.
int LongLineUnderALimit(const ProjectModule& module) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) + (rlim_t{1} << 30);
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 100;
    if (module.GetTotalLinesInModule() != 2) return 101;
    if (module.GetTotalVariableDeclarations() != 1) return 102;
    if (module.GetCommentedLines() != 0 || module.GetBlankLines() != 0) return 103;
    if (ErrorNumberOf([&] { module.GetVBModuleName(); }) != kOutOfMemory) return 104;
    const MemberMetrics fused = module.ScanAll();
    const auto* error = std::get_if<Error>(&fused.total_lines);
    if (error == nullptr || error->number() != kOutOfMemory ||
        error->description() != "Out of memory")
        return 105;
    return 0;
}

// A member whose answer is larger than the memory the process may have
// fails with 7 instead of ending the process; what needs no more than the
// reader's buffer is still answered (checked in a child; not with a
// sanitizer's runtime, which reserves far more address space than the
// limit).
TEST(HugeLine, AnAnswerTooLargeForTheMemoryFailsWithOutOfMemory) {
#ifdef LARKSPAN_SANITIZED
    GTEST_SKIP() << "an address space limit does not go with a sanitizer's runtime";
#endif
    TempDir dir;
    ProjectBasics project;
    const auto module = OnlyModule(project, dir, "Dim a\r\nAttribute VB_Name = \"");
    std::filesystem::resize_file(dir.path() / "m.bas", std::uintmax_t{2} << 30);
    EXPECT_EXIT(std::_Exit(LongLineUnderALimit(*module)), ::testing::ExitedWithCode(0), "");
}

// --- Past the 16-bit counters ----------------------------------------------

std::string Repeated(std::string_view line, int times) {
    std::string text;
    text.reserve((line.size() + 2) * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) text.append(line).append("\r\n");
    return text;
}

// 40,000 class lines: the class collection fails with 6 and holds nothing;
// the other collections still load, and a later get tries again.
TEST(CounterLimits, FortyThousandMemberLinesOfOneKind) {
    TempDir dir;
    ProjectBasics project;
    project.SetProjectPath(
        dir.Write("P.vbp", "Type=Exe\r\nForm=f.frm\r\n" + Repeated("Class=c; c.cls", 40000)));
    const int descriptors = OpenDescriptorCount();
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectClasses(); }), kOverflow);
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectClasses(); }), kOverflow);
    EXPECT_EQ(ErrorNumberOf([&] { ClassCollection direct; }), kOverflow);
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(project.ProjectModules()->CountModules(), 0);

    // Refresh replaces the forms, then fails at the classes: the classes and
    // everything after them stay empty (a get creates them anew).
    const auto old_forms = project.ProjectForms();
    EXPECT_EQ(ErrorNumberOf([&] { project.Refresh(); }), kOverflow);
    EXPECT_NE(project.ProjectForms(), old_forms);
    EXPECT_EQ(project.ProjectForms()->CountForms(), 1);
    EXPECT_EQ(ErrorNumberOf([&] { project.ProjectClasses(); }), kOverflow);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST(CounterLimits, MemberLinesAtTheLimit) {
    TempDir dir;
    ProjectBasics project;
    project.SetProjectPath(dir.Write("P.vbp", Repeated("Module=m; m.bas", 32767)));
    auto modules = project.ProjectModules();
    EXPECT_EQ(modules->CountModules(), 32767);
    EXPECT_EQ(modules->Item("E32767"), modules->Item(32767));
    project.SetProjectPath(dir.Write("Q.vbp", Repeated("Module=m; m.bas", 32768)));
    EXPECT_EQ(ErrorNumberOf([&] { ModuleCollection direct; }), kOverflow);
}

struct CounterCase {
    const char* name;
    const char* line;  // repeated 40,000 times after a class header
};

const CounterCase kCounterCases[] = {
    {"Enums", "Public Enum E"},
    {"Types", "Type T"},
    {"Events", "Event Changed()"},
    {"DeclaredSubs", "Declare Sub S Lib \"k\" ()"},
    {"PublicProcedures", "Public Sub S()"},
    {"PropertyGets", "Property Get P() As Long"},
};

void PrintTo(const CounterCase& value, std::ostream* out) {
    *out << value.name;
}

class CounterOverflowTest : public ::testing::TestWithParam<CounterCase> {};

// Each 16-bit counter fails with 6 on 40,000 counted lines, the 32-bit
// line metrics still count them; the one-read scan says the same.
TEST_P(CounterOverflowTest, FailsWithOverflowLikeTheFusedScan) {
    TempDir dir;
    ProjectBasics project;
    const auto cls =
        OnlyClass(project, dir,
                  "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"c\"\r\n" +
                      Repeated(GetParam().line, 40000));
    const auto fused = cls->ScanAll();
    EXPECT_EQ(std::get<std::int32_t>(fused.total_lines), 40000);
    const std::string which = GetParam().name;
    const auto& outcome = which == "Enums"              ? fused.enums
                          : which == "Types"            ? *fused.types
                          : which == "Events"           ? *fused.events
                          : which == "DeclaredSubs"     ? fused.declared_subs
                          : which == "PublicProcedures" ? fused.public_procedures
                                                        : *fused.property_gets;
    EXPECT_EQ(testing::ErrorNumber(outcome), kOverflow) << Describe(fused);
    const int separate = ErrorNumberOf([&] {
        if (which == "Enums") cls->GetTotalEnumDeclarations();
        if (which == "Types") cls->GetTotalTypesDeclarations();
        if (which == "Events") cls->GetTotalEventsDefined();
        if (which == "DeclaredSubs") cls->GetTotalSubDeclared();
        if (which == "PublicProcedures") cls->GetTotalFunctions();
        if (which == "PropertyGets") cls->TotalGetProperties();
    });
    EXPECT_EQ(separate, kOverflow);
}

INSTANTIATE_TEST_SUITE_P(Hardening, CounterOverflowTest, ::testing::ValuesIn(kCounterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A form reports its Enum count as Long, but the counter under it is
// 16-bit: 40,000 Enum lines fail there too, as do 32,768 "Begin " lines.
TEST(CounterLimits, FormCountsWidenedToLongStillOverflow) {
    TempDir dir;
    ProjectBasics project;
    const auto form =
        OnlyForm(project, dir,
                 "VERSION 5.00\r\nBegin VB.Form f\r\n" + Repeated("Begin VB.Label l", 32767) +
                     "End\r\n" + Repeated("Enum E", 40000));
    EXPECT_EQ(ErrorNumberOf([&] { form->GetTotalEnumDeclarations(); }), kOverflow);
    EXPECT_EQ(ErrorNumberOf([&] { form->GetTotalControls(); }), kOverflow);
    const auto fused = form->ScanAll();
    EXPECT_EQ(testing::ErrorNumber(fused.enums), kOverflow);
    EXPECT_EQ(testing::ErrorNumber(fused.controls), kOverflow);
    EXPECT_EQ(std::get<std::int32_t>(fused.total_lines), 40000);
}

// --- Every byte value, invalid UTF-8 (code page "auto") --------------------

std::string TitleOf(const TempDir& dir, std::string_view bytes) {
    ProjectBasics project;
    project.SetProjectPath(
        dir.Write("T.vbp", "Type=Exe\r\nTitle=\"" + std::string(bytes) + "\"\r\n"));
    return project.GetProjectTitle();
}

// A lone byte: ASCII as it is, 0x80..0xFF (never UTF-8 alone) as Windows-1252.
TEST(AutoCodePage, EveryLoneByteValue) {
    TempDir dir;
    for (int b = 1; b < 256; ++b) {
        if (b == '\r' || b == '\n' || b == '"') continue;
        const std::string byte(1, static_cast<char>(b));
        const std::string title = TitleOf(dir, byte);
        EXPECT_TRUE(platform::IsValidUtf8(title)) << b;
        if (b < 0x80)
            EXPECT_EQ(title, byte) << b;
        else
            EXPECT_EQ(title, platform::DecodeWindows1252(byte)) << b;
    }
    // A few of the table by hand: the euro sign, an undefined byte kept as
    // its code point, the last C1 slot, no-break space, y with diaeresis.
    EXPECT_EQ(TitleOf(dir, "\x80"), "\u20AC");
    EXPECT_EQ(TitleOf(dir, "\x81"), "\u0081");
    EXPECT_EQ(TitleOf(dir, "\x9F"), "\u0178");
    EXPECT_EQ(TitleOf(dir, "\xA0"), "\u00A0");
    EXPECT_EQ(TitleOf(dir, "\xFF"), "\u00FF");
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

const TextCase kTextCases[] = {
    {"ValidTwoByteUtf8",
     "Gr\xC3\xB6\xC3\x9F"
     "e",
     "Gr\u00F6\u00DF"
     "e"},
    {"ValidThreeByteUtf8", "\xE6\x97\xA5\xE6\x9C\xAC", "\u65E5\u672C"},
    {"ValidFourByteUtf8", "\xF0\x9F\x98\x80", "\U0001F600"},
    {"OverlongSlash", "a\xC0\xAF", "a\u00C0\u00AF"},
    {"Surrogate", "\xED\xA0\x80", "\u00ED\u00A0\u20AC"},
    {"PastU10FFFF", "\xF4\x90\x80\x80", "\u00F4\u0090\u20AC\u20AC"},
    {"CutShort", "\xE6\x97", "\u00E6\u2014"},
    {"LoneContinuation", "\xBF", "\u00BF"},
    {"Windows1252Quotes", "\x93hi\x94", "\u201Chi\u201D"},
};

void PrintTo(const TextCase& value, std::ostream* out) {
    *out << value.name;
}

class AutoTextTest : public ::testing::TestWithParam<TextCase> {};

// Settings, declared names, component names and member names all decode
// their bytes alike.
TEST_P(AutoTextTest, EveryReturnedTextDecodesAlike) {
    const auto& c = GetParam();
    TempDir dir;
    EXPECT_EQ(TitleOf(dir, c.bytes), c.expected);

    // Names reach the file system as UTF-8: the file carries the decoded name.
    dir.Write(c.expected + ".cls",
              "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"" + c.bytes + "\"\r\n");
    dir.Write("f.frm", "VERSION 5.00\r\nObject = \"{X}#1.0#0\"; \"" + c.bytes +
                           "\"\r\nBegin VB.Form " + c.bytes + "\r\nEnd\r\n");
    ProjectBasics project;
    project.SetProjectPath(dir.Write("P.vbp", CrLf({"Type=Exe", "Class=c; " + c.bytes + ".cls",
                                                    "Form=f.frm", "Object={X}#1.0#0;" + c.bytes})));
    auto cls = project.ProjectClasses()->Item(1);
    EXPECT_EQ(cls->GetClassName(), c.expected + ".cls");
    EXPECT_EQ(cls->GetVBClassName(), c.expected);
    auto form = project.ProjectForms()->Item(1);
    EXPECT_EQ(form->GetVBFformName(), c.expected);
    ASSERT_EQ(form->GetObjectsOfForm().UpperBound(), 1);
    EXPECT_EQ(form->GetObjectsOfForm().Items()[0], c.expected);
    EXPECT_EQ(project.GetProjectObjects().Items()[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Hardening, AutoTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte value in every position of a line: a module of 256 lines, the
// n-th holding bytes n..n+255. Nothing crashes, the one-read scan equals the
// separate methods, the name is valid UTF-8.
TEST(AutoCodePage, EveryByteValueInAMember) {
    std::string text = "Attribute VB_Name = \"";
    for (int b = 0x80; b < 0x100; ++b) text += static_cast<char>(b);
    text += "\"\r\n";
    for (int n = 0; n < 256; ++n) {
        text += "Dim v" + std::to_string(n) + " ";
        for (int k = 0; k < 256; ++k) text += static_cast<char>((n + k) & 0xFF);
        text += "\r\n";
    }
    TempDir dir;
    ProjectBasics project;
    const auto module = OnlyModule(project, dir, text);
    const auto fused = module->ScanAll();
    EXPECT_EQ(DescribeSeparately(*module), Describe(fused));
    EXPECT_TRUE(platform::IsValidUtf8(std::get<std::string>(fused.declared_name)));
}

// Regression for a reported fault: with the explicit code page "UTF-8",
// sequences that are no UTF-8 (F5 and up, past U+10FFFF) came back as they
// were, so a returned text was no valid UTF-8.
TEST(ExplicitCodePage, Utf8CodePageNeverReturnsInvalidUtf8) {
    struct AutoAgain {
        ~AutoAgain() { SetCodePage("auto"); }
    } restore;
    TempDir dir;
    SetCodePage("UTF-8");
    std::string title;
    EXPECT_NO_THROW(title = TitleOf(dir,
                                    "A\xF5\xBC\x93\x9E"
                                    "B\xF4\x90\x80\x80"));
    EXPECT_TRUE(platform::IsValidUtf8(title)) << title;
    EXPECT_TRUE(title.starts_with("A") && title.find('B') != std::string::npos) << title;
}

std::string AsItIs(std::string_view text) {
    return std::string(text);
}

// ASCII text as UTF-16 in little-endian order, after its byte order mark.
std::string Utf16LittleEndianWithMark(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out.append({c, '\0'});
    return out;
}

struct DecodedMemberCase {
    const char* name;
    const char* code_page;
    std::string (*encode)(std::string_view);  // the project's and the module's text to bytes
    std::string module_text;
    const char* described;  // the module's metrics, as Describe gives them
};

const DecodedMemberCase kDecodedMemberCases[] = {
    {"LastLetterWithoutLineEnd1258", "1258", AsItIs, "Attribute VB_Name = \"M\"\r\nDim x\r\nA",
     "name=M total=2 comments=0 blanks=0 variables=1 public=0 private=0 enums=0 dsubs=0 "
     "dfunctions=0 "},
    {"OnlyLetterWithoutLineEnd1258", "1258", AsItIs, "Attribute VB_Name = \"M\"\r\nA",
     "name=M total=1 comments=0 blanks=0 variables=0 public=0 private=0 enums=0 dsubs=0 "
     "dfunctions=0 "},
    {"LastLetterWithoutLineEnd1255", "1255", AsItIs, "Attribute VB_Name = \"M\"\r\n\xE0",
     "name=M total=1 comments=0 blanks=0 variables=0 public=0 private=0 enums=0 dsubs=0 "
     "dfunctions=0 "},
    {"Utf16LittleEndianWithItsMark", "UTF-16LE", Utf16LittleEndianWithMark,
     "Attribute VB_Name = \"M\"\r\nDim x\r\n",
     "name=M total=1 comments=0 blanks=0 variables=1 public=0 private=0 enums=0 dsubs=0 "
     "dfunctions=0 "},
};

void PrintTo(const DecodedMemberCase& value, std::ostream* out) {
    *out << value.name;
}

class DecodedMemberTest : public ::testing::TestWithParam<DecodedMemberCase> {};

// An explicit code page loses no character at the end of a member and skips
// its own byte order mark: the one-read scan and the separate methods agree.
TEST_P(DecodedMemberTest, CountsEveryDecodedCharacter) {
    struct AutoAgain {
        ~AutoAgain() { SetCodePage("auto"); }
    } restore;
    const auto& c = GetParam();
    SetCodePage(c.code_page);
    TempDir dir;
    dir.Write("m.bas", c.encode(c.module_text));
    ProjectBasics project;
    project.SetProjectPath(dir.Write("P.vbp", c.encode(CrLf({"Type=Exe", "Module=M; m.bas"}))));
    ASSERT_EQ(project.ProjectModules()->CountModules(), 1);
    const auto module = project.ProjectModules()->Item(1);
    EXPECT_EQ(Describe(module->ScanAll()), c.described);
    EXPECT_EQ(DescribeSeparately(*module), c.described);
}

INSTANTIATE_TEST_SUITE_P(Hardening, DecodedMemberTest, ::testing::ValuesIn(kDecodedMemberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The last setting of a project file without a line end keeps its last
// letter in a code page that holds letters back.
TEST(ExplicitCodePage, LastSettingWithoutLineEndKeepsItsLastLetter) {
    struct AutoAgain {
        ~AutoAgain() { SetCodePage("auto"); }
    } restore;
    TempDir dir;
    for (const char* code_page : {"1258", "1255", "1252"}) {
        SCOPED_TRACE(code_page);
        SetCodePage(code_page);
        ProjectBasics project;
        project.SetProjectPath(dir.Write("P.vbp", "Type=Exe\r\nName=ProjectA"));
        EXPECT_EQ(project.GetProjectName(), "ProjectA");
    }
}

}  // namespace
}  // namespace larkspan

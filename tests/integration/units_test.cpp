// Small pieces of the report library.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/csv_report.h"
#include "cli/listed_files.h"
#include "cli/project_sources.h"
#include "cli/text_report.h"

namespace larkspan::cli {
namespace {

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"forms\\frmMain.frm", "forms\\frmMain.frm"},
        {"a;b", "a;b"},
        {" spaced ", " spaced "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
    };
    for (const auto& [field, expected] : cases) EXPECT_EQ(CsvField(field), expected) << field;
}

// Enough paths that the table grows many times; paths that differ in one
// byte, in length only, or are empty are told apart.
TEST(ListedFiles, CountsEachPathOnceThenAsSharedAcrossGrowth) {
    std::vector<std::string> paths = {"", "/", "/a", "/a/", "/b", "/a/b.frm", "/a/b.frn"};
    for (int i = 0; i < 5000; ++i) paths.push_back("/tree/Proj" + std::to_string(i) + "/m.bas");
    ListedFiles listed;
    for (const std::string& path : paths) {
        EXPECT_FALSE(listed.Contains(path)) << path;
        EXPECT_EQ(listed.Add(path), ListedFiles::kFirstTime) << path;
    }
    for (const std::string& path : paths) EXPECT_EQ(listed.Add(path), ListedFiles::kSecondTime);
    for (const std::string& path : paths) EXPECT_EQ(listed.Add(path), ListedFiles::kMoreTimes);
    EXPECT_EQ(listed.size(), paths.size());
    for (const std::string& path : paths) EXPECT_TRUE(listed.Contains(path)) << path;
    EXPECT_FALSE(listed.Contains("/tree/Proj5000/m.bas"));
    EXPECT_FALSE(listed.Contains("/a/b.fr"));
}

// Files of two directory arguments: each below its own prefixes, each
// argument's files in byte order of their relative paths.
TEST(MemberFileList, GivesEachFileItsArgumentsPrefixesInOrder) {
    MemberFileList first;
    first.Add("b/Two.cls", MemberKind::kClass);
    first.Add("a/One.frm", MemberKind::kForm);
    first.Sort();
    MemberFileList second;
    second.Add("Three.bas", MemberKind::kModule);
    MemberFileList all;
    all.Append("shown/", "/disk/", std::move(first));
    all.Append("other/", "/else/", std::move(second));
    ASSERT_EQ(all.size(), 3u);
    const std::tuple<std::string, std::string, MemberKind> expected[] = {
        {"shown/a/One.frm", "/disk/a/One.frm", MemberKind::kForm},
        {"shown/b/Two.cls", "/disk/b/Two.cls", MemberKind::kClass},
        {"other/Three.bas", "/else/Three.bas", MemberKind::kModule},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MemberFileSource file = all[i];
        EXPECT_EQ(file.path, std::get<0>(expected[i]));
        EXPECT_EQ(file.found_at, std::get<1>(expected[i]));
        EXPECT_EQ(file.kind, std::get<2>(expected[i]));
    }
}

TEST(ErrorLine, NumberTextAndPlace) {
    EXPECT_EQ(ErrorLine(PlatformError(53), "forms\\frmX.frm"),
              "error 53: File not found (forms\\frmX.frm)");
    EXPECT_EQ(ErrorLine(ProjectPathNotSet(), ""), "error -223: Project Path Not Set");
}

TEST(Printable, ControlCharactersFromFilesNeverReachTheTerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text\n", "plain text\n"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 letters stay
        {"a\x1B]0;title\x07"
         "b",
         "a?]0;title?b"},  // ESC, BEL
        {"tab\there\rcr", "tab here?cr"},
        {"del\x7F", "del?"},
        {"csi\xC2\x9B"
         "31m",
         "csi?31m"},                       // C1 CSI in UTF-8
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // not a control
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << text;
}

TEST(TextTable, AlignsByCharactersNotBytes) {
    TextTable table({false, true});
    table.AddRow({"Name", "Lines"});
    table.AddRow({"caf\xC3\xA9", "7"});  // four characters, five bytes
    table.AddRow({"x", "1234567"});
    std::ostringstream out;
    table.Print(out, "  ");
    EXPECT_EQ(out.str(),
              "  Name    Lines\n"
              "  caf\xC3\xA9        7\n"
              "  x     1234567\n");
}

}  // namespace
}  // namespace larkspan::cli

// Small pieces of the report library.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/csv_report.h"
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

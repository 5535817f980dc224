// Columns of text on a terminal and the progress line built from them.
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include "cli/progress_bar.h"

namespace larkspan::cli {
namespace {

TEST(TerminalText, ColumnsAsTerminalsDrawThem) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"App.vbp", 7},
        {"caf\xC3\xA9", 4},                 // é: one column
        {"cafe\xCC\x81", 4},                // e and a combining acute accent
        {"\xE3\x83\x97\xE3\x83\xAD", 4},    // two katakana, two columns each
        {"\xE4\xB8\xAD\xE6\x96\x87/a", 6},  // two CJK ideographs
        {"\xEF\xBC\xA1", 2},                // full-width A
        {"\xF0\x9F\x93\x81", 2},            // an emoji (file folder)
        {"\xFF\xFE", 2},                    // bytes of no UTF-8 sequence: one each
    };
    for (const auto& [text, columns] : cases) EXPECT_EQ(DisplayWidth(text), columns) << text;
}

TEST(TerminalText, TailThatFitsKeepsTheEnd) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::string tail;
    };
    const Case cases[] = {
        {"legacy/App.vbp", 14, "legacy/App.vbp"},
        {"legacy/App.vbp", 13, "...cy/App.vbp"},
        {"legacy/App.vbp", 4, "...p"},
        {"legacy/App.vbp", 3, ""},
        // A wide character that does not fit whole is left out.
        {"\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB8/a", 7, "...\xE3\x82\xB8/a"},
        {"\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB8/a", 6, ".../a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TailThatFits(c.text, c.columns), c.tail) << c.text << " in " << c.columns;
        EXPECT_LE(DisplayWidth(TailThatFits(c.text, c.columns)), c.columns);
    }
}

TEST(ProgressLine, FitsShortOfTheLastColumn) {
    const std::string path = "legacy/src/\x1B[31mInventory.vbp";  // an escape in a file name
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""},
        {2, ""},  // not even the counts fit
        {6, "3/12"},
        {20, "3/12 ...ventory.vbp"},
        {33, "[##------] 3/12 ...Inventory.vbp"},
        {60, "[###-----------] 3/12 legacy/src/?[31mInventory.vbp"},
    };
    for (const auto& [width, line] : cases)
        EXPECT_EQ(ProgressBar::Line(3, 12, path, width), line) << width;
    EXPECT_EQ(ProgressBar::Line(12, 12, "x.vbp", 200), "[########################] 12/12 x.vbp");
}

}  // namespace
}  // namespace larkspan::cli

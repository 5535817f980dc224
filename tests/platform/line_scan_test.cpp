#include "platform/line_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspan::platform {
namespace {

// Line ends at every offset around the 16-byte steps of the fast search.
TEST(FindLineEnd, FindsTheFirstLineEndAtEveryOffset) {
    for (std::size_t size = 0; size <= 40; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            for (char end : {'\r', '\n'}) {
                std::string text(size, '\t');  // tabs are below CR and LF, not line ends
                if (at < size) text[at] = end;
                if (at + 1 < size) text[at + 1] = end == '\r' ? '\n' : '\r';
                EXPECT_EQ(FindLineEnd(text.data(), text.size()), at) << size << ' ' << at;
            }
        }
    }
}

TEST(CountLineEnds, CountsCrLfOnceAcrossPieces) {
    const struct {
        const char* first;
        const char* second;
        std::size_t count;
    } cases[] = {
        {"a\r\nb\r\n", "", 2}, {"a\r", "\nb", 1},  {"a\r", "\r\n", 2},
        {"\n\n", "\r\r", 4},   {"a\rb\nc", "", 2}, {"", "x\r\n", 1},
    };
    for (const auto& c : cases) {
        bool pending_cr = false;
        std::size_t count = CountLineEnds(c.first, std::strlen(c.first), pending_cr);
        count += CountLineEnds(c.second, std::strlen(c.second), pending_cr);
        EXPECT_EQ(count, c.count) << c.first << '|' << c.second;
    }
}

}  // namespace
}  // namespace larkspan::platform

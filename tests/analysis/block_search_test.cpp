// The searches that test sixteen bytes at a time, against the byte-by-byte
// answer: texts shorter than a block (tested as one copied block), texts
// of whole blocks, and texts whose last bytes are tested in the block that
// ends with them, from every start.
#include <gtest/gtest.h>

#include <string>

#include "analysis/code_text.h"
#include "analysis/text_ops.h"

namespace larkspan::analysis {
namespace {

// The first index at or after at whose byte is one of stops.
std::size_t FirstOf(const std::string& text, std::size_t at, std::string_view stops) {
    for (; at < text.size(); ++at)
        if (stops.find(text[at]) != std::string_view::npos) return at;
    return text.size();
}

TEST(BlockSearch, FindsTheFirstStopFromEveryStartInTextsOfEverySize) {
    constexpr std::string_view kStops = "\"':";
    for (std::size_t size = 0; size <= 49; ++size) {
        for (std::size_t stop = 0; stop <= size; ++stop) {
            // A stop at one place (or none), a byte that is no stop but
            // differs from one by a bit elsewhere.
            std::string text(size, ';');
            if (stop < size) text[stop] = kStops[stop % kStops.size()];
            for (std::size_t at = 0; at <= size; ++at) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << " stop " << stop << " at " << at);
                EXPECT_EQ((FindAnyByte<'"', '\'', ':'>(text, at)), FirstOf(text, at, kStops));
            }
        }
    }
}

TEST(BlockSearch, SkipsBlanksAndWordsFromEveryStart) {
    for (std::size_t size = 0; size <= 49; ++size) {
        for (std::size_t end = 0; end <= size; ++end) {
            // Blanks (spaces and tabs) then a non-blank; word bytes then a dot.
            std::string blanks(size, ' ');
            std::string word(size, 'a');
            for (std::size_t i = 0; i < end; i += 3) blanks[i] = '\t';
            for (std::size_t i = 0; i < end; i += 4) word[i] = static_cast<char>(0xE9);
            if (end < size) {
                blanks[end] = 'x';
                word[end] = '.';
            }
            for (std::size_t at = 0; at <= end; ++at) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << " end " << end << " at " << at);
                EXPECT_EQ(SkipBlanks(blanks, at), end);
                EXPECT_EQ(WordEnd(word, at), end);
            }
        }
    }
}

}  // namespace
}  // namespace larkspan::analysis

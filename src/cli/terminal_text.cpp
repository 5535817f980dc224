/*
 * Turns UTF-8 text into terminal columns and cuts it to a given number of them. One walk,
 * ForEachCharacter, splits text into characters and looks up their widths in two sorted tables;
 * measuring and cutting both go through it, so they agree on where a character starts and how wide
 * it is. The two cutting functions measure first and list the characters only when text is too
 * wide. Nothing here keeps state between calls.
 */
#include "cli/terminal_text.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text_decoding.h"

namespace larkspan::cli {
namespace {

// Both ends belong to the range. InRanges searches by halves, so a table has to stay in ascending
// order without overlaps when a range is added.
struct Range {
    char32_t first;
    char32_t last;
};

// Marks drawn over the character before them.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},   {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

// East Asian wide and full-width blocks, and the emoji drawn two columns wide.
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},
    {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},
    {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274E},
    {0x2753, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF},
    {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t code_point) {
    // The first range that starts after code_point; only the one before it can hold code_point.
    // For 0x0301 that is 0x0300 to 0x036F, a hit; for 0x0400 it is the same range, whose last is
    // too low. A code_point below the whole table has no range to step back to.
    const auto* after = std::upper_bound(std::begin(ranges), std::end(ranges), code_point,
                                         [](char32_t c, const Range& r) { return c < r.first; });
    return after != std::begin(ranges) && code_point <= std::prev(after)->last;
}

// length must be what Utf8SequenceLength gave for the same i: the bytes are read without a check
// here.
char32_t DecodeSequence(std::string_view bytes, std::size_t i, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    if (length == 1) return byte(0);
    // The lead byte of two, three or four bytes keeps its low five, four or three bits, a later
    // byte six. E2 80 A6 gives 0x2, then 0x80, then 0x2026.
    char32_t value = byte(0) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(k) & 0x3Fu);
    return value;
}

// Calls visit(offset, columns) for each character of text in order.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            // ASCII takes one column: no range of other widths starts below 0x80.
            static_assert(kZeroWidth[0].first >= 0x80 && kDoubleWidth[0].first >= 0x80);
            visit(i, std::size_t{1});
            ++i;
            continue;
        }
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        // A stray byte still moves i on by one, so the loop ends on any input.
        if (length == 0) {
            visit(i, std::size_t{1});
            ++i;
        } else {
            visit(i, CodePointColumns(DecodeSequence(text, i, length)));
            i += length;
        }
    }
}

// The columns of each character of text, with where it starts.
struct Character {
    std::size_t offset;
    std::size_t columns;
};
std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    ForEachCharacter(text, [&](std::size_t offset, std::size_t columns) {
        characters.push_back({offset, columns});
    });
    return characters;
}

}  // namespace

std::size_t CodePointColumns(char32_t code_point) {
    if (InRanges(kZeroWidth, code_point)) return 0;
    return InRanges(kDoubleWidth, code_point) ? 2 : 1;
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t columns = 0;
    ForEachCharacter(text, [&](std::size_t, std::size_t width) { columns += width; });
    return columns;
}

std::string TailThatFits(std::string_view text, std::size_t columns) {
    if (DisplayWidth(text) <= columns) return std::string(text);
    constexpr std::string_view kCut = "...";
    // With three columns or fewer the dots would leave no room for text, so the result is empty.
    // "abcdef" in 5 columns spends 3 on the dots, takes f and e, and gives "...ef".
    if (columns <= kCut.size()) return {};
    const std::vector<Character> characters = Characters(text);
    std::size_t used = kCut.size();
    std::size_t start = text.size();
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (used + it->columns > columns) break;
        used += it->columns;
        start = it->offset;
    }
    return std::string(kCut) + std::string(text.substr(start));
}

std::string MiddleThatFits(std::string_view text, std::size_t columns) {
    if (DisplayWidth(text) <= columns) return std::string(text);
    constexpr std::string_view kCut = "\u2026";
    if (columns < 1) return {};
    const std::vector<Character> characters = Characters(text);
    // One column goes to the ellipsis. With columns 16, room is 15: the end may take 15 - 7 = 8
    // and the start what the end left, at least 7.
    const std::size_t room = columns - 1;
    // The end first, up to half the room rounded up, then the start.
    std::size_t tail_used = 0;
    std::size_t tail_start = text.size();
    std::size_t tail_first = characters.size();  // the first character of the end
    for (std::size_t i = characters.size(); i-- > 0;) {
        if (tail_used + characters[i].columns > room - room / 2) break;
        tail_used += characters[i].columns;
        tail_start = characters[i].offset;
        tail_first = i;
    }
    std::size_t head_used = 0;
    std::size_t head_end = 0;
    // Stopping at tail_first keeps a character out of both halves. A two-column character that did
    // not fit in the end leaves its odd column to the start.
    for (std::size_t i = 0; i < tail_first; ++i) {
        if (head_used + characters[i].columns > room - tail_used) break;
        head_used += characters[i].columns;
        head_end = i + 1 < characters.size() ? characters[i + 1].offset : text.size();
    }
    return std::string(text.substr(0, head_end)) + std::string(kCut) +
           std::string(text.substr(tail_start));
}

std::size_t TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace larkspan::cli

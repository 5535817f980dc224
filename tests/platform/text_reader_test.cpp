#include "platform/text_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "support/descriptors.h"
#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

using larkspan::testing::ErrorNumberOf;
using larkspan::testing::OpenDescriptorCount;
using larkspan::testing::TempDir;

struct Lines {
    std::vector<std::string> lines;
    std::int64_t final_line_number;
};

Lines ReadLines(const std::string& path) {
    TextReader reader(path);
    Lines result;
    while (!reader.AtEnd()) result.lines.emplace_back(reader.ReadLine());
    result.final_line_number = reader.LineNumber();
    return result;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::int64_t line_number;
};

TEST(TextReader, SplitsEveryKindOfLineEnd) {
    const SplitCase cases[] = {
        {"crlf with final break", "a\r\nb\r\n", {"a", "b"}, 3},
        {"crlf without final break", "a\r\nb", {"a", "b"}, 2},
        {"lone lf", "a\nb\n", {"a", "b"}, 3},
        {"lone cr", "a\rb\r", {"a", "b"}, 3},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}, 4},
        {"empty lines", "\r\n\r\n", {"", ""}, 3},
        {"byte order mark skipped", "\xEF\xBB\xBFVERSION 5.00\r\n", {"VERSION 5.00"}, 2},
        {"cr lf counted once", "x\r\n", {"x"}, 2},
    };
    TempDir dir;
    for (const auto& c : cases) {
        auto got = ReadLines(dir.Write("f.txt", c.bytes));
        EXPECT_EQ(got.lines, c.lines) << c.name;
        EXPECT_EQ(got.final_line_number, c.line_number) << c.name;
    }
}

TEST(TextReader, CrLfSplitAcrossBufferRefillsIsOneLineEnd) {
    TempDir dir;
    // Lines long enough that CR and LF fall on both sides of a refill.
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        std::string line(static_cast<std::size_t>(37 + i % 101), static_cast<char>('a' + i % 26));
        expected.push_back(line);
        bytes += line + "\r\n";
    }
    auto got = ReadLines(dir.Write("long.txt", bytes));
    EXPECT_EQ(got.lines, expected);
    EXPECT_EQ(got.final_line_number, 3001);
}

TEST(TextReader, LineLongerThanTheBufferIsWhole) {
    TempDir dir;
    std::string huge(1 << 20, 'x');
    auto got = ReadLines(dir.Write("huge.txt", huge + "\r\nend"));
    ASSERT_EQ(got.lines.size(), 2u);
    EXPECT_EQ(got.lines[0], huge);
    EXPECT_EQ(got.lines[1], "end");
}

// The lines of a file read in pieces through a buffer of the given size,
// each line's pieces joined; every piece but a line's last is marked more,
// and none of those is empty.
Lines ReadPieces(const std::string& path, std::size_t buffer_size) {
    TextReader reader(path, buffer_size);
    Lines result;
    bool starts = true;
    while (!reader.AtEnd()) {
        const LinePiece piece = reader.ReadPiece();
        if (starts) result.lines.emplace_back();
        result.lines.back() += piece.text;
        EXPECT_TRUE(!piece.more || !piece.text.empty());
        EXPECT_LE(piece.text.size(), buffer_size);
        starts = !piece.more;
    }
    EXPECT_TRUE(starts) << "the file ended inside a line";
    result.final_line_number = reader.LineNumber();
    return result;
}

// Every line end at every place relative to a buffer's end, in plain and
// decoded streams: the pieces make the lines the whole-line reader gives.
TEST(TextReader, PiecesOfABufferMakeTheSameLines) {
    std::string bytes = "\xEF\xBB\xBF";
    for (int i = 0; i < 60; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26));
        bytes += (i % 4 == 0) ? "\r\n" : (i % 4 == 1) ? "\r" : (i % 4 == 2) ? "\n" : "\xE9\r\n";
    }
    bytes += "last";
    TempDir dir;
    const auto path = dir.Write("f.txt", bytes);
    for (const char* code_page : {"auto", "1252"}) {
        SetCodePage(code_page);
        const Lines whole = ReadLines(path);
        for (std::size_t size : {4, 5, 6, 7, 8, 11, 16, 64}) {
            const Lines pieces = ReadPieces(path, size);
            EXPECT_EQ(pieces.lines, whole.lines) << code_page << ", buffer " << size;
            EXPECT_EQ(pieces.final_line_number, whole.final_line_number) << code_page;
        }
    }
    SetCodePage("auto");
}

// The lines of a text as a plain walk over its bytes splits them.
std::vector<std::string> SplitPlainly(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Line ends at every place of the 64-byte blocks the reader looks at, and
// lines that reach one, two or three blocks on, with each kind of line end
// (a CR LF split by a block's end, lone CRs before an LF-led line, empty
// lines in runs), through buffers of many sizes: the lines a plain walk
// gives.
TEST(TextReader, LineEndsAtEveryPlaceOfTheBlocksLookedAtAreFound) {
    std::string bytes;
    for (int i = 0; i < 900; ++i) {
        const auto size = static_cast<std::size_t>((i * 37) % 150 < 20 ? 0 : (i * 7) % 200);
        bytes += std::string(size, static_cast<char>('a' + i % 26));
        bytes += (i % 5 == 0)   ? "\r\n"
                 : (i % 5 == 1) ? "\r"
                 : (i % 5 == 2) ? "\n"
                 : (i % 5 == 3) ? "\n\r\n"
                                : "\r\r";
    }
    bytes += "the end without a line end";
    const std::vector<std::string> expected = SplitPlainly(bytes);
    TempDir dir;
    const auto path = dir.Write("blocks.txt", bytes);
    EXPECT_EQ(ReadLines(path).lines, expected);
    for (std::size_t size : {63, 64, 65, 127, 128, 129, 200, 1000, 4096}) {
        TextReader reader(path, size);
        std::vector<std::string> lines;
        while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
        EXPECT_EQ(lines, expected) << "buffer " << size;
        EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(expected.size())) << size;
    }
}

// ReadLine still gives a line longer than the buffer whole.
TEST(TextReader, ReadLineJoinsTheLinesLongerThanTheBuffer) {
    TempDir dir;
    const auto path = dir.Write("f.txt", "first line\r\nsecond, longer line\rx");
    TextReader reader(path, 4);
    EXPECT_EQ(reader.ReadLine(), "first line");
    EXPECT_EQ(reader.ReadLine(), "second, longer line");
    EXPECT_EQ(reader.ReadLine(), "x");
    EXPECT_EQ(reader.LineNumber(), 3);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReader, ReadAllAndSkipAllCountLineEnds) {
    TempDir dir;
    auto path = dir.Write("f.txt", "one\r\ntwo\rthree\nfour");
    {
        TextReader reader(path);
        reader.ReadLine();
        EXPECT_EQ(reader.ReadAll(), "two\rthree\nfour");
        EXPECT_EQ(reader.LineNumber(), 4);
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(ErrorNumberOf([&] { reader.ReadAll(); }), kInputPastEndOfFile);
    }
    {
        TextReader reader(path);
        reader.SkipAll();
        EXPECT_EQ(reader.LineNumber(), 4);
        EXPECT_EQ(ErrorNumberOf([&] { reader.SkipAll(); }), kInputPastEndOfFile);
    }
}

TEST(TextReader, ReadingPastTheEndFails) {
    TempDir dir;
    TextReader empty(dir.Write("empty.txt", ""));
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(ErrorNumberOf([&] { empty.ReadLine(); }), kInputPastEndOfFile);
    EXPECT_EQ(ErrorNumberOf([&] { empty.ReadAll(); }), kInputPastEndOfFile);
    EXPECT_EQ(ErrorNumberOf([&] { ReadWholeFile(dir.Path("empty.txt")); }), kInputPastEndOfFile);
}

TEST(TextReader, OpenFailuresHaveThePlatformNumbers) {
    TempDir dir;
    dir.Write("file.txt", "x");
    mkfifo(dir.Path("fifo").c_str(), 0600);
    symlink("loop2", dir.Path("loop1").c_str());
    symlink("loop1", dir.Path("loop2").c_str());
    const struct {
        std::string path;
        int number;
    } cases[] = {
        {dir.Path("missing.txt"), kFileNotFound},
        {dir.Path("no/such/folder.txt"), kFileNotFound},
        {dir.Path("file.txt/below"), kFileNotFound},
        {"", kPathFileAccessError},
        {dir.path().string(), kPathFileAccessError},
        {dir.Path("fifo"), kPathFileAccessError},
        {"/dev/zero", kPathFileAccessError},
        {dir.Path("loop1"), kPathFileAccessError},
        {dir.Path(std::string(10000, 'n')), kPathFileAccessError},
    };
    const int before = OpenDescriptorCount();
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorNumberOf([&] { TextReader reader(c.path); }), c.number)
            << c.path.substr(0, 80);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(TextReader, ErrorsCarryThePlatformSourceAndText) {
    try {
        TextReader reader("/no/such/file.vbp");
        FAIL() << "opened a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.source(), "Larkspan");
        EXPECT_EQ(e.description(), "File not found");
    }
}

TEST(TextReader, ClosesTheFileOnEveryPath) {
    TempDir dir;
    auto path = dir.Write("f.txt", "a\r\nb\r\n");
    const int before = OpenDescriptorCount();
    {
        TextReader reader(path);
        reader.ReadLine();
    }
    {
        TextReader reader(path);
        reader.Close();
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(TextReader, TwoReadersMayHoldOneFile) {
    TempDir dir;
    auto path = dir.Write("f.txt", "a\r\nb\r\n");
    TextReader first(path);
    TextReader second(path);
    EXPECT_EQ(first.ReadLine(), "a");
    EXPECT_EQ(second.ReadLine(), "a");
    EXPECT_EQ(first.ReadLine(), "b");
}

// A thread's readers share spare buffers: a buffer given back by one
// reader must never be one that another reader still reads from.
TEST(TextReader, ReadersOfOneThreadEachKeepTheirOwnBuffer) {
    TempDir dir;
    constexpr int kLines = 20000;  // more than one buffer of each file
    auto line_of = [](char name, int i) { return std::string(1, name) + std::to_string(i); };
    std::map<char, std::string> paths;
    for (char name : std::string("abcde")) {
        std::string text;
        for (int i = 0; i < kLines; ++i) text += line_of(name, i) + "\r\n";
        paths[name] = dir.Write(std::string(1, name) + ".txt", text);
    }
    struct Open {
        std::unique_ptr<TextReader> reader;
        int next = 0;
    };
    std::map<char, Open> open;
    auto read_some = [&] {
        for (auto& [name, file] : open)
            for (int i = 0; i < 900 && file.next < kLines; ++i, ++file.next)
                ASSERT_EQ(file.reader->ReadPiece().text, line_of(name, file.next)) << name;
    };
    // "+x" opens x, "-x" closes it; every open reader reads on after each step.
    for (const std::string step : {"+a", "+b", "-a", "+c", "+a", "-b", "-c", "+d", "+e", "+b", "-a",
                                   "-d", "+c", "-e", "-b", "-c"}) {
        const char name = step[1];
        if (step[0] == '+')
            open[name] = Open{std::make_unique<TextReader>(paths[name]), 0};
        else
            open.erase(name);
        read_some();
    }
    TextReader last(paths['e']);
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(last.ReadPiece().text, line_of('e', i));
    EXPECT_TRUE(last.AtEnd());
}

TEST(TextReader, ExplicitCodePageDecodesTheStream) {
    TempDir dir;
    // "Größe" in Windows-1252 and a Shift-JIS line whose second byte is a
    // backslash, which only a stream decode keeps inside its character.
    auto path = dir.Write("f.txt",
                          "Gr\xF6\xDF"
                          "e\r\n\x95\x5C\r\n");
    SetCodePage("932");
    std::vector<std::string> lines;
    {
        TextReader reader(path);
        EXPECT_TRUE(reader.Decoded());
        while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
    }
    SetCodePage("1252");
    std::string first_in_1252;
    {
        TextReader reader(path);
        first_in_1252 = std::string(reader.ReadLine());
    }
    SetCodePage("auto");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "\xE8\xA1\xA8");  // U+8868
    EXPECT_EQ(first_in_1252,
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(ErrorNumberOf([] { SetCodePage("no-such-code-page"); }), kInvalidProcedureCall);
    EXPECT_EQ(CodePage(), "auto");
}

TEST(TextReader, SkipsOneByteOrderMarkInEveryMode) {
    TempDir dir;
    // Two marks: the second is text, whatever the code page.
    auto path = dir.Write("f.txt", "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n");
    for (const char* code_page : {"auto", "UTF-8", "1252"}) {
        SetCodePage(code_page);
        TextReader reader(path);
        std::string line(reader.ReadLine());
        EXPECT_NE(line, "x") << code_page;
        EXPECT_TRUE(line.ends_with("x")) << code_page;
    }
    SetCodePage("auto");
}

struct DecodedCase {
    const char* code_page;
    std::string bytes;
    std::vector<std::string> lines;
};

// What a decoder holds back is never lost: the letter 1255 and 1258 keep
// for a combining mark that may follow, at the end of the file and before an
// undefined byte (U+FFFD in its place and nothing else); and the byte order
// mark of the chosen code page is skipped, the other order's kept as text.
TEST(TextReader, ExplicitCodePagesLoseNothingAndSkipTheirOwnMark) {
    const DecodedCase cases[] = {
        {"1258", "Name=ProjectA", {"Name=ProjectA"}},
        {"1258", "Dim x\r\nA", {"Dim x", "A"}},
        {"1258",
         "A\x81"
         "B",
         {"A\uFFFD"
          "B"}},
        {"1258", "Caf\xE9", {"Caf\u00E9"}},
        {"1255", "x\r\n\xE0", {"x", "\u05D0"}},
        {"1255", "\xE0\xD9\xE0", {"\u05D0\uFFFD\u05D0"}},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "A\0\r\0\n\0B\0",
                     10),
         {"A", "B"}},
        {"UTF-16LE",
         std::string("\xFF\xFE\xFF\xFE"
                     "A\0",
                     6),
         {"\uFEFF"
          "A"}},
        {"UTF-16LE",
         std::string("\xFE\xFF"
                     "A\0",
                     4),
         {"\uFFFE"
          "A"}},
        {"UTF-16BE", std::string("\xFE\xFF\0A", 4), {"A"}},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         {"A"}},
        {"UTF-32LE",
         std::string("\xFF\xFE\0\0"
                     "A\0\0\0",
                     8),
         {"A"}},
        {"65001",
         "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
         "e",
         {"Gr\u00F6\u00DF"
          "e"}},
        {"cp65001", "\xC3\xA9", {"\u00E9"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code_page) + " " + c.bytes);
        ASSERT_NO_THROW(SetCodePage(c.code_page));
        EXPECT_EQ(ReadLines(dir.Write("f.txt", c.bytes)).lines, c.lines);
    }
    SetCodePage("auto");
}

}  // namespace
}  // namespace larkspan::platform

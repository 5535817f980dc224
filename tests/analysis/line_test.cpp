// Text operations and line tests: spaces are the only thing trimmed, keys
// ignore letter case, shapes and name keys do not.
#include "analysis/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "analysis/memory_lines.h"
#include "analysis/text_ops.h"
#include "larkspan/error.h"

namespace larkspan::analysis {
namespace {

// A tab stops the trimming at either end. "  \tx" loses its two spaces and keeps the tab, while
// "\tDim a\t" comes back unchanged from both functions.
TEST(TextOps, TrimsSpacesOnly) {
    struct Case {
        std::string_view text, left, both;
    } cases[] = {
        {"  Dim a  ", "Dim a  ", "Dim a"},
        {"\tDim a\t", "\tDim a\t", "\tDim a\t"},
        {"  \tx", "\tx", "\tx"},
        {"    ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // The quotes in the message make leading and trailing spaces visible when a row fails.
        EXPECT_EQ(LeftTrim(c.text), c.left) << '"' << c.text << '"';
        EXPECT_EQ(Trim(c.text), c.both) << '"' << c.text << '"';
    }
}

// The key is given in capitals and only the text may vary in case. StartsWithKey compares just the
// key's length, so "End " starts with END but does not equal it, and "Priv" fails both because it
// is shorter than the key. Neither function trims: the leading space in " Private" is enough to
// fail.
TEST(TextOps, KeysIgnoreLetterCase) {
    struct Case {
        std::string_view text, key;
        bool starts, equals;
    } cases[] = {
        {"Private Sub", "PRIVATE", true, false},
        {"private", "PRIVATE", true, true},
        {"PrIvAtE", "PRIVATE", true, true},
        {"Priv", "PRIVATE", false, false},
        {" Private", "PRIVATE", false, false},
        {"end", "END", true, true},
        {"End ", "END", true, false},
        {"\xE9nd", "END", false, false},  // a non-ASCII letter is never a key letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartsWithKey(c.text, c.key), c.starts) << c.text;
        EXPECT_EQ(EqualsKey(c.text, c.key), c.equals) << c.text;
    }
}

// Both answers depend on the first byte after the leading spaces: an apostrophe makes a comment,
// no byte at all makes a blank line. A tab there makes neither, even when only a remark or more
// spaces follow. Rem is not a comment for Line, although the logical line kinds do treat it as
// one.
TEST(Line, CommentAndBlankTests) {
    struct Case {
        std::string_view text;
        bool comment, blank;
    } cases[] = {
        {"' remark", true, false},    {"    ' remark", true, false},
        {"\t' remark", false, false}, {"x = 1 ' trailing", false, false},
        {"Rem remark", false, false}, {"", false, true},
        {"     ", false, true},       {"\t", false, false},
        {"  \t  ", false, false},
    };
    for (const auto& c : cases) {
        Line line(c.text);
        EXPECT_EQ(line.IsComment(), c.comment) << '"' << c.text << '"';
        EXPECT_EQ(line.IsBlank(), c.blank) << '"' << c.text << '"';
    }
}

// Only spaces are skipped before the first word, but both spaces and tabs end a word, and a mixed
// run such as " \t  " is a single gap. A line that starts with a tab therefore has an empty first
// word, and Enum in "\tEnum X" is word 1. Asking for a word past the last one gives an empty view.
TEST(Line, WordsEndAtSpacesAndTabs) {
    struct Case {
        std::string_view text, first, second, third;
        bool after_first;
    } cases[] = {
        {"Public Enum Colour", "Public", "Enum", "Colour", true},
        {"   Dim\ta ,b", "Dim", "a", ",b", true},
        {"Public \t  Declare  Function", "Public", "Declare", "Function", true},
        {"Enum", "Enum", "", "", false},
        {"Enum ", "Enum", "", "", true},
        {"\tEnum X", "", "Enum", "X", true},  // a tab after the spaces: empty first word
        {"", "", "", "", false},
    };
    for (const auto& c : cases) {
        Line line(c.text);
        EXPECT_EQ(line.Word(0), c.first) << '"' << c.text << '"';
        EXPECT_EQ(line.Word(1), c.second) << '"' << c.text << '"';
        EXPECT_EQ(line.Word(2), c.third) << '"' << c.text << '"';
        // An empty Word(1) is the same for "Enum" and "Enum "; this call tells them apart, because
        // it is true as soon as a space or tab ends the word.
        EXPECT_EQ(line.TextFollowsWord(0), c.after_first) << '"' << c.text << '"';
    }
}

// The facts a whole line finds in blocks of sixteen bytes (its leading
// spaces, first word and the word's keyword, the trimmed text) against a
// byte-by-byte walk: every lead from 0 to 40 spaces before first words of 0
// to 40 bytes, each line alone in memory of its own size.
TEST(Line, FirstWordFactsOfEveryLeadAndWordSize) {
    // The loop over size uses these as words 0 to 10, whatever their own length, and runs of q
    // from 11 up. "Functions" has a keyword as its beginning and must not be taken for it.
    const std::string_view kWords[] = {
        "", "'", "x", "Dim", "dIm", "ENUM", "Endx", "Private", "FUNCTION", "function", "Functions"};
    // The tails end the line at the word, add only spaces, add a second word after a space or a
    // tab, or leave spaces after more text. With 41 leads and 41 sizes these six make 10,086
    // lines.
    const std::string_view kTails[] = {"", " ", "   ", " Enum X", "\tSub", "  ' c  "};
    auto upper = [](std::string_view word) {
        std::string out(word);
        for (char& c : out) c = UpperCase(c);
        return out;
    };
    for (std::size_t lead = 0; lead <= 40; ++lead) {
        for (std::size_t size = 0; size <= 40; ++size) {
            for (const std::string_view tail : kTails) {
                // Words of every size: one of the list, or letters up to size.
                std::string word =
                    size < std::size(kWords) ? std::string(kWords[size]) : std::string(size, 'q');
                const std::string text = std::string(lead, ' ') + word + std::string(tail);
                // The array is exactly as long as the text, whereas a std::string keeps a
                // terminator behind it. A block read that runs over the end then leaves the
                // allocation, where a memory checker can see it. Zero bytes is a valid size here
                // and gives the empty line.
                const auto bytes = std::make_unique<char[]>(text.size());  // no byte past it
                std::copy(text.begin(), text.end(), bytes.get());
                const Line line(std::string_view(bytes.get(), text.size()));
                SCOPED_TRACE('"' + text + '"');

                // Measured from the text and not taken from lead: when the word is empty, the
                // spaces of the tail join the leading ones. A lead of 2, no word and the tail "
                // Enum X" give three spaces and the first word Enum.
                std::size_t spaces = 0;
                while (spaces < text.size() && text[spaces] == ' ') ++spaces;
                // Stops at a tab as well as a space, unlike the loop above. With an empty word and
                // the tail "\tSub" the end equals the start, so the expected first word is empty.
                std::size_t end = spaces;
                while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
                // The lower bound keeps a line of spaces from being trimmed past its start: for
                // four spaces both ends are 4 and the expected head is empty.
                std::size_t trimmed_end = text.size();
                while (trimmed_end > spaces && text[trimmed_end - 1] == ' ') --trimmed_end;
                const std::string first = text.substr(spaces, end - spaces);
                // Stays kNone unless the whole first word, put in capitals, equals a key in the
                // table. A word that merely begins with a key does not match.
                Keyword keyword = Keyword::kNone;
                for (const auto& entry : detail::kKeywords)
                    if (upper(first) == entry.key) keyword = entry.word;

                EXPECT_EQ(line.IsBlank(), spaces == text.size());
                EXPECT_EQ(line.IsComment(), spaces < text.size() && text[spaces] == '\'');
                EXPECT_EQ(line.LeftTrimmed(), text.substr(spaces));
                EXPECT_EQ(line.TrimmedHead(), text.substr(spaces, trimmed_end - spaces));
                EXPECT_EQ(line.Word(0), first);
                EXPECT_EQ(line.KeywordAt(0), keyword);
                EXPECT_EQ(line.TextFollowsWord(0), end < text.size());
            }
        }
    }
}

// MayStartWithOneOf is a quick look that can rule keywords out but not confirm them. It must never
// refuse a line that does start with one of the given keywords; letting through a line that does
// not is allowed, because KeywordAt decides.
TEST(Line, FirstBytesTellWhichKeywordsALineMayStartWith) {
    // Every keyword in each letter case passes the look at its own initial.
    for (const auto& entry : detail::kKeywords) {
        std::string lower(entry.key);
        // Setting this bit turns an ASCII capital into its small letter, as D (0x44) into d
        // (0x64). It is right for keys made of letters only.
        for (char& c : lower) c = static_cast<char>(c | 0x20);
        // The four layouts have the keyword with and without leading spaces, and followed by text
        // or by the end of the line.
        for (const std::string& text :
             {"  " + std::string(entry.key) + " x", lower + " x", lower, "   " + lower}) {
            SCOPED_TRACE(text);
            // A new Line for each text, with the quick look asked first: once the first word is
            // known the initial is no longer looked at, and the check would prove nothing.
            const Line line(text);
            EXPECT_TRUE(line.MayStartWithOneOf(InitialsOf({entry.word})));
            EXPECT_EQ(line.KeywordAt(0), entry.word);
        }
    }
    // No keyword starts with X, so a line starting with none passes no set of them.
    const std::uint32_t every = InitialsOf(
        {Keyword::kDim, Keyword::kConst, Keyword::kPrivate, Keyword::kPublic, Keyword::kGlobal,
         Keyword::kEnum, Keyword::kType, Keyword::kEvent, Keyword::kDeclare, Keyword::kSub,
         Keyword::kFunction, Keyword::kProperty, Keyword::kStatic});
    // Two of these lines have no byte after their spaces. In the last one that byte is a tab, so
    // the line is refused although Dim follows it.
    for (const std::string_view text : {"", "    ", "x = 1", "   Xor", "  \tDim a"}) {
        EXPECT_FALSE(Line(text).MayStartWithOneOf(every)) << '"' << text << '"';
    }
    // P and D differ, so the line is ruled out. "Dimension" in the next check shares the D and
    // passes, though its first word is no keyword.
    EXPECT_FALSE(Line("Public x").MayStartWithOneOf(InitialsOf({Keyword::kDim})));
    EXPECT_TRUE(Line("Dimension").MayStartWithOneOf(InitialsOf({Keyword::kDim})));
    // Once the first word is known the look is not made: the word's own test decides.
    const Line known("x = 1");
    // The same text was refused in the loop above. After this call the answer is true, so a caller
    // must not take a true result for a keyword without asking KeywordAt.
    known.FindFirstWord();
    EXPECT_TRUE(known.MayStartWithOneOf(every));
    EXPECT_EQ(known.KeywordAt(0), Keyword::kNone);
}

// The shape tests look for pieces anywhere in the text and do not parse it. "Area( _" fails for
// want of a closing bracket, and a Property Get inside a trailing comment still counts. The
// answers do not exclude one another: the last row has all three shapes at once.
TEST(Line, ProcedureAndPropertyShapes) {
    struct Case {
        std::string_view text;
        bool procedure, get, let;
    } cases[] = {
        {"Public Sub Go()", true, false, false},
        {"Function F(x) As Long", true, false, false},
        {")Sub (", true, false, false},  // any order, any place
        {"Public Function Area( _", false, false, false},
        {"PUBLIC SUB MAIN()", false, false, false},  // case exact
        {"Public Property Get Name() As String", false, true, false},
        {"Private Property Let Name(ByVal v As String)", false, false, true},
        {"Public Property Set Font(ByVal f As Object)", false, false, false},
        {"x = 1 ' see Property Get Name()", false, true, false},
        {"Property Get Sub Function Let ()", true, true, true},
    };
    for (const auto& c : cases) {
        Line line(c.text);
        EXPECT_EQ(line.HasProcedureShape(), c.procedure) << c.text;
        EXPECT_EQ(line.HasPropertyShape(PropertyKind::kGet), c.get) << c.text;
        EXPECT_EQ(line.HasPropertyShape(PropertyKind::kLet), c.let) << c.text;
    }
}

// CR LF, a lone LF and a lone CR each end one line. A final line end adds no empty line after it,
// so "\r\n" is one empty line and an empty text is none. The byte order mark is dropped; its
// literal is kept apart from the "a" because a hex escape would take that letter as another digit.
TEST(MemoryLines, SplitsAsTheFileReaderDoes) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n\r\n", {"a", "b", "c", ""}},
        {"\xEF\xBB\xBF"
         "a",
         {"a"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) {
        MemoryLines source(c.text);
        // The views are compared only after the last read, so the text behind a line must stay
        // valid while later lines are read.
        std::vector<std::string_view> lines;
        while (!source.AtEnd()) lines.push_back(source.ReadLine());
        EXPECT_EQ(lines, c.lines);
        // Reached with the source at its end, where a read must throw and not return an empty
        // line, which would look like a real one.
        try {
            source.ReadLine();
            // Runs only if the read returned. It records the failure without leaving the test, so
            // the remaining rows are still checked.
            ADD_FAILURE() << "reading past the end must fail";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), kInputPastEndOfFile);
        }
    }
}

}  // namespace
}  // namespace larkspan::analysis

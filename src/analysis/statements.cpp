#include "analysis/statements.h"

#include <array>

#include "analysis/line.h"
#include "analysis/text_ops.h"

namespace larkspan::analysis {
namespace {

struct CodeWordEntry {
    std::string_view key;  // upper case
    CodeWord word;
};

constexpr CodeWordEntry kCodeWords[] = {
    {"PUBLIC", CodeWord::kPublic},
    {"PRIVATE", CodeWord::kPrivate},
    {"FRIEND", CodeWord::kFriend},
    {"STATIC", CodeWord::kStatic},
    {"SUB", CodeWord::kSub},
    {"FUNCTION", CodeWord::kFunction},
    {"PROPERTY", CodeWord::kProperty},
    {"GET", CodeWord::kGet},
    {"LET", CodeWord::kLet},
    {"SET", CodeWord::kSet},
    {"END", CodeWord::kEnd},
    {"IF", CodeWord::kIf},
    {"THEN", CodeWord::kThen},
    {"ELSE", CodeWord::kElse},
    {"ELSEIF", CodeWord::kElseIf},
    {"SELECT", CodeWord::kSelect},
    {"CASE", CodeWord::kCase},
    {"FOR", CodeWord::kFor},
    {"EACH", CodeWord::kEach},
    {"NEXT", CodeWord::kNext},
    {"DO", CodeWord::kDo},
    {"LOOP", CodeWord::kLoop},
    {"WHILE", CodeWord::kWhile},
    {"WEND", CodeWord::kWend},
    {"WITH", CodeWord::kWith},
    {"REM", CodeWord::kRem},
};

// Every statement's first word is looked up: by its length and first
// letter, which leave at most two keywords to compare (ELSE and EACH, WEND
// and WITH, STATIC and SELECT share both), each as one packed number.
constexpr std::size_t kShortestCodeWord = 2;
constexpr std::size_t kLongestCodeWord = 8;
constexpr std::size_t kCandidates = 2;

constexpr std::size_t CodeWordSlot(std::size_t size, char first) {
    return (size - kShortestCodeWord) * 32 + (static_cast<unsigned char>(first) & 31);
}

struct CodeWordTable {
    static constexpr std::size_t kSlots = (kLongestCodeWord - kShortestCodeWord + 1) * 32;
    std::array<std::array<std::uint64_t, kCandidates>, kSlots> keys{};  // 0: none
    std::array<std::array<CodeWord, kCandidates>, kSlots> words{};
};

constexpr CodeWordTable MakeCodeWordTable() {
    CodeWordTable table;
    for (const CodeWordEntry& entry : kCodeWords) {
        const std::size_t slot = CodeWordSlot(entry.key.size(), entry.key[0]);
        std::size_t free = 0;
        while (free < kCandidates && table.keys[slot][free] != 0) ++free;
        // More keywords in a slot than it holds: not a constant expression, no build.
        if (free == kCandidates) throw "a code word slot is full";
        table.keys[slot][free] = detail::PackBytes(entry.key);
        table.words[slot][free] = entry.word;
    }
    return table;
}

constexpr CodeWordTable kCodeWordTable = MakeCodeWordTable();

}  // namespace

CodeWord ClassifyPackedCodeWord(std::uint64_t packed, std::size_t size) {
    if (size < kShortestCodeWord || size > kLongestCodeWord) return CodeWord::kOther;
    if (size < 8) packed &= (std::uint64_t{1} << (8 * size)) - 1;
    const std::size_t slot = CodeWordSlot(size, static_cast<char>(packed & 0xFF));
    // Folding upper-cases letters and makes no other word byte a letter.
    packed &= detail::kFoldLetters;
    for (std::size_t i = 0; i < kCandidates; ++i)
        if (kCodeWordTable.keys[slot][i] == packed) return kCodeWordTable.words[slot][i];
    return CodeWord::kOther;
}

CodeWord ClassifyCodeWord(std::string_view word) {
    if (word.empty()) return CodeWord::kOther;
    return ClassifyPackedCodeWord(detail::LoadUpToEight(word, 0), word.size());
}

}  // namespace larkspan::analysis

// The statements and words of a code logical line, read as its bytes come.
//
// String literals ("...", with "" inside; one not closed runs to the end of
// the line) count as blanks throughout: no word, ":" or "'" lies in one.
// Everything from a "'" on is a comment and dropped; the rest is split at
// each ":" not followed by "="; a statement whose first word is "Rem" ends
// the line. At the start of the line one word is dropped when it is a line
// number (digits only) or a label (a word followed directly by ":") that is
// not one of the keywords of CodeWord. A line whose byte at the given place
// (its first non-blank) is "#" holds no statement.
//
//   Retry: x = "a:b" ' c: d   ->  "", " x = \"a:b\" "
//   100 If x Then             ->  " If x Then"
//   Else: y = 1               ->  "Else", " y = 1"
//
// The joined text of a logical line reaches the reader in pieces of any
// size (a word, a string or a ":=" may be cut anywhere); the reader keeps
// only the state it needs across them: whether a string or a comment is
// open, a ":" waiting for its next byte, the word being read (its first
// bytes only, or all of it when the listener asks for its text).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/code_text.h"
#include "analysis/line.h"
#include "analysis/logical_lines.h"
#include "analysis/text_ops.h"
#include "analysis/word_table.h"

namespace larkspan::analysis {

// The keywords the procedure and complexity rules look at; they are also
// the words that are never a label.
enum class CodeWord : std::uint8_t {
    kOther,
    kPublic,
    kPrivate,
    kFriend,
    kStatic,
    kSub,
    kFunction,
    kProperty,
    kGet,
    kLet,
    kSet,
    kEnd,
    kIf,
    kThen,
    kElse,
    kElseIf,
    kSelect,
    kCase,
    kFor,
    kEach,
    kNext,
    kDo,
    kLoop,
    kWhile,
    kWend,
    kWith,
    kRem,
};

namespace detail {

// Every statement's first word is looked up: by its length and first
// letter, which leave at most two keywords to compare (ELSE and EACH, WEND
// and WITH, STATIC and SELECT share both).
inline constexpr std::size_t kShortestCodeWord = 2;
inline constexpr std::size_t kLongestCodeWord = 8;

inline constexpr WordTable<CodeWord, kShortestCodeWord, kLongestCodeWord, 2> kCodeWordTable({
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
});

}  // namespace detail

// The keyword of a word of size bytes whose first eight (or all) are
// packed, the first byte lowest, in any letter case (kOther for any other
// word); bytes past the word are ignored.
constexpr CodeWord ClassifyPackedCodeWord(std::uint64_t packed, std::size_t size) {
    return detail::kCodeWordTable.Find(packed, size);
}

// The keyword a word is, in any letter case; kOther for any other word.
inline CodeWord ClassifyCodeWord(std::string_view word) {
    if (word.empty()) return CodeWord::kOther;
    return ClassifyPackedCodeWord(detail::LoadUpToEight(word, 0), word.size());
}

// What a listener wants of the rest of a statement, as flags.
enum Want : std::uint8_t {
    kNothing = 0,
    kWords = 1,       // each later word (Word)
    kWordText = 2,    // with kWords: the next word's whole text
    kCharacters = 4,  // each later byte outside strings (Character)
    kLastWord = 8,    // for the rest of the line: whether its last word is "Then"
    kBrackets = 16,   // only each later '(', ')', ',' and '"' (a string) (Character)
};

constexpr Want operator|(Want a, Want b) {
    return static_cast<Want>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Reads the statements of one logical line after another and tells the
// listener about each statement whose first word is a keyword (or about
// every statement and word, when Listener::kTellEverything is true):
//   Want Begin(CodeWord first, std::string_view text)  a statement begins
//   Want Word(CodeWord word, std::string_view text)   a later word (kWords)
//   Want Character(char c)                              a later byte (kCharacters):
//       blanks, word bytes and other bytes as they are, one '"' for a string
//   void End()                                          the statement ends
// text is the word's text when asked for (kWordText, or kTellEverything),
// else empty.
//
// The reader also tells the line's kind (logical_lines.h) from its first
// non-blank byte and first word, which are those of its first physical
// line, but for a first physical line that is only a "_" continuation: the
// line is then code (ForceCode) and holds no statement when the byte of
// the joined text in the place of that "_" is "#".
template <class Listener>
class StatementReader {
  public:
    // A logical line begins.
    void StartLine() { line_ = LineState{}; }

    // The first physical line was only blanks and a "_" that continues:
    // the line is code; with probe_next, its next byte decides whether it
    // holds statements (not when it is "#").
    void ForceCode(bool probe_next) {
        line_.kind = LogicalLineKind::kCode;
        line_.kind_known = true;
        line_.forced = true;
        line_.probe = probe_next;
    }

    // The next bytes of the joined text, told to listener (the same one
    // for every call of a line).
    void Feed(std::string_view text, Listener& listener) {
        listener_ = &listener;
        Feed(text);
    }

    // count blanks of the joined text (each blank has the effect of one).
    void Blanks(std::int64_t count, Listener& listener) {
        if (count > 0) Feed(" ", listener);
    }

    // The logical line has ended.
    void EndLine(Listener& listener) {
        listener_ = &listener;
        EndLine();
    }

    // The line's kind, once it has ended.
    LogicalLineKind Kind() const { return line_.kind; }

    // True when "Then" is the line's last word, once the listener asked
    // for it (kLastWord) and the line has ended.
    bool LastWordIsThen() const { return line_.last_is_then; }

    // Bytes held for the text of a word (the listener's answers only).
    std::size_t KeptBytes() const { return text_.capacity(); }

  private:
    enum class Phase : std::uint8_t { kLeading, kWord, kBody };

    // Everything the reader knows of the line; made new for each.
    struct LineState {
        LogicalLineKind kind = LogicalLineKind::kBlank;
        bool kind_known = false;
        bool forced = false;   // ForceCode
        bool probe = false;    // the next byte decides on "#"
        bool dropped = false;  // a comment, a Rem statement, a "#" line, not code
        bool in_string = false;
        bool colon = false;      // a ':' waits for the byte after it
        bool line_start = true;  // before the line's first word, at its first non-blank
        bool telling = false;    // the listener was told the statement began
        bool watch_last_word = false;
        bool last_is_then = false;
        Phase phase = Phase::kLeading;
        Want want = kNothing;
    };

    // The first of '"', "'" and ':' in text at or after at (text.size()
    // when none): most statements hold none.
    static std::size_t FindCutByte(std::string_view text, std::size_t at) {
        return FindAnyByte<'"', '\'', ':'>(text, at);
    }
    // The same for those and '(', ')', ','.
    static std::size_t FindBracketOrCutByte(std::string_view text, std::size_t at) {
        return FindAnyByte<'"', '\'', ':', '(', ')', ','>(text, at);
    }

    void Feed(std::string_view text);
    void EndLine();
    void Take(Want want) {
        if (want & kLastWord) line_.watch_last_word = true;
        line_.want = static_cast<Want>(want & ~kLastWord);
    }
    void Decide(LogicalLineKind kind) {
        line_.kind = kind;
        line_.kind_known = true;
        if (kind != LogicalLineKind::kCode) line_.dropped = true;
    }
    void StartWord(bool first) {
        line_.phase = Phase::kWord;
        word_is_first_ = first;
        packed_ = 0;
        size_ = 0;
        ninth_ = '\0';
        digits_ = true;
        text_.clear();
        keep_text_ = Listener::kTellEverything || (line_.want & kWordText);
    }
    // The bytes of text from at to end are more of the word.
    void AddWordBytes(std::string_view text, std::size_t at, std::size_t end);
    void EndWord(char next);
    void EndStatement() {
        if constexpr (Listener::kTellEverything) {
            if (!line_.telling) Take(listener_->Begin(CodeWord::kOther, {}));
            line_.telling = true;
        }
        if (line_.telling) listener_->End();
        line_.telling = false;
        line_.phase = Phase::kLeading;
        line_.want = kNothing;
        line_.line_start = false;
    }
    void Comment() {
        EndStatement();
        line_.dropped = true;
    }
    // The line's first non-blank byte c, when it starts no word: the kind.
    void FirstByte(char c) {
        if (line_.forced) return;
        if (c == '\'') {
            Decide(LogicalLineKind::kComment);
        } else {
            Decide(LogicalLineKind::kCode);
            if (c == '#') line_.dropped = true;  // conditional compilation: no statement
        }
    }
    // A statement without a first word (its first non-blank is no word byte).
    void BeginWithoutWord() {
        line_.phase = Phase::kBody;
        line_.line_start = false;
        if constexpr (Listener::kTellEverything) {
            line_.telling = true;
            Take(listener_->Begin(CodeWord::kOther, {}));
        }
    }
    void Deliver(char c) { Take(listener_->Character(c)); }

    Listener* listener_ = nullptr;  // of the call being served
    LineState line_;
    // The word being read.
    bool word_is_first_ = false;
    bool digits_ = true;
    bool keep_text_ = false;
    char ninth_ = '\0';         // its ninth byte
    std::uint64_t packed_ = 0;  // its first eight bytes
    std::size_t size_ = 0;      // its size, counted up to kCountedSize
    std::string text_;          // all of it, when kept
    static constexpr std::size_t kCountedSize = 10;
};

template <class Listener>
inline void StatementReader<Listener>::AddWordBytes(std::string_view text, std::size_t at,
                                                    std::size_t end) {
    const std::size_t count = end - at;
    if (size_ == 0) [[likely]] {
        // The word's first bytes: the eight loaded hold bytes past it only
        // when it has ended here, and its keyword is told by its size.
        packed_ = detail::LoadUpToEight(text, at);
        if (count > 8) ninth_ = text[at + 8];
    } else if (size_ < 8) {
        // Only the first eight bytes are packed, the ninth kept alone (read
        // from the whole text: eight bytes at once where it holds them).
        std::uint64_t first = detail::LoadUpToEight(text, at);
        if (count < 8 - size_) first &= (std::uint64_t{1} << (8 * count)) - 1;
        packed_ |= first << (8 * size_);
        if (size_ + count > 8) ninth_ = text[at + 8 - size_];
    } else if (size_ == 8 && count > 0) {
        ninth_ = text[at];
    }
    size_ = std::min(kCountedSize, size_ + count);
    // Only the line's first word can be a line number.
    if (digits_ && line_.line_start) {
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                digits_ = false;
                break;
            }
        }
    }
    if (keep_text_) text_.append(text.data() + at, count);
}

template <class Listener>
void StatementReader<Listener>::EndWord(char next) {
    line_.phase = Phase::kBody;
    const CodeWord code = size_ > detail::kLongestCodeWord ? CodeWord::kOther
                                                           : ClassifyPackedCodeWord(packed_, size_);
    if (word_is_first_) {
        if (line_.line_start) {
            line_.line_start = false;
            if (!line_.forced) {
                // The first word tells the kind: Attribute, Rem or code.
                if (size_ == 9 && UpperCase(ninth_) == 'E' &&
                    (packed_ & detail::kFoldLetters) == detail::PackBytes("ATTRIBUT")) {
                    Decide(LogicalLineKind::kAttribute);
                    return;
                }
                Decide(code == CodeWord::kRem ? LogicalLineKind::kComment : LogicalLineKind::kCode);
                if (line_.dropped) return;
            }
            // A line number, or a label: dropped, the statement begins after it.
            if ((digits_ && size_ > 0) || (next == ':' && code == CodeWord::kOther)) {
                line_.phase = Phase::kLeading;
                return;
            }
        }
        if (code == CodeWord::kRem) {
            line_.dropped = true;
            return;
        }
        if (line_.watch_last_word) line_.last_is_then = code == CodeWord::kThen;
        if (Listener::kTellEverything || code != CodeWord::kOther) {
            line_.telling = true;
            Take(listener_->Begin(code, text_));
        }
        return;
    }
    if (line_.watch_last_word) line_.last_is_then = code == CodeWord::kThen;
    if (line_.want & kWords) Take(listener_->Word(code, text_));
}

template <class Listener>
void StatementReader<Listener>::Feed(std::string_view text) {
    if (line_.dropped || text.empty()) return;
    if (line_.probe) {
        line_.probe = false;
        if (text[0] == '#') {
            line_.dropped = true;
            return;
        }
    }
    std::size_t at = 0;
    const std::size_t size = text.size();
    // Each turn takes what comes next: a string's rest, the blanks before a
    // statement's first word, a word, or the body of a statement up to a
    // byte that matters; the usual order falls through from one to the next.
    while (at < size && !line_.dropped) {
        if (line_.in_string) {
            const void* close = std::memchr(text.data() + at, '"', size - at);
            if (close == nullptr) return;
            at = static_cast<std::size_t>(static_cast<const char*>(close) - text.data()) + 1;
            line_.in_string = false;
            continue;
        }
        if (line_.colon) {
            line_.colon = false;
            if (text[at] != '=')
                EndStatement();
            else if (line_.want & kCharacters)
                Deliver(':');  // ":=" splits nothing: the ':' is part of the statement
        }
        if (line_.phase == Phase::kLeading) {
            at = SkipBlanks(text, at);
            if (at == size) return;
            const char c = text[at];
            if (IsWordByte(c)) {
                StartWord(true);
            } else {
                if (line_.line_start) {
                    FirstByte(c);
                    if (line_.dropped) return;
                }
                if (c == '"') {
                    // Strings before the first word count as blanks.
                    line_.line_start = false;
                    line_.in_string = true;
                } else if (c == '\'') {
                    Comment();
                } else {
                    BeginWithoutWord();
                    if (c == ':')
                        line_.colon = true;
                    else if (line_.want & kCharacters)
                        Deliver(c);
                }
                ++at;
                continue;
            }
        }
        if (line_.phase == Phase::kWord) {
            if (line_.want & kCharacters) {
                // Byte by byte: each is told before the word goes on.
                if (IsWordByte(text[at])) {
                    Deliver(text[at]);
                    AddWordBytes(text, at, at + 1);
                    ++at;
                    continue;
                }
            } else {
                const std::size_t end = WordEnd(text, at);
                AddWordBytes(text, at, end);
                at = end;
                if (at == size) return;
            }
            EndWord(text[at]);
            if (line_.phase != Phase::kBody || line_.dropped) continue;
        }
        // The body of a statement.
        if (line_.want == kNothing && !line_.watch_last_word) {
            at = FindCutByte(text, at);
            if (at == size) return;
        } else if (line_.want == kBrackets && !line_.watch_last_word) {
            at = FindBracketOrCutByte(text, at);
            if (at == size) return;
            if (const char c = text[at]; c == '(' || c == ')' || c == ',') {
                ++at;
                Deliver(c);
                continue;
            }
        } else if (IsWordByte(text[at])) {
            StartWord(false);
            continue;
        } else if (IsBlank(text[at])) {
            if (line_.want & kCharacters) Deliver(' ');
            at = SkipBlanks(text, at);
            continue;
        }
        switch (const char cut = text[at++]; cut) {
            case '"':
                if (line_.want & (kCharacters | kBrackets)) Deliver('"');
                line_.in_string = true;
                break;
            case ':':
                line_.colon = true;  // told once the next byte is known
                break;
            case '\'':
                Comment();
                break;
            default:
                if (line_.want & kCharacters) Deliver(cut);
                break;
        }
    }
}

template <class Listener>
void StatementReader<Listener>::EndLine() {
    if (!line_.dropped && !line_.in_string) {
        if (line_.phase == Phase::kWord) EndWord('\0');
        if (line_.colon) EndStatement();  // a ':' at the end splits off an empty statement
    }
    if (!line_.dropped || line_.telling) EndStatement();
    // Nothing but blanks: a blank line (a first word decided it otherwise).
    if (!line_.kind_known) line_.kind = LogicalLineKind::kBlank;
}

}  // namespace larkspan::analysis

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

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/code_text.h"
#include "analysis/text_ops.h"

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

// The keyword a word is, in any letter case; kOther for any other word.
CodeWord ClassifyCodeWord(std::string_view word);

// The same for a word of size bytes whose first eight (or all) are packed,
// the first byte lowest; bytes past the word are ignored.
CodeWord ClassifyPackedCodeWord(std::uint64_t packed, std::size_t size);

// What a listener wants of the rest of a statement, as flags.
enum Want : std::uint8_t {
    kNothing = 0,
    kWords = 1,       // each later word (Word)
    kWordText = 2,    // with kWords: the next word's whole text
    kCharacters = 4,  // each later byte outside strings (Character)
    kLastWord = 8,    // for the rest of the line: whether its last word is "Then"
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
template <class Listener>
class StatementReader {
  public:
    // A code logical line begins; it holds no statement if its byte at
    // first_at is "#" (the place is told when known: SetFirstNonBlank).
    void StartLine() {
        std::string text = std::move(text_);
        text.clear();
        *this = StatementReader();
        text_ = std::move(text);  // its room is kept for the next word text
    }
    void SetFirstNonBlank(std::int64_t at) { probe_at_ = at; }

    // The line is not a code line after all: nothing more is read.
    void Drop() { dropped_ = true; }

    // The next bytes of the joined text, told to listener (the same one
    // for every call of a line).
    void Feed(std::string_view text, Listener& listener) {
        listener_ = &listener;
        Feed(text);
    }

    // count blanks of the joined text (each blank has the same effect as
    // one, but counts for the place of "#").
    void Blanks(std::int64_t count, Listener& listener) {
        if (count <= 0) return;
        position_ += count - 1;
        Feed(" ", listener);
    }

    // The logical line has ended.
    void EndLine(Listener& listener) {
        listener_ = &listener;
        EndLine();
    }

    // True when "Then" is the line's last word, once the listener asked
    // for it (kLastWord) and the line has ended.
    bool LastWordIsThen() const { return last_is_then_; }

    // Bytes held for the text of a word (the listener's answers only).
    std::size_t KeptBytes() const { return text_.capacity(); }

  private:
    enum class Phase : std::uint8_t { kLeading, kWord, kBody };

    void Feed(std::string_view text);
    void EndLine();

    // The first of '"', "'" and ':' in text at or after at (text.size()
    // when none), eight bytes at a time: most statements hold none.
    static std::size_t FindCutByte(std::string_view text, std::size_t at);

    // True when the reader is past the place of "#" (or it is not "#").
    bool Probe(std::string_view text, std::size_t& at);
    void Take(Want want) {
        if (want & kLastWord) watch_last_word_ = true;
        want_ = static_cast<Want>(want & ~kLastWord);
    }
    void StartWord(bool first) {
        phase_ = Phase::kWord;
        word_is_first_ = first;
        packed_ = 0;
        size_ = 0;
        digits_ = true;
        text_.clear();
        keep_text_ = Listener::kTellEverything || (want_ & kWordText);
    }
    void AddWordBytes(std::string_view bytes);
    void EndWord(char next);
    void EndStatement() {
        if constexpr (Listener::kTellEverything) {
            if (!telling_) Take(listener_->Begin(CodeWord::kOther, {}));
            telling_ = true;
        }
        if (telling_) listener_->End();
        telling_ = false;
        phase_ = Phase::kLeading;
        want_ = kNothing;
        line_start_ = false;
    }
    void Comment() {
        EndStatement();
        dropped_ = true;
    }
    // A statement without a first word (its first non-blank is no word byte).
    void BeginWithoutWord() {
        phase_ = Phase::kBody;
        line_start_ = false;
        if constexpr (Listener::kTellEverything) {
            telling_ = true;
            Take(listener_->Begin(CodeWord::kOther, {}));
        }
    }
    void Deliver(char c) { Take(listener_->Character(c)); }

    Listener* listener_ = nullptr;  // of the call being served
    std::int64_t position_ = 0;     // bytes of the line so far (until the probe)
    std::int64_t probe_at_ = -1;    // where "#" would stop the line (-1: not known yet)
    bool probed_ = false;
    bool dropped_ = false;  // a comment, a Rem statement, a "#" line
    bool in_string_ = false;
    bool colon_ = false;      // a ':' waits for the byte after it
    bool line_start_ = true;  // before the line's first word, at its first non-blank
    bool telling_ = false;    // the listener was told the statement began
    bool watch_last_word_ = false;
    bool last_is_then_ = false;
    Phase phase_ = Phase::kLeading;
    Want want_ = kNothing;
    // The word being read.
    bool word_is_first_ = false;
    bool digits_ = true;
    bool keep_text_ = false;
    std::uint64_t packed_ = 0;  // its first eight bytes
    std::size_t size_ = 0;      // its size, counted up to kCountedSize
    std::string text_;          // all of it, when kept
    static constexpr std::size_t kCountedSize = 9;
};

template <class Listener>
std::size_t StatementReader<Listener>::FindCutByte(std::string_view text, std::size_t at) {
    for (;; at += 8) {
        if (at >= text.size()) return text.size();
        // Bytes past the end are zeros, which are none of the three.
        const std::uint64_t bytes = detail::LoadUpToEight(text, at);
        const std::uint64_t found = detail::ZeroBytes(bytes ^ detail::EightOf('"')) |
                                    detail::ZeroBytes(bytes ^ detail::EightOf('\'')) |
                                    detail::ZeroBytes(bytes ^ detail::EightOf(':'));
        if (found != 0) return at + detail::LowestNonZeroByte(found);
    }
}

template <class Listener>
bool StatementReader<Listener>::Probe(std::string_view text, std::size_t& at) {
    // Every byte before the place is a blank: the place's byte decides.
    if (probe_at_ < 0 || position_ + static_cast<std::int64_t>(text.size()) <= probe_at_) {
        position_ += static_cast<std::int64_t>(text.size());
        at = text.size();
        return false;
    }
    at = static_cast<std::size_t>(probe_at_ - position_);
    probed_ = true;
    if (text[at] == '#') dropped_ = true;
    return !dropped_;
}

template <class Listener>
void StatementReader<Listener>::AddWordBytes(std::string_view bytes) {
    for (const char c : bytes) {
        if (size_ < 8) packed_ |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * size_);
        if (size_ < kCountedSize) ++size_;
        if (c < '0' || c > '9') digits_ = false;
    }
    if (keep_text_) text_.append(bytes);
}

template <class Listener>
void StatementReader<Listener>::EndWord(char next) {
    phase_ = Phase::kBody;
    const CodeWord code =
        size_ > kCountedSize - 1 ? CodeWord::kOther : ClassifyPackedCodeWord(packed_, size_);
    if (word_is_first_) {
        if (line_start_) {
            line_start_ = false;
            // A line number, or a label: dropped, the statement begins after it.
            if (digits_ || (next == ':' && code == CodeWord::kOther)) {
                phase_ = Phase::kLeading;
                return;
            }
        }
        if (code == CodeWord::kRem) {
            dropped_ = true;
            return;
        }
        if (watch_last_word_) last_is_then_ = code == CodeWord::kThen;
        if (Listener::kTellEverything || code != CodeWord::kOther) {
            telling_ = true;
            Take(listener_->Begin(code, text_));
        }
        return;
    }
    if (watch_last_word_) last_is_then_ = code == CodeWord::kThen;
    if (want_ & kWords) Take(listener_->Word(code, text_));
}

template <class Listener>
void StatementReader<Listener>::Feed(std::string_view text) {
    if (dropped_) return;
    std::size_t at = 0;
    if (!probed_ && !Probe(text, at)) return;
    const std::size_t size = text.size();
    while (at < size && !dropped_) {
        if (in_string_) {
            const void* close = std::memchr(text.data() + at, '"', size - at);
            if (close == nullptr) return;
            at = static_cast<std::size_t>(static_cast<const char*>(close) - text.data()) + 1;
            in_string_ = false;
            continue;
        }
        const char c = text[at];
        if (colon_) {
            colon_ = false;
            if (c != '=')
                EndStatement();
            else if (want_ & kCharacters)
                Deliver(':');  // ":=" splits nothing: the ':' is part of the statement
        }
        switch (phase_) {
            case Phase::kWord:
                if (want_ & kCharacters) {
                    if (!IsWordByte(c)) {
                        EndWord(c);
                        continue;
                    }
                    Deliver(c);
                    AddWordBytes(text.substr(at, 1));
                    ++at;
                } else {
                    const std::size_t end = WordEnd(text, at);
                    AddWordBytes(text.substr(at, end - at));
                    at = end;
                    if (at < size) EndWord(text[at]);
                }
                continue;
            case Phase::kLeading:
                if (IsBlank(c)) {
                    at = SkipBlanks(text, at);
                } else if (IsWordByte(c)) {
                    StartWord(true);
                } else if (c == '"') {
                    // Strings before the first word count as blanks.
                    line_start_ = false;
                    in_string_ = true;
                    ++at;
                } else if (c == '\'') {
                    Comment();
                } else {
                    BeginWithoutWord();
                    if (c == ':') {
                        colon_ = true;
                        ++at;
                    } else if (want_ & kCharacters) {
                        Deliver(c);
                        ++at;
                    } else {
                        ++at;
                    }
                }
                continue;
            case Phase::kBody:
                if (want_ == kNothing && !watch_last_word_) {
                    at = FindCutByte(text, at);
                    if (at == size) return;
                } else if (IsWordByte(text[at])) {
                    StartWord(false);
                    continue;
                } else if (IsBlank(text[at])) {
                    if (want_ & kCharacters) Deliver(' ');
                    at = SkipBlanks(text, at);
                    continue;
                }
                switch (const char cut = text[at++]; cut) {
                    case '"':
                        if (want_ & kCharacters) Deliver('"');
                        in_string_ = true;
                        break;
                    case ':':
                        colon_ = true;  // told once the next byte is known
                        break;
                    case '\'':
                        Comment();
                        break;
                    default:
                        if (want_ & kCharacters) Deliver(cut);
                        break;
                }
                continue;
        }
    }
}

template <class Listener>
void StatementReader<Listener>::EndLine() {
    if (!dropped_ && !in_string_) {
        if (phase_ == Phase::kWord) EndWord('\0');
        if (colon_) EndStatement();  // a ':' at the end splits off an empty statement
    }
    if (!dropped_ || telling_) EndStatement();
}

}  // namespace larkspan::analysis

/*
 * Collects the name text of a matching line piece by piece and ends with the decoded name, a fixed
 * text or an error. FeedPiece tests the line's trimmed head for the rule's key and passes on what
 * PieceFrom gives for the key's size; Feed then takes the collected text and records it as found.
 * Taking the text also resets the collector, so a line's pieces must all come before its Feed, and
 * Finish comes last.
 */
#include "analysis/name_rules.h"

#include "analysis/text_ops.h"
#include "larkspan/error.h"
#include "platform/text_decoding.h"

namespace larkspan::analysis {
namespace {

constexpr std::string_view kFormKey = "Begin VB.Form";
constexpr std::string_view kMdiFormKey = "Begin VB.MDIForm";
constexpr std::string_view kNameKey = "Attribute VB_Name";

}  // namespace

NameRuleBase::Result NameRuleBase::Finish() const {
    // Decoding waits until the name is whole, so a character whose bytes came in two pieces is
    // still decoded in one go.
    if (found_) return platform::DecodeText(name_, source_is_utf8_);
    // The name is looked for from the first read on: an empty file has no
    // line to read.
    if (!lines_seen_) throw PlatformError(kInputPastEndOfFile);
    return std::string(kNameNotFound);
}

void TrimmedText::Append(std::string_view text) {
    if (trim_start_ && !started_) text = LeftTrim(text);
    const std::string_view kept = RightTrim(text);
    // Spaces held from earlier pieces are written only now that more text follows: "ab " then "c"
    // gives "ab", one space held, then "ab c". A piece of nothing but spaces only raises the
    // count.
    if (!kept.empty()) {
        text_.append(spaces_, ' ');
        text_.append(kept);
        spaces_ = 0;
        started_ = true;
    }
    spaces_ += text.size() - kept.size();
}

void TrimmedText::Restart(bool trim_start) {
    trim_start_ = trim_start;
    started_ = false;
    spaces_ = 0;
    text_.clear();
}

std::string TrimmedText::Take() {
    std::string text = std::move(text_);
    // Clears the moved-from string and keeps the current trim mode for the next text.
    Restart(trim_start_);
    return text;
}

namespace {

// The size of the form key the trimmed line begins with, 0 for none.
std::size_t FormKeySize(std::string_view trimmed) {
    if (trimmed.starts_with(kFormKey)) return kFormKey.size();
    if (trimmed.starts_with(kMdiFormKey)) return kMdiFormKey.size();
    return 0;
}

}  // namespace

// The head of a line in pieces holds the key before any byte after it
// comes, and keeps holding it.
void FormNameRule::FeedPiece(const Line& line, std::string_view piece) {
    if (const std::size_t key = FormKeySize(line.TrimmedHead()); key != 0) [[unlikely]]
        name_.Append(line.PieceFrom(piece, key));
}

void FormNameRule::Feed(const Line& line) {
    lines_seen_ = true;
    if (FormKeySize(line.TrimmedHead()) != 0) Found(name_.Take());
}

void AttributeNameText::Feed(std::string_view text) {
    while (!text.empty()) {
        switch (state_) {
            case State::kSeeking: {
                const auto quote = text.find('"');
                std::string_view before = text.substr(0, quote);
                if (!equals_seen_) {
                    // Only an "=" ahead of the first quote counts, and only the first one: what
                    // was collected before it is dropped, and a later "=" stays part of the text.
                    if (const auto equals = before.find('='); equals != std::string_view::npos) {
                        equals_seen_ = true;
                        unquoted_.Restart(true);
                        before.remove_prefix(equals + 1);
                    }
                }
                unquoted_.Append(before);
                if (quote == std::string_view::npos) return;
                state_ = State::kQuoted;
                text.remove_prefix(quote + 1);
                break;
            }
            case State::kQuoted: {
                const auto quote = text.find('"');
                // The quoted text is kept untrimmed and may span pieces: "cls" and then "Parser"
                // up to the closing quote join to "clsParser".
                quoted_.append(text.substr(0, quote));
                if (quote == std::string_view::npos) return;
                state_ = State::kClosed;
                return;
            }
            case State::kClosed:
                return;
        }
    }
}

std::string AttributeNameText::Take(std::string_view key) {
    // The state is copied and reset before the outcome is chosen, so the collector is ready for
    // another line even when the unclosed quote throws.
    const State state = state_;
    const bool equals_seen = equals_seen_;
    state_ = State::kSeeking;
    equals_seen_ = false;
    std::string unquoted = unquoted_.Take();
    unquoted_.Restart(false);
    std::string quoted = std::move(quoted_);
    quoted_.clear();
    switch (state) {
        case State::kClosed:
            return quoted;
        case State::kQuoted:
            // An opening quote without its closing one: the name cannot be told.
            throw PlatformError(kInvalidProcedureCall);
        case State::kSeeking:
            break;
    }
    if (equals_seen) return unquoted;
    // Leading spaces were kept while no "=" had come, so the key and the rest join as they stood
    // in the line.
    std::string line(key);
    return line.append(unquoted);
}

void AttributeNameRule::FeedPiece(const Line& line, std::string_view piece) {
    if (line.TrimmedHead().starts_with(kNameKey)) [[unlikely]]
        name_.Feed(line.PieceFrom(piece, kNameKey.size()));
}

void AttributeNameRule::Feed(const Line& line) {
    lines_seen_ = true;
    if (line.TrimmedHead().starts_with(kNameKey)) Found(name_.Take(kNameKey));
}

}  // namespace larkspan::analysis

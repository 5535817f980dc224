#include "analysis/line.h"

#include <cstring>

namespace larkspan::analysis {
namespace {

constexpr std::string_view kShapeTexts[] = {"(",         ")",    "Sub ", "Function ",
                                            "Property ", "Get ", "Let "};

constexpr std::uint8_t Bit(ShapeText text) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(text));
}

bool HoldsText(std::string_view line, std::string_view text) {
    return text.size() == 1 ? line.find(text[0]) != std::string_view::npos : Contains(line, text);
}

}  // namespace

void DeclarationItemCounter::Feed(std::string_view text) {
    if (in_comment_) return;
    for (char c : text) {
        if (in_string_) {
            // A doubled quote closes and reopens the literal: same effect.
            if (c == '"') in_string_ = false;
            continue;
        }
        switch (c) {
            case '"':
                in_string_ = true;
                break;
            case '(':
                ++depth_;
                break;
            case ')':
                if (depth_ > 0) --depth_;
                break;
            case '\'':
                in_comment_ = true;  // the rest is a comment
                return;
            case ',':
                if (depth_ == 0) ++items_;
                break;
            default:
                break;
        }
    }
}

void LineWords::StartWord(std::string_view text, std::size_t at, std::size_t offset) {
    spans_[static_cast<std::size_t>(known_)].begin = offset + at;
    packed_ = detail::LoadUpToEight(text, at);
    packed_size_ = std::min<std::size_t>(8, text.size() - at);
    phase_ = Phase::kWord;
}

void LineWords::EndWord(std::size_t end) {
    Span& span = spans_[static_cast<std::size_t>(known_)];
    span.end = end;
    keywords_[static_cast<std::size_t>(known_)] =
        detail::ClassifyPacked(packed_, span.end - span.begin);
    ++known_;
    phase_ = Phase::kGap;
}

void LineWords::Scan(std::string_view text, std::size_t offset, int index, bool line_ends) {
    if (known_ > index) return;
    std::size_t at = scanned_ - offset;
    if (phase_ == Phase::kWord && packed_size_ < 8 &&
        spans_[static_cast<std::size_t>(known_)].begin < offset) {
        // The open word goes on in this piece: its first bytes too.
        packed_ |= detail::LoadUpToEight(text, 0) << (8 * packed_size_);
        packed_size_ = std::min<std::size_t>(8, packed_size_ + text.size());
    }
    while (known_ <= index) {
        switch (phase_) {
            case Phase::kLead:
                at += LeadingSpaces(text.substr(at));
                if (at == text.size() && !line_ends) break;
                StartWord(text, at, offset);
                continue;
            case Phase::kWord:
                at = FindWordEnd(text, at);
                if (at == text.size() && !line_ends) break;
                EndWord(offset + at);
                continue;
            case Phase::kGap:
                // A later word starts after the spaces and tabs that follow
                // the word before it.
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
                if (at == text.size() && !line_ends) break;
                StartWord(text, at, offset);
                continue;
        }
        break;  // the text ended before the word did
    }
    scanned_ = offset + at;
}

bool Line::Holds(ShapeText text) const {
    if (pieces_) return (shape_texts_ & Bit(text)) != 0;
    return HoldsText(raw_, kShapeTexts[static_cast<std::size_t>(text)]);
}

void Line::StartPieces(std::string_view first) {
    pieces_ = true;
    more_ = true;
    TakePiece(first);
}

void Line::Extend(platform::LinePiece piece) {
    raw_ = piece.text;
    size_ += piece.text.size();
    more_ = piece.more;
    TakePiece(piece.text);
}

// Every fact of a line in pieces takes in the piece that ends at size_.
void Line::TakePiece(std::string_view piece) {
    const std::size_t offset = size_ - piece.size();
    words_.Scan(piece, offset, kMaxWords - 1, !more_);
    if (const std::size_t end = TrimmedEnd(piece, 0); end > 0) trimmed_end_ = offset + end;
    if (!more_ && trimmed_end_ < words_.Lead()) trimmed_end_ = words_.Lead();

    const std::size_t head_part = std::min(kHeadSize - head_size_, piece.size());
    std::memcpy(head_ + head_size_, piece.data(), head_part);
    head_size_ += head_part;
    const std::string_view trimmed = PieceFrom(piece, 0);
    const std::size_t trimmed_part = std::min(kHeadSize - trimmed_head_size_, trimmed.size());
    std::memcpy(trimmed_head_ + trimmed_head_size_, trimmed.data(), trimmed_part);
    trimmed_head_size_ += trimmed_part;

    // A shape text in the piece, or across its start: the carried bytes of
    // the pieces before and its own first ones.
    char across[2 * kCarrySize];
    std::memcpy(across, carry_, carry_size_);
    const std::size_t start = std::min(kCarrySize, piece.size());
    std::memcpy(across + carry_size_, piece.data(), start);
    const std::string_view boundary(across, carry_size_ + start);
    for (std::size_t i = 0; i < std::size(kShapeTexts); ++i) {
        const auto bit = Bit(static_cast<ShapeText>(i));
        if ((shape_texts_ & bit) == 0 &&
            (HoldsText(piece, kShapeTexts[i]) || HoldsText(boundary, kShapeTexts[i])))
            shape_texts_ |= bit;
    }
    const std::size_t kept = std::min(kCarrySize, boundary.size());
    if (piece.size() >= kCarrySize)
        std::memcpy(carry_, piece.data() + piece.size() - kCarrySize, kCarrySize);
    else
        std::memmove(carry_, boundary.data() + boundary.size() - kept, kept);
    carry_size_ = kept;

    items_.Feed(piece);
}

}  // namespace larkspan::analysis

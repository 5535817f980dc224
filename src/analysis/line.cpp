#include "analysis/line.h"

#include <algorithm>
#include <cstring>

namespace larkspan::analysis {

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

Line::Line(std::string_view first, PiecesKept& kept)
    : raw_(first),
      size_(first.size()),
      facts_(Facts::kFirstWord),
      trimmed_known_(true),
      more_(true),
      pieces_(&kept) {
    kept = PiecesKept();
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
    PiecesKept& kept = *pieces_;
    const std::size_t offset = size_ - piece.size();
    words_.Scan(piece, offset, kMaxWords - 1, !more_);
    if (words_.LeadKnown()) lead_ = words_.Lead();
    if (const std::size_t end = TrimmedEnd(piece, 0); end > 0) trimmed_end_ = offset + end;
    if (!more_ && trimmed_end_ < words_.Lead()) trimmed_end_ = words_.Lead();

    const std::size_t head_part = std::min(kHeadSize - kept.head_size, piece.size());
    std::copy_n(piece.data(), head_part, kept.head + kept.head_size);
    kept.head_size += head_part;
    const std::string_view trimmed = PieceFrom(piece, 0);
    const std::size_t trimmed_part = std::min(kHeadSize - kept.trimmed_head_size, trimmed.size());
    std::copy_n(trimmed.data(), trimmed_part, kept.trimmed_head + kept.trimmed_head_size);
    kept.trimmed_head_size += trimmed_part;
    head_ = std::string_view(kept.head, kept.head_size);
    trimmed_head_ =
        std::string_view(kept.trimmed_head, std::min(kept.trimmed_head_size, TrimmedSize()));

    // A shape text in the piece, or across its start: the carried bytes of
    // the pieces before and its own first ones.
    char across[2 * kCarrySize];
    std::memcpy(across, kept.carry, kept.carry_size);
    const std::size_t start = std::min(kCarrySize, piece.size());
    std::copy_n(piece.data(), start, across + kept.carry_size);
    const std::string_view boundary(across, kept.carry_size + start);
    for (std::size_t i = 0; i < std::size(kShapeTexts); ++i) {
        const auto shape = static_cast<ShapeText>(i);
        const auto bit = ShapeBit(shape);
        if ((kept.shape_texts & bit) == 0 &&
            (HoldsShapeText(piece, shape) || HoldsShapeText(boundary, shape)))
            kept.shape_texts |= bit;
    }
    // The last bytes taken in: the piece's own, or with those carried
    // before it when it is short (boundary then ends with the whole piece).
    const std::string_view last = piece.size() >= kCarrySize ? piece : boundary;
    const std::size_t carried = std::min(kCarrySize, last.size());
    std::copy_n(last.data() + last.size() - carried, carried, kept.carry);
    kept.carry_size = carried;
}

}  // namespace larkspan::analysis

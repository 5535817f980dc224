// Finding line ends fast: the one loop every read of every file runs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_block.h"

namespace larkspan::platform {

// A piece of a line as a line source hands it out: a whole line is one
// piece; a line longer than the source's buffer comes in several, each but
// the last marked more. Every piece marked more is followed by a piece that
// is not empty, so the last piece of a line holds at least one byte unless
// the line is one empty piece.
struct LinePiece {
    std::string_view text;
    bool more = false;  // the line goes on in the next piece
};

// The CRs and LFs of a block, bit k for its byte k.
inline std::uint32_t LineEndsOf(const ByteBlock& block) {
    return block.Equal('\r') | block.Equal('\n');
}

// The index of the first CR or LF in data[0, size), or size when there is none.
inline std::size_t FindLineEnd(const char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16)
        if (const std::uint32_t ends = LineEndsOf(ByteBlock::Load(data + i)))
            return i + static_cast<std::size_t>(std::countr_zero(ends));
    for (; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n') return i;
    return size;
}

// The bytes of data[0, 64) that are a CR or an LF, bit k for data[k]: a
// reader that keeps the mask finds the ends of the short lines in a block
// of 64 bytes with one look at it, and each end with a bit count.
inline std::uint64_t LineEndMask(const char* data) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part)
        mask |= std::uint64_t{LineEndsOf(ByteBlock::Load(data + 16 * part))} << (16 * part);
    return mask;
}

// The number of line ends in data[0, size): CR LF, a lone CR and a lone LF
// each count once. pending_cr carries a CR that ended the previous piece, so
// that an LF starting this one completes it.
inline std::size_t CountLineEnds(const char* data, std::size_t size, bool& pending_cr) {
    std::size_t count = 0;
    std::size_t i = 0;
    if (pending_cr && size > 0 && data[0] == '\n') i = 1;
    if (size > 0) pending_cr = false;
    while (i < size) {
        i += FindLineEnd(data + i, size - i);
        if (i == size) break;
        ++count;
        if (data[i] == '\r') {
            if (i + 1 == size) {
                pending_cr = true;
                break;
            }
            if (data[i + 1] == '\n') ++i;
        }
        ++i;
    }
    return count;
}

}  // namespace larkspan::platform

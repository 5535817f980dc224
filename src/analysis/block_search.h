// Searching a text sixteen bytes at a time.
//
// FindInBlocks(text, at, stops) is the index of the first byte at or after
// at for which stops marks a bit, text.size() when there is none. stops
// takes a platform::ByteBlock and answers with a bit for each byte that
// ends the search (platform/byte_block.h):
//
//   // The first quote or apostrophe.
//   FindInBlocks(text, 0, [](const platform::ByteBlock& b) {
//       return b.Equal('"') | b.Equal('\'');
//   });
//
// Only bytes of the text are read: the last bytes are tested in the block
// that ends with the text, or, in a text shorter than a block, in a copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_block.h"
#include "platform/inlining.h"

namespace larkspan::analysis {

namespace detail {

// The bytes of text from at, up to eight, as one number with the first byte
// lowest and zeros past the end of text (at <= text.size()). Eight bytes are
// read at once when the text holds them, from the end of a text shorter
// than eight bytes from at.
inline std::uint64_t LoadUpToEight(std::string_view text, std::size_t at) {
    const std::size_t available = text.size() - at;
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t bytes;
        if (available >= 8) {
            std::memcpy(&bytes, text.data() + at, sizeof bytes);
            return bytes;
        }
        if (available == 0) return 0;
        if (text.size() >= 8) {
            std::memcpy(&bytes, text.data() + text.size() - 8, sizeof bytes);
            return bytes >> (8 * (8 - available));
        }
    }
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < available && i < 8; ++i)
        bytes |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    return bytes;
}

// FindInBlocks in a text shorter than a block: its bytes from at, with
// zeros after them, are tested as one block.
template <class Stops>
std::size_t FindInShortText(std::string_view text, std::size_t at, Stops stops) {
    if (at >= text.size()) return text.size();
    const std::size_t left = text.size() - at;
    const platform::ByteBlock block = platform::ByteBlock::FromNumbers(
        LoadUpToEight(text, at), left > 8 ? LoadUpToEight(text, at + 8) : 0);
    const std::uint32_t found = stops(block) & ((std::uint32_t{1} << left) - 1);
    return found != 0 ? at + static_cast<std::size_t>(std::countr_zero(found)) : text.size();
}

}  // namespace detail

template <class Stops>
LARKSPAN_INLINE std::size_t FindInBlocks(std::string_view text, std::size_t at, Stops stops) {
    using platform::ByteBlock;
    constexpr std::size_t kBlock = 16;
    const std::size_t size = text.size();
    if (size < kBlock) [[unlikely]]
        return detail::FindInShortText(text, at, stops);
    for (; at + kBlock <= size; at += kBlock)
        if (const std::uint32_t found = stops(ByteBlock::Load(text.data() + at)) & ByteBlock::kAll)
            return at + static_cast<std::size_t>(std::countr_zero(found));
    if (at >= size) return size;
    // The block ending with the text: its first bytes were tested already.
    const std::uint32_t found =
        (stops(ByteBlock::Load(text.data() + size - kBlock)) & ByteBlock::kAll) >>
        (kBlock - (size - at));
    return found != 0 ? at + static_cast<std::size_t>(std::countr_zero(found)) : size;
}

}  // namespace larkspan::analysis

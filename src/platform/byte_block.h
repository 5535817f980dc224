// Sixteen bytes of a text compared at once: the searches every line runs
// (for blanks, for the end of a word, for the bytes that cut a statement)
// test a block at a time instead of a byte at a time.
//
// Each test answers with one bit per byte, bit i for byte i:
//
//   const ByteBlock block = ByteBlock::Load(text.data());
//   std::uint32_t quotes = block.Equal('"');
//   std::uint32_t digits = block.Within('0', '9');
//
// Where the machine has no such instructions the same answers come from a
// loop over the bytes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#define LARKSPAN_BYTE_BLOCK_SSE2 1
#endif

namespace larkspan::platform {

class ByteBlock {
  public:
    static constexpr std::uint32_t kAll = 0xFFFF;  // a bit for each of the 16 bytes

    // The 16 bytes at data, all of which must be readable.
    static ByteBlock Load(const char* data) {
        ByteBlock block;
#if LARKSPAN_BYTE_BLOCK_SSE2
        block.bytes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
#else
        std::memcpy(block.bytes_, data, sizeof block.bytes_);
#endif
        return block;
    }

    // The 16 bytes of two numbers, the first byte lowest in low.
    static ByteBlock FromNumbers(std::uint64_t low, std::uint64_t high) {
        ByteBlock block;
#if LARKSPAN_BYTE_BLOCK_SSE2
        block.bytes_ = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
#else
        for (int i = 0; i < 8; ++i) {
            block.bytes_[i] = static_cast<unsigned char>(low >> (8 * i));
            block.bytes_[8 + i] = static_cast<unsigned char>(high >> (8 * i));
        }
#endif
        return block;
    }

    // The bytes equal to c.
    std::uint32_t Equal(char c) const {
#if LARKSPAN_BYTE_BLOCK_SSE2
        return Mask(_mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c)));
#else
        return Where([c](unsigned char b) { return b == static_cast<unsigned char>(c); });
#endif
    }

    // The bytes from lo to hi, both ASCII with hi below 0x7F: a byte of
    // 0x80 or above is never within.
    std::uint32_t Within(char lo, char hi) const {
#if LARKSPAN_BYTE_BLOCK_SSE2
        // Compared as signed bytes, where 0x80 and above are below zero.
        const __m128i from = _mm_cmpgt_epi8(bytes_, _mm_set1_epi8(static_cast<char>(lo - 1)));
        const __m128i to = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(hi + 1)), bytes_);
        return Mask(_mm_and_si128(from, to));
#else
        return Where([lo, hi](unsigned char b) {
            return b >= static_cast<unsigned char>(lo) && b <= static_cast<unsigned char>(hi);
        });
#endif
    }

    // The bytes of 0x80 and above.
    std::uint32_t High() const {
#if LARKSPAN_BYTE_BLOCK_SSE2
        return Mask(bytes_);
#else
        return Where([](unsigned char b) { return b >= 0x80; });
#endif
    }

    // The block with bit 0x20 set in every byte: an ASCII letter of either
    // case is then a lower-case one, and no other byte becomes one.
    ByteBlock WithBit20() const {
        ByteBlock block;
#if LARKSPAN_BYTE_BLOCK_SSE2
        block.bytes_ = _mm_or_si128(bytes_, _mm_set1_epi8(0x20));
#else
        for (int i = 0; i < 16; ++i) block.bytes_[i] = static_cast<unsigned char>(bytes_[i] | 0x20);
#endif
        return block;
    }

  private:
#if LARKSPAN_BYTE_BLOCK_SSE2
    static std::uint32_t Mask(__m128i marks) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
    }
    __m128i bytes_;
#else
    template <class Test>
    std::uint32_t Where(Test test) const {
        std::uint32_t bits = 0;
        for (int i = 0; i < 16; ++i)
            if (test(bytes_[i])) bits |= std::uint32_t{1} << i;
        return bits;
    }
    unsigned char bytes_[16];
#endif
};

}  // namespace larkspan::platform

// Looking a word up among a few keywords, in any letter case.
//
// A keyword is known by its size and its first letter: a table sorts its
// keywords into slots by the two, at most kCandidates to a slot, each kept
// as its bytes packed into one number (the first byte lowest). A word is
// then looked up with one or two comparisons of its first eight bytes,
// packed and folded to upper case. A table with more keywords in a slot
// than it holds is no constant expression: it does not build.
//
//   constexpr WordTable<Keyword, 3, 8, 1> kTable({{"DIM", Keyword::kDim}});
//   kTable.Find(LoadUpToEight(word, 0), word.size());   // Keyword{} if none
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/text_ops.h"

namespace larkspan::analysis {

namespace detail {

// Up to eight bytes as one number, the first byte lowest (as LoadUpToEight).
constexpr std::uint64_t PackBytes(std::string_view bytes) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        packed |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return packed;
}

// Clearing bit 5 of every byte upper-cases the ASCII letters and makes no
// other byte an upper-case letter: a folded word equals a key of letters
// exactly when the word is the key in some letter case.
inline constexpr std::uint64_t kFoldLetters = ~EightOf(0x20);

}  // namespace detail

// Word{} stands for "no keyword" (the first enumerator of each word list).
template <class Word, std::size_t kShortest, std::size_t kLongest, std::size_t kCandidates>
class WordTable {
  public:
    static_assert(kShortest >= 1 && kLongest <= 8 && kShortest <= kLongest);

    struct Entry {
        std::string_view key;  // upper case
        Word word;
    };

    template <std::size_t kCount>
    explicit constexpr WordTable(const Entry (&entries)[kCount]) {
        for (const Entry& entry : entries) {
            const std::size_t slot = Slot(entry.key.size(), entry.key[0]);
            std::size_t free = 0;
            while (free < kCandidates && keys_[slot][free] != 0) ++free;
            if (free == kCandidates) throw "more keywords share a slot than it holds";
            keys_[slot][free] = detail::PackBytes(entry.key);
            words_[slot][free] = entry.word;
        }
    }

    // The keyword a word of size bytes is, given its first eight bytes (or
    // all) packed; the bytes past the word are ignored.
    constexpr Word Find(std::uint64_t packed, std::size_t size) const {
        if (size < kShortest || size > kLongest) return Word{};
        if (size < 8) packed &= (std::uint64_t{1} << (8 * size)) - 1;
        const std::size_t slot = Slot(size, static_cast<char>(packed & 0xFF));
        packed &= detail::kFoldLetters;
        // An empty candidate's key 0 matches only NUL bytes, and its word is Word{}.
        for (std::size_t i = 0; i < kCandidates; ++i)
            if (keys_[slot][i] == packed) return words_[slot][i];
        return Word{};
    }

  private:
    static constexpr std::size_t kSlots = (kLongest - kShortest + 1) * 32;

    static constexpr std::size_t Slot(std::size_t size, char first) {
        return (size - kShortest) * 32 + (static_cast<unsigned char>(first) & 31);
    }

    std::array<std::array<std::uint64_t, kCandidates>, kSlots> keys_{};
    std::array<std::array<Word, kCandidates>, kSlots> words_{};
};

}  // namespace larkspan::analysis

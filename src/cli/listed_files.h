// The files a report's projects list, told apart by real path, in a few
// bytes each: a report of a million member files keeps them all until its
// totals and its files in no project are known.
//
//   ListedFiles listed;
//   if (listed.Add(real_path) == ListedFiles::kFirstTime) ++distinct;
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace larkspan::cli {

// A set of real paths, each kept as a 126-bit digest of its text (two
// independent 64-bit hashes), with whether it was added more than once.
// Two distinct paths share a digest with a chance near n^2 / 2^127: below
// 10^-26 for a million files.
class ListedFiles {
  public:
    enum Times { kFirstTime, kSecondTime, kMoreTimes };

    // An empty slot is all zero; a used one has bit 0 of low set, bit 1 set
    // once its path was added twice; the other 126 bits are the digest.
    struct Slot {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
    };

    Times Add(std::string_view real_path);
    // The same for a digest worked out ahead (on any thread) by DigestOf.
    Times Add(const Slot& digest);
    bool Contains(std::string_view real_path) const;
    bool Contains(const Slot& digest) const;
    static Slot DigestOf(std::string_view real_path);
    std::size_t size() const { return size_; }

  private:
    std::size_t Find(const Slot& digest) const;  // its slot, or the empty one it would take
    void Grow();

    std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
    std::size_t size_ = 0;
};

}  // namespace larkspan::cli

/*
 * Keeps a set of path digests in one open-addressed table with linear probing. Adding and looking
 * up both go through Find, which stops at the digest's slot or at the first empty one. Add makes
 * room before it searches, so Find has an empty slot to stop at.
 */
#include "cli/listed_files.h"

#include <functional>

namespace larkspan::cli {
namespace {

constexpr std::uint64_t kUsed = 1;
constexpr std::uint64_t kAddedAgain = 2;
constexpr std::uint64_t kFlags = kUsed | kAddedAgain;

// FNV-1a, its result mixed (the finaliser of SplitMix64) so that every bit
// depends on every byte.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebULL;
    return hash ^ (hash >> 31);
}

}  // namespace

ListedFiles::Slot ListedFiles::DigestOf(std::string_view real_path) {
    // kUsed is set in each digest, so even a hash of zero differs from an empty slot.
    return {std::hash<std::string_view>{}(real_path), (Fnv1a(real_path) & ~kFlags) | kUsed};
}

std::size_t ListedFiles::Find(const Slot& digest) const {
    const std::size_t mask = slots_.size() - 1;
    // With 64 slots, a digest that finds slot 63 taken goes on at slot 0.
    for (std::size_t at = digest.high & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.low == 0) return at;
        if (slot.high == digest.high && (slot.low & ~kAddedAgain) == digest.low) return at;
    }
}

void ListedFiles::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // The mark is left out of the search but copied with the slot.
    for (const Slot& slot : old)
        if (slot.low != 0) slots_[Find({slot.high, slot.low & ~kAddedAgain})] = slot;
}

ListedFiles::Times ListedFiles::Add(std::string_view real_path) {
    return Add(DigestOf(real_path));
}

ListedFiles::Times ListedFiles::Add(const Slot& digest) {
    // Of 64 slots 48 may be used: one more gives 49 * 4 = 196 > 192 and doubles the table.
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
    Slot& slot = slots_[Find(digest)];
    if (slot.low == 0) {
        slot = digest;
        ++size_;
        return kFirstTime;
    }
    if (slot.low & kAddedAgain) return kMoreTimes;
    slot.low |= kAddedAgain;
    return kSecondTime;
}

bool ListedFiles::Contains(std::string_view real_path) const {
    return Contains(DigestOf(real_path));
}

bool ListedFiles::Contains(const Slot& digest) const {
    // Without slots the mask would wrap round and Find would read outside the vector.
    if (slots_.empty()) return false;
    return slots_[Find(digest)].low != 0;
}

}  // namespace larkspan::cli

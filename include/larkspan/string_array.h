// The shape in which every list is returned.
//
// A string array always ends with an empty slot: n items give n + 1
// elements, and the upper bound (the highest index, from 0) is n.
//
//   larkspan::StringArray refs = project.GetProjectReferences();
//   for (const std::string& file : refs.Items()) std::cout << file << '\n';
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace larkspan {

class StringArray {
  public:
    StringArray() : elements_(1) {}

    // Stores the item in the top slot and adds a new empty top slot.
    void Append(std::string item) {
        elements_.back() = std::move(item);
        elements_.emplace_back();
    }

    // The number of items; the index of the trailing empty slot.
    std::int32_t UpperBound() const { return static_cast<std::int32_t>(elements_.size() - 1); }

    // Every element, the trailing empty slot included.
    const std::vector<std::string>& Elements() const { return elements_; }

    // The items alone.
    std::span<const std::string> Items() const {
        return std::span<const std::string>(elements_.data(), elements_.size() - 1);
    }

    friend bool operator==(const StringArray&, const StringArray&) = default;

  private:
    std::vector<std::string> elements_;
};

}  // namespace larkspan

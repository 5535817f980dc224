// An ordered collection whose elements carry text keys looked up without
// regard to ASCII letter case. Positions run from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "larkspan/error.h"

namespace larkspan {

std::string FoldKey(std::string_view key);  // ASCII upper-case

template <class T>
class KeyedCollection {
  public:
    // Adds at the end; a key already present fails with error 5.
    void Add(std::string_view key, T value) {
        auto folded = FoldKey(key);
        if (index_.count(folded) != 0) throw PlatformError(kInvalidProcedureCall);
        index_.emplace(std::move(folded), values_.size());
        keys_.emplace_back(key);
        values_.push_back(std::move(value));
    }

    std::int32_t Count() const { return static_cast<std::int32_t>(values_.size()); }

    // Error 9 outside 1..Count().
    const T& Item(std::int64_t position) const {
        if (position < 1 || position > static_cast<std::int64_t>(values_.size()))
            throw PlatformError(kSubscriptOutOfRange);
        return values_[static_cast<std::size_t>(position - 1)];
    }

    // Error 5 when no element carries the key.
    const T& Item(std::string_view key) const {
        auto found = index_.find(FoldKey(key));
        if (found == index_.end()) throw PlatformError(kInvalidProcedureCall);
        return values_[found->second];
    }

    void Remove(std::int64_t position) {
        Item(position);  // range check
        auto at = static_cast<std::size_t>(position - 1);
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i) index_.emplace(FoldKey(keys_[i]), i);
    }

  private:
    std::vector<T> values_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace larkspan

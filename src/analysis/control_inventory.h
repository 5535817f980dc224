// The control types of a designer description.
//
// Each Begin line inside another block (code_region.h) is one control: its
// type is the second run of non-blank characters of the trimmed line
// ("Begin VB.CommandButton cmdOK": "VB.CommandButton"). The types are listed in order of first
// appearance with their counts, compared exactly after decoding, each decoded as every returned
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkspan::analysis {

struct ControlTypeFacts {
    std::string type;  // decoded
    std::int64_t count = 0;
};

class ControlInventory {
  public:
    explicit ControlInventory(bool source_is_utf8) : source_is_utf8_(source_is_utf8) {}

    // A control of the type, as written (the type of a Begin line inside
    // another block: code_region.h).
    void AddControl(std::string_view type_bytes);

    // The types found (once, at the end).
    std::vector<ControlTypeFacts> TakeTypes() { return std::move(types_); }

  private:
    // Each type's bytes as written, kept so that a type seen before is found
    // without decoding it again.
    struct Spelling {
        std::string bytes;
        std::size_t type;  // its entry in types_
    };

    bool source_is_utf8_;
    std::vector<Spelling> spellings_;
    std::vector<ControlTypeFacts> types_;
};

}  // namespace larkspan::analysis

/*
 * Counts controls by decoded type name, and looks up the raw bytes first so that a repeated
 * spelling costs only a comparison.
 */
#include "analysis/control_inventory.h"

#include <algorithm>

#include "platform/text_decoding.h"

namespace larkspan::analysis {
namespace {

std::size_t IndexOfType(const std::vector<ControlTypeFacts>& types, std::string_view type) {
    return static_cast<std::size_t>(
        std::find_if(types.begin(), types.end(),
                     [&](const ControlTypeFacts& entry) { return entry.type == type; }) -
        types.begin());
}

}  // namespace

void ControlInventory::AddControl(std::string_view bytes) {
    for (const Spelling& spelling : spellings_) {
        if (spelling.bytes == bytes) {
            ++types_[spelling.type].count;
            return;
        }
    }
    std::string type = platform::DecodeText(bytes, source_is_utf8_);
    // Two spellings may decode to the same text and then share one entry. For a new type the index
    // is the position push_back fills; it stays valid in spellings_ because entries are only
    // appended.
    const std::size_t index = IndexOfType(types_, type);
    if (index == types_.size()) types_.push_back(ControlTypeFacts{std::move(type), 0});
    ++types_[index].count;
    spellings_.push_back(Spelling{std::string(bytes), index});
}

}  // namespace larkspan::analysis

#include "analysis/form_rules.h"

#include "platform/text_decoding.h"

namespace larkspan::analysis {

void FormObjectsRule::AddEntry(std::string_view line) {
    const auto last = line.rfind('"');
    if (last == std::string_view::npos || last == 0) return;
    const auto before_last = line.rfind('"', last - 1);
    if (before_last == std::string_view::npos) return;
    objects_.Append(platform::DecodeText(line.substr(before_last + 1, last - before_last - 1),
                                         source_is_utf8_));
}

}  // namespace larkspan::analysis

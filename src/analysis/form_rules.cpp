/*
 * Gathers the last quoted text of an Object line piece by piece; AddEntry then decodes it, stores
 * it and resets for the next line.
 */
#include "analysis/form_rules.h"

#include "platform/text_decoding.h"

namespace larkspan::analysis {

void LastQuotedText::Feed(std::string_view text) {
    for (;;) {
        const auto quote = text.find('"');
        if (quote == std::string_view::npos) {
            if (quotes_ > 0) after_.append(text);
            return;
        }
        if (quotes_ > 0) {
            after_.append(text.substr(0, quote));
            between_.swap(after_);
            after_.clear();
        }
        ++quotes_;
        text.remove_prefix(quote + 1);
    }
}

void LastQuotedText::Clear() {
    quotes_ = 0;
    between_.clear();
    after_.clear();
}

void FormObjectsRule::AddEntry() {
    if (quoted_.Found()) objects_.Append(platform::DecodeText(quoted_.Text(), source_is_utf8_));
    // Needed even when nothing was found: a lone quote left over would pair with one on a later
    // line.
    quoted_.Clear();
}

}  // namespace larkspan::analysis

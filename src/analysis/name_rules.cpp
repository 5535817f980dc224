#include "analysis/name_rules.h"

#include "analysis/text_ops.h"
#include "larkspan/error.h"
#include "platform/text_decoding.h"

namespace larkspan::analysis {
namespace {

constexpr std::string_view kFormKey = "Begin VB.Form";
constexpr std::string_view kMdiFormKey = "Begin VB.MDIForm";
constexpr std::string_view kNameKey = "Attribute VB_Name";

// Where the quote and "=" searches of a name line start: the last letter of
// the key in an unindented line.
constexpr std::size_t kNameSearchStart = kNameKey.size() - 1;

}  // namespace

NameRuleBase::Result NameRuleBase::Finish() const {
    if (found_) return platform::DecodeText(name_, source_is_utf8_);
    // The name is looked for from the first read on: an empty file has no
    // line to read.
    if (!lines_seen_) throw PlatformError(kInputPastEndOfFile);
    return std::string(kNameNotFound);
}

void FormNameRule::Feed(const Line& line) {
    lines_seen_ = true;
    const auto trimmed = line.Trimmed();
    if (trimmed.starts_with(kFormKey))
        Found(Trim(trimmed.substr(kFormKey.size())));
    else if (trimmed.starts_with(kMdiFormKey))
        Found(Trim(trimmed.substr(kMdiFormKey.size())));
}

void AttributeNameRule::Feed(const Line& line) {
    lines_seen_ = true;
    if (!line.Trimmed().starts_with(kNameKey)) return;
    const auto raw = line.Raw();
    const auto open = raw.find('"', kNameSearchStart);
    if (open != std::string_view::npos) {
        const auto close = raw.find('"', open + 1);
        // An opening quote without its closing one: the name cannot be told.
        if (close == std::string_view::npos) throw PlatformError(kInvalidProcedureCall);
        Found(raw.substr(open + 1, close - open - 1));
        return;
    }
    const auto equals = raw.find('=', kNameSearchStart);
    Found(Trim(equals == std::string_view::npos ? raw : raw.substr(equals + 1)));
}

}  // namespace larkspan::analysis

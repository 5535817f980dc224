// Running rules on in-memory text, and outcomes as short texts ("5",
// "error 62", "[a|b]", an empty item as "<empty>") so that tables of cases read and fail clearly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "analysis/memory_lines.h"
#include "analysis/rule_runner.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan::analysis::testing {

// Runs one rule alone over the lines of text, as a separate routine does.
template <class Rule, class... Args>
Outcome<typename Rule::Result> RunOnText(std::string_view text, Args&&... args) {
    MemoryLines lines(text);
    Rule rule(std::forward<Args>(args)...);
    try {
        return Outcome<typename Rule::Result>(std::in_place_index<0>, RunRule(lines, rule));
    } catch (const Error& error) {
        return error;
    }
}

// Feeds one whole line to a rule, as RunRule does.
template <class Rule>
void FeedWholeLine(Rule& rule, std::string_view text) {
    const Line line(text);
    FeedPieceTo(rule, line, text, true, true);
    rule.Feed(line);
}

inline std::string Show(const std::string& text) {
    return text;
}
inline std::string Show(std::int64_t value) {
    return std::to_string(value);
}
inline std::string Show(const StringArray& list) {
    std::string out = "[";
    for (const auto& item : list.Items()) {
        if (out.size() > 1) out += '|';
        out += item.empty() ? "<empty>" : item;
    }
    return out + "]";
}

template <class T>
std::string Show(const Outcome<T>& outcome) {
    if (const auto* error = std::get_if<Error>(&outcome))
        return "error " + std::to_string(error->number());
    const auto& value = std::get<0>(outcome);
    if constexpr (std::is_integral_v<T>)
        return Show(static_cast<std::int64_t>(value));
    else
        return Show(value);
}

template <class T>
std::string Show(const std::optional<Outcome<T>>& outcome) {
    return outcome ? Show(*outcome) : "absent";
}

// Lines joined with CR LF, each one ended.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The same line n times, each ended with CR LF.
inline std::string Repeated(std::string_view line, int times) {
    std::string text;
    text.reserve((line.size() + 2) * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace larkspan::analysis::testing

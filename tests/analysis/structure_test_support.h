// Running the code-structure rule on in-memory text, and its results as
// short texts for tables of cases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/code_structure.h"
#include "rule_test_support.h"

namespace larkspan::analysis::testing {

inline constexpr bool kAutoDecoding = false;

// The structure of a file (never an error: an in-memory text reads fine).
inline CodeStructure StructureOf(std::string_view text) {
    return std::get<0>(RunOnText<CodeStructureRule>(text, kAutoDecoding));
}

// "code 2 comment 1 blank 0"
inline std::string LineCounts(const CodeStructure& s) {
    return "code " + std::to_string(s.code_lines) + " comment " + std::to_string(s.comment_lines) +
           " blank " + std::to_string(s.blank_lines);
}

// "Main sub public 1-2 lines 2 code 2 comment 0 blank 0 params 0 complexity 1 nesting 0",
// with "static" after the visibility when the procedure is static.
inline std::string Describe(const Procedure& p) {
    auto number = [](std::int32_t n) { return std::to_string(n); };
    return p.name + ' ' + std::string(ProcedureKindKey(p.kind)) + ' ' +
           std::string(VisibilityKey(p.visibility)) + (p.is_static ? " static " : " ") +
           number(p.first_line) + '-' + number(p.last_line) + " lines " + number(p.lines) +
           " code " + number(p.code_lines) + " comment " + number(p.comment_lines) + " blank " +
           number(p.blank_lines) + " params " + number(p.parameters) + " complexity " +
           number(p.complexity) + " nesting " + number(p.max_nesting);
}

inline std::vector<std::string> DescribeProcedures(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& procedure : ProcedureList(StructureOf(text)))
        out.push_back(Describe(procedure));
    return out;
}

// "VB.Frame 2, VB.Menu 1"
inline std::string ShowControlTypes(const std::vector<ControlTypeCount>& types) {
    std::string out;
    for (const auto& entry : types) {
        if (!out.empty()) out += ", ";
        out += (entry.type.empty() ? "<empty>" : entry.type) + ' ' + std::to_string(entry.count);
    }
    return out;
}

}  // namespace larkspan::analysis::testing

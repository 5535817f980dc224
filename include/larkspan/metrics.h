// Every metric of one member, from one read of its file.
//
// ScanMember runs all rules of a member kind over a single read of the file
// and gives exactly what the member's separate methods give: each metric
// holds its value or the error its method would raise. A metric that fails
// stops alone; the others still run. How each count is defined:
// docs/metrics.md.
//
//   auto m = larkspan::ScanMember(larkspan::MemberKind::kForm, "forms/frmMain.frm");
//   if (auto* lines = std::get_if<std::int32_t>(&m.total_lines)) std::cout << *lines;
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "larkspan/error.h"
#include "larkspan/member_structure.h"
#include "larkspan/string_array.h"

namespace larkspan {

enum class MemberKind { kForm, kClass, kModule, kUserControl };

// A metric's value, or the error that computing it raised.
template <class T>
using Outcome = std::variant<T, Error>;

struct MemberMetrics {
    MemberKind kind = MemberKind::kForm;
    Outcome<std::string> declared_name{std::string()};
    Outcome<std::int32_t> total_lines{0};
    Outcome<std::int32_t> comment_lines{0};
    Outcome<std::int32_t> blank_lines{0};
    Outcome<std::int32_t> variables{0};
    Outcome<std::int32_t> public_procedures{0};
    Outcome<std::int32_t> private_procedures{0};
    std::optional<Outcome<std::int32_t>> property_gets;  // classes, user controls
    std::optional<Outcome<std::int32_t>> property_lets;  // classes, user controls
    Outcome<std::int32_t> enums{0};
    std::optional<Outcome<std::int32_t>> types;   // not modules
    std::optional<Outcome<std::int32_t>> events;  // classes, user controls
    Outcome<std::int32_t> declared_subs{0};
    Outcome<std::int32_t> declared_functions{0};
    std::optional<Outcome<std::int32_t>> controls;   // forms
    std::optional<Outcome<std::int32_t>> menus;      // forms
    std::optional<Outcome<StringArray>> components;  // forms
    // Logical lines of the code region, procedures and their complexity
    // (larkspan/member_structure.h).
    Outcome<std::int32_t> code_lines{0};
    Outcome<std::int32_t> logical_comment_lines{0};
    Outcome<std::int32_t> logical_blank_lines{0};
    Outcome<std::int32_t> procedures{0};
    Outcome<std::int32_t> max_complexity{0};
    Outcome<std::int32_t> complexity{0};
    Outcome<std::vector<Procedure>> procedure_list{std::vector<Procedure>()};  // in file order
    std::optional<Outcome<std::vector<ControlTypeCount>>> control_types;  // forms, user controls
};

// Scans the member file at path (resolved like every path the system opens).
// Never throws for a file problem: an open failure is every metric's error.
MemberMetrics ScanMember(MemberKind kind, const std::string& path);

}  // namespace larkspan

// What lies inside a member: its procedures, and the control types its
// designer description uses (forms and user controls).
//
// The rules (logical lines, the code region, statements, procedure
// boundaries, complexity and nesting, the control inventory) are in
// docs/metrics.md. Every count is a 32-bit value.
//
//   for (const auto& p : larkspan::ListProcedures("classes/clsOrder.cls"))
//       std::cout << p.name << ' ' << p.complexity << '\n';
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

enum class ProcedureKind { kSub, kFunction, kPropertyGet, kPropertyLet, kPropertySet };

enum class Visibility { kPublic, kPrivate, kFriend };

struct Procedure {
    std::string name;  // as declared, decoded as every returned text
    ProcedureKind kind = ProcedureKind::kSub;
    Visibility visibility = Visibility::kPublic;  // public when none is written
    bool is_static = false;
    std::int32_t first_line = 0;  // 1-based physical lines of the file
    std::int32_t last_line = 0;
    std::int32_t lines = 0;  // last_line - first_line + 1
    std::int32_t code_lines = 0;  // logical lines, both ends included
    std::int32_t comment_lines = 0;
    std::int32_t blank_lines = 0;
    std::int32_t parameters = 0;
    std::int32_t complexity = 1;
    std::int32_t max_nesting = 0;

    bool operator==(const Procedure&) const = default;
};

// One control type of a designer description and how many controls of it
// there are.
struct ControlTypeCount {
    std::string type;  // as written, e.g. "VB.CommandButton"
    std::int32_t count = 0;

    bool operator==(const ControlTypeCount&) const = default;
};

// The texts the reports use: "sub", "function", "property_get",
// "property_let", "property_set"; "public", "private", "friend".
std::string_view ProcedureKindKey(ProcedureKind kind);
std::string_view VisibilityKey(Visibility visibility);

// The procedures of the member file at path, in file order, and the control
// types of a form or user control file (a file that is neither gives them
// all the same way: the inventory of its designer description). Errors are
// thrown as larkspan::Error (53, 70, 75 for a file that cannot be read; 6
// for a count past 2^31 - 1).
std::vector<Procedure> ListProcedures(const std::string& path);
std::vector<ControlTypeCount> ListControlTypes(const std::string& path);

// Adds the control types of one member to a total (a project's): the
// total keeps its order and gains the types it has not seen at its end.
// Error 6 when a count would pass 2^31 - 1.
void AddControlTypes(std::vector<ControlTypeCount>& total,
                     const std::vector<ControlTypeCount>& more);

}  // namespace larkspan

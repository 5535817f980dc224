// The public entries of larkspan/member_structure.h.
#include "larkspan/member_structure.h"

#include <algorithm>

#include "analysis/routines.h"
#include "platform/checked.h"

namespace larkspan {

std::string_view ProcedureKindKey(ProcedureKind kind) {
    switch (kind) {
        case ProcedureKind::kSub:
            return "sub";
        case ProcedureKind::kFunction:
            return "function";
        case ProcedureKind::kPropertyGet:
            return "property_get";
        case ProcedureKind::kPropertyLet:
            return "property_let";
        case ProcedureKind::kPropertySet:
            return "property_set";
    }
    // Every enumerator returns inside the switch, so only a value outside the enum, such as a cast
    // integer, gets here.
    return "sub";
}

std::string_view VisibilityKey(Visibility visibility) {
    switch (visibility) {
        case Visibility::kPublic:
            return "public";
        case Visibility::kPrivate:
            return "private";
        case Visibility::kFriend:
            return "friend";
    }
    // Likewise reached only by a value that is none of the three enumerators.
    return "public";
}

// The rules do not depend on the member kind: the rows of any kind that
// has them serve.
std::vector<Procedure> ListProcedures(const std::string& path) {
    // RowOfKey runs at compile time, so a key missing from the metric table stops the build.
    return analysis::RunMetric<MemberKind::kForm, analysis::RowOfKey("procedure_list")>(path);
}

std::vector<ControlTypeCount> ListControlTypes(const std::string& path) {
    // The table gives this row to forms and user controls only, so kClass or kModule would not fit
    // here.
    return analysis::RunMetric<MemberKind::kForm, analysis::RowOfKey("control_types")>(path);
}

// Merges in place, keeping the order of first appearance: total {A 2} with more {A 3, B 1} becomes
// {A 5, B 1}.
void AddControlTypes(std::vector<ControlTypeCount>& total,
                     const std::vector<ControlTypeCount>& more) {
    for (const ControlTypeCount& entry : more) {
        // The search covers entries appended earlier in this loop, so a type repeated within more
        // is summed too.
        auto found = std::find_if(total.begin(), total.end(), [&](const ControlTypeCount& known) {
            return known.type == entry.type;
        });
        if (found == total.end())
            total.push_back(entry);
        else
            found->count = platform::Add32(found->count, entry.count);
    }
}

}  // namespace larkspan

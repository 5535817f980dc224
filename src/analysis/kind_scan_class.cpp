/*
 * Fixes the kind to class at compile time, behind a plain non-template function.
 */
#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"
#include "platform/inlining.h"

namespace larkspan::analysis {

LARKSPAN_FLATTEN MemberMetrics ScanClassFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kClass>(reader);
}

}  // namespace larkspan::analysis

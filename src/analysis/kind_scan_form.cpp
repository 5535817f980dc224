/*
 * Instantiates the scan template for forms, so callers need only the plain declaration.
 */
#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"
#include "platform/inlining.h"

namespace larkspan::analysis {

LARKSPAN_FLATTEN MemberMetrics ScanFormFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kForm>(reader);
}

}  // namespace larkspan::analysis

/*
 * Instantiates the scan template for user controls, with the kind chosen at compile time.
 */
#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"
#include "platform/inlining.h"

namespace larkspan::analysis {

LARKSPAN_FLATTEN MemberMetrics ScanUserControlFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kUserControl>(reader);
}

}  // namespace larkspan::analysis

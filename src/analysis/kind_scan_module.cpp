/*
 * Instantiates the scan template for standard modules; the reader's lines become one
 * MemberMetrics.
 */
#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"
#include "platform/inlining.h"

namespace larkspan::analysis {

LARKSPAN_FLATTEN MemberMetrics ScanModuleFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kModule>(reader);
}

}  // namespace larkspan::analysis

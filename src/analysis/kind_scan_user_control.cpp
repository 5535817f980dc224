#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"

namespace larkspan::analysis {

MemberMetrics ScanUserControlFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kUserControl>(reader);
}

}  // namespace larkspan::analysis

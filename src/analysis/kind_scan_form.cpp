#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"

namespace larkspan::analysis {

MemberMetrics ScanFormFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kForm>(reader);
}

}  // namespace larkspan::analysis

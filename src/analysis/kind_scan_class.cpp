#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"

namespace larkspan::analysis {

MemberMetrics ScanClassFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kClass>(reader);
}

}  // namespace larkspan::analysis

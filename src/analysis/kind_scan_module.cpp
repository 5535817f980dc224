#include "analysis/kind_scans.h"
#include "analysis/member_scan.h"

namespace larkspan::analysis {

MemberMetrics ScanModuleFile(platform::TextReader& reader) {
    return ScanKind<MemberKind::kModule>(reader);
}

}  // namespace larkspan::analysis

#include "analysis/member_scan.h"

#include "analysis/kind_scans.h"
#include "platform/text_reader.h"

namespace larkspan {

namespace analysis {

MemberMetrics FailedMetrics(MemberKind kind, const Error& error) {
    MemberMetrics metrics;
    metrics.kind = kind;
    ForEachMetricIndex([&](auto index) {
        if (kMetric<index>.Has(kind)) SetField<index>(metrics, error);
    });
    return metrics;
}

}  // namespace analysis

MemberMetrics ScanMember(MemberKind kind, const std::string& path) {
    try {
        return analysis::OutOfMemoryAsError([&] {
            platform::TextReader reader(path);
            // As ScanLines, through the scans compiled one kind to a file.
            MemberMetrics metrics = kind == MemberKind::kForm     ? analysis::ScanFormFile(reader)
                                    : kind == MemberKind::kModule ? analysis::ScanModuleFile(reader)
                                    : kind == MemberKind::kUserControl
                                        ? analysis::ScanUserControlFile(reader)
                                        : analysis::ScanClassFile(reader);
            metrics.kind = kind;
            return metrics;
        });
    } catch (const Error& error) {
        // The file could not be opened, or its scan ran out of memory.
        return analysis::FailedMetrics(kind, error);
    }
}

}  // namespace larkspan

#include "analysis/member_scan.h"

#include "analysis/kind_scans.h"
#include "platform/text_reader.h"

namespace larkspan {

namespace analysis {

MemberMetrics FailedMetrics(MemberKind kind, const Error& error) {
    const bool form = kind == MemberKind::kForm;
    const bool module = kind == MemberKind::kModule;
    const bool has_properties = !form && !module;
    MemberMetrics metrics;
    metrics.kind = kind;
    metrics.declared_name = error;
    metrics.total_lines = error;
    metrics.comment_lines = error;
    metrics.blank_lines = error;
    metrics.variables = error;
    metrics.public_procedures = error;
    metrics.private_procedures = error;
    if (has_properties) {
        metrics.property_gets = error;
        metrics.property_lets = error;
        metrics.events = error;
    }
    metrics.enums = error;
    if (!module) metrics.types = error;
    metrics.declared_subs = error;
    metrics.declared_functions = error;
    if (form) {
        metrics.controls = error;
        metrics.menus = error;
        metrics.components = error;
    }
    return metrics;
}

}  // namespace analysis

MemberMetrics ScanMember(MemberKind kind, const std::string& path) {
    std::optional<platform::TextReader> reader;
    try {
        reader.emplace(path);
    } catch (const Error& error) {
        return analysis::FailedMetrics(kind, error);
    }
    // As ScanLines, through the scans compiled one kind to a file.
    MemberMetrics metrics = kind == MemberKind::kForm     ? analysis::ScanFormFile(*reader)
                            : kind == MemberKind::kModule ? analysis::ScanModuleFile(*reader)
                                                          : analysis::ScanClassFile(*reader);
    metrics.kind = kind;
    return metrics;
}

}  // namespace larkspan

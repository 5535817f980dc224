// The report model: what `larkspan report` knows about one project, taken
// from the object model and nothing else. Every printer (text, JSON, CSV,
// HTML) is a sink of this same model.
//
//   ProjectReport report = AnalyseProject("legacy/Inventory.vbp");
//   if (CountErrors(report) > 0) ...
//
// AnalyseProject assigns the project path on the calling thread, so one
// thread analyses one project at a time (CurrentProjectPath is per thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/metric_table.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan::cli {

// A setting's value: the text settings and the project type are texts, the
// numeric settings Integers.
using SettingValue = std::variant<std::string, std::int32_t>;

struct Setting {
    std::string_view key;    // JSON and CSV name ("major_version")
    std::string_view label;  // text format label ("Major version")
    Outcome<SettingValue> value{SettingValue{std::string()}};
};

struct MemberReport {
    std::string key;   // "E1", "E2", ... in collection order
    std::string name;  // the member's name property (its file as the project writes it)
    MemberMetrics metrics;
};

struct CollectionReport {
    MemberKind kind = MemberKind::kForm;
    Outcome<std::vector<MemberReport>> members{std::vector<MemberReport>()};
};

struct ProjectReport {
    std::string path;
    // Set when assigning the project path failed; nothing else is then known.
    std::optional<Error> open_error;
    std::vector<Setting> settings;  // "type" first, then the 22 settings in order
    Outcome<std::vector<std::string>> objects{std::vector<std::string>()};
    Outcome<std::vector<std::string>> references{std::vector<std::string>()};
    std::array<CollectionReport, 4> collections;  // forms, classes, modules, user controls
    // The control types of its forms (in position order), then of its user
    // controls, in order of first appearance; members that failed add none.
    Outcome<std::vector<ControlTypeCount>> control_types{std::vector<ControlTypeCount>()};
};

// The control types of a project's forms, then its user controls.
std::vector<ControlTypeCount> ProjectControlTypes(
    const std::array<CollectionReport, 4>& collections);

// Analyses one project through the object model on the calling thread.
ProjectReport AnalyseProject(const std::string& path);

// A report for a path that failed before the project could be read (a group
// file that cannot be read).
ProjectReport FailedProject(std::string path, Error error);

// --- Member kinds -----------------------------------------------------------

// Every member kind with its names, in collection order.
struct KindInfo {
    MemberKind kind;
    std::string_view key;             // "form": the CSV kind column, the Python kind
    std::string_view collection_key;  // "forms": JSON and Python name of the collection
    std::string_view title;           // "Forms": the heading of its section
    std::string_view one;             // "form": one member, in running text
    std::string_view many;            // "forms": several
};

inline constexpr std::array<KindInfo, 4> kKindInfo = {{
    {MemberKind::kForm, "form", "forms", "Forms", "form", "forms"},
    {MemberKind::kClass, "class", "classes", "Classes", "class", "classes"},
    {MemberKind::kModule, "module", "modules", "Modules", "module", "modules"},
    {MemberKind::kUserControl, "user_control", "user_controls", "User controls", "user control",
     "user controls"},
}};

inline constexpr std::array<MemberKind, 4> kMemberKinds = {kKindInfo[0].kind, kKindInfo[1].kind,
                                                           kKindInfo[2].kind, kKindInfo[3].kind};

// The row of a kind (any other value: the user controls').
constexpr const KindInfo& KindOf(MemberKind kind) {
    for (const KindInfo& info : kKindInfo)
        if (info.kind == kind) return info;
    return kKindInfo.back();
}

constexpr std::string_view KindKey(MemberKind kind) {
    return KindOf(kind).key;
}
constexpr std::string_view CollectionKey(MemberKind kind) {
    return KindOf(kind).collection_key;
}
constexpr std::string_view CollectionTitle(MemberKind kind) {
    return KindOf(kind).title;
}

// --- Metrics ----------------------------------------------------------------

// The metrics are the rows of the metric table (analysis/metric_table.h).
using analysis::CsvPlace;
using analysis::kMetricInfo;
using analysis::MetricInfo;
using analysis::MetricType;

// One metric's outcome inside a MemberMetrics, or monostate when the member
// does not carry it.
using MetricCell = std::variant<std::monostate, const Outcome<std::string>*,
                                const Outcome<std::int32_t>*, const Outcome<StringArray>*>;

MetricCell Metric(const MemberMetrics& metrics, std::size_t column);

// The error inside a metric cell, or nullptr.
const Error* CellError(const MetricCell& cell);

// The count inside a metric cell, or nullptr (not a count, or failed).
const std::int32_t* CountOf(const MetricCell& cell);

// A cell as text: "" where the kind has no such metric, the value, a list's
// items joined with separator, or failed(error) for a failed metric.
std::string CellText(const MetricCell& cell, std::string_view separator,
                     std::string (*failed)(const Error&));

// --- Counting ---------------------------------------------------------------

// The number of error values in the report of one project: the failure to
// read it (then nothing else counts), each failed setting, list and
// collection, and each failed metric. Every printer and the exit status
// count through these.
std::size_t CountErrors(const ProjectReport& report);
// The failed metrics of one member.
std::size_t CountErrors(const MemberReport& member);

// The running totals a printer shows at the end.
struct ReportTotals {
    std::size_t projects = 0;
    std::size_t members = 0;
    std::int64_t lines = 0;  // the line counts of every member, errors skipped
    std::size_t errors = 0;

    void Add(const ProjectReport& report);
    ReportTotals& operator+=(const ReportTotals& other);
};

}  // namespace larkspan::cli

// The report model: what `larkspan report` knows about one project, taken
// from the object model and nothing else. Every printer (text, JSON, CSV,
// HTML) is a sink of this same model.
//
//   ProjectReport report = AnalyseProject("legacy/Inventory.vbp");
//   if (!ProjectProblems(report).empty()) ...
//
// AnalyseProject assigns the project path on the calling thread, so one
// thread analyses one project at a time (CurrentProjectPath is per thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/metric_table.h"
#include "cli/listed_files.h"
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
    std::string file;  // the file looked for: the name below the project's folder, resolved
    std::string
        real_path;  // the file's real path (see platform::RealPath), which tells files apart
    MemberMetrics metrics;
    // Its share of the output, when the printer makes it on the thread that
    // scanned the member (see ReportPrinter::RenderMember); else empty.
    std::string rendered;
};

struct CollectionReport {
    MemberKind kind = MemberKind::kForm;
    Outcome<std::vector<MemberReport>> members{std::vector<MemberReport>()};
};

struct ProjectReport {
    std::string path;
    std::string file;  // the project file looked for: path resolved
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

// A project read up to its members' metrics: its report with every member
// listed but not scanned yet, and the scan of each member in report order.
// Running every scan, each on a thread whose current project path is this
// project's (any thread, in any order), then FinishProject, gives the
// report AnalyseProject gives: one large project can use many threads.
class ProjectOutline {
  public:
    // Reads the project on the calling thread (which keeps it as its
    // current project path), as AnalyseProject does before the members.
    explicit ProjectOutline(const std::string& path);

    std::size_t ScanCount() const { return scans_.size(); }
    // Runs scan number index (from 0); each once, any thread.
    void Scan(std::size_t index);
    // The member scan number index fills (valid until Finish).
    MemberReport& ScannedMember(std::size_t index);
    // The report, once every scan has run.
    ProjectReport Finish() &&;

  private:
    struct MemberScan {
        std::size_t collection;                   // in report.collections
        std::size_t member;                       // in its members
        std::function<void(MemberReport&)> scan;  // fills its file, real path and metrics
        std::optional<Error> error;               // what the scan threw
    };
    ProjectReport report_;
    std::vector<MemberScan> scans_;
};

// A report for a path that failed before the project could be read (a group
// file that cannot be read).
ProjectReport FailedProject(std::string path, Error error);

// About the bytes a report holds (its texts, members, procedures and any
// output rendered ahead), for bounding what waits in memory.
std::size_t HeldBytes(const ProjectReport& report);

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
using analysis::TotalOf;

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

// --- Procedures -------------------------------------------------------------

// A field of a procedure as the reports give it.
using ProcedureValue = std::variant<std::string_view, bool, std::int32_t>;

struct ProcedureField {
    std::string_view key;      // JSON and CSV name
    std::string_view heading;  // text and HTML column heading
    ProcedureValue (*value)(const Procedure& procedure);
};

// Every field of a procedure, in report order.
extern const std::array<ProcedureField, 13> kProcedureFields;

// A procedure value as text: "true"/"false" for a flag.
std::string ProcedureValueText(const ProcedureValue& value);

// One procedure of a report, with where it is.
struct RankedProcedure {
    const ProjectReport* project;
    const CollectionReport* collection;
    const MemberReport* member;
    const Procedure* procedure;
};

// The procedures of the projects, most complex first; equal complexities
// by project order, then member position (collection order, then position
// in the collection), then first_line. At most limit of them; count, when
// given, is set to the number of procedures in all.
std::vector<RankedProcedure> MostComplexProcedures(std::span<const ProjectReport* const> projects,
                                                   std::size_t limit, std::size_t* count = nullptr);

// --- Problems and totals ----------------------------------------------------

// The error a failed member is listed with: its first failed metric's, or
// else that of a list that failed on its own (a count of its procedures
// past 2^31 - 1); none for a member without a failure.
const Error* MemberError(const MemberMetrics& metrics);

// What failed, counted once each: a project that could not be read, a list
// (objects, references, a member collection, the control types), a setting,
// or a member (however many of its metrics failed with it).
enum class ProblemKind { kProject, kList, kSetting, kMember };

struct Problem {
    ProblemKind kind = ProblemKind::kProject;
    std::string project;     // the project's path as the report shows it
    std::string subject;     // the list or setting key ("references"), the member's kind
    std::string name;        // a member's name as the project writes it
    std::string looked_for;  // a project's or member's file looked for
    Error error;
};

// The problems of one project, in report order: the project, its settings,
// its lists, then its members.
std::vector<Problem> ProjectProblems(const ProjectReport& report);

// One line: "legacy/Inventory.vbp: class sql\DbConnection.cls: error 53:
// File not found (legacy/sql/DbConnection.cls)".
std::string ProblemLine(const Problem& problem);

// A member file of the report's folders that no reported project lists.
struct UnlistedFile {
    std::string path;       // as the report shows it (below a directory argument)
    std::string real_path;  // see platform::RealPath
    MemberMetrics metrics;  // its kind (from the extension) and every metric
};

// An unlisted file (real_path: platform::RealPath of disk_path) scanned from disk, on
// the calling thread.
UnlistedFile ScanUnlistedFile(std::string path, std::string real_path, const std::string& disk_path,
                              MemberKind kind);

struct ProblemCounts {
    std::size_t projects = 0;
    std::size_t lists = 0;
    std::size_t settings = 0;
    std::size_t members = 0;

    std::size_t Total() const { return projects + lists + settings + members; }
};

// The report's totals. Members are counted as entries (a file two projects
// list is two members); files and lines by real path, each file once.
struct ReportTotals {
    std::size_t projects = 0;
    std::size_t members = 0;
    std::size_t distinct_files = 0;
    std::size_t shared_files = 0;  // distinct files listed more than once
    std::int64_t lines = 0;        // total_lines of each distinct file, failures left out
    ProblemCounts problems;
    std::size_t unlisted_files = 0;
};

// What one project adds to the totals, worked out where it was analysed.
struct ProjectTally {
    struct File {
        // Of its real path (ListedFiles::DigestOf): worked out on the
        // thread that finished the project, not on the writing thread.
        ListedFiles::Slot digest;
        std::optional<std::int32_t> lines;  // absent when they could not be counted
    };
    std::vector<File> files;  // one per member entry
    std::vector<Problem> problems;
};

ProjectTally TallyProject(const ProjectReport& report);

// The whole report's totals, its problems and its unlisted files, gathered
// in report order on the writing thread.
class ReportSummary {
  public:
    void Add(ProjectTally tally);
    // Whether a reported project lists the file whose real path has this
    // digest (ListedFiles::DigestOf, worked out ahead).
    bool Lists(const ListedFiles::Slot& digest) const;
    void AddUnlisted(UnlistedFile file);

    const ReportTotals& Totals() const { return totals_; }
    const std::vector<Problem>& Problems() const { return problems_; }
    const std::vector<UnlistedFile>& UnlistedFiles() const { return unlisted_; }

  private:
    ReportTotals totals_;
    std::vector<Problem> problems_;
    std::vector<UnlistedFile> unlisted_;
    ListedFiles listings_;  // by real path
};

// "56 projects, 501 members (486 distinct files, 15 shared), 465,767 lines,
// 35 problems; 32 files in no project" (the last part only when there are
// such files).
std::string SummaryLine(const ReportTotals& totals);

// A count with thousands separators: "465,767".
std::string Thousands(std::int64_t count);

}  // namespace larkspan::cli

/*
 * Builds the report of one project and turns reports into table cells, problem lists, rankings and
 * run totals. Constructing a ProjectOutline reads the project file and lists the members; Scan
 * then fills in one member at a time, and Finish, called after the last scan, folds scan errors
 * into their collections and gives the report away. Errors are kept as values at the place where
 * they arose, and ProjectProblems gathers them later. TallyProject cuts a report down to file
 * digests, line counts and problems, which ReportSummary::Add takes into the totals.
 */
#include "cli/report_model.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "analysis/memory_lines.h"
#include "larkspan/collections.h"
#include "larkspan/members.h"
#include "larkspan/project.h"
#include "platform/path_resolver.h"
#include "platform/real_path.h"
#include "project/lists.h"
#include "project/setting_table.h"
#include "project/settings.h"

namespace larkspan::cli {
namespace {

// Runs a reader of the object model and keeps its value or its error.
template <class T, class Reader>
Outcome<T> Capture(Reader&& read) {
    // The index names the alternative of the Outcome: 0 for the value, 1 for the error. Only Error
    // is kept this way; other exceptions, such as a failed allocation, pass through to the caller.
    try {
        return Outcome<T>(std::in_place_index<0>, read());
    } catch (const Error& error) {
        return Outcome<T>(std::in_place_index<1>, error);
    }
}

// The project type from the first line of the text read (the object model
// reads the file again for it).
std::string ProjectTypeOf(const ProjectFileText& project) {
    auto lines = analysis::MemoryLines::OfReadText(project.text, project.decoded);
    return project::ProjectTypeOfFirstLine(lines.ReadLine());
}

// Reads the settings in the order of kSettings. Each value is captured by itself, so a setting
// that fails keeps its row, with the error in it, and the rows after it are still read.
std::vector<Setting> ReadSettings(const ProjectBasics& basics) {
    std::vector<Setting> settings;
    settings.reserve(project::kSettings.size());
    for (const project::SettingRow& row : project::kSettings) {
        Setting setting{row.key, row.label};
        setting.value = Capture<SettingValue>([&]() -> SettingValue {
            // The project type is told by its reader, compared as a member pointer, and is
            // answered from the text already read. The other rows call the reader that fits their
            // type: row.text for texts, row.number for the rest.
            if (row.text == &ProjectBasics::ProjectType) return ProjectTypeOf(basics.ProjectFile());
            if (row.type == project::SettingType::kText) return (basics.*row.text)();
            return std::int32_t{(basics.*row.number)()};
        });
        settings.push_back(std::move(setting));
    }
    return settings;
}

// Copies the items into strings of their own, so the result does not depend on the array.
std::vector<std::string> ItemsOf(const StringArray& array) {
    auto items = array.Items();
    return {items.begin(), items.end()};
}

// The members of a collection with their names, and for each the scan
// that fills the rest: its file looked for, its real path and its metrics
// (looking the file up is work of the scan's thread too, so the members of
// a large project are looked up on many threads at once).
using MemberScanner = std::function<void(MemberReport&)>;
// The two vectors run in parallel: scans[i] is the work that completes members[i].
struct ListedMembers {
    std::vector<MemberReport> members;
    std::vector<MemberScanner> scans;
};

// Count and name are pointers to member functions, which lets one body serve all four collection
// classes. Keys and names are settled here, on the calling thread; the file work is only packed
// into scans for later. An Error from the collection or from a name leaves the function, and the
// caller makes it the error of the whole collection.
template <class Collection, class Count, class Name>
ListedMembers ListMembers(const ProjectFileText& project, Count count, Name name) {
    const auto collection = std::make_shared<const Collection>(project);
    ListedMembers listed;
    const std::int32_t total = ((*collection).*count)();
    listed.members.reserve(static_cast<std::size_t>(total));
    listed.scans.reserve(static_cast<std::size_t>(total));
    for (std::int32_t position = 1; position <= total; ++position) {
        // Item counts from 1, so the first member gets position 1 and the key "E1".
        auto member = collection->Item(position);
        // The member at position k carries the key "E" k.
        std::string key = "E";
        key += std::to_string(position);
        // File, real path and metrics stay empty here until the member's scan writes them.
        listed.members.push_back(
            {std::move(key), ((*member).*name)(), {}, {}, MemberMetrics{}, {}});
        // The scan runs after this loop has ended, so it holds member by copy. It writes to
        // nothing but the MemberReport it is given. If ScanAll throws, the file and the real path
        // stay empty.
        listed.scans.emplace_back([member](MemberReport& report) {
            // Read first: the lookup then knows the file from its open.
            report.metrics = member->ScanAll();
            platform::Seen seen;
            // ResolvePath gets seen to fill and RealPath then uses it together with the resolved
            // file, so these two lines keep this order.
            report.file = platform::ResolvePath(member->MemberFilePath(), &seen);
            report.real_path = platform::RealPath(report.file, seen);
        });
    }
    return listed;
}

// The collection of a kind made from the project text read once.
ListedMembers ListCollection(const ProjectFileText& project, MemberKind kind) {
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. The user control case leaves the switch for the return below, which gives every path
    // through the function a result.
    switch (kind) {
        case MemberKind::kForm:
            return ListMembers<FormCollection>(project, &FormCollection::CountForms,
                                               &ProjectForm::GetFormName);
        case MemberKind::kClass:
            return ListMembers<ClassCollection>(project, &ClassCollection::CountClasses,
                                                &ProjectClass::GetClassName);
        case MemberKind::kModule:
            return ListMembers<ModuleCollection>(project, &ModuleCollection::CountModules,
                                                 &ProjectModule::GetModuleName);
        case MemberKind::kUserControl:
            break;
    }
    return ListMembers<ControlCollection>(project, &ControlCollection::CountControls,
                                          &ProjectControl::GetControlName);
}

}  // namespace

// Does all the work of a report that needs no member file, and queues one scan for each member
// listed. Path and file are set before the project is opened, because the problem line of a
// project that fails to open shows both.
ProjectOutline::ProjectOutline(const std::string& path) {
    report_.path = path;
    report_.file = platform::ResolvePath(path);
    ProjectBasics project;
    try {
        project.SetProjectPath(path);
    } catch (const Error& error) {
        // A project that cannot be opened ends here: it has no scans, and its settings, lists and
        // collections stay as they were constructed.
        report_.open_error = error;
        return;
    }
    report_.settings = ReadSettings(project);
    // Everything below comes from the one read of the project file above.
    const ProjectFileText text = project.ProjectFile();
    report_.objects = Capture<std::vector<std::string>>(
        [&] { return ItemsOf(project::ListProjectObjects(text)); });
    report_.references = Capture<std::vector<std::string>>(
        [&] { return ItemsOf(project::ListProjectReferences(text)); });
    // The position in kMemberKinds is also the position in report_.collections, and each scan
    // remembers it as its way back to the member.
    for (std::size_t i = 0; i < kMemberKinds.size(); ++i) {
        CollectionReport& collection = report_.collections[i];
        collection.kind = kMemberKinds[i];
        try {
            ListedMembers listed = ListCollection(text, kMemberKinds[i]);
            // Scans are queued by collection and then by member, the order on which Finish relies
            // to find the first error. When ListCollection throws, nothing has been queued for
            // that kind, so every queued scan belongs to a collection that holds a member list.
            for (std::size_t m = 0; m < listed.scans.size(); ++m)
                scans_.push_back({i, m, std::move(listed.scans[m]), std::nullopt});
            // Moving the vector keeps its elements in their places, so the index m in each scan
            // stays right.
            collection.members = std::move(listed.members);
        } catch (const Error& error) {
            collection.members = Outcome<std::vector<MemberReport>>(std::in_place_index<1>, error);
        }
    }
}

// Index must be below the number of scans, and Finish must not have run. A call writes to its own
// member and its own error slot and changes the size of no vector, so calls for different indexes
// write to different objects. An Error is stored, not thrown.
void ProjectOutline::Scan(std::size_t index) {
    MemberScan& scan = scans_[index];
    auto& members =
        std::get<std::vector<MemberReport>>(report_.collections[scan.collection].members);
    try {
        scan.scan(members[scan.member]);
    } catch (const Error& error) {
        scan.error = error;
    }
}

// Takes the same index as Scan and gives the member that scan fills. It has to be called before
// Finish, which empties scans_ and may put an error in place of a member list.
MemberReport& ProjectOutline::ScannedMember(std::size_t index) {
    const MemberScan& scan = scans_[index];
    return std::get<std::vector<MemberReport>>(
        report_.collections[scan.collection].members)[scan.member];
}

ProjectReport ProjectOutline::Finish() && {
    // A member whose scan failed fails its collection, as reading the
    // collection member by member would: the first one in order counts.
    for (const MemberScan& scan : scans_) {
        auto& collection = report_.collections[scan.collection];
        // Once a collection holds an error, the check keeps later ones from replacing it: if
        // members 2 and 5 fail, the error of member 2 stays. The collection's other members are
        // dropped with the list.
        if (scan.error && std::holds_alternative<std::vector<MemberReport>>(collection.members))
            collection.members =
                Outcome<std::vector<MemberReport>>(std::in_place_index<1>, *scan.error);
    }
    // Lets go of the member objects that the scans held.
    scans_.clear();
    // Has to follow the loop above, so that a collection which failed adds nothing to the control
    // types.
    if (!report_.open_error)
        report_.control_types = Capture<std::vector<ControlTypeCount>>(
            [&] { return ProjectControlTypes(report_.collections); });
    return std::move(report_);
}

// The whole sequence on one thread: list, scan each member in order, finish. Finish can only be
// called on an rvalue, hence the move.
ProjectReport AnalyseProject(const std::string& path) {
    ProjectOutline outline(path);
    for (std::size_t i = 0; i < outline.ScanCount(); ++i) outline.Scan(i);
    return std::move(outline).Finish();
}

// Adds up the control types of all members whose list could be read. Collections that failed are
// passed over, and so is a member whose own list is an error; MemberError reports that one.
std::vector<ControlTypeCount> ProjectControlTypes(
    const std::array<CollectionReport, 4>& collections) {
    std::vector<ControlTypeCount> total;
    for (const CollectionReport& collection : collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members) {
            const auto& types = member.metrics.control_types;
            if (!types) break;  // a kind without a designer description
            if (const auto* list = std::get_if<std::vector<ControlTypeCount>>(&*types))
                AddControlTypes(total, *list);
        }
    }
    return total;
}

ProjectReport FailedProject(std::string path, Error error) {
    ProjectReport report;
    // The path is resolved before the next line moves it away.
    report.file = platform::ResolvePath(path);
    report.path = std::move(path);
    report.open_error = std::move(error);
    return report;
}

// Estimates the memory a report keeps in use. Strings count by capacity, the room they hold, not
// by length. Error texts and the texts of setting values are left out, so the result suits a limit
// on memory, not exact accounting.
std::size_t HeldBytes(const ProjectReport& report) {
    std::size_t bytes = sizeof report + report.path.capacity() + report.file.capacity();
    auto texts = [&](const Outcome<std::vector<std::string>>& list) {
        if (const auto* items = std::get_if<std::vector<std::string>>(&list))
            for (const std::string& item : *items) bytes += sizeof item + item.capacity();
    };
    texts(report.objects);
    texts(report.references);
    bytes += report.settings.capacity() * sizeof(Setting);
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members) {
            bytes += sizeof member + member.key.capacity() + member.name.capacity() +
                     member.file.capacity() + member.real_path.capacity() +
                     member.rendered.capacity();
            const MemberMetrics& metrics = member.metrics;
            if (const auto* list = std::get_if<std::vector<Procedure>>(&metrics.procedure_list))
                for (const Procedure& procedure : *list)
                    bytes += sizeof procedure + procedure.name.capacity();
            if (metrics.control_types)
                if (const auto* list =
                        std::get_if<std::vector<ControlTypeCount>>(&*metrics.control_types))
                    for (const ControlTypeCount& entry : *list)
                        bytes += sizeof entry + entry.type.capacity();
            if (metrics.components)
                if (const auto* list = std::get_if<StringArray>(&*metrics.components))
                    for (const std::string& item : list->Items())
                        bytes += sizeof item + item.capacity();
        }
    }
    return bytes;
}

namespace {

// Reads one column, fixed at compile time. The cell is empty when the column does not apply to the
// member's kind or the field is absent. Otherwise it points into metrics, which therefore has to
// outlive the cell.
template <std::size_t kIndex>
MetricCell CellAt(const MemberMetrics& metrics) {
    if (!analysis::kMetric<kIndex>.Has(metrics.kind)) return std::monostate{};
    if (const auto* field = analysis::FieldOf<kIndex>(metrics)) return field;
    return std::monostate{};
}

// One reader for each column, built at compile time: entry 2 is CellAt<2>. The table lets a column
// number known only at run time reach code that needs it as a template argument.
constexpr auto kCellReaders = []<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    return std::array<MetricCell (*)(const MemberMetrics&), sizeof...(kIndex)>{&CellAt<kIndex>...};
}
(std::make_index_sequence<analysis::kMetricColumnCount>{});

}  // namespace

// A column past the last one gives an empty cell, not an error.
MetricCell Metric(const MemberMetrics& metrics, std::size_t column) {
    if (column >= kCellReaders.size()) return std::monostate{};
    return kCellReaders[column](metrics);
}

// An empty cell gives an empty text, and a cell with an error gives whatever failed makes of it.
// Separator matters only for lists: the items "a" and "b" with "; " become "a; b".
std::string CellText(const MetricCell& cell, std::string_view separator,
                     std::string (*failed)(const Error&)) {
    // One overload for each type a cell can hold; std::visit does not compile if a type added to
    // MetricCell finds none.
    struct Visitor {
        std::string_view separator;
        std::string (*failed)(const Error&);

        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const Outcome<std::string>* value) const {
            if (const auto* error = std::get_if<Error>(value)) return failed(*error);
            return std::get<std::string>(*value);
        }
        std::string operator()(const Outcome<std::int32_t>* value) const {
            if (const auto* error = std::get_if<Error>(value)) return failed(*error);
            return std::to_string(std::get<std::int32_t>(*value));
        }
        std::string operator()(const Outcome<StringArray>* value) const {
            if (const auto* error = std::get_if<Error>(value)) return failed(*error);
            std::string joined;
            for (const std::string& item : std::get<StringArray>(*value).Items()) {
                if (!joined.empty()) joined += separator;
                joined += item;
            }
            return joined;
        }
    };
    return std::visit(Visitor{separator, failed}, cell);
}

// Gives null for an empty cell and for one with a value. The error returned lies inside the
// metrics the cell points to and lives as long as they do.
const Error* CellError(const MetricCell& cell) {
    return std::visit(
        [](const auto& outcome) -> const Error* {
            // An empty cell has no outcome to ask, so the other branch must not even be compiled
            // for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(outcome)>, std::monostate>) {
                return nullptr;
            } else {
                return std::get_if<Error>(outcome);
            }
        },
        cell);
}

// Finds a member's first error: the metric columns in order, then the procedure list, then the
// control types. Later errors of the same member are not looked for, so a member makes one problem
// at most.
const Error* MemberError(const MemberMetrics& metrics) {
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (const Error* error = CellError(Metric(metrics, column))) return error;
    if (const auto* error = std::get_if<Error>(&metrics.procedure_list)) return error;
    if (metrics.control_types)
        if (const auto* error = std::get_if<Error>(&*metrics.control_types)) return error;
    return nullptr;
}

namespace {

// The key becomes the subject of the problem. Name and looked_for stay empty, as a list has no
// file of its own.
template <class T>
void AddListProblem(std::vector<Problem>& problems, const ProjectReport& report,
                    std::string_view key, const Outcome<T>& list) {
    if (const auto* error = std::get_if<Error>(&list))
        problems.push_back({ProblemKind::kList, report.path, std::string(key), {}, {}, *error});
}

}  // namespace

// Gathers the errors in a set order: settings, lists, collections, control types, and last the
// single members. A collection that failed as a whole appears once, as a list; it holds no members
// for the last loop to visit.
std::vector<Problem> ProjectProblems(const ProjectReport& report) {
    std::vector<Problem> problems;
    if (report.open_error) {
        problems.push_back(
            {ProblemKind::kProject, report.path, {}, {}, report.file, *report.open_error});
        // Nothing else in the report was read, so the open error is the project's only problem.
        return problems;
    }
    for (const Setting& setting : report.settings)
        if (const auto* error = std::get_if<Error>(&setting.value))
            problems.push_back(
                {ProblemKind::kSetting, report.path, std::string(setting.key), {}, {}, *error});
    AddListProblem(problems, report, "objects", report.objects);
    AddListProblem(problems, report, "references", report.references);
    for (const CollectionReport& collection : report.collections)
        AddListProblem(problems, report, CollectionKey(collection.kind), collection.members);
    AddListProblem(problems, report, "control_types", report.control_types);
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members)
            if (const Error* error = MemberError(member.metrics))
                problems.push_back({ProblemKind::kMember, report.path,
                                    std::string(KindKey(collection.kind)), member.name, member.file,
                                    *error});
    }
    return problems;
}

// One row for each column of a procedure table: key, heading and reader. The name is returned as a
// view into the Procedure, so that value must not outlive it. A new row needs the array size
// raised as well, or it does not compile.
const std::array<ProcedureField, 13> kProcedureFields = {{
    {"name", "Procedure", [](const Procedure& p) -> ProcedureValue { return p.name; }},
    {"kind", "Kind", [](const Procedure& p) -> ProcedureValue { return ProcedureKindKey(p.kind); }},
    {"visibility", "Visibility",
     [](const Procedure& p) -> ProcedureValue { return VisibilityKey(p.visibility); }},
    {"static", "Static", [](const Procedure& p) -> ProcedureValue { return p.is_static; }},
    {"first_line", "First line", [](const Procedure& p) -> ProcedureValue { return p.first_line; }},
    {"last_line", "Last line", [](const Procedure& p) -> ProcedureValue { return p.last_line; }},
    {"lines", "Lines", [](const Procedure& p) -> ProcedureValue { return p.lines; }},
    {"code_lines", "Code", [](const Procedure& p) -> ProcedureValue { return p.code_lines; }},
    {"comment_lines", "Comments",
     [](const Procedure& p) -> ProcedureValue { return p.comment_lines; }},
    {"blank_lines", "Blanks", [](const Procedure& p) -> ProcedureValue { return p.blank_lines; }},
    {"parameters", "Parameters", [](const Procedure& p) -> ProcedureValue { return p.parameters; }},
    {"complexity", "Complexity", [](const Procedure& p) -> ProcedureValue { return p.complexity; }},
    {"max_nesting", "Nesting", [](const Procedure& p) -> ProcedureValue { return p.max_nesting; }},
}};

// Flags are written as words, since std::to_string would turn them into 1 and 0.
std::string ProcedureValueText(const ProcedureValue& value) {
    if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return std::to_string(std::get<std::int32_t>(value));
}

// Ranks the procedures of all projects and returns the first limit of them. The entries are
// pointers into the reports, which have to stay in place and unchanged while the result is in use.
// Collections and procedure lists that hold an error are skipped.
std::vector<RankedProcedure> MostComplexProcedures(std::span<const ProjectReport* const> projects,
                                                   std::size_t limit, std::size_t* count) {
    // Gathered in project, member and file order: equal complexities keep
    // the order of their places here.
    std::vector<RankedProcedure> all;
    for (const ProjectReport* project : projects)
        for (const CollectionReport& collection : project->collections) {
            const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
            if (members == nullptr) continue;
            for (const MemberReport& member : *members) {
                const auto* list =
                    std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list);
                if (list == nullptr) continue;
                // The list is in file order, that is by first_line.
                for (const Procedure& procedure : *list)
                    all.push_back({project, &collection, &member, &procedure});
            }
        }
    // The number of all procedures found, taken before the limit cuts the list; a caller that does
    // not need it passes null.
    if (count != nullptr) *count = all.size();
    // Only the first limit are put in order: by complexity (the key is its
    // negation), then by place.
    std::vector<std::pair<std::int64_t, std::size_t>> order(all.size());
    // Complexities 4, 9 and 9 become {-4, 0}, {-9, 1} and {-9, 2}; with a limit of 2, places 1 and
    // 2 are returned in that order. Widening to 64 bits comes before the negation, as the smallest
    // 32-bit value has no opposite in 32 bits.
    for (std::size_t place = 0; place < all.size(); ++place)
        order[place] = {-std::int64_t{all[place].procedure->complexity}, place};
    // The smaller of the two numbers keeps first inside the vector when there are fewer procedures
    // than limit.
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(std::min(limit, all.size()));
    // This sort does not keep equal elements in order by itself. The place in each pair makes all
    // pairs different, which settles ties.
    std::partial_sort(order.begin(), first, order.end());
    std::vector<RankedProcedure> ranked;
    ranked.reserve(static_cast<std::size_t>(first - order.begin()));
    for (auto entry = order.begin(); entry != first; ++entry) ranked.push_back(all[entry->second]);
    return ranked;
}

namespace {

// Found by role at compile time, so reordering the metric columns does not disturb the line
// totals.
constexpr std::size_t kLinesColumn = analysis::MetricOfRole(analysis::MetricRole::kLines);

}  // namespace

// Null for an empty cell, for a cell of another type and for a count that failed, so callers need
// one check. The pointer leads into the metrics, not into the cell.
const std::int32_t* CountOf(const MetricCell& cell) {
    const auto* count = std::get_if<const Outcome<std::int32_t>*>(&cell);
    return count == nullptr ? nullptr : std::get_if<std::int32_t>(*count);
}

// Builds one line from project, place, error and file. A list problem reads, for example, "a.vbp:
// objects: error 53: File not found". A project problem adds no place, because the line already
// starts with the project.
std::string ProblemLine(const Problem& problem) {
    std::string line = problem.project + ": ";
    switch (problem.kind) {
        case ProblemKind::kProject:
            break;
        case ProblemKind::kSetting:
            line += "setting " + problem.subject + ": ";
            break;
        case ProblemKind::kList:
            line += problem.subject + ": ";
            break;
        case ProblemKind::kMember:
            line += problem.subject + " " + problem.name + ": ";
            break;
    }
    line += "error " + std::to_string(problem.error.number()) + ": " + problem.error.description();
    // ProjectProblems fills looked_for for project and member problems; settings and lists leave
    // it empty and get no brackets.
    if (!problem.looked_for.empty()) line += " (" + problem.looked_for + ")";
    return line;
}

// The file is read from disk_path, while path and real_path are only passed on into the result.
UnlistedFile ScanUnlistedFile(std::string path, std::string real_path, const std::string& disk_path,
                              MemberKind kind) {
    return {std::move(path), std::move(real_path), ScanMember(kind, disk_path)};
}

// Keeps what the totals need from a report, copied out, so the report itself need not be kept for
// ReportSummary::Add.
ProjectTally TallyProject(const ProjectReport& report) {
    ProjectTally tally;
    tally.problems = ProjectProblems(report);
    // Counted first so that the vector gets its room in one step.
    std::size_t count = 0;
    for (const CollectionReport& collection : report.collections)
        if (const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members))
            count += members->size();
    tally.files.reserve(count);
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members) {
            ProjectTally::File file{ListedFiles::DigestOf(member.real_path), std::nullopt};
            // A member whose line count is missing or failed keeps lines unset but is still
            // tallied as a file. The pointer stays valid although the cell is a temporary, since
            // it leads into member.metrics.
            if (const auto* lines = CountOf(Metric(member.metrics, kLinesColumn)))
                file.lines = *lines;
            tally.files.push_back(std::move(file));
        }
    }
    return tally;
}

// Every listing counts as a member, but a file's lines count once. A file of 100 lines listed by
// three projects adds 3 members, 1 distinct file, 1 shared file and 100 lines. Problems are
// appended as they come, so the order of the calls is the order of the problem list.
void ReportSummary::Add(ProjectTally tally) {
    ++totals_.projects;
    totals_.members += tally.files.size();
    for (ProjectTally::File& file : tally.files) {
        switch (listings_.Add(file.digest)) {
            case ListedFiles::kFirstTime:
                ++totals_.distinct_files;
                if (file.lines) totals_.lines += *file.lines;
                break;
            // Shared files are counted at their second listing only, which makes the total a
            // number of files and not of repeated listings.
            case ListedFiles::kSecondTime:
                ++totals_.shared_files;
                break;
            case ListedFiles::kMoreTimes:
                break;
        }
    }
    for (Problem& problem : tally.problems) {
        switch (problem.kind) {
            case ProblemKind::kProject:
                ++totals_.problems.projects;
                break;
            case ProblemKind::kList:
                ++totals_.problems.lists;
                break;
            case ProblemKind::kSetting:
                ++totals_.problems.settings;
                break;
            case ProblemKind::kMember:
                ++totals_.problems.members;
                break;
        }
        problems_.push_back(std::move(problem));
    }
}

// Knows only the projects added so far, so a file can be called unlisted only after the last Add.
// The digest has to come from ListedFiles::DigestOf, as those in the tallies do.
bool ReportSummary::Lists(const ListedFiles::Slot& digest) const {
    return listings_.Contains(digest);
}

// Unlisted files have a count of their own and change neither the members nor the lines of the
// totals.
void ReportSummary::AddUnlisted(UnlistedFile file) {
    ++totals_.unlisted_files;
    unlisted_.push_back(std::move(file));
}

std::string Thousands(std::int64_t count) {
    std::string digits = std::to_string(count);  // no negation: the smallest count has no opposite
    const std::size_t sign = count < 0 ? 1 : 0;
    // Works from the end, so an insertion does not move the digits still to be grouped: 1234567
    // becomes 1234,567 and then 1,234,567. Leaving the sign out of the bound keeps -123 from
    // becoming -,123.
    for (std::size_t at = digits.size(); at > sign + 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

namespace {

// Only exactly 1 takes the singular; 0 takes the plural, as in "0 lines".
std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    return Thousands(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Gives a line such as "2 projects, 5 members (4 distinct files, 1 shared), 1,200 lines, 0
// problems".
std::string SummaryLine(const ReportTotals& totals) {
    const auto count = [](std::size_t n) { return static_cast<std::int64_t>(n); };
    std::string line = Counted(count(totals.projects), "project", "projects") + ", " +
                       Counted(count(totals.members), "member", "members") + " (" +
                       Counted(count(totals.distinct_files), "distinct file", "distinct files") +
                       ", " + Thousands(count(totals.shared_files)) + " shared), " +
                       Counted(totals.lines, "line", "lines") + ", " +
                       Counted(count(totals.problems.Total()), "problem", "problems");
    // Added only when there are such files, for example "; 3 files in no project".
    if (totals.unlisted_files > 0)
        line += "; " + Counted(count(totals.unlisted_files), "file", "files") + " in no project";
    return line;
}

}  // namespace larkspan::cli

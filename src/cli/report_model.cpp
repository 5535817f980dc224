#include "cli/report_model.h"

#include <memory>
#include <span>
#include <utility>

#include "larkspan/collections.h"
#include "larkspan/members.h"
#include "larkspan/project.h"
#include "project/setting_table.h"

namespace larkspan::cli {
namespace {

// Runs a reader of the object model and keeps its value or its error.
template <class T, class Reader>
Outcome<T> Capture(Reader&& read) {
    try {
        return Outcome<T>(std::in_place_index<0>, read());
    } catch (const Error& error) {
        return Outcome<T>(std::in_place_index<1>, error);
    }
}

std::vector<Setting> ReadSettings(const ProjectBasics& basics) {
    std::vector<Setting> settings;
    settings.reserve(project::kSettings.size());
    for (const project::SettingRow& row : project::kSettings) {
        Setting setting{row.key, row.label};
        setting.value = Capture<SettingValue>([&]() -> SettingValue {
            if (row.type == project::SettingType::kText) return (basics.*row.text)();
            return std::int32_t{(basics.*row.number)()};
        });
        settings.push_back(std::move(setting));
    }
    return settings;
}

std::vector<std::string> ItemsOf(const StringArray& array) {
    auto items = array.Items();
    return {items.begin(), items.end()};
}

template <class Collection, class Count, class Name>
std::vector<MemberReport> ReadMembers(const Collection& collection, Count count, Name name) {
    std::vector<MemberReport> members;
    const std::int32_t total = ((*collection).*count)();
    members.reserve(static_cast<std::size_t>(total));
    for (std::int32_t position = 1; position <= total; ++position) {
        auto member = collection->Item(position);
        // The member at position k carries the key "E" k.
        std::string key = "E";
        key += std::to_string(position);
        members.push_back({std::move(key), ((*member).*name)(), member->ScanAll()});
    }
    return members;
}

CollectionReport ReadCollection(ProjectBasics& project, MemberKind kind) {
    CollectionReport report{kind};
    report.members = Capture<std::vector<MemberReport>>([&] {
        switch (kind) {
            case MemberKind::kForm:
                return ReadMembers(project.ProjectForms(), &FormCollection::CountForms,
                                   &ProjectForm::GetFormName);
            case MemberKind::kClass:
                return ReadMembers(project.ProjectClasses(), &ClassCollection::CountClasses,
                                   &ProjectClass::GetClassName);
            case MemberKind::kModule:
                return ReadMembers(project.ProjectModules(), &ModuleCollection::CountModules,
                                   &ProjectModule::GetModuleName);
            case MemberKind::kUserControl:
                break;
        }
        return ReadMembers(project.ProjectControls(), &ControlCollection::CountControls,
                           &ProjectControl::GetControlName);
    });
    return report;
}

}  // namespace

ProjectReport AnalyseProject(const std::string& path) {
    ProjectReport report;
    report.path = path;
    ProjectBasics project;
    try {
        project.SetProjectPath(path);
    } catch (const Error& error) {
        report.open_error = error;
        return report;
    }
    report.settings = ReadSettings(project);
    report.objects =
        Capture<std::vector<std::string>>([&] { return ItemsOf(project.GetProjectObjects()); });
    report.references =
        Capture<std::vector<std::string>>([&] { return ItemsOf(project.GetProjectReferences()); });
    for (std::size_t i = 0; i < kMemberKinds.size(); ++i)
        report.collections[i] = ReadCollection(project, kMemberKinds[i]);
    report.control_types = Capture<std::vector<ControlTypeCount>>(
        [&] { return ProjectControlTypes(report.collections); });
    return report;
}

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
    report.path = std::move(path);
    report.open_error = std::move(error);
    return report;
}

namespace {

template <std::size_t kIndex>
MetricCell CellAt(const MemberMetrics& metrics) {
    if (!analysis::kMetric<kIndex>.Has(metrics.kind)) return std::monostate{};
    if (const auto* field = analysis::FieldOf<kIndex>(metrics)) return field;
    return std::monostate{};
}

constexpr auto kCellReaders = []<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    return std::array<MetricCell (*)(const MemberMetrics&), sizeof...(kIndex)>{&CellAt<kIndex>...};
}
(std::make_index_sequence<analysis::kMetricColumnCount>{});

// A failed list of a member whose columns show no error (a count of its
// procedures past 2^31 - 1): the one sign of that failure. A list that
// failed with the file (it could not be read) is told by the columns.
std::size_t UnshownListErrors(const MemberMetrics& metrics) {
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (CellError(Metric(metrics, column)) != nullptr) return 0;
    const bool procedures_failed = std::holds_alternative<Error>(metrics.procedure_list);
    const bool types_failed =
        metrics.control_types && std::holds_alternative<Error>(*metrics.control_types);
    return (procedures_failed ? 1 : 0) + (types_failed ? 1 : 0);
}

}  // namespace

MetricCell Metric(const MemberMetrics& metrics, std::size_t column) {
    if (column >= kCellReaders.size()) return std::monostate{};
    return kCellReaders[column](metrics);
}

std::string CellText(const MetricCell& cell, std::string_view separator,
                     std::string (*failed)(const Error&)) {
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

const Error* CellError(const MetricCell& cell) {
    return std::visit(
        [](const auto& outcome) -> const Error* {
            if constexpr (std::is_same_v<std::decay_t<decltype(outcome)>, std::monostate>) {
                return nullptr;
            } else {
                return std::get_if<Error>(outcome);
            }
        },
        cell);
}

std::size_t CountErrors(const ProjectReport& report) {
    if (report.open_error) return 1;
    std::size_t errors = 0;
    for (const Setting& setting : report.settings)
        if (std::holds_alternative<Error>(setting.value)) ++errors;
    if (std::holds_alternative<Error>(report.objects)) ++errors;
    if (std::holds_alternative<Error>(report.references)) ++errors;
    if (std::holds_alternative<Error>(report.control_types)) ++errors;
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) {
            ++errors;
            continue;
        }
        for (const MemberReport& member : *members) errors += CountErrors(member);
    }
    return errors;
}

std::size_t CountErrors(const MemberReport& member) {
    std::size_t errors = 0;
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (CellError(Metric(member.metrics, column)) != nullptr) ++errors;
    return errors + UnshownListErrors(member.metrics);
}

namespace {

constexpr std::size_t kLinesColumn = analysis::MetricOfRole(analysis::MetricRole::kLines);

}  // namespace

const std::int32_t* CountOf(const MetricCell& cell) {
    const auto* count = std::get_if<const Outcome<std::int32_t>*>(&cell);
    return count == nullptr ? nullptr : std::get_if<std::int32_t>(*count);
}

void ReportTotals::Add(const ProjectReport& report) {
    ++projects;
    errors += CountErrors(report);
    for (const CollectionReport& collection : report.collections) {
        const auto* list = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (list == nullptr) continue;
        members += list->size();
        for (const MemberReport& member : *list)
            if (const auto* count = CountOf(Metric(member.metrics, kLinesColumn))) lines += *count;
    }
}

ReportTotals& ReportTotals::operator+=(const ReportTotals& other) {
    projects += other.projects;
    members += other.members;
    lines += other.lines;
    errors += other.errors;
    return *this;
}

}  // namespace larkspan::cli

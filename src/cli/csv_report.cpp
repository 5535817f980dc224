#include "cli/csv_report.h"

#include <algorithm>
#include <array>
#include <string>

namespace larkspan::cli {
namespace {

// project, kind, key, name, the metrics of the first release, error, the
// later metrics.
constexpr std::size_t kFixedColumns = 4;
constexpr std::size_t kColumnCount = kFixedColumns + kMetricInfo.size() + 1;
constexpr std::size_t kColumnsBeforeError = [] {
    std::size_t count = 0;
    for (const MetricInfo& column : kMetricInfo)
        if (column.csv == CsvPlace::kBeforeError) ++count;
    return count;
}();
constexpr std::size_t kErrorColumn = kFixedColumns + kColumnsBeforeError;

// The metric columns in CSV order: those before the error column, then the
// others, each in table order.
constexpr std::array<std::size_t, kMetricInfo.size()> kCsvOrder = [] {
    std::array<std::size_t, kMetricInfo.size()> order{};
    std::size_t next = 0;
    for (CsvPlace place : {CsvPlace::kBeforeError, CsvPlace::kAfterError})
        for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
            if (kMetricInfo[column].csv == place) order[next++] = column;
    return order;
}();

std::string ErrorCode(const Error& error) {
    std::string code = "E";
    code += std::to_string(error.number());
    return code;
}

std::string ErrorText(const Error& error) {
    return ErrorCode(error) + " " + error.description();
}

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += CsvField(fields[i]);
    }
    out += "\r\n";
}

void AppendErrorRow(std::string& out, const std::string& project, std::string_view kind,
                    std::string_view name, const Error& error) {
    std::vector<std::string> fields(kColumnCount);
    fields[0] = project;
    fields[1] = kind;
    fields[3] = name;
    fields[kErrorColumn] = ErrorText(error);
    AppendRow(out, fields);
}

void AppendMemberRow(std::string& out, const std::string& project, std::string_view kind,
                     std::string_view key, std::string_view name, const MemberMetrics& metrics) {
    std::vector<std::string> fields;
    fields.reserve(kColumnCount);
    fields.push_back(project);
    fields.emplace_back(kind);
    fields.emplace_back(key);
    fields.emplace_back(name);
    // The error column names each distinct error of the row's metrics.
    std::vector<std::string> errors;
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (const Error* error = CellError(Metric(metrics, column))) {
            std::string text = ErrorText(*error);
            if (std::find(errors.begin(), errors.end(), text) == errors.end())
                errors.push_back(std::move(text));
        }
    std::string joined;
    for (const std::string& text : errors) joined += (joined.empty() ? "" : "; ") + text;
    for (std::size_t i = 0; i < kCsvOrder.size(); ++i) {
        if (i == kColumnsBeforeError) fields.push_back(std::move(joined));
        fields.push_back(CellText(Metric(metrics, kCsvOrder[i]), ";", ErrorCode));
    }
    if (kColumnsBeforeError == kCsvOrder.size()) fields.push_back(std::move(joined));
    AppendRow(out, fields);
}

}  // namespace

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

std::vector<std::string> ProcedureHeader() {
    std::vector<std::string> header = {"project", "kind", "key", "member"};
    for (const ProcedureField& field : kProcedureFields)
        header.emplace_back(field.key == "kind" ? "procedure_kind" : field.key);
    return header;
}

void AppendProcedureRows(std::string& out, const ProjectReport& report) {
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members) {
            const auto* list = std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list);
            if (list == nullptr) continue;  // the member could not be read
            for (const Procedure& procedure : *list) {
                std::vector<std::string> fields = {
                    report.path, std::string(KindKey(collection.kind)), member.key, member.name};
                for (const ProcedureField& field : kProcedureFields)
                    fields.push_back(ProcedureValueText(field.value(procedure)));
                AppendRow(out, fields);
            }
        }
    }
}

void AppendControlTypeRows(std::string& out, const ProjectReport& report) {
    if (report.open_error) return;
    const auto* types = std::get_if<std::vector<ControlTypeCount>>(&report.control_types);
    if (types == nullptr) return;
    for (const ControlTypeCount& entry : *types)
        AppendRow(out, {report.path, entry.type, std::to_string(entry.count)});
}

}  // namespace

void CsvPrinter::Begin(ReportWriter& out) {
    std::string row;
    switch (level_) {
        case CsvLevel::kProcedure:
            AppendRow(row, ProcedureHeader());
            out.Write(row);
            return;
        case CsvLevel::kControlType:
            AppendRow(row, {"project", "type", "count"});
            out.Write(row);
            return;
        case CsvLevel::kMember:
            break;
    }
    std::vector<std::string> header = {"project", "kind", "key", "name"};
    for (std::size_t i = 0; i < kCsvOrder.size(); ++i) {
        if (i == kColumnsBeforeError) header.emplace_back("error");
        header.emplace_back(kMetricInfo[kCsvOrder[i]].key);
    }
    if (kColumnsBeforeError == kCsvOrder.size()) header.emplace_back("error");
    AppendRow(row, header);
    out.Write(row);
}

ProjectPart CsvPrinter::Render(ProjectReport report) const {
    ProjectPart part;
    std::string& out = part.text;
    if (level_ == CsvLevel::kProcedure) {
        if (!report.open_error) AppendProcedureRows(out, report);
        return part;
    }
    if (level_ == CsvLevel::kControlType) {
        AppendControlTypeRows(out, report);
        return part;
    }
    if (report.open_error) {
        AppendErrorRow(out, report.path, "project", "", *report.open_error);
        return part;
    }
    for (const Setting& setting : report.settings)
        if (const auto* error = std::get_if<Error>(&setting.value))
            AppendErrorRow(out, report.path, "project", setting.key, *error);
    if (const auto* error = std::get_if<Error>(&report.objects))
        AppendErrorRow(out, report.path, "project", "objects", *error);
    if (const auto* error = std::get_if<Error>(&report.references))
        AppendErrorRow(out, report.path, "project", "references", *error);
    for (const CollectionReport& collection : report.collections) {
        const std::string_view kind = KindKey(collection.kind);
        if (const auto* error = std::get_if<Error>(&collection.members)) {
            AppendErrorRow(out, report.path, kind, "", *error);
            continue;
        }
        for (const MemberReport& member : std::get<std::vector<MemberReport>>(collection.members))
            AppendMemberRow(out, report.path, kind, member.key, member.name, member.metrics);
    }
    return part;
}

// A file in no project: a member row with an empty project and key.
void CsvPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    if (level_ != CsvLevel::kMember) return;  // their rows are member rows
    std::string rows;
    for (const UnlistedFile& file : summary.UnlistedFiles())
        AppendMemberRow(rows, "", KindKey(file.metrics.kind), "", file.path, file.metrics);
    out.Write(rows);
}

}  // namespace larkspan::cli

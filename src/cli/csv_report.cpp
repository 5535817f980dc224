/*
 * Turns the report into CSV text at one of three levels, chosen when the printer is made. Begin
 * writes the header, Render builds a project's rows as one string in its part, Project passes that
 * string on, and End adds the files no project lists. All rows go through Row, which places the
 * commas and line ends, and AppendField, which quotes. The column order comes from kMetricInfo at
 * compile time, and the header, the member rows and the error rows must agree on it.
 */
#include "cli/csv_report.h"

#include <algorithm>
#include <array>
#include <string>

namespace larkspan::cli {
namespace {

// project, kind, key, name, the metrics of the first release, error, the
// later metrics.
constexpr std::size_t kFixedColumns = 4;
// Four fixed columns, the metrics and the error column. With 10 metrics, 7 of them before the
// error, a row has 15 columns and the error stands at index 11.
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
    // Two passes over the table, one per place, fill the order; it comes out complete because a
    // metric has one of the two places.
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
    // Number and description together, as in "E53 File not found"; a metric cell gets the number
    // alone through ErrorCode.
    return ErrorCode(error) + " " + error.description();
}

// Appends text as one field, quoted when it holds a comma, a quote, CR or LF.
void AppendField(std::string& out, std::string_view text) {
    // (A loop of its own: find_first_of looks each byte up in the set with memchr.)
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
        out += text;
        return;
    }
    out += '"';
    // Each quote doubled, the rest as it is.
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
        // Copies up to and including the quote, then adds its double: a"b becomes "a""b" with the
        // outer quotes.
        out += text.substr(0, quote + 1);
        out += '"';
        text.remove_prefix(quote + 1);
    }
    out += text;
    out += '"';
}

// One record, its fields appended as they come.
class Row {
  public:
    // Keeps a reference to the string, which must outlive the row. A row that is never ended
    // leaves its fields without a line end, which AppendProcedureRows uses for its shared prefix.
    explicit Row(std::string& out) : out_(out) {}
    Row& Field(std::string_view text) {
        Separate();
        AppendField(out_, text);
        return *this;
    }
    // Fields written ahead (see Prefix), placed as they are.
    Row& Fields(std::string_view fields) {
        Separate();
        out_ += fields;
        return *this;
    }
    Row& Empty(std::size_t count) {
        // An empty field adds nothing but its separator, so the columns after it stay in place.
        for (std::size_t i = 0; i < count; ++i) Field({});
        return *this;
    }
    void End() { out_ += "\r\n"; }

  private:
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
};

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
    Row row(out);
    for (const std::string& field : fields) row.Field(field);
    row.End();
}

void AppendErrorRow(std::string& out, const std::string& project, std::string_view kind,
                    std::string_view name, const Error& error) {
    Row row(out);
    row.Field(project).Field(kind).Field({}).Field(name);
    // Empty fields fill both sides of the error so the row is as wide as the header: with 10
    // metrics, 7 before the error, that is 4 + 7 + 1 + 3 = 15.
    row.Empty(kErrorColumn - kFixedColumns).Field(ErrorText(error));
    row.Empty(kColumnCount - kErrorColumn - 1).End();
}

void AppendMemberRow(std::string& out, const std::string& project, std::string_view kind,
                     std::string_view key, std::string_view name, const MemberMetrics& metrics) {
    // The error column names each distinct error of the row's metrics.
    std::vector<std::string> errors;
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (const Error* error = CellError(Metric(metrics, column))) {
            std::string text = ErrorText(*error);
            // A missing file makes many metrics fail with the same text; it is kept once, in the
            // order of first appearance.
            if (std::find(errors.begin(), errors.end(), text) == errors.end())
                errors.push_back(std::move(text));
        }
    std::string joined;
    for (const std::string& text : errors) joined += (joined.empty() ? "" : "; ") + text;
    Row row(out);
    row.Field(project).Field(kind).Field(key).Field(name);
    for (std::size_t i = 0; i < kCsvOrder.size(); ++i) {
        // The error column is no metric, so it is slipped in when the loop reaches its place.
        // Begin does the same for the header, and the two must change together.
        if (i == kColumnsBeforeError) row.Field(joined);
        row.Field(CellText(Metric(metrics, kCsvOrder[i]), ";", ErrorCode));
    }
    // With no metric after the error column the loop ends before reaching its place, so the field
    // is added here.
    if (kColumnsBeforeError == kCsvOrder.size()) row.Field(joined);
    row.End();
}

}  // namespace

std::string CsvField(std::string_view text) {
    std::string field;
    AppendField(field, text);
    return field;
}

namespace {

std::vector<std::string> ProcedureHeader() {
    std::vector<std::string> header = {"project", "kind", "key", "member"};
    // The member's kind already has the column "kind", so the procedure's own is renamed to keep
    // the header names distinct.
    for (const ProcedureField& field : kProcedureFields)
        header.emplace_back(field.key == "kind" ? "procedure_kind" : field.key);
    return header;
}

void AppendProcedureRows(std::string& out, const ProjectReport& report) {
    std::string member_fields;  // project, kind, key and member: the same in each row of a member
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        if (members == nullptr) continue;
        for (const MemberReport& member : *members) {
            const auto* list = std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list);
            if (list == nullptr || list->empty()) continue;  // the member could not be read
            // Quoted once per member and reused in each of its rows; clear keeps the string's
            // memory for the next member.
            member_fields.clear();
            Row(member_fields)
                .Field(report.path)
                .Field(KindKey(collection.kind))
                .Field(member.key)
                .Field(member.name);
            for (const Procedure& procedure : *list) {
                Row row(out);
                row.Fields(member_fields);
                for (const ProcedureField& field : kProcedureFields) {
                    const ProcedureValue value = field.value(procedure);
                    // A text value is a view and goes in without a copy; other values are
                    // formatted first.
                    if (const auto* text = std::get_if<std::string_view>(&value))
                        row.Field(*text);
                    else
                        row.Field(ProcedureValueText(value));
                }
                row.End();
            }
        }
    }
}

void AppendControlTypeRows(std::string& out, const ProjectReport& report) {
    if (report.open_error) return;
    const auto* types = std::get_if<std::vector<ControlTypeCount>>(&report.control_types);
    if (types == nullptr) return;
    for (const ControlTypeCount& entry : *types) {
        Row row(out);
        row.Field(report.path).Field(entry.type).Field(std::to_string(entry.count)).End();
    }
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
    // Member level: the header follows kCsvOrder as AppendMemberRow does, with the error at the
    // same index.
    std::vector<std::string> header = {"project", "kind", "key", "name"};
    for (std::size_t i = 0; i < kCsvOrder.size(); ++i) {
        if (i == kColumnsBeforeError) header.emplace_back("error");
        header.emplace_back(kMetricInfo[kCsvOrder[i]].key);
    }
    if (kColumnsBeforeError == kCsvOrder.size()) header.emplace_back("error");
    AppendRow(row, header);
    out.Write(row);
}

// Changes nothing in the printer: the rows go into the returned part and reach the writer later,
// through Project. At the two other levels a project that could not be opened gives an empty text.
ProjectPart CsvPrinter::Render(ProjectReport&& report, ProjectPlace) const {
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
    // Nothing else of a project that did not open is reported, so its one error row is the whole
    // part.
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
            // The std::get below throws on an error value, so a failed collection has to be left
            // here.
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

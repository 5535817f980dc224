#include "cli/json_report.h"

#include <string>

namespace larkspan::cli {
namespace {

constexpr int kIndent = 2;

template <class Json, class T, class ToJson>
Json OutcomeJson(const Outcome<T>& outcome, ToJson to_json) {
    if (const auto* error = std::get_if<Error>(&outcome)) return ErrorJson<Json>(*error);
    return to_json(std::get<T>(outcome));
}

template <class Json>
Json ListJson(const std::vector<std::string>& items) {
    Json list = Json::array();
    for (const std::string& item : items) list.push_back(item);
    return list;
}

template <class Json>
Json CellJson(const MetricCell& cell) {
    struct Visitor {
        Json operator()(std::monostate) const { return Json(); }
        Json operator()(const Outcome<std::string>* value) const {
            return OutcomeJson<Json>(*value, [](const std::string& text) { return Json(text); });
        }
        Json operator()(const Outcome<std::int32_t>* value) const {
            return OutcomeJson<Json>(*value, [](std::int32_t count) { return Json(count); });
        }
        Json operator()(const Outcome<StringArray>* value) const {
            return OutcomeJson<Json>(*value, [](const StringArray& array) {
                Json list = Json::array();
                for (const std::string& item : array.Items()) list.push_back(item);
                return list;
            });
        }
    };
    return std::visit(Visitor{}, cell);
}

template <class Json>
Json ProceduresJson(const std::vector<Procedure>& procedures) {
    Json list = Json::array();
    for (const Procedure& procedure : procedures) {
        Json json = Json::object();
        for (const ProcedureField& field : kProcedureFields)
            json[std::string(field.key)] =
                std::visit([](auto value) { return Json(value); }, field.value(procedure));
        list.push_back(std::move(json));
    }
    return list;
}

template <class Json>
Json ControlTypesJson(const std::vector<ControlTypeCount>& types) {
    Json list = Json::array();
    for (const ControlTypeCount& entry : types) {
        Json json = Json::object();
        json["type"] = entry.type;
        json["count"] = entry.count;
        list.push_back(std::move(json));
    }
    return list;
}

template <class Json>
Json MetricsJson(const MemberMetrics& member) {
    Json metrics = Json::object();
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column) {
        MetricCell cell = Metric(member, column);
        if (std::holds_alternative<std::monostate>(cell)) continue;
        metrics[std::string(kMetricInfo[column].key)] = CellJson<Json>(cell);
    }
    return metrics;
}

template <class Json>
Json MemberJson(const MemberReport& member) {
    Json json = Json::object();
    json["key"] = member.key;
    json["name"] = member.name;
    json["metrics"] = MetricsJson<Json>(member.metrics);
    // A list that failed (with the file) is left out; the metrics show why.
    if (const auto* procedures =
            std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list))
        json["procedures"] = ProceduresJson<Json>(*procedures);
    if (const auto& types = member.metrics.control_types)
        if (const auto* list = std::get_if<std::vector<ControlTypeCount>>(&*types))
            json["control_types"] = ControlTypesJson<Json>(*list);
    return json;
}

template <class Json>
Json SettingJson(const Setting& setting) {
    if (const auto* error = std::get_if<Error>(&setting.value)) return ErrorJson<Json>(*error);
    return std::visit([](const auto& value) { return Json(value); },
                      std::get<SettingValue>(setting.value));
}

}  // namespace

template <class Json>
Json ErrorJson(const Error& error) {
    Json json = Json::object();
    json["error"] = error.number();
    json["message"] = error.description();
    return json;
}

template <class Json>
Json ProjectJson(const ProjectReport& report) {
    Json json = Json::object();
    json["path"] = report.path;
    if (report.open_error) {
        json["error"] = ErrorJson<Json>(*report.open_error);
        return json;
    }
    Json settings = Json::object();
    for (const Setting& setting : report.settings)
        settings[std::string(setting.key)] = SettingJson<Json>(setting);
    json["settings"] = std::move(settings);
    json["objects"] = OutcomeJson<Json>(report.objects, ListJson<Json>);
    json["references"] = OutcomeJson<Json>(report.references, ListJson<Json>);
    for (const CollectionReport& collection : report.collections) {
        json[std::string(CollectionKey(collection.kind))] =
            OutcomeJson<Json>(collection.members, [](const std::vector<MemberReport>& members) {
                Json list = Json::array();
                for (const MemberReport& member : members) list.push_back(MemberJson<Json>(member));
                return list;
            });
    }
    json["control_types"] = OutcomeJson<Json>(report.control_types, ControlTypesJson<Json>);
    return json;
}

template <class Json>
Json TotalsJson(const ReportTotals& totals) {
    Json problems = Json::object();
    problems["projects"] = totals.problems.projects;
    problems["lists"] = totals.problems.lists;
    problems["settings"] = totals.problems.settings;
    problems["members"] = totals.problems.members;
    Json json = Json::object();
    json["projects"] = totals.projects;
    json["members"] = totals.members;
    json["distinct_files"] = totals.distinct_files;
    json["shared_files"] = totals.shared_files;
    json["lines"] = totals.lines;
    json["problems"] = std::move(problems);
    json["unlisted_files"] = totals.unlisted_files;
    return json;
}

template <class Json>
Json UnlistedFilesJson(const std::vector<UnlistedFile>& files) {
    Json list = Json::array();
    for (const UnlistedFile& file : files) {
        Json json = Json::object();
        json["path"] = file.path;
        json["kind"] = KindKey(file.metrics.kind);
        json["metrics"] = MetricsJson<Json>(file.metrics);
        list.push_back(std::move(json));
    }
    return list;
}

template nlohmann::json ProjectJson<nlohmann::json>(const ProjectReport&);
template nlohmann::ordered_json ProjectJson<nlohmann::ordered_json>(const ProjectReport&);
template nlohmann::json ErrorJson<nlohmann::json>(const Error&);
template nlohmann::ordered_json ErrorJson<nlohmann::ordered_json>(const Error&);
template nlohmann::json TotalsJson<nlohmann::json>(const ReportTotals&);
template nlohmann::ordered_json TotalsJson<nlohmann::ordered_json>(const ReportTotals&);
template nlohmann::json UnlistedFilesJson<nlohmann::json>(const std::vector<UnlistedFile>&);
template nlohmann::ordered_json UnlistedFilesJson<nlohmann::ordered_json>(
    const std::vector<UnlistedFile>&);

namespace {

// text dumped at two spaces an indent, each line after the first indented by
// prefix more: a value placed that much deeper in the document.
std::string Indented(const std::string& text, std::string_view prefix) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t begin = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         begin = end + 1, end = text.find('\n', begin)) {
        out.append(text, begin, end + 1 - begin);
        out += prefix;
    }
    out.append(text, begin);
    return out;
}

std::string Dumped(const nlohmann::ordered_json& json) {
    return json.dump(kIndent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// The document is written piece by piece so that memory holds the projects
// waiting for their turn only; the bytes equal nlohmann's dump(2) of the
// whole document, where each project stands two levels deep.
void JsonPrinter::Begin(ReportWriter& out) {
    out.Write("{\n  \"larkspan\": \"");
    out.Write(kVersion);
    out.Write("\",\n  \"projects\": [");
}

ProjectPart JsonPrinter::Render(ProjectReport report) const {
    constexpr std::string_view kProjectIndent = "    ";
    ProjectPart part;
    part.text = std::string(kProjectIndent) +
                Indented(Dumped(ProjectJson<nlohmann::ordered_json>(report)), kProjectIndent);
    return part;
}

void JsonPrinter::Project(ProjectPart& part, ReportWriter& out) {
    out.Write(first_ ? "\n" : ",\n");
    first_ = false;
    out.Write(part.text);
}

void JsonPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    out.Write(first_ ? "]" : "\n  ]");
    out.Write(",\n  \"totals\": ");
    out.Write(Indented(Dumped(TotalsJson<nlohmann::ordered_json>(summary.Totals())), "  "));
    out.Write(",\n  \"unlisted_files\": ");
    out.Write(
        Indented(Dumped(UnlistedFilesJson<nlohmann::ordered_json>(summary.UnlistedFiles())), "  "));
    out.Write("\n}\n");
}

}  // namespace larkspan::cli

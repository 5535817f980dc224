#include "cli/json_report.h"

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/json_text.h"

namespace larkspan::cli {
namespace {

// The shape of each part of the document is written once, against a sink
// that is told values, keys and the bounds of objects and arrays: DomSink
// builds an nlohmann value (for the Python module), TextSink writes the
// bytes nlohmann's dump(2) would write for that value, without building it.

// Builds a Json value.
template <class Json>
class DomSink {
  public:
    void BeginObject() { Open(Json::object()); }
    void BeginArray() { Open(Json::array()); }
    void End() { open_.pop_back(); }
    void Key(std::string_view key) { key_ = key; }
    template <class T>
    void Value(const T& value) {
        Place(Json(value));
    }
    void Null() { Place(Json()); }
    // A value written ahead as text has no place in a built value.
    bool Piece(std::string_view) { return false; }

    Json Take() { return std::move(root_); }

  private:
    Json* Place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    void Open(Json value) { open_.push_back(Place(std::move(value))); }

    Json root_;
    std::vector<Json*> open_;  // the objects and arrays being filled, innermost last
    std::string key_;
};

// Writes a value as nlohmann's dump(2) does (invalid UTF-8 replaced), as
// if it stood depth levels deep in a larger document. Appends to out (the
// bytes are there once the sink is gone).
class TextSink {
  public:
    explicit TextSink(std::string& out, int depth = 0) : text_(out), depth_(depth) {
        out_.emplace(text_);
        levels_.reserve(8);
    }
    // Pieces written ahead (Piece) are handed to pieces by the text's owner
    // instead of being copied: what was written before each is moved there
    // first, and writing goes on in out afresh.
    TextSink(std::string& out, int depth, std::vector<std::string>& pieces) : TextSink(out, depth) {
        pieces_ = &pieces;
    }

    void BeginObject() { Open('{'); }
    void BeginArray() { Open('['); }
    void End() {
        const Level level = levels_.back();
        levels_.pop_back();
        --depth_;
        if (level.empty) {
            out_->Raw(level.open);
            out_->Raw(level.close);
            return;
        }
        out_->Newline(depth_);
        out_->Raw(level.close);
    }
    // Every key is a name from the document's own tables (IsPlainKey): it
    // needs no escape and is copied as it is.
    void Key(std::string_view key) {
        Separate();
        out_->Raw('"');
        out_->Raw(key);
        out_->Raw("\": ");
        keyed_ = true;
    }
    void Value(std::string_view text) {
        Separate();
        out_->String(text);
    }
    void Value(const std::string& text) { Value(std::string_view(text)); }
    void Value(const char* text) { Value(std::string_view(text)); }
    void Value(bool flag) {
        Separate();
        out_->Raw(flag ? std::string_view("true") : std::string_view("false"));
    }
    template <std::integral T>
    void Value(T number) {
        Separate();
        out_->Number(number);
    }
    void Null() {
        Separate();
        out_->Raw("null");
    }
    // A value written ahead by a TextSink at this depth: placed as it is.
    bool Piece(std::string_view text) {
        if (text.empty()) return false;
        Separate();
        out_->Raw(text);
        return true;
    }
    // The same, taken from its owner when the sink hands on pieces.
    bool Piece(std::string& text) {
        if (pieces_ == nullptr || text.empty()) return Piece(std::string_view(text));
        Separate();
        out_.reset();  // text_ now ends with the bytes written
        if (!text_.empty()) pieces_->push_back(std::move(text_));
        pieces_->push_back(std::move(text));
        text.clear();
        text_.clear();
        out_.emplace(text_);
        return true;
    }

  private:
    struct Level {
        char open;
        char close;
        bool empty;
    };

    // The bracket is written with the first member, or with the closing
    // one when there is none ("{}").
    void Open(char open) {
        Separate();
        levels_.push_back({open, open == '{' ? '}' : ']', true});
        ++depth_;
    }

    // Before a value or key: what comes between it and the one before.
    void Separate() {
        if (keyed_) {  // the value of a key just written
            keyed_ = false;
            return;
        }
        if (levels_.empty()) return;
        Level& level = levels_.back();
        if (level.empty) {
            out_->Raw(level.open);
            level.empty = false;
        } else {
            out_->Raw(',');
        }
        out_->Newline(depth_);
    }

    std::string& text_;
    std::optional<JsonText> out_;  // appends to text_
    std::vector<std::string>* pieces_ = nullptr;
    int depth_;
    std::vector<Level> levels_;
    bool keyed_ = false;
};

template <class Sink>
void WriteError(Sink& out, const Error& error) {
    out.BeginObject();
    out.Key("error");
    out.Value(error.number());
    out.Key("message");
    out.Value(error.description());
    out.End();
}

template <class Sink, class T, class Write>
void WriteOutcome(Sink& out, const Outcome<T>& outcome, Write write) {
    if (const auto* error = std::get_if<Error>(&outcome))
        WriteError(out, *error);
    else
        write(std::get<T>(outcome));
}

template <class Sink, class Items>
void WriteList(Sink& out, const Items& items) {
    out.BeginArray();
    for (const std::string& item : items) out.Value(item);
    out.End();
}

template <class Sink>
void WriteCell(Sink& out, const MetricCell& cell) {
    struct Visitor {
        Sink& out;
        void operator()(std::monostate) const { out.Null(); }
        void operator()(const Outcome<std::string>* value) const {
            WriteOutcome(out, *value, [&](const std::string& text) { out.Value(text); });
        }
        void operator()(const Outcome<std::int32_t>* value) const {
            WriteOutcome(out, *value, [&](std::int32_t count) { out.Value(count); });
        }
        void operator()(const Outcome<StringArray>* value) const {
            WriteOutcome(out, *value,
                         [&](const StringArray& array) { WriteList(out, array.Items()); });
        }
    };
    std::visit(Visitor{out}, cell);
}

template <class Sink>
void WriteProcedures(Sink& out, const std::vector<Procedure>& procedures) {
    out.BeginArray();
    for (const Procedure& procedure : procedures) {
        out.BeginObject();
        for (const ProcedureField& field : kProcedureFields) {
            out.Key(field.key);
            std::visit([&](auto value) { out.Value(value); }, field.value(procedure));
        }
        out.End();
    }
    out.End();
}

template <class Sink>
void WriteControlTypes(Sink& out, const std::vector<ControlTypeCount>& types) {
    out.BeginArray();
    for (const ControlTypeCount& entry : types) {
        out.BeginObject();
        out.Key("type");
        out.Value(entry.type);
        out.Key("count");
        out.Value(entry.count);
        out.End();
    }
    out.End();
}

template <class Sink>
void WriteMetrics(Sink& out, const MemberMetrics& member) {
    out.BeginObject();
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column) {
        MetricCell cell = Metric(member, column);
        if (std::holds_alternative<std::monostate>(cell)) continue;
        out.Key(kMetricInfo[column].key);
        WriteCell(out, cell);
    }
    out.End();
}

template <class Sink>
void WriteMember(Sink& out, const MemberReport& member) {
    out.BeginObject();
    out.Key("key");
    out.Value(member.key);
    out.Key("name");
    out.Value(member.name);
    out.Key("metrics");
    WriteMetrics(out, member.metrics);
    // A list that failed (with the file) is left out; the metrics show why.
    if (const auto* procedures =
            std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list)) {
        out.Key("procedures");
        WriteProcedures(out, *procedures);
    }
    if (const auto& types = member.metrics.control_types)
        if (const auto* list = std::get_if<std::vector<ControlTypeCount>>(&*types)) {
            out.Key("control_types");
            WriteControlTypes(out, *list);
        }
    out.End();
}

// A little more than the bytes of a member's text in the usual case (its
// lists of components aside), so that it is allocated once.
std::size_t EstimatedSize(const MemberReport& member) {
    std::size_t bytes = 160 + member.key.size() + member.name.size() + 40 * kMetricInfo.size();
    if (const auto* procedures =
            std::get_if<std::vector<Procedure>>(&member.metrics.procedure_list))
        for (const Procedure& procedure : *procedures) bytes += 460 + procedure.name.size();
    if (const auto& types = member.metrics.control_types)
        if (const auto* list = std::get_if<std::vector<ControlTypeCount>>(&*types))
            for (const ControlTypeCount& entry : *list) bytes += 96 + entry.type.size();
    return bytes;
}

template <class Sink>
void WriteSetting(Sink& out, const Setting& setting) {
    if (const auto* error = std::get_if<Error>(&setting.value)) return WriteError(out, *error);
    std::visit([&](const auto& value) { out.Value(value); }, std::get<SettingValue>(setting.value));
}

// Report: ProjectReport, whose members' rendered texts a sink may take
// (TextSink with pieces), or const ProjectReport.
template <class Sink, class Report>
void WriteProject(Sink& out, Report& report) {
    out.BeginObject();
    out.Key("path");
    out.Value(report.path);
    if (report.open_error) {
        out.Key("error");
        WriteError(out, *report.open_error);
        return out.End();
    }
    out.Key("settings");
    out.BeginObject();
    for (const Setting& setting : report.settings) {
        out.Key(setting.key);
        WriteSetting(out, setting);
    }
    out.End();
    auto list = [&](const std::vector<std::string>& items) { WriteList(out, items); };
    out.Key("objects");
    WriteOutcome(out, report.objects, list);
    out.Key("references");
    WriteOutcome(out, report.references, list);
    for (auto& collection : report.collections) {
        out.Key(CollectionKey(collection.kind));
        auto& members = collection.members;
        if (auto* error = std::get_if<Error>(&members)) {
            WriteError(out, *error);
            continue;
        }
        out.BeginArray();
        for (auto& member : std::get<std::vector<MemberReport>>(members))
            if (!out.Piece(member.rendered)) WriteMember(out, member);
        out.End();
    }
    out.Key("control_types");
    WriteOutcome(out, report.control_types, [&](const std::vector<ControlTypeCount>& types) {
        WriteControlTypes(out, types);
    });
    out.End();
}

template <class Sink>
void WriteTotals(Sink& out, const ReportTotals& totals) {
    out.BeginObject();
    out.Key("projects");
    out.Value(totals.projects);
    out.Key("members");
    out.Value(totals.members);
    out.Key("distinct_files");
    out.Value(totals.distinct_files);
    out.Key("shared_files");
    out.Value(totals.shared_files);
    out.Key("lines");
    out.Value(totals.lines);
    out.Key("problems");
    out.BeginObject();
    out.Key("projects");
    out.Value(totals.problems.projects);
    out.Key("lists");
    out.Value(totals.problems.lists);
    out.Key("settings");
    out.Value(totals.problems.settings);
    out.Key("members");
    out.Value(totals.problems.members);
    out.End();
    out.Key("unlisted_files");
    out.Value(totals.unlisted_files);
    out.End();
}

template <class Sink>
void WriteUnlistedFiles(Sink& out, const std::vector<UnlistedFile>& files) {
    out.BeginArray();
    for (const UnlistedFile& file : files) {
        out.BeginObject();
        out.Key("path");
        out.Value(file.path);
        out.Key("kind");
        out.Value(KindKey(file.metrics.kind));
        out.Key("metrics");
        WriteMetrics(out, file.metrics);
        out.End();
    }
    out.End();
}

template <class Json, class Part, class Write>
Json Built(const Part& part, Write write) {
    DomSink<Json> sink;
    write(sink, part);
    return sink.Take();
}

}  // namespace

template <class Json>
Json ErrorJson(const Error& error) {
    return Built<Json>(error, [](auto& sink, const Error& e) { WriteError(sink, e); });
}

template <class Json>
Json ProjectJson(const ProjectReport& report) {
    return Built<Json>(report, [](auto& sink, const ProjectReport& r) { WriteProject(sink, r); });
}

template <class Json>
Json TotalsJson(const ReportTotals& totals) {
    return Built<Json>(totals, [](auto& sink, const ReportTotals& t) { WriteTotals(sink, t); });
}

template <class Json>
Json UnlistedFilesJson(const std::vector<UnlistedFile>& files) {
    return Built<Json>(
        files, [](auto& sink, const std::vector<UnlistedFile>& f) { WriteUnlistedFiles(sink, f); });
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

// The document is written piece by piece so that memory holds the projects
// waiting for their turn only; the bytes equal nlohmann's dump(2) of the
// whole document, where each project stands two levels deep.
void JsonPrinter::Begin(ReportWriter& out) {
    out.Write("{\n  \"larkspan\": \"");
    out.Write(kVersion);
    out.Write("\",\n  \"projects\": [");
}

ProjectPart JsonPrinter::Render(ProjectReport&& report, ProjectPlace) const {
    // Room for the members not rendered ahead, so a large project's text is
    // not copied as it grows; those rendered ahead become pieces of their
    // own, as they are.
    std::size_t room = 4096;
    for (const CollectionReport& collection : report.collections)
        if (const auto* list = std::get_if<std::vector<MemberReport>>(&collection.members))
            for (const MemberReport& member : *list)
                if (member.rendered.empty()) room += EstimatedSize(member);
    ProjectPart part;
    {
        // The text kept is taken when it is room enough and not much more
        // (what waits in memory is counted by capacity).
        const std::lock_guard lock(spare_mutex_);
        if (spare_.capacity() >= room && spare_.capacity() <= 2 * room) part.text.swap(spare_);
    }
    part.text.reserve(room);
    part.text.assign("    ");
    {
        TextSink sink(part.text, 2, part.pieces);
        WriteProject(sink, report);
    }
    return part;
}

// A member stands four levels deep: in its collection's list, in its
// project, in the list of projects.
std::string JsonPrinter::RenderMember(const MemberReport& member) const {
    std::string text;
    text.reserve(EstimatedSize(member));
    {
        TextSink sink(text, 4);
        WriteMember(sink, member);
    }
    return text;
}

void JsonPrinter::Project(ProjectPart& part, ReportWriter& out) {
    out.Write(first_ ? "\n" : ",\n");
    first_ = false;
    for (const std::string& piece : part.pieces) out.Write(piece);
    out.Write(part.text);
    constexpr std::size_t kLargestSpare = 4 << 20;
    if (part.text.capacity() > kLargestSpare) return;
    const std::lock_guard lock(spare_mutex_);
    if (part.text.capacity() > spare_.capacity()) spare_.swap(part.text);
}

void JsonPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    std::string text = first_ ? "]" : "\n  ]";
    text += ",\n  \"totals\": ";
    {
        TextSink totals(text, 1);
        WriteTotals(totals, summary.Totals());
    }
    text += ",\n  \"unlisted_files\": ";
    {
        TextSink unlisted(text, 1);
        WriteUnlistedFiles(unlisted, summary.UnlistedFiles());
    }
    text += "\n}\n";
    out.Write(text);
}

}  // namespace larkspan::cli

// Turns the Linux build's JSON report of the fixture projects into the
// VBScript lines of the Windows test (tests/windows/lib.vbs has the checks):
// for every project its settings and lists, for every collection a walk by
// position and key, for every member every metric, each compared with the
// value or the error expected. The values come from the hand-counted
// expected.txt beside each project (tests/fixtures/README.md), not from
// the report: the report gives the projects, the collections' keys and
// the error messages, for the errors the file names; a setting, member or
// metric the file and the report do not both have is an error.
//
//   expected_values REPORT.json OUT.vbs ARRAYS.txt
//
// The script engine reads the elements of Variant arrays only, so the
// string arrays' items go to ARRAYS.txt for late_bound_check.exe, one array
// a line, fields separated by tabs: the project's path, the collection
// property and member key (empty for the project's own lists), the
// method, then the items.
//
// The report names the projects by absolute path; under Wine the path is
// the same file on drive Z:. A key of the report this program does not
// know is an error, so a report that grows a metric cannot be half tested.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/expected_file.h"

namespace {

using nlohmann::json;

// The Windows path of an absolute path of the build machine.
std::string WindowsPath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        throw std::runtime_error("not an absolute path: " + path);
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// A VBScript string expression for UTF-8 text: quotes doubled, anything but
// printable ASCII as ChrW(...).
std::string Literal(const std::string& text) {
    std::string out = "\"";
    bool open = true;
    auto code = [&](std::uint32_t unit) {
        out += open ? "\" & " : " & ";
        out += "ChrW(" +
               std::to_string(unit > 0x7FFF ? static_cast<std::int32_t>(unit) - 0x10000
                                            : static_cast<std::int32_t>(unit)) +
               ")";
        open = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = c;
        std::size_t length = 1;
        if (c >= 0xF0)
            cp = c & 0x07, length = 4;
        else if (c >= 0xE0)
            cp = c & 0x0F, length = 3;
        else if (c >= 0xC0)
            cp = c & 0x1F, length = 2;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (cp >= 0x20 && cp < 0x7F) {
            if (!open) out += " & \"", open = true;
            out += cp == '"' ? std::string("\"\"") : std::string(1, static_cast<char>(cp));
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            code(0xD800 + (cp >> 10));
            code(0xDC00 + (cp & 0x3FF));
        } else {
            code(cp);
        }
    }
    if (open)
        out += "\"";
    else if (out.size() >= 3 && out.compare(out.size() - 3, 3, " & ") == 0)
        out.resize(out.size() - 3);
    return out;
}

// The expected value of a member: a number, a text, a list of texts, or
// the error the report records.
std::string Expected(const json& value) {
    if (value.is_object()) {
        if (!value.contains("error") || !value.contains("message"))
            throw std::runtime_error("a value that is neither a result nor an error");
        return "Failure(" + std::to_string(value.at("error").get<int>()) + ", " +
               Literal(value.at("message").get<std::string>()) + ")";
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        return std::to_string(number);
    }
    if (value.is_string()) return Literal(value.get<std::string>());
    if (value.is_array()) {
        std::string out = "Array(";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + Literal(value[i].get<std::string>());
        return out + ")";
    }
    throw std::runtime_error("a value of an unknown kind: " + value.dump());
}

const std::string& Lookup(const std::map<std::string, std::string>& names, const std::string& key,
                          const std::string& where) {
    auto found = names.find(key);
    if (found == names.end()) throw std::runtime_error("unknown key \"" + key + "\" in " + where);
    return found->second;
}

// The settings' methods; the numbers are the Integer settings, the rest texts.
const std::map<std::string, std::string> kSettings = {
    {"type", "ProjectType"},
    {"title", "GetProjectTitle"},
    {"name", "GetProjectName"},
    {"startup", "GetStartUp"},
    {"help_file", "GetHelpFile"},
    {"description", "GetProjectDescription"},
    {"version_company_name", "GetVersionCompanyName"},
    {"version_file_description", "GetVersionFileDescription"},
    {"version_legal_copyright", "GetVersionLegalCopyright"},
    {"version_legal_trademarks", "GetVersionLegalTrademarks"},
    {"version_product_name", "GetVersionProductName"},
    {"icon_form", "GetIconForm"},
    {"exe_name32", "GetExeName32"},
    {"compatible_exe32", "GetCompatibleEXE32"},
    {"major_version", "GetMajorVersion"},
    {"minor_version", "GetMinorVersion"},
    {"revision_version", "GetRevisionVersion"},
    {"auto_increment_version", "GetAutoIncrementVersion"},
    {"optimization_type", "GetOptimizationType"},
    {"compilation_type", "GetCompilationType"},
    {"max_number_of_threads", "GetMaxNumberOfThreads"},
    {"thread_per_object", "GetThreadPerObject"},
    {"threading_model", "GetThreadingModel"},
};
const std::set<std::string> kNumberSettings = {
    "major_version",          "minor_version",     "revision_version",
    "auto_increment_version", "optimization_type", "compilation_type",
    "max_number_of_threads",  "thread_per_object", "threading_model",
};

struct CollectionKind {
    std::string report_key;   // "forms"
    std::string property;     // "ProjectForms"
    std::string walk_kind;    // WalkCollection's kind
    std::string member_kind;  // lib.vbs's kind
    std::string file_kind;    // the kind of its blocks in expected.txt
    std::string name_property;
    std::string total_lines;
    std::string declared_name;
};

const std::vector<CollectionKind> kCollections = {
    {"forms", "ProjectForms", "forms", "form", "form", "GetFormName", "GetTotalLinesInForm",
     "GetVBFformName"},
    {"classes", "ProjectClasses", "classes", "class", "class", "GetClassName",
     "GetTotalLinesInClass", "GetVBClassName"},
    {"modules", "ProjectModules", "modules", "module", "module", "GetModuleName",
     "GetTotalLinesInModule", "GetVBModuleName"},
    {"user_controls", "ProjectControls", "controls", "control", "user_control", "GetControlName",
     "GetTotalLinesInControl", "GetVBControlName"},
};

std::map<std::string, std::string> MetricNames(const CollectionKind& kind) {
    return {
        {"declared_name", kind.declared_name},
        {"total_lines", kind.total_lines},
        {"comment_lines", "GetCommentedLines"},
        {"blank_lines", "GetBlankLines"},
        {"variables", "GetTotalVariableDeclarations"},
        {"public_procedures", "GetTotalFunctions"},
        {"private_procedures", "GetPrivateFunctions"},
        {"property_gets", "TotalGetProperties"},
        {"property_lets", "TotalLetProperties"},
        {"enums", "GetTotalEnumDeclarations"},
        {"types", "GetTotalTypesDeclarations"},
        {"events", "GetTotalEventsDefined"},
        {"declared_subs", "GetTotalSubDeclared"},
        {"declared_functions", "GetTotalFunctionsDeclared"},
        {"controls", "GetTotalControls"},
        {"menus", "GetTotalMenusUsed"},
        {"components", "GetObjectsOfForm"},
    };
}

// The report's metrics that no object-model method reads (the code-structure
// metrics): the automation objects have nothing to compare them with.
const std::set<std::string> kReportOnlyMetrics = {
    "code_lines", "logical_comment_lines", "logical_blank_lines", "procedures",
    "complexity", "max_complexity",
};

using larkspan::testing::ExpectedBlock;

// A whole number of the file, as VBScript writes it.
std::string Number(const std::string& text, const std::string& what) {
    return std::to_string(larkspan::testing::ParseNumber(text, what + " " + text));
}

std::string Items(const std::vector<std::string>& items) {
    std::string out = "Array(";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Literal(items[i]);
    return out + ")";
}

const ExpectedBlock& Block(const std::vector<ExpectedBlock>& blocks, const std::string& name,
                           const std::string& where) {
    for (const ExpectedBlock& block : blocks)
        if (block.name_property == name) return block;
    throw std::runtime_error(where + ": expected.txt has no member " + name);
}

// The expected value of a metric as the hand count in expected.txt gives
// it; an error takes its message from the report, which must raise the
// same error.
std::string Counted(const std::string& metric, const std::string& counted, const json& reported) {
    if (counted.rfind("error ", 0) == 0) {
        const int number = std::stoi(counted.substr(6));
        if (!reported.is_object() || reported.value("error", 0) != number)
            throw std::runtime_error(metric + ": expected.txt has " + counted + ", the report " +
                                     reported.dump());
        return Expected(reported);
    }
    if (metric == "components") return Items(larkspan::testing::SplitItems(counted));
    if (metric == "declared_name") return Literal(counted);
    return Number(counted, metric);
}

class Writer {
  public:
    std::string text;
    std::string arrays;
    int checks = 0;  // Check and EndObject lines

    void Array(const std::string& path, const std::string& property, const std::string& key,
               const std::string& method, const json& items) {
        if (!items.is_array()) return;  // an error: the script checks it
        Array(path, property, key, method, items.get<std::vector<std::string>>());
    }
    void Array(const std::string& path, const std::string& property, const std::string& key,
               const std::string& method, const std::vector<std::string>& items) {
        std::string line = path + "\t" + property + "\t" + key + "\t" + method;
        for (const std::string& text : items) {
            if (text.find_first_of("\t\r\n") != std::string::npos)
                throw std::runtime_error("a list item with a tab or line break");
            line += "\t" + text;
        }
        arrays += line + "\n";
    }

    void Line(const std::string& line) { text += line + "\r\n"; }
    void Check(const std::string& object, const std::string& member, const std::string& expected) {
        Line("Err.Clear : v = Empty : v = " + object + "." + member + " : Check \"" + member +
             "\", v, Err.Number, Err.Source, Err.Description, " + expected);
        ++checks;
    }
    void Begin(const std::string& kind, const std::string& label) {
        Line("BeginObject \"" + kind + "\", " + Literal(label));
    }
    void End() {
        Line("EndObject");
        ++checks;
    }
};

// The [project] block's checks: every setting the report has, each once,
// then both lists; the block must hold exactly those.
void WriteProjectAnswers(const ExpectedBlock& block, const json& reported, const std::string& path,
                         const std::string& label, Writer& w) {
    std::size_t settings = 0;
    std::vector<std::string> objects, references;
    int lists = 0;
    for (const auto& [key, value] : block.values) {
        if (key == "objects" || key == "references") {
            (key == "objects" ? objects : references) = larkspan::testing::SplitItems(value);
            ++lists;
            continue;
        }
        const std::string& method = Lookup(kSettings, key, label + " [project]");
        if (!reported.contains(key))
            throw std::runtime_error(label + ": the report has no setting " + key);
        w.Check("p", method, kNumberSettings.count(key) ? Number(value, key) : Literal(value));
        ++settings;
    }
    for (const auto& [key, value] : reported.items()) Lookup(kSettings, key, "settings");
    if (settings != reported.size() || lists != 2)
        throw std::runtime_error(label + ": [project] has " + std::to_string(settings) +
                                 " settings and " + std::to_string(lists) + " lists, the report " +
                                 std::to_string(reported.size()) + " settings and 2 lists");
    w.Check("p", "GetProjectObjects", Items(objects));
    w.Check("p", "GetProjectReferences", Items(references));
    w.Array(path, "", "", "GetProjectObjects", objects);
    w.Array(path, "", "", "GetProjectReferences", references);
}

void WriteProject(const json& project, Writer& w) {
    const std::string path = WindowsPath(project.at("path").get<std::string>());
    const std::string label = project.at("path").get<std::string>();
    w.Line("' " + label);
    w.Line("Set p = Nothing : Set p = CreateObject(\"Larkspan.ProjectBasics\")");
    w.Line("Err.Clear : p.ProjectPath = " + Literal(path) + " : StepDone \"ProjectPath = " + label +
           "\", Err.Number, Err.Description");
    const std::string folder = label.substr(0, label.find_last_of('/'));
    const auto expected = larkspan::testing::ReadExpectedBlocks(folder + "/expected.txt");
    if (expected.empty() || expected.front().kind != "project")
        throw std::runtime_error(label + ": expected.txt does not begin with [project]");
    w.Begin("project", label);
    w.Check("p", "ProjectPath", Literal(path));
    WriteProjectAnswers(expected.front(), project.at("settings"), path, label, w);
    w.End();

    for (const CollectionKind& kind : kCollections) {
        const json& members = project.at(kind.report_key);
        std::string keys = "Array(";
        for (std::size_t i = 0; i < members.size(); ++i)
            keys += (i ? ", " : "") + Literal(members[i].at("key").get<std::string>());
        keys += ")";
        w.Line("Set c = Nothing : Set c = p." + kind.property);
        w.Line("Err.Clear : WalkCollection \"" + kind.walk_kind + "\", c, " + keys +
               " : StepDone \"walking " + kind.property + " of " + label +
               "\", Err.Number, Err.Description");
        const auto names = MetricNames(kind);
        const auto& blocks = expected;
        std::vector<std::string> counted, reported;
        for (const ExpectedBlock& block : blocks)
            if (block.kind == kind.file_kind) counted.push_back(block.name_property);
        for (const json& member : members) reported.push_back(member.at("name").get<std::string>());
        if (counted != reported)
            throw std::runtime_error(label + ": the " + kind.report_key +
                                     " of expected.txt are not the report's");
        for (const json& member : members) {
            const std::string key = member.at("key").get<std::string>();
            w.Line("Set m = Nothing : Set m = c.Item(" + Literal(key) + ")");
            w.Begin(kind.member_kind, label + " " + kind.property + " " + key);
            const std::string name = member.at("name").get<std::string>();
            const auto& block = Block(blocks, name, label);
            w.Check("m", kind.name_property, Literal(name));
            const json& metrics = member.at("metrics");
            std::size_t asked = 0;
            for (const auto& [metric, value] : metrics.items()) {
                if (kReportOnlyMetrics.count(metric) != 0) continue;
                Lookup(names, metric, kind.report_key);  // a key this program does not know
                ++asked;
            }
            if (asked != block.values.size())
                throw std::runtime_error(label + " " + name + ": the report has " +
                                         std::to_string(asked) + " metrics, expected.txt " +
                                         std::to_string(block.values.size()));
            for (const auto& [metric, counted] : block.values) {
                const std::string& method = Lookup(names, metric, kind.report_key);
                if (!metrics.contains(metric))
                    throw std::runtime_error(label + " " + name + ": the report has no " + metric);
                w.Check("m", method, Counted(metric, counted, metrics.at(metric)));
                if (metric == "components" && counted.rfind("error ", 0) != 0)
                    w.Array(path, kind.property, key, method,
                            larkspan::testing::SplitItems(counted));
            }
            w.End();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: expected_values REPORT.json OUT.vbs ARRAYS.txt\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        json report = json::parse(in);
        Writer w;
        w.Line(
            "' Written by expected_values from the Linux build's JSON report; not to be edited.");
        w.Line("Dim p, c, m, v");
        for (const json& project : report.at("projects")) WriteProject(project, w);
        w.Line("Promised = " + std::to_string(w.checks));
        for (int i : {2, 3}) {
            std::ofstream out(argv[i], std::ios::binary | std::ios::trunc);
            out << (i == 2 ? w.text : w.arrays);
            out.close();
            if (!out) throw std::runtime_error(std::string("cannot write ") + argv[i]);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "expected_values: " << failure.what() << '\n';
        return 1;
    }
}

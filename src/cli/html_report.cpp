// The HTML page of the report: one document with inline CSS, inline SVG
// charts and one small inline script (table sorting). Built from the JSON
// report, so the page shows exactly what the JSON holds.
#include "html_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_decoding.h"

namespace larkspan::cli {
namespace detail {

namespace {

constexpr std::array<std::uint32_t, 64> kSha256RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::uint32_t RotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

void Sha256Block(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 =
            RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto v = state;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
        std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
        std::uint32_t t1 = v[7] + s1 + choose + kSha256RoundConstants[i] + w[i];
        std::uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
        std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        std::uint32_t t2 = s0 + majority;
        v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) state[i] += v[i];
}

}  // namespace

std::string Sha256Base64(std::string_view bytes) {
    std::array<std::uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string message(bytes);
    const std::uint64_t bit_length = std::uint64_t{bytes.size()} * 8;
    message.push_back(static_cast<char>(0x80));
    while (message.size() % 64 != 56) message.push_back('\0');
    for (int shift = 56; shift >= 0; shift -= 8) {
        message.push_back(static_cast<char>((bit_length >> shift) & 0xff));
    }
    for (std::size_t offset = 0; offset < message.size(); offset += 64) {
        Sha256Block(state, reinterpret_cast<const unsigned char*>(message.data() + offset));
    }
    std::array<unsigned char, 32> digest{};
    for (int i = 0; i < 32; ++i) digest[i] = (state[i / 4] >> (24 - 8 * (i % 4))) & 0xff;

    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t i = 0; i < digest.size(); i += 3) {
        std::uint32_t group = std::uint32_t{digest[i]} << 16;
        if (i + 1 < digest.size()) group |= std::uint32_t{digest[i + 1]} << 8;
        if (i + 2 < digest.size()) group |= digest[i + 2];
        encoded.push_back(kAlphabet[(group >> 18) & 63]);
        encoded.push_back(kAlphabet[(group >> 12) & 63]);
        encoded.push_back(i + 1 < digest.size() ? kAlphabet[(group >> 6) & 63] : '=');
        encoded.push_back(i + 2 < digest.size() ? kAlphabet[group & 63] : '=');
    }
    return encoded;
}

std::string EscapeHtml(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out.push_back(static_cast<char>(c));
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += kReplacement;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    return out;
}

}  // namespace detail

namespace {

using detail::EscapeHtml;
using nlohmann::json;

// ---------------------------------------------------------------------------
// Reading the report: tolerant accessors (a missing or odd part is "absent").

const json& Absent() {
    static const json kNull;
    return kNull;
}

const json& Field(const json& object, const char* key) {
    if (!object.is_object()) return Absent();
    const auto it = object.find(key);
    return it == object.end() ? Absent() : *it;
}

bool IsError(const json& value) {
    return value.is_object() && value.contains("error");
}

std::string ErrorText(const json& error) {
    const json& number = Field(error, "error");
    const json& message = Field(error, "message");
    std::string text = "error ";
    if (number.is_string()) {
        text += number.get<std::string>();
    } else if (number.is_number()) {
        text += number.dump();
    } else {
        text += "?";
    }
    if (message.is_string() && !message.get<std::string>().empty()) {
        text += ": ";
        text += message.get<std::string>();
    }
    return text;
}

std::optional<std::int64_t> Integer(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::string Text(const json& value) {
    return value.is_string() ? value.get<std::string>() : "";
}

// Sums of report numbers saturate instead of overflowing on absurd input.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > kMax - b) return kMax;
    if (b < 0 && a < kMin - b) return kMin;
    return a + b;
}

// Number of ERR values anywhere in value (an ERR is not looked into).
int CountErrors(const json& value) {
    if (IsError(value)) return 1;
    int count = 0;
    if (value.is_object() || value.is_array()) {
        for (const auto& item : value) count += CountErrors(item);
    }
    return count;
}

// ---------------------------------------------------------------------------
// Formatting.

std::string Grouped(std::int64_t number) {
    const bool negative = number < 0;
    std::string digits = std::to_string(number);
    if (negative) digits.erase(0, 1);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string Percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return "—";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return buffer;
}

// A share in percent for SVG coordinates: 0.1 % is finer than a pixel.
std::string Fixed1(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
    return Grouped(count) + " " + std::string(count == 1 ? one : many);
}

// Cuts text to at most max_chars code points, ending it with "…" when cut.
std::string Shortened(const std::string& text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
        if (chars == max_chars - 1) {
            std::size_t rest = 0;
            for (std::size_t k = i; k < text.size(); ++k) {
                if ((static_cast<unsigned char>(text[k]) & 0xc0) != 0x80) ++rest;
            }
            if (rest > 1) return text.substr(0, i) + "…";
            return text;
        }
        ++chars;
    }
    return text;
}

// How a report value shows in the page: the text and a class for its cell.
struct Shown {
    std::string text;
    const char* css = "";  // "", "na" (absent) or "cell-error"
};

Shown ShowValue(const json& value) {
    if (IsError(value)) return {ErrorText(value), "cell-error"};
    if (const auto number = Integer(value)) return {Grouped(*number), ""};
    if (value.is_string()) {
        if (value.get<std::string>().empty()) return {"—", "na"};
        return {value.get<std::string>(), ""};
    }
    if (value.is_number() || value.is_boolean()) return {value.dump(), ""};
    if (value.is_array()) {
        std::string joined;
        for (const auto& item : value) {
            if (!joined.empty()) joined += ", ";
            joined += ShowValue(item).text;
        }
        if (joined.empty()) return {"—", "na"};
        return {joined, ""};
    }
    if (value.is_object()) return {value.dump(), ""};
    return {"—", "na"};
}

// ---------------------------------------------------------------------------
// What the report holds.

struct Kind {
    const char* field;  // the collection's key in a PROJECT
    const char* one;
    const char* many;
    const char* title;
    const char* css;  // the kind's colour in charts
};

constexpr std::array<Kind, 4> kKinds = {{
    {"forms", "form", "forms", "Forms", "k0"},
    {"classes", "class", "classes", "Classes", "k1"},
    {"modules", "module", "modules", "Modules", "k2"},
    {"user_controls", "user control", "user controls", "User controls", "k3"},
}};

struct MetricColumn {
    const char* key;
    const char* header;
    const char* tip;
    bool numeric;
};

constexpr std::array<MetricColumn, 23> kMetricColumns = {{
    {"declared_name", "Declared name", "The name the file declares (Attribute VB_Name)", false},
    {"total_lines", "Lines", "Lines from the first code line to the end", true},
    {"comment_lines", "Comments", "Comment lines", true},
    {"blank_lines", "Blank", "Blank lines", true},
    {"variables", "Variables", "Variable and constant declarations", true},
    {"public_procedures", "Public procs", "Public procedures", true},
    {"private_procedures", "Private procs", "Private procedures", true},
    {"property_gets", "Prop Get", "Property Get procedures", true},
    {"property_lets", "Prop Let", "Property Let procedures", true},
    {"enums", "Enums", "Enum declarations", true},
    {"types", "Types", "Type declarations", true},
    {"events", "Events", "Event declarations", true},
    {"declared_subs", "Declare Sub", "Declare Sub statements", true},
    {"declared_functions", "Declare Function", "Declare Function statements", true},
    {"controls", "Controls", "Controls on the form", true},
    {"menus", "Menus", "Menu items", true},
    {"components", "Components", "Components the form uses", false},
    {"code_lines", "Code", "Logical code lines", true},
    {"logical_comment_lines", "Logical comments", "Logical comment lines", true},
    {"logical_blank_lines", "Logical blanks", "Logical blank lines", true},
    {"procedures", "Procedures", "Procedures (Sub, Function, Property)", true},
    {"max_complexity", "Max complexity", "Highest complexity of a procedure", true},
    {"complexity", "Complexity", "Complexity of all procedures", true},
}};

struct SettingRow {
    const char* key;
    const char* label;
    bool numeric;
};

constexpr std::array<SettingRow, 23> kSettingRows = {{
    {"type", "Type", false},
    {"title", "Title", false},
    {"name", "Name", false},
    {"startup", "Startup", false},
    {"help_file", "Help file", false},
    {"description", "Description", false},
    {"version_company_name", "Company name", false},
    {"version_file_description", "File description", false},
    {"version_legal_copyright", "Legal copyright", false},
    {"version_legal_trademarks", "Legal trademarks", false},
    {"version_product_name", "Product name", false},
    {"icon_form", "Icon form", false},
    {"exe_name32", "EXE name", false},
    {"compatible_exe32", "Compatible EXE", false},
    {"major_version", "Major version", true},
    {"minor_version", "Minor version", true},
    {"revision_version", "Revision", true},
    {"auto_increment_version", "Auto-increment version", true},
    {"optimization_type", "Optimization type", true},
    {"compilation_type", "Compilation type", true},
    {"max_number_of_threads", "Max threads", true},
    {"thread_per_object", "Thread per object", true},
    {"threading_model", "Threading model", true},
}};

// One member of a collection, with the error that stands for all its
// metrics when the member or its metrics object is itself an ERR.
struct Member {
    const Kind* kind;
    const json* data;
    const json* whole_error;  // nullptr when the metrics are there

    const json& Metric(const char* key) const {
        if (whole_error != nullptr) return *whole_error;
        return Field(Field(*data, "metrics"), key);
    }
    std::string Key() const { return Text(Field(*data, "key")); }
    // The label for charts: the declared name, else the name, else the key.
    std::string Label() const {
        const json& declared = Metric("declared_name");
        if (declared.is_string() && !declared.get<std::string>().empty()) {
            return declared.get<std::string>();
        }
        const std::string name = Text(Field(*data, "name"));
        if (!name.empty()) return name;
        const std::string key = Key();
        return key.empty() ? "(unnamed)" : key;
    }
    std::string Hint() const {
        std::string hint = std::string(kind->one);
        const std::string key = Key();
        if (!key.empty()) hint += " " + key;
        const std::string name = Text(Field(*data, "name"));
        if (!name.empty()) hint += " · " + name;
        return hint;
    }
};

struct LineSplit {
    std::int64_t total = 0;
    std::int64_t comments = 0;
    std::int64_t blanks = 0;
    int members = 0;  // members where all three numbers exist
    int left_out = 0;

    void Add(const Member& member) {
        const auto t = Integer(member.Metric("total_lines"));
        const auto c = Integer(member.Metric("comment_lines"));
        const auto b = Integer(member.Metric("blank_lines"));
        if (!t || !c || !b) {
            ++left_out;
            return;
        }
        total = SaturatingAdd(total, *t);
        comments = SaturatingAdd(comments, *c);
        blanks = SaturatingAdd(blanks, *b);
        ++members;
    }
    std::int64_t Code() const { return std::max<std::int64_t>(0, total - comments - blanks); }
};

struct ProjectView {
    int index = 0;  // 1-based, for anchors
    const json* data = nullptr;
    const json* error = nullptr;  // the whole project failed
    std::string path;
    std::string title;
    std::string type;
    std::vector<Member> members;
    std::int64_t total_lines = 0;  // over members whose total is a number
    LineSplit split;               // over members with all three line numbers
    int errors = 0;

    const json& Settings() const { return Field(*data, "settings"); }
    std::string Anchor() const { return "project-" + std::to_string(index); }
};

std::string BaseName(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

ProjectView ViewProject(const json& project, int index) {
    ProjectView view;
    view.index = index;
    view.data = &project;
    view.path = Text(Field(project, "path"));
    const json& error = Field(project, "error");
    if (IsError(error)) view.error = &error;
    const json& settings = Field(project, "settings");
    view.type = Text(Field(settings, "type"));
    for (const char* field : {"title", "name"}) {
        if (view.title.empty()) view.title = Text(Field(settings, field));
    }
    if (view.title.empty()) view.title = BaseName(view.path);
    if (view.title.empty()) view.title = "Project " + std::to_string(index);
    for (const Kind& kind : kKinds) {
        const json& collection = Field(project, kind.field);
        if (!collection.is_array()) continue;
        for (const json& item : collection) {
            const json* whole = nullptr;
            if (IsError(item)) {
                whole = &item;
            } else if (IsError(Field(item, "metrics"))) {
                whole = &Field(item, "metrics");
            }
            view.members.push_back(Member{&kind, &item, whole});
        }
    }
    for (const Member& member : view.members) {
        if (const auto lines = Integer(member.Metric("total_lines"))) {
            view.total_lines = SaturatingAdd(view.total_lines, *lines);
        }
        view.split.Add(member);
    }
    view.errors = CountErrors(project);
    return view;
}

// ---------------------------------------------------------------------------
// Page writing.

class Page {
  public:
    Page& Raw(std::string_view html) {
        out_.append(html);
        return *this;
    }
    Page& Esc(std::string_view text) {
        out_ += EscapeHtml(text);
        return *this;
    }
    Page& Num(std::int64_t number) {
        out_ += std::to_string(number);
        return *this;
    }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

void WriteCell(Page& page, const json& value, bool numeric, const char* metric) {
    const Shown shown = ShowValue(value);
    page.Raw("<td");
    std::string css = numeric ? "num" : value.is_array() ? "wrap" : "";
    if (*shown.css) css += std::string(css.empty() ? "" : " ") + shown.css;
    if (!css.empty()) page.Raw(" class=\"").Raw(css).Raw("\"");
    if (metric != nullptr) page.Raw(" data-metric=\"").Raw(metric).Raw("\"");
    if (!IsError(value)) {
        if (const auto number = Integer(value)) {
            page.Raw(" data-sort=\"").Num(*number).Raw("\"");
        } else if (!numeric) {
            page.Raw(" data-sort=\"").Esc(*shown.css ? "" : shown.text).Raw("\"");
        }
    }
    page.Raw(">").Esc(shown.text).Raw("</td>");
}

// ---- Charts ---------------------------------------------------------------

constexpr std::size_t kMaxChartRows = 40;
constexpr std::size_t kLabelChars = 26;

struct BarValue {
    enum class State { kNumber, kError, kAbsent };
    State state = State::kAbsent;
    double value = 0;
    std::string shown;   // the number as labelled
    std::string detail;  // the error text, or a tooltip for the number
};

BarValue NumberBar(double value, std::string shown, std::string detail = {}) {
    return {BarValue::State::kNumber, value, std::move(shown), std::move(detail)};
}

BarValue ErrorBar(std::string error) {
    return {BarValue::State::kError, 0, {}, std::move(error)};
}

BarValue BarFor(const json& value) {
    if (IsError(value)) return ErrorBar(ErrorText(value));
    if (const auto number = Integer(value)) {
        return NumberBar(static_cast<double>(*number), Grouped(*number));
    }
    return {};
}

struct BarRow {
    std::string label;
    std::string hint;
    std::string key;
    std::string link;  // an anchor in the page, or ""
    std::string css;   // the row's colour in a one-series chart, or "" for the series'
    std::vector<BarValue> values;

    bool HasNumber() const {
        return std::any_of(values.begin(), values.end(),
                           [](const BarValue& v) { return v.state == BarValue::State::kNumber; });
    }
    bool HasError() const {
        return std::any_of(values.begin(), values.end(),
                           [](const BarValue& v) { return v.state == BarValue::State::kError; });
    }
    double Sum() const {
        double sum = 0;
        for (const auto& v : values) {
            if (v.state == BarValue::State::kNumber) sum += v.value;
        }
        return sum;
    }
};

struct Series {
    const char* name;
    const char* css;
};

// Where labels end and bars begin, in percent of the chart's width; the
// space right of the bars holds the numbers.
struct Layout {
    int label_width = 30;
    int plot_x = 31;
    int plot_width = 54;
};

struct BarChart {
    std::string id = {};  // data-chart
    std::string title = {};
    std::string subtitle = {};
    std::vector<Series> series = {};
    std::vector<BarRow> rows = {};
    std::string what = {};            // "members", "projects": for the note on cut rows
    std::vector<Series> legend = {};  // when empty: the series, if more than one
    Layout layout = {};
};

// Rows with a number first, largest sum first; the others keep their order.
void SortLargestFirst(std::vector<BarRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const BarRow& a, const BarRow& b) {
        if (a.HasNumber() != b.HasNumber()) return a.HasNumber();
        return a.Sum() > b.Sum();
    });
}

void WriteLegend(Page& page, const std::vector<Series>& series) {
    if (series.empty()) return;
    page.Raw("<span class=\"legend\">");
    for (const Series& s : series) {
        page.Raw("<span class=\"legend-item\"><span class=\"swatch ")
            .Raw(s.css)
            .Raw("\"></span>")
            .Esc(s.name)
            .Raw("</span>");
    }
    page.Raw("</span>");
}

void WriteChartHead(Page& page, const std::string& title, const std::string& subtitle,
                    const std::vector<Series>& legend) {
    page.Raw("<figcaption><span class=\"chart-title\">").Esc(title).Raw("</span>");
    if (!subtitle.empty()) page.Raw("<span class=\"chart-sub\">").Esc(subtitle).Raw("</span>");
    WriteLegend(page, legend);
    page.Raw("</figcaption>");
}

// The label of a row, left-aligned and clipped to its column; a long label
// fades out (the fade gradient is defined once at the top of the page).
void WriteRowLabel(Page& page, int y, int height, const BarRow& row, const Layout& layout) {
    page.Raw("<svg class=\"lab\" x=\"0\" y=\"")
        .Num(y)
        .Raw("\" width=\"")
        .Num(layout.label_width)
        .Raw("%\" height=\"")
        .Num(height)
        .Raw("\">");
    if (!row.link.empty()) page.Raw("<a href=\"#").Esc(row.link).Raw("\">");
    page.Raw("<text class=\"label")
        .Raw(row.HasError() ? " label-error" : "")
        .Raw("\" x=\"0\" y=\"")
        .Num(height / 2)
        .Raw("\"><title>")
        .Esc(row.hint.empty() ? row.label : row.hint)
        .Raw("</title>");
    if (row.HasError()) page.Raw("⚠ ");
    page.Esc(Shortened(row.label, kLabelChars)).Raw("</text>");
    if (!row.link.empty()) page.Raw("</a>");
    page.Raw("<rect class=\"fade\" x=\"86%\" y=\"0\" width=\"14%\" height=\"100%\"/></svg>");
}

void WriteBarChart(Page& page, const BarChart& chart) {
    page.Raw("<figure class=\"panel chart\" data-chart=\"").Esc(chart.id).Raw("\">");
    WriteChartHead(page, chart.title, chart.subtitle,
                   chart.legend.empty() && chart.series.size() > 1 ? chart.series : chart.legend);
    if (chart.rows.empty()) {
        page.Raw("<p class=\"empty\">Nothing to draw.</p></figure>");
        return;
    }
    const std::size_t shown_rows = std::min(chart.rows.size(), kMaxChartRows);
    const int series = static_cast<int>(std::max<std::size_t>(1, chart.series.size()));
    const int bar_height = series == 1 ? 14 : 11;
    const int gap = 3;
    const int row_height = series == 1 ? 26 : series * (bar_height + gap) + 9;
    const int height = static_cast<int>(shown_rows) * row_height + 4;

    double max = 0;
    for (std::size_t r = 0; r < shown_rows; ++r) {
        for (const auto& v : chart.rows[r].values) {
            if (v.state == BarValue::State::kNumber) max = std::max(max, v.value);
        }
    }
    if (max <= 0) max = 1;

    page.Raw("<svg class=\"bars\" width=\"100%\" height=\"")
        .Num(height)
        .Raw("\" role=\"img\" aria-label=\"")
        .Esc(chart.title)
        .Raw("\">");
    const Layout& layout = chart.layout;
    page.Raw("<svg class=\"plot-grid\" x=\"")
        .Num(layout.plot_x)
        .Raw("%\" y=\"0\" width=\"")
        .Num(layout.plot_width)
        .Raw("%\" height=\"")
        .Num(height)
        .Raw("\" overflow=\"visible\">");
    for (int tick = 0; tick <= 4; ++tick) {
        page.Raw("<line class=\"grid")
            .Raw(tick == 0 ? " axis" : "")
            .Raw("\" x1=\"")
            .Num(tick * 25)
            .Raw("%\" x2=\"")
            .Num(tick * 25)
            .Raw("%\" y1=\"0\" y2=\"")
            .Num(height)
            .Raw("\"/>");
    }
    page.Raw("</svg>");

    for (std::size_t r = 0; r < shown_rows; ++r) {
        const BarRow& row = chart.rows[r];
        const int y = static_cast<int>(r) * row_height + 2;
        page.Raw("<g class=\"row\" data-key=\"").Esc(row.key).Raw("\">");
        WriteRowLabel(page, y, row_height, row, layout);
        page.Raw("<svg class=\"plot\" x=\"")
            .Num(layout.plot_x)
            .Raw("%\" y=\"")
            .Num(y)
            .Raw("\" width=\"")
            .Num(layout.plot_width)
            .Raw("%\" height=\"")
            .Num(row_height)
            .Raw("\" overflow=\"visible\">");
        const int first_top = (row_height - series * bar_height - (series - 1) * gap) / 2;
        if (row.values.size() > 1 &&
            std::all_of(row.values.begin(), row.values.end(), [&](const BarValue& v) {
                return v.state == BarValue::State::kError && v.detail == row.values[0].detail;
            })) {
            // Every series failed alike (a missing file): said once.
            page.Raw("<text class=\"bar-error\" x=\"0\" dx=\"6\" y=\"")
                .Num(row_height / 2)
                .Raw("\">")
                .Esc(Shortened(row.values[0].detail, 44))
                .Raw("</text></svg></g>");
            continue;
        }
        for (int s = 0; s < series && s < static_cast<int>(row.values.size()); ++s) {
            const BarValue& v = row.values[s];
            const int top = first_top + s * (bar_height + gap);
            const int middle = top + bar_height / 2;
            const char* css = chart.series.empty() ? "s0" : chart.series[s].css;
            if (series == 1 && !row.css.empty()) css = row.css.c_str();
            const std::string series_name = chart.series.empty() ? "" : chart.series[s].name;
            if (v.state == BarValue::State::kNumber) {
                const std::string width = Fixed1(100.0 * std::max(0.0, v.value) / max);
                page.Raw("<rect class=\"bar ")
                    .Raw(css)
                    .Raw("\" x=\"0\" y=\"")
                    .Num(top)
                    .Raw("\" width=\"")
                    .Raw(width)
                    .Raw("%\" height=\"")
                    .Num(bar_height)
                    .Raw("\" rx=\"2\"><title>")
                    .Esc(row.label)
                    .Raw(" — ")
                    .Esc(series_name.empty() ? "" : series_name + ": ")
                    .Esc(v.detail.empty() ? v.shown : v.detail)
                    .Raw("</title></rect>");
                page.Raw("<text class=\"bar-value\" x=\"")
                    .Raw(width)
                    .Raw("%\" dx=\"6\" y=\"")
                    .Num(middle)
                    .Raw("\">")
                    .Esc(v.shown)
                    .Raw("</text>");
            } else if (v.state == BarValue::State::kError) {
                page.Raw("<text class=\"bar-error\" x=\"0\" dx=\"6\" y=\"")
                    .Num(middle)
                    .Raw("\"><title>")
                    .Esc(series_name.empty() ? "" : series_name + ": ")
                    .Esc(v.detail)
                    .Raw("</title>")
                    .Esc(Shortened(v.detail, 44))
                    .Raw("</text>");
            } else {
                page.Raw("<text class=\"bar-absent\" x=\"0\" dx=\"6\" y=\"")
                    .Num(middle)
                    .Raw("\">—</text>");
            }
        }
        page.Raw("</svg></g>");
    }
    page.Raw("</svg>");
    if (chart.rows.size() > shown_rows) {
        page.Raw("<p class=\"note\">Showing ")
            .Num(static_cast<std::int64_t>(shown_rows))
            .Raw(" of ")
            .Esc(Plural(static_cast<std::int64_t>(chart.rows.size()), chart.what, chart.what))
            .Raw("; the tables list them all.</p>");
    }
    page.Raw("</figure>");
}

// A thin code / comment / blank bar (cards and the split chart).
void WriteSplitSegments(Page& page, const LineSplit& split, int top, int height, bool labels) {
    const std::int64_t parts[3] = {split.Code(), split.comments, split.blanks};
    const char* css[3] = {"seg-code", "seg-comment", "seg-blank"};
    const char* names[3] = {"Code", "Comments", "Blank"};
    const double whole =
        static_cast<double>(std::max<std::int64_t>(1, parts[0] + parts[1] + parts[2]));
    double start = 0;
    for (int i = 0; i < 3; ++i) {
        const double width = 100.0 * static_cast<double>(parts[i]) / whole;
        page.Raw("<rect class=\"seg ")
            .Raw(css[i])
            .Raw("\" x=\"")
            .Raw(Fixed1(start))
            .Raw("%\" y=\"")
            .Num(top)
            .Raw("\" width=\"")
            .Raw(Fixed1(width))
            .Raw("%\" height=\"")
            .Num(height)
            .Raw("\"><title>")
            .Raw(names[i])
            .Raw(": ")
            .Esc(Plural(parts[i], "line", "lines"))
            .Raw(" (")
            .Raw(Percent(parts[i], parts[0] + parts[1] + parts[2]))
            .Raw(")</title></rect>");
        if (labels && width >= 14) {
            page.Raw("<text class=\"seg-label\" x=\"")
                .Raw(Fixed1(start + width / 2))
                .Raw("%\" y=\"")
                .Num(top + height / 2)
                .Raw("\" text-anchor=\"middle\">")
                .Num(std::llround(width))
                .Raw("%")
                .Raw("</text>");
        }
        start += width;
    }
}

void WriteSplitChart(Page& page, const ProjectView& project) {
    struct SplitRow {
        std::string label;
        std::string kind;
        LineSplit split;
    };
    std::vector<SplitRow> rows;
    int left_out = 0;
    int kinds_with_data = 0;
    LineSplit all;
    for (const Kind& kind : kKinds) {
        LineSplit split;
        for (const Member& member : project.members) {
            if (member.kind == &kind) split.Add(member);
        }
        left_out += split.left_out;
        if (split.members == 0) continue;
        ++kinds_with_data;
        rows.push_back({kind.title, kind.field, split});
    }
    for (const Member& member : project.members) all.Add(member);
    if (kinds_with_data > 1) rows.push_back({"All members", "all", all});

    page.Raw("<figure class=\"panel chart\" data-chart=\"split\">");
    WriteChartHead(page, "Code, comments and blank lines by kind", "share of each kind's lines",
                   {{"Code", "seg-code"}, {"Comments", "seg-comment"}, {"Blank", "seg-blank"}});
    if (rows.empty()) {
        page.Raw("<p class=\"empty\">No member has all three line counts.</p>");
    } else {
        const int row_height = 34;
        const int height = static_cast<int>(rows.size()) * row_height + 4;
        page.Raw("<svg class=\"bars\" width=\"100%\" height=\"")
            .Num(height)
            .Raw("\" role=\"img\" aria-label=\"Code, comments and blank lines by kind\">");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int y = static_cast<int>(r) * row_height + 2;
            BarRow label_row;
            label_row.label = rows[r].label;
            label_row.hint = rows[r].label + ": " +
                             Plural(rows[r].split.members, "member", "members") + ", " +
                             Plural(rows[r].split.total, "line", "lines");
            page.Raw("<g class=\"row\" data-kind=\"").Raw(rows[r].kind).Raw("\">");
            const Layout layout;
            WriteRowLabel(page, y, row_height, label_row, layout);
            page.Raw("<svg class=\"plot\" x=\"")
                .Num(layout.plot_x)
                .Raw("%\" y=\"")
                .Num(y)
                .Raw("\" width=\"")
                .Num(layout.plot_width)
                .Raw("%\" height=\"")
                .Num(row_height)
                .Raw("\" overflow=\"visible\">");
            WriteSplitSegments(page, rows[r].split, 6, row_height - 12, true);
            page.Raw("<text class=\"bar-value\" x=\"100%\" dx=\"6\" y=\"")
                .Num(row_height / 2)
                .Raw("\">")
                .Raw(Grouped(rows[r].split.total))
                .Raw("</text></svg></g>");
        }
        page.Raw("</svg>");
    }
    if (left_out > 0) {
        page.Raw("<p class=\"note\">")
            .Esc(Plural(left_out, "member", "members"))
            .Raw(" left out: a line count is an error or missing.</p>");
    }
    page.Raw("</figure>");
}

// The first ERR among values, or the sum of the numbers (absent counts 0).
BarValue SumBar(const Member& member, std::initializer_list<const char*> keys) {
    std::int64_t sum = 0;
    std::string detail;
    bool any = false;
    for (const char* key : keys) {
        const json& value = member.Metric(key);
        if (IsError(value)) return ErrorBar(ErrorText(value));
        if (const auto number = Integer(value)) {
            sum = SaturatingAdd(sum, *number);
            any = true;
            if (!detail.empty()) detail += ", ";
            for (const MetricColumn& column : kMetricColumns) {
                if (std::string_view(column.key) == key) detail += column.header;
            }
            detail += " " + Grouped(*number);
        }
    }
    if (!any) return {};
    return NumberBar(static_cast<double>(sum), Grouped(sum), Grouped(sum) + " (" + detail + ")");
}

BarRow MemberRow(const Member& member) {
    BarRow row;
    row.label = member.Label();
    row.hint = member.Label() + " — " + member.Hint();
    row.key = std::string(member.kind->field) + ":" + member.Key();
    return row;
}

void WriteProjectCharts(Page& page, const ProjectView& project) {
    BarChart lines{.id = "lines",
                   .title = "Lines per member",
                   .subtitle = "largest first",
                   .series = {{"Lines", "s0"}},
                   .what = "members"};
    for (const Kind& kind : kKinds) {
        const bool present = std::any_of(project.members.begin(), project.members.end(),
                                         [&](const Member& m) { return m.kind == &kind; });
        if (present) lines.legend.push_back({kind.title, kind.css});
    }
    BarChart procedures{.id = "procedures",
                        .title = "Procedures and declarations per member",
                        .subtitle =
                            "procedures: public + private; declarations: variables, "
                            "Enums, Types, Events, Declares",
                        .series = {{"Procedures", "s0"}, {"Declarations", "s1"}},
                        .what = "members"};
    BarChart controls{.id = "controls",
                      .title = "Controls and menus per form",
                      .series = {{"Controls", "s0"}, {"Menus", "s2"}},
                      .what = "forms"};
    for (const Member& member : project.members) {
        BarRow row = MemberRow(member);
        row.values = {BarFor(member.Metric("total_lines"))};
        row.css = member.kind->css;
        lines.rows.push_back(row);
        row.css.clear();

        row.values = {SumBar(member, {"public_procedures", "private_procedures"}),
                      SumBar(member, {"variables", "enums", "types", "events", "declared_subs",
                                      "declared_functions"})};
        procedures.rows.push_back(row);

        if (std::string_view(member.kind->field) == "forms") {
            row.values = {BarFor(member.Metric("controls")), BarFor(member.Metric("menus"))};
            controls.rows.push_back(row);
        }
    }
    SortLargestFirst(lines.rows);
    SortLargestFirst(procedures.rows);
    SortLargestFirst(controls.rows);

    page.Raw("<div class=\"charts\">");
    WriteBarChart(page, lines);
    WriteSplitChart(page, project);
    if (!controls.rows.empty()) WriteBarChart(page, controls);
    WriteBarChart(page, procedures);
    page.Raw("</div>");
}

// ---- Overview cards -------------------------------------------------------

// The version as major.minor.revision: "—" for a part that is not set, a
// marked "?" for one that failed (its error goes into notes).
void WriteVersion(Page& page, const json& settings, std::vector<std::string>& notes) {
    page.Raw("<dd class=\"version\">");
    if (IsError(settings)) {
        page.Raw("<span class=\"err\">?</span></dd>");
        notes.push_back("Settings: " + ErrorText(settings));
        return;
    }
    const char* parts[3] = {"major_version", "minor_version", "revision_version"};
    const char* names[3] = {"Major version", "Minor version", "Revision"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) page.Raw(".");
        const json& value = Field(settings, parts[i]);
        const auto number = Integer(value);
        if (IsError(value)) {
            page.Raw("<span class=\"err\">?</span>");
            notes.push_back(std::string(names[i]) + ": " + ErrorText(value));
        } else if (!number || *number == -1) {
            page.Raw("—");
        } else {
            page.Num(*number);
        }
    }
    page.Raw("</dd>");
}

void WriteKindCounts(Page& page, const ProjectView& project, std::vector<std::string>& notes) {
    page.Raw("<ul class=\"kinds\">");
    for (const Kind& kind : kKinds) {
        const json& collection = Field(*project.data, kind.field);
        page.Raw("<li class=\"kind-count\" data-kind=\"").Raw(kind.field).Raw("\">");
        if (collection.is_array()) {
            page.Raw("<span class=\"count\">")
                .Raw(Grouped(static_cast<std::int64_t>(collection.size())))
                .Raw("</span>");
        } else if (IsError(collection)) {
            page.Raw("<span class=\"count err\">⚠</span>");
            notes.push_back(std::string(kind.title) + ": " + ErrorText(collection));
        } else {
            page.Raw("<span class=\"count na\">—</span>");
        }
        page.Raw("<span class=\"kind-name\">").Raw(kind.title).Raw("</span></li>");
    }
    page.Raw("</ul>");
}

void WriteErrorBadge(Page& page, int errors) {
    if (errors == 0) {
        page.Raw("<span class=\"status ok\">No errors</span>");
    } else {
        page.Raw("<span class=\"status bad\">")
            .Esc(Plural(errors, "error", "errors"))
            .Raw("</span>");
    }
}

void WriteCard(Page& page, const ProjectView& project) {
    page.Raw("<article class=\"card")
        .Raw(project.error ? " card-failed" : "")
        .Raw("\" data-project=\"")
        .Num(project.index)
        .Raw("\"><header class=\"card-head\"><span class=\"badge\">")
        .Esc(project.error ? "Not read" : (project.type.empty() ? "Unknown type" : project.type))
        .Raw("</span>");
    WriteErrorBadge(page, project.errors);
    page.Raw("<h3 class=\"card-title\"><a href=\"#")
        .Raw(project.Anchor())
        .Raw("\">")
        .Esc(project.title)
        .Raw("</a></h3><p class=\"path\">")
        .Esc(project.path)
        .Raw("</p></header>");
    if (project.error) {
        page.Raw("<p class=\"card-error\">").Esc(ErrorText(*project.error)).Raw("</p></article>");
        return;
    }
    std::vector<std::string> notes;  // what failed, said below the numbers
    page.Raw("<dl class=\"facts\"><div class=\"fact\"><dt>Version</dt>");
    WriteVersion(page, project.Settings(), notes);
    page.Raw("</div><div class=\"fact\"><dt>Lines</dt><dd class=\"total-lines\">")
        .Raw(Grouped(project.total_lines))
        .Raw("</dd></div><div class=\"fact\"><dt>Comments</dt><dd class=\"comment-ratio\">")
        .Raw(Percent(project.split.comments, project.split.total))
        .Raw("</dd></div><div class=\"fact\"><dt>Blank</dt><dd class=\"blank-ratio\">")
        .Raw(Percent(project.split.blanks, project.split.total))
        .Raw("</dd></div></dl>");
    WriteKindCounts(page, project, notes);
    if (project.split.total > 0) {
        page.Raw(
            "<svg class=\"card-split\" width=\"100%\" height=\"8\" role=\"img\" "
            "aria-label=\"Code, comments and blank lines\">");
        WriteSplitSegments(page, project.split, 0, 8, false);
        page.Raw("</svg>");
    }
    if (!notes.empty()) {
        page.Raw("<ul class=\"card-notes\">");
        for (const std::string& note : notes) {
            page.Raw("<li class=\"card-note\">").Esc(note).Raw("</li>");
        }
        page.Raw("</ul>");
    }
    page.Raw("</article>");
}

// ---- Portfolio ------------------------------------------------------------

void WritePortfolio(Page& page, const std::vector<ProjectView>& projects) {
    const Layout wide_labels{.label_width = 40, .plot_x = 41, .plot_width = 44};
    BarChart largest{.id = "largest",
                     .title = "Largest projects",
                     .subtitle = "total lines",
                     .series = {{"Lines", "s0"}},
                     .what = "projects",
                     .layout = wide_labels};
    BarChart least{.id = "least-commented",
                   .title = "Least commented",
                   .subtitle = "comment lines per line",
                   .series = {{"Comments", "s3"}},
                   .what = "projects",
                   .layout = wide_labels};
    BarChart most{.id = "most-errors",
                  .title = "Most errors",
                  .subtitle = "errors anywhere in the project",
                  .series = {{"Errors", "s4"}},
                  .what = "projects",
                  .layout = wide_labels};
    struct Ratio {
        double ratio;
        BarRow row;
    };
    std::vector<Ratio> ratios;
    for (const ProjectView& project : projects) {
        BarRow row;
        row.label = project.title;
        row.hint = project.title + " — " + project.path;
        row.key = std::to_string(project.index);
        row.link = project.Anchor();
        if (!project.error) {
            row.values = {
                NumberBar(static_cast<double>(project.total_lines), Grouped(project.total_lines))};
            largest.rows.push_back(row);
        }
        if (project.split.total > 0) {
            const double ratio = static_cast<double>(project.split.comments) /
                                 static_cast<double>(project.split.total);
            row.values = {NumberBar(ratio, Percent(project.split.comments, project.split.total))};
            ratios.push_back({ratio, row});
        }
        if (project.errors > 0) {
            row.values = {NumberBar(project.errors, Grouped(project.errors))};
            most.rows.push_back(row);
        }
    }
    std::stable_sort(ratios.begin(), ratios.end(),
                     [](const Ratio& a, const Ratio& b) { return a.ratio < b.ratio; });
    for (auto& ratio : ratios) least.rows.push_back(std::move(ratio.row));
    SortLargestFirst(largest.rows);
    SortLargestFirst(most.rows);
    for (BarChart* chart : {&largest, &least, &most}) {
        if (chart->rows.size() > 10) chart->rows.resize(10);
    }

    page.Raw(
        "<section class=\"portfolio\" id=\"portfolio\"><h2>Portfolio</h2><div class=\"charts "
        "three\">");
    WriteBarChart(page, largest);
    WriteBarChart(page, least);
    if (most.rows.empty()) {
        page.Raw("<figure class=\"panel chart\" data-chart=\"most-errors\">");
        WriteChartHead(page, most.title, most.subtitle, {});
        page.Raw("<p class=\"empty ok\">No errors in any project.</p></figure>");
    } else {
        WriteBarChart(page, most);
    }
    page.Raw("</div>");

    page.Raw(
        "<div class=\"table-wrap\"><table class=\"sortable\" data-table=\"portfolio\"><thead><tr>"
        "<th data-type=\"number\"><button type=\"button\">#</button></th>"
        "<th><button type=\"button\">Project</button></th>"
        "<th><button type=\"button\">Type</button></th>"
        "<th><button type=\"button\">Path</button></th>"
        "<th class=\"num\" data-type=\"number\"><button type=\"button\">Members</button></th>"
        "<th class=\"num\" data-type=\"number\"><button type=\"button\">Lines</button></th>"
        "<th class=\"num\" data-type=\"number\"><button type=\"button\">Comments</button></th>"
        "<th class=\"num\" data-type=\"number\"><button type=\"button\">Blank</button></th>"
        "<th class=\"num\" data-type=\"number\"><button type=\"button\">Errors</button></th>"
        "</tr></thead><tbody>");
    for (const ProjectView& project : projects) {
        page.Raw("<tr data-project=\"")
            .Num(project.index)
            .Raw("\"><td data-sort=\"")
            .Num(project.index);
        page.Raw("\">").Num(project.index).Raw("</td><td data-sort=\"").Esc(project.title);
        page.Raw("\"><a href=\"#")
            .Raw(project.Anchor())
            .Raw("\">")
            .Esc(project.title)
            .Raw("</a></td>");
        if (project.error) {
            page.Raw("<td class=\"cell-error\">").Esc(ErrorText(*project.error));
            page.Raw("</td><td class=\"wrap\" data-sort=\"")
                .Esc(project.path)
                .Raw("\">")
                .Esc(project.path);
            page.Raw(
                "</td><td class=\"num na\">—</td><td class=\"num na\">—</td><td class=\"num "
                "na\">—</td><td class=\"num na\">—</td>");
        } else {
            page.Raw("<td data-sort=\"")
                .Esc(project.type)
                .Raw("\">")
                .Esc(project.type.empty() ? "—" : project.type);
            page.Raw("</td><td class=\"wrap\" data-sort=\"")
                .Esc(project.path)
                .Raw("\">")
                .Esc(project.path);
            page.Raw("</td><td class=\"num\" data-sort=\"")
                .Num(static_cast<std::int64_t>(project.members.size()))
                .Raw("\">")
                .Raw(Grouped(static_cast<std::int64_t>(project.members.size())))
                .Raw("</td><td class=\"num\" data-sort=\"")
                .Num(project.total_lines)
                .Raw("\">")
                .Raw(Grouped(project.total_lines))
                .Raw("</td>");
            for (const std::int64_t part : {project.split.comments, project.split.blanks}) {
                if (project.split.total > 0) {
                    page.Raw("<td class=\"num\" data-sort=\"")
                        .Raw(Fixed1(100.0 * static_cast<double>(part) /
                                    static_cast<double>(project.split.total)))
                        .Raw("\">")
                        .Raw(Percent(part, project.split.total))
                        .Raw("</td>");
                } else {
                    page.Raw("<td class=\"num na\">—</td>");
                }
            }
        }
        page.Raw("<td class=\"num")
            .Raw(project.errors ? " err" : "")
            .Raw("\" data-sort=\"")
            .Num(project.errors)
            .Raw("\">")
            .Num(project.errors)
            .Raw("</td></tr>");
    }
    page.Raw("</tbody></table></div></section>");
}

// ---- Tables ---------------------------------------------------------------

void WriteSortHead(Page& page, const char* label, const char* tip, bool numeric) {
    page.Raw("<th");
    if (numeric) page.Raw(" class=\"num\" data-type=\"number\"");
    if (tip != nullptr) page.Raw(" title=\"").Esc(tip).Raw("\"");
    page.Raw("><button type=\"button\">").Esc(label).Raw("</button></th>");
}

void WriteMemberTable(Page& page, const ProjectView& project, const Kind& kind) {
    const json& collection = Field(*project.data, kind.field);
    page.Raw("<div class=\"kind-block\" data-kind=\"")
        .Raw(kind.field)
        .Raw("\"><h4>")
        .Raw(kind.title);
    if (collection.is_array()) {
        page.Raw(" <span class=\"count-pill\">")
            .Num(static_cast<std::int64_t>(collection.size()))
            .Raw("</span>");
    }
    page.Raw("</h4>");
    if (IsError(collection)) {
        page.Raw("<p class=\"block-error\">").Esc(ErrorText(collection)).Raw("</p></div>");
        return;
    }
    if (!collection.is_array()) {
        page.Raw("<p class=\"empty\">Not in the report.</p></div>");
        return;
    }
    std::vector<const Member*> members;
    for (const Member& member : project.members) {
        if (member.kind == &kind) members.push_back(&member);
    }
    if (members.empty()) {
        page.Raw("<p class=\"empty\">No ").Raw(kind.many).Raw(".</p></div>");
        return;
    }
    // Columns: the metrics any member of the kind has, in the usual order.
    std::vector<const MetricColumn*> columns;
    for (const MetricColumn& column : kMetricColumns) {
        const bool present = std::any_of(members.begin(), members.end(), [&](const Member* m) {
            return m->whole_error == nullptr && !m->Metric(column.key).is_null();
        });
        if (present) columns.push_back(&column);
    }
    page.Raw("<div class=\"table-wrap\"><table class=\"sortable members\" data-project=\"")
        .Num(project.index)
        .Raw("\" data-kind=\"")
        .Raw(kind.field)
        .Raw("\"><thead><tr>");
    WriteSortHead(page, "Key", "The member's key in its collection", false);
    WriteSortHead(page, "Name", "The member's name in the project file", false);
    for (const MetricColumn* column : columns) {
        WriteSortHead(page, column->header, column->tip, column->numeric);
    }
    page.Raw("</tr></thead><tbody>");
    std::vector<std::int64_t> sums(columns.size(), 0);
    std::vector<bool> summed(columns.size(), false);
    int errors = 0;
    for (const Member* member : members) {
        page.Raw("<tr data-key=\"").Esc(member->Key()).Raw("\">");
        WriteCell(page, Field(*member->data, "key"), false, "key");
        WriteCell(page, Field(*member->data, "name"), false, "name");
        // One error for the whole row (the member failed, or every metric
        // failed alike, as when its file is missing): said once, across.
        std::optional<std::string> shared;
        if (member->whole_error != nullptr) {
            shared = ErrorText(*member->whole_error);
            errors += 1;
        } else if (!columns.empty()) {
            shared = ErrorText(member->Metric(columns.front()->key));
            for (const MetricColumn* column : columns) {
                const json& value = member->Metric(column->key);
                if (!IsError(value) || ErrorText(value) != *shared) shared.reset();
                if (!shared) break;
            }
            if (shared) errors += static_cast<int>(columns.size());
        }
        if (shared) {
            page.Raw("<td class=\"cell-error row-error\" data-metric=\"*\" colspan=\"")
                .Num(static_cast<std::int64_t>(std::max<std::size_t>(1, columns.size())))
                .Raw("\" title=\"")
                .Raw(member->whole_error ? "This member failed"
                                         : "Every metric of this member failed")
                .Raw("\">")
                .Esc(*shared)
                .Raw("</td></tr>");
            continue;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const json& value = member->Metric(columns[c]->key);
            errors += CountErrors(value);
            if (columns[c]->numeric) {
                if (const auto number = Integer(value)) {
                    sums[c] = SaturatingAdd(sums[c], *number);
                    summed[c] = true;
                }
            }
            WriteCell(page, value, columns[c]->numeric, columns[c]->key);
        }
        page.Raw("</tr>");
    }
    page.Raw("</tbody><tfoot><tr><th scope=\"row\">Total</th><td>")
        .Esc(Plural(static_cast<std::int64_t>(members.size()), kind.one, kind.many));
    if (errors > 0) {
        page.Raw(" <span class=\"err\">(")
            .Esc(Plural(errors, "error", "errors"))
            .Raw(" left out)</span>");
    }
    page.Raw("</td>");
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c]->numeric && summed[c]) {
            page.Raw("<td class=\"num\" data-metric=\"")
                .Raw(columns[c]->key)
                .Raw("\">")
                .Raw(Grouped(sums[c]))
                .Raw("</td>");
        } else {
            page.Raw("<td></td>");
        }
    }
    page.Raw("</tr></tfoot></table></div></div>");
}

void WriteList(Page& page, const char* title, const char* field, const json& list) {
    page.Raw("<div class=\"list-block\" data-list=\"").Raw(field).Raw("\"><h4>").Raw(title);
    if (list.is_array())
        page.Raw(" <span class=\"count-pill\">")
            .Num(static_cast<std::int64_t>(list.size()))
            .Raw("</span>");
    page.Raw("</h4>");
    if (IsError(list)) {
        page.Raw("<p class=\"block-error\">").Esc(ErrorText(list)).Raw("</p>");
    } else if (!list.is_array()) {
        page.Raw("<p class=\"empty\">Not in the report.</p>");
    } else if (list.empty()) {
        page.Raw("<p class=\"empty\">None.</p>");
    } else {
        page.Raw("<ul class=\"items\">");
        for (const json& item : list) {
            const Shown shown = ShowValue(item);
            page.Raw("<li");
            if (*shown.css) page.Raw(" class=\"").Raw(shown.css).Raw("\"");
            page.Raw(">").Esc(shown.text).Raw("</li>");
        }
        page.Raw("</ul>");
    }
    page.Raw("</div>");
}

void WriteSettings(Page& page, const ProjectView& project) {
    const json& settings = project.Settings();
    page.Raw("<div class=\"settings-block\"><h4>Settings</h4>");
    if (IsError(settings)) {
        page.Raw("<p class=\"block-error\">").Esc(ErrorText(settings)).Raw("</p></div>");
        return;
    }
    page.Raw("<table class=\"settings\" data-project=\"").Num(project.index).Raw("\"><tbody>");
    auto write_row = [&](const std::string& key, const std::string& label, const json& value,
                         bool numeric) {
        page.Raw("<tr data-setting=\"")
            .Esc(key)
            .Raw("\"><th scope=\"row\">")
            .Esc(label)
            .Raw("</th>");
        if (numeric && Integer(value) == std::optional<std::int64_t>(-1)) {
            page.Raw("<td class=\"na\" title=\"not set\">—</td>");
        } else {
            WriteCell(page, value, false, nullptr);
        }
        page.Raw("</tr>");
    };
    for (const SettingRow& row : kSettingRows) {
        write_row(row.key, row.label, Field(settings, row.key), row.numeric);
    }
    if (settings.is_object()) {
        for (const auto& [key, value] : settings.items()) {
            const bool known = std::any_of(kSettingRows.begin(), kSettingRows.end(),
                                           [&](const SettingRow& row) { return key == row.key; });
            if (!known) write_row(key, key, value, false);
        }
    }
    page.Raw("</tbody></table></div>");
}

void WriteProjectSection(Page& page, const ProjectView& project) {
    page.Raw("<section class=\"project\" id=\"")
        .Raw(project.Anchor())
        .Raw("\" data-project=\"")
        .Num(project.index)
        .Raw("\"><header class=\"section-head\"><h2>")
        .Esc(project.title)
        .Raw("</h2><p class=\"path\">")
        .Esc(project.path)
        .Raw("</p></header>");
    if (project.error) {
        page.Raw("<p class=\"block-error\">The project could not be read: ")
            .Esc(ErrorText(*project.error))
            .Raw("</p></section>");
        return;
    }
    WriteProjectCharts(page, project);
    page.Raw("<h3 class=\"sub-head\">Members</h3>");
    for (const Kind& kind : kKinds) WriteMemberTable(page, project, kind);
    page.Raw("<h3 class=\"sub-head\">Project file</h3><div class=\"details\">");
    WriteSettings(page, project);
    page.Raw("<div class=\"lists\">");
    WriteList(page, "Objects", "objects", Field(*project.data, "objects"));
    WriteList(page, "References", "references", Field(*project.data, "references"));
    page.Raw("</div></div></section>");
}

// ---- The document ---------------------------------------------------------

constexpr std::string_view kStyle = R"css(
:root{--ink:#1c2530;--muted:#5d6b7a;--faint:#8b97a4;--line:#e2e6eb;--bg:#f4f6f8;--panel:#fff;
--accent:#2d5b88;--accent-soft:#e7eef6;--teal:#3a8a80;--amber:#c8923a;--blank:#c9d1da;
--plum:#7a5c93;--err:#b23a32;--err-soft:#fcefee;--ok:#2f7d4f;--ok-soft:#e9f5ee}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--ink);
font:15px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;
font-variant-numeric:tabular-nums}
a{color:var(--accent);text-decoration:none}
a:hover{text-decoration:underline}
.page{max-width:1240px;margin:0 auto;padding:28px 28px 64px}
.top{display:flex;flex-wrap:wrap;align-items:flex-end;justify-content:space-between;gap:8px 24px;
padding-bottom:18px;border-bottom:1px solid var(--line)}
.brand{font-size:12px;font-weight:700;letter-spacing:.12em;text-transform:uppercase;color:var(--accent)}
h1{font-size:26px;line-height:1.2;font-weight:650;margin:2px 0 0}
.summary{display:flex;flex-wrap:wrap;gap:6px 18px;margin:0;padding:0;list-style:none;color:var(--muted);
font-size:14px}
.summary b{color:var(--ink);font-weight:650}
section{margin-top:36px}
h2{font-size:19px;font-weight:650;margin:0 0 14px}
h3{font-size:15px;font-weight:650;margin:0}
h3.sub-head{margin:30px 0 10px;font-size:13px;color:var(--muted);text-transform:uppercase;
letter-spacing:.08em}
h4{font-size:15px;font-weight:650;margin:18px 0 8px}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(340px,1fr));gap:16px}
.card,.panel{background:var(--panel);border:1px solid var(--line);border-radius:10px;
box-shadow:0 1px 2px rgba(16,24,40,.05)}
.card{padding:16px 18px 18px;display:flex;flex-direction:column;gap:12px;min-width:0}
.card-failed{border-color:#ecc9c6}
.card-head{display:grid;grid-template-columns:1fr auto;gap:4px 8px;align-items:center}
.card-title{grid-column:1/-1;font-size:18px;line-height:1.3;margin:4px 0 0;overflow-wrap:anywhere}
.card-title a{color:var(--ink)}
.path{margin:0;color:var(--faint);font-size:12.5px;overflow-wrap:anywhere;grid-column:1/-1;
font-family:ui-monospace,"SF Mono",Menlo,Consolas,"DejaVu Sans Mono",monospace}
.badge{justify-self:start;font-size:12px;font-weight:600;color:var(--accent);background:var(--accent-soft);
border-radius:999px;padding:2px 10px}
.card-failed .badge{color:var(--err);background:var(--err-soft)}
.status{font-size:12px;font-weight:600;border-radius:999px;padding:2px 10px}
.status.ok{color:var(--ok);background:var(--ok-soft)}
.status.bad{color:var(--err);background:var(--err-soft)}
.facts{display:grid;grid-template-columns:repeat(4,minmax(0,1fr));gap:8px;margin:0}
.fact{min-width:0}
.facts dt{font-size:11.5px;color:var(--muted);text-transform:uppercase;letter-spacing:.05em}
.facts dd{margin:0;font-size:19px;font-weight:650;white-space:nowrap}
.kinds{display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:6px;margin:0;padding:0;
list-style:none}
.kind-count{display:flex;align-items:baseline;gap:8px;background:#f7f8fa;border:1px solid var(--line);
border-radius:8px;padding:5px 10px;min-width:0}
.kind-count .count{font-size:16px;font-weight:650;min-width:1.2em}
.kind-name{font-size:13px;color:var(--muted);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.card-notes{margin:0;padding:0;list-style:none;display:flex;flex-direction:column;gap:4px}
.card-note{font-size:12.5px;color:var(--err);background:var(--err-soft);border-radius:6px;padding:4px 10px;
overflow-wrap:anywhere}
.card-error,.block-error{margin:0;padding:10px 12px;border-radius:8px;background:var(--err-soft);
color:var(--err);font-weight:500;overflow-wrap:anywhere}
.card-split{display:block;border-radius:4px;overflow:hidden}
.err,.label-error{color:var(--err)}
.na{color:var(--faint)}
.charts{display:grid;grid-template-columns:repeat(2,minmax(0,1fr));gap:16px}
.charts>.chart:first-child,.charts>[data-chart=procedures]{grid-column:1/-1}
.charts.three{grid-template-columns:repeat(3,minmax(0,1fr))}
.charts.three>.chart:first-child{grid-column:auto}
.charts+.table-wrap{margin-top:16px}
td.wrap{white-space:normal;overflow-wrap:anywhere;min-width:7em}
.panel{margin:0;padding:14px 16px 10px;min-width:0}
figcaption{display:flex;flex-wrap:wrap;align-items:baseline;gap:4px 12px;margin-bottom:8px}
.chart-title{font-weight:650}
.chart-sub{color:var(--faint);font-size:12.5px}
.legend{display:flex;flex-wrap:wrap;gap:12px;margin-left:auto;font-size:12.5px;color:var(--muted)}
.legend-item{display:inline-flex;align-items:center;gap:5px}
.swatch{display:inline-block;width:10px;height:10px;border-radius:2px}
svg.bars{display:block;overflow:visible}
.defs{position:absolute;width:0;height:0;overflow:hidden}
svg text{font-size:12px;fill:var(--ink);dominant-baseline:central}
.label{fill:var(--ink)}
svg .label-error{fill:var(--err);font-weight:600}
svg a .label{fill:var(--accent)}
.bar-value{fill:var(--muted)}
.bar-error{fill:var(--err);font-style:italic}
.bar-absent{fill:var(--faint)}
.grid{stroke:var(--line);stroke-width:1}
.grid.axis{stroke:#c7cfd8}
.s0,.seg-code{fill:var(--accent);background:var(--accent)}
.s1{fill:var(--teal);background:var(--teal)}
.s2{fill:var(--plum);background:var(--plum)}
.s3,.seg-comment{fill:var(--amber);background:var(--amber)}
.s4{fill:var(--err);background:var(--err)}
.k0{fill:#2d5b88;background:#2d5b88}.k1{fill:#3a8a80;background:#3a8a80}
.k2{fill:#7a5c93;background:#7a5c93}.k3{fill:#a8743a;background:#a8743a}
.fade{fill:url(#label-fade)}
.seg-blank{fill:var(--blank);background:var(--blank)}
.seg-label{fill:#fff;font-size:11px;font-weight:600}
.seg-blank+.seg-label{fill:var(--ink)}
.note,.empty{margin:6px 0 4px;color:var(--faint);font-size:12.5px}
.empty.ok{color:var(--ok)}
.table-wrap{overflow-x:auto;background:var(--panel);border:1px solid var(--line);border-radius:10px}
table{border-collapse:collapse;width:100%;font-size:13.5px}
th,td{padding:7px 8px;text-align:left;white-space:nowrap;border-bottom:1px solid var(--line)}
tbody tr:last-child td,tbody tr:last-child th{border-bottom:0}
thead th{background:#f0f3f6;color:var(--muted);font-weight:600;font-size:12px;line-height:1.25;
vertical-align:bottom;white-space:normal}
th button{all:unset;cursor:pointer;display:inline-block;position:relative}
th button:hover{color:var(--ink)}
th button:focus-visible{outline:2px solid var(--accent);outline-offset:2px;border-radius:2px}
th button::after{content:"↕";position:absolute;left:100%;bottom:0;margin-left:1px;color:#c3ccd5;
font-size:10px}
th[aria-sort=ascending] button::after{content:"▲";color:var(--accent)}
th[aria-sort=descending] button::after{content:"▼";color:var(--accent)}
th[aria-sort]{color:var(--ink)}
.num{text-align:right}
tbody tr:hover{background:#f7f9fb}
td.cell-error{color:var(--err);background:var(--err-soft);white-space:normal;min-width:9em}
td.row-error{text-align:left}
tfoot th,tfoot td{border-top:2px solid var(--line);border-bottom:0;font-weight:650;background:#fafbfc}
.count-pill{display:inline-block;min-width:22px;padding:0 7px;margin-left:4px;border-radius:999px;
background:#eaedf1;color:var(--muted);font-size:12px;text-align:center;vertical-align:2px}
.section-head{display:flex;flex-wrap:wrap;align-items:baseline;gap:4px 14px;padding-top:8px;
border-top:3px solid var(--accent)}
.section-head h2{margin:0;overflow-wrap:anywhere}
.section-head{margin-bottom:16px}
.details{display:grid;grid-template-columns:minmax(0,3fr) minmax(0,2fr);gap:16px;align-items:start}
.settings-block h4,.list-block h4{margin-top:0}
table.settings{background:var(--panel);border:1px solid var(--line);border-radius:10px;
border-collapse:separate;border-spacing:0;overflow:hidden}
table.settings th{width:40%;color:var(--muted);font-weight:500}
table.settings td{white-space:normal;overflow-wrap:anywhere}
.items{margin:0;padding:0;list-style:none;background:var(--panel);border:1px solid var(--line);
border-radius:10px}
.items li{padding:7px 12px;border-bottom:1px solid var(--line);font-size:13px;overflow-wrap:anywhere;
font-family:ui-monospace,"SF Mono",Menlo,Consolas,"DejaVu Sans Mono",monospace}
.items li:last-child{border-bottom:0}
.list-block+.list-block{margin-top:16px}
.foot{margin-top:48px;color:var(--faint);font-size:12.5px;text-align:center}
@media (min-width:901px){.cards.single{grid-template-columns:minmax(0,1fr)}
.cards.single .card{display:grid;grid-template-columns:minmax(0,1.1fr) minmax(0,1.3fr) minmax(0,1fr);
gap:14px 36px;align-items:center}
.cards.single .card-split,.cards.single .card-notes{grid-column:1/-1}}
@media (max-width:900px){.charts,.charts.three{grid-template-columns:minmax(0,1fr)}
.charts>.chart{grid-column:1/-1}.details{grid-template-columns:minmax(0,1fr)}}
@media (max-width:560px){body{font-size:14px}.page{padding:18px 12px 40px}h1{font-size:22px}
.cards{grid-template-columns:minmax(0,1fr)}.facts{grid-template-columns:repeat(2,minmax(0,1fr))}
.panel{padding:12px 10px 8px}}
@media print{
@page{margin:14mm}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{background:#fff;font-size:10.5pt}
.page{max-width:none;padding:0}
.card,.panel,.table-wrap,.items,table.settings{box-shadow:none}
.card,.panel,figure,.kind-block,tr{break-inside:avoid}
.cards{grid-template-columns:repeat(2,minmax(0,1fr))}
.charts,.charts.three{grid-template-columns:minmax(0,1fr)}
.charts>.chart,.charts.three>.chart:first-child{grid-column:1/-1}
.portfolio .table-wrap{break-inside:avoid}
h2,h3,h4,.section-head{break-after:avoid}
section.project{break-before:page}
table{font-size:8pt}
td{overflow-wrap:anywhere}
td[data-metric=name],td[data-metric=declared_name],td.wrap{min-width:7em}
.table-wrap{overflow:visible;border-radius:0}
th,td{white-space:normal;padding:3px 4px}
thead{display:table-header-group}
th button::after{content:none!important}
a{color:inherit}
tbody tr:hover{background:none}
}
)css";

// Sorts a table by the data-sort values of a column; cells without one
// (errors, absent values) stay last in both directions.
constexpr std::string_view kScript = R"js(
(function () {
  'use strict';
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
  function key(cell) { return cell && cell.hasAttribute('data-sort') ? cell.getAttribute('data-sort') : null; }
  Array.prototype.forEach.call(document.querySelectorAll('table.sortable'), function (table) {
    if (!table.tHead || !table.tBodies.length) return;
    var heads = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (th, column) {
      var button = th.querySelector('button');
      if (!button) return;
      button.addEventListener('click', function () {
        var numeric = th.getAttribute('data-type') === 'number';
        var current = th.getAttribute('aria-sort');
        var ascending = current ? current === 'descending' : !numeric;
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        rows.sort(function (a, b) {
          var x = key(a.cells[column]), y = key(b.cells[column]);
          if (x === null || y === null) return (x === null) - (y === null);
          var order = numeric ? Number(x) - Number(y) : collator.compare(x, y);
          return ascending ? order : -order;
        });
        rows.forEach(function (row) { body.appendChild(row); });
      });
    });
  });
})();
)js";

std::string ContentSecurityPolicy() {
    static const std::string policy = "default-src 'none'; style-src 'sha256-" +
                                      detail::Sha256Base64(kStyle) + "'; script-src 'sha256-" +
                                      detail::Sha256Base64(kScript) +
                                      "'; img-src data:; base-uri 'none'; form-action 'none'";
    return policy;
}

}  // namespace

std::string RenderHtmlReport(const nlohmann::json& report) {
    std::vector<ProjectView> projects;
    const json& list = Field(report, "projects");
    if (list.is_array()) {
        int index = 0;
        for (const json& project : list) projects.push_back(ViewProject(project, ++index));
    }
    std::int64_t members = 0;
    std::int64_t lines = 0;
    std::int64_t errors = 0;
    for (const ProjectView& project : projects) {
        members += static_cast<std::int64_t>(project.members.size());
        lines = SaturatingAdd(lines, project.total_lines);
        errors += project.errors;
    }
    const std::string version = Text(Field(report, "larkspan"));

    Page page;
    page.Raw(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"")
        .Raw(ContentSecurityPolicy())
        .Raw(
            "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"generator\" content=\"larkspan")
        .Esc(version.empty() ? "" : " " + version)
        .Raw("\">\n<title>");
    if (projects.size() == 1) {
        page.Esc(projects.front().title).Raw(" — ");
    }
    page.Raw("Larkspan report</title>\n<style>")
        .Raw(kStyle)
        .Raw(
            "</style>\n</head>\n<body>\n"
            "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\"><defs>"
            "<linearGradient id=\"label-fade\"><stop offset=\"0\" stop-color=\"#fff\" "
            "stop-opacity=\"0\"/><stop offset=\"0.75\" stop-color=\"#fff\"/></linearGradient>"
            "</defs></svg>\n<div class=\"page\">\n<header class=\"top\"><div>"
            "<div class=\"brand\">Larkspan</div><h1>Project report</h1></div>"
            "<ul class=\"summary\">");
    page.Raw("<li><b>").Raw(Grouped(static_cast<std::int64_t>(projects.size()))).Raw("</b> ");
    page.Raw(projects.size() == 1 ? "project" : "projects").Raw("</li>");
    page.Raw("<li><b>").Raw(Grouped(members)).Raw("</b> ").Raw(members == 1 ? "member" : "members");
    page.Raw("</li><li><b>").Raw(Grouped(lines)).Raw("</b> ").Raw(lines == 1 ? "line" : "lines");
    page.Raw("</li><li><b").Raw(errors ? " class=\"err\"" : "").Raw(">").Raw(Grouped(errors));
    page.Raw("</b> ").Raw(errors == 1 ? "error" : "errors").Raw("</li></ul></header>\n");

    page.Raw("<section class=\"overview\" id=\"overview\"><h2>Overview</h2>");
    if (projects.empty()) {
        page.Raw("<p class=\"empty\">The report holds no projects.</p>");
    } else {
        page.Raw(projects.size() == 1 ? "<div class=\"cards single\">" : "<div class=\"cards\">");
        for (const ProjectView& project : projects) WriteCard(page, project);
        page.Raw("</div>");
    }
    page.Raw("</section>\n");
    if (projects.size() > 1) WritePortfolio(page, projects);
    for (const ProjectView& project : projects) {
        page.Raw("\n");
        WriteProjectSection(page, project);
    }
    page.Raw("\n<footer class=\"foot\">Made by larkspan");
    if (!version.empty()) page.Raw(" ").Esc(version);
    page.Raw(
            ". Errors are shown where they happened; totals and ratios leave them out.</footer>\n"
            "</div>\n<script>")
        .Raw(kScript)
        .Raw("</script>\n</body>\n</html>\n");
    return page.Take();
}

}  // namespace larkspan::cli

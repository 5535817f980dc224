// The HTML page of the report: one document with the page's style sheet,
// inline SVG charts and one small script (table sorting), drawn from the
// report model itself, with the labels of the metric and settings tables.
#include "cli/html_report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_views.h"
#include "cli/spill_buffer.h"
#include "page_assets.h"
#include "platform/text_decoding.h"
#include "project/setting_table.h"

namespace larkspan::cli {
namespace detail {

namespace {

// Printable ASCII that HTML text and quoted attributes take as it is.
bool PlainByte(unsigned char c) {
    // Bytes from 0x80 up are not plain either: they go to the slower path, where their UTF-8
    // sequence is checked.
    return c >= 0x20 && c < 0x7f && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

}  // namespace

// Works in alternating steps: a run of plain bytes is copied whole, then one byte or one UTF-8
// sequence is handled on its own. For a&b that is the run a, the escaped ampersand and the run b.
// Both kinds of quote are escaped too, so the result can stand in element text and in a quoted
// attribute. The replacement is U+FFFD written in UTF-8.
void AppendEscapedHtml(std::string& out, std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (std::size_t i = 0; i < text.size();) {
        // A run of plain bytes at once.
        std::size_t plain = i;
        while (plain < text.size() && PlainByte(static_cast<unsigned char>(text[plain]))) ++plain;
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        if (length == 0) {
            // A length of 0 means no valid sequence starts here. One byte is replaced and skipped,
            // so text right after it is still read from its own start.
            out += kReplacement;
            ++i;
            continue;
        }
        // The bytes of a longer sequence are all 0x80 or above, so none of them can be a character
        // HTML treats specially and they are copied as they are.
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
            // Tab and line ends are the control characters that stay; the others below 0x20 and
            // DEL are replaced in the default branch.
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
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    // Room for the text and an eighth more for escapes; a text with more of them just makes the
    // string grow.
    out.reserve(text.size() + text.size() / 8);
    AppendEscapedHtml(out, text);
    return out;
}

}  // namespace detail

namespace {

using analysis::MetricRole;
using detail::EscapeHtml;

// ---------------------------------------------------------------------------
// Reading the report.

std::string ErrorText(const Error& error) {
    // Reads "error 53: File not found", or "error 53" alone when there is no description.
    // WriteMemberTable and WriteBarChart also compare these texts to see whether failures are
    // alike.
    std::string text = "error " + std::to_string(error.number());
    if (!error.description().empty()) text += ": " + error.description();
    return text;
}

// Sums of report numbers saturate instead of overflowing on absurd input.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    // The limit is tested before adding, because overflow of a signed sum is undefined. With b = 5
    // and a = kMax - 3, a is greater than kMax - 5, so the result is kMax.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > kMax - b) return kMax;
    if (b < 0 && a < kMin - b) return kMin;
    return a + b;
}

// The columns the page treats specially are found by role at compile time, so the metric table can
// be reordered without touching this code.
constexpr std::size_t kNameColumn = analysis::MetricOfRole(MetricRole::kName);
constexpr std::size_t kLinesColumn = analysis::MetricOfRole(MetricRole::kLines);
constexpr std::size_t kCommentsColumn = analysis::MetricOfRole(MetricRole::kCommentLines);
constexpr std::size_t kBlanksColumn = analysis::MetricOfRole(MetricRole::kBlankLines);

// The value of a setting by its key, or nullptr.
const Outcome<SettingValue>* SettingOf(const ProjectReport& report, std::string_view key) {
    // The result points into the report and is good only as long as the report is. A null result
    // means the report has no such setting, which differs from one that holds an error.
    for (const Setting& setting : report.settings)
        if (setting.key == key) return &setting.value;
    return nullptr;
}

std::string_view LabelOf(std::string_view setting_key) {
    for (const project::SettingRow& row : project::kSettings)
        if (row.key == setting_key) return row.label;
    // A key without a row in the table is shown as it is, so a message never lacks its subject.
    return setting_key;
}

// Gives "" alike for a missing setting, a failed one and one that holds a number, so callers can
// try the next source with a plain empty() test.
std::string TextOf(const Outcome<SettingValue>* value) {
    if (value == nullptr) return "";
    const auto* setting = std::get_if<SettingValue>(value);
    const auto* text = setting == nullptr ? nullptr : std::get_if<std::string>(setting);
    return text == nullptr ? "" : *text;
}

// ---------------------------------------------------------------------------
// Formatting.

std::string Percent(std::int64_t part, std::int64_t whole) {
    // With nothing to divide by, the share is shown as absent instead of 0 %.
    return whole <= 0 ? "—" : Share(part, whole) + "%";
}

// A share in percent for SVG coordinates: 0.1 % is finer than a pixel.
std::string Fixed1(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
    // The singular is used for exactly 1: "1 line", but "0 lines" and "2 lines".
    return Thousands(count) + " " + std::string(count == 1 ? one : many);
}

// Cuts text to at most max_chars code points, ending it with "…" when cut.
std::string Shortened(const std::string& text, std::size_t max_chars) {
    // Looks ahead once max_chars - 1 code points are passed: if more than one is left, the last
    // place goes to the ellipsis. With a limit of 5, "abcde" stays whole and "abcdef" becomes
    // "abcd…". The limit must be at least 1, since the subtraction is unsigned.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; skipping them makes the cut fall
        // between characters, never inside one.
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
// How a report value shows in the page: the text and a class for its cell.
struct Shown {
    std::string text;
    // A pointer to a string literal, never null: the writers test its first character to see
    // whether there is a class.
    const char* css = "";  // "", "na" (absent) or "cell-error"
};

Shown ShowText(const std::string& text) {
    if (text.empty()) return {"—", "na"};
    return {text, ""};
}

Shown ShowList(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += ", ";
        // An empty item shows as "—" within the list, so "a", "" and "b" read "a, —, b", and
        // joined stays empty only for a list without items.
        joined += ShowText(item).text;
    }
    if (joined.empty()) return {"—", "na"};
    return {joined, ""};
}

// A cell of a table: what it shows.
struct CellValue {
    Shown shown;
    bool list = false;  // a list of texts (wraps)
};

CellValue TextCell(const std::string& text) {
    return {ShowText(text)};
}

CellValue ErrorCell(const Error& error) {
    return {{ErrorText(error), "cell-error"}};
}

CellValue MetricValue(const MetricCell& cell) {
    // Errors are taken out first, since the std::get calls below throw on an outcome that holds an
    // error. What matches none of the tests is a metric without a value here and shows as absent.
    if (const Error* error = CellError(cell)) return ErrorCell(*error);
    if (const auto* count = CountOf(cell)) return {{Thousands(*count), ""}};
    if (const auto* text = std::get_if<const Outcome<std::string>*>(&cell))
        return TextCell(std::get<std::string>(**text));
    if (const auto* list = std::get_if<const Outcome<StringArray>*>(&cell)) {
        const auto items = std::get<StringArray>(**list).Items();
        return {ShowList({items.begin(), items.end()}), true};
    }
    return {{"—", "na"}};
}

CellValue SettingCell(const Outcome<SettingValue>& value) {
    // Same order as in MetricValue: error, number, then the text that remains. The number -1 gets
    // no special treatment here; WriteSettings catches it before the call.
    if (const auto* error = std::get_if<Error>(&value)) return ErrorCell(*error);
    const SettingValue& setting = std::get<SettingValue>(value);
    if (const auto* number = std::get_if<std::int32_t>(&setting)) return {{Thousands(*number), ""}};
    return TextCell(std::get<std::string>(setting));
}

// ---------------------------------------------------------------------------
// What the report holds.

// The kind's colour in charts, by its place in the kind table.
std::string KindCss(MemberKind kind) {
    // The class is "k" and the index in kKindInfo, so reordering that table moves the colours of
    // the kinds with it. A kind not in the table takes the first colour.
    for (std::size_t i = 0; i < kKindInfo.size(); ++i)
        if (kKindInfo[i].kind == kind) return "k" + std::to_string(i);
    return "k0";
}

// One member of a collection.
struct Member {
    // Both pointers are borrowed, so the report must outlive the member. The charts compare kind
    // by address with the entries of kKindInfo, so it has to point into that table and not to a
    // copy.
    const KindInfo* kind;
    const MemberReport* data;

    // The qualified call reaches the function of the namespace, which this method's own name
    // hides.
    MetricCell Metric(std::size_t column) const { return cli::Metric(data->metrics, column); }
    std::optional<std::int64_t> Count(std::size_t column) const {
        // A failed metric and one the kind lacks both come back empty; a caller that must tell
        // them apart looks at the cell with CellError.
        const auto* count = CountOf(Metric(column));
        if (count == nullptr) return std::nullopt;
        return *count;
    }
    const std::string& Key() const { return data->key; }
    // The label for charts: the declared name, else the name, else the key.
    std::string Label() const {
        // A declared name that failed or is empty falls through to the next source, so a chart row
        // still gets a label when the member's file could not be read.
        const MetricCell declared = Metric(kNameColumn);
        if (const auto* name = std::get_if<const Outcome<std::string>*>(&declared)) {
            const auto* text = std::get_if<std::string>(*name);
            if (text != nullptr && !text->empty()) return *text;
        }
        if (!data->name.empty()) return data->name;
        return Key().empty() ? "(unnamed)" : Key();
    }
    std::string Hint() const {
        // The kind, then the key and name where they exist. It follows the label in a row's
        // tooltip, where members with equal labels can be told apart.
        std::string hint = std::string(kind->one);
        if (!Key().empty()) hint += " " + Key();
        if (!data->name.empty()) hint += " · " + data->name;
        return hint;
    }
};

// Line totals over those members whose three line counts are all numbers, so a ratio of comments
// or blanks to total has the same members above and below. A member that lacks one count is left
// out whole and counted in left_out.
struct LineSplit {
    std::int64_t total = 0;
    std::int64_t comments = 0;
    std::int64_t blanks = 0;
    int members = 0;  // members where all three numbers exist
    int left_out = 0;

    void Add(const Member& member) {
        const auto t = member.Count(kLinesColumn);
        const auto c = member.Count(kCommentsColumn);
        const auto b = member.Count(kBlanksColumn);
        if (!t || !c || !b) {
            ++left_out;
            return;
        }
        total = SaturatingAdd(total, *t);
        comments = SaturatingAdd(comments, *c);
        blanks = SaturatingAdd(blanks, *b);
        ++members;
    }
    // Never negative, as a bar's width is made from it: a total of 10 with 8 comment and 5 blank
    // lines gives 0, not -3.
    std::int64_t Code() const { return std::max<std::int64_t>(0, total - comments - blanks); }
};

// What the cards, charts and tables share about one project, worked out once by ViewProject. The
// pointers, those in members included, lead into the report, which must stay in place while the
// view is used.
struct ProjectView {
    int index = 0;  // 1-based, for anchors
    const ProjectReport* data = nullptr;
    const Error* error = nullptr;  // the whole project failed
    std::string path;
    std::string title;
    std::string type;
    std::vector<Member> members;
    // Can be larger than split.total: a member with 100 lines whose comment count failed adds 100
    // here and nothing to the split.
    std::int64_t lines = 0;     // over members whose total is a number
    LineSplit split;            // over members with all three line numbers
    // ViewProject leaves this at 0; DrawProject sets it once the problem rows are known.
    std::int64_t problems = 0;  // what failed, each thing once

    // The links in the portfolio, the member table, the problem table and the charts build the
    // same "project-N" text themselves, so the form must change in all of them together.
    std::string Anchor() const { return "project-" + std::to_string(index); }
};

std::string BaseName(const std::string& path) {
    // Takes either separator, whatever the platform. A path that ends in one gives "", for which
    // ViewProject has a fallback.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

ProjectView ViewProject(const ProjectReport& project, int index) {
    ProjectView view;
    view.index = index;
    view.data = &project;
    view.path = project.path;
    if (project.open_error) view.error = &*project.open_error;
    view.type = TextOf(SettingOf(project, "type"));
    // The first text that is not empty wins: the title setting, the name setting, the file's name,
    // and last "Project N", so a heading or link is never blank.
    for (const char* field : {"title", "name"}) {
        if (view.title.empty()) view.title = TextOf(SettingOf(project, field));
    }
    if (view.title.empty()) view.title = BaseName(view.path);
    if (view.title.empty()) view.title = "Project " + std::to_string(index);
    // The members of a project that did not open stay out, which leaves its counts and line totals
    // at 0. A single collection that failed is passed over here and shown as an error by the card
    // and the member table.
    if (!view.error) {
        for (const CollectionReport& collection : project.collections) {
            const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
            if (members == nullptr) continue;
            for (const MemberReport& member : *members)
                view.members.push_back(Member{&KindOf(collection.kind), &member});
        }
    }
    // A member with just its line total known still counts in lines, while the split takes it only
    // with all three numbers.
    for (const Member& member : view.members) {
        if (const auto lines = member.Count(kLinesColumn))
            view.lines = SaturatingAdd(view.lines, *lines);
        view.split.Add(member);
    }
    return view;
}

// ---------------------------------------------------------------------------
// Page writing.

// What is drawn, kept in a string; with a sink, handed to it in pieces as
// the tables' rows are written (EndRow), so a table of many rows is never
// held whole.
class Page {
  public:
    // Without a sink the page holds all that is drawn until Take. With one, the function is
    // borrowed and must outlive the page, and Take returns just what has not been handed over yet.
    Page() = default;
    explicit Page(const std::function<void(std::string_view)>* sink) : sink_(sink) {}
    // Takes markup as it is. A text that comes from the report has to go through Esc, or it could
    // end the element or attribute it stands in.
    Page& Raw(std::string_view html) {
        out_.append(html);
        return *this;
    }
    Page& Esc(std::string_view text) {
        detail::AppendEscapedHtml(out_, text);
        return *this;
    }
    Page& Num(std::int64_t number) {
        out_ += std::to_string(number);
        return *this;
    }
    std::size_t Size() const { return out_.size(); }
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string Take() {
        std::string taken = std::move(out_);
        // A moved-from string has an unspecified value; clearing it makes the page empty, so
        // DrawProject can draw the next rows with the same one.
        out_.clear();  // drawn on afresh
        return taken;
    }
    void EndRow() {
        Raw("</tr>");
        Flush();
    }
    // With a sink: hands it what is drawn once that is a piece's worth.
    void Flush() {
        // Waits for 64 KiB, so the sink gets few large pieces instead of one call per row. Less
        // than that stays in the page until a later flush or Take.
        if (sink_ != nullptr && out_.size() >= kPiece) {
            (*sink_)(out_);
            out_.clear();
        }
    }
    // Rows drawn ahead, as they are.
    Page& Rows(SpillBuffer& rows) {
        // Without a sink the stored rows are copied into the page. With one, the page's own text
        // must be handed over first, or the rows would come before the table head that was drawn
        // ahead of them.
        if (sink_ == nullptr) {
            rows.ForEach([&](std::string_view piece) { out_.append(piece); });
            return *this;
        }
        (*sink_)(out_);
        out_.clear();
        rows.ForEach(*sink_);
        return *this;
    }

  private:
    static constexpr std::size_t kPiece = 1 << 16;
    std::string out_;
    const std::function<void(std::string_view)>* sink_ = nullptr;
};

// A cell: its text, with its column's class ("num" for numbers, "text" in
// a member table, whose cells are numbers unless marked) and a class for
// lists (wrapped), errors and absent values. The sorting script reads a
// cell's key from its text (numbers without their separators); an error or
// an absent value has none.
void WriteCell(Page& page, const CellValue& value, std::string_view column_css) {
    const Shown& shown = value.shown;
    page.Raw("<td");
    // A list takes "wrap" in place of the column's class, not beside it; the class of an absent or
    // failed value is added to either. The class names are literals of this code and go in
    // unescaped.
    std::string css(value.list ? "wrap" : column_css);
    if (*shown.css) css += std::string(css.empty() ? "" : " ") + shown.css;
    if (!css.empty()) page.Raw(" class=\"").Raw(css).Raw("\"");
    page.Raw(">").Esc(shown.text).Raw("</td>");
}

// ---- Charts ---------------------------------------------------------------

constexpr std::size_t kMaxChartRows = 40;
// The limit for row labels in code points; the full hint or label stays in the tooltip.
constexpr std::size_t kLabelChars = 26;

// Keeps three cases apart that a plain 0 would blur: a number, a failure with its text, and a
// value that does not exist. A default-made value is absent.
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

BarValue BarFor(const MetricCell& cell) {
    if (const Error* error = CellError(cell)) return ErrorBar(ErrorText(*error));
    // No tooltip text of its own is given, so the bar's tooltip falls back on the number as
    // labelled.
    if (const auto* count = CountOf(cell)) return NumberBar(*count, Thousands(*count));
    return {};
}

struct BarRow {
    std::string label = {};
    std::string hint = {};
    std::string key = {};
    // Without the "#", which WriteRowLabel adds.
    std::string link = {};  // an anchor in the page, or ""
    std::string css = {};   // the row's colour in a one-series chart, or "" for the series'
    std::vector<BarValue> values = {};

    bool HasNumber() const {
        return std::any_of(values.begin(), values.end(),
                           [](const BarValue& v) { return v.state == BarValue::State::kNumber; });
    }
    bool HasError() const {
        return std::any_of(values.begin(), values.end(),
                           [](const BarValue& v) { return v.state == BarValue::State::kError; });
    }
    double Sum() const {
        // Errors and absent values add nothing, so a row with one failed series is still placed by
        // its other numbers.
        double sum = 0;
        for (const auto& v : values) {
            if (v.state == BarValue::State::kNumber) sum += v.value;
        }
        return sum;
    }
};

// Neither the name nor the class is owned: both must outlive the chart. Literals and entries of
// constant tables do, while a string built on the spot would not.
struct Series {
    std::string_view name;
    const char* css;
};

// Where labels end and bars begin, in percent of the chart's width; the
// space right of the bars holds the numbers.
struct Layout {
    // The plot ends at 31 + 54 = 85 percent, which leaves 15 for the number right of a full bar.
    // Another layout should keep label_width below plot_x and leave that room as well.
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
    bool side_by_side = false;  // each series in a column of its own
};

// Rows with a number first, largest sum first; the others keep their order.
void SortLargestFirst(std::vector<BarRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const BarRow& a, const BarRow& b) {
        // A row with the number 0 therefore comes before a row with nothing but errors, although
        // both have the sum 0. The stable sort keeps equal rows in the order they were added, so
        // the same report gives the same chart.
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
    // The nested svg does the clipping, and coordinates inside it start at the row's own corner;
    // that is why the text stands at height / 2 and not at y plus that.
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
    // The warning sign is added outside the shortened text and takes none of its 26 characters.
    if (row.HasError()) page.Raw("⚠ ");
    page.Esc(Shortened(row.label, kLabelChars)).Raw("</text>");
    if (!row.link.empty()) page.Raw("</a>");
    page.Raw("<rect class=\"fade\" x=\"86%\" y=\"0\" width=\"14%\" height=\"100%\"/></svg>");
}

// A bar with its number right of it, or an error or absent mark, in the
// plot (a nested svg) it is drawn in; max is the plot's full width.
void WriteBarValue(Page& page, const BarRow& row, const BarValue& v, int top, int bar_height,
                   const char* css, const std::string& series_name, double max) {
    // In the plot's own coordinates, shared by the number, the error text and the absent mark, so
    // they line up in a row.
    const int middle = top + bar_height / 2;
    if (v.state == BarValue::State::kNumber) {
        // An empty bar is not labelled: its number is in the bar's tooltip.
        const bool labelled = v.value != 0;
        // The caller must pass a max above 0. A value of 50 on a scale of 200 is "25.0" wide, and
        // a negative one is drawn with no width, while its label still shows the number. The same
        // string places the label at the end of the bar.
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
        if (!labelled) return;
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
        page.Raw("<text class=\"bar-absent\" x=\"0\" dx=\"6\" y=\"").Num(middle).Raw("\">—</text>");
    }
}

// A plot: a nested svg at x % of the chart, width % wide.
void OpenPlot(Page& page, const char* css, double x, double width, int y, int height) {
    // The caller writes the closing tag. Overflow stays visible because the number of a full bar
    // begins at 100 % of the plot, just outside it.
    page.Raw("<svg class=\"")
        .Raw(css)
        .Raw("\" x=\"")
        .Raw(Fixed1(x))
        .Raw("%\" y=\"")
        .Num(y)
        .Raw("\" width=\"")
        .Raw(Fixed1(width))
        .Raw("%\" height=\"")
        .Num(height)
        .Raw("\" overflow=\"visible\">");
}

// The grid of a plot: a line at every quarter, from top down.
void WriteGrid(Page& page, double x, double width, int top, int height) {
    // The lines are drawn in a nested svg that begins at top, so their length is height - top.
    // Five of them stand at 0, 25, 50, 75 and 100 percent; the first is marked as the axis.
    OpenPlot(page, "plot-grid", x, width, top, height - top);
    for (int tick = 0; tick <= 4; ++tick) {
        page.Raw("<line class=\"grid")
            .Raw(tick == 0 ? " axis" : "")
            .Raw("\" x1=\"")
            .Num(tick * 25)
            .Raw("%\" x2=\"")
            .Num(tick * 25)
            .Raw("%\" y1=\"0\" y2=\"")
            .Num(height - top)
            .Raw("\"/>");
    }
    page.Raw("</svg>");
}

// A chart of one bar per row and series. The series' bars of a row stand
// one under the other on one scale, or with side_by_side each series in a
// column of its own, headed by its name, on its own scale.
void WriteBarChart(Page& page, const BarChart& chart) {
    page.Raw("<figure class=\"panel chart\" data-chart=\"").Esc(chart.id).Raw("\">");
    // With a single series there is nothing to set side by side, and the chart falls back to the
    // usual form.
    const bool beside = chart.side_by_side && chart.series.size() > 1;
    // Columns carry their names as headings, so no legend is made up from the series for them.
    // Otherwise several series without a legend of their own serve as one, and a single series
    // gets none.
    WriteChartHead(
        page, chart.title, chart.subtitle,
        beside ? chart.legend
               : (chart.legend.empty() && chart.series.size() > 1 ? chart.series : chart.legend));
    if (chart.rows.empty()) {
        page.Raw("<p class=\"empty\">Nothing to draw.</p></figure>");
        return;
    }
    const std::size_t shown_rows = std::min(chart.rows.size(), kMaxChartRows);
    const int series = static_cast<int>(std::max<std::size_t>(1, chart.series.size()));
    // One bar is 14 high in a row of 26. Two are 11 each with a gap of 3, in a row of 2 * (11 + 3)
    // + 9 = 37.
    const int stacked = beside ? 1 : series;  // bars one under the other in a row
    const int bar_height = stacked == 1 ? 14 : 11;
    const int gap = 3;
    const int row_height = stacked == 1 ? 26 : stacked * (bar_height + gap) + 9;
    const int head = beside ? 20 : 0;  // the columns' names
    const int height = head + static_cast<int>(shown_rows) * row_height + 4;

    // Each column's scale (one column unless side by side).
    std::vector<double> max(static_cast<std::size_t>(beside ? series : 1), 0);
    // Only the rows that are drawn set the scale. A chart should thus be sorted before it comes
    // here, or the 40 rows kept may not be the largest.
    for (std::size_t r = 0; r < shown_rows; ++r) {
        const auto& values = chart.rows[r].values;
        for (std::size_t s = 0; s < values.size(); ++s) {
            // The index is held within range, so a row with more values than there are columns
            // cannot write past the scales.
            double& top = max[beside ? std::min(s, max.size() - 1) : 0];
            if (values[s].state == BarValue::State::kNumber) top = std::max(top, values[s].value);
        }
    }
    // A chart with nothing but zeros, errors or absent values has no largest number; 1 keeps the
    // division in WriteBarValue defined.
    for (double& m : max)
        if (m <= 0) m = 1;

    page.Raw("<svg class=\"bars\" width=\"100%\" height=\"")
        .Num(height)
        .Raw("\" role=\"img\" aria-label=\"")
        .Esc(chart.title)
        .Raw("\">");
    const Layout& layout = chart.layout;
    // Side by side, each column keeps its right third for the numbers.
    const double column = beside ? static_cast<double>(layout.plot_width + 15) / series : 0;
    const auto column_x = [&](int s) { return layout.plot_x + s * column; };
    const double column_bars = column * 0.62;
    if (beside) {
        for (int s = 0; s < series; ++s) {
            page.Raw("<text class=\"col-head\" x=\"")
                .Raw(Fixed1(column_x(s)))
                .Raw("%\" y=\"10\">")
                .Esc(chart.series[static_cast<std::size_t>(s)].name)
                .Raw("</text>");
            WriteGrid(page, column_x(s), column_bars, head, height);
        }
    } else {
        WriteGrid(page, layout.plot_x, layout.plot_width, 0, height);
    }

    for (std::size_t r = 0; r < shown_rows; ++r) {
        const BarRow& row = chart.rows[r];
        const int y = head + static_cast<int>(r) * row_height + 2;
        page.Raw("<g class=\"row\" data-key=\"").Esc(row.key).Raw("\">");
        WriteRowLabel(page, y, row_height, row, layout);
        // The plot of the first series is opened here. Side by side, the loop below closes it and
        // opens the next; otherwise it holds all the bars of the row.
        OpenPlot(page, "plot", beside ? column_x(0) : layout.plot_x,
                 beside ? column_bars : layout.plot_width, y, row_height);
        // Centres the group of bars: (26 - 14) / 2 = 6 for one bar, (37 - 22 - 3) / 2 = 6 for two,
        // the second of which then begins at 6 + 14 = 20.
        const int first_top = (row_height - stacked * bar_height - (stacked - 1) * gap) / 2;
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
            // The message has closed the plot and the row already, so the usual end of the loop
            // must be skipped.
            continue;
        }
        // Bounded by the row's values too, since a row may bring fewer than there are series; the
        // missing ones are left blank.
        for (int s = 0; s < series && s < static_cast<int>(row.values.size()); ++s) {
            if (beside && s > 0) {
                page.Raw("</svg>");
                OpenPlot(page, "plot", column_x(s), column_bars, y, row_height);
            }
            const char* css = chart.series.empty() ? "s0" : chart.series[s].css;
            // A row's own colour counts only in a chart of one series. With more, colour tells the
            // series apart.
            if (series == 1 && !row.css.empty()) css = row.css.c_str();
            const std::string series_name =
                chart.series.empty() ? std::string() : std::string(chart.series[s].name);
            WriteBarValue(page, row, row.values[s],
                          beside ? first_top : first_top + s * (bar_height + gap), bar_height, css,
                          series_name, max[beside ? static_cast<std::size_t>(s) : 0]);
        }
        page.Raw("</svg></g>");
    }
    page.Raw("</svg>");
    // The note names the full number of rows. It uses chart.what for singular and plural alike, as
    // a cut chart has more than 40 rows.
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
    // Code is not counted but derived: what remains of the total after comments and blanks, and at
    // least 0.
    const std::int64_t parts[3] = {split.Code(), split.comments, split.blanks};
    const char* css[3] = {"seg-code", "seg-comment", "seg-blank"};
    const std::string_view names[3] = {"Code", kMetricInfo[kCommentsColumn].heading,
                                       kMetricInfo[kBlanksColumn].heading};
    // The widths refer to the sum of the three parts, not to the split's total, so they fill the
    // bar even where Code() was held at 0. The lower bound of 1 keeps the division defined for an
    // empty split.
    const double whole =
        static_cast<double>(std::max<std::int64_t>(1, parts[0] + parts[1] + parts[2]));
    double start = 0;
    for (int i = 0; i < 3; ++i) {
        // Parts of 60, 30 and 10 lines give widths of 60, 30 and 10 percent that start at 0, 60
        // and 90. Start is carried on unrounded, and only the printed coordinates are rounded.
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
        // A segment narrower than 14 % gets no label, as the text would not fit in it; its tooltip
        // still has the number and the share.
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
    for (const KindInfo& kind : kKindInfo) {
        LineSplit split;
        for (const Member& member : project.members) {
            if (member.kind == &kind) split.Add(member);
        }
        // Added before the kind is passed over, so members of a kind without any usable counts
        // still show in the note below the chart.
        left_out += split.left_out;
        if (split.members == 0) continue;
        ++kinds_with_data;
        rows.push_back({std::string(kind.title), std::string(kind.collection_key), split});
    }
    for (const Member& member : project.members) all.Add(member);
    // With one kind the sum would merely repeat its row. Its share is of all lines together, so a
    // large kind weighs more in it than a small one.
    if (kinds_with_data > 1) rows.push_back({"All members", "all", all});

    page.Raw("<figure class=\"panel chart\" data-chart=\"split\">");
    WriteChartHead(page, "Code, comments and blank lines by kind", "share of each kind's lines",
                   {{"Code", "seg-code"},
                    {kMetricInfo[kCommentsColumn].heading, "seg-comment"},
                    {kMetricInfo[kBlanksColumn].heading, "seg-blank"}});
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
            // The default layout, the same as in the project's bar charts, so labels and plots
            // line up across the charts.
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
            // Drawn 6 from the top and 22 high, which centres the bar in its row of 34.
            WriteSplitSegments(page, rows[r].split, 6, row_height - 12, true);
            page.Raw("<text class=\"bar-value\" x=\"100%\" dx=\"6\" y=\"")
                .Num(row_height / 2)
                .Raw("\">")
                .Raw(Thousands(rows[r].split.total))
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

// The columns of a role, in table order.
std::vector<std::size_t> ColumnsOf(MetricRole role) {
    std::vector<std::size_t> columns;
    // A role can have several columns, unlike those looked up with MetricOfRole above, so its
    // metrics are collected by a walk over the table.
    for (std::size_t c = 0; c < kMetricInfo.size(); ++c)
        if (kMetricInfo[c].role == role) columns.push_back(c);
    return columns;
}

// The headings of a role's columns, joined.
std::string HeadingsOf(MetricRole role, std::string_view separator) {
    std::string joined;
    for (std::size_t c : ColumnsOf(role)) {
        if (!joined.empty()) joined += separator;
        joined += kMetricInfo[c].heading;
    }
    return joined;
}

// The first error among a role's metrics, or the sum of their numbers
// (absent counts 0).
BarValue SumBar(const Member& member, MetricRole role) {
    std::int64_t sum = 0;
    std::string detail;
    bool any = false;
    for (std::size_t c : ColumnsOf(role)) {
        const MetricCell cell = member.Metric(c);
        // One failed metric makes the whole bar an error: a sum without it would look complete and
        // be too small. The first error in table order is the one shown.
        if (const Error* error = CellError(cell)) return ErrorBar(ErrorText(*error));
        if (const auto* number = CountOf(cell)) {
            sum = SaturatingAdd(sum, *number);
            any = true;
            if (!detail.empty()) detail += ", ";
            detail += kMetricInfo[c].heading;
            detail += ' ';
            detail += Thousands(*number);
        }
    }
    // A member for which none of the metrics exists is marked absent and not drawn as 0. With
    // counts of 5 and 7 under the headings A and B, the bar is 12 and its tooltip "12 (A 5, B 7)".
    if (!any) return {};
    return NumberBar(static_cast<double>(sum), Thousands(sum),
                     Thousands(sum) + " (" + detail + ")");
}

BarRow MemberRow(const Member& member) {
    BarRow row;
    row.label = member.Label();
    row.hint = member.Label() + " — " + member.Hint();
    // Keys are unique within a collection at best, so the kind's collection key goes in front of
    // it.
    row.key = std::string(member.kind->collection_key) + ":" + member.Key();
    return row;
}

void WriteProjectCharts(Page& page, const ProjectView& project) {
    // These three statics depend on the constant tables alone, so they are made once and shared by
    // all projects. The language makes their first use safe when several threads draw at once.
    static const std::vector<std::size_t> kStructure = ColumnsOf(MetricRole::kFormStructure);
    static const std::string kSubtitle =
        "procedures: " + HeadingsOf(MetricRole::kProcedures, " + ") +
        "; declarations: " + HeadingsOf(MetricRole::kDeclarations, ", ");
    BarChart lines{.id = "lines",
                   .title = "Lines per member",
                   .subtitle = "largest first",
                   .series = {{kMetricInfo[kLinesColumn].heading, "s0"}},
                   .what = "members"};
    // The legend stores pointers into these strings, so they have to outlive the chart, which
    // temporary results of KindCss would not.
    static const std::vector<std::string> kKindCss = [] {
        std::vector<std::string> css;
        for (const KindInfo& kind : kKindInfo) css.push_back(KindCss(kind.kind));
        return css;
    }();
    for (std::size_t k = 0; k < kKindInfo.size(); ++k) {
        const bool present = std::any_of(project.members.begin(), project.members.end(),
                                         [&](const Member& m) { return m.kind == &kKindInfo[k]; });
        // The lines chart has one series but colours its rows by kind, so its legend lists the
        // kinds that occur in the project.
        if (present) lines.legend.push_back({kKindInfo[k].title, kKindCss[k].c_str()});
    }
    BarChart procedures{.id = "procedures",
                        .title = "Procedures and declarations per member",
                        .subtitle = kSubtitle,
                        .series = {{"Procedures", "s0"}, {"Declarations", "s1"}},
                        .what = "members"};
    const char* structure_css[] = {"s0", "s2", "s1", "s3"};
    BarChart controls{.id = "controls",
                      .title = "Controls and menus per form",
                      .what = "forms",
                      .side_by_side = true};
    // Stops at the four colours there are. A further structure metric would get no column, and
    // WriteBarChart passes over its values.
    for (std::size_t i = 0; i < kStructure.size() && i < std::size(structure_css); ++i)
        controls.series.push_back({kMetricInfo[kStructure[i]].heading, structure_css[i]});
    for (const Member& member : project.members) {
        BarRow row = MemberRow(member);
        row.values = {BarFor(member.Metric(kLinesColumn))};
        row.css = KindCss(member.kind->kind);
        lines.rows.push_back(row);
        // One row object serves the charts in turn, keeping label, hint and key. The colour by
        // kind is for the lines chart and is removed before the row joins the others.
        row.css.clear();

        row.values = {SumBar(member, MetricRole::kProcedures),
                      SumBar(member, MetricRole::kDeclarations)};
        procedures.rows.push_back(row);

        // The first structure metric stands for the group: a kind that has it gets a row in the
        // chart of controls, with a mark for any value it lacks.
        if (!kStructure.empty() && kMetricInfo[kStructure.front()].Has(member.kind->kind)) {
            row.values.clear();
            for (std::size_t c : kStructure) row.values.push_back(BarFor(member.Metric(c)));
            controls.rows.push_back(row);
        }
    }
    SortLargestFirst(lines.rows);
    SortLargestFirst(procedures.rows);
    SortLargestFirst(controls.rows);

    page.Raw("<div class=\"charts\">");
    WriteBarChart(page, lines);
    WriteSplitChart(page, project);
    // Left out altogether in a project without forms, where the other charts stay and say that
    // they have nothing to draw.
    if (!controls.rows.empty()) WriteBarChart(page, controls);
    WriteBarChart(page, procedures);
    page.Raw("</div>");
}

// ---- Overview cards -------------------------------------------------------

// The version as major.minor.revision: "—" for a part that is not set, a
// marked "?" for one that failed (its error goes into notes).
void WriteVersion(Page& page, const ProjectReport& project, std::vector<std::string>& notes) {
    page.Raw("<dd class=\"version\">");
    const std::string_view parts[3] = {"major_version", "minor_version", "revision_version"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) page.Raw(".");
        const Outcome<SettingValue>* value = SettingOf(project, parts[i]);
        const auto* setting = value == nullptr ? nullptr : std::get_if<SettingValue>(value);
        const auto* number = setting == nullptr ? nullptr : std::get_if<std::int32_t>(setting);
        // Tells three cases apart: an outcome that holds an error is marked and noted, a missing
        // setting or -1 counts as not set, and the rest is a number. The parts 1, 2 and -1 read
        // "1.2.—".
        if (value != nullptr && setting == nullptr) {
            page.Raw("<span class=\"err\">?</span>");
            notes.push_back(std::string(LabelOf(parts[i])) + ": " +
                            ErrorText(std::get<Error>(*value)));
        } else if (number == nullptr || *number == -1) {
            page.Raw("—");
        } else {
            page.Num(*number);
        }
    }
    page.Raw("</dd>");
}

void WriteKindCounts(Page& page, const ProjectView& project, std::vector<std::string>& notes) {
    page.Raw("<ul class=\"kinds\">");
    for (const CollectionReport& collection : project.data->collections) {
        const KindInfo& kind = KindOf(collection.kind);
        page.Raw("<li class=\"kind-count\" data-kind=\"").Raw(kind.collection_key).Raw("\">");
        // A collection that failed has no count, and 0 would be wrong for it; the mark is
        // explained by the note that the card prints below.
        if (const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members)) {
            page.Raw("<span class=\"count\">")
                .Raw(Thousands(static_cast<std::int64_t>(members->size())))
                .Raw("</span>");
        } else {
            page.Raw("<span class=\"count err\">⚠</span>");
            notes.push_back(std::string(kind.title) + ": " +
                            ErrorText(std::get<Error>(collection.members)));
        }
        page.Raw("<span class=\"kind-name\">").Raw(kind.title).Raw("</span></li>");
    }
    page.Raw("</ul>");
}

// What failed in the project, each thing once (as the portfolio counts).
void WriteProblemBadge(Page& page, std::int64_t problems) {
    if (problems == 0) {
        page.Raw("<span class=\"status ok\">No problems</span>");
    } else {
        page.Raw("<span class=\"status bad\">")
            .Esc(Plural(problems, "problem", "problems"))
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
    // Needs view.problems, so DrawProject sets that before any section is drawn.
    WriteProblemBadge(page, project.problems);
    page.Raw("<h3 class=\"card-title\"><a href=\"#")
        .Raw(project.Anchor())
        .Raw("\">")
        .Esc(project.title)
        .Raw("</a></h3><p class=\"path\">")
        .Esc(project.path)
        .Raw("</p></header>");
    // A project that did not open has no settings or counts to show, so the card ends with its
    // error.
    if (project.error) {
        page.Raw("<p class=\"card-error\">").Esc(ErrorText(*project.error)).Raw("</p></article>");
        return;
    }
    // Filled by WriteVersion and WriteKindCounts while they draw, so the list can be written only
    // after both.
    std::vector<std::string> notes;  // what failed, said below the numbers
    page.Raw("<dl class=\"facts\"><div class=\"fact\"><dt>Version</dt>");
    WriteVersion(page, *project.data, notes);
    page.Raw("</div><div class=\"fact\"><dt>")
        .Esc(kMetricInfo[kLinesColumn].heading)
        .Raw("</dt><dd class=\"total-lines\">")
        .Raw(Thousands(project.lines))
        .Raw("</dd></div><div class=\"fact\"><dt>")
        .Esc(kMetricInfo[kCommentsColumn].heading)
        .Raw("</dt><dd class=\"comment-ratio\">")
        .Raw(Percent(project.split.comments, project.split.total))
        .Raw("</dd></div><div class=\"fact\"><dt>")
        .Esc(kMetricInfo[kBlanksColumn].heading)
        .Raw("</dt><dd class=\"blank-ratio\">")
        .Raw(Percent(project.split.blanks, project.split.total))
        .Raw("</dd></div></dl>");
    WriteKindCounts(page, project, notes);
    // Without any lines the bar would be three segments of no width, so it is left out.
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

// ---- Tables ---------------------------------------------------------------

void WriteSortHead(Page& page, std::string_view label, std::string_view tip, bool numeric) {
    page.Raw("<th");
    if (numeric) page.Raw(" class=\"num\"");
    // The tooltip is optional; an empty one leaves the attribute away and saves bytes on a page of
    // many tables.
    if (!tip.empty()) page.Raw(" title=\"").Esc(tip).Raw("\"");
    page.Raw(">").Esc(label).Raw("</th>");
}

// tips: the metrics' labels as the headings' tooltips.
void WriteMemberTable(Page& page, const ProjectView& project, const CollectionReport& collection,
                      bool tips) {
    const KindInfo& kind = KindOf(collection.kind);
    const auto* list = std::get_if<std::vector<MemberReport>>(&collection.members);
    page.Raw("<div class=\"kind-block\" data-kind=\"")
        .Raw(kind.collection_key)
        .Raw("\"><h4>")
        .Raw(kind.title);
    if (list != nullptr) {
        page.Raw(" <span class=\"count-pill\">")
            .Num(static_cast<std::int64_t>(list->size()))
            .Raw("</span>");
    }
    page.Raw("</h4>");
    // The heading is already written and the block still open, so both early returns close it
    // themselves.
    if (list == nullptr) {
        page.Raw("<p class=\"block-error\">")
            .Esc(ErrorText(std::get<Error>(collection.members)))
            .Raw("</p></div>");
        return;
    }
    if (list->empty()) {
        page.Raw("<p class=\"empty\">No ").Raw(kind.many).Raw(".</p></div>");
        return;
    }
    // Columns: the metrics of the kind, in table order.
    std::vector<std::size_t> columns;
    // A metric the kind lacks gets no column at all, so within this table every metric cell
    // belongs to a metric of the kind.
    for (std::size_t c = 0; c < kMetricInfo.size(); ++c)
        if (kMetricInfo[c].Has(kind.kind)) columns.push_back(c);
    auto numeric = [](std::size_t c) { return kMetricInfo[c].type == MetricType::kCount; };
    page.Raw("<div class=\"table-wrap\"><table class=\"sortable members\" data-project=\"")
        .Num(project.index)
        .Raw("\" data-kind=\"")
        .Raw(kind.collection_key)
        .Raw("\"><thead><tr>");
    WriteSortHead(page, "Key", tips ? "The member's key in its collection" : "", false);
    WriteSortHead(page, "Name", tips ? "The member's name in the project file" : "", false);
    for (std::size_t c : columns)
        WriteSortHead(page, kMetricInfo[c].heading, tips ? kMetricInfo[c].label : "", numeric(c));
    page.Raw("</tr></thead><tbody>");
    std::vector<std::int64_t> sums(columns.size(), 0);
    // Tells a column whose numbers add up to 0 from one in which no number was found: the first
    // shows 0 in the foot, the second stays blank.
    std::vector<bool> summed(columns.size(), false);
    std::int64_t failed = 0;  // members with a failure: one problem each
    for (const MemberReport& member : *list) {
        page.Raw("<tr data-key=\"").Esc(member.key).Raw("\">");
        WriteCell(page, TextCell(member.key), "text");
        WriteCell(page, TextCell(member.name), "text");
        if (MemberError(member.metrics) != nullptr) ++failed;
        // One error for the whole row (every metric failed alike, as when
        // its file is missing): said once, across.
        std::optional<std::string> shared;
        // Shared stays set only if every column holds an error with the same text. The first good
        // value or different text resets it and ends the search, and the row is then written cell
        // by cell.
        for (std::size_t c : columns) {
            const Error* error = CellError(Metric(member.metrics, c));
            if (error == nullptr || (shared && ErrorText(*error) != *shared)) {
                shared.reset();
                break;
            }
            shared = ErrorText(*error);
        }
        if (shared) {
            page.Raw("<td class=\"cell-error row-error\" colspan=\"")
                .Num(static_cast<std::int64_t>(columns.size()))
                .Raw("\" title=\"Every metric of this member failed\">")
                .Esc(*shared)
                .Raw("</td></tr>");
            // Such a row has no number to add, so skipping the sums loses nothing; the failure was
            // counted above.
            continue;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const MetricCell cell = Metric(member.metrics, columns[i]);
            if (numeric(columns[i])) {
                if (const auto* number = CountOf(cell)) {
                    // Some metrics are no amounts to add up: for values of 3, 7 and 5 the foot
                    // shows 7 where the table asks for the maximum, and 15 otherwise.
                    sums[i] = kMetricInfo[columns[i]].total == TotalOf::kMax
                                  ? std::max(sums[i], std::int64_t{*number})
                                  : SaturatingAdd(sums[i], *number);
                    summed[i] = true;
                }
            }
            WriteCell(page, MetricValue(cell), numeric(columns[i]) ? "" : "text");
        }
        page.Raw("</tr>");
    }
    // One heading and one cell stand below Key and Name, so the sums that follow land below their
    // own columns.
    page.Raw("</tbody><tfoot><tr><th>Total</th><td class=\"text\">")
        .Esc(Plural(static_cast<std::int64_t>(list->size()), kind.one, kind.many));
    if (failed > 0)
        page.Raw(", <span class=\"err\">")
            .Esc(Plural(failed, "problem", "problems"))
            .Raw("</span>");
    page.Raw("</td>");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (numeric(columns[i]) && summed[i]) {
            page.Raw("<td>").Raw(Thousands(sums[i])).Raw("</td>");
        } else {
            page.Raw("<td></td>");
        }
    }
    page.Raw("</tr></tfoot></table></div></div>");
}

void WriteList(Page& page, const char* title, const char* field,
               const Outcome<std::vector<std::string>>& list) {
    // Null when the list could not be read, in which case the heading has no count and the error
    // takes the place of the items.
    const auto* items = std::get_if<std::vector<std::string>>(&list);
    page.Raw("<div class=\"list-block\" data-list=\"").Raw(field).Raw("\"><h4>").Raw(title);
    if (items != nullptr)
        page.Raw(" <span class=\"count-pill\">")
            .Num(static_cast<std::int64_t>(items->size()))
            .Raw("</span>");
    page.Raw("</h4>");
    if (items == nullptr) {
        page.Raw("<p class=\"block-error\">").Esc(ErrorText(std::get<Error>(list))).Raw("</p>");
    } else if (items->empty()) {
        page.Raw("<p class=\"empty\">None.</p>");
    } else {
        page.Raw("<ul class=\"items\">");
        for (const std::string& item : *items) {
            const Shown shown = ShowText(item);
            page.Raw("<li");
            if (*shown.css) page.Raw(" class=\"").Raw(shown.css).Raw("\"");
            page.Raw(">").Esc(shown.text).Raw("</li>");
        }
        page.Raw("</ul>");
    }
    page.Raw("</div>");
}

void WriteSettings(Page& page, const ProjectView& project) {
    page.Raw("<div class=\"settings-block\"><h4>Settings</h4>");
    page.Raw("<table class=\"settings\" data-project=\"").Num(project.index).Raw("\"><tbody>");
    for (const Setting& setting : project.data->settings) {
        page.Raw("<tr><th>").Esc(setting.label).Raw("</th>");
        const auto* value = std::get_if<SettingValue>(&setting.value);
        const auto* number = value == nullptr ? nullptr : std::get_if<std::int32_t>(value);
        // The number -1 stands for a setting that is not set, as in the version. It is caught here
        // because SettingCell would print it as a number.
        if (number != nullptr && *number == -1) {
            page.Raw("<td class=\"na\" title=\"not set\">—</td>");
        } else {
            WriteCell(page, SettingCell(setting.value), "");
        }
        page.Raw("</tr>");
    }
    page.Raw("</tbody></table></div>");
}

CellValue CountCell(std::int64_t count) {
    return {{Thousands(count), ""}};
}

// The control types of the project's forms and user controls.
void WriteControlInventory(Page& page, const ProjectView& project) {
    const auto& types = project.data->control_types;
    // The types are counted in the pill, not the controls; each entry shows its own count beside
    // the name.
    const auto* list = std::get_if<std::vector<ControlTypeCount>>(&types);
    page.Raw("<div class=\"list-block\" data-list=\"control_types\"><h4>Control inventory");
    if (list != nullptr)
        page.Raw(" <span class=\"count-pill\">")
            .Num(static_cast<std::int64_t>(list->size()))
            .Raw("</span>");
    page.Raw("</h4>");
    if (list == nullptr) {
        page.Raw("<p class=\"block-error\">").Esc(ErrorText(std::get<Error>(types))).Raw("</p>");
    } else if (list->empty()) {
        page.Raw("<p class=\"empty\">None.</p>");
    } else {
        // A list like the objects' (a project section prints on one page).
        page.Raw("<ul class=\"items\">");
        for (const ControlTypeCount& entry : *list) {
            const Shown shown = ShowText(entry.type);
            page.Raw("<li data-type=\"").Esc(entry.type).Raw("\"");
            if (*shown.css) page.Raw(" class=\"").Raw(shown.css).Raw("\"");
            page.Raw(">").Esc(shown.text).Raw(" <span class=\"count\">");
            page.Raw(Thousands(entry.count)).Raw("</span></li>");
        }
        page.Raw("</ul>");
    }
    page.Raw("</div>");
}

constexpr std::size_t kMostComplexOnPage = 50;

// A procedure of the page's most complex ones, kept while the sections are
// written (the projects' reports are not).
struct ComplexProcedure {
    // A full copy, since RankedProcedure points into a report that is gone by the time the table
    // is written.
    Procedure procedure;
    std::string member;
    std::string project;
};

// A project's procedures that may join the page's first ones: by
// complexity, ties in member order and line (as MostComplexProcedures);
// procedures: how many it has. Their project is named when they join.
std::vector<ComplexProcedure> MostComplexOf(const ProjectReport& report, std::size_t& procedures) {
    // The ranking takes a list of reports, so a single one is passed as an array of one pointer.
    // Fifty per project are enough: a procedure behind fifty others of its own project cannot be
    // among the page's first fifty.
    const ProjectReport* const one[] = {&report};
    std::vector<ComplexProcedure> most;
    for (const RankedProcedure& entry : MostComplexProcedures(one, kMostComplexOnPage, &procedures))
        most.push_back({*entry.procedure, entry.member->name, {}});
    return most;
}

// Adds a project's first procedures (from MostComplexOf) to the page's:
// ties keep project order.
void AddMostComplex(std::vector<ComplexProcedure>& ranked, const std::string& project,
                    std::vector<ComplexProcedure>& most) {
    // A procedure no more complex than the last of a full list would come
    // after it (ties keep project order): it and those after it are left out.
    const std::size_t before = most.size();
    const bool full = before >= kMostComplexOnPage;
    for (ComplexProcedure& entry : ranked) {
        // The ranked list falls in complexity, so the first entry that cannot join ends the loop.
        // When a full list ends at 7, a 9 joins, while a 7 stops it. Before is fixed ahead of the
        // loop, so the comparison is with the old last entry and not with those just added.
        if (full && entry.procedure.complexity <= most[before - 1].procedure.complexity) break;
        entry.project = project;
        most.push_back(std::move(entry));
    }
    // Nothing joined, so the list is still in order and the sort can be saved.
    if (most.size() == before) return;
    // New entries stand behind the old ones, and the stable sort leaves equal ones so. This gives
    // project order only if the projects are added in that order.
    std::stable_sort(most.begin(), most.end(),
                     [](const ComplexProcedure& a, const ComplexProcedure& b) {
                         return a.procedure.complexity > b.procedure.complexity;
                     });
    if (most.size() > kMostComplexOnPage) most.resize(kMostComplexOnPage);
}

// The page's most complex procedures, across every project.
void WriteMostComplex(Page& page, const std::vector<ComplexProcedure>& most,
                      std::size_t procedures) {
    if (most.empty()) return;
    page.Raw("<section class=\"procedures\" id=\"procedures\"><h2>Most complex procedures</h2>")
        .Raw("<p class=\"note\">");
    // The note names the full number of procedures; "The first 50 of" is put before it only when
    // some were left out.
    if (most.size() < procedures)
        page.Raw("The first ").Num(static_cast<std::int64_t>(most.size())).Raw(" of ");
    page.Raw(Plural(static_cast<std::int64_t>(procedures), "procedure", "procedures"))
        .Raw(", by complexity, then by member and line.</p>")
        .Raw("<div class=\"table-wrap\"><table class=\"sortable\" data-table=\"procedures\">")
        .Raw("<thead><tr>");
    WriteSortHead(page, "Complexity", "1 + the decisions of the procedure", true);
    WriteSortHead(page, "Nesting", "The deepest nesting of blocks", true);
    WriteSortHead(page, "Lines", "Physical lines from the first to the last", true);
    WriteSortHead(page, "Parameters", "", true);
    WriteSortHead(page, "Name", "The procedure's name", false);
    WriteSortHead(page, "Kind", "", false);
    WriteSortHead(page, "Member", "The member's file", false);
    WriteSortHead(page, "Project", "", false);
    WriteSortHead(page, "Line", "The first line", true);
    page.Raw("</tr></thead><tbody>");
    // At most 50 rows, so they are not handed to the sink one by one.
    for (const ComplexProcedure& entry : most) {
        const Procedure& p = entry.procedure;
        page.Raw("<tr>");
        WriteCell(page, CountCell(p.complexity), "num");
        WriteCell(page, CountCell(p.max_nesting), "num");
        WriteCell(page, CountCell(p.lines), "num");
        WriteCell(page, CountCell(p.parameters), "num");
        WriteCell(page, TextCell(p.name), "");
        WriteCell(page, TextCell(std::string(ProcedureKindKey(p.kind))), "");
        WriteCell(page, TextCell(entry.member), "");
        WriteCell(page, TextCell(entry.project), "");
        WriteCell(page, CountCell(p.first_line), "num");
        page.Raw("</tr>");
    }
    page.Raw("</tbody></table></div></section>");
}

// A project's section: its card, charts, member tables and project file,
// folded under its heading. On a page of many projects it is closed and
// drawn without the charts and the headings' tooltips (the portfolio's
// charts and tables compare the projects), so the page stays small.
void WriteProjectSection(Page& page, const ProjectView& project, bool many) {
    // The fold is the details element, so a closed section is still in the page and the links to
    // its anchor find it.
    const bool open = !many;
    page.Raw("<section class=\"project\" id=\"")
        .Raw(project.Anchor())
        .Raw("\" data-project=\"")
        .Num(project.index)
        .Raw("\"><details class=\"fold\"")
        .Raw(open ? " open" : "")
        .Raw("><summary class=\"section-head\"><h2>")
        .Esc(project.title)
        .Raw("</h2><span class=\"path\">")
        .Esc(project.path)
        .Raw("</span></summary><div class=\"cards single\">");
    WriteCard(page, project);
    page.Raw("</div>");
    // The card above shows the error as well. The early return has to close the fold and the
    // section, which the last line does for the others.
    if (project.error) {
        page.Raw("<p class=\"block-error\">The project could not be read: ")
            .Esc(ErrorText(*project.error))
            .Raw("</p></details></section>");
        return;
    }
    // Many switches off two things at once, the charts here and the tooltips of the member tables
    // below.
    if (!many) WriteProjectCharts(page, project);
    page.Raw("<h3 class=\"sub-head\">Members</h3>");
    for (const CollectionReport& collection : project.data->collections)
        WriteMemberTable(page, project, collection, !many);
    page.Raw("<h3 class=\"sub-head\">Project file</h3><div class=\"details\">");
    WriteSettings(page, project);
    page.Raw("<div class=\"lists\">");
    WriteList(page, "Objects", "objects", project.data->objects);
    WriteList(page, "References", "references", project.data->references);
    WriteControlInventory(page, project);
    page.Raw("</div></div></details></section>");
}

// ---- Page-level tables ----------------------------------------------------

// Texts kept in a summary row are cut to this many characters (the full text
// is in the project's section and in the cell's tooltip), so a row stays
// near 200 bytes however long the names in the files are.
constexpr std::size_t kRowChars = 60;

// Sixty code points, not bytes, so a row of names outside ASCII can be longer in the file than one
// of plain letters.
std::string Kept(const std::string& text) {
    return Shortened(text, kRowChars);
}

// What the page-level tables show of a project.
struct PortfolioRow {
    // Holds copies only, no pointers into the report, so it can be kept after the project's report
    // is dropped.
    int index = 0;
    bool failed = false;
    std::string title, path, type, version;
    std::int64_t members = 0, lines = 0, comments = 0, split_total = 0, problems = 0;
};

// ... of a member.
struct MemberSummary {
    std::string name;
    const KindInfo* kind = nullptr;
    std::int32_t project = 0;
    bool failed = false;
    // Empty when a count failed or does not exist. The table shows "—" for both, and failed tells
    // whether anything went wrong.
    std::optional<std::int32_t> lines, comments;
};

// One thing that failed: a project, a setting, a list or a member (however
// many of its metrics failed with it), with the file that was looked for.
struct ProblemRow {
    int project = 0;
    std::string what, looked_for, error;
};

// The plain text form of what WriteVersion draws, for the portfolio's row. The two must treat a
// missing, failed or unset part alike, or the card and the table would disagree.
std::string VersionText(const ProjectReport& project) {
    std::string text;
    for (const std::string_view part : {"major_version", "minor_version", "revision_version"}) {
        if (!text.empty()) text += ".";
        const Outcome<SettingValue>* value = SettingOf(project, part);
        const auto* setting = value == nullptr ? nullptr : std::get_if<SettingValue>(value);
        const auto* number = setting == nullptr ? nullptr : std::get_if<std::int32_t>(setting);
        if (value != nullptr && setting == nullptr) {
            text += "?";
        } else if (number == nullptr || *number == -1) {
            text += "—";
        } else {
            text += std::to_string(*number);
        }
    }
    return text;
}

// What failed, in words: "project", "references", "setting Title", "form
// Forms\\frmMain.frm".
std::string WhatFailed(const Problem& problem) {
    switch (problem.kind) {
        case ProblemKind::kProject:
            return "project";
        case ProblemKind::kList:
            return problem.subject;
        case ProblemKind::kSetting:
            return "setting " + std::string(LabelOf(problem.subject));
        case ProblemKind::kMember:
            break;
    }
    // Reached for members, whose problem has the kind as its subject; the name follows it.
    return problem.subject + " " + problem.name;
}

std::vector<ProblemRow> ProblemRows(const ProjectView& project) {
    std::vector<ProblemRow> rows;
    // One row per problem, and the number of rows is the count that the badge and the portfolio
    // show. The file looked for may take 120 characters, as the end of a path matters most; the
    // other texts are cut at 60.
    for (const Problem& problem : ProjectProblems(*project.data))
        rows.push_back({project.index, Kept(WhatFailed(problem)),
                        Shortened(problem.looked_for, 2 * kRowChars),
                        Kept(ErrorText(problem.error))});
    return rows;
}

PortfolioRow SummaryOf(const ProjectView& project) {
    // A version is not asked for when the project failed, since its settings were never read.
    PortfolioRow row{.index = project.index,
                     .failed = project.error != nullptr,
                     .title = Kept(project.title),
                     .path = Shortened(project.path, 2 * kRowChars),
                     .type = Kept(project.type),
                     .version = project.error ? "" : VersionText(*project.data)};
    row.members = static_cast<std::int64_t>(project.members.size());
    row.lines = project.lines;
    row.comments = project.split.comments;
    row.split_total = project.split.total;
    // Copied from the view, so this has to run after DrawProject has set it there.
    row.problems = project.problems;
    return row;
}

void WriteSearch(Page& page, std::string_view table, std::string_view label) {
    // The data-filter value must equal the data-table value of the table it searches; both are
    // written by the same function for each table.
    page.Raw("<label class=\"search\">").Esc(label).Raw(" <input type=\"search\" data-filter=\"");
    page.Raw(table).Raw("\" autocomplete=\"off\" spellcheck=\"false\"></label>");
}

void WriteNumberCell(Page& page, std::optional<std::int64_t> number, bool error = false) {
    if (!number) {
        page.Raw("<td class=\"num na\">—</td>");
        return;
    }
    // The error class depends on the number too: a count of 0 problems is good news and stays
    // unmarked.
    page.Raw("<td class=\"num").Raw(error && *number > 0 ? " err" : "").Raw("\">");
    page.Raw(Thousands(*number)).Raw("</td>");
}

void WriteShareCell(Page& page, std::int64_t part, std::int64_t whole) {
    if (whole <= 0) {
        page.Raw("<td class=\"num na\">—</td>");
        return;
    }
    page.Raw("<td class=\"num\">").Raw(Percent(part, whole)).Raw("</td>");
}

// A text cell, "—" (and no sort key) when empty.
void WriteTextCell(Page& page, const std::string& text, const char* css = "") {
    std::string classes = css;
    // The class is added to the one passed in, so an empty text in a "wrap" column has both.
    if (text.empty()) classes += classes.empty() ? "na" : " na";
    page.Raw("<td");
    if (!classes.empty()) page.Raw(" class=\"").Raw(classes).Raw("\"");
    page.Raw(">").Esc(text.empty() ? "—" : text).Raw("</td>");
}

void WriteProjectLink(Page& page, int project, const std::string& title) {
    // The title is in the tooltip as it stands in the row, already cut by Kept.
    page.Raw("<td class=\"first\" title=\"").Esc(title);
    page.Raw("\"><a href=\"#project-").Num(project).Raw("\">").Esc(title).Raw("</a></td>");
}

void WritePortfolioRow(Page& page, const PortfolioRow& row) {
    page.Raw("<tr data-project=\"").Num(row.index).Raw("\">");
    WriteProjectLink(page, row.index, row.title);
    WriteTextCell(page, row.path, "wrap");
    // Five cells take the place of type, version, members, lines and comments, so that the problem
    // count still falls below its own heading. Zeros there would read as results.
    if (row.failed) {
        page.Raw("<td class=\"na\">Not read</td><td class=\"na\">—</td>");
        page.Raw(
            "<td class=\"num na\">—</td><td class=\"num na\">—</td><td class=\"num "
            "na\">—</td>");
    } else {
        WriteTextCell(page, row.type);
        WriteTextCell(page, row.version);
        WriteNumberCell(page, row.members);
        WriteNumberCell(page, row.lines);
        WriteShareCell(page, row.comments, row.split_total);
    }
    WriteNumberCell(page, row.problems, true);
    page.Raw("</tr>");
}

// rows: the projects' rows drawn by WritePortfolioRow.
void WritePortfolioTable(Page& page, std::size_t projects, SpillBuffer& rows) {
    // The projects' rows come from the spill buffer as they were drawn, so the headings here and
    // the cells of WritePortfolioRow have to keep the same order and number.
    page.Raw("<section class=\"portfolio\" id=\"portfolio\"><div class=\"table-head\"><h2>");
    page.Raw("Portfolio <span class=\"count-pill\">").Num(static_cast<std::int64_t>(projects));
    page.Raw("</span></h2>");
    WriteSearch(page, "portfolio", "Find a project");
    page.Raw(
        "</div><div class=\"table-wrap\"><table class=\"sortable filterable\" "
        "data-table=\"portfolio\"><thead><tr>");
    WriteSortHead(page, "Project", "", false);
    WriteSortHead(page, "Path", "", false);
    WriteSortHead(page, "Type", "", false);
    WriteSortHead(page, "Version", "Major.minor.revision", false);
    WriteSortHead(page, "Members", "", true);
    WriteSortHead(page, kMetricInfo[kLinesColumn].heading, kMetricInfo[kLinesColumn].label, true);
    WriteSortHead(page, kMetricInfo[kCommentsColumn].heading, "Comment lines per line", true);
    WriteSortHead(page, "Problems", "What failed: the project, a setting, a list, a member", true);
    page.Raw("</tr></thead><tbody>").Rows(rows);
    page.Raw("</tbody></table></div><p class=\"note no-match\" hidden>No project matches.</p>");
    page.Raw("</section>\n");
}

constexpr std::size_t kMembersShown = 50;

// A member's row (project: its project's title in the tables), shown; the
// rows past the first kMembersShown are hidden when the table is drawn.
void WriteMemberRow(Page& page, const MemberSummary& row, const std::string& project) {
    // The row must begin with this tag and the number alone in its attribute: WriteMembersTable
    // puts "hidden" before the first ">" it finds.
    page.Raw("<tr data-project=\"").Num(row.project).Raw("\"");
    page.Raw("><td class=\"first\" title=\"").Esc(row.name);
    page.Raw("\"><a href=\"#project-")
        .Num(row.project)
        .Raw("\">")
        .Esc(row.name.empty() ? "—" : row.name);
    page.Raw("</a></td>");
    WriteTextCell(page, project);
    WriteTextCell(page, std::string(row.kind->one));
    WriteNumberCell(page, row.lines);
    // The share needs both counts; with one missing there is nothing to compare and the cell shows
    // as absent.
    if (row.lines && row.comments) {
        WriteShareCell(page, *row.comments, *row.lines);
    } else {
        page.Raw("<td class=\"num na\">—</td>");
    }
    // A member is one problem however many of its metrics failed, so the column adds up to the
    // members with failures.
    WriteNumberCell(page, row.failed ? 1 : 0, true);
    page.Raw("</tr>");
}

// Where a member's row lies among the rows drawn, with its lines (-1 when
// they could not be counted), by which the table is sorted.
struct MemberRowKey {
    // All that stays in memory for a member once its row is set aside: 16 bytes in the usual
    // layout, whatever the length of the name.
    std::uint64_t offset;
    std::uint32_t length;
    std::int32_t lines;
};

// The members' rows (drawn by WriteMemberRow, in project order) largest
// first, equal ones in project order; keys are sorted so.
void WriteMembersTable(Page& page, std::vector<MemberRowKey>& keys, SpillBuffer& rows) {
    // Offsets grow in project order: sorting by them breaks the ties as a
    // stable sort would, without its buffer.
    std::sort(keys.begin(), keys.end(), [](const MemberRowKey& a, const MemberRowKey& b) {
        // Members without a line count carry -1 and so come last, after those with 0 lines. No two
        // rows share an offset, which makes the order fully determined.
        return a.lines != b.lines ? a.lines > b.lines : a.offset < b.offset;
    });
    page.Raw("<section class=\"all-members\" id=\"members\"><div class=\"table-head\"><h2>");
    page.Raw("Members <span class=\"count-pill\">").Num(static_cast<std::int64_t>(keys.size()));
    page.Raw("</span></h2>");
    WriteSearch(page, "members", "Find a member");
    page.Raw(
            "</div><div class=\"table-wrap\"><table class=\"sortable filterable\" "
            "data-table=\"members\" data-shown=\"")
        .Num(static_cast<std::int64_t>(kMembersShown))
        .Raw("\"><thead><tr>");
    WriteSortHead(page, "Member", "The member's file as its project names it", false);
    WriteSortHead(page, "Project", "", false);
    WriteSortHead(page, "Kind", "", false);
    WriteSortHead(page, kMetricInfo[kLinesColumn].heading, kMetricInfo[kLinesColumn].label, true);
    WriteSortHead(page, kMetricInfo[kCommentsColumn].heading, "Comment lines per line", true);
    WriteSortHead(page, "Problems", "1 when something of the member failed", true);
    page.Raw("</tr></thead><tbody>");
    // The rows are read back a stretch of the sorted order at a time.
    constexpr std::size_t kStretch = std::size_t{256} << 10;
    // Reading row by row in sorted order would jump about in the file for each one. At about 200
    // bytes a row, a stretch of 256 KiB covers some 1300 rows in one call.
    std::vector<SpillBuffer::Range> ranges;
    std::string stretch;
    for (std::size_t next = 0; next < keys.size();) {
        const std::size_t first = next;
        std::size_t bytes = 0;
        ranges.clear();
        // The first range is taken whatever its length. Without that, a row longer than a stretch
        // would never be taken and the outer loop would not end.
        while (next < keys.size() && (ranges.empty() || bytes + keys[next].length <= kStretch)) {
            ranges.push_back({keys[next].offset, keys[next].length});
            bytes += keys[next].length;
            ++next;
        }
        stretch.clear();
        rows.Gather(ranges, stretch);
        // The rows lie one after another in the order of the ranges, which is the order of the
        // keys, so they are cut off the front by their lengths.
        std::string_view left = stretch;
        for (std::size_t i = first; i < next; ++i) {
            const std::string_view row = left.substr(0, keys[i].length);
            left.remove_prefix(keys[i].length);
            // The first ">" ends the row's own tag, since its attribute holds only a number;
            // "hidden" goes right before it. The row is hidden here and not when drawn, because
            // its rank is known only after sorting.
            const std::size_t tag_end = row.find('>');  // of <tr data-project="N">
            page.Raw(row.substr(0, tag_end))
                .Raw(i >= kMembersShown ? " hidden" : "")
                .Raw(row.substr(tag_end));
            // Hands over the finished rows as they add up, so with a sink the page holds about 64
            // KiB of them and not the whole table.
            page.Flush();
        }
    }
    page.Raw("</tbody></table></div><p class=\"note no-match\" hidden>No member matches.</p>");
    // The button appears only when rows are hidden; its data-show-all value names the table by
    // data-table.
    if (keys.size() > kMembersShown) {
        page.Raw("<p class=\"note shown-note\">The ").Num(static_cast<std::int64_t>(kMembersShown));
        page.Raw(" largest by lines. <button type=\"button\" class=\"show-all\" data-show-all=\"");
        page.Raw("members\">Show all ").Raw(Thousands(static_cast<std::int64_t>(keys.size())));
        page.Raw("</button></p>");
    }
    page.Raw("</section>\n");
}

// A problem's row (project: its project's title in the tables).
void WriteProblemRow(Page& page, const ProblemRow& problem, const std::string& project) {
    page.Raw("<tr data-project=\"").Num(problem.project).Raw("\">");
    WriteProjectLink(page, problem.project, project);
    // Four cells in the order of the headings in WriteProblemsTable, which takes these rows as
    // they are.
    WriteTextCell(page, problem.what, "wrap");
    WriteTextCell(page, problem.looked_for, "wrap");
    WriteTextCell(page, problem.error, "wrap err");
    page.Raw("</tr>");
}

// rows: the problems' rows drawn by WriteProblemRow.
void WriteProblemsTable(Page& page, std::size_t problems, SpillBuffer& rows) {
    page.Raw("<section class=\"problems\" id=\"problems\"><h2>Problems");
    // The section is written even without problems, as the page's navigation always links to it.
    if (problems == 0) {
        page.Raw("</h2><p class=\"empty ok\">Nothing failed in any project.</p></section>\n");
        return;
    }
    page.Raw(" <span class=\"count-pill\">").Num(static_cast<std::int64_t>(problems));
    page.Raw(
        "</span></h2><div class=\"table-wrap\"><table class=\"sortable\" "
        "data-table=\"problems\"><thead><tr>");
    WriteSortHead(page, "Project", "", false);
    WriteSortHead(page, "What failed", "", false);
    WriteSortHead(page, "Looked for", "The file that was looked for", false);
    WriteSortHead(page, "Error", "", false);
    page.Raw("</tr></thead><tbody>").Rows(rows);
    page.Raw("</tbody></table></div></section>\n");
}

// The files in no project, with the columns and cells of the other formats.
void WriteUnlistedTable(Page& page, const std::vector<UnlistedFile>& unlisted) {
    // Nothing is written for an empty list; Front leaves out the link to this section on the same
    // condition.
    if (unlisted.empty()) return;
    page.Raw("<section class=\"unlisted\" id=\"unlisted\"><h2>Files in no project");
    page.Raw(" <span class=\"count-pill\">").Num(static_cast<std::int64_t>(unlisted.size()));
    page.Raw(
        "</span></h2><div class=\"table-wrap\"><table class=\"sortable\" "
        "data-table=\"unlisted\"><thead><tr>");
    for (const ReportColumn& column : kUnlistedColumns)
        WriteSortHead(page, column.heading, "", column.numeric);
    page.Raw("</tr></thead><tbody>");
    for (const UnlistedFile& file : unlisted) {
        page.Raw("<tr>");
        const std::vector<std::string> cells = UnlistedRow(file);
        // Cells and headings are paired by index, so UnlistedRow must give its cells in the order
        // of kUnlistedColumns and no more of them.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!kUnlistedColumns[i].numeric) {
                WriteTextCell(page, cells[i], "wrap");
                continue;
            }
            page.Raw("<td class=\"num\">").Esc(cells[i]).Raw("</td>");
        }
        // Unlike the rows of the other tables these are not drawn ahead, so each one offers the
        // page a chance to hand over what it holds.
        page.EndRow();
    }
    page.Raw("</tbody></table></div></section>\n");
}

constexpr std::size_t kTopProjects = 20;
constexpr std::int64_t kCommentShareFloor = 500;  // fewer lines say little about comments

// The rows of the portfolio's charts, gathered as the projects come: the
// largest projects (and what the others sum to) and the least commented,
// kTopProjects of each however many projects the page has.
class PortfolioCharts {
  public:
    void Add(const PortfolioRow& project) {
        // A project that was not read has no lines, and a bar of 0 would place it among the small
        // ones. It is not counted among the others either.
        if (project.failed) return;
        ++projects_;
        BarRow row{.label = project.title,
                   .hint = project.title + " — " + project.path,
                   .key = std::to_string(project.index),
                   .link = "project-" + std::to_string(project.index)};
        row.values = {NumberBar(static_cast<double>(project.lines), Thousands(project.lines))};
        // Largest first; a row goes after those as large (project order).
        const auto at =
            std::upper_bound(largest_.begin(), largest_.end(), row,
                             [](const BarRow& a, const BarRow& b) { return a.Sum() > b.Sum(); });
        largest_.insert(at, row);
        // One row more than is shown is kept: with exactly 21 projects the last row can be that
        // project by name instead of "1 other project". Only a 22nd pushes a row's lines into
        // rest_.
        if (largest_.size() > kTopProjects + 1) {
            rest_ = SaturatingAdd(rest_, Lines(largest_.back()));
            largest_.pop_back();
        }
        // Below 500 counted lines a few comments would swing the ratio, so small projects stay out
        // of this chart.
        if (project.split_total >= kCommentShareFloor) {
            const double ratio =
                static_cast<double>(project.comments) / static_cast<double>(project.split_total);
            // The row now carries the ratio instead of the lines; this is why the lines chart got
            // its copy before. The bar takes the raw ratio, and the label the percentage.
            row.values = {NumberBar(ratio, Percent(project.comments, project.split_total))};
            const auto place =
                std::upper_bound(least_.begin(), least_.end(), ratio,
                                 [](double r, const Ratio& entry) { return r < entry.ratio; });
            // A place at or behind the twentieth means twenty projects are no better commented, so
            // the row is not stored at all. Equal ratios keep project order, as upper_bound goes
            // past them.
            if (place - least_.begin() < static_cast<std::ptrdiff_t>(kTopProjects)) {
                least_.insert(place, {ratio, std::move(row)});
                if (least_.size() > kTopProjects) least_.pop_back();
            }
        }
    }

    // The largest projects; beyond kTopProjects + 1, the first kTopProjects
    // and a row of the others' sum.
    std::vector<BarRow> Largest() const {
        if (projects_ <= kTopProjects + 1) return largest_;
        std::vector<BarRow> rows(largest_.begin(), largest_.begin() + kTopProjects);
        // With 25 projects read, four were pushed into rest_ and the 21st is still held; together
        // they are the 5 that projects_ - kTopProjects gives.
        const std::int64_t rest = SaturatingAdd(rest_, Lines(largest_[kTopProjects]));
        const auto others = static_cast<std::int64_t>(projects_ - kTopProjects);
        BarRow row{.label = Plural(others, "other project", "other projects"), .key = "others"};
        row.values = {NumberBar(static_cast<double>(rest), Thousands(rest))};
        rows.push_back(row);
        return rows;
    }
    std::vector<BarRow> LeastCommented() const {
        std::vector<BarRow> rows;
        for (const Ratio& entry : least_) rows.push_back(entry.row);
        return rows;
    }

  private:
    struct Ratio {
        double ratio;
        BarRow row;
    };
    static std::int64_t Lines(const BarRow& row) {
        // Safe to index because Add gives each row of largest_ exactly one value, the number of
        // lines.
        return static_cast<std::int64_t>(row.values[0].value);
    }

    std::size_t projects_ = 0;     // read (not failed)
    std::vector<BarRow> largest_;  // at most kTopProjects + 1, largest first
    std::int64_t rest_ = 0;        // the lines of the rows pushed out of it
    std::vector<Ratio> least_;     // at most kTopProjects, least commented first
};

void WritePortfolioCharts(Page& page, const PortfolioCharts& charts) {
    // Titles of projects get ten percent more room than member labels. The plot still ends at 41 +
    // 44 = 85 percent, so the numbers keep their 15.
    const Layout wide_labels{.label_width = 40, .plot_x = 41, .plot_width = 44};
    BarChart largest{.id = "largest",
                     .title = "Lines per project",
                     .subtitle = "the 20 largest, the others summed",
                     .series = {{"Lines", "s0"}},
                     .rows = charts.Largest(),
                     .what = "projects",
                     .layout = wide_labels};
    // The subtitles and the note below spell out the 20 and the 500, so a change of kTopProjects
    // or kCommentShareFloor has to be made here as well.
    BarChart least{.id = "least-commented",
                   .title = "Least commented",
                   .subtitle = "comment lines per line, projects of 500 lines or more",
                   .series = {{"Comments", "s3"}},
                   .rows = charts.LeastCommented(),
                   .what = "projects",
                   .layout = wide_labels};
    page.Raw("<section class=\"portfolio-charts\" id=\"charts\"><div class=\"charts\">");
    WriteBarChart(page, largest);
    // Writes the figure by hand to say why it is empty; WriteBarChart would only say that there is
    // nothing to draw.
    if (least.rows.empty()) {
        page.Raw("<figure class=\"panel chart\" data-chart=\"least-commented\">");
        WriteChartHead(page, least.title, least.subtitle, {});
        page.Raw("<p class=\"empty\">No project has 500 lines or more.</p></figure>");
    } else {
        WriteBarChart(page, least);
    }
    page.Raw("</div></section>\n");
}

// The run's totals: members as entries, files once each, problems by what
// failed.
void WriteTotals(Page& page, const ReportTotals& totals) {
    // Bad marks a count that is an error when above 0, so a run without problems shows a plain 0.
    auto item = [&](std::string_view key, std::int64_t count, std::string_view one,
                    std::string_view many, std::string_view tip = {}, bool bad = false) {
        page.Raw("<li data-total=\"").Raw(key).Raw("\"");
        if (!tip.empty()) page.Raw(" title=\"").Esc(tip).Raw("\"");
        page.Raw("><b")
            .Raw(bad && count > 0 ? " class=\"err\"" : "")
            .Raw(">")
            .Raw(Thousands(count));
        page.Raw("</b> ").Raw(count == 1 ? one : many).Raw("</li>");
    };
    const auto& p = totals.problems;
    item("projects", static_cast<std::int64_t>(totals.projects), "project", "projects");
    item("members", static_cast<std::int64_t>(totals.members), "member", "members",
         "member entries: a file two projects list counts twice");
    item("distinct_files", static_cast<std::int64_t>(totals.distinct_files), "file", "files",
         "distinct files, " + Thousands(static_cast<std::int64_t>(totals.shared_files)) +
             " of them listed more than once");
    item("lines", totals.lines, "line", "lines", "each distinct file's lines once");
    // The tooltip splits the total by what failed, from the same counts that make it up.
    item("problems", static_cast<std::int64_t>(p.Total()), "problem", "problems",
         Plural(static_cast<std::int64_t>(p.projects), "project", "projects") + ", " +
             Plural(static_cast<std::int64_t>(p.lists), "list", "lists") + ", " +
             Plural(static_cast<std::int64_t>(p.settings), "setting", "settings") + ", " +
             Plural(static_cast<std::int64_t>(p.members), "member", "members") + " failed",
         true);
    if (totals.unlisted_files > 0)
        item("unlisted_files", static_cast<std::int64_t>(totals.unlisted_files),
             "file in no project", "files in no project");
    // Closes the list that Front opens right before the call.
    page.Raw("</ul>");
}

// ---- The document ---------------------------------------------------------

std::string ContentSecurityPolicy() {
    // The browser applies the style sheet and runs the script only if their hashes match, so Front
    // and Back must write both assets byte for byte with nothing added inside their elements. A
    // style attribute in the markup would be ignored under this policy; colours and sizes come
    // from classes and SVG attributes.
    return "default-src 'none'; style-src 'sha256-" + std::string(page_assets::kStyleHash) +
           "'; script-src 'sha256-" + std::string(page_assets::kScriptHash) +
           "'; img-src data:; base-uri 'none'; form-action 'none'";
}

}  // namespace

std::string MadeAt(const char* source_date_epoch) {
    // The current time is the fallback. A valid SOURCE_DATE_EPOCH replaces it, so two runs over
    // the same input can give the same page.
    std::time_t when = std::time(nullptr);
    if (source_date_epoch != nullptr && *source_date_epoch != '\0') {
        char* end = nullptr;
        // strtoll reports overflow only through errno, which it leaves alone on success, so an
        // older value has to be cleared first.
        errno = 0;
        const long long seconds = std::strtoll(source_date_epoch, &end, 10);
        // The whole text must be a number of seconds from 0 up: "12x" stops before its end and
        // "-5" is negative, so both leave the current time.
        if (errno == 0 && end != nullptr && *end == '\0' && seconds >= 0)
            when = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    // Uses the reentrant form with its own buffer. An empty string comes back when the time cannot
    // be expressed as a date.
    if (gmtime_r(&when, &utc) == nullptr) return "";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

namespace {

// A project's share of the page's leading tables and charts: its rows drawn
// already, and what the charts and the most complex procedures take of it.
struct PageShare final : ProjectShare {
    // Lengths alone are enough, as the rows lie one after another in member_rows; Add turns them
    // into offsets in the page's buffer.
    struct MemberRow {
        std::uint32_t length;  // of its row in member_rows
        std::int32_t lines;    // -1 when they could not be counted
    };

    PortfolioRow project;
    std::string path;  // the project's, for the most complex procedures
    std::string portfolio_row;
    std::string problem_rows;
    std::size_t problems = 0;
    std::string member_rows;  // in project order
    std::vector<MemberRow> members;
    std::vector<ComplexProcedure> most_complex;  // its first ones (MostComplexOf)
    std::size_t procedures = 0;

    // Counts capacities, not sizes, because that is the memory really held. The project names of
    // the procedures are not counted, as they stay empty until the share is added to the page.
    std::size_t HeldBytes() const override {
        std::size_t bytes = sizeof(*this) + project.title.capacity() + project.path.capacity() +
                            project.type.capacity() + project.version.capacity() + path.capacity() +
                            portfolio_row.capacity() + problem_rows.capacity() +
                            member_rows.capacity() + members.capacity() * sizeof(MemberRow) +
                            most_complex.capacity() * sizeof(ComplexProcedure);
        for (const ComplexProcedure& entry : most_complex)
            bytes += entry.procedure.name.capacity() + entry.member.capacity();
        return bytes;
    }
};

}  // namespace

DrawnProject DrawProject(const ProjectReport& report, int index, bool many) {
    // Works on the report and its own objects only and does not touch the page, so projects can be
    // drawn apart from each other and added in order later. All rows for the leading tables are
    // finished here, and the report is not needed afterwards.
    auto share = std::make_unique<PageShare>();
    ProjectView view = ViewProject(report, index);
    const std::vector<ProblemRow> problems = ProblemRows(view);
    // Has to come before SummaryOf and the section, which both show the number.
    view.problems = static_cast<std::int64_t>(problems.size());
    share->project = SummaryOf(view);
    share->path = report.path;
    Page rows;
    WritePortfolioRow(rows, share->project);
    share->portfolio_row = rows.Take();
    // Take has emptied the page, so the same one serves for the problem rows and then for the
    // member rows.
    for (const ProblemRow& problem : problems) WriteProblemRow(rows, problem, share->project.title);
    share->problem_rows = rows.Take();
    share->problems = problems.size();
    share->members.reserve(view.members.size());
    for (const Member& member : view.members) {
        const auto* lines = CountOf(member.Metric(kLinesColumn));
        const auto* comments = CountOf(member.Metric(kCommentsColumn));
        const MemberSummary summary{
            .name = Kept(member.data->name),
            .kind = member.kind,
            .project = index,
            .failed = MemberError(member.data->metrics) != nullptr,
            .lines = lines ? std::optional<std::int32_t>(*lines) : std::nullopt,
            .comments = comments ? std::optional<std::int32_t>(*comments) : std::nullopt};
        // The difference in size before and after gives the row's length in bytes, escapes
        // included. WriteMembersTable cuts the rows apart by it, so nothing may be written between
        // two rows.
        const std::size_t before = rows.Size();
        WriteMemberRow(rows, summary, share->project.title);
        share->members.push_back(
            {static_cast<std::uint32_t>(rows.Size() - before), summary.lines.value_or(-1)});
    }
    share->member_rows = rows.Take();
    // Share->procedures is set through the reference to the number of all procedures, not just of
    // those returned.
    share->most_complex = MostComplexOf(report, share->procedures);
    Page page;
    // About what a section of small members takes, so it seldom grows.
    page.Reserve(4096 + 2048 * view.members.size());
    page.Raw("\n");
    WriteProjectSection(page, view, many);
    // The section and the share part ways here: the page takes the share at once, while the caller
    // keeps the section until the front is written.
    return {page.Take(), std::move(share)};
}

// What the page keeps of the projects whose sections are drawn: the rows
// of its leading tables drawn already (set aside in temporary files when
// long), the members' sort keys and the charts' few rows.
struct HtmlReportPage::State {
    PageFacts facts;
    std::size_t projects = 0;
    std::string first_title;  // the page's title when it has one project
    SpillBuffer portfolio;
    SpillBuffer members;  // in project order
    // One entry per row in members, whose offsets count from the start of that buffer.
    std::vector<MemberRowKey> member_keys;
    SpillBuffer problems;
    std::size_t problem_count = 0;
    PortfolioCharts charts;
    std::vector<ComplexProcedure> most_complex;  // the page's first ones so far
    std::size_t procedures = 0;                  // of every project so far
};

HtmlReportPage::HtmlReportPage(PageFacts facts) : state_(std::make_unique<State>()) {
    state_->facts = std::move(facts);
}
// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
HtmlReportPage::~HtmlReportPage() = default;

std::size_t HtmlReportPage::Projects() const {
    return state_->projects;
}

// Takes the projects in page order: the tables, the ties in the charts and the ranking of
// procedures all follow the order of the calls. The share's procedures are moved from, so a share
// can be added only once.
void HtmlReportPage::Add(ProjectShare& drawn) {
    State& state = *state_;
    // The cast is not checked at run time: the share must be one that DrawProject made.
    auto& share = static_cast<PageShare&>(drawn);
    if (++state.projects == 1) state.first_title = share.project.title;
    state.charts.Add(share.project);
    state.portfolio.Append(share.portfolio_row);
    state.problems.Append(share.problem_rows);
    state.problem_count += share.problems;
    // Must be read before the rows are appended, as it is where they will start. If 1000 bytes are
    // there already and the rows are 200 and 180 long, their offsets are 1000 and 1200.
    std::uint64_t offset = state.members.size();
    for (const PageShare::MemberRow& member : share.members) {
        state.member_keys.push_back({offset, member.length, member.lines});
        offset += member.length;
    }
    state.members.Append(share.member_rows);
    state.procedures += share.procedures;
    AddMostComplex(share.most_complex, share.path, state.most_complex);
}

std::string HtmlReportPage::Section(const ProjectReport& report, bool many) {
    // The index is one more than the projects so far, because Add raises the count only
    // afterwards.
    DrawnProject drawn = DrawProject(report, static_cast<int>(state_->projects + 1), many);
    Add(*drawn.share);
    return std::move(drawn.section);
}

// Call it after the last Add, since the tables cover all projects. Though const, it sorts the
// member keys and reads the spill buffers behind the state pointer. With a sink most of the text
// is handed over on the way, and the return value is only the remainder, to be written right after
// it.
std::string HtmlReportPage::Front(const ReportTotals& totals,
                                  const std::vector<UnlistedFile>& unlisted,
                                  const std::function<void(std::string_view)>* sink) const {
    const PageFacts& facts = state_->facts;
    Page page(sink);
    page.Raw(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"")
        .Raw(ContentSecurityPolicy())
        .Raw(
            "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"generator\" content=\"larkspan")
        .Esc(facts.version.empty() ? std::string() : " " + std::string(facts.version))
        .Raw("\">\n<title>");
    // A page of one project carries that project's title; with more the title would favour the
    // first.
    if (state_->projects == 1) page.Esc(state_->first_title).Raw(" — ");
    page.Raw("Larkspan report</title>\n<style>")
        .Raw(page_assets::kStyle)
        .Raw(
            "</style>\n</head>\n<body>\n"
            "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\"><defs>"
            "<linearGradient id=\"label-fade\"><stop offset=\"0\" stop-color=\"#fff\" "
            "stop-opacity=\"0\"/><stop offset=\"0.75\" stop-color=\"#fff\"/></linearGradient>"
            "</defs></svg>\n<div class=\"page\">\n<header class=\"top\"><div>"
            "<div class=\"brand\">Larkspan</div><h1>Project report</h1></div>"
            "<ul class=\"summary\">");
    WriteTotals(page, totals);
    page.Raw("<dl class=\"made\"><div><dt>Made</dt><dd><time datetime=\"").Esc(facts.made_at);
    page.Raw("\">")
        .Esc(facts.made_at)
        .Raw("</time></dd></div><div><dt>By</dt><dd class=\"made-by\">");
    page.Raw("larkspan ").Esc(facts.version).Raw("</dd></div><div class=\"inputs\"><dt>");
    page.Raw(facts.inputs.size() == 1 ? "Input" : "Inputs").Raw("</dt>");
    constexpr std::size_t kInputsShown = 20;
    // Twenty inputs are listed by name and the rest as a number, so 23 inputs end with "and 3
    // others".
    for (std::size_t i = 0; i < facts.inputs.size() && i < kInputsShown; ++i)
        page.Raw("<dd class=\"input\" title=\"")
            .Esc(facts.inputs[i])
            .Raw("\">")
            .Esc(facts.inputs[i])
            .Raw("</dd>");
    if (facts.inputs.size() > kInputsShown)
        page.Raw("<dd class=\"input\">and ")
            .Raw(Plural(static_cast<std::int64_t>(facts.inputs.size() - kInputsShown), "other",
                        "others"))
            .Raw("</dd>");
    if (facts.inputs.empty()) page.Raw("<dd class=\"na\">—</dd>");
    page.Raw("</div></dl></header>\n");
    page.Raw(
        "<nav class=\"jump\"><a href=\"#portfolio\">Portfolio</a><a href=\"#members\">Members</a>"
        "<a href=\"#problems\">Problems</a>");
    if (!unlisted.empty()) page.Raw("<a href=\"#unlisted\">Files in no project</a>");
    // Same condition as for the charts below: one project has nothing to be compared with, and the
    // link would lead nowhere.
    if (state_->projects > 1) page.Raw("<a href=\"#charts\">Charts</a>");
    page.Raw("<a href=\"#projects\">Projects</a></nav>\n");
    State& state = *state_;
    if (state.projects == 0) {
        page.Raw("<p class=\"empty\">The report holds no projects.</p>");
        WriteUnlistedTable(page, unlisted);
    } else {
        // The member rows pass through the page in sorted order, while the rows of the portfolio
        // and the problems are copied as stored.
        WritePortfolioTable(page, state.projects, state.portfolio);
        WriteMembersTable(page, state.member_keys, state.members);
        WriteProblemsTable(page, state.problem_count, state.problems);
        WriteUnlistedTable(page, unlisted);
        if (state.projects > 1) WritePortfolioCharts(page, state.charts);
        WriteMostComplex(page, state_->most_complex, state_->procedures);
    }
    // Left open: the sections follow directly, and Back begins by closing it.
    page.Raw("<div class=\"projects\" id=\"projects\">");
    return page.Take();
}

std::string HtmlReportPage::Back() const {
    // Closes, in order, the list of sections and the page element that Front opened. The script
    // comes last, so the tables it works on are already in the document.
    Page page;
    page.Raw("\n</div>\n<footer class=\"foot\">Made by larkspan");
    if (!state_->facts.version.empty()) page.Raw(" ").Esc(state_->facts.version);
    page.Raw(
            ". Errors are shown where they happened; totals and ratios leave them out.</footer>\n"
            "</div>\n<script>")
        .Raw(page_assets::kScript)
        .Raw("</script>\n</body>\n</html>\n");
    return page.Take();
}

std::string RenderHtmlReport(const std::vector<ProjectReport>& reports, const ReportTotals& totals,
                             std::string_view version) {
    PageFacts facts{.inputs = {},
                    .version = std::string(version),
                    .made_at = MadeAt(std::getenv("SOURCE_DATE_EPOCH"))};
    // The paths of the reports stand in for the inputs, which this function is not given.
    for (const ProjectReport& report : reports) facts.inputs.push_back(report.path);
    HtmlReportPage page(std::move(facts));
    std::string sections;
    for (const ProjectReport& report : reports)
        sections += page.Section(report, reports.size() > kOpenSections);
    // The sections were drawn in the loop above, so the page knows all projects by the time Front
    // is called. No sink is passed here, so Front returns its whole text and the page is built in
    // memory.
    return page.Front(totals) + sections + page.Back();
}

}  // namespace larkspan::cli

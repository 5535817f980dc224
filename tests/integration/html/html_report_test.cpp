// The HTML page of the report: escaping, the values it shows (version parts,
// ratios, table cells, totals), the bars of its charts, the errors in place
// and its labels, on the reports of fixture projects (the hostile project
// beside this file, the shared fixtures, the example, the directory tree).
#include "cli/html_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "analysis/metric_table.h"
#include "cli/report_model.h"
#include "project/setting_table.h"
#include "support/sha256.h"

namespace larkspan::cli {
namespace {

using detail::EscapeHtml;

const std::string kRoot = LARKSPAN_SOURCE_ROOT;
const std::string kHostile = kRoot + "/tests/integration/html/hostile_project/Hostile.vbp";
const std::string kNormal = kRoot + "/tests/fixtures/normal/Normal.vbp";
const std::string kEdge = kRoot + "/tests/fixtures/edge/Edge.vbp";
const std::string kExample = kRoot + "/examples/Inventory.vbp";
const std::string kAlpha = kRoot + "/tests/integration/fixtures/tree/Alpha.vbp";
const std::string kMissing = kRoot + "/tests/integration/html/no_such_project/Missing.vbp";

// The page of the projects, with the totals the report runner would give.
std::string Page(const std::vector<std::string>& paths) {
    std::vector<ProjectReport> reports;
    ReportSummary summary;
    for (const std::string& path : paths) {
        reports.push_back(AnalyseProject(path));
        summary.Add(TallyProject(reports.back()));
    }
    return RenderHtmlReport(reports, summary.Totals(), "1.2.3");
}

std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// The text from the first `start` after `from` up to the next `end`.
std::string Between(const std::string& text, const std::string& start, const std::string& end,
                    std::size_t from = 0) {
    const auto begin = text.find(start, from);
    if (begin == std::string::npos) return "";
    const auto stop = text.find(end, begin + start.size());
    return text.substr(begin + start.size(),
                       stop == std::string::npos ? std::string::npos : stop - begin - start.size());
}

std::string Section(const std::string& page, int project) {
    const std::string id = "<section class=\"project\" id=\"project-" + std::to_string(project);
    const auto begin = page.find(id);
    if (begin == std::string::npos) return "";
    return page.substr(begin, page.find("</section>", begin) - begin);
}

std::string Chart(const std::string& page, int project, const std::string& chart) {
    return Between(Section(page, project), "data-chart=\"" + chart + "\"", "</figure>");
}

std::string Card(const std::string& page, int project) {
    return Between(page, "data-project=\"" + std::to_string(project) + "\"><header class=\"card",
                   "</article>");
}

std::string Table(const std::string& page, int project, const std::string& kind) {
    return Between(Section(page, project), "data-kind=\"" + kind + "\"><thead>", "</table>");
}

std::string Row(const std::string& table, const std::string& key) {
    return Between(table, "<tr data-key=\"" + key + "\">", "</tr>");
}

// A cell of a table row: its opening tag and its contents.
struct Cell {
    std::string tag;
    std::string text;
};

// The cells of a table row (th and td), in order.
std::vector<Cell> Cells(const std::string& row) {
    std::vector<Cell> cells;
    for (std::size_t at = row.find('<'); at != std::string::npos; at = row.find('<', at + 1)) {
        const std::string name = row.substr(at + 1, 3);
        if (name != "td>" && name != "td " && name != "th>" && name != "th ") continue;
        const auto open_end = row.find('>', at);
        const std::string close = "</" + name.substr(0, 2) + ">";
        cells.push_back({row.substr(at, open_end + 1 - at),
                         row.substr(open_end + 1, row.find(close, open_end) - open_end - 1)});
    }
    return cells;
}

// The column of a member table of the kind: Key, Name, then the kind's
// metrics in the metric table's order.
std::size_t ColumnOf(MemberKind kind, const std::string& metric) {
    if (metric == "key") return 0;
    if (metric == "name") return 1;
    std::size_t column = 2;
    for (const auto& info : analysis::kMetricInfo) {
        if (!info.Has(kind)) continue;
        if (info.key == metric) return column;
        ++column;
    }
    return std::string::npos;
}

// The cell of a metric in a member table row, e.g. "412" or "error 6: Overflow".
Cell MetricCellOf(const std::string& row, MemberKind kind, const std::string& metric) {
    const std::vector<Cell> cells = Cells(row);
    const std::size_t column = ColumnOf(kind, metric);
    if (column >= cells.size()) return {"", "<no cell>"};
    return cells[column];
}

std::string CellText(const std::string& row, MemberKind kind, const std::string& metric) {
    return MetricCellOf(row, kind, metric).text;
}

std::vector<std::string> BarValues(const std::string& chart) {
    std::vector<std::string> shown;
    for (auto at = chart.find("class=\"bar-value\""); at != std::string::npos;
         at = chart.find("class=\"bar-value\"", at + 1)) {
        shown.push_back(Between(chart, ">", "</text>", at));
    }
    return shown;
}

TEST(HtmlEscape, EscapesMarkupAndRepairsBadText) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\"'", "&quot;&#39;"},
        {"Café Übersicht 日本語", "Café Übersicht 日本語"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {std::string("nul\0x", 5), "nul" + fffd + "x"},
        {"\x1b[0m\x7f", fffd + "[0m" + fffd},
        {"Caf\xe9", "Caf" + fffd},                        // Windows-1252, not UTF-8
        {"\xC0\xAF", fffd + fffd},                        // overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
        {"\xE2\x82", fffd + fffd},                        // cut short at the end
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\xF0\x9F\x93\x8A", "\xF0\x9F\x93\x8A"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.in), c.out) << c.in;
}

// The test's own digest, checked against known values before it checks the
// hashes the build wrote into the page.
TEST(HtmlPage, TestDigestMatchesKnownValues) {
    struct Case {
        std::string in;
        std::string base64;
    };
    const std::vector<Case> cases = {
        {"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
        {std::string(1000, 'a'), "Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM="},
    };
    for (const Case& c : cases) EXPECT_EQ(testing::Sha256Base64(c.in), c.base64) << c.in.size();
}

TEST(HtmlPage, HostileTextShowsAsTextAndOnlyThePageScriptRuns) {
    const std::string page = Page({kHostile});
    const std::vector<std::string> hostile = {
        "</script><script>window.__pwned=1</script>",
        "<img src=x onerror=\"window.__pwned=1\">.OCX",
        "<img src=x onerror=window.__pwned=1>",
        "Tom & Jerry's \"Runtime\" &amp; &lt;b&gt;.dll",
    };
    for (const std::string& text : hostile) {
        EXPECT_EQ(Count(page, text), 0u) << "raw: " << text;
        EXPECT_GT(Count(page, EscapeHtml(text)), 0u) << "escaped: " << text;
    }
    EXPECT_EQ(Count(page, "<script"), 1u);
    EXPECT_EQ(Count(page, "<style"), 1u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_NE(page.find("<title>" + EscapeHtml("</script><script>window.__pwned=1</script>") +
                        " — Larkspan report</title>"),
              std::string::npos);
}

TEST(HtmlPage, PolicyPinsTheEmbeddedStyleAndScriptAndLoadsNothing) {
    const std::string page = Page({kExample});
    const std::string policy =
        Between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    const std::string script = Between(page, "<script>", "</script>");
    const std::string style = Between(page, "<style>", "</style>");
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(style.empty());
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'sha256-" + testing::Sha256Base64(script) + "'"),
              std::string::npos)
        << policy;
    EXPECT_NE(policy.find("style-src 'sha256-" + testing::Sha256Base64(style) + "'"),
              std::string::npos)
        << policy;
    for (const char* outside : {"http:", "https:", "//", "src=", "@import"}) {
        EXPECT_EQ(Count(page.substr(page.find("</head>")), outside), 0u) << outside;
        EXPECT_EQ(Count(style, outside), 0u) << outside;
    }
    EXPECT_EQ(Count(page, "url("), Count(page, "url(#"));  // in-page references only
    EXPECT_EQ(Count(page, " style=\""), 0u);  // the policy would block inline style attributes
}

TEST(HtmlPage, VersionPartsShowDashForMinusOneAndErrorsInPlace) {
    struct Case {
        std::string project;
        std::string shown;
        std::string note;  // the note under the numbers, or ""
    };
    const std::vector<Case> cases = {
        {kExample, "2.4.17", ""},
        {kNormal, "1.0.3", ""},
        {kEdge, "—.—.—", ""},
        {kAlpha, "2.5.<span class=\"err\">?</span>", "Revision version: error 13: Type mismatch"},
    };
    for (const Case& c : cases) {
        const std::string card = Card(Page({c.project}), 1);
        EXPECT_EQ(Between(card, "<dd class=\"version\">", "</dd>"), c.shown) << c.project;
        EXPECT_EQ(Between(card, "<li class=\"card-note\">", "</li>"), c.note) << c.project;
    }
}

TEST(HtmlPage, CardsShowCountsLinesAndRatiosOverCompleteMembers) {
    const std::string page = Page({kHostile, kMissing});
    const std::string card = Card(page, 1);
    // Lines: 6 + 3 (forms) + 4 (class) + 5 (user control); the missing form
    // and the module cut short inside its header add nothing. Comments 2,
    // blanks 1 of those 18.
    EXPECT_EQ(Between(card, "<dd class=\"total-lines\">", "</dd>"), "18");
    EXPECT_EQ(Between(card, "<dd class=\"comment-ratio\">", "</dd>"), "11.1%");
    EXPECT_EQ(Between(card, "<dd class=\"blank-ratio\">", "</dd>"), "5.6%");
    EXPECT_EQ(Between(card, "data-kind=\"forms\"><span class=\"count\">", "</span>"), "3");
    EXPECT_NE(card.find("<span class=\"badge\">Standard Exe</span>"), std::string::npos);
    // What failed, each once (as the portfolio and the header count): the
    // missing form and the module cut short.
    EXPECT_NE(card.find("<span class=\"status bad\">2 problems</span>"), std::string::npos) << card;

    const std::string failed = Card(page, 2);
    EXPECT_NE(failed.find("<p class=\"card-error\">error 53: File not found</p>"),
              std::string::npos);
    EXPECT_NE(failed.find("Missing.vbp"), std::string::npos);
    EXPECT_NE(page.find("<article class=\"card card-failed\" data-project=\"2\""),
              std::string::npos);
    EXPECT_NE(Card(Page({kNormal}), 1).find("No problems"), std::string::npos);
}

TEST(HtmlPage, LinesChartHasOneBarPerNumberLargestFirstAndMarksErrors) {
    const std::string chart = Chart(Page({kHostile}), 1, "lines");
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(Count(chart, "<rect class=\"bar "), 4u);
    EXPECT_EQ(BarValues(chart), (std::vector<std::string>{"6", "5", "4", "3"}));
    // The missing form and the module cut short: an error label each.
    EXPECT_EQ(Count(chart, "class=\"bar-error\""), 2u);
    EXPECT_EQ(Count(chart, "label label-error"), 2u);
    const std::string missing = Between(chart, "data-key=\"forms:E2\">", "</g>");
    EXPECT_EQ(Count(missing, "<rect class=\"bar"), 0u);
    EXPECT_NE(missing.find("error 53: File not found</text>"), std::string::npos);
    // The declared name failed too: the label is the member's name.
    EXPECT_NE(missing.find("⚠ " + EscapeHtml("forms\\</script>")), std::string::npos);
}

TEST(HtmlPage, FormChartDrawsControlsAndMenusWithErrorsInPlace) {
    const std::string chart = Chart(Page({kHostile}), 1, "controls");
    EXPECT_EQ(Count(chart, "<rect class=\"bar s0\""), 2u);  // controls of E1 and E3
    EXPECT_EQ(Count(chart, "<rect class=\"bar s2\""), 2u);  // menus of E1 and E3
    // Side by side: a column of its own for each, headed by its name.
    const std::string e1 = Between(chart, "data-key=\"forms:E1\">", "</g>");
    EXPECT_EQ(Count(e1, "<svg class=\"plot\""), 2u) << e1;
    EXPECT_NE(Between(e1, "<svg class=\"plot\" x=\"", "\""),
              Between(e1, "<svg class=\"plot\" x=\"", "\"", e1.rfind("<svg class=\"plot\"")));
    EXPECT_NE(chart.find("<text class=\"col-head\""), std::string::npos);
    // The missing form: both series failed alike, said once.
    const std::string gone = Between(chart, "data-key=\"forms:E2\">", "</g>");
    EXPECT_EQ(Count(gone, "class=\"bar-error\""), 1u);
    EXPECT_NE(gone.find(">error 53: File not found</text>"), std::string::npos);
    // No forms, no form chart.
    EXPECT_EQ(
        Chart(Page({kRoot + "/tests/integration/fixtures/tree/nested/Beta.vbp"}), 1, "controls"),
        "");
}

TEST(HtmlPage, MemberTablesHoldTheReportValuesInTheKindsColumns) {
    using enum MemberKind;
    const std::string normal = Page({kNormal});
    const std::string main_form = Row(Table(normal, 1, "forms"), "E1");
    EXPECT_EQ(CellText(main_form, kForm, "key"), "E1");
    EXPECT_EQ(CellText(main_form, kForm, "name"), "Forms\\frmMain.frm");
    EXPECT_EQ(CellText(main_form, kForm, "declared_name"), "frmMain");
    EXPECT_EQ(CellText(main_form, kForm, "components"), "MSCOMCTL.OCX, COMDLG32.OCX");
    EXPECT_EQ(MetricCellOf(main_form, kForm, "components").tag, "<td class=\"wrap\">");
    EXPECT_EQ(MetricCellOf(main_form, kForm, "declared_name").tag, "<td class=\"text\">");
    const Cell none = MetricCellOf(Row(Table(normal, 1, "forms"), "E2"), kForm, "components");
    EXPECT_EQ(none.text, "—");
    EXPECT_EQ(none.tag, "<td class=\"wrap na\">");  // no sort key: absent values stay last
    // Columns follow the kind: the headings are Key, Name and the kind's
    // metrics in table order (modules have no Types, Events or properties).
    for (const auto& [kind, key] : {std::pair{kForm, "forms"}, std::pair{kModule, "modules"}}) {
        std::vector<std::string> want = {"Key", "Name"};
        for (const auto& metric : analysis::kMetricInfo)
            if (metric.Has(kind)) want.push_back(EscapeHtml(metric.heading));
        std::vector<std::string> heads;
        for (const Cell& cell : Cells(Between(Table(normal, 1, key), "<tr>", "</tr>")))
            heads.push_back(cell.text);
        EXPECT_EQ(heads, want) << key;
    }

    const std::string hostile = Page({kHostile});
    // Every metric of the missing form failed alike: one cell across.
    const std::string gone = Row(Table(hostile, 1, "forms"), "E2");
    ASSERT_EQ(Cells(gone).size(), 3u);
    EXPECT_EQ(Cells(gone)[2].text, "error 53: File not found");
    EXPECT_NE(Cells(gone)[2].tag.find("class=\"cell-error row-error\""), std::string::npos);
    const std::string module = Row(Table(hostile, 1, "modules"), "E1");
    EXPECT_EQ(CellText(module, kModule, "comment_lines"), "error 62: Input past end of file");
    // Errors have no sort key (they stay last); numbers are the cell's text.
    EXPECT_EQ(MetricCellOf(module, kModule, "total_lines").tag, "<td class=\"cell-error\">");
    EXPECT_EQ(MetricCellOf(module, kModule, "public_procedures").tag, "<td>");
    EXPECT_EQ(CellText(module, kModule, "public_procedures"), "0");
}

TEST(HtmlPage, TotalsRowSumsNumbersAndCountsProblems) {
    const std::string forms = Table(Page({kHostile}), 1, "forms");
    const std::string totals = Between(forms, "<tfoot>", "</tfoot>");
    EXPECT_EQ(CellText(totals, MemberKind::kForm, "total_lines"), "9");
    EXPECT_EQ(CellText(totals, MemberKind::kForm, "controls"), "2");
    EXPECT_EQ(CellText(totals, MemberKind::kForm, "menus"), "1");
    // The missing form is one problem, however many of its metrics failed.
    EXPECT_EQ(CellText(totals, MemberKind::kForm, "name"),
              "3 forms, <span class=\"err\">1 problem</span>")
        << totals;
    EXPECT_EQ(Cells(totals)[0].text, "Total");
}

TEST(HtmlPage, SettingsAndListsShowValuesAbsenceAndErrors) {
    const std::string section = Section(Page({kAlpha}), 1);
    const auto setting = [&](const std::string& key) {
        for (const auto& row : project::kSettings)
            if (row.key == key)
                return Between(section, "<tr><th>" + EscapeHtml(row.label) + "</th>", "</tr>");
        return std::string("<no such setting>");
    };
    EXPECT_NE(setting("optimization_type").find("<td class=\"na\" title=\"not set\">—</td>"),
              std::string::npos);
    EXPECT_NE(setting("revision_version").find(">error 13: Type mismatch</td>"), std::string::npos);
    EXPECT_NE(setting("compilation_type").find(">0</td>"), std::string::npos);
    EXPECT_NE(setting("help_file").find(">—</td>"), std::string::npos);
    EXPECT_NE(Between(section, "data-list=\"references\">", "</div>").find("<li>stdole2.tlb</li>"),
              std::string::npos);
}

// Text and page say the same thing: every heading and setting label is the
// tables', the settings in the settings table's order.
TEST(HtmlPage, LabelsAreTheTablesLabels) {
    const std::string page = Page({kNormal});
    for (const auto& metric : analysis::kMetricInfo)
        EXPECT_NE(page.find(">" + EscapeHtml(metric.heading) + "</th>"), std::string::npos)
            << metric.key;
    std::vector<std::string> labels, want;
    for (const Cell& cell : Cells(Between(page, "<table class=\"settings\"", "</table>")))
        if (cell.tag == "<th>") labels.push_back(cell.text);
    for (const auto& row : project::kSettings) want.push_back(EscapeHtml(row.label));
    EXPECT_EQ(labels, want);
}

TEST(HtmlPage, SummaryShowsTheTotalsItIsGiven) {
    const std::vector<ProjectReport> reports = {AnalyseProject(kNormal)};
    ReportSummary run;
    run.Add(TallyProject(reports.front()));
    ReportTotals totals = run.Totals();
    ASSERT_EQ(totals.problems.Total(), 0u);
    totals.problems.members = 7;  // as a run with seven failed members
    totals.problems.settings = 1;
    totals.members = 1234;
    totals.distinct_files = 1200;
    totals.shared_files = 30;
    const std::string summary =
        Between(RenderHtmlReport(reports, totals, "1.2.3"), "<ul class=\"summary\">", "</ul>");
    EXPECT_NE(summary.find("title=\"0 projects, 0 lists, 1 setting, 7 members failed\"><b "
                           "class=\"err\">8</b> problems"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("<b>1,234</b> members"), std::string::npos) << summary;
    EXPECT_NE(summary.find("of them listed more than once\"><b>1,200</b> files"), std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("in no project"), std::string::npos);  // none unlisted
}

TEST(HtmlPage, PortfolioTableLeadsWithARowPerProjectAndChartsForSeveral) {
    const std::string two = Page({kExample, kNormal, kMissing});
    const std::string table = Between(two, "data-table=\"portfolio\"", "</table>");
    EXPECT_EQ(Count(table, "<tr data-project="), 3u);
    // Each row links to its project's section, which comes after the tables.
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(table.find("<a href=\"#project-" + std::to_string(n) + "\">"), std::string::npos);
    EXPECT_LT(two.find("data-table=\"portfolio\""), two.find("data-table=\"members\""));
    EXPECT_LT(two.find("data-table=\"members\""), two.find("id=\"project-1\""));
    const std::string inventory = Between(table, "<tr data-project=\"1\">", "</tr>");
    EXPECT_NE(inventory.find(">2.4.17</td>"), std::string::npos) << inventory;
    EXPECT_NE(Between(table, "<tr data-project=\"3\">", "</tr>").find("Not read"),
              std::string::npos);
    const std::string largest = Between(two, "data-chart=\"largest\"", "</figure>");
    EXPECT_LT(largest.find("Inventory"), largest.find("Normal"));

    const std::string one = Page({kNormal});
    EXPECT_EQ(one.find("data-chart=\"largest\""), std::string::npos);
    EXPECT_NE(one.find("data-table=\"portfolio\""), std::string::npos);
    EXPECT_NE(one.find("<title>Normal — Larkspan report</title>"), std::string::npos);
}

// Each thing that failed is one row, with the file that was looked for: the
// missing project, and the hostile project's missing form (every one of its
// metrics failed) and its module cut short (four of them).
TEST(HtmlPage, ProblemsAreListedOnceWithThePathLookedFor) {
    const std::string page = Page({kHostile, kNormal, kMissing});
    const std::string problems = Between(page, "data-table=\"problems\"", "</table>");
    EXPECT_EQ(Count(problems, "<tr data-project=\"1\">"), 2u) << problems;
    EXPECT_EQ(Count(problems, "<tr data-project=\"2\">"), 0u);
    EXPECT_EQ(Count(problems, "<tr data-project=\"3\">"), 1u);
    EXPECT_NE(problems.find(EscapeHtml(kRoot + "/tests/integration/html/hostile_project/forms/")),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find(">error 53: File not found</td>"), std::string::npos);
    EXPECT_NE(problems.find(EscapeHtml(kMissing)), std::string::npos);
    EXPECT_NE(Page({kNormal}).find("Nothing failed in any project."), std::string::npos);
}

// The members of every project, largest first; past the first 50 the rows
// wait behind "Show all".
TEST(HtmlPage, MembersTableShowsTheLargestFirstAndHidesTheRest) {
    const std::string page = Page({kExample, kNormal, kHostile});
    const std::string table = Between(page, "data-table=\"members\"", "</table>");
    std::vector<long> lines;
    for (auto at = table.find("<tr data-project="); at != std::string::npos;
         at = table.find("<tr data-project=", at + 1)) {
        // The fourth cell: the lines, or none for a member without a number.
        std::string cell = Between(table, ">", "</tr>", at);
        for (int skip = 0; skip < 4; ++skip) cell = cell.substr(cell.find("<td") + 3);
        cell = cell.substr(0, cell.find("</td>"));
        std::string text = cell.substr(cell.find('>') + 1);
        std::erase(text, ',');
        lines.push_back(text == "—" ? -1 : std::stol(text));
    }
    ASSERT_GT(lines.size(), 10u);
    EXPECT_TRUE(std::is_sorted(lines.rbegin(), lines.rend()));
    EXPECT_EQ(Count(table, " hidden>"), 0u);  // fewer than 50 members

    std::vector<std::string> many(12, kExample);
    const std::string big = Page(many);
    const std::string members = Between(big, "data-table=\"members\"", "</table>");
    const std::size_t rows = Count(members, "<tr data-project=");
    ASSERT_GT(rows, 50u);
    EXPECT_EQ(Count(members, " hidden>"), rows - 50);
    EXPECT_NE(big.find("data-show-all=\"members\">Show all " + std::to_string(rows) + "</button>"),
              std::string::npos);
    // More than ten projects: every section folded, without charts of its own.
    EXPECT_EQ(Count(big, "<details class=\"fold\">"), 12u);
    EXPECT_EQ(Count(big, "<figure class=\"panel chart\" data-chart=\"lines\""), 0u);
    EXPECT_EQ(Count(big, "data-chart=\"largest\""), 1u);
    EXPECT_EQ(Count(page, "<figure class=\"panel chart\" data-chart=\"lines\""), 3u);
    EXPECT_EQ(Count(page, "<details class=\"fold\" open>"), 3u);
}

TEST(HtmlPage, HeaderNamesInputsTimeAndVersion) {
    EXPECT_EQ(MadeAt("1766627826"), "2025-12-25T01:57:06Z");
    EXPECT_EQ(MadeAt("0"), "1970-01-01T00:00:00Z");
    for (const char* bad : {"soon", "12x", "-5"}) EXPECT_EQ(MadeAt(bad).size(), 20u) << bad;
    HtmlReportPage page(PageFacts{
        .inputs = {"legacy/<Inventory>.vbp"}, .version = "1.2.3", .made_at = MadeAt("1766627826")});
    page.Section(AnalyseProject(kNormal), false);
    const std::string front = page.Front(ReportTotals{});
    const std::string made = Between(front, "<dl class=\"made\">", "</dl>");
    EXPECT_NE(made.find("<time datetime=\"2025-12-25T01:57:06Z\">2025-12-25T01:57:06Z</time>"),
              std::string::npos)
        << made;
    EXPECT_NE(made.find("larkspan 1.2.3"), std::string::npos);
    EXPECT_NE(made.find(">legacy/&lt;Inventory&gt;.vbp</dd>"), std::string::npos) << made;
}

TEST(HtmlPage, EveryKindOfReportRendersAWholePage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {kMissing},
        {kEdge},
        {kRoot + "/tests/fixtures/nomembers/NoMembers.vbp"},
        {kRoot + "/tests/fixtures/paths/Paths.vbp", kHostile, kMissing}};
    for (const auto& paths : cases) {
        const std::string page = Page(paths);
        EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
        EXPECT_EQ(Count(page, "<article class=\"card"), paths.size());
    }
}

TEST(HtmlPage, MostComplexProceduresOfThePageFirstFiftyInReportOrder) {
    // Alpha's procedures (worked out from its files): complexity 1 each, so
    // member order decides: the form's, the class's two, the module's.
    const std::string page = Page({kAlpha, kNormal});
    // A table the page's script sorts; complexity a numeric column.
    EXPECT_NE(page.find("<table class=\"sortable\" data-table=\"procedures\">"), std::string::npos);
    const std::string table = Between(page, "data-table=\"procedures\">", "</table>");
    ASSERT_FALSE(table.empty());
    EXPECT_NE(table.find("<th class=\"num\" title=\"1 + the decisions"), std::string::npos);
    std::vector<std::string> rows;
    for (auto at = table.find("<tr>", table.find("<tbody>")); at != std::string::npos;
         at = table.find("<tr>", at + 1))
        rows.push_back(Between(table, "<tr>", "</tr>", at));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_LE(rows.size(), 50u);
    // The highest complexity first; ties by project, member and line.
    // The table's columns: complexity, nesting, lines, parameters, name,
    // kind, member, project, first line.
    const auto cell = [](const std::string& row, std::size_t column) {
        return Cells(row).at(column).text;
    };
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
    for (const std::string& row : rows) {
        const std::int64_t complexity = std::stoll(cell(row, 0));
        EXPECT_LE(complexity, last);
        last = complexity;
    }
    std::vector<std::string> alpha;
    for (const std::string& row : rows)
        if (cell(row, 7).ends_with("Alpha.vbp"))
            alpha.push_back(cell(row, 4) + " " + cell(row, 5) + " " + cell(row, 6) + " " +
                            cell(row, 8));
    EXPECT_EQ(alpha, (std::vector<std::string>{"cmdOk_Click sub forms\\frmMain.frm 19",
                                               "Value property_get classes\\cls,Comma.cls 10",
                                               "Value property_let classes\\cls,Comma.cls 14",
                                               "Twice function modules\\modUtil.bas 9"}));
}

TEST(HtmlPage, EachProjectShowsItsControlInventory) {
    const std::string section = Section(Page({kAlpha}), 1);
    const std::string inventory = Between(section, "data-list=\"control_types\">", "</div></div>");
    EXPECT_NE(inventory.find("Control inventory <span class=\"count-pill\">2</span>"),
              std::string::npos)
        << inventory;
    EXPECT_NE(inventory.find("<li data-type=\"VB.CommandButton\">VB.CommandButton <span "
                             "class=\"count\">1</span></li><li data-type=\"VB.Menu\">VB.Menu "
                             "<span class=\"count\">1</span></li>"),
              std::string::npos)
        << inventory;
}

}  // namespace
}  // namespace larkspan::cli
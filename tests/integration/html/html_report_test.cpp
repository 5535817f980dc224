// The HTML page of the report: escaping, the values it shows (version parts,
// ratios, table cells, totals), the bars of its charts and the errors in
// place, on the two JSON fixtures beside this file and on small reports.
#include "cli/html_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using larkspan::cli::RenderHtmlReport;
using larkspan::cli::detail::EscapeHtml;
using larkspan::cli::detail::Sha256Base64;
using nlohmann::json;

json LoadFixture(const std::string& name) {
    std::ifstream in(std::string(LARKSPAN_HTML_FIXTURES) + "/" + name);
    EXPECT_TRUE(in) << name;
    return json::parse(in);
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

// The text of the cell of metric in a table row, e.g. "412" or "error 6: Overflow".
std::string CellText(const std::string& row, const std::string& metric) {
    const auto at = row.find("data-metric=\"" + metric + "\"");
    if (at == std::string::npos) return "<no cell>";
    return Between(row, ">", "</td>", at);
}

json OneProject(json project) {
    return json{{"larkspan", "1.0.0"}, {"projects", {project}}};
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

TEST(HtmlEscape, Sha256MatchesKnownDigests) {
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
    for (const Case& c : cases) EXPECT_EQ(Sha256Base64(c.in), c.base64) << c.in.size();
}

TEST(HtmlPage, HostileTextShowsAsTextAndOnlyThePageScriptRuns) {
    const std::string page = RenderHtmlReport(LoadFixture("hostile.json"));
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>",
        "\"><img src=x onerror=\"window.__pwned=1\">",
        "</style><script>window.__pwned=2</script>/Hostile.vbp",
        "<iframe src=\"javascript:window.__pwned=3\"></iframe>",
        "<svg onload=\"window.__pwned=4\">",
        "</text><script>window.__pwned=5</script>",
        "<style>body{display:none}</style>",
        "<b>X.OCX</b>",
        "1.0.0<b>",
    };
    for (const std::string& text : hostile) {
        EXPECT_EQ(Count(page, text), 0u) << "raw: " << text;
        EXPECT_GT(Count(page, EscapeHtml(text)), 0u) << "escaped: " << text;
    }
    EXPECT_EQ(Count(page, "<script"), 1u);
    EXPECT_EQ(Count(page, "<style"), 1u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "<iframe"), 0u);
    EXPECT_NE(page.find("<title>Larkspan report</title>"), std::string::npos);
}

TEST(HtmlPage, PolicyPinsTheInlineStyleAndScriptAndLoadsNothing) {
    const std::string page = RenderHtmlReport(LoadFixture("normal.json"));
    const std::string policy =
        Between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    const std::string script = Between(page, "<script>", "</script>");
    const std::string style = Between(page, "<style>", "</style>");
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(style.empty());
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'sha256-" + Sha256Base64(script) + "'"), std::string::npos)
        << policy;
    EXPECT_NE(policy.find("style-src 'sha256-" + Sha256Base64(style) + "'"), std::string::npos)
        << policy;
    for (const char* outside : {"http:", "https:", "//", "src=", "@import"}) {
        EXPECT_EQ(Count(page.substr(page.find("</head>")), outside), 0u) << outside;
        EXPECT_EQ(Count(style, outside), 0u) << outside;
    }
    EXPECT_EQ(Count(page, "url("), Count(page, "url(#"));  // in-page references only
    EXPECT_EQ(Count(page, " style=\""), 0u);  // the policy would block inline style attributes
}

TEST(HtmlPage, VersionPartsShowDashForMinusOneAndErrorsInPlace) {
    const json err13 = {{"error", 13}, {"message", "Type mismatch"}};
    struct Case {
        json major, minor, revision;
        std::string shown;
        std::string note;  // the note under the numbers, or ""
    };
    const std::vector<Case> cases = {
        {2, 4, 17, "2.4.17", ""},
        {2, 4, -1, "2.4.—", ""},
        {-1, -1, -1, "—.—.—", ""},
        {nullptr, nullptr, nullptr, "—.—.—", ""},
        {1, err13, 0, "1.<span class=\"err\">?</span>.0", "Minor version: error 13: Type mismatch"},
    };
    for (const Case& c : cases) {
        json settings = {{"type", "Standard Exe"}, {"title", "T"}};
        if (!c.major.is_null()) settings["major_version"] = c.major;
        if (!c.minor.is_null()) settings["minor_version"] = c.minor;
        if (!c.revision.is_null()) settings["revision_version"] = c.revision;
        const std::string card =
            Card(RenderHtmlReport(OneProject({{"path", "a.vbp"}, {"settings", settings}})), 1);
        EXPECT_EQ(Between(card, "<dd class=\"version\">", "</dd>"), c.shown) << c.shown;
        EXPECT_EQ(Between(card, "<li class=\"card-note\">", "</li>"), c.note) << c.shown;
    }
}

TEST(HtmlPage, CardsShowCountsLinesAndRatiosOverCompleteMembers) {
    const std::string page = RenderHtmlReport(LoadFixture("hostile.json"));
    const std::string card = Card(page, 1);
    // Lines: 120 + 640 + 30 (the missing form adds nothing). Ratios over the
    // two forms with all three numbers: comments 80 / 760, blanks 59 / 760.
    EXPECT_EQ(Between(card, "<dd class=\"total-lines\">", "</dd>"), "790");
    EXPECT_EQ(Between(card, "<dd class=\"comment-ratio\">", "</dd>"), "10.5%");
    EXPECT_EQ(Between(card, "<dd class=\"blank-ratio\">", "</dd>"), "7.8%");
    EXPECT_EQ(Between(card, "data-kind=\"forms\"><span class=\"count\">", "</span>"), "3");
    EXPECT_EQ(Between(card, "data-kind=\"classes\"><span class=\"count err\">", "</span>"), "⚠");
    EXPECT_NE(card.find("<li class=\"card-note\">Classes: error 53: File not found</li>"),
              std::string::npos);
    EXPECT_NE(card.find("<span class=\"badge\">Standard Exe</span>"), std::string::npos);
    EXPECT_NE(card.find("20 errors"), std::string::npos);

    const std::string failed = Card(page, 2);
    EXPECT_NE(failed.find("<p class=\"card-error\">error 53: File not found</p>"),
              std::string::npos);
    EXPECT_NE(failed.find("legacy/Missing.vbp"), std::string::npos);
    EXPECT_NE(page.find("<article class=\"card card-failed\" data-project=\"2\""),
              std::string::npos);

    const std::string normal = RenderHtmlReport(LoadFixture("normal.json"));
    EXPECT_EQ(Between(Card(normal, 1), "<dd class=\"total-lines\">", "</dd>"), "2,933");
    EXPECT_EQ(Between(Card(normal, 1), "<dd class=\"comment-ratio\">", "</dd>"), "9.9%");
    EXPECT_NE(Card(normal, 1).find("No errors"), std::string::npos);
}

TEST(HtmlPage, LinesChartHasOneBarPerNumberLargestFirstAndMarksErrors) {
    struct Case {
        const char* fixture;
        int project;
        std::vector<std::string> values;  // the bar labels, in order
        int error_labels;
    };
    const std::vector<Case> cases = {
        {"normal.json", 1, {"1,287", "528", "412", "236", "174", "143", "95", "58"}, 0},
        {"normal.json", 2, {"802", "311", "266", "77"}, 0},
        {"hostile.json", 1, {"640", "120", "30"}, 1},
        {"hostile.json", 3, {"88"}, 1},
    };
    for (const Case& c : cases) {
        const std::string chart =
            Chart(RenderHtmlReport(LoadFixture(c.fixture)), c.project, "lines");
        ASSERT_FALSE(chart.empty()) << c.fixture << " " << c.project;
        EXPECT_EQ(Count(chart, "<rect class=\"bar "), c.values.size()) << c.fixture;
        std::vector<std::string> shown;
        for (auto at = chart.find("class=\"bar-value\""); at != std::string::npos;
             at = chart.find("class=\"bar-value\"", at + 1)) {
            shown.push_back(Between(chart, ">", "</text>", at));
        }
        EXPECT_EQ(shown, c.values) << c.fixture << " " << c.project;
        EXPECT_EQ(Count(chart, "class=\"bar-error\""), static_cast<std::size_t>(c.error_labels));
        EXPECT_EQ(Count(chart, "label label-error"), static_cast<std::size_t>(c.error_labels));
    }
    const std::string hostile = Chart(RenderHtmlReport(LoadFixture("hostile.json")), 1, "lines");
    const std::string missing = Between(hostile, "data-key=\"forms:E1\">", "</g>");
    EXPECT_EQ(Count(missing, "<rect class=\"bar"), 0u);
    EXPECT_NE(missing.find("error 53: File not found</text>"), std::string::npos);
    EXPECT_NE(missing.find("⚠ forms\\frmGone.frm"), std::string::npos);  // the declared name failed
}

TEST(HtmlPage, FormChartDrawsControlsAndMenusWithErrorsInPlace) {
    const std::string chart = Chart(RenderHtmlReport(LoadFixture("hostile.json")), 1, "controls");
    EXPECT_EQ(Count(chart, "<rect class=\"bar s0\""), 1u);  // controls: 12; E3 overflowed
    EXPECT_EQ(Count(chart, "<rect class=\"bar s2\""), 2u);  // menus: 3 and 8
    EXPECT_NE(chart.find("Controls: error 6: Overflow"), std::string::npos);
    // The missing form: both series failed alike, said once.
    const std::string gone = Between(chart, "data-key=\"forms:E1\">", "</g>");
    EXPECT_EQ(Count(gone, "class=\"bar-error\""), 1u);
    EXPECT_NE(gone.find(">error 53: File not found</text>"), std::string::npos);
    // No forms, no form chart.
    EXPECT_EQ(Chart(RenderHtmlReport(LoadFixture("normal.json")), 2, "controls"), "");
}

TEST(HtmlPage, MemberTablesHoldTheReportValuesAndSortKeys) {
    const std::string normal = RenderHtmlReport(LoadFixture("normal.json"));
    const std::string forms = Table(normal, 1, "forms");
    const std::string orders = Row(forms, "E2");
    EXPECT_EQ(CellText(orders, "name"), "forms\\frmOrders.frm");
    EXPECT_EQ(CellText(orders, "declared_name"), "frmOrders");
    EXPECT_EQ(CellText(orders, "total_lines"), "1,287");
    EXPECT_NE(orders.find("data-metric=\"total_lines\" data-sort=\"1287\""), std::string::npos);
    EXPECT_EQ(CellText(orders, "controls"), "64");
    EXPECT_EQ(CellText(orders, "components"), "MSCOMCTL.OCX");
    EXPECT_EQ(CellText(Row(forms, "E3"), "components"), "—");
    EXPECT_EQ(Count(forms, "<tr data-key="), 3u);
    // Columns follow the kind: modules have no Types, Events or properties.
    const std::string modules = Table(normal, 1, "modules");
    for (const char* absent : {"types", "events", "property_gets", "controls"}) {
        EXPECT_EQ(CellText(Row(modules, "E1"), absent), "<no cell>") << absent;
    }
    EXPECT_EQ(CellText(Row(Table(normal, 1, "classes"), "E1"), "property_gets"), "8");

    const std::string hostile = RenderHtmlReport(LoadFixture("hostile.json"));
    const std::string hostile_forms = Table(hostile, 1, "forms");
    EXPECT_EQ(CellText(Row(hostile_forms, "E3"), "controls"), "error 6: Overflow");
    EXPECT_NE(
        Row(hostile_forms, "E3").find("<td class=\"num cell-error\" data-metric=\"controls\">"),
        std::string::npos);  // no sort key: errors stay last
    // Every metric of E1 failed alike: one cell across the metrics.
    const std::string gone = Row(hostile_forms, "E1");
    EXPECT_EQ(CellText(gone, "*"), "error 53: File not found");
    EXPECT_EQ(Count(gone, "<td"), 3u);
    EXPECT_EQ(CellText(Row(Table(hostile, 1, "modules"), "E1"), "comment_lines"),
              "error 62: Input past end of file");
    const std::string locked = Row(Table(hostile, 3, "user_controls"), "E2");
    EXPECT_EQ(CellText(locked, "*"), "error 70: Permission denied");
    EXPECT_NE(Section(hostile, 1).find("<p class=\"block-error\">error 53: File not found</p>"),
              std::string::npos);  // the classes collection
}

TEST(HtmlPage, TotalsRowSumsNumbersAndCountsErrors) {
    const std::string forms = Table(RenderHtmlReport(LoadFixture("hostile.json")), 1, "forms");
    const std::string totals = Between(forms, "<tfoot>", "</tfoot>");
    EXPECT_EQ(CellText(totals, "total_lines"), "760");
    EXPECT_EQ(CellText(totals, "controls"), "12");
    EXPECT_EQ(CellText(totals, "menus"), "11");
    EXPECT_NE(totals.find("3 forms <span class=\"err\">(15 errors left out)</span>"),
              std::string::npos)
        << totals;
}

TEST(HtmlPage, SettingsAndListsShowValuesAbsenceAndErrors) {
    const std::string section = Section(RenderHtmlReport(LoadFixture("hostile.json")), 1);
    const auto setting = [&](const std::string& key) {
        return Between(section, "<tr data-setting=\"" + key + "\">", "</tr>");
    };
    EXPECT_NE(setting("minor_version").find("<td class=\"na\" title=\"not set\">—</td>"),
              std::string::npos);
    EXPECT_NE(setting("optimization_type").find(">error 6: Overflow</td>"), std::string::npos);
    EXPECT_NE(setting("compilation_type").find(">0</td>"), std::string::npos);
    EXPECT_NE(setting("help_file").find(">—</td>"), std::string::npos);
    EXPECT_NE(Between(section, "data-list=\"objects\">", "</div>")
                  .find("error 5: Invalid procedure call or argument"),
              std::string::npos);
    EXPECT_NE(Between(section, "data-list=\"references\">", "</div>")
                  .find("<li>C:\\Windows\\System32\\stdole2.tlb</li>"),
              std::string::npos);
}

TEST(HtmlPage, PortfolioOnlyForSeveralProjects) {
    const json report = LoadFixture("normal.json");
    const std::string two = RenderHtmlReport(report);
    EXPECT_NE(two.find("id=\"portfolio\""), std::string::npos);
    const std::string largest = Between(two, "data-chart=\"largest\"", "</figure>");
    EXPECT_LT(largest.find("Inventory Manager"), largest.find("Billing Core"));
    const std::string least = Between(two, "data-chart=\"least-commented\"", "</figure>");
    EXPECT_LT(least.find("Billing Core"), least.find("Inventory Manager"));  // 5.1% < 9.9%
    EXPECT_NE(Between(two, "data-chart=\"most-errors\"", "</figure>").find("No errors"),
              std::string::npos);

    const std::string one = RenderHtmlReport(OneProject(report["projects"][0]));
    EXPECT_EQ(one.find("id=\"portfolio\""), std::string::npos);
    EXPECT_NE(one.find("<title>Inventory Manager — Larkspan report</title>"), std::string::npos);

    const std::string errors = Between(RenderHtmlReport(LoadFixture("hostile.json")),
                                       "data-chart=\"most-errors\"", "</figure>");
    EXPECT_EQ(Count(errors, "<rect class=\"bar "), 3u);
}

TEST(HtmlPage, AnyShapeOfJsonRendersAWholePage) {
    struct Case {
        json report;
        std::size_t cards;
    };
    const json err = {{"error", 53}, {"message", "File not found"}};
    const std::vector<Case> cases = {
        {nullptr, 0},
        {json::array({1, 2}), 0},
        {{{"projects", 5}}, 0},
        {{{"projects", json::array()}}, 0},
        {{{"projects", {5, nullptr, "x"}}}, 3},
        {{{"projects", {{{"path", 7}, {"settings", err}, {"forms", "x"}, {"classes", err}}}}}, 1},
        {{{"projects",
           {{{"forms", {5, {{"metrics", 3}}, {{"key", "E1"}, {"metrics", err}}, err}},
             {"modules",
              {{{"key", "E1"},
                {"metrics",
                 {{"total_lines", -4},
                  {"comment_lines", 9},
                  {"blank_lines", 1.5},
                  {"variables", true}}}}}}}}}},
         1},
        {{{"projects",
           {{{"modules",
              {{{"key", "E1"},
                {"metrics", {{"total_lines", 9223372036854775807LL}, {"comment_lines", 1}}}},
               {{"key", "E2"},
                {"metrics",
                 {{"total_lines", 9223372036854775807LL},
                  {"comment_lines", 18446744073709551615ULL}}}}}}}}}},
         1},
    };
    for (const Case& c : cases) {
        std::string page;
        ASSERT_NO_THROW(page = RenderHtmlReport(c.report)) << c.report.dump();
        EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8) << c.report.dump();
        EXPECT_EQ(Count(page, "<article class=\"card"), c.cards) << c.report.dump();
    }
}

}  // namespace

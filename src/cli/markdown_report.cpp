/*
 * Draws each project as a block of Markdown and closes the report with a summary. Render builds a
 * project's text and the cells of its summary row without touching the printer's state. Project
 * writes that text at once and puts the row aside in rows_, because the summary table can only
 * follow the last project. End therefore has to come after every Project call, and writes the rows
 * in the order those calls were made. Cell and item text passes through AppendText, so that it
 * cannot break the table or list around it.
 */
#include "cli/markdown_report.h"

#include <array>
#include <string>
#include <utility>

#include "cli/report_views.h"
#include "cli/text_report.h"

namespace larkspan::cli {
namespace {

// The characters escaped with a backslash.
constexpr std::array<bool, 256> kMarkup = [] {
    std::array<bool, 256> markup{};
    for (const char c : std::string_view("\\`*_[]<>|#"))
        markup[static_cast<unsigned char>(c)] = true;
    return markup;
}();

// Appends MarkdownText(text).
void AppendText(std::string& out, std::string_view text) {
    // Line ends have to go before the escaping, since one inside a cell would end the table row.
    const std::string shown = PrintableLine(text);
    std::size_t kept = 0;  // where the characters not yet appended start
    // The text is copied in runs, not byte by byte. For "a|b" the mark at 1 appends "a" and a
    // backslash and sets kept to 1, so the "|" itself leaves with the last run: "a\|b".
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (kMarkup[static_cast<unsigned char>(shown[i])]) {
            out.append(shown, kept, i - kept);
            out += '\\';
            kept = i;
        }
    out.append(shown, kept);
}

// One table row: "| a | b |".
void Row(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        AppendText(out, cell);
        out += " |";
    }
    out += '\n';
}

// The heading row and the "|---|" row (numbers aligned right).
void Heading(std::string& out, const std::vector<std::string>& headings,
             const std::vector<bool>& numeric) {
    Row(out, headings);
    out += '|';
    // numeric may be shorter than headings, and columns beyond its end are aligned left: the
    // settings table passes an empty list.
    for (std::size_t i = 0; i < headings.size(); ++i)
        out += i < numeric.size() && numeric[i] ? " ---: |" : " --- |";
    out += '\n';
}

// A table's heading and "|---|" rows.
template <std::size_t kCount>
void TableHead(std::string& out, const std::array<ReportColumn, kCount>& columns) {
    std::vector<std::string> headings;
    std::vector<bool> numeric;
    for (const ReportColumn& column : columns) {
        headings.emplace_back(column.heading);
        numeric.push_back(column.numeric);
    }
    Heading(out, headings, numeric);
}

// A list that could not be read shows its error where the count would stand. Two items give the
// title with "(2)", a blank line and two "- " lines; an empty list gives the title with "(0)"
// alone.
void List(std::string& out, std::string_view title, const Outcome<std::vector<std::string>>& list,
          const std::string& context) {
    out += "**" + std::string(title) + "**";
    if (const auto* error = std::get_if<Error>(&list)) {
        out += ": " + MarkdownText(ErrorLine(*error, context)) + "\n\n";
        return;
    }
    const auto& items = std::get<std::vector<std::string>>(list);
    out += " (" + std::to_string(items.size()) + ")\n\n";
    for (const std::string& item : items) out += "- " + MarkdownText(item) + '\n';
    // The blank line ends the list. Without it Markdown would take the next title as a
    // continuation of the last item.
    if (!items.empty()) out += '\n';
}

void Collection(std::string& out, const CollectionReport& collection, const std::string& context) {
    out += "### " + std::string(CollectionTitle(collection.kind));
    if (const auto* error = std::get_if<Error>(&collection.members)) {
        out += "\n\n" + MarkdownText(ErrorLine(*error, context)) + "\n\n";
        return;
    }
    const auto& members = std::get<std::vector<MemberReport>>(collection.members);
    out += " (" + std::to_string(members.size()) + ")\n\n";
    if (members.empty()) return;
    // The first row of the table holds the headings, so the members' rows start at index 1.
    const MemberTable table = MemberTableOf(members, collection.kind);
    Heading(out, table.rows.front(), table.numeric);
    for (std::size_t i = 1; i < table.rows.size(); ++i) Row(out, table.rows[i]);
    // A line that followed directly would be read as one more row of the table.
    out += '\n';
    for (const std::string& line : table.failures) out += "- " + MarkdownText(line) + '\n';
    if (!table.failures.empty()) out += '\n';
}

}  // namespace

std::string MarkdownText(std::string_view text) {
    std::string shown;
    AppendText(shown, text);
    return shown;
}

ProjectPart MarkdownPrinter::Render(ProjectReport&& report, ProjectPlace) const {
    ProjectPart part;
    // Filled before the check for open_error, so a project that could not be opened still has its
    // row in the summary.
    part.cells = ProjectRow(report);
    std::string& out = part.text;
    out = "## " + MarkdownText(report.path) + "\n\n";
    if (report.open_error) {
        out += MarkdownText(ErrorLine(*report.open_error, report.path)) + "\n\n";
        return part;
    }
    Heading(out, {"Setting", "Value"}, {});
    for (const Setting& setting : report.settings)
        Row(out, {std::string(setting.label), SettingText(setting, report.path)});
    out += '\n';
    List(out, "Objects", report.objects, report.path);
    List(out, "References", report.references, report.path);
    for (const CollectionReport& collection : report.collections)
        Collection(out, collection, report.path);
    return part;
}

void MarkdownPrinter::Project(ProjectPart& part, ReportWriter& out) {
    out.Write(part.text);
    std::string row;
    Row(row, part.cells);
    rows_.Append(row);
}

void MarkdownPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    std::string text = "## Summary\n\n";
    if (!rows_.empty()) {
        TableHead(text, kProjectColumns);
        // The heading has to reach the writer before the rows, which go there directly and not
        // through text. Clearing text afterwards keeps the heading from being written again at the
        // end.
        out.Write(text);
        text.clear();
        rows_.ForEach([&](std::string_view rows) { out.Write(rows); });
        text += '\n';
    }
    if (const auto& unlisted = summary.UnlistedFiles(); !unlisted.empty()) {
        text += "### Files in no project (" + std::to_string(unlisted.size()) + ")\n\n";
        TableHead(text, kUnlistedColumns);
        for (const UnlistedFile& file : unlisted) Row(text, UnlistedRow(file));
        text += '\n';
    }
    if (const auto& problems = summary.Problems(); !problems.empty()) {
        text += "### Problems (" + std::to_string(problems.size()) + ")\n\n";
        for (const Problem& problem : problems)
            text += "- " + MarkdownText(ProblemLine(problem)) + '\n';
        text += '\n';
    }
    text += MarkdownText(SummaryLine(summary.Totals())) + '\n';
    out.Write(text);
}

}  // namespace larkspan::cli

/*
 * Lays out project reports as plain text, either a section for each project or one table with a
 * row for each. Render turns a report into a part without changing the printer; Project then
 * writes the part's text at once or adds its cells to the table, which End prints before the
 * unlisted files, the problems and the summary. Tables encode their rows into a spill buffer and
 * keep only column widths at hand, so rows have to be added before a table is fitted, and it is
 * fitted before it is printed. Control characters are replaced on the way from report data to
 * output.
 */
#include "cli/text_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>

#include "cli/report_views.h"
#include "cli/terminal_text.h"

namespace larkspan::cli {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kNested = "    ";
// A failed metric's cell; the error itself is listed below the table.
std::string FailedCell(const Error&) {
    return "error";
}

// Zero takes the plural: "0 problems", "1 problem", "2 problems".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The failures of one member, one line per distinct error; the metrics are
// named unless the error struck all of them.
std::vector<std::string> MemberFailures(const MemberReport& member,
                                        const std::vector<std::size_t>& columns) {
    // One distinct error and the keys of the metrics it struck. Both fields only refer to data
    // held elsewhere, so a Failure is for use within this call.
    struct Failure {
        const Error* error;
        std::vector<std::string_view> metrics;
    };
    std::vector<Failure> failures;
    for (std::size_t column : columns) {
        const Error* error = CellError(Metric(member.metrics, column));
        if (error == nullptr) continue;
        // Errors are the same when number and description match, wherever they are stored. Entries
        // stay in the order in which their first metric comes, so the lines follow the table's
        // columns.
        auto same = std::find_if(failures.begin(), failures.end(), [&](const Failure& f) {
            return f.error->number() == error->number() &&
                   f.error->description() == error->description();
        });
        if (same == failures.end()) same = failures.insert(failures.end(), {error, {}});
        same->metrics.push_back(kMetricInfo[column].key);
    }
    std::vector<std::string> lines;
    for (const Failure& failure : failures) {
        std::string line = member.key;
        // Two failed metrics a and b out of three give "key a, b: error 5: text (name)"; when all
        // three fail alike the names are left out: "key: error 5: text (name)".
        if (failure.metrics.size() != columns.size()) {
            for (std::size_t i = 0; i < failure.metrics.size(); ++i)
                line += (i == 0 ? " " : ", ") + std::string(failure.metrics[i]);
        }
        lines.push_back(line + ": " + ErrorLine(*failure.error, member.name));
    }
    return lines;
}

}  // namespace

std::string SettingText(const Setting& setting, const std::string& context) {
    if (const auto* error = std::get_if<Error>(&setting.value)) return ErrorLine(*error, context);
    return std::visit(
        [](const auto& v) -> std::string {
            // A string is returned as it is, since std::to_string takes numbers only. An
            // alternative added to SettingValue must be a string or something std::to_string
            // accepts, or this no longer compiles.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return v;
            else
                return std::to_string(v);
        },
        std::get<SettingValue>(setting.value));
}

// Replaces control characters except the newline, copying the stretches between them whole. An
// escape byte in "a\x1B[31mb" becomes a question mark, giving "a?[31mb", so the terminal shows the
// sequence instead of obeying it.
std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t kept = 0;  // where the bytes not yet copied start
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // 0xC2 is held back for a look at the next byte, because it starts ordinary characters
        // too: C2 A9 is kept, C2 9B is replaced by one question mark. A 0xC2 at the very end is
        // kept.
        if ((byte >= 0x20 && byte != 0x7F && byte != 0xC2) || byte == '\n') continue;
        std::size_t length = 1;  // of what is replaced
        if (byte == 0xC2) {      // a C1 control character is 0xC2 0x80 to 0xC2 0x9F
            if (i + 1 == text.size()) continue;
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next < 0x80 || next > 0x9F) continue;
            length = 2;
        }
        shown.append(text, kept, i - kept);
        shown += byte == '\t' ? ' ' : '?';  // a tab keeps the columns
        // The loop adds one more, so both bytes of a C1 character are passed over; kept then
        // starts right after them.
        i += length - 1;
        kept = i + 1;
    }
    // After a replaced last byte kept equals text.size(), which append accepts and adds nothing
    // for.
    shown.append(text, kept);
    return shown;
}

// For text that must stay on one line, such as a table cell or a problem: a newline inside it
// would break the layout.
std::string PrintableLine(std::string_view text) {
    std::string shown = Printable(text);
    std::replace(shown.begin(), shown.end(), '\n', '?');
    return shown;
}

// Number 5, description "text" and context "a" give "error 5: text (a)"; an empty context drops
// the parentheses.
std::string ErrorLine(const Error& error, std::string_view context) {
    std::string line = "error " + std::to_string(error.number()) + ": " + error.description();
    if (!context.empty()) line += " (" + std::string(context) + ")";
    return line;
}

namespace {

constexpr std::size_t kNarrowest = 12;  // a column FitTo shortens keeps as many

// The bytes are in the machine's own order, which is enough because NumberAt reads them back in
// the same run.
void PutNumber(std::string& out, std::uint32_t number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    out.append(bytes, sizeof number);
}

// The four bytes at at must be there; RowLength checks this before rows are decoded. memcpy is
// used because a number can follow a cell of any length and so be unaligned.
std::uint32_t NumberAt(std::string_view text, std::size_t at) {
    std::uint32_t number = 0;
    std::memcpy(&number, text.data() + at, sizeof number);
    return number;
}

// The length of the encoded row at the start of text, or 0 when text does
// not hold all of it yet.
std::size_t RowLength(std::string_view text) {
    // A row is its number of cells, then for each cell its length and its bytes. {"ab", "c"} takes
    // 4 + (4 + 2) + (4 + 1) = 15 bytes. Even a row without cells takes 4, so 0 can stand for an
    // incomplete one.
    constexpr std::size_t kNumber = sizeof(std::uint32_t);
    if (text.size() < kNumber) return 0;
    std::size_t at = kNumber;
    for (std::uint32_t cells = NumberAt(text, 0); cells > 0; --cells) {
        // at may already lie past the end when the previous cell was cut; this test catches that
        // as well. The last cell has no number after it, so its end is tested after the loop.
        if (text.size() < at + kNumber) return 0;
        at += kNumber + NumberAt(text, at);
    }
    return at <= text.size() ? at : 0;
}

}  // namespace

// Rows may differ in length: widths_ grows to the longest. Widths are counted in terminal columns,
// while the stored lengths are in bytes and must fit in 32 bits.
void TextTable::AddRow(const std::vector<std::string>& cells) {
    std::string row;
    PutNumber(row, static_cast<std::uint32_t>(cells.size()));
    if (widths_.size() < cells.size()) widths_.resize(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PutNumber(row, static_cast<std::uint32_t>(cells[i].size()));
        row += cells[i];
        widths_[i] = std::max(widths_[i], DisplayWidth(cells[i]));
    }
    rows_.Append(row);
}

// An empty kept_ means that no choice was made, not that no column is shown.
std::vector<std::size_t> TextTable::Printed() const {
    if (!kept_.empty()) return kept_;
    std::vector<std::size_t> all(widths_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

// Decodes the rows in the order they were added. The views given to row point into buffers that
// are reused, so they hold only until row returns.
void TextTable::ForEachRow(const std::function<void(const std::vector<std::string_view>&)>& row) {
    constexpr std::size_t kNumber = sizeof(std::uint32_t);
    std::string pending;  // a row that the last piece cut
    std::vector<std::string_view> cells;
    std::string shortened;
    auto take = [&](std::string_view text) {
        cells.clear();
        std::size_t at = kNumber;
        for (std::uint32_t count = NumberAt(text, 0); count > 0; --count) {
            const std::size_t length = NumberAt(text, at);
            cells.push_back(text.substr(at + kNumber, length));
            at += kNumber + length;
        }
        // Shortening happens on reading; the stored row keeps its full cell. FitTo and Print thus
        // see the same shortened text once the room is set.
        if (fit_room_ > 0 && fit_column_ < cells.size()) {
            shortened = MiddleThatFits(cells[fit_column_], fit_room_);
            cells[fit_column_] = shortened;
        }
        row(cells);
    };
    rows_.ForEach([&](std::string_view piece) {
        // Pieces end anywhere, also inside a number. If 10 bytes of a 15-byte row arrive,
        // RowLength gives 0 and they wait in pending; the next piece is joined to them and the row
        // is decoded whole.
        if (!pending.empty()) {
            pending += piece;
            piece = pending;
        }
        std::size_t length;
        std::size_t used = 0;
        while ((length = RowLength(piece.substr(used))) > 0) {
            take(piece.substr(used, length));
            used += length;
        }
        // What is left is copied to a new string before pending is replaced, since piece may point
        // into pending itself.
        pending = std::string(piece.substr(used));
    });
}

// column counts among the printed columns, so a choice of columns has to be made before this call.
// A table that already fits is left as it is.
void TextTable::FitTo(std::size_t width, std::size_t indent, std::size_t column) {
    const std::vector<std::size_t> printed = Printed();
    if (column >= printed.size()) return;
    // Two spaces stand between columns. The check above also rules out an empty printed, for which
    // the subtraction would wrap around.
    std::size_t line = indent + 2 * (printed.size() - 1);
    for (std::size_t i : printed) line += i < widths_.size() ? widths_[i] : 0;
    if (line <= width) return;
    const std::size_t shown = printed[column];
    const std::size_t others = line - (shown < widths_.size() ? widths_[shown] : 0);
    // With width 80 and 50 taken by the rest, the column gets 30. With 75 taken it gets
    // kNarrowest, 12, and the line runs past the width.
    fit_room_ = width > others + kNarrowest ? width - others : kNarrowest;
    // Both fields must be set before the pass below, which measures the cells as ForEachRow
    // shortens them.
    fit_column_ = shown;
    // The column as wide as its widest shortened cell.
    std::size_t widest = 0;
    ForEachRow([&](const std::vector<std::string_view>& cells) {
        if (shown < cells.size()) widest = std::max(widest, DisplayWidth(cells[shown]));
    });
    // The widest cell can be narrower than the room, as when a two-column character did not fit,
    // so the measured width is used for padding rather than fit_room_.
    if (shown < widths_.size()) widths_[shown] = widest;
}

void TextTable::Print(std::ostream& out, std::string_view indent) {
    Print([&](std::string_view line) { out << line; }, indent);
}

// Needs the widths of the whole table, so it runs after the last AddRow; each line is built in one
// reused string and handed over with its newline.
void TextTable::Print(const std::function<void(std::string_view)>& print, std::string_view indent) {
    const std::vector<std::size_t> printed = Printed();
    std::vector<std::string_view> shown;
    std::string line;
    ForEachRow([&](const std::vector<std::string_view>& cells) {
        // Kept columns a row lacks are empty cells of it.
        shown.clear();
        if (kept_.empty()) {
            shown = cells;
        } else {
            for (std::size_t i : kept_) shown.push_back(i < cells.size() ? cells[i] : "");
        }
        line.assign(indent);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // i is the place in the line, column the place in the stored row; widths and alignment
            // go by the latter, so they stay right when columns are dropped.
            const std::size_t column = printed[i];
            // This cannot wrap below zero: widths_ holds the widest cell of the column, measured
            // again after shortening. With widths 5 and 3 and a numeric second column, "ab" and
            // "7" are joined by 3 + 2 + 2 spaces.
            const std::size_t pad = widths_[column] - DisplayWidth(shown[i]);
            // Columns beyond the end of numeric_ are aligned left.
            const bool right = column < numeric_.size() && numeric_[column];
            const bool last = i + 1 == shown.size();
            if (i > 0) line += "  ";
            if (right) line.append(pad, ' ');
            line += shown[i];
            // A last cell aligned left gets no padding, and spaces left by empty cells at the end
            // are trimmed below.
            if (!right && !last) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        print(line);
    });
}

namespace {

// This table has no heading row. A setting that failed shows its error in the value's place, and
// the others are still listed.
void Settings(std::ostream& out, const ProjectReport& report) {
    TextTable table({false, false});
    for (const Setting& setting : report.settings)
        table.AddRow({std::string(setting.label), SettingText(setting, report.path)});
    table.Print(out, kIndent);
}

// A failed list takes one line with its error; an empty one still shows its title with a count of
// 0.
void List(std::ostream& out, std::string_view title, const Outcome<std::vector<std::string>>& list,
          const std::string& context) {
    if (const auto* error = std::get_if<Error>(&list)) {
        out << kIndent << title << ": " << ErrorLine(*error, context) << '\n';
        return;
    }
    const auto& items = std::get<std::vector<std::string>>(list);
    out << kIndent << title << " (" << items.size() << ")\n";
    for (const std::string& item : items) out << kNested << item << '\n';
}

void Collection(std::ostream& out, const CollectionReport& collection, const std::string& context) {
    const std::string_view title = CollectionTitle(collection.kind);
    if (const auto* error = std::get_if<Error>(&collection.members)) {
        out << kIndent << title << ": " << ErrorLine(*error, context) << '\n';
        return;
    }
    const auto& members = std::get<std::vector<MemberReport>>(collection.members);
    out << kIndent << title << " (" << members.size() << ")\n";
    // Without this an empty collection would print a table of only headings and totals.
    if (members.empty()) return;
    MemberTable rows = MemberTableOf(members, collection.kind);
    TextTable table(std::move(rows.numeric));
    for (auto& row : rows.rows) table.AddRow(std::move(row));
    table.Print(out, kNested);
    for (const std::string& line : rows.failures) out << kNested << line << '\n';
}

}  // namespace

// The rows are the heading, one for each member and the totals, each with two cells more than the
// kind has metrics. Failures are returned apart, for the caller to list.
MemberTable MemberTableOf(const std::vector<MemberReport>& members, MemberKind kind) {
    MemberTable result;
    std::vector<std::size_t> columns;  // the metrics of this kind
    for (std::size_t column = 0; column < kMetricInfo.size(); ++column)
        if (kMetricInfo[column].Has(kind)) columns.push_back(column);

    std::vector<bool> numeric = {false, false};
    std::vector<std::string> heading = {"Key", "Name"};
    for (std::size_t column : columns) {
        numeric.push_back(kMetricInfo[column].type == MetricType::kCount);
        heading.emplace_back(kMetricInfo[column].heading);
    }
    result.numeric = std::move(numeric);
    result.rows.push_back(std::move(heading));

    // sums runs parallel to columns: sums[i] belongs to metric columns[i], not to metric i.
    std::vector<std::int64_t> sums(columns.size(), 0);
    std::size_t failed = 0;  // members with a failure: one problem each
    for (const MemberReport& member : members) {
        // A member with three failed metrics adds one here, though it may add up to three lines to
        // failures.
        if (MemberError(member.metrics) != nullptr) ++failed;
        std::vector<std::string> row = {member.key, member.name};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const MetricCell cell = Metric(member.metrics, columns[i]);
            row.push_back(CellText(cell, ", ", FailedCell));
            // A cell without a count, such as a failed one, leaves the total alone. Counts 3, 7
            // and 5 give 7 for a kMax metric and 15 for another.
            if (const auto* count = CountOf(cell))
                sums[i] = kMetricInfo[columns[i]].total == TotalOf::kMax
                              ? std::max(sums[i], std::int64_t{*count})
                              : sums[i] + *count;
        }
        result.rows.push_back(std::move(row));
        for (std::string& line : MemberFailures(member, columns))
            result.failures.push_back(std::move(line));
    }

    std::string label = Counted(members.size(), KindOf(kind).one, KindOf(kind).many);
    label += ", " + Counted(failed, "problem", "problems");
    std::vector<std::string> totals = {"Total", std::move(label)};
    // Metrics that are not counts get an empty cell, which keeps the totals in line with the
    // heading.
    for (std::size_t i = 0; i < columns.size(); ++i)
        totals.push_back(kMetricInfo[columns[i]].type == MetricType::kCount
                             ? std::to_string(sums[i])
                             : std::string());
    result.rows.push_back(std::move(totals));
    return result;
}

namespace {

constexpr std::size_t kMostComplexInText = 10;

// The project's most complex procedures, as a table; nothing without one.
void MostComplex(std::ostream& out, const ProjectReport& report) {
    // MostComplexProcedures takes a list of projects, so the single report is passed as a list of
    // one.
    const ProjectReport* const projects[] = {&report};
    std::size_t count = 0;
    const auto first = MostComplexProcedures(projects, kMostComplexInText, &count);
    if (first.empty()) return;
    const std::size_t shown = first.size();
    out << '\n' << kIndent << "Most complex procedures (";
    // With 10 shown out of a count of 37 the title reads "first 10 of 37"; when all are shown,
    // just the count.
    if (shown < count) out << "first " << shown << " of ";
    out << count << ")\n";
    TextTable table({true, true, true, false, false, true});
    table.AddRow({"Complexity", "Nesting", "Lines", "Procedure", "Member", "Line"});
    for (std::size_t i = 0; i < shown; ++i) {
        const Procedure& p = *first[i].procedure;
        table.AddRow({std::to_string(p.complexity), std::to_string(p.max_nesting),
                      std::to_string(p.lines), p.name, first[i].member->name,
                      std::to_string(p.first_line)});
    }
    table.Print(out, kNested);
}

void ProjectText(std::ostream& out, const ProjectReport& report) {
    out << "Project " << report.path << '\n';
    // A project that did not open has one error line and nothing after it.
    if (report.open_error) {
        out << kIndent << ErrorLine(*report.open_error, report.path) << '\n';
        return;
    }
    Settings(out, report);
    out << '\n';
    List(out, "Objects", report.objects, report.path);
    List(out, "References", report.references, report.path);
    // A table stands between blank lines; the one-line entries of empty or
    // failed collections follow each other.
    bool after_table = true;
    for (const CollectionReport& collection : report.collections) {
        const auto* members = std::get_if<std::vector<MemberReport>>(&collection.members);
        const bool table = members != nullptr && !members->empty();
        // For a failed collection, a filled one and an empty one, a blank line comes before each:
        // the first because after_table starts true, the second as a table, the third because it
        // follows one. A second empty one would follow directly.
        if (table || after_table) out << '\n';
        Collection(out, collection, report.path);
        after_table = table;
    }
    MostComplex(out, report);
}

}  // namespace

namespace {

// A table with a heading row of columns.
template <std::size_t kCount>
TextTable HeadedTable(const std::array<ReportColumn, kCount>& columns) {
    // The headings go in as an ordinary first row, so they count towards the widths and are
    // printed and shortened like any other.
    std::vector<bool> numeric;
    std::vector<std::string> heading;
    for (const ReportColumn& column : columns) {
        numeric.push_back(column.numeric);
        heading.emplace_back(column.heading);
    }
    TextTable table(std::move(numeric));
    table.AddRow(heading);
    return table;
}

}  // namespace

TextPrinter::TextPrinter(bool members, std::size_t width)
    : members_(members), width_(width), projects_(HeadedTable(kProjectColumns)) {}

ProjectPart TextPrinter::Render(ProjectReport&& report, ProjectPlace) const {
    ProjectPart part;
    if (!members_) {
        part.cells = ProjectRow(report);
        // Cells are made printable before AddRow measures them, and newlines go too, since a cell
        // has to stay on its line.
        for (std::string& cell : part.cells) cell = PrintableLine(cell);
        return part;
    }
    std::ostringstream text;
    ProjectText(text, report);
    // Newlines are kept here because they are the layout. A replaced character takes one column
    // before and after, so tables already laid out in the text stay aligned.
    part.text = Printable(text.str());
    return part;
}

void TextPrinter::Project(ProjectPart& part, ReportWriter& out) {
    if (!members_) {
        projects_.AddRow(part.cells);
        // Counts projects only; the heading row is in the table from the start, so the table
        // itself cannot tell End whether there were any.
        ++project_rows_;
        return;
    }
    // A blank line goes between projects, not before the first. In table mode first_ stays true,
    // and End reads it to know whether anything was written.
    if (!first_) out.Write("\n");
    first_ = false;
    out.Write(part.text);
}

namespace {

// The columns of a table kept at width: all of them when they fit with
// the first (a path) shortened to kNarrowestPath, else without the lowest
// ranked droppable ones until they do.
template <std::size_t kCount>
std::vector<std::size_t> ColumnsThatFit(const std::array<ReportColumn, kCount>& columns,
                                        const std::vector<std::size_t>& table_widths,
                                        std::size_t width, std::size_t indent) {
    constexpr std::size_t kNarrowestPath = 16;
    std::array<std::size_t, kCount> widths{};
    for (std::size_t i = 0; i < kCount; ++i)
        widths[i] = std::max(DisplayWidth(columns[i].heading),
                             i < table_widths.size() ? table_widths[i] : 0);
    std::vector<std::size_t> kept(kCount);
    for (std::size_t i = 0; i < kCount; ++i) kept[i] = i;
    for (;;) {
        // The first column counts with at most 16 columns, as FitTo can shorten it. The sum takes
        // column 0 to be among the kept ones, so its drop_rank must be 0.
        std::size_t need = indent + std::min(widths[0], kNarrowestPath);
        for (std::size_t i = 1; i < kept.size(); ++i) need += 2 + widths[kept[i]];
        auto drop = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (columns[*it].drop_rank > 0 &&
                (drop == kept.end() || columns[*it].drop_rank < columns[*drop].drop_rank))
                drop = it;
        // Width 0 means no limit. Otherwise one column goes in each round, the leftmost among
        // equal ranks, until the rest fits or none may be dropped, even if the line is still too
        // wide.
        if (width == 0 || need <= width || drop == kept.end()) return kept;
        kept.erase(drop);
    }
}

// Fits a table of columns (its first row their headings) to width.
template <std::size_t kCount>
void FitColumns(const std::array<ReportColumn, kCount>& columns, TextTable& table,
                std::size_t width, std::size_t indent) {
    // Keep comes first because FitTo adds up only the kept columns. With widths 40, 10, 8 and 6
    // and width 40, the need is 16 + 12 + 10 + 8 = 46; if the 8 ranks lowest it goes, leaving 36.
    // FitTo then gives the first column 40 - 20 = 20.
    table.Keep(ColumnsThatFit(columns, table.Widths(), width, indent));
    if (width > 0) table.FitTo(width, indent, 0);
}

}  // namespace

void TextPrinter::End(const ReportSummary& summary, ReportWriter& out) {
    // Handed to out in pieces, so a long table is never held whole.
    std::string text;
    // The buffer is written out once it reaches kPiece. Text added to it directly waits for the
    // next call or for the last Write below, which keeps everything in order.
    const auto print = [&](std::string_view bytes) {
        text += bytes;
        if (text.size() >= SpillBuffer::kPiece) {
            out.Write(text);
            text.clear();
        }
    };
    // Sections written by Project count as well, so the first section here is set off from them.
    bool section = !first_;  // a blank line between sections
    auto open_section = [&] {
        if (section) text += '\n';
        section = true;
    };
    // Without projects the table would be a lone heading row, so it is left out.
    if (!members_ && project_rows_ > 0) {
        open_section();
        FitColumns(kProjectColumns, projects_, width_, 0);
        projects_.Print(print, "");
    }
    if (const auto& unlisted = summary.UnlistedFiles(); !unlisted.empty()) {
        open_section();
        text += "Files in no project (" + std::to_string(unlisted.size()) + ")\n";
        TextTable table = HeadedTable(kUnlistedColumns);
        for (const UnlistedFile& file : unlisted) {
            std::vector<std::string> cells = UnlistedRow(file);
            for (std::string& cell : cells) cell = PrintableLine(cell);
            table.AddRow(cells);
        }
        // The indent counts against the width, so it has to be the one Print is given.
        FitColumns(kUnlistedColumns, table, width_, kIndent.size());
        table.Print(print, kIndent);
    }
    if (const auto& problems = summary.Problems(); !problems.empty()) {
        open_section();
        text += "Problems (" + std::to_string(problems.size()) + ")\n";
        // Problem lines are not cut to width_; long ones are left whole.
        for (const Problem& problem : problems) {
            text += kIndent;
            print(PrintableLine(ProblemLine(problem)) + '\n');
        }
    }
    // The summary is printed on each run, even when no other section is.
    open_section();
    text += PrintableLine(SummaryLine(summary.Totals())) + '\n';
    out.Write(text);
}

}  // namespace larkspan::cli

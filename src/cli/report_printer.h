// A printer writes the report in three steps: a head, one part per project
// and a tail. Each project's part is made on the worker thread that analysed
// the project (Render, called for several projects at once), so the thread
// that writes the report only puts finished bytes in order.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_model.h"

namespace larkspan::cli {

// The version every report names.
inline constexpr std::string_view kVersion = LARKSPAN_VERSION;

// Where the printed bytes go. Write may throw when the output fails.
class ReportWriter {
  public:
    virtual ~ReportWriter() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// What a printer keeps of a project for the end of the report besides its
// bytes (the HTML page's summary rows and chart entries), made on the
// worker with them.
class ProjectShare {
  public:
    virtual ~ProjectShare() = default;
    // What it holds, as the report's window counts it.
    virtual std::size_t HeldBytes() const = 0;
};

// One project's share of the output.
struct ProjectPart {
    // Its finished bytes (text, JSON, CSV, an HTML section): the pieces in
    // order, then text. A large project's output may come as the pieces its
    // members were rendered in on the workers, so that it is never copied
    // into one.
    std::vector<std::string> pieces;
    std::string text;
    // Its row of a table laid out at the end (the text report's projects).
    std::vector<std::string> cells;
    std::unique_ptr<ProjectShare> share;  // the rest, for End
    // The model itself, for a caller that keeps every project's.
    std::optional<ProjectReport> report;
};

// Where a project stands in the report.
struct ProjectPlace {
    std::size_t index = 0;  // in report order, from 0
    std::size_t count = 0;  // the report's projects
};

class ReportPrinter {
  public:
    virtual ~ReportPrinter() = default;
    virtual void Begin(ReportWriter& out) { (void)out; }
    // On a worker thread, for several projects at once: reads nothing that
    // Project or End change. Takes what the part keeps of report; the
    // caller frees the rest once the part is on its way (a large project's
    // model takes a while to free).
    virtual ProjectPart Render(ProjectReport&& report, ProjectPlace place) const = 0;
    // On the worker thread that has just scanned a member, for several
    // members at once: the member's share of its project's part, which
    // Render then takes from MemberReport::rendered, so a large project's
    // part is made on many threads. Empty (the default): Render makes it.
    virtual std::string RenderMember(const MemberReport& member) const {
        (void)member;
        return {};
    }
    // On the writing thread, in report order.
    virtual void Project(ProjectPart& part, ReportWriter& out) = 0;
    // After the last project: the totals, problems and unlisted files.
    virtual void End(const ReportSummary& summary, ReportWriter& out) = 0;
};

}  // namespace larkspan::cli

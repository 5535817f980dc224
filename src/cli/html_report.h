// The HTML report: the JSON report drawn as one self-contained page.
//
// RenderHtmlReport takes the report of `larkspan report --format json`
// ({"larkspan": "<version>", "projects": [...]}, docs/report-format.md) and
// returns a complete HTML document: an overview card per project, inline
// SVG charts, a portfolio view when there are several projects, and
// sortable tables with every error shown where it happened.
//
//   nlohmann::json report = BuildJsonReport(paths);
//   std::ofstream("report.html") << larkspan::cli::RenderHtmlReport(report);
//
// The page loads nothing from anywhere: its one style sheet and its one
// script are inline and pinned by a Content-Security-Policy, so nothing
// else can run. Every text that comes from the files (titles, names, paths,
// messages) is escaped. Any shape of JSON renders; parts that are missing or
// of the wrong type show as absent ("—"), never as a crash.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace larkspan::cli {

std::string RenderHtmlReport(const nlohmann::json& report);

namespace detail {

// Text made safe for HTML text and quoted attribute values: & < > " ' are
// escaped; bytes that are not valid UTF-8, and control characters other
// than tab, LF and CR, become U+FFFD.
std::string EscapeHtml(std::string_view text);

// Base64 of the SHA-256 digest of bytes (the form a CSP hash source takes).
std::string Sha256Base64(std::string_view bytes);

}  // namespace detail
}  // namespace larkspan::cli

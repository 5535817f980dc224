// Renders a JSON report file as the HTML page, for the browser test.
//   render_html_fixture report.json page.html
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/html_report.h"

// Parses the whole report before it opens the page, so an unreadable or malformed input ends with
// status 2 and leaves an existing page untouched; a page fully written gives 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: render_html_fixture REPORT.json PAGE.html\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "render_html_fixture: cannot read " << argv[1] << '\n';
        return 2;
    }
    nlohmann::json report;
    try {
        report = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& error) {
        std::cerr << "render_html_fixture: " << argv[1] << ": " << error.what() << '\n';
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << larkspan::cli::RenderHtmlReport(report);
    // Closing flushes what is still buffered, so a write that fails only now shows in the check
    // below, as does an open that failed.
    out.close();
    if (!out) {
        std::cerr << "render_html_fixture: cannot write " << argv[2] << '\n';
        return 2;
    }
    return 0;
}

// Whether a file is one the report reads: a PATH argument (a project file or
// a group), a project of the list, or a member file one of them names. Asked
// before the output is opened, so a report never replaces its own input.
//
//   if (auto input = FindReportInput(arguments, sources, identity)) refuse(*input);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/project_sources.h"
#include "cli/report_output.h"

namespace larkspan::cli {

// The path, as the report names it, of the first input that is file; absent
// when none is. Reads each project's member lines (on the calling thread).
std::optional<std::string> FindReportInput(const std::vector<std::string>& arguments,
                                           const ProjectList& projects, const FileIdentity& file);

}  // namespace larkspan::cli

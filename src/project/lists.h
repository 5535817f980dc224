// The project-level lists: component files ("Object" lines) and type-library
// files ("Reference" lines) of the thread's current project file.
#pragma once

#include <optional>
#include <string_view>

#include "larkspan/project_file_text.h"
#include "larkspan/string_array.h"

namespace larkspan::project {

// True when the line, trimmed of spaces, is no comment and begins with
// prefix (case-sensitive).
bool IsListLine(std::string_view line, std::string_view prefix);

// The item of an "Object" line: the rest after its last ";" (nullopt without one).
std::optional<std::string_view> ObjectItem(std::string_view line);

// The item of a "Reference" line: the text between its last two "#" (or
// before a single one), cut after its last "\" (nullopt without "#").
std::optional<std::string_view> ReferenceItem(std::string_view line);

// Read the file named by the thread's CurrentProjectPath.
StringArray ListProjectObjects();
StringArray ListProjectReferences();

// The same lists from a project file's text read before.
StringArray ListProjectObjects(const ProjectFileText& project);
StringArray ListProjectReferences(const ProjectFileText& project);

}  // namespace larkspan::project

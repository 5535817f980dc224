// The scanning routines behind every member metric. Each opens the file at
// the given path, runs one rule over its lines, closes the file and returns;
// errors are thrown as larkspan::Error. ScanMember (larkspan/metrics.h) runs
// the same rules over one read.
#pragma once

#include <cstdint>
#include <string>

#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan::analysis {

// Header kinds: forms, classes and user controls have a designer header;
// standard modules do not.
bool HasDesignerHeader(MemberKind kind);

// Line metrics (after the header skip).
std::int32_t CountTotalLines(const std::string& path, bool has_designer_header);
std::int32_t CountCommentLines(const std::string& path, bool has_designer_header);
std::int32_t CountBlankLines(const std::string& path, bool has_designer_header);

// Procedure counters (whole file).
std::int16_t CountPublicProcedures(const std::string& path);
std::int16_t CountPrivateProcedures(const std::string& path);
std::int16_t CountPropertyGets(const std::string& path);
std::int16_t CountPropertyLets(const std::string& path);

// Declaration counters.
std::int32_t CountVariableDeclarations(const std::string& path, bool has_designer_header);
std::int16_t CountEnumDeclarations(const std::string& path);
std::int16_t CountTypeDeclarations(const std::string& path);
std::int16_t CountEventDeclarations(const std::string& path);
std::int16_t CountDeclaredSubs(const std::string& path);
std::int16_t CountDeclaredFunctions(const std::string& path);

// Names and form structure.
std::string ReadFormName(const std::string& path);       // "Begin VB.Form" / "Begin VB.MDIForm"
std::string ReadAttributeName(const std::string& path);  // "Attribute VB_Name"
std::int16_t CountControls(const std::string& path);
std::int16_t CountMenus(const std::string& path);
StringArray ListFormObjects(const std::string& path);

}  // namespace larkspan::analysis

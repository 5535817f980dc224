// How the 8-bit text of project and member files becomes UTF-8.
//
// "auto" (the default): scans look at the file's bytes, and each text that
// is returned (a setting, a list item, a declared name) is decoded on its
// own: as UTF-8 when its bytes are valid UTF-8 holding a non-ASCII byte,
// otherwise as Windows-1252. Any other name ("1252", "932", "CP437", an
// iconv name) decodes every file as a stream in that code page before it is
// scanned. The setting is process-wide and read when a file is opened.
//
//   larkspan::SetCodePage("932");   // Japanese projects
#pragma once

#include <string>
#include <string_view>

namespace larkspan {

// Throws larkspan::Error (5) for a code page this system cannot decode.
void SetCodePage(std::string_view name);
std::string CodePage();

}  // namespace larkspan

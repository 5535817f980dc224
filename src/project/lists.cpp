/*
 * Collects the items of a project's "Object" and "Reference" lines into string arrays. The lines
 * come either from the file named by the thread's current project path or from text already in
 * memory; both sources run through one loop that filters by prefix, extracts the item and decodes
 * it.
 */
#include "project/lists.h"

#include "analysis/memory_lines.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"
#include "platform/thread_state.h"

namespace larkspan::project {
namespace {

// Strips spaces only; a tab stays. The result is a view into the caller's text.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Lines needs AtEnd, ReadLine and Decoded. A line for which extract gives nullopt is skipped
// without an error.
template <class Lines, class Extract>
StringArray ListOfLines(Lines& lines, std::string_view prefix, Extract extract) {
    StringArray list;
    while (!lines.AtEnd()) {
        std::string_view line = lines.ReadLine();
        if (!IsListLine(line, prefix)) continue;
        if (auto item = extract(line)) list.Append(platform::DecodeText(*item, lines.Decoded()));
    }
    return list;
}

template <class Extract>
StringArray ListLines(std::string_view prefix, Extract extract) {
    const std::string path = platform::ThreadCurrentProjectPath();
    platform::TextReader reader(path);
    return ListOfLines(reader, prefix, extract);
}

template <class Extract>
StringArray ListTextLines(const ProjectFileText& project, std::string_view prefix,
                          Extract extract) {
    auto lines = analysis::MemoryLines::OfReadText(project.text, project.decoded);
    return ListOfLines(lines, prefix, extract);
}

}  // namespace

bool IsListLine(std::string_view line, std::string_view prefix) {
    std::string_view trimmed = TrimSpaces(line);
    // An apostrophe as the first character after the spaces marks a comment line.
    if (!trimmed.empty() && trimmed.front() == '\'') return false;
    // A line shorter than prefix yields a shorter piece and so does not match.
    return trimmed.substr(0, prefix.size()) == prefix;
}

// "Object=X; A.OCX" gives " A.OCX": the space after the semicolon stays.
std::optional<std::string_view> ObjectItem(std::string_view line) {
    std::size_t semicolon = line.rfind(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    return line.substr(semicolon + 1);
}

// "Reference=X#0#C:\lib\a.tlb#Text" has "C:\lib\a.tlb" between its last two "#", which gives
// "a.tlb".
std::optional<std::string_view> ReferenceItem(std::string_view line) {
    std::size_t last = line.rfind('#');
    if (last == std::string_view::npos) return std::nullopt;
    // When the only "#" is the first character, last - 1 would wrap round to npos and search the
    // whole line.
    std::size_t before = last == 0 ? std::string_view::npos : line.rfind('#', last - 1);
    std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    std::string_view item = line.substr(start, last - start);
    std::size_t backslash = item.rfind('\\');
    if (backslash != std::string_view::npos) item.remove_prefix(backslash + 1);
    return item;
}

StringArray ListProjectObjects() {
    return ListLines("Object", ObjectItem);
}

StringArray ListProjectReferences() {
    return ListLines("Reference", ReferenceItem);
}

StringArray ListProjectObjects(const ProjectFileText& project) {
    return ListTextLines(project, "Object", ObjectItem);
}

StringArray ListProjectReferences(const ProjectFileText& project) {
    return ListTextLines(project, "Reference", ReferenceItem);
}

}  // namespace larkspan::project

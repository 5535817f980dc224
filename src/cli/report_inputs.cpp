/*
 * Tells whether a file is among a report's inputs by comparing device and inode numbers, so
 * another spelling of a path or a link to the file still matches. The search goes from cheap to
 * costly: first the arguments, then the project paths, and last the member files, for which
 * project files have to be read. It ends at the first match and hands back that input's path. A
 * path that cannot be looked up counts as no match.
 */
#include "cli/report_inputs.h"

#include <sys/stat.h>

#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "platform/path_resolver.h"

namespace larkspan::cli {
namespace {

// A path with a NUL inside is turned away first, since c_str() would end at the NUL and stat would
// look at a different, shorter path.
bool IsFile(const std::string& path, const FileIdentity& file) {
    if (path.find('\0') != std::string::npos) return false;
    struct stat info {};
    return stat(platform::ResolvePath(path).c_str(), &info) == 0 &&
           FileIdentity{info.st_dev, info.st_ino} == file;
}

// The scope has to live until the lookup of source.path in the other overload is done.
bool IsFile(const ProjectSource& source, const FileIdentity& file) {
    const platform::FoundFileScope as_found(source.path, ProjectDirectory(source.path),
                                            source.found_at);
    return IsFile(source.path, file);
}

// The member files of a collection whose Item(i) has MemberFilePath().
template <class Collection, class Count>
std::optional<std::string> MemberThatIs(const Collection& members, Count count,
                                        const FileIdentity& file) {
    // Positions in a collection start at 1, so the count itself is the last valid one.
    for (int i = 1; i <= (members.*count)(); ++i) {
        const std::string path = members.Item(i)->MemberFilePath();
        if (IsFile(path, file)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> MemberOfProjectThatIs(const ProjectSource& source,
                                                 const FileIdentity& file) {
    const platform::FoundFileScope as_found(source.path, ProjectDirectory(source.path),
                                            source.found_at);
    ProjectBasics project;
    try {
        // The collections below are made without an argument, so the path has to be set before the
        // first of them.
        project.SetProjectPath(source.path);
        if (auto found = MemberThatIs(FormCollection(), &FormCollection::CountForms, file))
            return found;
        if (auto found = MemberThatIs(ClassCollection(), &ClassCollection::CountClasses, file))
            return found;
        if (auto found = MemberThatIs(ModuleCollection(), &ModuleCollection::CountModules, file))
            return found;
        return MemberThatIs(ControlCollection(), &ControlCollection::CountControls, file);
    } catch (const Error&) {
        return std::nullopt;  // a project that cannot be read names no member
    }
}

}  // namespace

std::optional<std::string> FindReportInput(const std::vector<std::string>& arguments,
                                           const ProjectList& projects, const FileIdentity& file) {
    for (const std::string& argument : arguments)
        if (IsFile(argument, file)) return argument;
    for (const ProjectSource& source : projects)
        if (!source.error && IsFile(source, file)) return source.path;
    // A second pass, so that a match on any project file is found before the first project is read
    // for its members.
    for (const ProjectSource& source : projects) {
        if (source.error) continue;
        if (auto member = MemberOfProjectThatIs(source, file)) return member;
    }
    return std::nullopt;
}

}  // namespace larkspan::cli

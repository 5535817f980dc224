// From the PATH arguments to the list of projects to analyse.
//
// A PATH is a project file, a project group (".vbg": its "StartupProject="
// and "Project=" lines, relative to the group's folder) or a directory
// (every file below it whose extension is ".vbp" in any letter case, in byte
// order of the path; directory links are not followed and groups found
// there are not expanded). A project reached twice, by the same real path,
// is kept at its first place only.
//
//   SourceList list = CollectProjects({"legacy/", "tools/All.vbg"});
//   for (const ProjectSource& source : list.projects) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/path_glob.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"

namespace larkspan::cli {

struct ProjectSource {
    std::string path;            // the "path" the report shows, also the path opened
    std::optional<Error> error;  // set when the source failed before its project (a group)
    // The file on disk, for a project a directory walk found: opened as it
    // is, never re-split at a "\" in a name (see platform::FoundFileScope).
    std::string found_at;
};

// A member file (".frm", ".cls", ".bas", ".ctl") a directory walk found, to
// be told apart from the files the projects list.
struct MemberFileSource {
    std::string path;      // as the report shows it
    std::string found_at;  // the file on disk
    MemberKind kind = MemberKind::kForm;
};

struct SourceList {
    std::vector<ProjectSource> projects;
    std::vector<MemberFileSource> member_files;  // below the directory arguments
    std::vector<std::string> warnings;           // one line each, without "larkspan: "
};

// Directories are read by up to readers threads at once; below each, a path
// that one of excludes matches (relative to the directory) is passed over,
// a folder not entered.
SourceList CollectProjects(const std::vector<std::string>& arguments, unsigned readers = 1,
                           const std::vector<PathGlob>& excludes = {});

// Whether name ends in extension (".vbp") in any ASCII letter case, after
// at least one other character.
bool HasExtension(std::string_view name, std::string_view extension);

// The member kind a file's extension stands for (".frm", ".cls", ".bas",
// ".ctl" in any ASCII letter case), or none.
std::optional<MemberKind> MemberKindOfFile(std::string_view name);

// The project paths a group file names, in line order, joined to the
// group's folder as the report shows them. Throws larkspan::Error when the
// group file cannot be read.
std::vector<std::string> ReadGroup(const std::string& group_path);

// The project files below a directory, in byte order of their paths, each
// written as the directory argument, "/", and the path below it, read by up
// to readers threads at once, passing over what excludes match. Folders
// that cannot be read are named in warnings, in byte order.
std::vector<std::string> FindProjects(const std::string& directory,
                                      std::vector<std::string>& warnings, unsigned readers = 1,
                                      const std::vector<PathGlob>& excludes = {});

}  // namespace larkspan::cli

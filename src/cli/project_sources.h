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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/path_glob.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"

namespace larkspan::cli {

struct ProjectSource {
    std::string path;  // the "path" the report shows, also the path opened
    // Set when the source failed before its project (a group); shared, so a
    // long list of projects costs a pointer a project for it.
    std::shared_ptr<const Error> error;
    // The file on disk, for a project a directory walk found: opened as it
    // is, never re-split at a "\" in a name (see platform::FoundFileScope).
    std::string found_at;
};

// The projects of a report in a compact form, kept for the whole run: their
// paths in one text, 16 bytes a project besides (a found project's path on
// disk only where it differs from the path shown), errors apart for the few
// sources that failed. Each project is written out when asked for.
class ProjectList {
  public:
    class Iterator {
      public:
        Iterator(const ProjectList& list, std::size_t index) : list_(&list), index_(index) {}
        ProjectSource operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

      private:
        const ProjectList* list_;
        std::size_t index_;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    ProjectSource operator[](std::size_t index) const;
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

    void push_back(const ProjectSource& source);
    void shrink_to_fit();

  private:
    static constexpr std::uint32_t kAsShown = UINT32_MAX;  // found_at: the path itself
    struct Entry {
        std::size_t offset;  // of its path in text_, its found_at after it
        std::uint32_t path_length;
        std::uint32_t found_length;  // or kAsShown
    };
    std::string text_;
    std::vector<Entry> entries_;
    // The sources that failed, by index, in order.
    std::vector<std::pair<std::size_t, std::shared_ptr<const Error>>> errors_;
};

// A member file (".frm", ".cls", ".bas", ".ctl") a directory walk found, to
// be told apart from the files the projects list.
struct MemberFileSource {
    std::string path;      // as the report shows it
    std::string found_at;  // the file on disk
    MemberKind kind = MemberKind::kForm;
    // Its real path, when the walk's listing tells it (no link on the way):
    // see platform::RealPathBelow. Empty otherwise.
    std::string real_path;
};

// The member files directory walks found, in a compact form: each file's
// path below its directory argument once, in blocks of text that are never
// moved or copied once written (so a walk's readers, each filling lists of
// its own, leave no grown and freed copies behind them), the argument's
// shown and disk prefixes once per argument. A tree of many files costs a
// few dozen bytes a file for the whole run.
class MemberFileList {
  public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The file at index, its paths written out.
    MemberFileSource operator[](std::size_t index) const;

    // A file found, relative to its directory argument; plain_entry: it is
    // no link.
    void Add(std::string_view relative, MemberKind kind, bool plain_entry = false);
    // Files added (Add) without prefixes, after these: their text taken
    // over, not copied.
    void Merge(MemberFileList&& files);
    // The lists, one after the other, as Merge would join them, with room
    // made for all their files at once.
    static MemberFileList Join(std::vector<MemberFileList>&& lists);
    // Puts the files in byte order of their relative paths.
    void Sort();
    // Lists each in that order (Sort), joined into one in that order: only
    // merged, so that the lists can be sorted where they were made.
    static MemberFileList JoinSorted(std::vector<MemberFileList>&& lists);
    // The files of one directory argument, added (Add) without prefixes,
    // after these: shown and on disk below the prefixes given (each ready
    // to take a relative path); real_folder: the real path of the folder
    // walked, when known.
    void Append(std::string shown_prefix, std::string disk_prefix, MemberFileList&& files,
                std::string real_folder = {});

  private:
    struct Entry {
        std::uint32_t block;   // of texts_
        std::uint32_t offset;  // of its relative path in the block
        std::uint32_t length : 31;
        std::uint32_t plain_entry : 1;
        MemberKind kind;
    };
    struct Argument {
        std::string shown_prefix;
        std::string disk_prefix;
        std::string real_folder;  // empty when not known
        std::size_t first;        // its first entry
    };
    const Argument& ArgumentOf(std::size_t index) const;
    // The order of Sort.
    bool Before(const Entry& a, const Entry& b) const { return Relative(a) < Relative(b); }
    std::string_view Relative(const Entry& entry) const {
        return std::string_view(texts_[entry.block]).substr(entry.offset, entry.length);
    }

    // Filled one after the other, each up to the room it was made with.
    std::vector<std::string> texts_;
    std::vector<Entry> entries_;
    std::vector<Argument> arguments_;
};

struct SourceList {
    ProjectList projects;
    MemberFileList member_files;        // below the directory arguments
    std::vector<std::string> warnings;  // one line each, without "larkspan: "
};

class WorkerPool;

// Directories are read by up to readers threads at once (the calling one and
// threads of pool, or of one made for the walk when none is given); below
// each, a path that one of excludes matches (relative to the directory) is
// passed over, a folder not entered.
SourceList CollectProjects(const std::vector<std::string>& arguments, unsigned readers = 1,
                           const std::vector<PathGlob>& excludes = {}, WorkerPool* pool = nullptr);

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

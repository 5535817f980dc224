#include "cli/project_sources.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/listed_files.h"
#include "cli/worker_pool.h"
#include "larkspan/project.h"
#include "platform/folder_entries.h"
#include "platform/path_resolver.h"
#include "platform/real_path.h"
#include "platform/text_reader.h"

namespace larkspan::cli {
namespace fs = std::filesystem;

bool HasExtension(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size()) return false;  // ".vbp" alone has no stem
    return platform::EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

std::optional<MemberKind> MemberKindOfFile(std::string_view name) {
    static constexpr std::pair<std::string_view, MemberKind> kExtensions[] = {
        {".frm", MemberKind::kForm},
        {".cls", MemberKind::kClass},
        {".bas", MemberKind::kModule},
        {".ctl", MemberKind::kUserControl}};
    for (const auto& [extension, kind] : kExtensions)
        if (HasExtension(name, extension)) return kind;
    return std::nullopt;
}

ProjectSource ProjectList::operator[](std::size_t index) const {
    const Entry& entry = entries_[index];
    ProjectSource source;
    source.path.assign(text_, entry.offset, entry.path_length);
    if (entry.found_length == kAsShown)
        source.found_at = source.path;
    else
        source.found_at.assign(text_, entry.offset + entry.path_length, entry.found_length);
    const auto error =
        std::lower_bound(errors_.begin(), errors_.end(), index,
                         [](const auto& failed, std::size_t i) { return failed.first < i; });
    if (error != errors_.end() && error->first == index) source.error = error->second;
    return source;
}

void ProjectList::push_back(const ProjectSource& source) {
    const bool as_shown = !source.found_at.empty() && source.found_at == source.path;
    entries_.push_back({text_.size(), static_cast<std::uint32_t>(source.path.size()),
                        as_shown ? kAsShown : static_cast<std::uint32_t>(source.found_at.size())});
    text_ += source.path;
    if (!as_shown) text_ += source.found_at;
    if (source.error) errors_.emplace_back(entries_.size() - 1, source.error);
}

void ProjectList::shrink_to_fit() {
    text_.shrink_to_fit();
    entries_.shrink_to_fit();
    errors_.shrink_to_fit();
}

MemberFileSource MemberFileList::operator[](std::size_t index) const {
    const Entry& entry = entries_[index];
    const Argument& argument = ArgumentOf(index);
    const std::string_view relative = Relative(entry);
    MemberFileSource file;
    file.path = argument.shown_prefix;
    file.path += relative;
    file.found_at = argument.disk_prefix;
    file.found_at += relative;
    file.kind = entry.kind;
    if (entry.plain_entry != 0)
        file.real_path = platform::RealPathBelow(argument.real_folder, relative);
    return file;
}

const MemberFileList::Argument& MemberFileList::ArgumentOf(std::size_t index) const {
    static const Argument kNone{};
    const auto after = std::upper_bound(
        arguments_.begin(), arguments_.end(), index,
        [](std::size_t i, const Argument& argument) { return i < argument.first; });
    return after == arguments_.begin() ? kNone : *std::prev(after);
}

void MemberFileList::Add(std::string_view relative, MemberKind kind, bool plain_entry) {
    // A block's room doubles from the first one's up to kLargest, so a
    // short list stays small and a long one is a few dozen blocks.
    constexpr std::size_t kFirst = 1024;
    constexpr std::size_t kLargest = 64 * 1024;
    if (texts_.empty() || texts_.back().capacity() - texts_.back().size() < relative.size()) {
        const std::size_t room =
            texts_.empty() ? kFirst : std::min(kLargest, 2 * texts_.back().capacity());
        texts_.emplace_back().reserve(std::max(room, relative.size()));
    }
    std::string& text = texts_.back();
    entries_.push_back({static_cast<std::uint32_t>(texts_.size() - 1),
                        static_cast<std::uint32_t>(text.size()),
                        static_cast<std::uint32_t>(relative.size()), plain_entry ? 1u : 0u, kind});
    text += relative;
}

void MemberFileList::Sort() {
    std::sort(entries_.begin(), entries_.end(),
              [&](const Entry& a, const Entry& b) { return Before(a, b); });
}

void MemberFileList::Merge(MemberFileList&& files) {
    if (entries_.empty() && texts_.empty()) {  // taken over
        texts_ = std::move(files.texts_);
        entries_ = std::move(files.entries_);
    } else {
        const auto shift = static_cast<std::uint32_t>(texts_.size());
        std::move(files.texts_.begin(), files.texts_.end(), std::back_inserter(texts_));
        for (Entry entry : files.entries_) {
            entry.block += shift;
            entries_.push_back(entry);
        }
    }
    files = MemberFileList();
}

MemberFileList MemberFileList::Join(std::vector<MemberFileList>&& lists) {
    MemberFileList all;
    std::size_t entries = 0;
    std::size_t texts = 0;
    for (const MemberFileList& list : lists) {
        entries += list.entries_.size();
        texts += list.texts_.size();
    }
    all.entries_.reserve(entries);
    all.texts_.reserve(texts);
    for (MemberFileList& list : lists) all.Merge(std::move(list));
    lists.clear();
    return all;
}

MemberFileList MemberFileList::JoinSorted(std::vector<MemberFileList>&& lists) {
    std::vector<std::size_t> ends;  // of each list's entries in the joined ones
    std::size_t end = 0;
    for (const MemberFileList& list : lists) ends.push_back(end += list.entries_.size());
    MemberFileList all = Join(std::move(lists));
    // Neighbouring runs merged pairwise until one is left.
    const auto first = all.entries_.begin();
    auto before = [&](const Entry& a, const Entry& b) { return all.Before(a, b); };
    while (ends.size() > 1) {
        std::vector<std::size_t> merged;
        for (std::size_t i = 0; i < ends.size(); i += 2) {
            if (i + 1 == ends.size()) {
                merged.push_back(ends[i]);
                break;
            }
            const std::size_t begin = i == 0 ? 0 : ends[i - 1];
            std::inplace_merge(first + static_cast<std::ptrdiff_t>(begin),
                               first + static_cast<std::ptrdiff_t>(ends[i]),
                               first + static_cast<std::ptrdiff_t>(ends[i + 1]), before);
            merged.push_back(ends[i + 1]);
        }
        ends = std::move(merged);
    }
    return all;
}

void MemberFileList::Append(std::string shown_prefix, std::string disk_prefix,
                            MemberFileList&& files, std::string real_folder) {
    const std::size_t first = entries_.size();
    Merge(std::move(files));
    arguments_.push_back(
        {std::move(shown_prefix), std::move(disk_prefix), std::move(real_folder), first});
    // Kept for the whole run: a block left with much room (the last one a
    // list filled) is made to fit.
    for (std::string& text : texts_)
        if (text.capacity() - text.size() > text.capacity() / 4) text.shrink_to_fit();
    texts_.shrink_to_fit();
    entries_.shrink_to_fit();
}

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// The directory argument without trailing slashes, ready to take "/" and a
// relative path.
std::string DirectoryPrefix(const std::string& directory) {
    std::string prefix = directory;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix != "/") prefix += '/';
    return prefix;
}

// The folders below one directory argument, read by several threads at
// once: reading a folder costs the system far more than looking at the few
// names in it. What they find is sorted afterwards, so nothing depends on
// which thread read which folder.
class FolderWalk {
  public:
    // folder: the directory on disk; shown: the argument as given; excludes:
    // the paths below it passed over.
    FolderWalk(const std::string& folder, const std::string& shown,
               const std::vector<PathGlob>& excludes)
        : excludes_(excludes) {
        pending_.push_back({folder, "", shown});
    }

    // Reads every folder on the calling thread and up to readers - 1 others
    // of the pool.
    void Run(unsigned readers, WorkerPool& pool) {
        found_.resize(readers);
        RunOnPool(&pool, readers - 1, [this] { Read(); });
        if (failure_) std::rethrow_exception(failure_);
    }

    // A file found, relative to the directory; plain_entry: it is no link.
    struct Found {
        std::string relative;
        bool plain_entry = false;
    };

    // The project files, in byte order of their relative paths.
    std::vector<Found> TakeFound() {
        std::vector<Found> projects;
        for (Findings& reader : found_) Append(projects, reader.projects);
        std::sort(projects.begin(), projects.end(),
                  [](const Found& a, const Found& b) { return a.relative < b.relative; });
        return projects;
    }
    // The member files, relative to the directory, in byte order.
    MemberFileList TakeMemberFiles() {
        std::vector<MemberFileList> lists;
        for (Findings& reader : found_) lists.push_back(std::move(reader.member_files));
        return MemberFileList::JoinSorted(std::move(lists));
    }
    std::vector<std::string> TakeWarnings() {
        std::vector<std::string> warnings;
        for (Findings& reader : found_) Append(warnings, reader.warnings);
        std::sort(warnings.begin(), warnings.end());
        return warnings;
    }

  private:
    struct Folder {
        std::string path;      // on disk
        std::string relative;  // below the directory argument, "" for itself
        std::string shown;     // as warnings name it
    };

    // What a folder holds besides its member files.
    struct Listing {
        std::vector<Folder> folders;
        std::vector<Found> projects;
        std::vector<std::string> warnings;
    };

    // What one reader found.
    struct Findings {
        std::vector<Found> projects;
        MemberFileList member_files;
        std::vector<std::string> warnings;
    };

    void Read() {
        // What this reader finds is kept in a place of its own, so the lock
        // is taken for the folders alone (the member files kept compact, a
        // few dozen bytes each).
        Findings& found = found_[next_reader_++];
        try {
            std::size_t wake = 0;  // readers to wake for the folders this one found
            std::unique_lock lock(mutex_);
            for (;;) {
                if (pending_.empty() && busy_ > 0 && !failure_) {
                    // Waits for more folders off the lock: at the end of the
                    // walk every reader leaves at once, rather than one after
                    // another through the lock (some 35 us each here).
                    const std::uint32_t seen = changes_.load();
                    ++waiting_;
                    lock.unlock();
                    changes_.wait(seen);
                    if (over_.load()) break;
                    lock.lock();
                    --waiting_;
                    continue;
                }
                if (pending_.empty() || failure_) break;
                const Folder folder = std::move(pending_.back());
                pending_.pop_back();
                ++busy_;
                lock.unlock();
                for (; wake > 0; --wake) changes_.notify_one();  // off the lock
                Listing listing = List(folder, found.member_files);
                Append(found.projects, listing.projects);
                Append(found.warnings, listing.warnings);
                lock.lock();
                --busy_;
                // This reader goes on with one of the folders it found; one
                // waiting reader is woken for each other one, and all of them
                // once the walk is over (rather than all for every folder).
                // (Only readers that wait are woken: a wake costs a call to
                // the system even when none waits.)
                wake = std::min(listing.folders.empty() ? 0 : listing.folders.size() - 1, waiting_);
                Append(pending_, listing.folders);
                ++changes_;
                if (pending_.empty() && busy_ == 0) End();
            }
            if (lock.owns_lock()) lock.unlock();
            // Sorted here, on each reader, so the end of the walk only merges
            // (sorting 2,000 files there took 0.35 ms).
            found.member_files.Sort();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            End();
        }
    }

    // Under the lock: the walk is over (or failed); every waiting reader leaves.
    void End() {
        over_ = true;
        ++changes_;
        changes_.notify_all();
    }

    template <class T>
    static void Append(std::vector<T>& to, std::vector<T>& from) {
        std::move(from.begin(), from.end(), std::back_inserter(to));
    }

    // The kind of each entry comes with the listing where the file system
    // gives it; only an entry of unknown kind is looked up on its own. The
    // member files go to member_files.
    Listing List(const Folder& folder, MemberFileList& member_files) const {
        Listing listing;
        const std::string prefix =
            folder.path.empty() || folder.path.back() == '/' ? folder.path : folder.path + '/';
        // Each entry's path below the directory, made in one text: most are
        // member files, kept in member_files' own text.
        std::string below = folder.relative.empty() ? std::string() : folder.relative + '/';
        const std::size_t below_folder = below.size();
        std::error_code error;
        platform::ListFolder(
            folder.path,
            [&](std::string_view name, platform::EntryKind kind) {
                below.resize(below_folder);
                below += name;
                // Wanted for a folder, a link or an entry of unknown kind only.
                auto path = [&] { return prefix + std::string(name); };
                bool type_error = false;
                if (kind == platform::EntryKind::kUnknown) {
                    std::error_code look_error;
                    const fs::file_status status = fs::symlink_status(path(), look_error);
                    type_error = static_cast<bool>(look_error);
                    kind = type_error                 ? platform::EntryKind::kOther
                           : fs::is_symlink(status)   ? platform::EntryKind::kLink
                           : fs::is_directory(status) ? platform::EntryKind::kFolder
                                                      : platform::EntryKind::kOther;
                }
                const bool link = kind == platform::EntryKind::kLink;
                const bool plain_entry = !link && !type_error;  // no link, as the listing tells
                // A link to a folder is not followed, nor taken for a file.
                auto links_to_folder = [&] {
                    std::error_code ignored;
                    return link && fs::is_directory(path(), ignored);
                };
                if (kind == platform::EntryKind::kFolder) {
                    if (AnyMatchesAllBelow(excludes_, below)) return;  // not entered
                    listing.folders.push_back(
                        {path(), below, DirectoryPrefix(folder.shown) + std::string(name)});
                } else if (HasExtension(name, ".vbp") && !AnyMatches(excludes_, below)) {
                    // Any other entry is a project file, whose problems the report shows.
                    if (!links_to_folder()) listing.projects.push_back({below, plain_entry});
                } else if (const auto member_kind = MemberKindOfFile(name);
                           member_kind && !AnyMatches(excludes_, below) && !links_to_folder()) {
                    member_files.Add(below, *member_kind, plain_entry);
                }
            },
            error);
        if (error)
            listing.warnings.push_back("cannot read directory " + folder.shown + ": " +
                                       error.message());
        return listing;
    }

    const std::vector<PathGlob>& excludes_;
    std::mutex mutex_;
    std::vector<Folder> pending_;
    std::size_t busy_ = 0;  // folders being read
    // Changed (under the lock) whenever folders are added or the walk is
    // over; readers with nothing to do wait for it to change.
    std::atomic<std::uint32_t> changes_{0};
    std::atomic<bool> over_{false};
    std::size_t waiting_ = 0;      // readers waiting for changes_ to change
    std::vector<Findings> found_;  // a place for each reader
    std::atomic<std::size_t> next_reader_{0};
    std::exception_ptr failure_;
};

// The real path of a project, so that one reached twice is reported once.
std::string RealPathKey(const std::string& path, const std::string& found_at) {
    return platform::RealPath(found_at.empty() ? platform::ResolvePath(path) : found_at);
}

class SourceCollector {
  public:
    // real_path: the project's, when the walk that found it tells it.
    void AddProject(std::string path, std::string found_at = {}, std::string real_path = {}) {
        if (FirstTime(path, found_at, real_path))
            list_.projects.push_back({std::move(path), nullptr, std::move(found_at)});
    }
    void AddFailed(std::string path, Error error) {
        if (FirstTime(path, {}, {}))
            list_.projects.push_back(
                {std::move(path), std::make_shared<const Error>(std::move(error)), {}});
    }
    void Warn(std::string text) { list_.warnings.push_back(std::move(text)); }
    std::vector<std::string>& Warnings() { return list_.warnings; }
    MemberFileList& MemberFiles() { return list_.member_files; }
    SourceList Take() {
        list_.projects.shrink_to_fit();  // kept for the whole run
        return std::move(list_);
    }

  private:
    // A path holding NUL names no file (its project fails on its own): cut
    // at the NUL it would stand for another one.
    bool FirstTime(const std::string& path, const std::string& found_at,
                   const std::string& real_path) {
        if (path.find('\0') != std::string::npos) return true;
        return seen_.Add(real_path.empty() ? RealPathKey(path, found_at) : real_path) ==
               ListedFiles::kFirstTime;
    }

    SourceList list_;
    ListedFiles seen_;  // by real path
};

}  // namespace

std::vector<std::string> ReadGroup(const std::string& group_path) {
    std::string folder = ProjectDirectory(group_path);
    if (folder.empty()) folder = "./";
    std::vector<std::string> projects;
    platform::TextReader reader(group_path);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLine();
        std::string_view text;
        if (StartsWith(line, "StartupProject="))
            text = line.substr(15);
        else if (StartsWith(line, "Project="))
            text = line.substr(8);
        else
            continue;
        std::string relative(text);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        projects.push_back(StartsWith(relative, "/") ? relative : folder + relative);
    }
    return projects;
}

namespace {

// A project a walk found: as shown, on disk, and its real path when the
// walk tells it.
struct FoundProject {
    std::string shown;
    std::string on_disk;
    std::string real;
};

// The real path of a folder a walk starts from, when it has one.
std::string RealFolder(const std::string& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    return error ? std::string() : real.string();
}

// The projects below folder (the directory on disk), named below the
// directory as it was given, each handed to found (in byte order of the
// path below) as soon as it is written out; returns how many.
// The member files found go to member_files when it is given.
template <class Found>
std::size_t FindProjectsIn(const std::string& folder, const std::string& directory,
                           std::vector<std::string>& warnings, unsigned readers,
                           const std::vector<PathGlob>& excludes, const Found& found,
                           WorkerPool* pool = nullptr, MemberFileList* member_files = nullptr) {
    // No more readers than cores: they would only wait for each other.
    readers = std::clamp(readers, 1u, std::max(1u, std::thread::hardware_concurrency()));
    std::optional<WorkerPool> own_pool;
    if (pool == nullptr) pool = &own_pool.emplace(readers - 1);
    // The threads the walk wants start while it reads the first folder.
    pool->Prestart(readers - 1);
    FolderWalk walk(folder, directory, excludes);
    walk.Run(readers, *pool);
    for (std::string& warning : walk.TakeWarnings()) warnings.push_back(std::move(warning));
    auto below = walk.TakeFound();  // byte order of the path below
    const std::string shown_prefix = DirectoryPrefix(directory);
    const std::string disk_prefix = DirectoryPrefix(folder);
    const std::string real_folder = RealFolder(folder);
    if (member_files != nullptr)
        member_files->Append(shown_prefix, disk_prefix, walk.TakeMemberFiles(), real_folder);
    for (auto& [relative, plain_entry] : below) {
        found(FoundProject{
            shown_prefix + relative, disk_prefix + relative,
            plain_entry ? platform::RealPathBelow(real_folder, relative) : std::string()});
        std::string().swap(relative);  // the whole list is not held twice
    }
    return below.size();
}

}  // namespace

std::vector<std::string> FindProjects(const std::string& directory,
                                      std::vector<std::string>& warnings, unsigned readers,
                                      const std::vector<PathGlob>& excludes) {
    // The folder is looked up as every path is ("\" or another letter case).
    std::vector<std::string> shown;
    FindProjectsIn(platform::ResolvePath(directory), directory, warnings, readers, excludes,
                   [&](FoundProject&& project) { shown.push_back(std::move(project.shown)); });
    return shown;
}

SourceList CollectProjects(const std::vector<std::string>& arguments, unsigned readers,
                           const std::vector<PathGlob>& excludes, WorkerPool* pool) {
    SourceCollector collector;
    for (const std::string& argument : arguments) {
        std::error_code error;
        const std::string folder = platform::ResolvePath(argument);
        if (fs::is_directory(folder, error)) {
            const std::size_t found = FindProjectsIn(
                folder, argument, collector.Warnings(), readers, excludes,
                [&](FoundProject&& project) {
                    collector.AddProject(std::move(project.shown), std::move(project.on_disk),
                                         std::move(project.real));
                },
                pool, &collector.MemberFiles());
            if (found == 0) collector.Warn("no project files (.vbp) found in " + argument);
        } else if (HasExtension(argument, ".vbg")) {
            try {
                auto projects = ReadGroup(argument);
                if (projects.empty()) collector.Warn("no projects named in group " + argument);
                for (std::string& project : projects) collector.AddProject(std::move(project));
            } catch (const Error& failure) {
                collector.AddFailed(argument, failure);
            }
        } else {
            // Reported all the same: a project file may bear any name.
            if (!HasExtension(argument, ".vbp"))
                collector.Warn(argument + " does not look like a project file (.vbp or .vbg)");
            collector.AddProject(argument);
        }
    }
    return collector.Take();
}

}  // namespace larkspan::cli

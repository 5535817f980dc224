#include "cli/project_sources.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "larkspan/project.h"
#include "platform/path_resolver.h"
#include "platform/text_reader.h"

namespace larkspan::cli {
namespace fs = std::filesystem;

namespace {

bool HasExtension(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size()) return false;  // ".vbp" alone has no stem
    auto tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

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

// The type of each entry comes with the directory listing where the file
// system gives it; only an entry of unknown type is looked up on its own.
void Walk(const fs::path& folder, const std::string& relative, std::vector<std::string>& found,
          std::vector<std::string>& warnings, const std::string& shown) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        warnings.push_back("cannot read directory " + shown + ": " + error.message());
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        std::error_code type_error;
        const bool link = entry.is_symlink(type_error);
        if (!link && entry.is_directory(type_error)) {
            std::string below = relative.empty() ? name : relative + "/" + name;
            Walk(entry.path(), below, found, warnings, DirectoryPrefix(shown) + name);
        } else if (HasExtension(name, ".vbp")) {
            // A link to a folder is not followed; any other entry is a
            // project file, whose problems the report shows.
            if (!(link && entry.is_directory(type_error)))
                found.push_back(relative.empty() ? std::move(name) : relative + "/" + name);
        }
    }
    if (error) warnings.push_back("cannot read directory " + shown + ": " + error.message());
}

// The real path of a project, so that one reached twice is reported once.
std::string RealPathKey(const std::string& path) {
    const fs::path resolved = platform::ResolvePath(path);
    std::error_code error;
    fs::path real = fs::canonical(resolved, error);
    if (!error) return real.string();
    real = fs::weakly_canonical(fs::absolute(resolved, error), error);
    return error ? resolved.string() : real.string();
}

class SourceCollector {
  public:
    void AddProject(std::string path) {
        if (seen_.insert(RealPathKey(path)).second)
            list_.projects.push_back({std::move(path), std::nullopt});
    }
    void AddFailed(std::string path, Error error) {
        if (seen_.insert(RealPathKey(path)).second)
            list_.projects.push_back({std::move(path), std::move(error)});
    }
    void Warn(std::string text) { list_.warnings.push_back(std::move(text)); }
    std::vector<std::string>& Warnings() { return list_.warnings; }
    SourceList Take() { return std::move(list_); }

  private:
    SourceList list_;
    std::set<std::string> seen_;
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

std::vector<std::string> FindProjects(const std::string& directory,
                                      std::vector<std::string>& warnings) {
    std::vector<std::string> below;
    Walk(fs::path(directory), "", below, warnings, directory);
    std::sort(below.begin(), below.end());  // byte order of the whole path below
    const std::string prefix = DirectoryPrefix(directory);
    std::vector<std::string> projects;
    projects.reserve(below.size());
    for (const std::string& relative : below) projects.push_back(prefix + relative);
    return projects;
}

SourceList CollectProjects(const std::vector<std::string>& arguments) {
    SourceCollector collector;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (fs::is_directory(argument, error)) {
            const auto projects = FindProjects(argument, collector.Warnings());
            if (projects.empty()) collector.Warn("no project files (.vbp) found in " + argument);
            for (const std::string& project : projects) collector.AddProject(project);
        } else if (HasExtension(argument, ".vbg")) {
            try {
                auto projects = ReadGroup(argument);
                if (projects.empty()) collector.Warn("no projects named in group " + argument);
                for (std::string& project : projects) collector.AddProject(std::move(project));
            } catch (const Error& failure) {
                collector.AddFailed(argument, failure);
            }
        } else {
            collector.AddProject(argument);
        }
    }
    return collector.Take();
}

}  // namespace larkspan::cli

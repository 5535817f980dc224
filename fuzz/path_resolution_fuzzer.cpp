// Path resolution on arbitrary folder trees and paths.
//
// The input first builds a small tree in a fresh folder (files, folders,
// symbolic links, FIFOs, with names differing in letter case), then gives a
// path below that folder. The resolved path must keep every component of
// the path up to ASCII letter case, take an exact name where one exists and
// otherwise the first matching entry in byte order, be stable when resolved
// again, and opening it must give a documented open error or a reader; a
// path holding a NUL character names no file and must fail. A component
// that matches nothing as text may be found as its Windows-1252 bytes.
//
// Then a group file of entries with NULs and raw bytes, some naming the
// tree's entries, goes through the report's project list: its projects keep
// the group's order, every entry holding NUL stays (error 75 on its own), and
// no two projects are one file. Nothing may be left open.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/project_sources.h"
#include "fuzz_support.h"
#include "larkspan/project.h"
#include "platform/path_resolver.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"

namespace {

namespace fs = std::filesystem;
using larkspan::fuzz::ErrorOf;

char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Fold);
    return out;
}

std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > at) parts.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entries of folder equal to name without regard to ASCII case.
std::vector<std::string> CaseMatches(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string candidate = entry.path().filename().string();
        if (Folded(candidate) == Folded(name)) matches.push_back(candidate);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

// An entry name from the input: no "/" or NUL, not "." or "..".
std::string EntryName(FuzzedDataProvider& input) {
    std::string name = input.ConsumeRandomLengthString(12);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '/' || c == 0; }),
               name.end());
    if (name.empty() || name == "." || name == "..") name = "x" + name;
    return name;
}

// Builds up to eight entries below root; folders may hold later entries.
// Returns the entries' paths below root.
std::vector<std::string> BuildTree(FuzzedDataProvider& input, const std::string& root) {
    std::vector<std::string> made;
    std::vector<std::string> folders{root};
    const int entries = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < entries; ++i) {
        const std::string& parent =
            folders[input.ConsumeIntegralInRange<std::size_t>(0, folders.size() - 1)];
        const std::string path = parent + "/" + EntryName(input);
        made.push_back(path.substr(root.size() + 1));
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0:
                if (::mkdir(path.c_str(), 0755) == 0) folders.push_back(path);
                break;
            case 1:  // a link to a name in the same folder (maybe itself: a loop)
                (void)::symlink(EntryName(input).c_str(), path.c_str());
                break;
            case 2:
                (void)::mkfifo(path.c_str(), 0644);
                break;
            default: {
                FILE* file = std::fopen(path.c_str(), "wx");
                if (file != nullptr) {
                    std::fputs("Type=Exe\r\n", file);
                    std::fclose(file);
                }
            }
        }
    }
    return made;
}

void CheckResolution(const std::string& root, const std::string& relative) {
    const std::string path = root + "/" + relative;
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');

    const std::string resolved = larkspan::platform::ResolvePath(path);
    FUZZ_CHECK(resolved.find('\\') == std::string::npos, "a backslash survived: " + resolved);
    FUZZ_CHECK(larkspan::platform::ResolvePath(resolved) == resolved,
               "resolving again changed " + resolved);
    if (resolved == normal) return;  // exact, or nothing matched: the open reports it

    // Otherwise every component was found: same components up to case, the
    // exact name where it exists, else the first case match in byte order.
    const auto asked = Components(normal);
    const auto found = Components(resolved);
    FUZZ_CHECK(asked.size() == found.size(), "components differ: " + normal + " -> " + resolved);
    std::string folder = "/";
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::string& want = asked[i];
        const std::string& got = found[i];
        if (want != "." && want != "..") {
            const bool exact = Exists(folder + want);
            if (exact) {
                FUZZ_CHECK(got == want, "exact name " + want + " replaced by " + got);
            } else if (auto matches = CaseMatches(folder, want); !matches.empty()) {
                FUZZ_CHECK(matches.front() == got, "not the first match in byte order: " + got);
            } else {  // found as the Windows-1252 bytes of its text
                FUZZ_CHECK(Folded(larkspan::platform::DecodeWindows1252(got)) == Folded(want),
                           "component " + want + " became " + got);
            }
        } else {
            FUZZ_CHECK(got == want, "dot component changed");
        }
        folder += got + "/";
    }
}

void CheckOpen(const std::string& root, const std::string& relative) {
    const std::string path = root + "/" + relative;
    int error = ErrorOf([&] {
        larkspan::platform::TextReader reader(path);
        while (!reader.AtEnd()) reader.ReadLine();
    });
    FUZZ_CHECK(error == 0 || error == larkspan::kFileNotFound ||
                   error == larkspan::kPermissionDenied || error == larkspan::kPathFileAccessError,
               "open error " + std::to_string(error));
    if (path.find('\0') != std::string::npos)
        FUZZ_CHECK(error == larkspan::kPathFileAccessError,
                   "a path holding NUL opened with result " + std::to_string(error));
}

// A group of up to six entries: random bytes (NULs and raw bytes among
// them) or a tree entry, maybe followed by a NUL and more.
void CheckGroup(FuzzedDataProvider& input, const std::string& root,
                const std::vector<std::string>& made) {
    std::string group = "VBGROUP 5.0\r\n";
    const int entries = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < entries; ++i) {
        group += input.ConsumeBool() ? "Project=" : "StartupProject=";
        if (!made.empty() && input.ConsumeBool()) {
            group += made[input.ConsumeIntegralInRange<std::size_t>(0, made.size() - 1)];
            if (input.ConsumeBool()) group += std::string(1, '\0');
        }
        std::string tail = input.ConsumeRandomLengthString(16);
        tail.erase(
            std::remove_if(tail.begin(), tail.end(), [](char c) { return c == '\r' || c == '\n'; }),
            tail.end());
        group += tail + "\r\n";
    }
    const std::string group_path = root + "/G.vbg";
    FILE* file = std::fopen(group_path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(group.data(), 1, group.size(), file);
    std::fclose(file);

    const std::vector<std::string> named = larkspan::cli::ReadGroup(group_path);
    const larkspan::cli::SourceList list = larkspan::cli::CollectProjects({group_path});
    std::size_t at = 0;  // the projects are the entries in order, some left out
    std::vector<std::string> files;
    for (const larkspan::cli::ProjectSource& project : list.projects) {
        while (at < named.size() && named[at] != project.path) {
            FUZZ_CHECK(named[at].find('\0') == std::string::npos,
                       "an entry holding NUL was left out");
            ++at;
        }
        FUZZ_CHECK(at < named.size(), "a project the group does not name: " + project.path);
        ++at;
        if (project.path.find('\0') != std::string::npos) {
            larkspan::ProjectBasics basics;
            const int error = ErrorOf([&] { basics.SetProjectPath(project.path); });
            FUZZ_CHECK(error == larkspan::kPathFileAccessError,
                       "a path holding NUL opened with result " + std::to_string(error));
            continue;
        }
        std::error_code error;
        const fs::path real = fs::canonical(larkspan::platform::ResolvePath(project.path), error);
        if (error) continue;
        FUZZ_CHECK(std::find(files.begin(), files.end(), real.string()) == files.end(),
                   "one file listed twice: " + real.string());
        files.push_back(real.string());
    }
    for (; at < named.size(); ++at)
        FUZZ_CHECK(named[at].find('\0') == std::string::npos, "an entry holding NUL was left out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = [] {
        std::string folder = "/dev/shm/larkspan-path-fuzz-" + std::to_string(::getpid());
        fs::create_directories(folder);
        return folder;
    }();
    static std::uint64_t round = 0;
    const std::string root = base + "/" + std::to_string(round++);

    FuzzedDataProvider input(data, size);
    larkspan::fuzz::DescriptorGuard descriptors;
    fs::create_directory(root);
    const std::vector<std::string> made = BuildTree(input, root);
    CheckGroup(input, root, made);
    const std::string relative = input.ConsumeRemainingBytesAsString();
    CheckResolution(root, relative);
    CheckOpen(root, relative);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

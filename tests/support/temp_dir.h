// A temporary folder for tests, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "larkspan/error.h"

namespace larkspan::testing {

class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("larkspan-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes bytes exactly as given (line ends included) to a file below
    // the folder, creating folders on the way; returns its full path.
    std::string Write(std::string_view relative, std::string_view bytes) const {
        auto file = path_ / std::filesystem::path(std::string(relative));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

    std::string Path(std::string_view relative) const {
        return (path_ / std::filesystem::path(std::string(relative))).string();
    }

  private:
    std::filesystem::path path_;
};

// Joins lines with CR LF, the line end of project and source files.
inline std::string CrLf(std::initializer_list<std::string_view> lines, bool final_break = true) {
    std::string text;
    bool first = true;
    for (auto line : lines) {
        if (!first) text += "\r\n";
        text += line;
        first = false;
    }
    if (final_break && lines.size() > 0) text += "\r\n";
    return text;
}

// Runs body and returns the number of the larkspan::Error it throws, or 0.
template <class Body>
int ErrorNumberOf(Body&& body) {
    try {
        body();
    } catch (const larkspan::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace larkspan::testing

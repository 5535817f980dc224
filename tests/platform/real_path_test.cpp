#include "platform/real_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;
using larkspan::testing::TempDir;

// What the standard library gives: the real path of an existing file, else
// the real path of as much of it as exists, else the path as written.
std::string Expected(const std::string& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (!error) return real.string();
    real = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : real.string();
}

// While one lives, the working folder is the one given.
class InFolder {
  public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(before_); }

  private:
    fs::path before_;
};

// A tree with folder and file links, a chain, a link to "..", dangling and
// looping links, and names that differ only in letter case.
class RealPathTree : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("a/b/file.frm", "");
        dir_.Write("a/File.frm", "");
        dir_.Write("a/file.frm", "");
        dir_.Write("A/x.frm", "");
        const fs::path root = dir_.path();
        fs::create_directory_symlink("a/b", root / "dirlink");
        fs::create_directory_symlink("A", root / "Alink");
        fs::create_symlink("a/b/file.frm", root / "filelink");
        fs::create_symlink("chain2", root / "chain1");
        fs::create_symlink("filelink", root / "chain2");
        fs::create_directory_symlink("..", root / "a/b/up");
        fs::create_symlink("nowhere", root / "dangling");
        fs::create_symlink("loop2", root / "loop1");
        fs::create_symlink("loop1", root / "loop2");
        real_root_ = fs::canonical(root).string();
    }

    // Relative to the tree's folder.
    const std::vector<std::string> paths_ = {"a/b/file.frm",
                                             "a/File.frm",
                                             "a/file.frm",
                                             "A/x.frm",
                                             "A/file.frm",
                                             "a/x.frm",
                                             "dirlink/file.frm",
                                             "dirlink/../File.frm",
                                             "Alink/x.frm",
                                             "filelink",
                                             "chain1",
                                             "a/b/up/File.frm",
                                             "a/b/up/b/file.frm",
                                             "a/b/up",
                                             "dirlink",
                                             "dangling",
                                             "dangling/x.frm",
                                             "loop1",
                                             "loop1/x.frm",
                                             "missing.frm",
                                             "nofolder/missing.frm",
                                             "a/b/file.frm/x",
                                             "a/b/file.frm/",
                                             "./a/./b/file.frm",
                                             "a//b///file.frm",
                                             "a/b/../File.frm",
                                             "a/nofolder/../File.frm",
                                             "a/b/file.frm/../file.frm",
                                             "a/b/file.frm/./x",
                                             "dirlink/../b/file.frm",
                                             "a/b/up/../a/File.frm",
                                             "Alink/../a/File.frm",
                                             "a/b/up/b/up/b/file.frm",
                                             "a",
                                             "a/",
                                             "a/b/.",
                                             "a/b/..",
                                             ".",
                                             "..",
                                             "",
                                             std::string("a/File.frm\0b/file.frm", 21)};

    TempDir dir_;
    std::string real_root_;
};

TEST_F(RealPathTree, EqualsTheFullResolutionWithAndWithoutTheCache) {
    const std::string root = dir_.path().string();
    const InFolder in_tree(root);
    std::vector<std::string> asked;
    for (const std::string& path : paths_) {
        asked.push_back(path);
        asked.push_back(root + "/" + path);
    }
    asked.push_back("/");
    asked.push_back("/" + root + "/a//b/file.frm");
    asked.push_back("../" + dir_.path().filename().string() + "/a/File.frm");
    std::vector<std::string> expected;
    for (const std::string& path : asked) expected.push_back(Expected(path));
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(RealPath(asked[i]), expected[i]) << "no cache: " << asked[i];
    {
        const RealPathCache cache;
        // Twice forwards and once backwards: each folder asked about first
        // and again after others, through links and in other letter case.
        for (int round = 0; round < 3; ++round)
            for (std::size_t k = 0; k < asked.size(); ++k) {
                const std::size_t i = round < 2 ? k : asked.size() - 1 - k;
                EXPECT_EQ(RealPath(asked[i]), expected[i]) << "round " << round << ": " << asked[i];
            }
    }
    {
        // What a lookup saw spares the look at the file: the same answers.
        const RealPathCache cache;
        for (const std::string& path : asked) {
            Seen seen = Seen::kNothing;
            const std::string found = ResolvePath(path, &seen);
            EXPECT_EQ(RealPath(found, seen), Expected(found)) << path;
        }
    }
    // Worked out by hand, so that the reference itself is checked.
    const std::string file = real_root_ + "/a/b/file.frm";
    EXPECT_EQ(RealPath("dirlink/file.frm"), file);
    EXPECT_EQ(RealPath("chain1"), file);
    EXPECT_EQ(RealPath("a/b/up/File.frm"), real_root_ + "/a/File.frm");
    EXPECT_EQ(RealPath("dangling/x.frm"), real_root_ + "/dangling/x.frm");  // not followed
    EXPECT_EQ(RealPath("nofolder/missing.frm"), real_root_ + "/nofolder/missing.frm");
    EXPECT_EQ(RealPath(""), "");
}

// Every file a walk that follows no link finds: below the real path of the
// folder walked, as the full resolution has it.
TEST_F(RealPathTree, AWalksFilesAreBelowTheRealPathOfItsFolder) {
    for (const fs::path& walked : {dir_.path(), dir_.path() / "a", dir_.path() / "dirlink"}) {
        const std::string real_folder = fs::canonical(walked).string();
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(walked)) {
            if (entry.is_symlink() || !entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), walked).string();
            EXPECT_EQ(RealPathBelow(real_folder, relative), Expected(entry.path().string()))
                << relative;
            ++files;
        }
        EXPECT_GT(files, 0u) << walked;
    }
    EXPECT_EQ(RealPathBelow("/", "x.frm"), "/x.frm");
    EXPECT_EQ(RealPathBelow("", "x.frm"), "") << "the folder's real path not known";
}

TEST_F(RealPathTree, ACacheNeverAnswersForAnotherRun) {
    const std::string path = dir_.Path("moved/f.frm");
    dir_.Write("moved/f.frm", "");
    {
        const RealPathCache cache;
        EXPECT_EQ(RealPath(path), real_root_ + "/moved/f.frm");
    }
    // Between runs the folder becomes a link to another one.
    fs::rename(dir_.path() / "moved", dir_.path() / "elsewhere");
    fs::create_directory_symlink("elsewhere", dir_.path() / "moved");
    const RealPathCache cache;
    EXPECT_EQ(RealPath(path), real_root_ + "/elsewhere/f.frm");
}

}  // namespace
}  // namespace larkspan::platform

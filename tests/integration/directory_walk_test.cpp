// The directory search read by several threads at once finds what one
// thread finds, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/project_sources.h"
#include "command_runner.h"

namespace larkspan::testing {
namespace {

namespace fs = std::filesystem;

TEST(DirectoryWalk, EveryNumberOfReadersFindsTheSameProjectsInByteOrder) {
    TempDir dir;
    const fs::path root = dir.path() / "tree";
    std::vector<std::string> expected;
    // Wide and deep: 8 folders of 6 sub-folders, projects at every depth,
    // extensions in any letter case, other files and a folder link between.
    for (int a = 0; a < 8; ++a) {
        const std::string top = "t" + std::to_string(a);
        WriteFile(root / top / ("P" + std::to_string(a) + ".VBP"), "Type=Exe\r\n");
        expected.push_back("tree/" + top + "/P" + std::to_string(a) + ".VBP");
        for (int b = 0; b < 6; ++b) {
            const std::string sub = top + "/s" + std::to_string(b);
            WriteFile(root / sub / "Form1.frm", "VERSION 5.00\r\n");
            if (b % 2 == 0) {
                WriteFile(root / sub / "deep" / "Q.vbp", "Type=Exe\r\n");
                expected.push_back("tree/" + sub + "/deep/Q.vbp");
            }
        }
    }
    WriteFile(root / "a.vbp", "Type=Exe\r\n");
    expected.push_back("tree/a.vbp");
    fs::create_directory_symlink(root / "t1", root / "t0" / "link");  // not followed
    std::sort(expected.begin(), expected.end());

    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (unsigned readers : {1u, 2u, 8u, 64u}) {
        std::vector<std::string> warnings;
        EXPECT_EQ(cli::FindProjects("tree", warnings, readers), expected) << readers;
        EXPECT_TRUE(warnings.empty()) << readers;
    }
    fs::current_path(before);
}

}  // namespace
}  // namespace larkspan::testing

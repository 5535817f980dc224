#include "platform/path_resolver.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

using larkspan::testing::TempDir;

TEST(ResolvePath, FindsFilesWrittenWithBackslashesAndOtherLetterCase) {
    TempDir dir;
    dir.Write("Forms/frmMain.frm", "x");
    dir.Write("shared/Utils.bas", "x");
    const std::string root = dir.path().string();
    const struct {
        std::string asked;
        std::string found;
    } cases[] = {
        {root + "/Forms/frmMain.frm", root + "/Forms/frmMain.frm"},
        {root + "\\Forms\\frmMain.frm", root + "/Forms/frmMain.frm"},
        {root + "/FORMS\\FRMMAIN.FRM", root + "/Forms/frmMain.frm"},
        {root + "/Forms/../shared/utils.BAS", root + "/Forms/../shared/Utils.bas"},
        {root + "\\Forms\\..\\SHARED\\utils.bas", root + "/Forms/../shared/Utils.bas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePath(c.asked), c.found) << c.asked;
        EXPECT_TRUE(IsRegularFile(c.asked)) << c.asked;
    }
}

TEST(ResolvePath, TakesTheFirstCaseInsensitiveMatchInByteOrder) {
    TempDir dir;
    dir.Write("b/Main.frm", "upper");
    dir.Write("b/main.frm", "lower");
    const std::string root = dir.path().string();
    EXPECT_EQ(ResolvePath(root + "/b/MAIN.frm"), root + "/b/Main.frm");
    EXPECT_EQ(ResolvePath(root + "/b/main.frm"), root + "/b/main.frm");  // exact wins
}

TEST(ResolvePath, LeavesMissingPathsForTheOpenToReport) {
    TempDir dir;
    const std::string root = dir.path().string();
    EXPECT_EQ(ResolvePath(root + "\\nothing\\here.frm"), root + "/nothing/here.frm");
    EXPECT_EQ(ResolvePath(""), "");
    EXPECT_FALSE(IsRegularFile(root + "/nothing"));
    EXPECT_FALSE(IsRegularFile(root));
}

TEST(IsRegularFile, ExcludesHiddenFiles) {
    TempDir dir;
    dir.Write(".hidden.exe", "x");
    EXPECT_FALSE(IsRegularFile(dir.Path(".hidden.exe")));
}

}  // namespace
}  // namespace larkspan::platform

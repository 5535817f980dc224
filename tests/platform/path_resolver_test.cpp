#include "platform/path_resolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// Names that fold alike and names around the letters in byte order ("[",
// "_", "`", "{"), asked in other letter case with and without kept
// listings: each time the first name in byte order that matches.
TEST(ResolvePath, KeptListingsGiveTheFirstMatchOfEveryName) {
    TempDir dir;
    const std::vector<std::string> names = {"ABC.bas", "AbC.bas", "abc.bas",      "a_x.bas",
                                            "A[x.bas", "a`x.bas", "a{x.bas",      "Ab.bas",
                                            "b.bas",   "B.BAS",   "\xC3\xA9.bas", "\xC3\x89.bas",
                                            "zz.bas",  "Z.bas",   "_.bas"};
    for (const std::string& name : names) dir.Write("d/" + name, "x");
    dir.Write("D2/x.bas", "x");  // a second folder, apart only in case from "d"
    const std::string root = dir.path().string();
    auto found = [&](const std::string& asked) {
        std::string first;
        for (const std::string& name : names)
            if (EqualIgnoringAsciiCase(name, asked) && (first.empty() || name < first))
                first = name;
        return first.empty() ? root + "/D/" + asked : root + "/d/" + first;  // else as written
    };
    const std::vector<std::string> asked = {
        "ABC.BAS", "abc.BAS", "A_X.BAS", "a[X.bas",      "A`X.BAS", "A{x.bas",    "AB.bas",
        "B.bas",   "ZZ.BAS",  "z.bas",   "\xC3\xA9.BAS", "_.BAS",   "nothing.bas"};
    auto check = [&](const char* what) {
        for (int round = 0; round < 2; ++round) {
            for (const std::string& name : asked)
                EXPECT_EQ(ResolvePath(root + "/D/" + name), found(name)) << name << ", " << what;
            EXPECT_EQ(ResolvePath(root + "/d2/X.BAS"), root + "/D2/x.bas") << what;
        }
    };
    check("read afresh");
    {
        const FolderListingCache small(8);  // fewer names than the folder holds
        check("too large to keep");
    }
    const FolderListingCache cache;
    check("kept");
}

// The same member path in two projects found by a walk, each folder with
// its own letter case: asked again and again, each project's own file.
TEST(ResolvePath, ALookupAskedAgainAnswersForTheProjectAskingNow) {
    TempDir dir;
    dir.Write("p1/Forms/a.frm", "one");
    dir.Write("p2/FORMS/A.FRM", "two");
    const std::string root = dir.path().string();
    const FolderListingCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const char* project : {"p1", "p2"}) {
            const std::string disk = root + "/" + project + "/P.vbp";
            const FoundFileScope found("proj/P.vbp", "proj/", disk);
            const std::string expected =
                std::string(project) == "p1" ? root + "/p1/Forms/a.frm" : root + "/p2/FORMS/A.FRM";
            for (int again = 0; again < 2; ++again) {
                EXPECT_EQ(ResolvePath("proj/forms\\a.frm"), expected) << project;
                EXPECT_TRUE(OpenForReading("proj/forms\\a.frm").IsOpen()) << project;
            }
        }
        EXPECT_EQ(ResolvePath(root + "/p1/forms/A.frm"), root + "/p1/Forms/a.frm");
    }
}

TEST(ResolvePath, LeavesMissingPathsForTheOpenToReport) {
    TempDir dir;
    const std::string root = dir.path().string();
    EXPECT_EQ(ResolvePath(root + "\\nothing\\here.frm"), root + "/nothing/here.frm");
    EXPECT_EQ(ResolvePath(""), "");
    EXPECT_FALSE(IsRegularFile(root + "/nothing"));
    EXPECT_FALSE(IsRegularFile(root));
}

TEST(ResolvePath, KnowsTheFileJustOpenedFromItsOpenOnce) {
    TempDir dir;
    dir.Write("a.frm", "x");
    dir.Write("b.frm", "x");
    std::filesystem::create_symlink(dir.Path("a.frm"), dir.Path("link.frm"));
    const std::string a = dir.Path("a.frm");
    Seen seen = Seen::kNothing;

    // The file itself: known from the open, even once it is gone.
    EXPECT_TRUE(OpenForReading(a).ReachedPlainEntry());
    std::remove(a.c_str());
    EXPECT_EQ(ResolvePath(a, &seen), a);
    EXPECT_EQ(seen, Seen::kPlainEntry);
    // Asked again, the path is looked at.
    EXPECT_EQ(ResolvePath(a, &seen), a);
    EXPECT_EQ(seen, Seen::kNothing);

    // Another lookup in between forgets the open.
    dir.Write("a.frm", "x");
    EXPECT_TRUE(OpenForReading(a).IsOpen());
    std::remove(a.c_str());
    EXPECT_EQ(ResolvePath(dir.Path("b.frm")), dir.Path("b.frm"));
    EXPECT_EQ(ResolvePath(a, &seen), a);
    EXPECT_EQ(seen, Seen::kNothing);

    // A link is opened and read, and is never a plain entry.
    dir.Write("a.frm", "x");
    const FileHandle through_link = OpenForReading(dir.Path("link.frm"));
    EXPECT_TRUE(through_link.IsOpen());
    EXPECT_FALSE(through_link.ReachedPlainEntry());
    EXPECT_EQ(ResolvePath(dir.Path("link.frm"), &seen), dir.Path("link.frm"));
    EXPECT_EQ(seen, Seen::kNothing);

    // A path opened in other letter case is found as before, and known
    // from that open too.
    EXPECT_TRUE(OpenForReading(dir.Path("B.FRM")).IsOpen());
    EXPECT_EQ(ResolvePath(dir.Path("B.FRM"), &seen), dir.Path("b.frm"));
    EXPECT_EQ(seen, Seen::kPlainEntry);
    EXPECT_EQ(ResolvePath(dir.Path("B.FRM"), &seen), dir.Path("b.frm"));
    EXPECT_EQ(seen, Seen::kNothing);
}

TEST(IsRegularFile, ExcludesHiddenFiles) {
    TempDir dir;
    dir.Write(".hidden.exe", "x");
    EXPECT_FALSE(IsRegularFile(dir.Path(".hidden.exe")));
}

}  // namespace
}  // namespace larkspan::platform

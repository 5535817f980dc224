/*
 * Checks that ListFolder reports each entry of a folder once with its kind, and that it fails
 * without any callback when the folder cannot be opened. Listed collects the reports in a map
 * keyed by name, so listing order does not matter and a repeated name fails the insertion. The
 * first test compares that map with a folder holding a subfolder, a file and links; the second
 * calls ListFolder directly.
 */
#include "platform/folder_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;
using larkspan::testing::TempDir;

// Each entry's kind as the listing tells it, an unknown kind looked up as
// a walk would.
std::map<std::string, EntryKind> Listed(const std::string& folder, std::error_code& error) {
    std::map<std::string, EntryKind> entries;
    ListFolder(
        folder,
        [&](std::string_view name, EntryKind kind) {
            if (kind == EntryKind::kUnknown) {
                // symlink_status does not follow links, so FormsLink counts as a link rather than
                // a folder, and dangling.frm is still a link although its target does not exist.
                const fs::file_status status = fs::symlink_status(folder + "/" + std::string(name));
                kind = fs::is_symlink(status)     ? EntryKind::kLink
                       : fs::is_directory(status) ? EntryKind::kFolder
                                                  : EntryKind::kOther;
            }
            EXPECT_TRUE(entries.emplace(std::string(name), kind).second) << name << " told twice";
        },
        error);
    return entries;
}

TEST(FolderEntries, EveryEntryButDotsWithItsKind) {
    TempDir temp;
    const fs::path root = temp.path();
    fs::create_directory(root / "Forms");
    std::ofstream(root / "Main.vbp") << "Type=Exe\n";
    fs::create_directory_symlink(root / "Forms", root / "FormsLink");
    fs::create_symlink(root / "missing.frm", root / "dangling.frm");
    fs::create_symlink(root / "Main.vbp", root / "Alias.vbp");

    std::error_code error;
    const auto entries = Listed(root.string(), error);
    EXPECT_FALSE(error);
    const std::map<std::string, EntryKind> expected = {
        {"Forms", EntryKind::kFolder},   {"Main.vbp", EntryKind::kOther},
        {"FormsLink", EntryKind::kLink}, {"dangling.frm", EntryKind::kLink},
        {"Alias.vbp", EntryKind::kLink},
    };
    EXPECT_EQ(entries, expected);

    // An empty folder lists nothing, and no error.
    EXPECT_TRUE(Listed((root / "Forms").string(), error).empty());
    EXPECT_FALSE(error);
}

TEST(FolderEntries, AFolderThatCannotBeOpenedIsAnError) {
    TempDir temp;
    std::ofstream(temp.path() / "file.bas") << "x\n";
    // One path does not exist and the other is a plain file; both must return false, set the error
    // and report no entry.
    for (const fs::path& path : {temp.path() / "none", temp.path() / "file.bas"}) {
        std::error_code error;
        bool told = false;
        EXPECT_FALSE(ListFolder(
            path.string(), [&](std::string_view, EntryKind) { told = true; }, error));
        EXPECT_TRUE(error) << path;
        EXPECT_FALSE(told);
    }
}

}  // namespace
}  // namespace larkspan::platform

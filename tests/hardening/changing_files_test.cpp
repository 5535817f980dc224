// Files that change between two calls: nothing is cached, so each call
// answers from the file as it is at that moment; the project text alone is
// the one read at the assignment. Nothing stays open in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hardening_support.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "larkspan/project.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::CrLf;
using testing::ErrorNumberOf;
using testing::OpenDescriptorCount;
using testing::TempDir;

// Each test starts from one module and one project on disk, both already assigned and loaded by
// the fixture, then changes the files underneath and asks the same objects again. Changes go
// through Append, the temporary directory's Write or std::filesystem, and failures are compared by
// error number. The fixture counts open descriptors once loading is done and again after the test
// body, so every test also checks that no descriptor was left open.
void Append(const std::string& path, std::string_view bytes) {
    // The stream closes on return, so the bytes are in the file before the test asks again.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ChangingFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module_path_ = dir_.Write("m.bas", CrLf({"Attribute VB_Name = \"m\"", "Dim a"}));
        project_path_ = dir_.Write("P.vbp", CrLf({"Type=Exe", "Title=\"First\"", "Module=m; m.bas",
                                                  "Object={X}#1.0#0;a.ocx"}));
        project_.SetProjectPath(project_path_);
        module_ = project_.ProjectModules()->Item(1);
        // Taken last, so the baseline includes whatever loading the project itself keeps open.
        descriptors_ = OpenDescriptorCount();
    }
    void TearDown() override { EXPECT_EQ(OpenDescriptorCount(), descriptors_); }

    TempDir dir_;
    std::string module_path_;
    std::string project_path_;
    ProjectBasics project_;
    std::shared_ptr<ProjectModule> module_;
    int descriptors_ = 0;
};

TEST_F(ChangingFilesTest, MemberThatGrowsGivesTheNewAnswer) {
    // The Attribute line is not counted, which leaves "Dim a".
    EXPECT_EQ(module_->GetTotalLinesInModule(), 1);
    Append(module_path_, "Dim b, c\r\nPublic Sub Go()\r\nEnd Sub\r\n");
    // One line before plus the three appended makes 4; the variables are a, b and c, as a comma
    // list counts each name.
    EXPECT_EQ(module_->GetTotalLinesInModule(), 4);
    EXPECT_EQ(module_->GetTotalVariableDeclarations(), 3);
    const auto fused = module_->ScanAll();
    EXPECT_EQ(std::get<std::int32_t>(fused.total_lines), 4);
    EXPECT_EQ(std::get<std::int32_t>(fused.public_procedures), 1);
}

TEST_F(ChangingFilesTest, MemberDeletedThenWrittenAgain) {
    EXPECT_EQ(module_->GetVBModuleName(), "m");
    std::filesystem::remove(module_path_);
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetVBModuleName(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetTotalLinesInModule(); }), kFileNotFound);
    // Zero is allowed because ErrorNumber gives 0 for optional metrics that are absent from this
    // kind of member. The check on total_lines below keeps a scan without any error from passing.
    for (int number : testing::ErrorNumbers(module_->ScanAll()))
        EXPECT_TRUE(number == 0 || number == kFileNotFound);
    EXPECT_EQ(testing::ErrorNumber(module_->ScanAll().total_lines), kFileNotFound);

    dir_.Write("m.bas", "Attribute VB_Name = \"again\"\r\n");
    EXPECT_EQ(module_->GetVBModuleName(), "again");
    // The name is found, but no line follows the Attribute line, so counting fails instead of
    // giving 0.
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetTotalLinesInModule(); }), kInputPastEndOfFile);
}

TEST_F(ChangingFilesTest, MemberReplacedByAFolderOrEmptied) {
    std::filesystem::remove(module_path_);
    std::filesystem::create_directory(module_path_);
    // The path exists but is no file, hence a different number than for a missing one.
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetTotalLinesInModule(); }), kPathFileAccessError);
    // The folder must go first, or Write could not create a file of that name.
    std::filesystem::remove(module_path_);
    dir_.Write("m.bas", "");
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetTotalLinesInModule(); }), kInputPastEndOfFile);
    EXPECT_EQ(ErrorNumberOf([&] { module_->GetVBModuleName(); }), kInputPastEndOfFile);
}

// The settings answer from the text read at the assignment; the lists and
// new collections read the file anew.
TEST_F(ChangingFilesTest, ProjectThatGrows) {
    Append(project_path_, "Module=n; n.bas\r\nObject={Y}#1.0#0;b.ocx\r\nMajorVer=7\r\n");
    // MajorVer was not in the text read at the assignment, so the setting is still absent (-1);
    // only the second assignment below makes it 7.
    EXPECT_EQ(project_.GetMajorVersion(), -1);
    EXPECT_EQ(project_.GetProjectObjects().UpperBound(), 2);
    EXPECT_EQ(project_.ProjectModules()->CountModules(), 1);  // the collection held
    project_.Refresh();
    EXPECT_EQ(project_.ProjectModules()->CountModules(), 2);
    project_.SetProjectPath(project_path_);
    EXPECT_EQ(project_.GetMajorVersion(), 7);
}

TEST_F(ChangingFilesTest, ProjectDeleted) {
    // Taken while the file exists, since a get after the failed Refresh has to load again and
    // fails.
    auto modules = project_.ProjectModules();
    std::filesystem::remove(project_path_);
    EXPECT_EQ(project_.GetProjectTitle(), "First");
    EXPECT_EQ(ErrorNumberOf([&] { project_.ProjectType(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { project_.GetProjectObjects(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { project_.GetProjectReferences(); }), kFileNotFound);
    // Must precede the get below: without it, ProjectModules would hand out the collection already
    // held and not touch the missing file.
    EXPECT_EQ(ErrorNumberOf([&] { project_.Refresh(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { project_.ProjectModules(); }), kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { project_.SetProjectPath(project_path_); }), kFileNotFound);
    EXPECT_EQ(CurrentProjectPath(), project_path_);
    // The failed assignment did not discard the text read earlier.
    EXPECT_EQ(project_.GetProjectTitle(), "First");
    // What a client still holds keeps answering from its own file.
    EXPECT_EQ(modules->CountModules(), 1);
    EXPECT_EQ(module_->GetTotalLinesInModule(), 1);
}

TEST_F(ChangingFilesTest, ProjectEmptied) {
    dir_.Write("P.vbp", "");
    EXPECT_EQ(ErrorNumberOf([&] { project_.SetProjectPath(project_path_); }), kInputPastEndOfFile);
    EXPECT_EQ(project_.GetProjectTitle(), "First");
    EXPECT_EQ(ErrorNumberOf([&] { project_.ProjectType(); }), kInputPastEndOfFile);
    // An empty file is an error for the project type but simply an empty list here, with upper
    // bound 0.
    EXPECT_EQ(project_.GetProjectObjects().UpperBound(), 0);
}

}  // namespace
}  // namespace larkspan

// Descriptor and object accounting: walking a large project through the
// object model a thousand times leaves as many descriptors open, as many
// objects alive and (without sanitizers) as much memory in use as before.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "large_project.h"
#include "larkspan/collections.h"
#include "larkspan/members.h"
#include "larkspan/project.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::OpenDescriptorCount;
using testing::TempDir;

constexpr int kWalks = 1000;
constexpr int kCopies = testing::kLargeProjectCopies;

// One walk: every setting reader family, the lists, every member's fused
// scan and one separate method. Weak references to every object it met go
// to alive.
template <class Collection, class Count, class Call>
void WalkCollection(const std::shared_ptr<Collection>& collection, Count count, Call call,
                    std::vector<std::weak_ptr<const void>>& alive, std::int64_t& sum) {
    alive.emplace_back(collection);
    for (int i = 1; i <= ((*collection).*count)(); ++i) {
        auto member = collection->Item(i);
        alive.emplace_back(member);
        sum += std::get<std::int32_t>(member->ScanAll().total_lines);
        sum += call(*member);
    }
}

std::int64_t WalkOnce(const std::string& path, std::vector<std::weak_ptr<const void>>& alive) {
    std::int64_t sum = 0;
    auto project = std::make_shared<ProjectBasics>();
    alive.emplace_back(project);
    project->SetProjectPath(path);
    sum += project->GetProjectTitle().size() + project->GetMajorVersion();
    sum += project->GetProjectObjects().UpperBound() + project->GetProjectReferences().UpperBound();
    WalkCollection(
        project->ProjectForms(), &FormCollection::CountForms,
        [](const ProjectForm& m) { return m.GetTotalControls(); }, alive, sum);
    WalkCollection(
        project->ProjectClasses(), &ClassCollection::CountClasses,
        [](const ProjectClass& m) { return m.TotalGetProperties(); }, alive, sum);
    WalkCollection(
        project->ProjectModules(), &ModuleCollection::CountModules,
        [](const ProjectModule& m) { return m.GetTotalVariableDeclarations(); }, alive, sum);
    WalkCollection(
        project->ProjectControls(), &ControlCollection::CountControls,
        [](const ProjectControl& m) { return m.GetVBControlName().size(); }, alive, sum);
    project->Refresh();  // the replaced collections and their members go too
    return sum;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

TEST(Accounting, ThousandWalksLeaveNothingBehind) {
    TempDir dir;
    const std::string path = testing::LargeProject(dir);
    const int descriptors = OpenDescriptorCount();
    std::vector<std::weak_ptr<const void>> alive;
    const std::int64_t first = WalkOnce(path, alive);
    EXPECT_EQ(alive.size(), 1 + 4 + 7 * kCopies);

    std::size_t heap_after_warm_up = 0;
    std::size_t still_alive = 0;
    for (int walk = 1; walk < kWalks; ++walk) {
        alive.clear();
        ASSERT_EQ(WalkOnce(path, alive), first) << "walk " << walk;
        for (const auto& object : alive) still_alive += object.expired() ? 0 : 1;
        if (walk % 100 == 0) {
            ASSERT_EQ(OpenDescriptorCount(), descriptors) << "walk " << walk;
        }
        if (walk == 10) heap_after_warm_up = HeapInUse();
    }
    EXPECT_EQ(still_alive, 0u);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    // Sanitizer runtimes keep their own heap and report nothing here.
    if (heap_after_warm_up > 0) {
        EXPECT_LT(HeapInUse(), heap_after_warm_up + 64 * 1024);
    }
}

// A member a client keeps answers after its project and collection are
// gone, and goes when the client lets it go.
TEST(Accounting, KeptMemberOutlivesItsOwners) {
    TempDir dir;
    const std::string path = testing::LargeProject(dir);
    std::weak_ptr<FormCollection> collection;
    std::shared_ptr<ProjectForm> kept;
    {
        ProjectBasics project;
        project.SetProjectPath(path);
        collection = project.ProjectForms();
        kept = project.ProjectForms()->Item(kCopies * 2);
    }
    EXPECT_TRUE(collection.expired());
    EXPECT_EQ(kept->GetVBFformName(), "frmAbout");
    std::weak_ptr<ProjectForm> watch = kept;
    kept.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace larkspan

// A small program the permission tests run as an unprivileged user (CI runs
// as root, and root reads every file). It assigns the project path given,
// walks every member and prints one line per answer:
//
//   project ok | project E70
//   form 1 fused=E70 separate=E70
//   descriptors-left 0
#include <cstdio>
#include <functional>
#include <string>
#include <variant>

#include "hardening_support.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/members.h"
#include "larkspan/project.h"

namespace {

// Compares two ways of getting a member's line total, the full scan and the separate method, and
// prints both side by side. Walk does this for one collection, and main runs it over four kinds
// once the project path is accepted. Library errors become "E" and their number, so one unreadable
// member does not stop the walk.
std::string Outcome(const std::function<std::int64_t()>& call) {
    try {
        return std::to_string(call());
    } catch (const larkspan::Error& error) {
        return "E" + std::to_string(error.number());
    }
}

std::string Fused(const larkspan::MemberMetrics& metrics) {
    if (auto* value = std::get_if<std::int32_t>(&metrics.total_lines))
        return std::to_string(*value);
    return "E" + std::to_string(std::get<larkspan::Error>(metrics.total_lines).number());
}

// The count and total methods are named differently in each collection and member type, so they
// come in as member pointers. Items are numbered from 1.
template <class Collection, class Count, class Total>
void Walk(const char* kind, const std::shared_ptr<Collection>& collection, Count count,
          Total total) {
    for (int i = 1; i <= ((*collection).*count)(); ++i) {
        auto member = collection->Item(i);
        // An error thrown by ScanAll itself is not turned into text here; it ends the walk and
        // reaches the handler in main.
        std::printf("%s %d fused=%s separate=%s\n", kind, i, Fused(member->ScanAll()).c_str(),
                    Outcome([&] { return ((*member).*total)(); }).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hardening_probe PROJECT_PATH\n");
        return 2;
    }
    const int descriptors = larkspan::testing::OpenDescriptorCount();
    {
        // The inner block destroys the project before descriptors are counted again, so only what
        // outlives it shows up as left.
        larkspan::ProjectBasics project;
        std::string assigned = Outcome([&] {
            project.SetProjectPath(argv[1]);
            // A successful assignment thus reads "0", which no error can produce because errors
            // start with "E".
            return 0;
        });
        std::printf("project %s\n", assigned == "0" ? "ok" : assigned.c_str());
        if (assigned == "0") {
            // A collection that fails to load skips the kinds after it; lines already printed
            // stay.
            try {
                Walk("form", project.ProjectForms(), &larkspan::FormCollection::CountForms,
                     &larkspan::ProjectForm::GetTotalLinesInForm);
                Walk("class", project.ProjectClasses(), &larkspan::ClassCollection::CountClasses,
                     &larkspan::ProjectClass::GetTotalLinesInClass);
                Walk("module", project.ProjectModules(), &larkspan::ModuleCollection::CountModules,
                     &larkspan::ProjectModule::GetTotalLinesInModule);
                Walk("control", project.ProjectControls(),
                     &larkspan::ControlCollection::CountControls,
                     &larkspan::ProjectControl::GetTotalLinesInControl);
            } catch (const larkspan::Error& error) {
                std::printf("collections E%d\n", error.number());
            }
        }
    }
    std::printf("descriptors-left %d\n", larkspan::testing::OpenDescriptorCount() - descriptors);
    // Errors appear only in the output; the exit status is 2 just for a wrong argument count.
    return 0;
}

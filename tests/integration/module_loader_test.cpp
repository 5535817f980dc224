// Loading the optional modules of the program (the About dialog's).
#include "platform/module_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace larkspan::platform {
namespace {

// Compares the program directory with the folder of the running executable, then tries module
// lookups that must fail and, where the About module's path is defined at build time, one that
// must succeed. A lookup reports through two channels: the returned pointer, null on failure, and
// the failure string passed in. The tests check both together.
TEST(ModuleLoader, ProgramDirectoryIsTheFolderOfTheRunningProgram) {
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(ProgramDirectory(), self.parent_path().string());
}

TEST(ModuleLoader, FailuresSayWhatIsMissing) {
    struct Case {
        std::string path;
        const char* symbol;
        const char* said;  // a part of the failure text
    };
    const Case cases[] = {
        {"/nonexistent/liblarkspan-nothing.so", "anything", "liblarkspan-nothing.so"},
        {"", "anything", "not an absolute path"},  // would be the program itself
        {"liblarkspan-about.so", "anything", "not an absolute path"},  // no search path
        {"/etc/hostname", "anything", "/etc/hostname"},                // not a module
#if defined(LARKSPAN_ABOUT_MODULE_PATH)
        {LARKSPAN_ABOUT_MODULE_PATH, "no_such_function", "no_such_function"},
#endif
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that text left by an earlier case cannot satisfy the checks
        // of this one.
        std::string failure;
        EXPECT_EQ(LoadModuleFunction(c.path, c.symbol, failure), nullptr) << c.path;
        EXPECT_FALSE(failure.empty()) << c.path;
        EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
    }
}

#if defined(LARKSPAN_ABOUT_MODULE_PATH)
TEST(ModuleLoader, FindsTheAboutModulesEntry) {
    std::string failure;
    EXPECT_NE(LoadModuleFunction(LARKSPAN_ABOUT_MODULE_PATH, "larkspan_about_show", failure),
              nullptr)
        << failure;
    // A successful lookup leaves the caller's string empty.
    EXPECT_EQ(failure, "");
}
#endif

}  // namespace
}  // namespace larkspan::platform

// Runs the C client's scenarios against the registered server. The client
// links the runtime library only: it finds the server through the registry
// store, like any automation client.
#include "late_bound_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Has C linkage so that its address fits lb_failure_handler. ADD_FAILURE_AT records a non-fatal
// failure at the C client's own file and line, so a scenario carries on after a failed check and
// can report several.
extern "C" void ReportFailure(const char* file, int line, const char* message) {
    ADD_FAILURE_AT(file, line) << message;
}

// Reads in binary so the text is exactly what the store holds. A file that can't be opened gives
// an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One registration for all scenarios, in a store of its own.
class LateBoundClient : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes running side by side out of each other's
        // store.
        store_ = std::filesystem::temp_directory_path() /
                 ("larkspan-late-bound-" + std::to_string(::getpid()) + ".reg");
        // Clears what an earlier process with the same id may have left. An absent file is no
        // error here.
        std::filesystem::remove(store_);
        ::setenv("LARKSPAN_REGISTRY", store_.c_str(), 1);
        lb_set_failure_handler(&ReportFailure);
        // The environment variable must be set before this call, since registration goes to the
        // file it names. The result is only stored here; SetUp turns a failure into a failed test.
        registered_ = lb_register(LARKSPAN_AUTOMATION_SERVER) == 0;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove(store_);
        std::filesystem::remove(store_.string() + ".lock");
    }
    // A fatal failure here skips the test body, so no scenario runs against an unregistered
    // server.
    void SetUp() override { ASSERT_TRUE(registered_) << "DllRegisterServer failed"; }
    // Every scenario releases all it created.
    void TearDown() override { EXPECT_TRUE(lb_server_can_unload()); }

    // Static because GoogleTest builds a new fixture object for each test, while the store and the
    // registration last for the whole suite.
    static inline std::filesystem::path store_;
    static inline bool registered_ = false;
};

TEST_F(LateBoundClient, CreatesEveryClassByProgId) {
    lb_create_every_class(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, SetsTheProjectPathAndReadsEverySetting) {
    lb_project_settings(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, WalksFormsWithEveryKindOfIndex) {
    lb_walk_forms_by_index_types(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, CallsEveryMemberOfEveryClass) {
    lb_every_member_of_every_class(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, FailuresCarryNumberSourceAndDescription) {
    lb_failure_records(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, StandardDispatchErrors) {
    lb_standard_errors(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, CollectionPropertiesAndRefresh) {
    lb_collection_properties(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, MemberOutlivesItsCollectionAndProject) {
    lb_member_outlives_collection(LARKSPAN_FIXTURES);
}

TEST_F(LateBoundClient, ArgumentsOfAPropertyReachItsResultsDefaultMember) {
    lb_arguments_reach_the_default_member(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, ForEachWalksEveryCollectionKind) {
    lb_for_each_over_every_collection(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, EnumeratorNextSkipResetClone) {
    lb_enumerator_semantics(LARKSPAN_FIXTURES);
}
TEST_F(LateBoundClient, NewEnumOnlyAsACollectionsGetWithoutArguments) {
    lb_new_enum_errors(LARKSPAN_FIXTURES);
}

// Last: unregistration leaves nothing of the server in the store.
TEST_F(LateBoundClient, UnregisterRemovesEveryEntry) {
    // Read before unregistering: finding the ProgID now shows that the searches below look through
    // a store that really held the entries.
    std::string registered = ReadFile(store_);
    EXPECT_NE(registered.find("Larkspan.ProjectBasics"), std::string::npos);
    ASSERT_EQ(lb_unregister(), 0);
    std::string left = ReadFile(store_);
    // Plain substring searches over the whole file, so a leftover in a key, a value name or data
    // is found alike. The ids are given without braces to match in any surrounding text.
    for (const char* trace : {"Larkspan", "36225375-9A95-4F78-B0AB-65E93856E244",
                              "F0DC0FAE-72FA-4911-ADA8-C6A7B31E2643", "InprocServer32"})
        EXPECT_EQ(left.find(trace), std::string::npos) << trace << " left in\n" << left;
    ASSERT_EQ(lb_register(LARKSPAN_AUTOMATION_SERVER), 0);  // for a repeated run
}

}  // namespace

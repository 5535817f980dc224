// What registration writes to the registry store, and that unregistration
// removes exactly that.
#include "automation/registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "automation/type_library.h"
#include "larkspan/error.h"
#include "platform/oleaut/text16.h"
#include "support/folder_events.h"
#include "support/temp_dir.h"

namespace larkspan::automation {
namespace {

using platform::RegistryStore;
using platform::RegistryValue;

// Returns a value as plain text for comparing. A value of another type is reported as a non-fatal
// failure naming the key, and its bytes are still returned.
std::string Text(const RegistryStore& store, const std::string& key, std::string_view name = "") {
    auto value = store.Query(key, name);
    // Differs from every text expected in these tests, so a missing value fails the comparison and
    // shows as such in the message.
    if (!value) return "<absent>";
    EXPECT_EQ(value->type, platform::RegistryType::kString) << key;
    // Stored strings may end in NUL characters, which are dropped so that data of "6.0" plus a NUL
    // compares equal to "6.0".
    std::string text(value->data.begin(), value->data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

class Registration : public ::testing::Test {
  protected:
    // Must stay the first member: server_ and store_ are initialized from it in declaration order,
    // and it is destroyed after them.
    larkspan::testing::TempDir dir_;
    // Registration needs this file to exist but not to load, so any content will do.
    std::string server_ = dir_.Write("lib/liblarkspan-automation.so.1", "not really a library");
    RegistryStore store_{(dir_.path() / "registry.reg").string()};
};

TEST_F(Registration, WritesWhatTheSystemRegistryHolds) {
    RegisterServer(server_, store_);
    const std::string root = "HKEY_CLASSES_ROOT\\";
    const std::string libid = platform::GuidToString(Library().libid);
    // The store is expected to hold the resolved path, so a temporary folder reached through a
    // symbolic link still compares equal.
    const std::string server = std::filesystem::canonical(server_).string();
    // Goes through the library's own class table, so a class added there is checked without
    // changing this test.
    for (const CoClass& cls : Library().classes) {
        SCOPED_TRACE(std::string(cls.name));
        const std::string clsid = platform::GuidToString(cls.clsid);
        const std::string iid = platform::GuidToString(cls.iface.iid);
        const std::string progid(cls.progid);
        // The two directions must agree: the ProgID leads to the class id, and the class id back
        // to the ProgID.
        EXPECT_EQ(Text(store_, root + progid + "\\CLSID"), clsid);
        EXPECT_EQ(Text(store_, root + "CLSID\\" + clsid + "\\ProgID"), progid);
        EXPECT_EQ(Text(store_, root + "CLSID\\" + clsid + "\\InprocServer32"), server);
        EXPECT_EQ(Text(store_, root + "CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"),
                  "Apartment");
        EXPECT_EQ(Text(store_, root + "CLSID\\" + clsid + "\\TypeLib"), libid);
        EXPECT_EQ(Text(store_, root + "Interface\\" + iid), std::string(cls.iface.name));
        EXPECT_EQ(Text(store_, root + "Interface\\" + iid + "\\ProxyStubClsid32"),
                  "{00020424-0000-0000-C000-000000000046}");
        EXPECT_EQ(Text(store_, root + "Interface\\" + iid + "\\TypeLib"), libid);
        // Together with the library id, this version leads to the TypeLib\libid\6.0 key checked
        // after the loop, so the two must change together.
        EXPECT_EQ(Text(store_, root + "Interface\\" + iid + "\\TypeLib", "Version"), "6.0");
    }
    EXPECT_EQ(Text(store_, root + "TypeLib\\" + libid + "\\6.0"), "A Larkspan DLL");
    EXPECT_EQ(Text(store_, root + "TypeLib\\" + libid + "\\6.0\\0\\win32"), server);
    // The folder of the server file: for a path ending in lib/liblarkspan-automation.so.1, the one
    // ending in lib.
    EXPECT_EQ(Text(store_, root + "TypeLib\\" + libid + "\\6.0\\HELPDIR"),
              std::filesystem::path(server).parent_path().string());
}

TEST_F(Registration, UnregisterRemovesExactlyWhatWasWritten) {
    const std::string other_class =
        "HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}";
    // One foreign entry shares the CLSID parent with the server's classes and the other is a
    // ProgID of its own, so removing a whole parent key would show.
    store_.Set(other_class, "", RegistryValue::String("Someone else"));
    store_.Set("HKEY_CLASSES_ROOT\\Other.Thing\\CLSID", "", RegistryValue::String("x"));
    RegisterServer(server_, store_);
    RegisterServer(server_, store_);  // registering twice changes nothing
    // A single call undoes both registrations; they are not counted.
    UnregisterServer(store_);
    for (const CoClass& cls : Library().classes) {
        EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\" + std::string(cls.progid)));
        EXPECT_FALSE(
            store_.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\" + platform::GuidToString(cls.clsid)));
        EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\Interface\\" +
                                      platform::GuidToString(cls.iface.iid)));
    }
    EXPECT_FALSE(
        store_.KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\" + platform::GuidToString(Library().libid)));
    EXPECT_EQ(Text(store_, other_class), "Someone else");
    EXPECT_EQ(Text(store_, "HKEY_CLASSES_ROOT\\Other.Thing\\CLSID"), "x");
    UnregisterServer(store_);  // nothing left to remove: no failure
}

// Registering and unregistering each write the store once (not at all when
// there is nothing to do), and what others keep there survives both byte
// for byte: after unregistering, the file is as it was.
TEST_F(Registration, WritesTheStoreOnceAndLeavesOtherEntriesAsTheyWere) {
    // Holds details that parsing and rewriting would easily lose: a comment line, spaces after a
    // value, a key without values and a dword. Three of the keys sit under CLSID, Interface and
    // TypeLib, where registration adds its own.
    const std::string others =
        "REGEDIT4\n"
        "; entries of other programs\n"
        "\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}]\n"
        "@=\"Someone else\"\n"
        "\n"
        "[HKEY_CLASSES_ROOT\\Interface\\{00000000-1111-2222-3333-555555555555}]\n"
        "@=\"IOther\"   \n"
        "\n"
        "[HKEY_CLASSES_ROOT\\TypeLib\\{00000000-1111-2222-3333-666666666666}]\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Size\"=dword:0000002a\n";
    const std::string store_path = store_.FilePath();
    // store_ was constructed before this file is written, so it has to pick up the contents when
    // it is used.
    dir_.Write("registry.reg", others);
    // Starts watching only after the file above is in place, so that write is not counted as a
    // replacement.
    larkspan::testing::FolderEvents events(dir_.path());
    // Each call covers only the time since the previous one: the four steps below expect 1, 0, 1,
    // 0, where a running total would give 1, 1, 2, 2.
    const auto replaced = [&] { return events.TakeSummary("registry.reg").replaced; };

    RegisterServer(server_, store_);
    EXPECT_EQ(replaced(), 1);
    const CoClass& first = Library().classes[0];
    // Makes sure the one replacement brought in the registration itself; the count alone would not
    // show that.
    EXPECT_EQ(Text(store_, "HKEY_CLASSES_ROOT\\" + std::string(first.progid) + "\\CLSID"),
              platform::GuidToString(first.clsid));
    RegisterServer(server_, store_);
    EXPECT_EQ(replaced(), 0);
    UnregisterServer(store_);
    EXPECT_EQ(replaced(), 1);
    std::ifstream file(store_path, std::ios::binary);
    // Compares the whole file, read in binary, so a changed blank line, space or order of entries
    // fails as well.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), others);
    UnregisterServer(store_);
    EXPECT_EQ(replaced(), 0);
}

TEST_F(Registration, AMissingServerFileIsNotRegistered) {
    // Caught by hand so that the error number can be checked too. FAIL leaves the test at once if
    // nothing is thrown.
    try {
        RegisterServer((dir_.path() / "missing.so").string(), store_);
        FAIL() << "registered a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kFileNotFound);
    }
    // The refusal must also leave the store without the server's entries; one ProgID key stands
    // for them here.
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\Larkspan.ProjectBasics"));
}

}  // namespace
}  // namespace larkspan::automation

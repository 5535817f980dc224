// StartSysInfo and GetKeyValue over a registry store in a temporary folder,
// with a host that records the programs started and the messages shown.
#include "ui/sys_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "larkspan/error.h"
#include "ui_test_support.h"

namespace larkspan::ui {
namespace {

using platform::RegistryType;
using platform::RegistryValue;

// Records what StartSysInfo asks of the desktop.
class RecordingHost : public SysInfoHost {
  public:
    // When set, StartProgram throws after it has recorded the command, so a test can check both
    // what was tried and how the failure is handled.
    bool start_fails = false;
    std::vector<std::string> started;
    std::vector<std::string> messages;

    void StartProgram(const std::string& command) override {
        started.push_back(command);
        if (start_fails) throw PlatformError(kFileNotFound);
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

// Takes the exact bytes of a value, for contents a case must control itself: text without its
// final NUL, expandable or binary data, or no bytes at all.
RegistryValue Raw(RegistryType type, std::vector<std::uint8_t> data) {
    return RegistryValue{type, std::move(data)};
}

const std::string kFirstKey = "HKEY_LOCAL_MACHINE\\" + std::string(kSysInfoKey);
const std::string kSecondKey = "HKEY_LOCAL_MACHINE\\" + std::string(kSysInfoLocationKey);

// "{dir}" in a text stands for the test's temporary folder.
std::string Expand(std::string text, const std::filesystem::path& folder) {
    // Each round replaces the first mark left and searches again from the start, so the loop ends
    // only if the folder's own path does not contain the mark.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, folder.string());
    return text;
}

// One registry value to store before a case runs. When text is set, Store writes it as a string
// and ignores raw; when it is nullopt, raw goes in unchanged with its own type.
struct Entry {
    std::string key;
    std::string name;
    std::optional<std::string> text;  // a text value with {dir} expanded, else raw
    RegistryValue raw;
};

Entry Text(const std::string& key, const std::string& name, std::string text) {
    return Entry{key, name, std::move(text), {}};
}
Entry Other(const std::string& key, const std::string& name, RegistryValue raw) {
    return Entry{key, name, std::nullopt, std::move(raw)};
}

struct StartCase {
    const char* label;
    std::vector<Entry> entries;
    std::vector<std::string> files;  // created under {dir}
    bool start_fails;
    // Commands in order, expanded like the stored texts; an empty list means that no start may
    // even be tried.
    std::vector<std::string> expected_starts;
    bool expect_message;
};

// Members are built in the order they are declared: the store's path comes from folder_, and
// sys_info_ is made from store_ and host_. Destruction runs backwards, so the folder is removed
// last.
class SysInfoTest : public ::testing::Test {
  protected:
    test_support::TemporaryFolder folder_;
    platform::RegistryStore store_{(folder_.path() / "registry.reg").string()};
    RecordingHost host_;
    SysInfo sys_info_{store_, host_};

    void Store(const Entry& entry) {
        store_.Set(
            entry.key, entry.name,
            entry.text ? RegistryValue::String(Expand(*entry.text, folder_.path())) : entry.raw);
    }
    void CreateFile(const std::string& relative) {
        // The path may name folders that do not exist yet. With tools/MSINFO32.EXE/inside,
        // MSINFO32.EXE itself becomes a folder, which one case needs.
        std::filesystem::path path = folder_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
    }
};

TEST_F(SysInfoTest, FindsAndStartsTheProgramOrSaysItIsUnavailable) {
    // The limit counts the terminating NUL. With a limit of 1024, long_text has 1024 characters
    // and needs 1025 bytes, one too many, while longest_text has 1023 characters and just fits.
    const std::string long_text(kKeyValueBufferSize, 'x');         // 1025 bytes with its NUL
    const std::string longest_text(kKeyValueBufferSize - 1, 'y');  // 1024 bytes
    // A path from the first key is started without a look at the disk, but MSINFO32.EXE must exist
    // as a file in the second key's folder. Folder and name are joined with a backslash, and the
    // name keeps its capitals even when the file on disk is msinfo32.exe. The second key is tried
    // when PATH is missing or too long, not when reading PATH raises an error.
    const StartCase cases[] = {
        {"PATH under the first key is started even when no file is there",
         {Text(kFirstKey, "PATH", "{dir}/nowhere/msinfo32")},
         {},
         false,
         {"{dir}/nowhere/msinfo32"},
         false},
        {"a start that fails shows the message",
         {Text(kFirstKey, "PATH", "{dir}/nowhere/msinfo32")},
         {},
         true,
         {"{dir}/nowhere/msinfo32"},
         true},
        {"the first key wins over the second",
         {Text(kFirstKey, "PATH", "{dir}/first"), Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE"},
         false,
         {"{dir}/first"},
         false},
        {"the second key names a folder holding MSINFO32.EXE",
         {Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE"},
         false,
         {"{dir}/tools\\MSINFO32.EXE"},
         false},
        {"the file's name is found in any letter case",
         {Text(kSecondKey, "MSINFO", "{dir}/Tools")},
         {"tools/msinfo32.exe"},
         false,
         {"{dir}/Tools\\MSINFO32.EXE"},
         false},
        {"the second key names a folder without MSINFO32.EXE",
         {Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/OTHER.EXE"},
         false,
         {},
         true},
        {"MSINFO32.EXE that is a folder is not a file",
         {Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE/inside"},
         false,
         {},
         true},
        {"a failed start of the second key's program shows the message",
         {Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE"},
         true,
         {"{dir}/tools\\MSINFO32.EXE"},
         true},
        {"neither key", {}, {}, false, {}, true},
        {"the keys hold other values only",
         {Text(kFirstKey, "Other", "{dir}/x"), Text(kSecondKey, "Other", "{dir}")},
         {},
         false,
         {},
         true},
        {"an expandable PATH is found with an empty text; its start fails",
         {Other(kFirstKey, "PATH", Raw(RegistryType::kExpandString, {'/', 'x', 0}))},
         {},
         true,
         {""},
         true},
        {"a PATH over 1024 bytes is not found",
         {Text(kFirstKey, "PATH", long_text)},
         {},
         false,
         {},
         true},
        {"a PATH over 1024 bytes falls through to the second key",
         {Text(kFirstKey, "PATH", long_text), Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE"},
         false,
         {"{dir}/tools\\MSINFO32.EXE"},
         false},
        {"a PATH of exactly 1024 bytes is found",
         {Text(kFirstKey, "PATH", longest_text)},
         {},
         false,
         {longest_text},
         false},
        {"a zero-size PATH fails with error 5, which shows the message",
         {Other(kFirstKey, "PATH", Raw(RegistryType::kString, {})),
          Text(kSecondKey, "MSINFO", "{dir}/tools")},
         {"tools/MSINFO32.EXE"},
         false,
         {},
         true},
        {"a DWORD PATH is started as its &h text",
         {Other(kFirstKey, "PATH", RegistryValue::Dword(0x1F))},
         {},
         true,
         {"&h1F"},
         true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The store's file lies in this folder too, so removing the folder drops the previous
        // case's registry values along with its files. It is made again at once because the next
        // steps write into it.
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        for (const Entry& entry : c.entries) Store(entry);
        for (const std::string& file : c.files) CreateFile(file);
        // Clears the recordings by assigning to the same object, the one sys_info_ was given. The
        // assignment also resets start_fails, so the case's own setting must follow it.
        host_ = RecordingHost();
        host_.start_fails = c.start_fails;

        sys_info_.StartSysInfo();

        std::vector<std::string> expected;
        for (const std::string& start : c.expected_starts)
            expected.push_back(Expand(start, folder_.path()));
        EXPECT_EQ(host_.started, expected);
        if (c.expect_message)
            EXPECT_EQ(host_.messages, std::vector<std::string>{std::string(kSysInfoUnavailable)});
        else
            EXPECT_TRUE(host_.messages.empty());
    }
}

TEST_F(SysInfoTest, AStoreThatCannotBeReadIsAKeyThatCannotBeOpened) {
    // A folder where the store's file should be: opening any key fails.
    std::filesystem::create_directories(store_.FilePath());
    // The text starts out filled so that the check below can tell a cleared result from one left
    // untouched.
    std::string value = "before";
    EXPECT_FALSE(
        sys_info_.GetKeyValue(platform::kHkeyLocalMachine, kSysInfoKey, kSysInfoValue, value));
    EXPECT_EQ(value, "");
    sys_info_.StartSysInfo();
    EXPECT_TRUE(host_.started.empty());
    EXPECT_EQ(host_.messages, std::vector<std::string>{std::string(kSysInfoUnavailable)});
}

struct KeyValueCase {
    const char* label;
    std::optional<RegistryValue> value;  // stored as "Tools\Value"; none: not stored
    bool expected_found;
    std::string expected_text;
};

TEST_F(SysInfoTest, GetKeyValueReadsTextAndDwordValues) {
    // DWORDs become &h and upper-case hexadecimal digits without leading zeros: 0x0A0B0C00 gives
    // &hA0B0C00, losing its first zero but keeping those of the low byte. Text loses one final NUL
    // if it has one: the bytes a, 0, b, 0 give three characters. The result "before" means the
    // call reported success without touching the text.
    const KeyValueCase cases[] = {
        {"text", RegistryValue::String("C:\\tools\\msinfo32.exe"), true, "C:\\tools\\msinfo32.exe"},
        {"empty text", RegistryValue::String(""), true, ""},
        {"text without its NUL", Raw(RegistryType::kString, {'a', 'b'}), true, "ab"},
        {"text with an inner NUL keeps it", Raw(RegistryType::kString, {'a', 0, 'b', 0}), true,
         std::string("a\0b", 3)},
        {"DWORD", RegistryValue::Dword(0x1F), true, "&h1F"},
        {"DWORD zero", RegistryValue::Dword(0), true, "&h0"},
        {"DWORD with every byte", RegistryValue::Dword(0x12345678), true, "&h12345678"},
        {"DWORD with a zero low byte", RegistryValue::Dword(0x0A0B0C00), true, "&hA0B0C00"},
        {"expandable text leaves the text", Raw(RegistryType::kExpandString, {'%', 'x', 0}), true,
         "before"},
        {"binary leaves the text", Raw(RegistryType::kBinary, {1, 2, 3}), true, "before"},
        {"1024 bytes are read", RegistryValue::String(std::string(1023, 'z')), true,
         std::string(1023, 'z')},
        {"1025 bytes are not", RegistryValue::String(std::string(1024, 'z')), false, ""},
        {"no such value", std::nullopt, false, ""},
    };
    for (const KeyValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Deleting the key drops the previous case's value. Creating it again matters for the case
        // without a value: the key then opens, and the failure comes from the missing value alone.
        store_.DeleteTree("HKEY_CURRENT_USER\\Tools");
        store_.CreateKey("HKEY_CURRENT_USER\\Tools");
        if (c.value) store_.Set("HKEY_CURRENT_USER\\Tools", "Value", *c.value);
        std::string text = "before";
        // The key and value names differ from the stored ones in letter case, so each row also
        // shows that lookup ignores case.
        EXPECT_EQ(sys_info_.GetKeyValue(platform::kHkeyCurrentUser, "tools", "VALUE", text),
                  c.expected_found);
        EXPECT_EQ(text, c.expected_text);
    }
}

TEST_F(SysInfoTest, GetKeyValueFailsOnKeysThatCannotBeOpened) {
    store_.Set("HKEY_LOCAL_MACHINE\\Software\\Present", "Value", RegistryValue::String("v"));
    struct Case {
        std::uint32_t root;
        const char* key;
    };
    // Each row departs from the stored key in one way: its last part, its root, a doubled
    // backslash or a leading one. The key is matched as written, with no tidying of separators.
    const Case cases[] = {
        {platform::kHkeyLocalMachine, "Software\\Absent"},
        {platform::kHkeyCurrentUser, "Software\\Present"},  // another root
        {0x12345678u, "Software\\Present"},                 // not a root handle
        {platform::kHkeyLocalMachine, "Software\\\\Present"},
        {platform::kHkeyLocalMachine, "\\Software\\Present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string text = "before";
        EXPECT_FALSE(sys_info_.GetKeyValue(c.root, c.key, "Value", text));
        EXPECT_EQ(text, "");
    }
    // The counterpart to the rows above: the right root and path find the value, even in other
    // letter case, so those failures are not due to an unreadable store.
    std::string text;
    EXPECT_TRUE(
        sys_info_.GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\present", "value", text));
    EXPECT_EQ(text, "v");
}

TEST_F(SysInfoTest, GetKeyValueOfAZeroSizeValueIsInvalidArgument) {
    // Zero bytes differ from empty text, which still has its NUL and reads as an empty string.
    store_.Set(kFirstKey, "PATH", Raw(RegistryType::kString, {}));
    std::string text = "before";
    try {
        sys_info_.GetKeyValue(platform::kHkeyLocalMachine, kSysInfoKey, kSysInfoValue, text);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kInvalidProcedureCall);
    }
}

}  // namespace
}  // namespace larkspan::ui

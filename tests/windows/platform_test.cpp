// The Windows platform layer on the system's own functions (run under Wine
// by scripts/windows-tests.sh): opening files and the errors of a failed
// open, long paths, code pages, the normal-file test, the registry store
// over the real registry with the System Info lookups on it, and starting
// programs.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "platform/file_handle.h"
#include "platform/path_resolver.h"
#include "platform/process.h"
#include "platform/registry_store.h"
#include "platform/stream_decoder.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"
#include "platform/win32/wide_text.h"
#include "ui/sys_info.h"

namespace larkspan::platform {
namespace {

int ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Removes a folder and everything below it by its absolute "\\?\" path,
// without following links. (The shell's folder deletion is not used: on
// long paths it can lose its place and delete in the current folder.)
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = folder + L"\\" + name;
            const DWORD attributes = entry.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(child);
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                ::RemoveDirectoryW(child.c_str());
            } else {
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(child.c_str());
            }
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// A folder of its own under the temporary folder, removed afterwards.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        DWORD length = ::GetTempPathW(MAX_PATH, base);
        ASSERT_GT(length, 3u) << "no temporary folder";
        wchar_t full[MAX_PATH];
        ASSERT_GT(::GetFullPathNameW(base, MAX_PATH, full, nullptr), 3u);
        folder_ =
            win32::Narrow(full) + "larkspan-platform-" + std::to_string(::GetCurrentProcessId());
        ASSERT_TRUE(::CreateDirectoryW(win32::Widen(folder_).c_str(), nullptr)) << folder_;
    }
    void TearDown() override {
        // Only the folder this test made, by its absolute path.
        if (folder_.find("larkspan-platform-") == std::string::npos || folder_.size() < 4 ||
            folder_[1] != ':' || folder_[2] != '\\')
            return;
        RemoveTree(L"\\\\?\\" + win32::Widen(folder_));
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "\\" + name;
        HANDLE file = ::CreateFileW(win32::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        return path;
    }
    std::string folder_;
};

using FileOpen = TempFolder;

TEST_F(FileOpen, FailuresAreTheFileErrors) {
    std::string present = Write("present.txt", "x\r\n");
    struct Case {
        const char* what;
        std::string path;
        int error;
    } cases[] = {
        {"a missing file", folder_ + "\\missing.txt", kFileNotFound},
        {"a missing folder", folder_ + "\\nowhere\\missing.txt", kFileNotFound},
        {"a folder", folder_, kPathFileAccessError},
        {"the empty path", "", kPathFileAccessError},
        {"a device", "NUL", kPathFileAccessError},
        {"a name with a NUL", std::string("a\0b", 3), kPathFileAccessError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { FileHandle::OpenForReading(c.path); }), c.error) << c.what;

    // Another program holding the file without sharing it: no permission.
    HANDLE held = ::CreateFileW(win32::Widen(present).c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ErrorOf([&] { FileHandle::OpenForReading(present); }), kPermissionDenied);
    ::CloseHandle(held);
    EXPECT_EQ(ErrorOf([&] { FileHandle::OpenForReading(present); }), 0);
}

TEST_F(FileOpen, ReadsWithEitherSeparatorAndBeyondTheClassicLengthLimit) {
    std::string deep = folder_;
    for (int i = 0; i < 12; ++i) {
        deep += "\\a-folder-with-a-rather-long-name-" + std::to_string(i);
        ::CreateDirectoryW(win32::WidePath(deep).c_str(), nullptr);
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
    std::string relative = deep.substr(folder_.size() + 1) + "\\file.txt";
    std::string path = Write(relative, "one\r\ntwo\r\n");
    TextReader reader(path);
    EXPECT_EQ(reader.ReadLine(), "one");
    EXPECT_EQ(reader.ReadLine(), "two");
    EXPECT_TRUE(reader.AtEnd());

    std::string slashes = Write("slashes.txt", "three");
    for (char& c : slashes)
        if (c == '\\') c = '/';
    EXPECT_EQ(ReadWholeFile(slashes), "three");
}

// Names as the wide file functions get them: valid text as it is, an
// unpaired surrogate (kept as its three bytes) as that surrogate, other
// bytes as U+FFFD. A file whose name holds the surrogate is opened by it.
TEST_F(FileOpen, NamesReachTheSystemAsGiven) {
    EXPECT_EQ(win32::WidePath("C:\\x\\Pr\xC3\xB8jekt \xF0\x9F\x8C\xBC.vbp"),
              L"C:\\x\\Pr\u00F8jekt \U0001F33C.vbp");
    EXPECT_EQ(win32::WidePath("C:\\x\\a\xED\xA0\x80.vbp"),
              std::wstring(L"C:\\x\\a") + wchar_t(0xD800) + L".vbp");
    EXPECT_EQ(win32::WidePath("C:\\x\\caf\xE9.vbp"), L"C:\\x\\caf\uFFFD.vbp");
    std::string valid = Write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "valid");
    EXPECT_EQ(ReadWholeFile(valid), "valid");
    // Windows keeps such names; a file system that refuses them (Wine's,
    // on a Unix one) leaves nothing to open.
    const std::string lone = folder_ + "\\lone\xED\xB0\x80.txt";
    HANDLE file = ::CreateFileW(win32::WidePath(lone).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no file name with an unpaired surrogate here";
    DWORD written = 0;
    ::WriteFile(file, "found", 5, &written, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(ReadWholeFile(lone), "found");
}

using NormalFile = TempFolder;

TEST_F(NormalFile, HiddenSystemFoldersAndMissingAreNotNormalFiles) {
    std::string normal = Write("normal.exe", "");
    std::string hidden = Write("hidden.exe", "");
    std::string system = Write("system.exe", "");
    std::string read_only = Write("read-only.exe", "");
    ::SetFileAttributesW(win32::Widen(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW(win32::Widen(system).c_str(), FILE_ATTRIBUTE_SYSTEM);
    ::SetFileAttributesW(win32::Widen(read_only).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(IsRegularFile(normal));
    EXPECT_TRUE(IsRegularFile(read_only));
    EXPECT_FALSE(IsRegularFile(hidden));
    EXPECT_FALSE(IsRegularFile(system));
    EXPECT_FALSE(IsRegularFile(folder_));
    EXPECT_FALSE(IsRegularFile(folder_ + "\\missing.exe"));
    EXPECT_FALSE(IsRegularFile(""));
    ::SetFileAttributesW(win32::Widen(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CodePages, ChunksSplitInsideACharacterDecodeWhole) {
    struct Case {
        const char* code_page;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"932", "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},  // Japanese "Nihon"
        {"UTF-8", "\xE2\x82\xAC\xC3\xA9", "\xE2\x82\xAC\xC3\xA9"},
        {"CP1252", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
        {"windows-1251", "\xC0\xFF", "\xD0\x90\xD1\x8F"},
    };
    for (const Case& c : cases) {
        // Every cut of the bytes into two chunks gives the same text.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            StreamDecoder decoder(c.code_page);
            std::string out;
            decoder.Decode(std::string_view(c.bytes).substr(0, cut), false, out);
            decoder.Decode(std::string_view(c.bytes).substr(cut), true, out);
            EXPECT_EQ(out, c.utf8) << c.code_page << " cut at " << cut;
        }
    }
}

TEST(CodePages, UnfinishedCharactersAndUnknownNames) {
    StreamDecoder decoder("932");
    std::string out;
    decoder.Decode("a\x93", true, out);
    EXPECT_EQ(out, "a\xEF\xBF\xBD");
    EXPECT_EQ(ErrorOf([] { StreamDecoder("no-such-code-page"); }), kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([] { SetCodePage("no-such-code-page"); }), kInvalidProcedureCall);
    EXPECT_EQ(IconvCodePageName("Shift_JIS"), "CP932");
    EXPECT_EQ(IconvCodePageName("ISO-8859-2"), "CP28592");
}

TEST(CodePages, AutoReadsTextsInTheAnsiCodePage) {
    if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << ::GetACP();
    EXPECT_EQ(DecodeText("caf\xE9", false), "caf\xC3\xA9");
    // Valid UTF-8 is still read in the ANSI code page, as the system does.
    EXPECT_EQ(DecodeText("\xC3\xA9", false), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(DecodeText("plain", false), "plain");
}

// A key of its own under HKEY_CURRENT_USER, removed afterwards.
class Registry : public ::testing::Test {
  protected:
    void TearDown() override { store_.DeleteTree(root_); }
    RegistryStore store_;
    const std::string root_ =
        "HKEY_CURRENT_USER\\Software\\Larkspan Tests\\" + std::to_string(::GetCurrentProcessId());
};

TEST_F(Registry, ValuesRoundTripThroughTheSystemRegistry) {
    const std::string key = root_ + "\\Shared Tools\\MSINFO";
    EXPECT_FALSE(store_.KeyExists(key));
    store_.Set(key, "PATH", RegistryValue::String("C:\\Programme\\J\xC3\xB6rg\\msinfo32.exe"));
    store_.Set(key, "Flags", RegistryValue::Dword(0x1F));
    RegistryValue expandable;
    expandable.type = RegistryType::kExpandString;
    expandable.data = {'%', 'X', '%', 0};
    store_.Set(key, "Expand", expandable);
    EXPECT_TRUE(store_.KeyExists(key));
    EXPECT_TRUE(store_.KeyExists(root_));
    EXPECT_EQ(store_.Query(key, "path"),
              RegistryValue::String("C:\\Programme\\J\xC3\xB6rg\\msinfo32.exe"));
    EXPECT_EQ(store_.Query(key, "Flags"), RegistryValue::Dword(0x1F));
    EXPECT_EQ(store_.Query(key, "Expand"), expandable);
    EXPECT_EQ(store_.Query(key, "Missing"), std::nullopt);
    auto reader = store_.OpenForReading(key);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Query("FLAGS"), RegistryValue::Dword(0x1F));
    store_.DeleteValue(key, "Flags");
    EXPECT_EQ(store_.Query(key, "Flags"), std::nullopt);
    store_.DeleteValue(key, "Flags");  // not there: nothing changes
    store_.DeleteTree(root_ + "\\Shared Tools");
    EXPECT_FALSE(store_.KeyExists(key));
    EXPECT_FALSE(store_.OpenForReading(key));
    store_.DeleteTree(root_ + "\\Shared Tools");  // not there: nothing changes
}

TEST_F(Registry, MalformedKeysAndOtherStoresAreRefused) {
    for (const std::string& key : {std::string("HKEY_NOWHERE\\Software"), root_ + "\\\\twice",
                                   root_ + "\\", std::string("\\Software")})
        EXPECT_EQ(ErrorOf([&] { store_.Set(key, "x", RegistryValue::Dword(1)); }),
                  kInvalidProcedureCall)
            << key;
    EXPECT_EQ(ErrorOf([&] { store_.Set("HKEY_CURRENT_USER", "x", RegistryValue::Dword(1)); }),
              kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { store_.DeleteTree("HKEY_CURRENT_USER"); }), kInvalidProcedureCall);
    // The system registry is the one store: a file cannot stand for it.
    EXPECT_EQ(ErrorOf([] { RegistryStore("registry.reg"); }), kInvalidProcedureCall);
}

// The System Info lookups of the About dialog on the real registry.
class NoDesktop : public ui::SysInfoHost {
  public:
    void StartProgram(const std::string& command) override { started = command; }
    void ShowMessage(std::string_view text) override { shown = std::string(text); }
    std::string started, shown;
};

TEST_F(Registry, KeyValuesAsTheAboutDialogReadsThem) {
    const std::string below = root_.substr(std::string("HKEY_CURRENT_USER\\").size());
    store_.Set(root_, "Text", RegistryValue::String("C:\\Tools\\msinfo32.exe"));
    store_.Set(root_, "Number", RegistryValue::Dword(0x1F));
    store_.Set(root_, "Long", RegistryValue::String(std::string(1100, 'x')));
    RegistryValue empty;
    empty.type = RegistryType::kBinary;
    store_.Set(root_, "Empty", empty);
    NoDesktop host;
    ui::SysInfo info(store_, host);
    struct Case {
        const char* value;
        bool found;
        const char* text;
    } cases[] = {
        {"Text", true, "C:\\Tools\\msinfo32.exe"},
        {"Number", true, "&h1F"},
        {"Long", false, ""},
        {"Missing", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = "before";
        EXPECT_EQ(info.GetKeyValue(kHkeyCurrentUser, below, c.value, text), c.found) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    std::string text;
    EXPECT_FALSE(info.GetKeyValue(kHkeyCurrentUser, below + "\\Missing", "Text", text));
    EXPECT_EQ(ErrorOf([&] { info.GetKeyValue(kHkeyCurrentUser, below, "Empty", text); }),
              kInvalidProcedureCall);
}

TEST(ProgramStart, StartsTheNamedFileAndReportsWhyNot) {
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    std::string folder = win32::Narrow(system);
    EXPECT_GT(StartProgram(folder + "\\hostname.exe"), 0);
    EXPECT_EQ(ErrorOf([] { StartProgram(""); }), kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { StartProgram(folder + "\\no-such-program.exe"); }), kFileNotFound);
    // No search: a bare name is not looked up in the folder list.
    EXPECT_EQ(ErrorOf([] { StartProgram("hostname.exe"); }), kFileNotFound);
    EXPECT_NE(ErrorOf([&] { StartProgram(folder); }), 0);
}

}  // namespace
}  // namespace larkspan::platform

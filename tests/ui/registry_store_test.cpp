// The registry store: the export-format file, its round trip, its escaping,
// atomic replacement under concurrent use, key removal, what a change keeps
// of a hand-written file, and what is refused in place of the file.
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "larkspan/error.h"
#include "support/folder_events.h"
#include "ui_test_support.h"

namespace larkspan::platform {
namespace {

using test_support::TemporaryFolder;

constexpr std::string_view kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Larkspan\\Test";

// Binary mode keeps line ends as they are, which the byte comparisons rely on. A file that cannot
// be opened reads as "", the same as an empty one.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content but creates no folder. A failed open goes unreported, so tests
// create the parent folder first.
void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, and callers compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the bytes as given, so a test can build values that the String and Dword helpers would
// not, such as a dword of two bytes.
RegistryValue Raw(RegistryType type, std::vector<std::uint8_t> data) {
    return RegistryValue{type, std::move(data)};
}

class RegistryStoreTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
    // Nothing creates "sub" here, so the first write has to, while tests that write the file by
    // hand create it themselves. The order of the members matters: the path is built from folder_,
    // and the store from the path.
    std::string path_ = (folder_.path() / "sub" / "registry.reg").string();
    RegistryStore store_{path_};
};

// The label serves both as the value's name in the store and as the trace shown when a case fails.
struct RoundTripCase {
    const char* label;
    RegistryValue value;
};

TEST_F(RegistryStoreTest, EveryValueReadsBackByteForByte) {
    // 300 bytes are enough to need continued lines in the file. The cast keeps the low 8 bits, so
    // byte 37 is 259 - 256 = 3, and the bytes vary along the whole length.
    std::vector<std::uint8_t> long_binary(300);
    for (std::size_t i = 0; i < long_binary.size(); ++i)
        long_binary[i] = static_cast<std::uint8_t>(i * 7);
    // The cases aim at data that the quoted or dword form might not carry: text without a final
    // NUL or with one inside, a line break, a dword that is not 4 bytes, and a type number without
    // a name. The type has to survive along with the bytes.
    const RoundTripCase cases[] = {
        {"plain text", RegistryValue::String("C:\\Windows\\msinfo32.exe")},
        {"empty text", RegistryValue::String("")},
        {"quotes and backslashes", RegistryValue::String("a\"b\\\"c\\\\")},
        {"8-bit text", RegistryValue::String("caf\xc3\xa9 \xe9")},
        {"text with a line break", RegistryValue::String("one\r\ntwo")},
        {"text without its NUL", Raw(RegistryType::kString, {'a', 'b'})},
        {"text with an inner NUL", Raw(RegistryType::kString, {'a', 0, 'b', 0})},
        {"zero-size text", Raw(RegistryType::kString, {})},
        {"dword", RegistryValue::Dword(0xDEADBEEF)},
        {"dword zero", RegistryValue::Dword(0)},
        {"short dword", Raw(RegistryType::kDword, {1, 2})},
        {"expandable text", Raw(RegistryType::kExpandString, {'%', 'P', '%', 0})},
        {"multi text", Raw(RegistryType::kMultiString, {'a', 0, 'b', 0, 0})},
        {"binary over several lines", Raw(RegistryType::kBinary, long_binary)},
        {"empty binary", Raw(RegistryType::kBinary, {})},
        {"type 11", Raw(static_cast<RegistryType>(11), {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const auto& c : cases) store_.Set(kKey, c.label, c.value);
    // The empty name stands for the key's default value, which the file writes as "@".
    store_.Set(kKey, "", RegistryValue::String("the default"));

    // A second store on the same path has to get everything from the file, so nothing the first
    // one may hold in memory can hide a writing error.
    RegistryStore reopened(path_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<RegistryValue> read = reopened.Query(kKey, c.label);
        ASSERT_TRUE(read.has_value());
        // Comparing as numbers also works for type 11, which has no enumerator used here, and
        // gives readable failure output.
        EXPECT_EQ(static_cast<std::uint32_t>(read->type), static_cast<std::uint32_t>(c.value.type));
        EXPECT_EQ(read->data, c.value.data);
    }
    EXPECT_EQ(reopened.Query(kKey, "")->data, RegistryValue::String("the default").data);
    // Writing what was read gives the same file.
    std::string before = ReadFile(path_);
    // Goes below the store to the parser and formatter themselves: for a file the store wrote,
    // parsing and formatting must cancel out exactly.
    detail::RegistryDocument parsed = detail::ParseRegistryDocument(before, path_);
    EXPECT_EQ(detail::FormatRegistryDocument(parsed), before);
}

TEST_F(RegistryStoreTest, WritesTheExportFormat) {
    // The root is given in lower case here but is written in its standard spelling. The calls
    // below, with the root in upper case, must land in the same section.
    store_.Set("hkey_local_machine\\Software\\Tools", "Path", RegistryValue::String("C:\\a \"b\""));
    // Set after "Path", yet expected before it: the default value leads its section, while the
    // named values follow in the order they were set.
    store_.Set("HKEY_LOCAL_MACHINE\\Software\\Tools", "", RegistryValue::String("x"));
    store_.Set("HKEY_LOCAL_MACHINE\\Software\\Tools", "Flags", RegistryValue::Dword(0x1F));
    store_.Set("HKEY_LOCAL_MACHINE\\Software\\Tools", "Exp",
               Raw(RegistryType::kExpandString, {'a', 0}));
    store_.Set("HKEY_LOCAL_MACHINE\\Software\\Tools", "Bin", Raw(RegistryType::kBinary, {0xAB, 1}));
    // The parent key "Software" gets a section of its own although only "Tools" was set.
    // Backslashes and quotes gain a backslash each, and 0x1F is padded to eight lower-case digits,
    // 0000001f.
    EXPECT_EQ(ReadFile(path_),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tools]\r\n"
              "@=\"x\"\r\n"
              "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
              "\"Flags\"=dword:0000001f\r\n"
              "\"Exp\"=hex(2):61,00\r\n"
              "\"Bin\"=hex:ab,01\r\n");
}

TEST_F(RegistryStoreTest, ReadsHandWrittenFiles) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // Everything here differs from what the store itself writes: a byte order mark, bare line
    // feeds, a comment, spaces around "=", a short dword and a hex list continued on an indented
    // line.
    WriteFile(path_,
              "\xEF\xBB\xBFREGEDIT4\n"
              "; written by hand\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
              "\"PATH\"=\"/opt/tools/msinfo\"\n"
              "\"Data\"=hex:01,02,\\\n"
              "  03,04\n"
              "\"Count\" = dword:2a\n"
              "\n"
              "[HKEY_CURRENT_USER\\Only\\Deep\\Key]\n");
    // Key and value names are matched without regard to case, here in every part of the path.
    EXPECT_EQ(
        store_.Query("hkey_local_machine\\software\\MICROSOFT\\shared tools\\msinfo", "path")->data,
        RegistryValue::String("/opt/tools/msinfo").data);
    // The comma and backslash at the line's end join the next line, whose indentation is dropped,
    // so the two lines give one value of four bytes.
    EXPECT_EQ(
        store_.Query("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Data")->data,
        (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Fewer than eight digits are accepted: 2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(
        store_.Query("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Count")
            ->data,
        RegistryValue::Dword(42).data);
    // A section implies its parents.
    EXPECT_TRUE(store_.KeyExists("HKEY_CURRENT_USER\\Only"));
    // This key has no section of its own either; it exists only through the deeper one, yet it can
    // be opened.
    EXPECT_TRUE(store_.OpenForReading("HKEY_CURRENT_USER\\only\\deep").has_value());
    // "Dee" is the beginning of "Deep" but not a key: implied parents end at a backslash, not at
    // any character.
    EXPECT_FALSE(store_.KeyExists("HKEY_CURRENT_USER\\Only\\Dee"));
    EXPECT_FALSE(store_.OpenForReading("HKEY_CURRENT_USER\\Other").has_value());
    // A key that exists without a default value gives no value, which differs from an empty text.
    EXPECT_FALSE(store_.Query("HKEY_CURRENT_USER\\Only\\Deep\\Key", "").has_value());
}

TEST_F(RegistryStoreTest, MissingOrBlankFileIsAnEmptyStore) {
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\Larkspan.ProjectBasics"));
    // The root keys exist even when there is no file at all.
    EXPECT_TRUE(store_.KeyExists("HKEY_CLASSES_ROOT"));
    EXPECT_FALSE(std::filesystem::exists(path_)) << "reading created the file";
    // Removing something from a store without a file is no error, and the check below shows that
    // it does not write either.
    store_.DeleteTree(kKey);
    store_.DeleteValue(kKey, "x");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path_).parent_path()))
        << "removing from a missing store created its folder";
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // A file of nothing but line breaks passes as empty, although any other content has to begin
    // with the REGEDIT4 line.
    WriteFile(path_, "\n\n");
    EXPECT_FALSE(store_.Query(kKey, "x").has_value());
}

struct MalformedCase {
    const char* text;
    const char* expected;  // a part of the description
};

TEST_F(RegistryStoreTest, MalformedFilesAreErrorsThatNameTheLine) {
    // Each text breaks one rule of the format, and lines are counted from 1. In "C:\\dir" the file
    // holds a single backslash before the "d", which is not one of the escapes the format knows.
    const MalformedCase cases[] = {
        {"Windows Registry Editor Version 5.00\n", "line 1: the file does not begin with REGEDIT4"},
        {"REGEDIT4\n\"a\"=\"b\"\n", "line 2: a value before the first [key] line"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n", "line 2: a [key] line without its closing ]"},
        {"REGEDIT4\n[HKEY_NOWHERE\\A]\n", "line 2: \"HKEY_NOWHERE\\A\" is not a key path"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n", "is not a key path"},
        {"REGEDIT4\n[-HKEY_LOCAL_MACHINE\\A]\n", "key deletions"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"C:\\dir\"\n", "line 3: a \\ in quotes"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"open\n", "a quoted text without its closing"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:123456789\n", "1 to 8 hex digits"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:1,2\n", "two hex digits"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:01,\\\n", "at the end of the file"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=-\n", "value deletions"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"\n", "expected = after the value name"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nstray\n", "line 3: expected a [key] line"},
    };
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(path_, c.text);
        try {
            // The file is refused as a whole: the error comes even where the fault lies in another
            // section or before any key.
            store_.Query("HKEY_LOCAL_MACHINE\\A", "a");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kPathFileAccessError);
            EXPECT_NE(e.description().find(c.expected), std::string::npos) << e.description();
            // The message has to carry the path too, since the user needs to know which file to
            // mend.
            EXPECT_NE(e.description().find(path_), std::string::npos) << e.description();
        }
        // A change never overwrites a file it could not read.
        EXPECT_THROW(store_.Set("HKEY_LOCAL_MACHINE\\A", "b", RegistryValue::Dword(1)), Error);
        EXPECT_EQ(ReadFile(path_), c.text);
    }
}

TEST_F(RegistryStoreTest, MalformedKeysAndNamesAreInvalidArguments) {
    // In turn: no path, no root, an empty last part, an empty middle part, a shortened root name,
    // and a line break, which would split the [key] line in the file.
    const char* keys[] = {"",
                          "SOFTWARE\\Larkspan",
                          "HKEY_LOCAL_MACHINE\\",
                          "HKEY_LOCAL_MACHINE\\a\\\\b",
                          "HKLM\\Software",
                          "HKEY_LOCAL_MACHINE\\a\nb"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        try {
            store_.Set(key, "x", RegistryValue::Dword(1));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kInvalidProcedureCall);
        }
        // Reading checks the key just as writing does, so a bad path is an error and not merely a
        // key that does not exist.
        EXPECT_THROW(store_.KeyExists(key), Error);
    }
    EXPECT_THROW(store_.Set(kKey, "a\nb", RegistryValue::Dword(1)), Error);
    // A root can neither hold a value nor be removed; both calls need a key below it.
    EXPECT_THROW(store_.Set("HKEY_LOCAL_MACHINE", "x", RegistryValue::Dword(1)), Error);
    EXPECT_THROW(store_.DeleteTree("HKEY_LOCAL_MACHINE"), Error);
    // Every refusal above comes before anything is written, so no file has appeared.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(RegistryStoreTest, DeleteTreeRemovesTheKeyAndEverythingBelowIt) {
    const char* keys[] = {
        "HKEY_CLASSES_ROOT\\CLSID\\{1}",
        "HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32",
        "HKEY_CLASSES_ROOT\\CLSID\\{1}\\ProgID\\Deeper",
        "HKEY_CLASSES_ROOT\\CLSID\\{1}x",   // shares the prefix, not the key
        "HKEY_CLASSES_ROOT\\CLSID\\{1} y",  // sorts inside the range by bytes
        "HKEY_CLASSES_ROOT\\CLSID\\{0}",
    };
    for (const char* key : keys) store_.Set(key, "", RegistryValue::String(key));
    // Given in another case than the keys were set with, so removal has to match as lookup does.
    store_.DeleteTree("hkey_classes_root\\clsid\\{1}");
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{1}"));
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32"));
    // This key was never set itself and existed only as the parent of "Deeper", so it must go when
    // that does.
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\CLSID\\{1}\\ProgID"));
    // By bytes, a space (0x20) sorts before a backslash (0x5C) and "x" (0x78) after it. "{1} y"
    // therefore falls between "{1}" and "{1}\\InprocServer32", and removing one unbroken range of
    // sorted names would take it along.
    EXPECT_TRUE(store_.Query("HKEY_CLASSES_ROOT\\CLSID\\{1}x", "").has_value());
    EXPECT_TRUE(store_.Query("HKEY_CLASSES_ROOT\\CLSID\\{1} y", "").has_value());
    EXPECT_TRUE(store_.Query("HKEY_CLASSES_ROOT\\CLSID\\{0}", "").has_value());
    // The surviving keys "{1}x" and "{1} y" do not contain this text, so a match could only be a
    // leftover of the removed tree.
    EXPECT_EQ(ReadFile(path_).find("{1}\\"), std::string::npos);

    // Removing what is not there leaves the file alone.
    auto written = std::filesystem::last_write_time(path_);
    std::string text = ReadFile(path_);
    store_.DeleteTree("HKEY_CLASSES_ROOT\\CLSID\\{1}");
    store_.DeleteValue("HKEY_CLASSES_ROOT\\CLSID\\{0}", "missing");
    store_.DeleteValue("HKEY_CLASSES_ROOT\\Missing", "");
    EXPECT_EQ(ReadFile(path_), text);
    // Equal content would not show a rewrite with the same bytes; the unchanged time does.
    EXPECT_EQ(std::filesystem::last_write_time(path_), written);
}

TEST_F(RegistryStoreTest, DeleteValueAndCreateKey) {
    store_.Set(kKey, "A", RegistryValue::Dword(1));
    store_.Set(kKey, "B", RegistryValue::Dword(2));
    // The name differs in case from the one that was set, and only that value may go.
    store_.DeleteValue(kKey, "a");
    EXPECT_FALSE(store_.Query(kKey, "A").has_value());
    EXPECT_TRUE(store_.Query(kKey, "B").has_value());
    // Creates the key and its parent without giving either a value.
    store_.CreateKey("HKEY_CURRENT_USER\\Empty\\Key");
    EXPECT_TRUE(store_.KeyExists("HKEY_CURRENT_USER\\Empty\\Key"));
    EXPECT_TRUE(store_.KeyExists("HKEY_CURRENT_USER\\Empty"));
    // Value names keep the case they were first written with.
    store_.Set(kKey, "b", RegistryValue::Dword(3));
    EXPECT_NE(ReadFile(path_).find("\"B\"=dword:00000003"), std::string::npos);
}

TEST_F(RegistryStoreTest, ReadersNeverSeeAHalfWrittenFile) {
    // Each write replaces a large value; a reader that caught a partial file
    // would fail to parse it or see a value of the wrong length.
    constexpr std::size_t kSize = 200000;
    // All bytes of one version are equal, so a first byte that differs from the last means parts
    // of two versions were mixed.
    store_.Set(kKey, "Big", Raw(RegistryType::kBinary, std::vector<std::uint8_t>(kSize, 0)));
    // The flags are atomic because both threads use them at once. The string is not: the reader
    // sets it before it ends, and the join below orders that before the main thread's read.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<bool> failed{false};
    std::string failure;  // read after the reader has ended
    std::thread reader([&] {
        // With a store of its own, the reader shares nothing with the writer but the file.
        RegistryStore own(path_);
        while (!done) {
            try {
                auto value = own.Query(kKey, "Big");
                if (!value || value->data.size() != kSize ||
                    value->data.front() != value->data.back()) {
                    failure = "a value of the wrong shape";
                    failed = true;
                    return;
                }
                ++reads;
            } catch (const Error& e) {
                failure = e.description();
                failed = true;
                return;
            }
        }
    });
    // Starts at 1 because the value already there is filled with 0, so each write really changes
    // the file.
    for (int round = 1; round <= 30; ++round) {
        store_.Set(kKey, "Big",
                   Raw(RegistryType::kBinary,
                       std::vector<std::uint8_t>(kSize, static_cast<std::uint8_t>(round))));
    }
    while (reads == 0 && !failed) std::this_thread::yield();
    // The wait above makes sure that at least one read succeeded; otherwise a slow reader could
    // let the test pass without reading anything. It also ends on a failure, as the count might
    // then stay at zero forever.
    done = true;
    reader.join();
    EXPECT_EQ(failure, "");
    // Nothing but the file is left beside it: no temporary file, no lock file.
    EXPECT_EQ(EntriesOf(folder_.path() / "sub"), (std::vector<std::string>{"registry.reg"}));
}

TEST_F(RegistryStoreTest, ConcurrentWritersLoseNoUpdate) {
    // 6 threads with 15 values each make 90 values under different names. The number t * 100 + i
    // tells them apart, since i stays below 100: thread 2 writes 207 as "v2_7".
    constexpr int kThreads = 6;
    constexpr int kEach = 15;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            // Each writer has its own store, so updates must be kept apart between stores and not
            // just inside one object. Two writers that read the same old file would otherwise each
            // write it back without the other's value.
            RegistryStore own(path_);
            for (int i = 0; i < kEach; ++i)
                own.Set(kKey, "v" + std::to_string(t) + "_" + std::to_string(i),
                        RegistryValue::Dword(static_cast<std::uint32_t>(t * 100 + i)));
        });
    }
    // All writers have to be done before the values are counted on.
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(store_.Query(kKey, "v" + std::to_string(t) + "_" + std::to_string(i))->data,
                      RegistryValue::Dword(static_cast<std::uint32_t>(t * 100 + i)).data);
}

TEST_F(RegistryStoreTest, AFolderInPlaceOfTheFileIsAnError) {
    // This makes the last part of the path, "registry.reg", a folder too.
    std::filesystem::create_directories(path_);
    try {
        store_.KeyExists(kKey);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kPathFileAccessError);
        EXPECT_NE(e.description().find(path_), std::string::npos);
    }
    EXPECT_THROW(store_.Set(kKey, "x", RegistryValue::Dword(1)), Error);
}

// A change rewrites what it changes and nothing else: comments, blank
// lines, the file's own line ends and spelling, keys without parent
// sections, a last line without its line end.
TEST_F(RegistryStoreTest, KeepsWhatNoChangeTouchesByteForByte) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // The last line has no line end, the sections are not in sorted order, and none of them has a
    // section for its parent, so any tidying by the store would show.
    WriteFile(path_,
              "\xEF\xBB\xBFREGEDIT4\n"
              "; written by hand\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeta]\n"
              "\"Count\" = dword:2A\n"
              "; about the data\n"
              "\"Data\"=hex:01,02,\\\n"
              "  03\n"
              "\n"
              "[HKEY_CURRENT_USER\\Deep\\Only\\Key]\n"
              "@=\"x\"\n"
              "\n\n"
              "[hkey_local_machine\\software\\alpha]\n"
              "\"Name\"=\"old\"\n"
              "\"Other\"=\"kept\"");
    RegistryChanges changes;
    // Matches the section and the value in spite of their case. Only the text after "=" changes;
    // "Name" and "alpha" keep the spelling of the file.
    changes.Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Alpha", "name", RegistryValue::String("new"));
    // A new value goes to the end of its section, here the end of the file, so the line before it
    // first has to get the line end it lacked.
    changes.Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Alpha", "Added", RegistryValue::Dword(1));
    // There is no section for this key yet. It is put before Zeta, which sorts after it, with a
    // blank line between them, and its parent SOFTWARE gets no section.
    changes.Set("HKEY_LOCAL_MACHINE\\SOFTWARE\\Beta", "", RegistryValue::String("b"));
    // The value takes up two lines because of its continuation, and both must go. The comment
    // above it stays, as it is not part of the value.
    changes.DeleteValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeta", "DATA");
    store_.Apply(changes);
    EXPECT_EQ(ReadFile(path_),
              "\xEF\xBB\xBFREGEDIT4\n"
              "; written by hand\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Beta]\n"
              "@=\"b\"\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeta]\n"
              "\"Count\" = dword:2A\n"
              "; about the data\n"
              "\n"
              "[HKEY_CURRENT_USER\\Deep\\Only\\Key]\n"
              "@=\"x\"\n"
              "\n\n"
              "[hkey_local_machine\\software\\alpha]\n"
              "\"Name\"=\"new\"\n"
              "\"Other\"=\"kept\"\n"
              "\"Added\"=dword:00000001\n");
    // The untouched line has to be readable still, with its spaces and upper-case digit: 2A is 42.
    EXPECT_EQ(store_.Query("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zeta", "Count")->data,
              RegistryValue::Dword(42).data);

    // A key removed takes its section and the blank line before it along.
    store_.DeleteTree("HKEY_CURRENT_USER\\Deep");
    // Of the blank lines around the removed section, the one before it goes and the two after it
    // stay, which gives the two empty lines expected here.
    EXPECT_NE(ReadFile(path_).find("; about the data\n\n\n[hkey_local_machine"), std::string::npos)
        << ReadFile(path_);
    EXPECT_EQ(ReadFile(path_).find("Deep"), std::string::npos);
}

// A deep key of someone else's is left as it is: no section is added for
// each of its parents.
TEST_F(RegistryStoreTest, AForeignDeepKeyGetsNoParentSections) {
    std::string deep = "HKEY_CURRENT_USER";
    // A section for each of the 2000 levels would repeat ever longer paths, about 4 million
    // characters in all, for a change that does not concern this key.
    for (int level = 0; level < 2000; ++level) deep += "\\k";
    const std::string foreign = "REGEDIT4\r\n\r\n[" + deep + "]\r\n@=\"deep\"\r\n";
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    WriteFile(path_, foreign);
    store_.Set("HKEY_LOCAL_MACHINE\\Larkspan", "", RegistryValue::String("mine"));
    // The new section follows the old text, which is kept as an exact prefix, after a blank line
    // and with the same line ends.
    EXPECT_EQ(ReadFile(path_), foreign + "\r\n[HKEY_LOCAL_MACHINE\\Larkspan]\r\n@=\"mine\"\r\n");
    // The parents exist for lookups even though no section names them.
    EXPECT_TRUE(store_.KeyExists("HKEY_CURRENT_USER\\k\\k"));
}

// A set of changes is one replace of the file; changes that change nothing
// write nothing. Neither leaves a lock file or anything else behind.
TEST_F(RegistryStoreTest, ASetOfChangesIsWrittenOnce) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    WriteFile(path_, "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\Other]\r\n@=\"x\"\r\n");
    // Watching starts only after the file has been written by hand, so that the setup does not
    // count as a replace.
    larkspan::testing::FolderEvents events(std::filesystem::path(path_).parent_path());
    RegistryChanges changes;
    // Two values for each of 40 classes, then a removal and a new key: 82 changes that have to end
    // in a single replace.
    for (int i = 0; i < 40; ++i) {
        const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{" + std::to_string(i) + "}";
        changes.Set(key, "", RegistryValue::String("class " + std::to_string(i)));
        changes.Set(key + "\\InprocServer32", "ThreadingModel", RegistryValue::String("Apartment"));
    }
    changes.DeleteTree("HKEY_CLASSES_ROOT\\Other");
    changes.CreateKey("HKEY_CLASSES_ROOT\\Empty");
    store_.Apply(changes);
    auto first = events.TakeSummary("registry.reg");
    EXPECT_EQ(first.replaced, 1);
    // Other new names are allowed, since replacing a file takes a temporary one beside it; only
    // lock files are ruled out.
    for (const std::string& name : first.created) EXPECT_FALSE(name.ends_with(".lock")) << name;
    EXPECT_EQ(
        store_.Query("HKEY_CLASSES_ROOT\\CLSID\\{39}\\InprocServer32", "ThreadingModel")->data,
        RegistryValue::String("Apartment").data);
    EXPECT_FALSE(store_.KeyExists("HKEY_CLASSES_ROOT\\Other"));

    // The set still holds the removal of "Other", now gone, and the creation of "Empty", now
    // there. Both must count as no change, like the values that are already equal.
    store_.Apply(changes);  // all of it there already
    store_.Set("HKEY_CLASSES_ROOT\\CLSID\\{0}", "", RegistryValue::String("class 0"));
    store_.DeleteValue("HKEY_CLASSES_ROOT\\CLSID\\{0}", "missing");
    // Covers only what happened since the first summary was taken, so the one replace from before
    // does not show up again.
    auto again = events.TakeSummary("registry.reg");
    EXPECT_EQ(again.replaced, 0);
    EXPECT_EQ(again.created, std::vector<std::string>{});
    EXPECT_EQ(EntriesOf(folder_.path() / "sub"), (std::vector<std::string>{"registry.reg"}));
}

// The exit status of fn run in a child process that SIGALRM ends after
// seconds (128 + the signal when a signal ended it).
template <typename Function>
int InChildProcess(unsigned seconds, Function fn) {
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs none of the exit handlers or buffered output it
    // inherited from the test program. The alarm is what ends a call that never returns; without
    // it the parent would wait just as long.
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by SIGALRM, number 14 on Linux, gives 128 + 14 = 142, while one that returned
    // gives its own small number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0 when call fails with 75 naming the file as no regular file.
template <typename Call>
int RefusedAsNoRegularFile(Call call) {
    // 1 means the call went through, 2 that it failed with some other error. Neither is 0, so a
    // caller can add up several results and test the sum.
    try {
        call();
        return 1;
    } catch (const Error& e) {
        // The number alone would not do, as malformed files and folders are reported with the same
        // one.
        return e.number() == kPathFileAccessError &&
                       e.description().find("not a regular file") != std::string::npos
                   ? 0
                   : 2;
    }
}

// A FIFO, a device or a link to a FIFO in place of the file: every read and
// change is refused at once (opening a FIFO would wait for a writer), and
// nothing is created beside it.
TEST(RegistryStoreFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TemporaryFolder folder;
    const std::string fifo = (folder.path() / "fifo.reg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link is no FIFO itself, so the refusal has to come from looking at what it points to.
    std::filesystem::create_symlink(fifo, folder.path() / "link.reg");
    // Such a file could be there from something else, in which case its presence at the end proves
    // nothing and is not checked.
    const bool null_lock_existed = std::filesystem::exists("/dev/null.lock");
    for (const std::string& path :
         {fifo, (folder.path() / "link.reg").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // Each path runs in a child process because a store that waited on the FIFO would hang the
        // whole test run.
        const int status = InChildProcess(10, [&] {
            RegistryStore store(path);
            int failures = 0;
            // Five calls add at most 2 each, so the sum stays at 10 or below, fits an exit status
            // and cannot be taken for a signal.
            failures += RefusedAsNoRegularFile([&] { store.KeyExists(kKey); });
            failures += RefusedAsNoRegularFile([&] { store.Query(kKey, "x"); });
            failures +=
                RefusedAsNoRegularFile([&] { store.Set(kKey, "x", RegistryValue::Dword(1)); });
            failures += RefusedAsNoRegularFile([&] { store.DeleteTree(kKey); });
            failures += RefusedAsNoRegularFile([&] { store.DeleteValue(kKey, "x"); });
            return failures;
        });
        EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "waited on the file" : "not refused");
    }
    // Only the two entries made above may be left, with no temporary or lock file from the refused
    // changes.
    EXPECT_EQ(EntriesOf(folder.path()), (std::vector<std::string>{"fifo.reg", "link.reg"}));
    if (!null_lock_existed) {
        EXPECT_FALSE(std::filesystem::exists("/dev/null.lock"));
    }
}

TEST(RegistryStoreLocation, EnvironmentChoosesTheFile) {
    // All three variables are set at first, and the steps below take them away in order of rank:
    // LARKSPAN_REGISTRY names the file itself, XDG_CONFIG_HOME the folder for settings, and HOME
    // the place to look for ".config".
    test_support::ScopedEnvironment registry("LARKSPAN_REGISTRY", "/tmp/chosen.reg");
    test_support::ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/config");
    test_support::ScopedEnvironment home("HOME", "/tmp/home");
    EXPECT_EQ(RegistryStore().FilePath(), "/tmp/chosen.reg");
    // Passing null removes the variable. Each check builds a new store, since the location is
    // chosen from the environment as it is at that time.
    registry.Set(nullptr);
    EXPECT_EQ(RegistryStore().FilePath(), "/tmp/config/larkspan/registry.reg");
    config.Set("relative/config");  // ignored, as relative config folders are
    EXPECT_EQ(RegistryStore().FilePath(), "/tmp/home/.config/larkspan/registry.reg");
    config.Set(nullptr);
    EXPECT_EQ(RegistryStore().FilePath(), "/tmp/home/.config/larkspan/registry.reg");
    // A path passed in is used as it stands, with nothing from the environment added.
    EXPECT_EQ(RegistryStore("/elsewhere.reg").FilePath(), "/elsewhere.reg");
}

TEST(RegistryRoots, HandlesNameTheirRoots) {
    EXPECT_EQ(RegistryRootName(kHkeyLocalMachine), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(RegistryRootName(kHkeyClassesRoot), "HKEY_CLASSES_ROOT");
    EXPECT_EQ(RegistryRootName(kHkeyCurrentUser), "HKEY_CURRENT_USER");
    // An unknown handle gives an empty name and no error, so callers have to test for it.
    EXPECT_EQ(RegistryRootName(0x80000004u), "");
    EXPECT_EQ(RegistryRootName(0), "");
}

}  // namespace
}  // namespace larkspan::platform

/*
 * Checks the readers of a project file's text, each through a table of rows. One test looks up
 * quoted or bare text by key, one parses a 16-bit number, and one maps a file's first line to a
 * project type name. The first two run the reader inside ErrorNumberOf, which turns a thrown
 * larkspan::Error into its number and gives 0 when nothing was thrown, so failures and results fit
 * in one table.
 */
#include "project/settings.h"

#include <gtest/gtest.h>

#include "larkspan/error.h"
#include "support/temp_dir.h"

namespace larkspan::project {
namespace {

using larkspan::testing::ErrorNumberOf;

// error comes last with a default of 0, so a row that expects success leaves it out.
struct TextCase {
    const char* name;
    std::string text;
    // The key carries its "=", so a longer word that merely begins with it cannot match.
    const char* key;
    // An absent key gives nullopt, while a key with nothing after it, or with two adjacent quotes,
    // gives an empty string.
    std::optional<std::string> value;  // nullopt: absent
    int error = 0;
};

TEST(ReadTextSetting, Cases) {
    // A key counts only at the start of the text or right after a CR or LF: "Name=" skips the tail
    // of "VersionCompanyName=" and finds "Inventory" on the next line.
    const TextCase cases[] = {
        {"quoted value", "Title=\"My App\"\r\n", "Title=", "My App"},
        {"two adjacent quotes", "Title=\"\"\r\n", "Title=", ""},
        {"absent key", "Name=\"x\"\r\n", "Title=", std::nullopt},
        {"key not at line start is not found",
         "VersionCompanyName=\"Acme\"\r\nName=\"Inventory\"\r\n", "Name=", "Inventory"},
        {"description inside a longer key", "VersionFileDescription=\"F\"\r\nDescription=\"D\"\r\n",
         "Description=", "D"},
        {"only the longer key present", "VersionCompanyName=\"Acme\"\r\n", "Name=", std::nullopt},
        {"lower-case key is not found", "title=\"x\"\r\n", "Title=", std::nullopt},
        {"key at the very start without line end", "Title=\"x\"", "Title=", "x"},
        {"key after a lone LF", "Type=Exe\nTitle=\"x\"\n", "Title=", "x"},
        {"key after a lone CR", "Type=Exe\rTitle=\"x\"\r", "Title=", "x"},
        {"unquoted value is the rest of the line", "Startup=Sub Main\r\nX=1",
         "Startup=", "Sub Main"},
        {"unquoted empty value", "HelpFile=\r\n", "HelpFile=", ""},
        {"text after the closing quote is ignored", "Title=\"a\" tail \"b\"\r\n", "Title=", "a"},
        {"opening quote without closing quote", "Title=\"My App\r\nName=\"n\"\r\n",
         "Title=", std::nullopt, kInvalidProcedureCall},
        {"quotes never span lines", "Title=\r\n\"elsewhere\"\r\n", "Title=", ""},
        {"value past 32767 bytes", std::string(40000, 'x') + "\r\nTitle=\"far\"\r\n",
         "Title=", "far"},
    };
    for (const auto& c : cases) {
        // A view owns no characters; c.text stays alive in the table while got is compared.
        std::optional<std::string_view> got;
        int error = ErrorNumberOf([&] { got = ReadTextSetting(c.text, c.key); });
        EXPECT_EQ(error, c.error) << c.name;
        // After a throw got was never assigned, so there is no result to compare.
        if (c.error != 0) continue;
        // ASSERT rather than EXPECT, because *c.value below must not be read when the row expects
        // nullopt; a mismatch ends the test and skips the remaining rows.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(std::string(*got), *c.value) << c.name;
        }
    }
}

TEST(ReadNumericSetting, Cases) {
    const struct {
        const char* name;
        std::string text;
        // An absent key reads as -1 without an error; in rows that expect an error the 0 is filler
        // and is not compared.
        int value;
        // Malformed text is a type mismatch, but a well-formed whole number outside -32768 to
        // 32767 is an overflow, however many digits it has.
        int error;
    } cases[] = {
        {"plain", "MajorVer=1\r\n", 1, 0},
        {"blanks and tabs around", "MajorVer= \t 12 \t\r\n", 12, 0},
        {"last line without line end", "MajorVer=3", 3, 0},
        {"negative", "MajorVer=-32768\r\n", -32768, 0},
        {"plus sign", "MajorVer=+7\r\n", 7, 0},
        {"largest", "MajorVer=32767\r\n", 32767, 0},
        {"absent", "MinorVer=1\r\n", -1, 0},
        {"inside a longer key is not found", "XMajorVer=1\r\n", -1, 0},
        {"empty", "MajorVer=\r\n", 0, kTypeMismatch},
        {"blank only", "MajorVer=  \r\n", 0, kTypeMismatch},
        {"trailing letter", "MajorVer=1x\r\n", 0, kTypeMismatch},
        {"fraction", "MajorVer=1.5\r\n", 0, kTypeMismatch},
        {"hexadecimal", "MajorVer=&H10\r\n", 0, kTypeMismatch},
        {"exponent", "MajorVer=1E3\r\n", 0, kTypeMismatch},
        {"sign alone", "MajorVer=-\r\n", 0, kTypeMismatch},
        {"above the range", "MajorVer=32768\r\n", 0, kOverflow},
        {"below the range", "MajorVer=-32769\r\n", 0, kOverflow},
        {"very long number", "MajorVer=99999999999999999999999\r\n", 0, kOverflow},
        {"after a long text", std::string(70000, ' ') + "\r\nMajorVer=4\r\n", 4, 0},
    };
    for (const auto& c : cases) {
        std::int16_t got = 0;
        int error = ErrorNumberOf([&] { got = ReadNumericSetting(c.text, "MajorVer="); });
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(got, c.value) << c.name;
        }
    }
}

// Letter case is ignored and a bare "EXE" works without "Type=", but blanks are not trimmed, so
// "Type=Exe " is Unknown, as is a line with a second "=".
TEST(ProjectTypeOfFirstLine, MapsTheFirstLineValue) {
    const struct {
        const char* line;
        const char* type;
    } cases[] = {
        {"Type=Exe", "Standard Exe"},   {"Type=exe", "Standard Exe"},
        {"Type=OleDll", "ActiveX DLL"}, {"Type=Control", "ActiveX Control"},
        {"Type=OleExe", "ActiveX Exe"}, {"Type=Exe ", "Unknown"},
        {"EXE", "Standard Exe"},        {"", "Unknown"},
        {"Type=Exe=Dll", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectTypeOfFirstLine(c.line), c.type) << c.line;
}

}  // namespace
}  // namespace larkspan::project

// The JSON text writer against nlohmann's dump, whose bytes the JSON report
// promises.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/report_model.h"
#include "project/setting_table.h"

namespace larkspan::cli {
namespace {

std::string Dumped(const std::string& text) {
    return nlohmann::ordered_json(text).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

std::string Written(const std::string& text) {
    std::string out;
    {
        JsonText json(out);
        json.String(text);
    }
    return out;
}

TEST(JsonText, StringsAreWrittenAsNlohmannDumpsThem) {
    std::vector<std::string> cases = {
        "",
        "Forms\\frmMain.frm",
        "say \"hi\"",
        "\"",
        "\\",
        "tab\there, line\r\nend, bell\a, escape\x1b, del\x7f",
        std::string("nul\0inside", 10),
        std::string(1, '\0'),
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // UTF-8 of 2, 3 and 4 bytes
        "a\"b\xc3\xa9\"\\\x01",                       // escapes before and after UTF-8
        "Gr\xfc\xdf",                                 // Windows-1252 bytes: not UTF-8
        "\x80 lone continuation",
        "cut at the end \xc3",
        "cut inside \xe2\x82 then more \"quoted\"",
        "overlong \xc0\x80 and \xe0\x80\xaf",
        "surrogate \xed\xa0\x80 and past the range \xf4\x90\x80\x80 \xf5\xff",
        "\xc3\xa9\xc3",
        std::string(1000, 'x'),
        std::string(1000, 'x') + "\"" + std::string(1000, 'y'),
        std::string(1000, '\n'),
        std::string(300, '\xff'),
    };
    // Every byte alone and at each place in and around an eight-byte run.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        cases.emplace_back(1, c);
        for (std::size_t at = 0; at <= 17; ++at) {
            std::string text(17, 'm');
            text.insert(at, 1, c);
            cases.push_back(text);
        }
    }
    for (const std::string& text : cases)
        EXPECT_EQ(Written(text), Dumped(text)) << testing::PrintToString(text);
}

TEST(JsonText, NumbersIndentsAndWhatWasThereBefore) {
    std::string out = "kept: ";
    {
        JsonText json(out);
        json.Number(std::numeric_limits<std::int32_t>::min());
        json.Raw(',');
        json.Number(std::numeric_limits<std::int64_t>::max());
        json.Raw(',');
        json.Number(std::size_t{0});
        json.Newline(0);
        json.Raw("[");
        json.Newline(3);
        json.Raw(']');
        json.Newline(40);  // deeper than the indents copied at once
        json.Raw('.');
    }
    EXPECT_EQ(out,
              "kept: -2147483648,9223372036854775807,0\n[\n      ]\n" + std::string(80, ' ') + ".");
    // Much more than any first room: the text grows and ends where the
    // writes ended.
    std::string big;
    {
        JsonText json(big);
        for (int i = 0; i < 100000; ++i) json.String("Forms\\frmMain.frm");
    }
    EXPECT_EQ(big.size(), 100000u * Dumped("Forms\\frmMain.frm").size());
    EXPECT_EQ(big.substr(0, 21), "\"Forms\\\\frmMain.frm\"\"");
}

// The report writes its keys as they are, unescaped: every key of the
// tables the document is built from must be a plain name.
TEST(JsonText, EveryKeyOfTheReportTablesNeedsNoEscape) {
    std::vector<std::string_view> keys;
    for (const auto& metric : kMetricInfo) keys.push_back(metric.key);
    for (const auto& field : kProcedureFields) keys.push_back(field.key);
    for (const auto& setting : project::kSettings) keys.push_back(setting.key);
    for (const MemberKind kind : kMemberKinds) keys.push_back(CollectionKey(kind));
    ASSERT_GT(keys.size(), 50u);
    for (const std::string_view key : keys) {
        EXPECT_FALSE(key.empty());
        EXPECT_EQ(Written(std::string(key)), '"' + std::string(key) + '"') << key;
    }
}

}  // namespace
}  // namespace larkspan::cli

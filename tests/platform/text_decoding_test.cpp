/*
 * Pins down two groups of helpers on small inputs: DecodeText, whose result with a false flag must
 * be valid UTF-8 for each single byte, and the checked additions, which report overflow as an
 * error instead of wrapping.
 */
#include "platform/text_decoding.h"

#include <gtest/gtest.h>

#include "larkspan/error.h"
#include "platform/checked.h"
#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

TEST(DecodeText, AutoModeChoosesUtf8OrWindows1252PerText) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                        // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                                            // 1252 e-acute
        {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},                            // euro, trade mark
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined five
        {"\xC3", "\xC3\x83"},                              // truncated UTF-8 is 1252
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is not UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // an overlong form is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes, false), c.text) << c.bytes;
    // With true, the byte that became C3 A9 above comes back as it is, so this result is not valid
    // UTF-8.
    EXPECT_EQ(DecodeText("Caf\xE9", true), "Caf\xE9");
}

TEST(DecodeText, EveryByteValueDecodesToValidUtf8) {
    for (int b = 0; b < 256; ++b) {
        // A lone byte from 0x80 to 0xFF is never valid UTF-8, so half of the values take the
        // Windows-1252 path.
        std::string one(1, static_cast<char>(b));
        EXPECT_TRUE(IsValidUtf8(DecodeText(one, false))) << b;
    }
}

TEST(Increment16, FailsAtThe32768thCount) {
    std::int16_t count = 32766;
    count = Increment16(count);
    EXPECT_EQ(count, 32767);
    // 32767 is the largest 16-bit value; wrapping would give -32768 here.
    EXPECT_EQ(larkspan::testing::ErrorNumberOf([&] { Increment16(count); }), kOverflow);
    EXPECT_EQ(larkspan::testing::ErrorNumberOf([] { Add32(2147483647, 1); }), kOverflow);
    EXPECT_EQ(Add32(-5, 3), -2);
}

}  // namespace
}  // namespace larkspan::platform

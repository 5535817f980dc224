#include "cli/json_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "analysis/text_ops.h"

namespace larkspan::cli {
namespace {

// The bytes a string cannot hold as they are: control characters, quote and
// backslash (escaped here), and every byte of 0x80 and above (from where
// nlohmann checks the UTF-8).
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// The length of text's first run of plain bytes, read eight at a time.
std::size_t PlainLength(std::string_view text) {
    using analysis::detail::EightOf;
    using analysis::detail::ZeroBytes;
    constexpr std::uint64_t kHighs = EightOf(static_cast<char>(0x80));
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        // A byte of 0x80 or above, below 0x20 (with the high bit clear,
        // byte - 0x20 borrows exactly then), a quote or a backslash: any
        // mark stops the run, and the bytes are then told one by one.
        const std::uint64_t special = (word & kHighs) | ((word - EightOf(0x20)) & ~word & kHighs) |
                                      ZeroBytes(word ^ EightOf('"')) |
                                      ZeroBytes(word ^ EightOf('\\'));
        if (special != 0) break;
    }
    while (at < text.size() && !kNotPlain[static_cast<unsigned char>(text[at])]) ++at;
    return at;
}

// The escape of a control character, quote or backslash.
std::string_view Escape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    // \u00XX, lower-case hex digits, for the other control characters.
    static constexpr auto kOthers = [] {
        std::array<std::array<char, 6>, 0x20> table{};
        constexpr std::string_view kHex = "0123456789abcdef";
        for (std::size_t b = 0; b < table.size(); ++b)
            table[b] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xf]};
        return table;
    }();
    return {kOthers[c].data(), kOthers[c].size()};
}

}  // namespace

void JsonText::String(std::string_view text) {
    Raw('"');
    const std::size_t plain = PlainLength(text);
    Raw(text.substr(0, plain));
    if (plain < text.size()) return Escaped(text.substr(plain));
    Raw('"');
}

void JsonText::Escaped(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Everything before is ASCII, so nlohmann's reading of the rest
            // starts where its reading of the whole would stand here.
            const std::string rest =
                nlohmann::ordered_json(text.substr(i))
                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            return Raw(std::string_view(rest).substr(1));  // its closing quote included
        }
        Raw(Escape(c));
        ++i;
        const std::size_t plain = PlainLength(text.substr(i));
        Raw(text.substr(i, plain));
        i += plain;
    }
    Raw('"');
}

void JsonText::DeepNewline(std::size_t indent) {
    Raw('\n');
    std::memset(Room(indent), ' ', indent);
    end_ += indent;
}

void JsonText::Grow(std::size_t n) {
    // Doubling, but not past a capacity reserved that holds what is needed
    // (the room is filled with zeros first: a large capacity is not all
    // filled for a small text).
    std::size_t size = std::max(out_.size() * 2, std::size_t{256});
    if (end_ + n <= out_.capacity()) size = std::min(size, out_.capacity());
    out_.resize(std::max(size, end_ + n));
}

}  // namespace larkspan::cli

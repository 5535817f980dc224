// The bytes of JSON text, appended to a string through a cursor: the string
// is grown ahead in large steps and each write is a bounds check and a copy,
// so a report of millions of small values spends its time on the values.
//
//   std::string out;
//   {
//       JsonText text(out);
//       text.String("Forms\\Main.frm");  // "Forms\\Main.frm", as nlohmann writes it
//       text.Raw(": ");
//       text.Number(42);
//   }  // out now ends with the bytes written, nothing more
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace larkspan::cli {

class JsonText {
  public:
    // Appends after what out holds already.
    explicit JsonText(std::string& out) : out_(out), end_(out.size()) {}
    // Cuts out back to the bytes written.
    ~JsonText() { out_.resize(end_); }
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    void Raw(std::string_view bytes) {
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        end_ += bytes.size();
    }
    void Raw(char c) {
        *Room(1) = c;
        ++end_;
    }

    // text as a JSON string, exactly as nlohmann's dump writes it (UTF-8 kept
    // as it is, invalid UTF-8 replaced by U+FFFD): printable ASCII as it is,
    // quote, backslash and control characters escaped here, and the rest of
    // a string from its first byte of 0x80 or above escaped by nlohmann.
    void String(std::string_view text);

    template <std::integral T>
    void Number(T number) {
        char* at = Room(24);
        end_ = static_cast<std::size_t>(std::to_chars(at, at + 24, number).ptr - out_.data());
    }

    // A line break and the indent of depth levels of two spaces each.
    void Newline(int depth) {
        const auto indent = static_cast<std::size_t>(depth) * 2;
        if (indent > kIndentChars) return DeepNewline(indent);
        // The whole buffer is copied (a copy of fixed size), the indent kept.
        std::memcpy(Room(kBreak.size()), kBreak.data(), kBreak.size());
        end_ += 1 + indent;
    }

  private:
    // A line break followed by the deepest indent Newline copies at once.
    static constexpr std::size_t kIndentChars = 62;
    static constexpr std::array<char, 1 + kIndentChars> kBreak = [] {
        std::array<char, 1 + kIndentChars> text{};
        text[0] = '\n';
        for (std::size_t i = 1; i < text.size(); ++i) text[i] = ' ';
        return text;
    }();

    // Where the next n bytes go.
    char* Room(std::size_t n) {
        if (out_.size() - end_ < n) Grow(n);
        return out_.data() + end_;
    }
    void Grow(std::size_t n);
    void DeepNewline(std::size_t indent);
    // The rest of a string from its first byte that is not plain.
    void Escaped(std::string_view text);

    std::string& out_;
    std::size_t end_;  // of the bytes written; out_ beyond it is room
};

}  // namespace larkspan::cli

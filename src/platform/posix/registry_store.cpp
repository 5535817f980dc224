/*
 * Keeps a tree of keys and typed values in one text file in the REGEDIT4 export format. Reads take
 * no lock: they load the file, parse it into a document and copy out what was asked for. Writes go
 * through Apply, which checks the whole batch, then has Modify lock the file, parse it afresh, run
 * the changes and rename a new file into place. A document holds its sections in file order plus a
 * sorted map from folded key path to iterators into those sections, and the two must change
 * together. Entries carry their original text, so lines that no change touches go back as they
 * were.
 */
#include "platform/registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

// The first line that is not blank must equal this exactly, letter case included, once spaces and
// tabs around it are trimmed. It also becomes the preamble of a store that has no content yet.
constexpr std::string_view kHeader = "REGEDIT4";

using detail::InvalidRegistryArgument;

// Works byte for byte, so the folded text is as long as the original. EnsureKey relies on this
// when it cuts the display form at an offset found in the folded form.
std::string Fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = detail::FoldAsciiCase(c);
    return folded;
}

// Takes the error number by value, so the strings built here cannot disturb the errno the caller
// saw. EACCES and EPERM become the permission error; other numbers share the general file access
// error.
Error FileError(int error_number, const std::string& path, std::string_view action) {
    int number = (error_number == EACCES || error_number == EPERM) ? kPermissionDenied
                                                                   : kPathFileAccessError;
    return PlatformError(number, "registry file " + path + ": " + std::string(action) + ": " +
                                     std::strerror(error_number));
}

Error FormatError(std::string_view file_name, std::size_t line, std::string_view what) {
    return PlatformError(kPathFileAccessError, "registry file " + std::string(file_name) +
                                                   ", line " + std::to_string(line) + ": " +
                                                   std::string(what));
}

// A name may hold anything but the characters that would break its line.
bool IsWritableName(std::string_view name) {
    // The length 3 has to be given because the set begins with NUL: built from the bare literal,
    // the view would be empty and every name would pass.
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

struct KeyPath {
    std::string display;  // the root's own spelling, the rest as given
    std::string folded;   // the lookup form
    // True when the path is a root key alone, without a separator. EnsureKey must not be given
    // such a path, as root keys get no section of their own.
    bool is_root = false;
};

// Splits at the first backslash, looks up the root and checks the rest. With a root named ROOT,
// "ROOT\Soft\App" yields that display text and its folded twin, while "ROOT" alone yields is_root.
// An unknown root throws.
KeyPath NormalizeKey(std::string_view key) {
    std::size_t separator = key.find('\\');
    std::string_view root = key.substr(0, separator);
    const detail::RegistryRoot* found = detail::FindRegistryRoot(root);
    if (found == nullptr)
        throw InvalidRegistryArgument("registry key \"" + std::string(key) + "\" has no root key");
    KeyPath path{std::string(found->name), Fold(found->name), separator == std::string_view::npos};
    if (path.is_root) return path;
    std::string_view rest = key.substr(separator + 1);
    std::size_t start = 0;
    while (true) {
        std::size_t end = rest.find('\\', start);
        std::string_view part =
            rest.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty part covers a doubled, leading or trailing separator: "ROOT\" leaves one empty
        // part and is refused. Line breaks and NUL would split or spoil the [key] line. A ] is
        // allowed, since ParseSection strips just the last one.
        if (part.empty() || !IsWritableName(part))
            throw InvalidRegistryArgument("registry key \"" + std::string(key) + "\" is malformed");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    path.display += '\\';
    path.display += rest;
    path.folded += '\\';
    path.folded += Fold(rest);
    return path;
}

// An empty name passes: it stands for the default value, which the file writes as @.
void CheckValueName(std::string_view name) {
    if (!IsWritableName(name))
        throw InvalidRegistryArgument("registry value name holds a line break or NUL");
}

using Values = std::vector<std::pair<std::string, RegistryValue>>;

// The last value set under a name wins, while the name keeps the spelling and the position of its
// first appearance. OpenForReading feeds entries in file order and so lets later duplicates
// override earlier ones.
void SetValue(Values& values, std::string_view name, RegistryValue value) {
    for (auto& [known, old] : values) {
        if (detail::EqualIgnoringAsciiCase(known, name)) {
            old = std::move(value);
            return;
        }
    }
    values.emplace_back(std::string(name), std::move(value));
}

// True when folded names path itself or a key below it.
bool IsAtOrBelow(const std::string& candidate, const std::string& folded) {
    // The byte after the shared prefix decides: for "r\ab", both "r\ab" and "r\ab\c" match but
    // "r\abc" does not. The size tests come first, so that byte is read only when candidate is
    // longer.
    return candidate.size() >= folded.size() && candidate.compare(0, folded.size(), folded) == 0 &&
           (candidate.size() == folded.size() || candidate[folded.size()] == '\\');
}

using Document = detail::RegistryDocument;
using Section = Document::Section;
using Entry = Document::Entry;

// ---- the export format -------------------------------------------------

void AppendQuoted(std::string& out, std::string_view text) {
    // Backslash and quote are the two characters escaped, the same two ParseQuoted accepts after a
    // backslash. The text a"b\c is written as "a\"b\\c".
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// A string value is written as text only when that reads back byte for byte.
bool WritableAsText(const RegistryValue& value) {
    // The data must end in one NUL, which the text form leaves out, and hold no other. Bytes 61 62
    // 00 become "ab"; 61 62 without the final 00, or no bytes at all, go to the hex form so that
    // nothing is added or lost.
    const auto& data = value.data;
    if (value.type != RegistryType::kString || data.empty() || data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') return false;
    return true;
}

// Here line_start is the offset in out where the value's line begins, so the name and the = count
// towards the line's width.
void AppendHex(std::string& out, const RegistryValue& value, std::size_t line_start,
               std::string_view newline) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto type = static_cast<std::uint32_t>(value.type);
    if (value.type == RegistryType::kBinary) {
        out += "hex:";
    } else {
        std::string number;
        // Builds the type number in hex from its last digit forward, so type 11 gives hex(b):. The
        // body runs before the test because type 0 still needs its one digit.
        do {
            number.insert(number.begin(), kDigits[type % 16]);
            type /= 16;
        } while (type != 0);
        out += "hex(" + number + "):";
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        // Long lists continue on the next line, as the registry editor writes them.
        if (out.size() - line_start > 76) {
            out += "\\";
            out += newline;
            line_start = out.size();
            out += "  ";
        }
        out += kDigits[value.data[i] >> 4];
        out += kDigits[value.data[i] & 15];
        if (i + 1 < value.data.size()) out += ',';
    }
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& value,
                 std::string_view newline) {
    std::size_t line_start = out.size();
    if (name.empty())
        out += '@';
    else
        AppendQuoted(out, name);
    out += '=';
    if (WritableAsText(value)) {
        // The length less one drops the closing NUL that WritableAsText has just made sure of.
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
    } else if (value.type == RegistryType::kDword && value.data.size() == 4) {
        // Eight hex digits and the NUL that snprintf adds.
        char digits[9];
        // The bytes are little-endian: 01 02 00 00 is written as dword:00000201. The last byte is
        // widened to unsigned before its shift, because a set top bit would not fit in an int. A
        // dword value with a size other than four bytes is written by AppendHex instead.
        std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                               (static_cast<std::uint32_t>(value.data[3]) << 24);
        std::snprintf(digits, sizeof digits, "%08x", number);
        out += "dword:";
        out += digits;
    } else {
        AppendHex(out, value, line_start, newline);
    }
    out += newline;
}

// A value's line in the file's own line ends.
std::string ValueText(const std::string& name, const RegistryValue& value,
                      std::string_view newline) {
    std::string text;
    AppendValue(text, name, value, newline);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

class Parser {
  public:
    // Holds views only, so the text and the file name must outlive the parser. One object serves
    // one Parse, as position_ moves forward and is not reset.
    Parser(std::string_view text, std::string_view file_name) : text_(text), file_(file_name) {
        // A UTF-8 byte order mark is stepped over here, and Parse puts the skipped bytes at the
        // head of the preamble, so they are written back.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
    }

    // Blank lines right before a [key] line open its section (a key removed
    // takes the blank line that set it apart along); all others stay where
    // they are, as do comments.
    Document Parse() {
        Document document;
        document.preamble = text_.substr(0, position_);
        Section* current = nullptr;
        bool header_seen = false;
        std::size_t blanks = std::string_view::npos;  // where the blank lines before this one start
        // Stores text that is no value: in the preamble before the first section, after that as an
        // entry without a name in the current section. Empty text is dropped, which lets the
        // caller pass an empty range of blank lines.
        auto keep = [&](std::string_view text) {
            if (text.empty()) return;
            if (current == nullptr)
                document.preamble += text;
            else
                current->entries.push_back({std::string(text), std::nullopt, {}});
        };
        std::string_view line;
        while (true) {
            const std::size_t start = position_;
            if (!NextLine(line)) break;
            line = TrimSpaces(line);
            // Blank lines and the header go to the preamble with their own bytes, because Since
            // returns the untrimmed text. The first line that is not blank settles whether the
            // file is accepted.
            if (!header_seen) {
                if (!line.empty() && line != kHeader)
                    throw Fail("the file does not begin with REGEDIT4");
                header_seen = !line.empty();
                document.preamble += Since(start);
                continue;
            }
            if (line.empty()) {
                if (blanks == std::string_view::npos) blanks = start;
                continue;
            }
            // With blank lines pending, from is where they start. A [key] line takes them into its
            // header, so DeleteTreeIn removes them with the section; before another kind of line
            // they are kept as an entry of their own.
            const std::size_t from = blanks == std::string_view::npos ? start : blanks;
            blanks = std::string_view::npos;
            if (line.front() == '[') {
                current = &ParseSection(document, line, Since(from));
                continue;
            }
            keep(text_.substr(from, start - from));
            if (line.front() == ';') {
                keep(Since(start));
            } else if (line.front() == '@' || line.front() == '"') {
                if (current == nullptr) throw Fail("a value before the first [key] line");
                Entry entry = ParseValue(line);
                // Must follow ParseValue, which may have read further lines of a hex list. Since
                // then covers all of them, and the entry is written back in its original layout.
                entry.text = Since(start);
                current->entries.push_back(std::move(entry));
            } else {
                throw Fail("expected a [key] line or a value");
            }
        }
        // Blank lines at the end of the file have no following line to attach to, so they are kept
        // here.
        if (blanks != std::string_view::npos) keep(text_.substr(blanks));
        // New lines end as the file's first line does.
        std::size_t end = text_.find_first_of("\r\n");
        // A file whose first line ends in "\n" or a lone "\r" gets that one character for new
        // lines. With "\r\n", or no line end at all, the document keeps the line end it was
        // created with.
        if (end != std::string_view::npos && text_.substr(end, 2) != "\r\n")
            document.newline = text_[end];
        // A file of blank lines only (say, made by touch) is an empty store.
        if (!header_seen) document.preamble = std::string(kHeader) + document.newline;
        return document;
    }

  private:
    // Accepts \n, \r and \r\n as line ends, and a last line without one. The line comes back
    // without its end, while position_ moves past it. The count starts at 0 and rises with each
    // line read, so error messages number lines from 1.
    bool NextLine(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        std::size_t end = text_.find_first_of("\r\n", position_);
        if (end == std::string_view::npos) {
            line = text_.substr(position_);
            position_ = text_.size();
        } else {
            line = text_.substr(position_, end - position_);
            position_ = end + 1;
            if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n')
                ++position_;
        }
        ++line_number_;
        return true;
    }

    // The file's bytes from start to the end of the last line read.
    std::string_view Since(std::size_t start) const {
        return text_.substr(start, position_ - start);
    }

    Error Fail(std::string_view what) const { return FormatError(file_, line_number_, what); }

    Section& ParseSection(Document& document, std::string_view line, std::string_view text) {
        if (line.back() != ']') throw Fail("a [key] line without its closing ]");
        // At least two characters are present here: the caller saw the leading [, and a lone [
        // fails the test for ].
        std::string_view inner = line.substr(1, line.size() - 2);
        if (!inner.empty() && inner.front() == '-')
            throw Fail("key deletions ([-key]) are not stored");
        KeyPath path;
        // The error from NormalizeKey names just the key. It is replaced by one that gives the
        // file and the line.
        try {
            path = NormalizeKey(inner);
        } catch (const Error&) {
            throw Fail("\"" + std::string(inner) + "\" is not a key path under a root key");
        }
        if (path.is_root) throw Fail("values cannot be stored in a root key");
        // Sections are appended and recorded in file order, so the back of a key's list is its
        // last section in the file. EnsureKey and SetIn depend on that order. A key may appear in
        // several sections.
        auto section = document.sections.insert(document.sections.end(), {std::string(text), {}});
        document.keys[path.folded].push_back(section);
        return *section;
    }

    // A quoted text starting at rest[0] == '"'; rest is moved past it.
    std::string ParseQuoted(std::string_view& rest) const {
        std::string text;
        // Starts after the opening quote and stops at the first unescaped one. From "a\"b"=1 the
        // text is a"b, and rest is left at =1. An escape skips its backslash, and the character
        // after it is then added like any other.
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\') {
                if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                    throw Fail("a \\ in quotes must be followed by \\ or \"");
                ++i;
            }
            text += rest[i];
        }
        if (i >= rest.size()) throw Fail("a quoted text without its closing \"");
        rest.remove_prefix(i + 1);
        return text;
    }

    // The value of a line (and of the lines a hex list continues on).
    Entry ParseValue(std::string_view line) {
        // The caller has checked that the line starts with @ or a quote, so the first character
        // can be read without a size test. The name stays empty for @, which marks the default
        // value; that is why a quoted empty name is refused below.
        std::string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            name = ParseQuoted(rest);
            if (name.empty()) throw Fail("the default value is written @=, not \"\"=");
        }
        rest = TrimSpaces(rest);
        if (rest.empty() || rest.front() != '=') throw Fail("expected = after the value name");
        rest = TrimSpaces(rest.substr(1));

        RegistryValue value;
        if (!rest.empty() && rest.front() == '"') {
            std::string text = ParseQuoted(rest);
            if (!TrimSpaces(rest).empty()) throw Fail("text after the closing \"");
            value = RegistryValue::String(text);
        } else if (rest.starts_with("dword:")) {
            value = ParseDword(rest.substr(6));
        } else if (rest.starts_with("hex")) {
            // Takes the rest by value but may move position_ on, when the list continues on
            // further lines.
            value = ParseHex(rest.substr(3));
        } else if (rest == "-") {
            throw Fail("value deletions (=-) are not stored");
        } else {
            throw Fail("expected \"text\", dword: or hex: after =");
        }
        // The text is left empty for Parse to fill, since only there is the start of the first
        // line known.
        return {std::string(), std::move(name), std::move(value)};
    }
    RegistryValue ParseDword(std::string_view digits) const {
        // At most eight digits keep the number within 32 bits, so the loop below cannot overflow.
        // Fewer are fine: dword:1f gives 31.
        if (digits.empty() || digits.size() > 8) throw Fail("dword: needs 1 to 8 hex digits");
        std::uint32_t number = 0;
        for (char c : digits) {
            int digit = HexDigit(c);
            if (digit < 0) throw Fail("dword: needs 1 to 8 hex digits");
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        return RegistryValue::Dword(number);
    }

    RegistryValue ParseHex(std::string_view rest) {
        RegistryValue value;
        value.type = RegistryType::kBinary;
        if (!rest.empty() && rest.front() == '(') {
            std::size_t close = rest.find(')');
            // With ( at index 0, n digits put the closing bracket at index n + 1. So 1 means no
            // digits, and more than 9 means over eight digits, which would not fit the 32-bit
            // type.
            if (close == std::string_view::npos || close == 1 || close > 9)
                throw Fail("hex(n): needs a type number in hex");
            std::uint32_t type = 0;
            for (char c : rest.substr(1, close - 1)) {
                int digit = HexDigit(c);
                if (digit < 0) throw Fail("hex(n): needs a type number in hex");
                type = type * 16 + static_cast<std::uint32_t>(digit);
            }
            value.type = static_cast<RegistryType>(type);
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') throw Fail("expected : after hex");
        rest.remove_prefix(1);
        while (true) {
            rest = TrimSpaces(rest);
            // A trailing backslash is cut off together with the spaces before it, so that the part
            // handed to ParseBytes ends in its comma. NextLine then puts the next line into rest
            // for another round.
            bool continues = !rest.empty() && rest.back() == '\\';
            if (continues) rest = TrimSpaces(rest.substr(0, rest.size() - 1));
            ParseBytes(rest, value.data, continues);
            if (!continues) break;
            if (!NextLine(rest)) throw Fail("a hex list ends with \\ at the end of the file");
        }
        return value;
    }

    // "01,02,ff" (a trailing comma only when the list continues).
    void ParseBytes(std::string_view list, std::vector<std::uint8_t>& out, bool continues) const {
        // An empty list adds nothing, so "hex:" is a value of no bytes. "01,02" adds 1 and 2. On a
        // last line, a final comma leaves nothing after it and is an error; on a continued line it
        // is required.
        while (!list.empty()) {
            std::size_t comma = list.find(',');
            std::string_view item = TrimSpaces(list.substr(0, comma));
            if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
                throw Fail("hex bytes are two hex digits separated by commas");
            out.push_back(static_cast<std::uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
            if (comma == std::string_view::npos) {
                if (continues) throw Fail("a continued hex list needs a comma before \\");
                return;
            }
            list.remove_prefix(comma + 1);
            if (TrimSpaces(list).empty() && !continues) throw Fail("a hex list ends with a comma");
        }
    }

    std::string_view text_;
    std::string_view file_;
    std::size_t position_ = 0;
    std::size_t line_number_ = 0;
};

// ---- changes to a document ---------------------------------------------

bool KeyExists(const Document& document, const std::string& folded) {
    // One look is enough: PathLess sorts a key directly before its sub-keys, so the first key not
    // less than folded is the key itself, one below it, or proof that neither is there. A key
    // counts as existing when only a sub-key has a section.
    auto it = document.keys.lower_bound(folded);
    return it != document.keys.end() && IsAtOrBelow(it->first, folded);
}

// Adds a section for a key that has none, a blank line before it: before the
// first section of the key sorting next, at the end when none does.
Section& AddSection(Document& document, const std::string& folded, std::string_view display) {
    // The newline at the front makes the blank line before the section. It is part of the header,
    // so it goes when the section is deleted.
    std::string header = document.newline + "[" + std::string(display) + "]";
    header += document.newline;
    // With sections for r\a and r\c, a new r\b goes before the first section of r\c. If a file is
    // not in sorted order, the new section still goes by its successor, and existing sections are
    // not moved.
    auto next = document.keys.upper_bound(folded);
    auto added = document.sections.insert(
        next == document.keys.end() ? document.sections.end() : next->second.front(),
        {std::move(header), {}});
    document.keys[folded].push_back(added);
    return *added;
}

// The key's last section, adding it and its parents that do not exist.
Section& EnsureKey(Document& document, const KeyPath& path) {
    // This first find skips the root. For r\a\b\c the loop then stops at r\a and r\a\b, adding
    // those that do not exist, and the key itself is handled after it. A parent known only through
    // a sub-key counts as existing and gets no section.
    std::size_t end = path.folded.find('\\');
    while (true) {
        end = path.folded.find('\\', end + 1);
        if (end == std::string::npos) break;
        std::string parent = path.folded.substr(0, end);
        if (!KeyExists(document, parent)) AddSection(document, parent, path.display.substr(0, end));
    }
    auto it = document.keys.find(path.folded);
    if (it != document.keys.end()) return *it->second.back();
    return AddSection(document, path.folded, path.display);
}

// Entries that hold comments or blank lines have no name and match nothing, not even the default
// value, whose name is present but empty.
bool IsNamed(const Entry& entry, std::string_view name) {
    return entry.name && detail::EqualIgnoringAsciiCase(*entry.name, name);
}

// Removes the value's entries from every section of the key but keep.
bool EraseValue(Document& document, const std::string& folded, std::string_view name,
                const Entry* keep = nullptr) {
    // The entry to keep is recognised by its address. Erasing others moves entries within a
    // section, so the caller's pointer may refer to a different entry afterwards.
    auto it = document.keys.find(folded);
    if (it == document.keys.end()) return false;
    bool erased = false;
    for (auto section : it->second) {
        erased |= std::erase_if(section->entries, [&](const Entry& entry) {
                      return &entry != keep && IsNamed(entry, name);
                  }) > 0;
    }
    return erased;
}

// Where a new value goes: the default value before the others, as the
// registry editor writes it; any other after the last value.
std::size_t NewValuePosition(const Section& section, std::string_view name) {
    const auto& entries = section.entries;
    auto is_value = [](const Entry& entry) { return entry.name.has_value(); };
    if (name.empty()) {
        // Comments above the first value stay above the new default value. In a section without
        // values it goes to the very top.
        auto first = std::find_if(entries.begin(), entries.end(), is_value);
        return first == entries.end() ? 0 : static_cast<std::size_t>(first - entries.begin());
    }
    auto last = std::find_if(entries.rbegin(), entries.rend(), is_value);
    // The distance from the reverse end is the index just past the last value. For a comment, a
    // value and a comment that is 2, so the new value goes between the value and the second
    // comment; without values it is 0.
    return static_cast<std::size_t>(entries.rend() - last);
}

bool SetIn(Document& document, const KeyPath& path, std::string_view name,
           const RegistryValue& value) {
    Section& last = EnsureKey(document, path);
    // The value's last entry holds it (the name keeps its case); others go.
    Entry* found = nullptr;
    // There is no early exit, because the last match is the one that counts, just as in
    // OpenForReading. The key is sure to be in the map after EnsureKey.
    for (auto section : document.keys.at(path.folded))
        for (Entry& entry : section->entries)
            if (IsNamed(entry, name)) found = &entry;
    bool changed = false;
    // An equal value leaves the entry's text alone and reports no change, so setting the same
    // value again does not rewrite the file unless duplicates are removed.
    if (found != nullptr && !(found->value == value)) {
        found->value = value;
        found->text = ValueText(*found->name, value, document.newline);
        changed = true;
    }
    changed |= EraseValue(document, path.folded, name, found);  // found is no more used
    if (found != nullptr) return changed;
    auto position = static_cast<std::ptrdiff_t>(NewValuePosition(last, name));
    last.entries.insert(
        last.entries.begin() + position,
        {ValueText(std::string(name), value, document.newline), std::string(name), value});
    return true;
}

bool CreateKeyIn(Document& document, const KeyPath& path) {
    if (KeyExists(document, path.folded)) return false;
    EnsureKey(document, path);
    return true;
}

// The key and its sub-keys lie side by side in the map's order, so one run from lower_bound covers
// the tree. Sections are erased through the iterators the map holds, and the map entries go after
// that. Comments inside those sections go with them.
bool DeleteTreeIn(Document& document, const KeyPath& path) {
    auto first = document.keys.lower_bound(path.folded);
    auto last = first;
    while (last != document.keys.end() && IsAtOrBelow(last->first, path.folded)) {
        for (auto section : last->second) document.sections.erase(section);
        ++last;
    }
    if (first == last) return false;
    document.keys.erase(first, last);
    return true;
}

// ---- the file ----------------------------------------------------------

class FileDescriptor {
  public:
    // Owns one descriptor, with -1 for none. Moving or destroying an empty one makes no system
    // call, so errno from a failed open is still there when Load and OpenForLock read it.
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// "a" gives "." and "/a" gives "/". Both "." and "/" give themselves, which is how the recursion
// in CreateFolders knows where to end.
std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void CreateFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return;
    std::string parent = ParentFolder(folder);
    if (parent != folder) CreateFolders(parent);
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call. New folders are open to their owner only.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(errno, folder, "cannot create its folder");
}

Error NotARegularFile(const std::string& path) {
    return PlatformError(kPathFileAccessError, "registry file " + path + ": not a regular file");
}

// Whether the store's file is there; anything but a regular file is refused
// before it is opened (opening a FIFO or a device may block or act).
bool StoreExists(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only ENOENT means there is no store yet. Other failures, such as a folder that may not
        // be searched, throw, so they are not mistaken for an empty store.
        if (errno == ENOENT) return false;
        throw FileError(errno, path, "cannot open");
    }
    if (!S_ISREG(info.st_mode)) throw NotARegularFile(path);
    return true;
}

// Opens without blocking; -1 with errno set when open fails. What was opened
// is checked again (it may have been swapped since StoreExists).
FileDescriptor OpenStore(const std::string& path, int flags) {
    // The mode matters only when flags hold O_CREAT, and the process's umask still narrows it.
    FileDescriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (fd.get() < 0) return fd;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(errno, path, "cannot open");
    if (!S_ISREG(info.st_mode)) throw NotARegularFile(path);
    return fd;
}

std::string ReadAll(int fd, const std::string& path) {
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(errno, path, "cannot read");
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// No lock is needed for reading: writers rename a finished file into place, so an open sees the
// old or the new content whole. A missing file is parsed as empty text and gives an empty store,
// also when it vanishes between the two calls.
Document Load(const std::string& path) {
    if (!StoreExists(path)) return detail::ParseRegistryDocument("", path);
    FileDescriptor fd = OpenStore(path, O_RDONLY);
    if (fd.get() < 0) {
        if (errno == ENOENT) return detail::ParseRegistryDocument("", path);
        throw FileError(errno, path, "cannot open");
    }
    return detail::ParseRegistryDocument(ReadAll(fd.get(), path), path);
}

// A write may take only part of the text, so the loop drops what was written and goes on with the
// rest.
void WriteAll(int fd, std::string_view text, const std::string& path) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(errno, path, "cannot write");
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Writes the whole text to a temporary file beside path and renames it into
// place, so that the file at path is always either the old or the new one.
void ReplaceAtomically(const std::string& path, mode_t mode, std::string_view text) {
    // The temporary file lies in the same folder because a rename cannot cross file systems.
    // mkostemp fills in the X characters in place, so this string then holds the real name.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError(errno, path, "cannot create a temporary file");
    try {
        // mkostemp makes the file private to its owner; this gives it the mode of the file it
        // replaces.
        if (::fchmod(fd.get(), mode) != 0) throw FileError(errno, temporary, "cannot set its mode");
        WriteAll(fd.get(), text, temporary);
        // Flushed before the rename, since otherwise a crash could leave the new name on content
        // that never reached the disk.
        if (::fsync(fd.get()) != 0) throw FileError(errno, temporary, "cannot flush");
        // Released first, so that the destructor does not close the same number again. The
        // explicit close is there to report an error, which the destructor would drop.
        if (::close(fd.release()) != 0) throw FileError(errno, temporary, "cannot close");
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw FileError(errno, path, "cannot replace");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable.
    FileDescriptor folder(::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place here, so a failure to open or flush the folder is not
    // reported as a failed change.
    if (folder.get() >= 0) ::fsync(folder.get());
}

// Opens the store's file for its lock: for writing where it may be (an
// exclusive lock over NFS needs that), else for reading: a file that may not
// be written in place is still replaced. -1 when there is no file and none
// is to be created.
FileDescriptor OpenForLock(const std::string& path, bool create) {
    const bool exists = StoreExists(path);
    if (!exists && !create) return FileDescriptor();
    FileDescriptor fd = OpenStore(path, O_RDWR | (exists ? 0 : O_CREAT));
    if (fd.get() < 0 && exists && errno == EACCES) fd = OpenStore(path, O_RDONLY);
    // A file that vanished after the check is passed on as -1 when none is to be created; other
    // failures throw.
    if (fd.get() < 0 && !(errno == ENOENT && !create)) throw FileError(errno, path, "cannot open");
    return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Runs change over the current document under an exclusive lock on the
// store's file and writes the result once when change reports that it
// changed something. Without create, a missing store stays missing.
template <typename Change>
void Modify(const std::string& path, bool create, Change change) {
    // Opening with O_CREAT makes the file but not its folders, so these come first.
    if (create) CreateFolders(ParentFolder(path));
    while (true) {
        FileDescriptor fd = OpenForLock(path, create);
        if (fd.get() < 0) return;
        while (::flock(fd.get(), LOCK_EX) != 0)
            if (errno != EINTR) throw FileError(errno, path, "cannot lock");
        // A writer that held the lock before may have replaced the file:
        // then this lock guards nothing, and the file now there is locked.
        struct stat locked {};
        struct stat current {};
        if (::fstat(fd.get(), &locked) != 0) throw FileError(errno, path, "cannot open");
        // Say two writers open the same file and the first renames a new one into place. The
        // second then gets its lock on the old inode, sees the difference here and starts again;
        // leaving the loop body closes the old descriptor.
        if (::stat(path.c_str(), &current) != 0 || !SameFile(locked, current)) continue;
        // Parsed only once the lock is held and confirmed, so the change works on the latest
        // content. If parsing or the change throws, nothing is written.
        Document document = detail::ParseRegistryDocument(ReadAll(fd.get(), path), path);
        if (change(document))
            ReplaceAtomically(path, locked.st_mode & 07777,
                              detail::FormatRegistryDocument(document));
        return;  // closing the file releases the lock
    }
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* result = nullptr;
    // The call can return 0 with a null result when the user has no entry, so both are tested.
    // pw_dir points into the local buffer and is copied into the returned string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && *result->pw_dir != '\0')
        return result->pw_dir;
    throw PlatformError(kPathFileAccessError,
                        "no home folder for the registry file; set LARKSPAN_REGISTRY");
}

}  // namespace

// ---- the store -------------------------------------------------------------

RegistryStore::RegistryStore() : path_(DefaultFilePath()) {}

RegistryStore::RegistryStore(std::string file_path) : path_(std::move(file_path)) {
    if (path_.empty()) throw InvalidRegistryArgument("the registry file path is empty");
}

std::string RegistryStore::DefaultFilePath() {
    if (const char* path = std::getenv("LARKSPAN_REGISTRY"); path != nullptr && *path != '\0')
        return path;
    // Relative XDG_CONFIG_HOME values are to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // HomeFolder, which may throw, is called only when XDG_CONFIG_HOME is unset or not absolute.
    // With /x as its value the path is /x/larkspan/registry.reg.
    std::string folder =
        (config != nullptr && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
    return folder + "/larkspan/registry.reg";
}

bool RegistryStore::KeyExists(std::string_view key) const {
    KeyPath path = NormalizeKey(key);
    if (path.is_root) return true;
    // The qualifier is needed because the member function hides the free function of the same
    // name.
    return platform::KeyExists(Load(path_), path.folded);
}

std::optional<RegistryKeyReader> RegistryStore::OpenForReading(std::string_view key) const {
    KeyPath path = NormalizeKey(key);
    Document document = Load(path_);
    RegistryKeyReader reader;
    auto it = document.keys.find(path.folded);
    if (it != document.keys.end()) {
        // A value given again in a later section of the key stands.
        for (auto section : it->second)
            for (Entry& entry : section->entries)
                if (entry.name) SetValue(reader.values_, *entry.name, std::move(entry.value));
        return reader;
    }
    // Reached when the key has no section of its own. A root, or a key known only through its
    // sub-keys, gives a reader without values; nullopt means the key does not exist.
    if (path.is_root || platform::KeyExists(document, path.folded)) return reader;
    return std::nullopt;
}

std::optional<RegistryValue> RegistryStore::Query(std::string_view key,
                                                  std::string_view name) const {
    // Each call reads and parses the whole file. To fetch several values of a key, or to see them
    // from one state of the file, use a single reader from OpenForReading.
    std::optional<RegistryKeyReader> reader = OpenForReading(key);
    if (!reader) return std::nullopt;
    return reader->Query(name);
}

// This and the three methods below are batches of one change, each with its own lock and parse.
// Changes that belong together should share one RegistryChanges, so that they are written at once.
void RegistryStore::Set(std::string_view key, std::string_view name, const RegistryValue& value) {
    RegistryChanges changes;
    changes.Set(key, name, value);
    Apply(changes);
}

void RegistryStore::CreateKey(std::string_view key) {
    RegistryChanges changes;
    changes.CreateKey(key);
    Apply(changes);
}

void RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
    RegistryChanges changes;
    changes.DeleteValue(key, name);
    Apply(changes);
}

void RegistryStore::DeleteTree(std::string_view key) {
    RegistryChanges changes;
    changes.DeleteTree(key);
    Apply(changes);
}

void RegistryStore::Apply(const RegistryChanges& changes) {
    using Kind = RegistryChanges::Kind;
    // Every key and name is checked before the file is touched.
    std::vector<KeyPath> paths;
    bool create = false;
    for (const RegistryChanges::Change& change : changes.changes_) {
        // One path is added per change in the same order, so an index serves both lists in the
        // lambda below. The reference holds only until the next round, when the vector may grow.
        KeyPath& path = paths.emplace_back(NormalizeKey(change.key));
        if (change.kind == Kind::kSet) {
            CheckValueName(change.name);
            if (path.is_root)
                throw InvalidRegistryArgument("values cannot be stored in a root key");
        }
        if (change.kind == Kind::kDeleteTree && path.is_root)
            throw InvalidRegistryArgument("a root key cannot be removed");
        // A batch of deletions alone leaves this false, and Modify then does not create a file
        // just to find nothing in it.
        create |= (change.kind == Kind::kSet || change.kind == Kind::kCreateKey) && !path.is_root;
    }
    if (paths.empty()) return;
    Modify(path_, create, [&](Document& document) {
        bool changed = false;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const RegistryChanges::Change& change = changes.changes_[i];
            const KeyPath& path = paths[i];
            switch (change.kind) {
                case Kind::kSet:
                    // The |= runs each change whatever the earlier ones reported. They apply in
                    // order to one document, so a later change sees the result of an earlier one.
                    changed |= SetIn(document, path, change.name, change.value);
                    break;
                case Kind::kCreateKey:
                    // Root keys count as present, so creating one does nothing and never reaches
                    // EnsureKey.
                    changed |= !path.is_root && CreateKeyIn(document, path);
                    break;
                case Kind::kDeleteValue:
                    changed |= EraseValue(document, path.folded, change.name);
                    break;
                case Kind::kDeleteTree:
                    changed |= DeleteTreeIn(document, path);
                    break;
            }
        }
        return changed;
    });
}

// ---- detail --------------------------------------------------------------

namespace detail {

bool RegistryDocument::PathLess::operator()(const std::string& a, const std::string& b) const {
    // Component by component: the separator sorts before every other byte,
    // so a key's sub-keys follow it directly.
    auto rank = [](char c) {
        // In plain byte order "a b" would fall between "a" and "a\c", as a space is less than a
        // backslash. Rank 0 for the separator gives "a", "a\c", "a b". KeyExists and DeleteTreeIn
        // need this. The cast keeps bytes above 127 from turning negative.
        return c == '\\' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1;
    };
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    // When one path is the start of the other, the shorter sorts first, so a key comes before its
    // sub-keys.
    return a.size() < b.size();
}

std::string FormatRegistryDocument(const RegistryDocument& document) {
    std::string out = document.preamble;
    // Only the file's last line may lack its line end; what follows it gets one.
    auto append = [&](const std::string& text) {
        // Needed when something is added after a last line that had no line end: without it the
        // new text would run on in that line.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += document.newline;
        out += text;
    };
    for (const RegistryDocument::Section& section : document.sections) {
        append(section.header);
        for (const RegistryDocument::Entry& entry : section.entries) append(entry.text);
    }
    return out;
}

// The result holds its own copies of the text, so the views passed in need to last only for this
// call.
RegistryDocument ParseRegistryDocument(std::string_view text, std::string_view file_name) {
    return Parser(text, file_name).Parse();
}

}  // namespace detail

}  // namespace larkspan::platform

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

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kNewline = "\r\n";

using detail::InvalidRegistryArgument;

std::string Fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = detail::FoldAsciiCase(c);
    return folded;
}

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
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

struct KeyPath {
    std::string display;  // the root's own spelling, the rest as given
    std::string folded;   // the lookup form
    bool is_root = false;
};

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

void CheckValueName(std::string_view name) {
    if (!IsWritableName(name))
        throw InvalidRegistryArgument("registry value name holds a line break or NUL");
}

using Values = std::vector<std::pair<std::string, RegistryValue>>;

Values::iterator FindValue(Values& values, std::string_view name) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (detail::EqualIgnoringAsciiCase(it->first, name)) return it;
    return values.end();
}

void SetValue(Values& values, std::string_view name, RegistryValue value) {
    auto it = FindValue(values, name);
    if (it != values.end())
        it->second = std::move(value);
    else
        values.emplace_back(std::string(name), std::move(value));
}

// True when folded names path itself or a key below it.
bool IsAtOrBelow(const std::string& candidate, const std::string& folded) {
    return candidate.size() >= folded.size() && candidate.compare(0, folded.size(), folded) == 0 &&
           (candidate.size() == folded.size() || candidate[folded.size()] == '\\');
}

using Document = detail::RegistryDocument;

// Adds the key and its missing parents (not the root, which always exists).
Document::Key& EnsureKey(Document& document, const KeyPath& path) {
    std::size_t end = path.folded.find('\\');
    while (end != std::string::npos) {
        end = path.folded.find('\\', end + 1);
        std::string folded = path.folded.substr(0, end);
        if (!document.keys.contains(folded))
            document.keys.emplace(folded, Document::Key{path.display.substr(0, end), {}});
    }
    return document.keys.at(path.folded);
}

// ---- the export format -------------------------------------------------

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// A string value is written as text only when that reads back byte for byte.
bool WritableAsText(const RegistryValue& value) {
    const auto& data = value.data;
    if (value.type != RegistryType::kString || data.empty() || data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') return false;
    return true;
}

void AppendHex(std::string& out, const RegistryValue& value, std::size_t line_start) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto type = static_cast<std::uint32_t>(value.type);
    if (value.type == RegistryType::kBinary) {
        out += "hex:";
    } else {
        std::string number;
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
            out += kNewline;
            line_start = out.size();
            out += "  ";
        }
        out += kDigits[value.data[i] >> 4];
        out += kDigits[value.data[i] & 15];
        if (i + 1 < value.data.size()) out += ',';
    }
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& value) {
    std::size_t line_start = out.size();
    if (name.empty())
        out += '@';
    else
        AppendQuoted(out, name);
    out += '=';
    if (WritableAsText(value)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
    } else if (value.type == RegistryType::kDword && value.data.size() == 4) {
        char digits[9];
        std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                               (static_cast<std::uint32_t>(value.data[3]) << 24);
        std::snprintf(digits, sizeof digits, "%08x", number);
        out += "dword:";
        out += digits;
    } else {
        AppendHex(out, value, line_start);
    }
    out += kNewline;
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
    Parser(std::string_view text, std::string_view file_name) : text_(text), file_(file_name) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    }

    Document Parse() {
        Document document;
        Document::Key* current = nullptr;
        bool header_seen = false;
        std::string_view line;
        while (NextLine(line)) {
            line = TrimSpaces(line);
            if (line.empty()) continue;
            if (!header_seen) {
                if (line != kHeader) throw Fail("the file does not begin with REGEDIT4");
                header_seen = true;
                continue;
            }
            if (line.front() == ';') continue;
            if (line.front() == '[') {
                current = &ParseSection(document, line);
            } else if (line.front() == '@' || line.front() == '"') {
                if (current == nullptr) throw Fail("a value before the first [key] line");
                ParseValue(*current, line);
            } else {
                throw Fail("expected a [key] line or a value");
            }
        }
        // A file of blank lines only (say, made by touch) is an empty store.
        return document;
    }

  private:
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

    Error Fail(std::string_view what) const { return FormatError(file_, line_number_, what); }

    Document::Key& ParseSection(Document& document, std::string_view line) {
        if (line.back() != ']') throw Fail("a [key] line without its closing ]");
        std::string_view inner = line.substr(1, line.size() - 2);
        if (!inner.empty() && inner.front() == '-')
            throw Fail("key deletions ([-key]) are not stored");
        KeyPath path;
        try {
            path = NormalizeKey(inner);
        } catch (const Error&) {
            throw Fail("\"" + std::string(inner) + "\" is not a key path under a root key");
        }
        if (path.is_root) throw Fail("values cannot be stored in a root key");
        EnsureKey(document, path);
        return document.keys.at(path.folded);
    }

    // A quoted text starting at rest[0] == '"'; rest is moved past it.
    std::string ParseQuoted(std::string_view& rest) const {
        std::string text;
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

    void ParseValue(Document::Key& key, std::string_view line) {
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
            value = ParseHex(rest.substr(3));
        } else if (rest == "-") {
            throw Fail("value deletions (=-) are not stored");
        } else {
            throw Fail("expected \"text\", dword: or hex: after =");
        }
        SetValue(key.values, name, std::move(value));
    }

    RegistryValue ParseDword(std::string_view digits) const {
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

// ---- the file ----------------------------------------------------------

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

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
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(errno, folder, "cannot create its folder");
}

Document Load(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {};
        throw FileError(errno, path, "cannot open");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(errno, path, "cannot open");
    if (!S_ISREG(info.st_mode)) throw FileError(EINVAL, path, "not a regular file");
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(errno, path, "cannot read");
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return detail::ParseRegistryDocument(text, path);
}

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
void ReplaceAtomically(const std::string& path, std::string_view text) {
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError(errno, path, "cannot create a temporary file");
    try {
        struct stat old {};
        mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        if (::fchmod(fd.get(), mode) != 0) throw FileError(errno, temporary, "cannot set its mode");
        WriteAll(fd.get(), text, temporary);
        if (::fsync(fd.get()) != 0) throw FileError(errno, temporary, "cannot flush");
        if (::close(fd.release()) != 0) throw FileError(errno, temporary, "cannot close");
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw FileError(errno, path, "cannot replace");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable.
    FileDescriptor folder(::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

// Runs change over the current document under the store's exclusive lock and
// writes the result when change reports that it changed something.
enum class Missing { kCreate, kLeaveAlone };

template <typename Change>
void Modify(const std::string& path, Missing missing, Change change) {
    // Removing from a store that is not there creates nothing.
    struct stat info {};
    if (missing == Missing::kLeaveAlone && ::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return;
    CreateFolders(ParentFolder(path));
    std::string lock_path = path + ".lock";
    FileDescriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0) throw FileError(errno, lock_path, "cannot open the lock file");
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR) throw FileError(errno, lock_path, "cannot lock");
    Document document = Load(path);
    if (change(document)) ReplaceAtomically(path, detail::FormatRegistryDocument(document));
    // Closing the lock file releases the lock.
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* result = nullptr;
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
    std::string folder =
        (config != nullptr && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
    return folder + "/larkspan/registry.reg";
}

bool RegistryStore::KeyExists(std::string_view key) const {
    KeyPath path = NormalizeKey(key);
    if (path.is_root) return true;
    Document document = Load(path_);
    auto it = document.keys.lower_bound(path.folded);
    return it != document.keys.end() && IsAtOrBelow(it->first, path.folded);
}

std::optional<RegistryKeyReader> RegistryStore::OpenForReading(std::string_view key) const {
    KeyPath path = NormalizeKey(key);
    Document document = Load(path_);
    auto it = document.keys.lower_bound(path.folded);
    RegistryKeyReader reader;
    if (it != document.keys.end() && it->first == path.folded) {
        reader.values_ = std::move(it->second.values);
        return reader;
    }
    bool has_sub_key = it != document.keys.end() && IsAtOrBelow(it->first, path.folded);
    if (path.is_root || has_sub_key) return reader;
    return std::nullopt;
}

std::optional<RegistryValue> RegistryStore::Query(std::string_view key,
                                                  std::string_view name) const {
    std::optional<RegistryKeyReader> reader = OpenForReading(key);
    if (!reader) return std::nullopt;
    return reader->Query(name);
}

void RegistryStore::Set(std::string_view key, std::string_view name, const RegistryValue& value) {
    KeyPath path = NormalizeKey(key);
    CheckValueName(name);
    if (path.is_root) throw InvalidRegistryArgument("values cannot be stored in a root key");
    Modify(path_, Missing::kCreate, [&](Document& document) {
        SetValue(EnsureKey(document, path).values, name, value);
        return true;
    });
}

void RegistryStore::CreateKey(std::string_view key) {
    KeyPath path = NormalizeKey(key);
    if (path.is_root) return;
    Modify(path_, Missing::kCreate, [&](Document& document) {
        if (document.keys.contains(path.folded)) return false;
        EnsureKey(document, path);
        return true;
    });
}

void RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
    KeyPath path = NormalizeKey(key);
    Modify(path_, Missing::kLeaveAlone, [&](Document& document) {
        auto it = document.keys.find(path.folded);
        if (it == document.keys.end()) return false;
        auto value = FindValue(it->second.values, name);
        if (value == it->second.values.end()) return false;
        it->second.values.erase(value);
        return true;
    });
}

void RegistryStore::DeleteTree(std::string_view key) {
    KeyPath path = NormalizeKey(key);
    if (path.is_root) throw InvalidRegistryArgument("a root key cannot be removed");
    Modify(path_, Missing::kLeaveAlone, [&](Document& document) {
        auto first = document.keys.lower_bound(path.folded);
        auto last = first;
        while (last != document.keys.end() && IsAtOrBelow(last->first, path.folded)) ++last;
        if (first == last) return false;
        document.keys.erase(first, last);
        return true;
    });
}

// ---- detail --------------------------------------------------------------

namespace detail {

bool RegistryDocument::PathLess::operator()(const std::string& a, const std::string& b) const {
    // Component by component: the separator sorts before every other byte,
    // so a key's sub-keys follow it directly.
    auto rank = [](char c) {
        return c == '\\' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1;
    };
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    return a.size() < b.size();
}

std::string FormatRegistryDocument(const RegistryDocument& document) {
    std::string out(kHeader);
    out += kNewline;
    for (const auto& [folded, key] : document.keys) {
        out += kNewline;
        out += '[';
        out += key.path;
        out += ']';
        out += kNewline;
        // The default value first, as the registry editor writes it.
        for (const auto& [name, value] : key.values)
            if (name.empty()) AppendValue(out, name, value);
        for (const auto& [name, value] : key.values)
            if (!name.empty()) AppendValue(out, name, value);
    }
    return out;
}

RegistryDocument ParseRegistryDocument(std::string_view text, std::string_view file_name) {
    return Parser(text, file_name).Parse();
}

}  // namespace detail

}  // namespace larkspan::platform

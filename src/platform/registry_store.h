// The registry store: what the Windows registry holds for registration and
// the About dialog's lookups, kept on Linux in a text file in the
// registry's own export format ("REGEDIT4", [HKEY_...\Key] sections, @= and
// "Name"= string values, dword: values, hex(n): for other types).
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   "PATH"="C:\\Program Files\\msinfo32.exe"
//   "Flags"=dword:00000001
//
// Location: the LARKSPAN_REGISTRY environment variable when set, else
// $XDG_CONFIG_HOME/larkspan/registry.reg (~/.config/... without it), or the
// path given to the constructor. A missing file is an empty store; anything
// but a regular file (a folder, a FIFO, a device) is refused before it is
// opened, and it is opened without blocking. Every set of changes is one
// read-modify-write under an exclusive lock on the file itself (flock; no
// lock file) and one atomic replace (a temporary file beside it, flushed and
// renamed into place), so a reader never sees a half-written file and
// concurrent writers lose no update. What a change does not touch is written
// back byte for byte: comments, blank lines, line ends and every other key
// as the file spells them. A new key is placed among the others in their
// order, after its missing parents.
//
// Keys and value names are compared without regard to ASCII letter case and
// keep the case they were created with. A key path starts with a root
// (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
// HKEY_CURRENT_CONFIG); its parts are separated by "\" and are never empty.
//
// Errors are larkspan::Error: 5 for a malformed key path or name, 70 when
// the file may not be read or written, 75 for any other failure of the file
// and for a file that is not in the export format (the description names
// the file and the line).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {
class Error;
}

namespace larkspan::platform {

// Value types, numbered as the registry numbers them.
enum class RegistryType : std::uint32_t {
    kNone = 0,
    kString = 1,
    kExpandString = 2,
    kBinary = 3,
    kDword = 4,
    kMultiString = 7,
};

struct RegistryValue {
    RegistryType type = RegistryType::kString;
    std::vector<std::uint8_t> data;  // the value's bytes as the registry stores them
                                     // (strings: 8-bit text with its NUL)
    static RegistryValue String(std::string_view text);
    static RegistryValue Dword(std::uint32_t value);

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The predefined root key handles, as 32-bit values.
inline constexpr std::uint32_t kHkeyClassesRoot = 0x80000000u;
inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kHkeyUsers = 0x80000003u;
inline constexpr std::uint32_t kHkeyCurrentConfig = 0x80000005u;

// The name of a root key handle ("HKEY_LOCAL_MACHINE"); "" for a handle that
// is not a root.
std::string_view RegistryRootName(std::uint32_t root_handle);

// A key opened for reading its values only: the values as they were when the
// key was opened.
class RegistryKeyReader {
  public:
    std::optional<RegistryValue> Query(std::string_view name) const;

  private:
    friend class RegistryStore;
    std::vector<std::pair<std::string, RegistryValue>> values_;
};

// Changes applied together by RegistryStore::Apply: on Linux one read of the
// file and one replace (nothing is written when nothing changes); on Windows
// each in turn. Every key and name is checked before the first is applied.
class RegistryChanges {
  public:
    void Set(std::string_view key, std::string_view name, const RegistryValue& value);
    void CreateKey(std::string_view key);
    void DeleteValue(std::string_view key, std::string_view name);
    void DeleteTree(std::string_view key);

  private:
    friend class RegistryStore;
    enum class Kind { kSet, kCreateKey, kDeleteValue, kDeleteTree };
    struct Change {
        Kind kind;
        std::string key;
        std::string name;
        RegistryValue value;
    };
    std::vector<Change> changes_;
};

class RegistryStore {
  public:
    RegistryStore();                                // the default location
    explicit RegistryStore(std::string file_path);  // another location
    const std::string& FilePath() const { return path_; }

    // The default location as described above (reads the environment).
    static std::string DefaultFilePath();

    // Keys are full paths such as "HKEY_CLASSES_ROOT\Larkspan.ProjectBasics\CLSID",
    // compared without regard to case. The default value's name is "".
    // A key exists when it was created, holds values, or has a sub-key; the
    // roots always exist.
    bool KeyExists(std::string_view key) const;
    std::optional<RegistryValue> Query(std::string_view key, std::string_view name) const;
    // Opens an existing key for reading values; nullopt when there is no such key.
    std::optional<RegistryKeyReader> OpenForReading(std::string_view key) const;

    // Set and CreateKey create the key and its parents as needed.
    void Set(std::string_view key, std::string_view name, const RegistryValue& value);
    void CreateKey(std::string_view key);
    // Removing what is not there changes nothing.
    void DeleteValue(std::string_view key, std::string_view name);
    // Removes the key and everything below it (a root cannot be removed).
    void DeleteTree(std::string_view key);
    // The changes in their order, as one (see RegistryChanges).
    void Apply(const RegistryChanges& changes);

  private:
    std::string path_;
};

namespace detail {

// What both stores share (registry_store.cpp): the root keys' names, names
// compared without regard to ASCII letter case, the error for a bad argument.
struct RegistryRoot {
    std::uint32_t handle;
    std::string_view name;  // "HKEY_LOCAL_MACHINE"
};
// The root of that name (any case); nullptr for a name that is not a root's.
const RegistryRoot* FindRegistryRoot(std::string_view name);

inline char FoldAsciiCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// 5, with what is wrong after the standard description.
Error InvalidRegistryArgument(const std::string& what);

// The store's file as read: each [key] section with its lines as the file
// spells them, so that what no change touches is written back byte for byte.
struct RegistryDocument {
    struct Entry {
        std::string text;                 // its lines, line ends included
        std::optional<std::string> name;  // a value's name ("" the default);
                                          // none for a comment or a blank line
        RegistryValue value;
    };
    struct Section {
        std::string header;  // the blank lines before the [key] line and that
                             // line, line ends included
        std::vector<Entry> entries;
    };
    // Folded path components joined by "\"; parents sort before children.
    struct PathLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using SectionList = std::list<Section>;

    RegistryDocument() = default;
    RegistryDocument(RegistryDocument&&) = default;
    RegistryDocument& operator=(RegistryDocument&&) = default;
    RegistryDocument(const RegistryDocument&) = delete;  // keys point into sections
    RegistryDocument& operator=(const RegistryDocument&) = delete;

    std::string newline = "\r\n";  // the line end of new lines: the file's own
    std::string preamble;          // the REGEDIT4 line and what precedes the first [key]
    SectionList sections;          // in the file's order
    // Each key's sections in the file's order (a key may have several).
    std::map<std::string, std::vector<SectionList::iterator>, PathLess> keys;
};

// The export-format text of a document and back (file_name and line in errors).
std::string FormatRegistryDocument(const RegistryDocument& document);
RegistryDocument ParseRegistryDocument(std::string_view text, std::string_view file_name);

}  // namespace detail

}  // namespace larkspan::platform

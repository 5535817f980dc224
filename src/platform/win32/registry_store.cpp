// The registry store on Windows: the system registry itself, through
// advapi32's wide functions. Texts are UTF-8 on this side and UTF-16 in the
// registry, so no character is lost to the ANSI code page on the way.
#include "platform/registry_store.h"

#include <windows.h>

#include <utility>

#include "larkspan/error.h"
#include "platform/win32/wide_text.h"

namespace larkspan::platform {
namespace {

using detail::InvalidRegistryArgument;

// The system's handle of a root key.
HKEY SystemRootKey(std::uint32_t root_handle) {
    // These predefined handles exist in every process, so a key path can carry one without opening
    // anything first.
    switch (root_handle) {
        case kHkeyClassesRoot:
            return HKEY_CLASSES_ROOT;
        case kHkeyCurrentUser:
            return HKEY_CURRENT_USER;
        case kHkeyLocalMachine:
            return HKEY_LOCAL_MACHINE;
        case kHkeyUsers:
            return HKEY_USERS;
        case kHkeyCurrentConfig:
            return HKEY_CURRENT_CONFIG;
    }
    return nullptr;  // not reached: FindRegistryRoot finds only these five
}

// Only a refused access gets its own error number; every other status becomes
// kPathFileAccessError, and the system's text tells them apart. For key K and action "open" the
// message reads "registry key K: open: " followed by that text.
Error RegistryError(LSTATUS status, std::string_view key, std::string_view action) {
    int number = status == ERROR_ACCESS_DENIED ? kPermissionDenied : kPathFileAccessError;
    return PlatformError(number, "registry key " + std::string(key) + ": " + std::string(action) +
                                     ": " +
                                     win32::SystemMessage(static_cast<unsigned long>(status)));
}

// A key path split into its root and the path below it ("" for the root).
struct KeyPath {
    // Predefined handle from SystemRootKey; this struct does not own it and nothing here closes
    // it.
    HKEY root;
    // UTF-16 without a leading or trailing backslash. ParseKey refuses a key that ends right after
    // its root's backslash, so empty means the root itself and nothing else.
    std::wstring below;
    bool is_root() const { return below.empty(); }
};

// Splits at the first backslash: ROOT\A\B gives the handle of ROOT and "A\B" below it. It throws
// before any registry call is made, so callers parse first and touch the registry afterwards.
KeyPath ParseKey(std::string_view key) {
    std::size_t separator = key.find('\\');
    // Without a backslash, substr(0, npos) is the whole key, so a bare root name goes through the
    // same lookup.
    const detail::RegistryRoot* root = detail::FindRegistryRoot(key.substr(0, separator));
    if (root == nullptr)
        throw InvalidRegistryArgument("registry key \"" + std::string(key) + "\" has no root key");
    HKEY root_key = SystemRootKey(root->handle);
    if (separator == std::string_view::npos) return {root_key, {}};
    std::string_view rest = key.substr(separator + 1);
    // Every part has a name: no empty part, no NUL.
    bool malformed = rest.empty() || rest.front() == '\\' || rest.back() == '\\' ||
                     rest.find("\\\\") != std::string_view::npos ||
                     rest.find('\0') != std::string_view::npos;
    if (malformed)
        throw InvalidRegistryArgument("registry key \"" + std::string(key) + "\" is malformed");
    return {root_key, win32::Widen(rest)};
}

// Names are later passed as NUL-terminated strings, so "a\0b" would silently address the value
// "a". An empty name passes: it stands for the key's default value.
void CheckValueName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        throw InvalidRegistryArgument("registry value name holds a NUL");
}

// FromRegistry and ToRegistry both ask this, so a type is converted in both directions or in
// neither. Binary data and numbers must not go through a text conversion, which would change their
// bytes.
bool IsText(RegistryType type) {
    return type == RegistryType::kString || type == RegistryType::kExpandString ||
           type == RegistryType::kMultiString;
}

// An open key, closed on every path.
class OpenKey {
  public:
    OpenKey() = default;
    explicit OpenKey(HKEY key) : key_(key) {}
    // A copy would close the same handle twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        // Still null when the open failed or was never tried; then there is nothing to close.
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    // For the Reg functions to fill. It does not close a handle already held, so use it once, on
    // an empty OpenKey.
    HKEY* out() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

// Opens key with access; false when it does not exist.
bool Open(const KeyPath& path, REGSAM access, OpenKey& key, std::string_view display) {
    // The handle comes back through key.out(), so the caller's OpenKey owns it from here on.
    // display is the key as the caller wrote it, used only in the error text.
    LSTATUS status = ::RegOpenKeyExW(path.root, path.is_root() ? nullptr : path.below.c_str(), 0,
                                     access, key.out());
    if (status == ERROR_SUCCESS) return true;
    // A missing key is an answer, not a failure: callers turn it into false, nullopt or nothing to
    // do. Any other status throws.
    if (status == ERROR_FILE_NOT_FOUND) return false;
    throw RegistryError(status, display, "open");
}

// The value's bytes as the store hands them out: texts as UTF-8 with their
// NULs, everything else as the registry keeps it.
RegistryValue FromRegistry(DWORD type, const std::vector<BYTE>& bytes) {
    RegistryValue value;
    // The number is carried over unchanged, and Set casts it back the same way.
    value.type = static_cast<RegistryType>(type);
    if (IsText(value.type)) {
        // The length comes from the byte count, not from a terminator, so the NULs between and
        // after the strings are kept. The division drops an odd last byte: 7 bytes give 3 code
        // units.
        std::wstring_view text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        std::string utf8 = win32::Narrow(text);
        value.data.assign(utf8.begin(), utf8.end());
    } else {
        value.data.assign(bytes.begin(), bytes.end());
    }
    return value;
}

std::vector<BYTE> ToRegistry(const RegistryValue& value) {
    if (!IsText(value.type)) return std::vector<BYTE>(value.data.begin(), value.data.end());
    std::wstring text = win32::Widen(
        std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    // The registry counts bytes, not characters: 3 code units make 6 bytes.
    return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t));
}

// Every value of an open key, in the registry's order.
std::vector<std::pair<std::string, RegistryValue>> AllValues(HKEY key, std::string_view display) {
    // The counts size the buffers for the loop below; longest_name is in characters without the
    // terminator, largest_data in bytes.
    DWORD count = 0, longest_name = 0, largest_data = 0;
    LSTATUS status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        &count, &longest_name, &largest_data, nullptr, nullptr);
    if (status != ERROR_SUCCESS) throw RegistryError(status, display, "read");
    std::vector<std::pair<std::string, RegistryValue>> values;
    // One more for the terminating NUL, which RegEnumValueW writes but the reported length leaves
    // out.
    std::wstring name(longest_name + 1, L'\0');
    // The extra bytes keep the buffer from being empty when the key has no data at all.
    std::vector<BYTE> data(largest_data + 2);
    for (DWORD index = 0;; ++index) {
        // Both sizes go in as capacity and come out as the length used, so they are set anew on
        // each pass; otherwise a short value would shrink the room for the next one.
        DWORD name_size = static_cast<DWORD>(name.size());
        DWORD data_size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        status = ::RegEnumValueW(key, index, name.data(), &name_size, nullptr, &type, data.data(),
                                 &data_size);
        // The normal end of the loop. The count asked for above is not used as its limit, since
        // values may come or go meanwhile.
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_MORE_DATA) {
            // Changed since the sizes were asked for: grow and read it again.
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 256);
            // Undoes the loop's ++index so that the same value is read again. At index 0 the
            // unsigned number wraps around and the increment brings it back to 0.
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS) throw RegistryError(status, display, "read");
        // Only the first data_size bytes belong to this value; the rest of the shared buffer may
        // still hold an earlier, longer one.
        std::vector<BYTE> bytes(data.begin(), data.begin() + data_size);
        values.emplace_back(win32::Narrow(std::wstring_view(name.data(), name_size)),
                            FromRegistry(type, bytes));
    }
    return values;
}

}  // namespace

// ---- the store -------------------------------------------------------------

// The system registry is the one store on Windows: no file stands for it.
RegistryStore::RegistryStore() = default;

RegistryStore::RegistryStore(std::string file_path) : path_(std::move(file_path)) {
    // file_path has been moved from by now, so the test and the message use path_.
    if (!path_.empty())
        throw InvalidRegistryArgument("the registry store is the system registry; \"" + path_ +
                                      "\" cannot stand for it");
}

// The empty path is the one path the constructor above accepts.
std::string RegistryStore::DefaultFilePath() {
    return std::string();
}

// False means that the key was not found. A key that exists but may not be opened throws instead.
bool RegistryStore::KeyExists(std::string_view key) const {
    KeyPath path = ParseKey(key);
    // Root keys are there at all times, so nothing is opened.
    if (path.is_root()) return true;
    OpenKey opened;
    return Open(path, KEY_QUERY_VALUE, opened, key);
}

std::optional<RegistryKeyReader> RegistryStore::OpenForReading(std::string_view key) const {
    KeyPath path = ParseKey(key);
    OpenKey opened;
    // Reading values is the only right asked for.
    if (!Open(path, KEY_QUERY_VALUE, opened, key)) return std::nullopt;
    RegistryKeyReader reader;
    // The values are copied out while the key is open. The key closes on return, so the reader is
    // a snapshot that does not follow later changes.
    reader.values_ = AllValues(opened.get(), key);
    return reader;
}

// Gives nullopt both for a missing key and for a missing value in an existing key; a caller cannot
// tell the two apart.
std::optional<RegistryValue> RegistryStore::Query(std::string_view key,
                                                  std::string_view name) const {
    KeyPath path = ParseKey(key);
    CheckValueName(name);
    OpenKey opened;
    if (!Open(path, KEY_QUERY_VALUE, opened, key)) return std::nullopt;
    std::wstring wide_name = win32::Widen(name);
    // A first guess that spares small values a second call.
    std::vector<BYTE> data(256);
    // Repeats because the value may grow between the call that reports its size and the next one.
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        LSTATUS status =
            ::RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
        if (status == ERROR_MORE_DATA) {
            // size now holds the bytes needed: a value of 600 bytes gets a buffer of 602.
            data.resize(size + 2);
            continue;
        }
        if (status != ERROR_SUCCESS) throw RegistryError(status, key, "read");
        // Cuts the buffer to the bytes received, since FromRegistry takes its whole length as the
        // value.
        data.resize(size);
        return FromRegistry(type, data);
    }
}

// Writes a value, creating the key and any missing keys above it. The arguments are checked first,
// so a refused call leaves no new key behind.
void RegistryStore::Set(std::string_view key, std::string_view name, const RegistryValue& value) {
    KeyPath path = ParseKey(key);
    CheckValueName(name);
    if (path.is_root()) throw InvalidRegistryArgument("values cannot be stored in a root key");
    OpenKey opened;
    // Opens the key when it exists and creates it otherwise. Only the right to set values is asked
    // for.
    LSTATUS status =
        ::RegCreateKeyExW(path.root, path.below.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, opened.out(), nullptr);
    if (status != ERROR_SUCCESS) throw RegistryError(status, key, "create");
    std::vector<BYTE> data = ToRegistry(value);
    std::wstring wide_name = win32::Widen(name);
    // Replaces a value of the same name, its type included. The size is in bytes.
    status = ::RegSetValueExW(opened.get(), wide_name.c_str(), 0, static_cast<DWORD>(value.type),
                              data.data(), static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) throw RegistryError(status, key, "write");
}

// An existing key is left as it is and counts as success.
void RegistryStore::CreateKey(std::string_view key) {
    KeyPath path = ParseKey(key);
    if (path.is_root()) return;
    OpenKey opened;
    LSTATUS status =
        ::RegCreateKeyExW(path.root, path.below.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE, nullptr, opened.out(), nullptr);
    if (status != ERROR_SUCCESS) throw RegistryError(status, key, "create");
}

// A missing key or value is already the wanted result, so neither is an error.
void RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
    KeyPath path = ParseKey(key);
    CheckValueName(name);
    OpenKey opened;
    if (!Open(path, KEY_SET_VALUE, opened, key)) return;
    // The temporary wide string lives until the end of the full expression, so its pointer holds
    // for the call.
    LSTATUS status = ::RegDeleteValueW(opened.get(), win32::Widen(name).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw RegistryError(status, key, "delete");
}

void RegistryStore::DeleteTree(std::string_view key) {
    KeyPath path = ParseKey(key);
    // With nothing below the root, the deletion would be aimed at the root's own contents.
    if (path.is_root()) throw InvalidRegistryArgument("a root key cannot be removed");
    // Removes the key with its values and all keys below it; one that is not there counts as
    // removed.
    LSTATUS status = ::RegDeleteTreeW(path.root, path.below.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw RegistryError(status, key, "delete");
}

// Goes through the changes twice, first to check and then to carry out. When a change throws in
// the second pass, those before it stay made and those after it are not tried.
void RegistryStore::Apply(const RegistryChanges& changes) {
    using Kind = RegistryChanges::Kind;
    // The system registry takes one change at a time; every key and name is
    // checked before the first.
    for (const RegistryChanges::Change& change : changes.changes_) {
        // Called only for its exceptions; the parsed path is dropped and parsed again when the
        // change is made.
        ParseKey(change.key);
        if (change.kind == Kind::kSet || change.kind == Kind::kDeleteValue)
            CheckValueName(change.name);
    }
    // The recorded order matters: a value set after its tree was deleted survives, while the
    // reverse order removes it.
    for (const RegistryChanges::Change& change : changes.changes_) {
        switch (change.kind) {
            case Kind::kSet:
                Set(change.key, change.name, change.value);
                break;
            case Kind::kCreateKey:
                CreateKey(change.key);
                break;
            case Kind::kDeleteValue:
                DeleteValue(change.key, change.name);
                break;
            case Kind::kDeleteTree:
                DeleteTree(change.key);
                break;
        }
    }
}

}  // namespace larkspan::platform

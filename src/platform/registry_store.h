// The registry store: what the Windows registry holds for registration and
// the About dialog's lookups, kept on Linux in a text file in the
// registry's own export format ("REGEDIT4", [HKEY_...\Key] sections, @= and
// "Name"= string values, dword: values, hex(n): for other types).
//
// Location: the LARKSPAN_REGISTRY environment variable when set, else
// $XDG_CONFIG_HOME/larkspan/registry.reg (~/.config/... without it), or the
// path given to the constructor. Every change is written atomically (a
// temporary file beside it, renamed into place, under a lock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

class RegistryStore {
  public:
    RegistryStore();                                // the default location
    explicit RegistryStore(std::string file_path);  // another location
    const std::string& FilePath() const { return path_; }

    // Keys are full paths such as "HKEY_CLASSES_ROOT\Larkspan.ProjectBasics\CLSID",
    // compared without regard to case. The default value's name is "".
    bool KeyExists(std::string_view key) const;
    std::optional<RegistryValue> Query(std::string_view key, std::string_view name) const;
    void Set(std::string_view key, std::string_view name, const RegistryValue& value);
    void CreateKey(std::string_view key);
    void DeleteValue(std::string_view key, std::string_view name);
    // Removes the key and everything below it.
    void DeleteTree(std::string_view key);

  private:
    std::string path_;
};

}  // namespace larkspan::platform

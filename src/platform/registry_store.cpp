// The parts of the registry store that do not depend on where the registry
// is kept: value constructors, root key names, case-blind name lookups, the
// record of a set of changes.
#include "platform/registry_store.h"

#include <array>

#include "larkspan/error.h"

namespace larkspan::platform {
namespace {

// Searched both ways, by handle in RegistryRootName and by name in FindRegistryRoot. The table
// lives as long as the program, so the views and pointers they return never dangle.
constexpr std::array<detail::RegistryRoot, 5> kRoots{{
    {kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
    {kHkeyCurrentUser, "HKEY_CURRENT_USER"},
    {kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},
    {kHkeyUsers, "HKEY_USERS"},
    {kHkeyCurrentConfig, "HKEY_CURRENT_CONFIG"},
}};

}  // namespace

RegistryValue RegistryValue::String(std::string_view text) {
    RegistryValue value;
    value.type = RegistryType::kString;
    value.data.assign(text.begin(), text.end());
    // The NUL is part of the data: "ab" is stored as 61 62 00, and empty text as a single zero
    // byte.
    value.data.push_back(0);
    return value;
}

RegistryValue RegistryValue::Dword(std::uint32_t number) {
    RegistryValue value;
    value.type = RegistryType::kDword;
    // Low byte first, whatever the byte order of the host: 0x12345678 becomes 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<std::uint8_t>((number >> shift) & 0xFF));
    return value;
}

std::string_view RegistryRootName(std::uint32_t root_handle) {
    for (const detail::RegistryRoot& root : kRoots)
        if (root.handle == root_handle) return root.name;
    return {};
}

std::optional<RegistryValue> RegistryKeyReader::Query(std::string_view name) const {
    // The first match in stored order wins, and the caller gets a copy that does not depend on the
    // reader.
    for (const auto& [value_name, value] : values_)
        if (detail::EqualIgnoringAsciiCase(value_name, name)) return value;
    return std::nullopt;
}

void RegistryChanges::Set(std::string_view key, std::string_view name, const RegistryValue& value) {
    // The key, name and value are copied, so the caller's views need not outlive the call;
    // appending keeps the order in which the changes were asked for.
    changes_.push_back({Kind::kSet, std::string(key), std::string(name), value});
}

void RegistryChanges::CreateKey(std::string_view key) {
    changes_.push_back({Kind::kCreateKey, std::string(key), {}, {}});
}

void RegistryChanges::DeleteValue(std::string_view key, std::string_view name) {
    changes_.push_back({Kind::kDeleteValue, std::string(key), std::string(name), {}});
}

void RegistryChanges::DeleteTree(std::string_view key) {
    changes_.push_back({Kind::kDeleteTree, std::string(key), {}, {}});
}

namespace detail {

const RegistryRoot* FindRegistryRoot(std::string_view name) {
    for (const RegistryRoot& root : kRoots)
        if (EqualIgnoringAsciiCase(root.name, name)) return &root;
    return nullptr;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The loop indexes b by the length of a, so unequal lengths must be turned away first.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

// Returns the error and does not throw it; raising it is left to the caller.
Error InvalidRegistryArgument(const std::string& what) {
    return PlatformError(kInvalidProcedureCall, what);
}

}  // namespace detail

}  // namespace larkspan::platform

#include "ui/sys_info.h"

#include <exception>
#include <optional>

#include "larkspan/error.h"
#include "platform/path_resolver.h"

namespace larkspan::ui {
namespace {

// "&h" and the number the bytes hold, least significant byte first, in
// upper-case hex without leading zeros.
std::string DwordText(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (std::size_t i = count; i-- > 0;) {
        digits += kDigits[bytes[i] >> 4];
        digits += kDigits[bytes[i] & 15];
    }
    std::size_t first = digits.find_first_not_of('0');
    return "&h" + (first == std::string::npos ? std::string("0") : digits.substr(first));
}

}  // namespace

void SysInfo::StartSysInfo() {
    try {
        std::string sys_info_path;
        if (GetKeyValue(platform::kHkeyLocalMachine, kSysInfoKey, kSysInfoValue, sys_info_path)) {
            // Used as it is: no test that the file is there.
            host_.StartProgram(sys_info_path);
            return;
        }
        if (GetKeyValue(platform::kHkeyLocalMachine, kSysInfoLocationKey, kSysInfoLocationValue,
                        sys_info_path)) {
            std::string program = sys_info_path + std::string(kSysInfoProgram);
            if (platform::IsRegularFile(program)) {
                host_.StartProgram(program);
                return;
            }
        }
    } catch (const std::exception&) {
        // Every failure on the way ends in the message below.
    }
    host_.ShowMessage(kSysInfoUnavailable);
}

bool SysInfo::GetKeyValue(std::uint32_t key_root, std::string_view key_name,
                          std::string_view sub_key_ref, std::string& key_val) const {
    // The key is opened for reading values and nothing more.
    std::optional<platform::RegistryKeyReader> key;
    std::string_view root = platform::RegistryRootName(key_root);
    if (!root.empty()) {
        std::string path(root);
        if (!key_name.empty()) path.append("\\").append(key_name);
        try {
            key = store_.OpenForReading(path);
        } catch (const Error&) {
            // A store that cannot be read is a key that cannot be opened.
        }
    }
    if (!key) {
        key_val.clear();
        return false;
    }
    std::optional<platform::RegistryValue> value = key->Query(sub_key_ref);
    if (!value || value->data.size() > kKeyValueBufferSize) {
        key_val.clear();
        return false;
    }
    const std::vector<std::uint8_t>& data = value->data;
    // Cutting the data to its size needs its last character: a value of no
    // size has none, which is an invalid argument.
    if (data.empty()) throw PlatformError(kInvalidProcedureCall);
    std::size_t kept = data.back() == 0 ? data.size() - 1 : data.size();
    switch (value->type) {
        case platform::RegistryType::kString:
            key_val.assign(reinterpret_cast<const char*>(data.data()), kept);
            break;
        case platform::RegistryType::kDword:
            key_val = DwordText(data.data(), kept);
            break;
        default:
            break;  // other types leave key_val as it was
    }
    return true;
}

}  // namespace larkspan::ui

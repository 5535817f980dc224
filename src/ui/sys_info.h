// The System Info button of the About dialog: finding the system-information
// program through the registry store and starting it, or telling the user
// that it is unavailable.
//
// The parts that touch the desktop (a message box, starting a program) come
// through SysInfoHost, so the lookups run without a display in tests:
//
//   platform::RegistryStore store;
//   MyHost host;  // shows messages, starts programs
//   SysInfo(store, host).StartSysInfo();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry_store.h"

namespace larkspan::ui {

inline constexpr std::string_view kSysInfoUnavailable =
    "System Information Is Unavailable At This Time";

// Where the system-information program is registered.
inline constexpr std::string_view kSysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr std::string_view kSysInfoValue = "PATH";
inline constexpr std::string_view kSysInfoLocationKey =
    "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr std::string_view kSysInfoLocationValue = "MSINFO";
inline constexpr std::string_view kSysInfoProgram = "\\MSINFO32.EXE";

// The largest value GetKeyValue reads, in bytes.
inline constexpr std::size_t kKeyValueBufferSize = 1024;

class SysInfoHost {
  public:
    virtual ~SysInfoHost() = default;
    // Starts the program named by command (its path, no arguments) without
    // waiting; throws larkspan::Error when it cannot be started.
    virtual void StartProgram(const std::string& command) = 0;
    // Shows text in a message box with an OK button and waits for it.
    virtual void ShowMessage(std::string_view text) = 0;
};

class SysInfo {
  public:
    SysInfo(const platform::RegistryStore& store, SysInfoHost& host) : store_(store), host_(host) {}

    // Starts the program registered under the first key's PATH value, else
    // MSINFO32.EXE in the folder named by the second key's MSINFO value when
    // that file exists; any failure on the way shows kSysInfoUnavailable.
    void StartSysInfo();

    // Reads the value sub_key_ref of the key key_name under the root key
    // handle key_root into key_val. True when it was read; False with an
    // empty key_val when the key cannot be opened or the value is missing or
    // larger than kKeyValueBufferSize. The data's last NUL is cut off; text
    // values become key_val, DWORD values "&h" and their number in hex
    // ("&h1F"), other types leave key_val as it was. A zero-size value fails
    // with error 5.
    bool GetKeyValue(std::uint32_t key_root, std::string_view key_name,
                     std::string_view sub_key_ref, std::string& key_val) const;

  private:
    const platform::RegistryStore& store_;
    SysInfoHost& host_;
};

}  // namespace larkspan::ui

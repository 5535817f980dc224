// The entries of a folder as the system lists them, each with the kind the
// listing tells, so that a walk over many folders looks at no entry on its
// own where the file system says what it is.
//
//   std::error_code error;
//   ListFolder("Forms", [](std::string_view name, EntryKind kind) { ... }, error);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace larkspan::platform {

enum class EntryKind : std::uint8_t {
    kFolder,
    kLink,     // a symbolic link, whatever it names
    kOther,    // a file, or anything else that is no folder and no link
    kUnknown,  // the listing does not tell: look at the entry itself
};

// Tells each entry of folder but "." and ".." to each, in the order the
// system lists them. False, with error set, when the folder cannot be
// opened or a read of it fails (the entries read before were told).
bool ListFolder(const std::string& folder,
                const std::function<void(std::string_view name, EntryKind kind)>& each,
                std::error_code& error);

}  // namespace larkspan::platform

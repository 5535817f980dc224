/*
 * Gives the path of the first listed place below a folder that is a regular file.
 */
#include <filesystem>
#include <system_error>

#include "platform/module_loader.h"

namespace larkspan::platform {

std::string LocatePart(std::string_view folder, std::initializer_list<std::string_view> places) {
    if (folder.empty()) return std::string();
    const std::filesystem::path base(folder);
    auto at = [&](std::string_view place) { return (base / place).lexically_normal(); };
    for (const std::string_view place : places) {
        std::error_code failure;
        if (std::filesystem::is_regular_file(at(place), failure)) return at(place).string();
    }
    // With no match the first place is returned although no file is there; an empty list gives the
    // folder.
    return places.size() == 0 ? std::string(folder) : at(*places.begin()).string();
}

}  // namespace larkspan::platform

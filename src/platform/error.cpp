/*
 * Builds the library's errors from a number, a source and a text, with the standard wording for
 * each known number kept in one table.
 */
#include "larkspan/error.h"

namespace larkspan {

// The base class is initialised first and copies description, so moving it into the member
// afterwards is harmless.
Error::Error(int number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

std::string_view ErrorDescription(int number) {
    switch (number) {
        case kInvalidProcedureCall:
            return "Invalid procedure call or argument";
        case kOverflow:
            return "Overflow";
        case kOutOfMemory:
            return "Out of memory";
        case kSubscriptOutOfRange:
            return "Subscript out of range";
        case kTypeMismatch:
            return "Type mismatch";
        case kFileNotFound:
            return "File not found";
        case kInputPastEndOfFile:
            return "Input past end of file";
        case kPermissionDenied:
            return "Permission denied";
        case kPathFileAccessError:
            return "Path/File access error";
        case kProjectPathNotSet:
            return "Project Path Not Set";
        // A number without a case gets an empty text; kDeviceUnavailable is one, so its callers
        // construct Error with their own description.
        default:
            return "";
    }
}

Error PlatformError(int number) {
    return Error(number, std::string(kPlatformErrorSource), std::string(ErrorDescription(number)));
}

// The detail follows the standard text in parentheses, as in "File not found (a.frm)".
Error PlatformError(int number, std::string_view detail) {
    return Error(number, std::string(kPlatformErrorSource),
                 std::string(ErrorDescription(number)) + " (" + std::string(detail) + ")");
}

// Carries the project source, unlike the PlatformError functions.
Error ProjectPathNotSet() {
    return Error(kProjectPathNotSet, std::string(kProjectErrorSource),
                 std::string(ErrorDescription(kProjectPathNotSet)));
}

}  // namespace larkspan

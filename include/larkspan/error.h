// Errors raised by Larkspan.
//
// Every failure is one `larkspan::Error`, carrying the error number, the
// source and the description a client sees. The numbers are the platform's
// (5, 6, 7, 9, 13, 53, 62, 70, 75) and the component's own -223.
//
//   try { project.GetMajorVersion(); }
//   catch (const larkspan::Error& e) { std::cerr << e.number() << ' ' << e.description(); }
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace larkspan {

// Error numbers.
inline constexpr int kInvalidProcedureCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kProjectPathNotSet = -223;

inline constexpr std::string_view kPlatformErrorSource = "Larkspan";
inline constexpr std::string_view kProjectErrorSource = "ProjectBasics DLL";

class Error : public std::runtime_error {
  public:
    Error(int number, std::string source, std::string description);

    int number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

  private:
    int number_;
    std::string source_;
    std::string description_;
};

// The standard description of a platform error number ("File not found" for
// 53); an empty text for a number that has none.
std::string_view ErrorDescription(int number);

// A platform error: source "Larkspan", the standard description.
Error PlatformError(int number);
// The same with what went wrong after it: "Permission denied (detail)".
Error PlatformError(int number, std::string_view detail);

// -223 "Project Path Not Set", source "ProjectBasics DLL".
Error ProjectPathNotSet();

}  // namespace larkspan

// The Windows build's texts made from the automation table: the interface
// description (IDL) that widl compiles into the type library, and the
// resource lines of the "_IID_<CLASS>" resources.
#pragma once

#include <string>

#include "automation/type_library.h"

namespace larkspan::automation {

// The IDL of the library: every class with its one dual interface and every
// described member, in table order, with its DISPID, kind, flags, parameter
// and result. The library's locale is its registration locale.
std::string TypeLibraryIdl(const TypeLibrary& library);

// For each class a resource of type "_IID_<CLASS>" holding 20 bytes: the
// 32-bit little-endian value 16, then the interface identifier's 16 bytes.
std::string InterfaceIdResources(const TypeLibrary& library);

}  // namespace larkspan::automation

// Two things of the type library that widl cannot write, set afterwards in
// the compiled library (the MSFT format the system's automation runtime
// reads):
//
// - The function-table offsets of ProjectBasics' interface. Each of its
//   object properties has a by-value assignment entry between its get and
//   put-by-reference entries that the library does not describe; widl
//   numbers the described entries one after the other, so from the first
//   such entry on its offsets would name the wrong functions for every
//   client that calls through the type library (early binding, the
//   automation marshaler). Every described member gets the offset of its
//   own entry, and the table size counts the undescribed entries too.
// - The header's own locale (0x0409) beside the registration locale (0).
#pragma once

#include <cstdint>
#include <vector>

#include "automation/type_library.h"

namespace larkspan::automation {

// Fixes library in place. Throws std::runtime_error when the bytes are not
// a library of the expected layout (nothing is half changed then: the
// caller writes no file).
void FixTypeLibrary(std::vector<std::uint8_t>& bytes, const TypeLibrary& library);

}  // namespace larkspan::automation

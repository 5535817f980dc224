// Values across the automation boundary: texts, string arrays, variants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "larkspan/string_array.h"
#include "platform/oleaut/oleaut.h"
#include "platform/oleaut/text16.h"

namespace larkspan::automation {

// A BSTR's text as UTF-8 (NULL is the empty text). An unpaired surrogate
// is kept as the three bytes of its code point, so NewBstr gives back
// exactly the text given.
std::string TextFromBstr(BSTR text);

// A new BSTR holding the text; throws std::bad_alloc.
BSTR NewBstr(std::string_view utf8);

// A one-dimensional safe array of BSTR with lower bound 0: the items, then
// the trailing empty slot as a NULL BSTR. Throws std::bad_alloc.
SAFEARRAY* NewStringArray(const StringArray& list);

// The value a variant stands for, with VT_BYREF (of a VARIANT or of the
// type) taken away: a shallow copy that owns nothing. nullopt for a
// reference through a null pointer.
std::optional<VARIANT> ValueOf(const VARIANT& variant);

// Item's index: text selects by key; numbers and Booleans by position,
// converted to Long as the platform converts (round half to even; outside
// the Long range error 6). Empty, Null, objects, arrays and other types
// fail with error 13.
using CollectionIndex = std::variant<std::int32_t, std::string>;
CollectionIndex IndexFromVariant(const VARIANT& index);

// A text argument of dispatch: a text, Empty (the empty text), an integer
// or a Boolean ("True"/"False"); nullopt for anything else.
std::optional<platform::OleString> TextFromVariant(const VARIANT& argument);

}  // namespace larkspan::automation

/*
 * Converts between the C++ values of the library and the BSTRs, SAFEARRAYs and VARIANTs of
 * automation. The two readers of a variant, one for an index and one for a text argument, both
 * pass it through ValueOf first, so their switches deal with plain types and reject whatever is
 * still a reference. Numbers meant as an index end in a range check after rounding half to even,
 * with errors thrown as PlatformError. The text reader throws no such error: it reports an
 * unsuitable variant as nullopt, which the dispatcher turns into a type mismatch. Variants taken
 * apart here are borrowed, whereas new BSTRs and arrays belong to the caller.
 */
#include "automation/conversions.h"

#include <cmath>
#include <limits>
#include <new>

#include "larkspan/error.h"
#include "platform/oleaut/text16.h"

namespace larkspan::automation {
namespace {

// Held in 64 bits so that wider values are compared before they are narrowed.
constexpr std::int64_t kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();

std::int32_t CheckedLong(std::int64_t value) {
    if (value < kLongMin || value > kLongMax) throw PlatformError(kOverflow);
    return static_cast<std::int32_t>(value);
}

// A separate overload for unsigned values: one above the signed 64-bit range would turn negative
// if passed as int64 and could slip past the check.
std::int32_t CheckedLong(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(kLongMax)) throw PlatformError(kOverflow);
    return static_cast<std::int32_t>(value);
}

// Rounds a whole part up when the dropped fraction is above one half, or
// exactly one half and the whole part is odd.
bool RoundsUp(bool above_half, bool exactly_half, std::uint64_t whole) {
    return above_half || (exactly_half && (whole & 1) != 0);
}

// Rounds from the floor, so the fraction is never negative: -2.5 gives floor -3 and fraction 0.5,
// and as -3 is odd the result is -2; -3.5 gives floor -4, which is even and stays.
std::int32_t LongFromDouble(double value) {
    // Keeps the cast to int64 defined and stops NaN, which would pass both comparisons. The bounds
    // are one unit wide of the Long range because rounding may still bring a value in:
    // -2147483648.5 becomes -2147483648. CheckedLong decides the rest, so 2147483647.5 rounds to
    // 2147483648 and fails.
    if (!std::isfinite(value) || value <= static_cast<double>(kLongMin) - 1.0 ||
        value >= static_cast<double>(kLongMax) + 1.0)
        throw PlatformError(kOverflow);
    double whole = std::floor(value);
    double fraction = value - whole;  // exact for doubles of this size
    auto result = static_cast<std::int64_t>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
    return CheckedLong(result);
}

// A currency value is an integer scaled by 10000.
std::int32_t LongFromCurrency(std::int64_t scaled) {
    bool negative = scaled < 0;
    // The magnitude, taken without overflow at the most negative value.
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1
                                       : static_cast<std::uint64_t>(scaled);
    // For 2.5 the scaled value is 25000: whole 2, rest 5000, and 2 is even, so the result is 2.
    // For 3.5 it is 35000, and the odd 3 goes up to 4.
    std::uint64_t whole = magnitude / 10000;
    std::uint64_t rest = magnitude % 10000;
    if (RoundsUp(rest > 5000, rest == 5000, whole)) ++whole;
    if (negative) {
        // The negative side reaches one further than the positive: a magnitude of 2147483648 is
        // valid here, though CheckedLong would refuse it before the sign is applied.
        if (whole > static_cast<std::uint64_t>(kLongMax) + 1) throw PlatformError(kOverflow);
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(whole));
    }
    return CheckedLong(whole);
}

// A decimal is a 96-bit magnitude divided by 10^scale, with a sign.
std::int32_t LongFromDecimal(const DECIMAL& value) {
    if (value.scale > 28) throw PlatformError(kTypeMismatch);
    // Most significant part first, the order in which the long division below carries its
    // remainder.
    std::uint32_t digits[3] = {value.Hi32, static_cast<std::uint32_t>(value.Lo64 >> 32),
                               static_cast<std::uint32_t>(value.Lo64)};
    // Divide by ten `scale` times, keeping the last digit dropped and
    // whether any digit before it was not zero.
    std::uint32_t last_dropped = 0;
    bool dropped_nonzero = false;
    for (int step = 0; step < value.scale; ++step) {
        // Must run before last_dropped is replaced, so the flag covers only the digits below the
        // last one. With 251 and scale 2, the 1 is dropped first and sets the flag when the 5
        // follows: above one half, so 2 becomes 3. With 250 the flag stays false and the even 2 is
        // kept.
        dropped_nonzero = dropped_nonzero || last_dropped != 0;
        std::uint64_t remainder = 0;
        for (std::uint32_t& part : digits) {
            std::uint64_t current = (remainder << 32) | part;
            // The quotient fits in 32 bits because the incoming remainder is at most 9.
            part = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        last_dropped = static_cast<std::uint32_t>(remainder);
    }
    // Anything left in the upper parts is at least 2^32, beyond a Long with either sign.
    if (digits[0] != 0 || digits[1] != 0) throw PlatformError(kOverflow);
    std::uint64_t whole = digits[2];
    if (RoundsUp(last_dropped > 5 || (last_dropped == 5 && dropped_nonzero),
                 last_dropped == 5 && !dropped_nonzero, whole))
        ++whole;
    // The sign goes on after rounding the magnitude, which suits half to even as it is symmetric
    // about zero. The signed range check then admits -2147483648.
    std::int64_t signed_whole = (value.sign & DECIMAL_NEG) ? -static_cast<std::int64_t>(whole)
                                                           : static_cast<std::int64_t>(whole);
    return CheckedLong(signed_whole);
}

}  // namespace

std::string TextFromBstr(BSTR text) {
    if (text == nullptr) return std::string();
    return platform::OleToUtf8(text, SysStringLen(text));
}

BSTR NewBstr(std::string_view utf8) {
    platform::OleString text = platform::Utf8ToOle(utf8);
    // The length is passed explicitly, so NUL characters inside the text survive.
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr) throw std::bad_alloc();
    return result;
}

SAFEARRAY* NewStringArray(const StringArray& list) {
    const auto& elements = list.Elements();
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(elements.size()));
    if (array == nullptr) throw std::bad_alloc();
    auto* slots = static_cast<BSTR*>(array->pvData);
    try {
        // The last element stays the NULL BSTR the vector starts with.
        for (std::size_t i = 0; i + 1 < elements.size(); ++i) slots[i] = NewBstr(elements[i]);
    } catch (...) {
        // Frees the BSTRs stored so far along with the array; slots not yet filled are NULL and
        // need no care.
        SafeArrayDestroy(array);
        throw;
    }
    return array;
}

std::optional<VARIANT> ValueOf(const VARIANT& variant) {
    VARIANT value = variant;
    if (V_VT(&value) == (VT_BYREF | VT_VARIANT)) {
        if (V_VARIANTREF(&value) == nullptr) return std::nullopt;
        // One level only: the VARIANT reached may itself be a reference to a typed value, which
        // the code below resolves.
        value = *V_VARIANTREF(&value);
    }
    VARTYPE vt = V_VT(&value);
    if (!(vt & VT_BYREF)) return value;
    if (V_BYREF(&value) == nullptr) return std::nullopt;
    VARIANT plain;
    VariantInit(&plain);
    V_VT(&plain) = static_cast<VARTYPE>(vt & ~VT_BYREF);
    if (vt & VT_ARRAY) {
        V_ARRAY(&plain) = *V_UNION(&value, pparray);
        return plain;
    }
    // Types are grouped by width, and the bits are copied through an unsigned member of that
    // width; the type set above gives them their meaning again, as for a VT_R4 copied as UI4.
    switch (vt & VT_TYPEMASK) {
        case VT_I1:
        case VT_UI1:
            V_UI1(&plain) = *V_UNION(&value, pbVal);
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            V_UI2(&plain) = *V_UNION(&value, puiVal);
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            V_UI4(&plain) = *V_UNION(&value, pulVal);
            break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            V_UI8(&plain) = *V_UNION(&value, pullVal);
            break;
        case VT_DECIMAL:
            V_DECIMAL(&plain) = *V_UNION(&value, pdecVal);
            // A DECIMAL overlays the whole VARIANT, type field included, so the type is set again
            // after the copy.
            V_VT(&plain) = VT_DECIMAL;
            break;
        case VT_BSTR:
            V_BSTR(&plain) = *V_BSTRREF(&value);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            // No reference is added, so the copy must not be cleared and must not outlive the
            // original.
            V_UNKNOWN(&plain) = *V_UNION(&value, ppunkVal);
            break;
        default:
            // Types without a value to take (a reference to a VARIANT
            // holding a reference, records): left as they are.
            return value;
    }
    return plain;
}

CollectionIndex IndexFromVariant(const VARIANT& index) {
    std::optional<VARIANT> plain = ValueOf(index);
    if (!plain) throw PlatformError(kTypeMismatch);
    const VARIANT* v = &*plain;
    // Also catches the references that ValueOf hands back unresolved.
    if (V_VT(v) & (VT_ARRAY | VT_BYREF)) throw PlatformError(kTypeMismatch);
    switch (V_VT(v)) {
        case VT_BSTR:
            return TextFromBstr(V_BSTR(v));
        case VT_I1:
            // The signedness of plain char varies by compiler setting; the cast makes byte 0xFF
            // read as -1.
            return static_cast<std::int32_t>(static_cast<signed char>(V_I1(v)));
        case VT_UI1:
            return static_cast<std::int32_t>(V_UI1(v));
        case VT_I2:
            return static_cast<std::int32_t>(V_I2(v));
        case VT_UI2:
            return static_cast<std::int32_t>(V_UI2(v));
        case VT_BOOL:
            // VARIANT_TRUE is -1, so True asks for position -1, not 1.
            return static_cast<std::int32_t>(V_BOOL(v));
        case VT_I4:
            return V_I4(v);
        case VT_INT:
            return V_INT(v);
        case VT_UI4:
            // Widened as unsigned, so 4294967295 fails with an overflow instead of becoming -1.
            return CheckedLong(static_cast<std::uint64_t>(V_UI4(v)));
        case VT_UINT:
            return CheckedLong(static_cast<std::uint64_t>(V_UINT(v)));
        case VT_I8:
            return CheckedLong(static_cast<std::int64_t>(V_I8(v)));
        case VT_UI8:
            return CheckedLong(static_cast<std::uint64_t>(V_UI8(v)));
        case VT_R4:
            return LongFromDouble(static_cast<double>(V_R4(v)));
        case VT_R8:
        // A date is stored as a double, so it is rounded like one.
        case VT_DATE:
            return LongFromDouble(V_R8(v));
        case VT_CY:
            return LongFromCurrency(V_CY(v).int64);
        case VT_DECIMAL:
            return LongFromDecimal(V_DECIMAL(v));
        default:
            throw PlatformError(kTypeMismatch);
    }
}

std::optional<platform::OleString> TextFromVariant(const VARIANT& argument) {
    std::optional<VARIANT> plain = ValueOf(argument);
    if (!plain) return std::nullopt;
    const VARIANT* v = &*plain;
    // Generic so that each integer keeps its own type: unlike an index, a 64-bit number is written
    // out in full with no Long range check.
    auto digits = [](auto number) { return platform::Utf8ToOle(std::to_string(number)); };
    switch (V_VT(v)) {
        case VT_BSTR:
            return V_BSTR(v) == nullptr ? platform::OleString()
                                        : platform::OleString(V_BSTR(v), SysStringLen(V_BSTR(v)));
        case VT_EMPTY:
            return platform::OleString();
        case VT_I1:
            return digits(static_cast<int>(static_cast<signed char>(V_I1(v))));
        case VT_UI1:
            return digits(static_cast<unsigned>(V_UI1(v)));
        case VT_I2:
            return digits(static_cast<int>(V_I2(v)));
        case VT_UI2:
            return digits(static_cast<unsigned>(V_UI2(v)));
        case VT_I4:
            return digits(V_I4(v));
        case VT_INT:
            return digits(V_INT(v));
        case VT_UI4:
            return digits(V_UI4(v));
        case VT_UINT:
            return digits(V_UINT(v));
        case VT_I8:
            return digits(V_I8(v));
        case VT_UI8:
            return digits(V_UI8(v));
        case VT_BOOL:
            // Any nonzero value counts as true, not just VARIANT_TRUE.
            return platform::Utf8ToOle(V_BOOL(v) != 0 ? "True" : "False");
        // Null, floating-point, currency, date and decimal values end here too, although most of
        // those numbers are accepted as an index.
        default:
            return std::nullopt;
    }
}

}  // namespace larkspan::automation

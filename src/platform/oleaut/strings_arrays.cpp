// Counted strings, safe arrays and variants of the automation runtime.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/oleaut/oleaut.h"

namespace {

// A BSTR's block: the 32-bit byte length, the characters, a 16-bit NUL.
constexpr std::size_t kLengthPrefix = sizeof(std::uint32_t);

// Valid only for a pointer from SysAllocStringLen. The result is also the start of the allocation,
// which is why SysFreeString can pass it to free.
std::uint32_t* LengthPrefixOf(BSTR text) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(text) - kLengthPrefix);
}

// Element size and feature flags of the element types a vector may hold;
// 0 for a type that cannot be an element.
struct ElementType {
    ULONG size;
    USHORT features;
};

// Switches on the whole vt, so a type combined with VT_ARRAY or VT_BYREF falls to the default and
// is refused.
ElementType ElementTypeOf(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
            return {1, 0};
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return {2, 0};
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return {4, 0};
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return {8, 0};
        case VT_DECIMAL:
            return {sizeof(DECIMAL), 0};
        case VT_BSTR:
            return {sizeof(BSTR), FADF_BSTR};
        case VT_UNKNOWN:
            return {sizeof(IUnknown*), FADF_UNKNOWN};
        case VT_DISPATCH:
            return {sizeof(IDispatch*), FADF_DISPATCH};
        case VT_VARIANT:
            return {sizeof(VARIANT), FADF_VARIANT};
        default:
            return {0, 0};
    }
}

// A vector is one block: 8 bytes whose last 4 hold the element type (the
// FADF_HAVEVARTYPE slot just before the descriptor), the descriptor, the data.
constexpr std::size_t kVectorPrefix = 8;

// The address that calloc returned, 8 bytes before the descriptor; free accepts no other.
unsigned char* BlockOf(SAFEARRAY* array) {
    return reinterpret_cast<unsigned char*>(array) - kVectorPrefix;
}

// Releases what the elements own but not the block. Slots that were never filled are zero, and
// each branch accepts that: a null string, a null pointer or an empty variant.
void ClearElements(SAFEARRAY* array) {
    auto* data = static_cast<unsigned char*>(array->pvData);
    ULONG count = array->rgsabound[0].cElements;
    for (ULONG i = 0; i < count; ++i) {
        unsigned char* element = data + static_cast<std::size_t>(i) * array->cbElements;
        if (array->fFeatures & FADF_BSTR) {
            SysFreeString(*reinterpret_cast<BSTR*>(element));
        } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            // Reading an IDispatch pointer as IUnknown works because IDispatch derives from it
            // alone, so Release is in the same table entry.
            if (auto* object = *reinterpret_cast<IUnknown**>(element)) object->Release();
        } else if (array->fFeatures & FADF_VARIANT) {
            VariantClear(reinterpret_cast<VARIANT*>(element));
        }
    }
}

// Dimensions count from 1. A vector has only dimension 1, which maps to rgsabound[1 - 1]. The
// upper bound is worked out in 64 bits: lower bound 0 with 5 elements gives 4, and with none gives
// -1.
HRESULT BoundOf(SAFEARRAY* array, UINT dimension, LONG* out, bool upper) {
    if (array == nullptr || out == nullptr) return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims) return DISP_E_BADINDEX;
    // Bounds are stored with the last dimension first.
    const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - dimension];
    *out = upper ? static_cast<LONG>(static_cast<std::int64_t>(bound.lLbound) + bound.cElements - 1)
                 : bound.lLbound;
    return S_OK;
}

}  // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Leaves room for the prefix and the NUL, so the byte length always fits the 32-bit prefix.
    constexpr UINT kMaxLength = (std::numeric_limits<std::uint32_t>::max() - 16) / sizeof(OLECHAR);
    if (length > kMaxLength) return nullptr;
    std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    // For "ab" this is 4 + 4 + 2 = 10 bytes. The stored length is 4, since the final NUL is not
    // counted.
    auto* block = static_cast<unsigned char*>(std::malloc(kLengthPrefix + bytes + sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    auto byte_length = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byte_length, sizeof byte_length);
    auto* characters = reinterpret_cast<OLECHAR*>(block + kLengthPrefix);
    if (text != nullptr)
        std::memcpy(characters, text, bytes);
    else
        std::memset(characters, 0, bytes);
    // Lets code that expects NUL-ended text read a BSTR directly.
    characters[length] = u'\0';
    return characters;
}

BSTR SysAllocString(const OLECHAR* text) {
    // Null stays null, while an empty text becomes an allocated BSTR of length 0.
    if (text == nullptr) return nullptr;
    UINT length = 0;
    while (text[length] != u'\0') ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) std::free(LengthPrefixOf(text));
}

UINT SysStringLen(BSTR text) {
    return text == nullptr ? 0 : *LengthPrefixOf(text) / sizeof(OLECHAR);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG elements) {
    ElementType type = ElementTypeOf(vt);
    if (type.size == 0) return nullptr;
    std::size_t data_bytes = static_cast<std::size_t>(elements) * type.size;
    // Dividing back detects a product that wrapped, which can happen where size_t has 32 bits.
    if (elements != 0 && data_bytes / elements != type.size) return nullptr;
    std::size_t total = kVectorPrefix + sizeof(SAFEARRAY) + data_bytes;
    // Zeroed memory makes each element valid at once, so a vector can be destroyed after being
    // only partly filled. Ten strings take 8 + 32 + 80 = 120 bytes.
    auto* block = static_cast<unsigned char*>(std::calloc(1, total));
    if (block == nullptr) return nullptr;
    std::uint32_t stored_vt = vt;
    // Written to bytes 4 to 7 of the block, directly before the descriptor, where FADF_HAVEVARTYPE
    // says to look.
    std::memcpy(block + kVectorPrefix - sizeof stored_vt, &stored_vt, sizeof stored_vt);
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kVectorPrefix);
    array->cDims = 1;
    array->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | FADF_CREATEVECTOR | type.features);
    array->cbElements = type.size;
    array->cLocks = 0;
    array->pvData = block + kVectorPrefix + sizeof(SAFEARRAY);
    array->rgsabound[0].cElements = elements;
    array->rgsabound[0].lLbound = lower_bound;
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) return S_OK;
    // Checked before anything is released, so a refused array stays usable.
    if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
    // Only vectors made by SafeArrayCreateVector exist in this runtime.
    if (!(array->fFeatures & FADF_CREATEVECTOR)) return E_INVALIDARG;
    // Must come before the free, because the elements and the descriptor that describes them lie
    // in the same block.
    ClearElements(array);
    std::free(BlockOf(array));
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* lower_bound) {
    return BoundOf(array, dimension, lower_bound, false);
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* upper_bound) {
    return BoundOf(array, dimension, upper_bound, true);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element) {
    if (array == nullptr || indices == nullptr || element == nullptr) return E_INVALIDARG;
    if (array->cDims != 1) return E_INVALIDARG;
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    // Subtracted in 64 bits, so distant indices and bounds cannot overflow: index 3 with lower
    // bound 1 gives offset 2.
    std::int64_t offset = static_cast<std::int64_t>(indices[0]) - bound.lLbound;
    if (offset < 0 || offset >= static_cast<std::int64_t>(bound.cElements)) return DISP_E_BADINDEX;
    const unsigned char* source =
        static_cast<const unsigned char*>(array->pvData) + offset * array->cbElements;
    if (array->fFeatures & FADF_BSTR) {
        BSTR text = *reinterpret_cast<const BSTR*>(source);
        BSTR copy = nullptr;
        if (text != nullptr) {
            // Copies by stored length, so embedded NULs survive and the caller's string outlives
            // the array. A null element stays null and is not an error.
            copy = SysAllocStringLen(text, SysStringLen(text));
            if (copy == nullptr) return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    if (array->fFeatures & FADF_VARIANT) return E_NOTIMPL;  // no variant vectors are handed out
    std::memcpy(element, source, array->cbElements);
    // The copied pointer is a second owner beside the array, so it needs its own reference.
    if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
        if (auto* object = *static_cast<IUnknown**>(element)) object->AddRef();
    return S_OK;
}

void VariantInit(VARIANT* variant) {
    if (variant == nullptr) return;
    // Clears the payload as well as the tag, so no old pointer is left behind.
    std::memset(variant, 0, sizeof *variant);
    V_VT(variant) = VT_EMPTY;
}

// Releases what the variant owns and makes it VT_EMPTY, so a second call does nothing harmful. On
// failure it returns early and keeps the value.
HRESULT VariantClear(VARIANT* variant) {
    if (variant == nullptr) return E_INVALIDARG;
    VARTYPE vt = V_VT(variant);
    // Memory behind a by-reference variant belongs to someone else, so only the variant itself is
    // reset.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(V_ARRAY(variant));
            // A locked array stays in the variant, so it can be cleared once it is unlocked.
            if (FAILED(hr)) return hr;
        } else {
            switch (vt) {
                case VT_BSTR:
                    SysFreeString(V_BSTR(variant));
                    break;
                case VT_DISPATCH:
                case VT_UNKNOWN:
                    if (V_UNKNOWN(variant) != nullptr) V_UNKNOWN(variant)->Release();
                    break;
                case VT_RECORD:
                case VT_VARIANT:
                    return DISP_E_BADVARTYPE;
                default:
                    break;
            }
        }
    }
    VariantInit(variant);
    return S_OK;
}

}  // extern "C"

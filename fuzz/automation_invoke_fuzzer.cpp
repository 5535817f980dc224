// IDispatch::Invoke and GetIDsOfNames of the automation objects with random
// DISPIDs, flags, DISPPARAMS and VARIANTs of every type (by value, by
// reference, arrays, objects, NULL pointers).
//
// Each input starts from a ProjectBasics on the ordinary fixture project
// and one object of every class; objects that calls return join the pool,
// so the calls walk down the object model. A collection's enumerator (For
// Each) is walked at once with random Next, Skip, Reset and Clone calls, and
// the members it hands out join the pool too. Invariants: every HRESULT is
// S_OK or a standard dispatch error; an exception record holds a documented
// error with its source and description; puArgErr names a passed argument;
// a result has the type of its member (of the default member of the
// property's object when a get without parameters is given arguments); an
// enumerator answers S_OK or S_FALSE with the count it fetched; the caller's
// arguments are left as they were; after all is released no object is
// alive and no descriptor is open.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation/dispatcher.h"
#include "automation/objects.h"
#include "automation/type_library.h"
#include "fuzz_support.h"
#include "larkspan/error.h"
#include "platform/oleaut/oleaut.h"
#include "platform/oleaut/text16.h"

namespace {

using larkspan::automation::ClassId;
using larkspan::automation::FindDispatchedMember;
using larkspan::automation::Interface;
using larkspan::automation::Member;
using larkspan::automation::MemberKind;
using larkspan::automation::ValueType;

// Once the pool holds this many, a returned object is no longer added and goes away with the
// result that carried it.
constexpr std::size_t kPoolLimit = 32;

struct PooledObject {
    // Each entry owns one reference, released at the end of LLVMFuzzerTestOneInput.
    IDispatch* object;
    // Selects the member table that calls on this object are drawn from and checked against.
    ClassId id;
};

// Which class an interface pointer belongs to (each object offers its own
// interface and IDispatch).
ClassId ClassOf(IDispatch* object) {
    // Asks the object for the interface of each class in turn; the first one it grants decides.
    for (std::size_t i = 0; i < larkspan::automation::kClassCount; ++i) {
        const auto id = static_cast<ClassId>(i);
        void* typed = nullptr;
        if (object->QueryInterface(larkspan::automation::Class(id).iface.iid, &typed) == S_OK) {
            // QueryInterface added a reference. It is given back at once, so finding the class
            // leaves the object's count as it was.
            static_cast<IUnknown*>(typed)->Release();
            return id;
        }
    }
    // Fail must not return, since no ClassId follows it.
    larkspan::fuzz::Fail(__FILE__, __LINE__, "an object of no class");
}

// A closed list: any other code, E_FAIL for example, stops the run at the check in FuzzInvoke.
bool IsDispatchStatus(HRESULT hr) {
    return hr == S_OK || hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT ||
           hr == DISP_E_TYPEMISMATCH || hr == DISP_E_NONAMEDARGS || hr == DISP_E_EXCEPTION ||
           hr == DISP_E_UNKNOWNINTERFACE || hr == DISP_E_PARAMNOTFOUND || hr == E_INVALIDARG ||
           hr == DISP_E_NOTACOLLECTION;
}

// A NULL BSTR means the empty string. The length comes from SysStringLen and not from a
// terminator, so NUL characters inside the text are kept.
std::string Text(BSTR text) {
    return text == nullptr ? std::string()
                           : larkspan::platform::OleToUtf8(text, SysStringLen(text));
}

// The About dialog cannot be shown here (no display): 68 "Device unavailable".
constexpr int kDeviceUnavailable = 68;

void CheckException(const EXCEPINFO& exception, const Member* member) {
    // Unsigned, so that the comparisons with hexadecimal constants below work on a code whose top
    // bit is set.
    const auto scode = static_cast<std::uint32_t>(exception.scode);
    // An EXCEPINFO carries its error in either wCode or scode, and the checks below read scode.
    FUZZ_CHECK(exception.wCode == 0, "wCode " + std::to_string(exception.wCode));
    int number = 0;
    if (scode == 0xFFFFFF21u) {
        number = larkspan::kProjectPathNotSet;
    } else {
        // Every other error has 0x800A in the high word and its number in the low one: 0x800A0044
        // gives 68.
        FUZZ_CHECK((scode & 0xFFFF0000u) == 0x800A0000u, "scode " + std::to_string(scode));
        number = static_cast<int>(scode & 0xFFFFu);
    }
    // Error 68 and its description are accepted from About alone; from any other member they must
    // pass the ordinary checks.
    const bool about = member != nullptr && member->name == "About";
    FUZZ_CHECK(larkspan::fuzz::IsDocumentedError(number) || (about && number == kDeviceUnavailable),
               "error " + std::to_string(number));
    const std::string source = Text(exception.bstrSource);
    const std::string description = Text(exception.bstrDescription);
    // The source tells two families of errors apart: the unset project path comes under the
    // project's own source, all the others under the platform's.
    if (number == larkspan::kProjectPathNotSet) {
        FUZZ_CHECK(source == larkspan::kProjectErrorSource, "source " + source);
        FUZZ_CHECK(description == "Project Path Not Set", "description " + description);
    } else {
        FUZZ_CHECK(source == larkspan::kPlatformErrorSource, "source " + source);
        FUZZ_CHECK(description == larkspan::ErrorDescription(number) ||
                       (about && description.starts_with("Device unavailable")),
                   "description of " + std::to_string(number) + ": " + description);
    }
}

// The VARTYPE a successful call must leave in the result. FuzzInvoke compares for equality, so a
// result that merely converts to the right type fails.
VARTYPE ExpectedResultType(const Member& member) {
    switch (member.result.type) {
        case ValueType::kText:
            return VT_BSTR;
        case ValueType::kInteger:
            return VT_I2;
        case ValueType::kLong:
            return VT_I4;
        case ValueType::kStringArray:
            return VT_ARRAY | VT_BSTR;
        case ValueType::kObject:
            return VT_DISPATCH;
        case ValueType::kEnumerator:
            return VT_UNKNOWN;
        // A member declared with either of these is expected to leave the result empty.
        case ValueType::kNone:
        case ValueType::kVariant:
            return VT_EMPTY;
    }
    return VT_EMPTY;
}

void CheckStringArray(SAFEARRAY* array) {
    FUZZ_CHECK(array != nullptr && array->cDims == 1, "a string array of one dimension");
    // Both bounds start at -1, so a call that reports S_OK without writing its bound fails the
    // check.
    LONG lower = -1, upper = -1;
    FUZZ_CHECK(SafeArrayGetLBound(array, 1, &lower) == S_OK && lower == 0, "lower bound 0");
    FUZZ_CHECK(SafeArrayGetUBound(array, 1, &upper) == S_OK && upper >= 0, "upper bound");
    BSTR last = nullptr;
    // The last slot must hold empty text: bounds 0 to 2 mean that slot 2 is empty. An array
    // without any slot fails the check of the upper bound above. SafeArrayGetElement hands out a
    // copy of the string, which is freed here.
    FUZZ_CHECK(SafeArrayGetElement(array, &upper, &last) == S_OK, "the trailing slot");
    FUZZ_CHECK(SysStringLen(last) == 0, "the trailing slot is empty");
    SysFreeString(last);
}

// Storage the by-reference arguments point into; outlives the call.
struct ArgumentStore {
    // Eight bytes each, so a reference to any of the plain numeric types has enough storage behind
    // it.
    std::array<std::uint64_t, 8> scalars{};
    std::array<BSTR, 4> texts{};
    // These are fixed arrays and not vectors because arguments point into them: growing a vector
    // would move the elements and leave the earlier pointers dangling.
    std::array<VARIANT, 4> variants{};
    std::array<DECIMAL, 2> decimals{};
    std::array<SAFEARRAY*, 2> arrays{};
    std::array<IDispatch*, 2> objects{};
    // Each counter is the index of the next free slot of its array. RandomVariant tests it against
    // the array's size before taking a slot.
    std::size_t used_scalars = 0, used_texts = 0, used_variants = 0, used_decimals = 0,
                used_arrays = 0, used_objects = 0;

    ArgumentStore() {
        // Slots that no argument uses are cleared by the destructor too, so each must be a valid
        // empty VARIANT from the start.
        for (auto& v : variants) VariantInit(&v);
    }
    ~ArgumentStore() {
        for (BSTR t : texts) SysFreeString(t);
        // A slot can itself refer to another slot. VariantClear does not free what a VT_BYREF
        // points to, so each text, array or object is still freed once, by its owner.
        for (auto& v : variants) VariantClear(&v);
        for (SAFEARRAY* a : arrays)
            if (a != nullptr) SafeArrayDestroy(a);
        for (IDispatch* o : objects)
            if (o != nullptr) o->Release();
    }
};

// The caller owns the string returned.
BSTR RandomText(FuzzedDataProvider& input) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(input.ConsumeIntegral<char16_t>());
    // Half of the texts are replaced by e1, e2 or e3, chosen by the length drawn: 7 % 3 is 1,
    // which gives e2. Random characters would hardly ever form one of these.
    if (input.ConsumeBool()) text = u"e" + std::u16string(1, u'1' + (length % 3));  // a key
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Reports the element type through vt, since the caller must combine it with VT_ARRAY. Lower
// bounds run from -2 to 2 and sizes from 0 to 3, so empty arrays and arrays that do not start at 0
// both occur.
SAFEARRAY* RandomArray(FuzzedDataProvider& input, VARTYPE& vt) {
    const VARTYPE types[] = {VT_BSTR, VT_I4, VT_VARIANT, VT_I2};
    vt = types[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
    return SafeArrayCreateVector(vt, input.ConsumeIntegralInRange<LONG>(-2, 2),
                                 input.ConsumeIntegralInRange<ULONG>(0, 3));
}

// Returns a reference the caller must release, or NULL for about one draw in five. The pool must
// not be empty, as size() - 1 would wrap around; the ProjectBasics made at the start of each input
// ensures that.
IDispatch* RandomObject(FuzzedDataProvider& input, const std::vector<PooledObject>& pool) {
    if (input.ConsumeIntegralInRange(0, 4) == 0) return nullptr;
    IDispatch* object = pool[input.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)].object;
    object->AddRef();
    return object;
}

// A VARIANT of a random type. Anything it owns (texts, arrays, objects) is
// owned by the VARIANT (VariantClear frees it) or, behind a reference, by
// store.
void RandomVariant(FuzzedDataProvider& input, const std::vector<PooledObject>& pool,
                   ArgumentStore& store, VARIANT& v, int depth = 0) {
    VariantInit(&v);
    const VARTYPE plain_types[] = {VT_EMPTY,   VT_NULL,    VT_I2,   VT_I4,       VT_R4,    VT_R8,
                                   VT_CY,      VT_DATE,    VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL,
                                   VT_UNKNOWN, VT_DECIMAL, VT_I1,   VT_UI1,      VT_UI2,   VT_UI4,
                                   VT_I8,      VT_UI8,     VT_INT,  VT_UINT,     VT_RECORD};
    // Shapes 0 to 4 are plain values, 5 and 6 references to plain types, 7 a reference to a
    // VARIANT, 8 an array, and 9 a value with any type word. When the store has no slot left for a
    // 7 or an 8, or the nesting is too deep, the shape falls through to a reference to a plain
    // type.
    const int shape = input.ConsumeIntegralInRange(0, 9);
    VARTYPE base =
        plain_types[input.ConsumeIntegralInRange<std::size_t>(0, std::size(plain_types) - 1)];
    if (shape == 9) base = input.ConsumeIntegral<VARTYPE>();  // anything at all

    if (shape == 7 && depth < 2 && store.used_variants < store.variants.size()) {
        // A reference to a VARIANT (a script's variable), maybe NULL.
        V_VT(&v) = VT_BYREF | VT_VARIANT;
        // The pointer is NULL in this case because the VARIANTs of both the caller and the store
        // start out zeroed.
        if (input.ConsumeIntegralInRange(0, 5) == 0) return;
        // The slot is taken before the recursion, so a nested call gets a different one and no
        // VARIANT can refer to itself. With the limit on depth, a chain has at most two references
        // to VARIANTs.
        VARIANT& target = store.variants[store.used_variants++];
        RandomVariant(input, pool, store, target, depth + 1);
        V_VARIANTREF(&v) = &target;
        return;
    }
    if (shape == 8 && store.used_arrays < store.arrays.size()) {
        // An array: by value (the VARIANT owns it), by reference, or a
        // reference to a NULL array.
        VARTYPE element = VT_BSTR;
        SAFEARRAY* array = RandomArray(input, element);
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                V_VT(&v) = VT_ARRAY | element;
                V_ARRAY(&v) = array;
                return;
            case 1:
                store.arrays[store.used_arrays] = array;
                break;
            default:
                // Only the element type of this array is wanted, to describe the reference to a
                // NULL array.
                SafeArrayDestroy(array);
                store.arrays[store.used_arrays] = nullptr;
        }
        V_VT(&v) = VT_BYREF | VT_ARRAY | element;
        // The slot counts as used in both cases, so a later array cannot overwrite the NULL this
        // reference points to.
        V_UNION(&v, pparray) = &store.arrays[store.used_arrays++];
        return;
    }
    const bool by_reference = shape >= 5 && shape != 9;
    if (!by_reference) {
        V_VT(&v) = base;
        switch (base) {
            case VT_BSTR:
                // A NULL BSTR is a legal empty string, so the callee must accept it like any other
                // text.
                V_BSTR(&v) = input.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : RandomText(input);
                return;
            case VT_DISPATCH:
            case VT_UNKNOWN:
                // VT_UNKNOWN uses the same pointer field of the union, and an IDispatch is also an
                // IUnknown. The VARIANT takes over the reference.
                V_DISPATCH(&v) = RandomObject(input, pool);
                return;
            case VT_DECIMAL: {
                DECIMAL d{};
                // Any byte is drawn, although a DECIMAL allows scales only up to 28, so the callee
                // meets invalid ones too.
                d.scale = input.ConsumeIntegral<BYTE>();
                d.sign = input.ConsumeBool() ? DECIMAL_NEG : 0;
                d.Hi32 = input.ConsumeIntegral<ULONG>();
                d.Lo64 = input.ConsumeIntegral<ULONGLONG>();
                V_DECIMAL(&v) = d;
                // A DECIMAL covers the whole VARIANT and its first word lies on the type field, so
                // the type has to be set after the value is stored.
                V_VT(&v) = VT_DECIMAL;
                return;
            }
            case VT_RECORD:
                V_VT(&v) = VT_EMPTY;  // a record needs a record type; none is offered
                return;
            default:
                // The payload below is 64 random bits. With one of these types, VariantClear or
                // the callee would take them for a pointer and follow it. VT_BYREF | VT_I4, for
                // example, is therefore turned into VT_ERROR.
                if ((base & VT_TYPEMASK) == VT_BSTR || (base & VT_TYPEMASK) == VT_DISPATCH ||
                    (base & VT_TYPEMASK) == VT_UNKNOWN || (base & VT_TYPEMASK) == VT_VARIANT ||
                    (base & (VT_ARRAY | VT_BYREF)) != 0 || (base & VT_TYPEMASK) == VT_RECORD ||
                    (base & VT_TYPEMASK) == VT_DECIMAL) {
                    V_VT(&v) = VT_ERROR;  // arbitrary type words never own a pointer here
                }
                V_I8(&v) = input.ConsumeIntegral<LONGLONG>();
                if (base == VT_R8 || base == VT_DATE) {
                    // Random bits seldom form these cases: halves, where rounding to a whole
                    // number has to break a tie, values half a step outside the 32-bit range, and
                    // values that no integer type can hold.
                    const double specials[] = {0.5,
                                               1.5,
                                               2.5,
                                               -0.5,
                                               2147483647.5,
                                               -2147483648.5,
                                               1e300,
                                               -1e300,
                                               __builtin_nan(""),
                                               __builtin_inf()};
                    if (input.ConsumeBool())
                        V_R8(&v) = specials[input.ConsumeIntegralInRange<std::size_t>(0, 9)];
                }
                return;
        }
    }
    // By reference: a pointer into store, or NULL.
    V_VT(&v) = VT_BYREF | base;
    if (input.ConsumeIntegralInRange(0, 6) == 0) return;  // V_BYREF stays NULL
    // Each case takes the next free slot of its kind. When there is none left it breaks out of the
    // switch, and the argument becomes VT_EMPTY instead of a reference without storage.
    switch (base) {
        case VT_BSTR:
            if (store.used_texts == store.texts.size()) break;
            store.texts[store.used_texts] = RandomText(input);
            V_BSTRREF(&v) = &store.texts[store.used_texts++];
            return;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (store.used_objects == store.objects.size()) break;
            store.objects[store.used_objects] = RandomObject(input, pool);
            V_UNION(&v, ppdispVal) = &store.objects[store.used_objects++];
            return;
        case VT_DECIMAL:
            if (store.used_decimals == store.decimals.size()) break;
            store.decimals[store.used_decimals].scale = input.ConsumeIntegral<BYTE>();
            store.decimals[store.used_decimals].Lo64 = input.ConsumeIntegral<ULONGLONG>();
            V_UNION(&v, pdecVal) = &store.decimals[store.used_decimals++];
            return;
        default:
            if (store.used_scalars == store.scalars.size()) break;
            // All eight bytes are filled whatever the type, so a callee that reads a shorter one
            // through the reference finds random data as well.
            store.scalars[store.used_scalars] = input.ConsumeIntegral<std::uint64_t>();
            V_BYREF(&v) = &store.scalars[store.used_scalars++];
            return;
    }
    V_VT(&v) = VT_EMPTY;
}

// Next, Skip, Reset and Clone in a random order; a member fetched joins
// the pool.
void FuzzWalk(FuzzedDataProvider& input, IEnumVARIANT* walk, std::vector<PooledObject>& pool) {
    // The list holds its own reference to walk, so the loop at the end can release it like the
    // clones. The caller keeps its reference and releases it itself.
    std::vector<IEnumVARIANT*> walks = {walk};
    walk->AddRef();
    const int steps = input.ConsumeIntegralInRange(0, 8);
    for (int step = 0; step < steps; ++step) {
        // Any walk on the list may move next, so an enumerator and its clones advance in turn and
        // disturb each other if they share a position.
        IEnumVARIANT* current =
            walks[input.ConsumeIntegralInRange<std::size_t>(0, walks.size() - 1)];
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                std::array<VARIANT, 4> items{};
                const auto wanted = input.ConsumeIntegralInRange<ULONG>(0, 4);
                // Larger than any count that can be asked for, so a Next that leaves the count
                // unwritten fails the check of fetched against wanted.
                ULONG fetched = 99;
                // IEnumVARIANT allows a NULL count only when a single item is asked for, so the
                // pointer is left out just in that case.
                const bool count_it = wanted != 1 || input.ConsumeBool();
                const HRESULT hr =
                    current->Next(wanted, items.data(), count_it ? &fetched : nullptr);
                FUZZ_CHECK(hr == S_OK || hr == S_FALSE, "Next returned " + std::to_string(hr));
                // Without a count, the item itself tells whether one was fetched.
                if (!count_it) fetched = V_VT(&items[0]) == VT_EMPTY ? 0 : 1;
                // S_OK means that all the items wanted were fetched: 4 wanted with 3 left must
                // give S_FALSE and 3, and 0 wanted must give S_OK.
                FUZZ_CHECK(
                    fetched <= wanted && (hr == S_OK) == (fetched == wanted),
                    "Next fetched " + std::to_string(fetched) + " of " + std::to_string(wanted));
                for (ULONG i = 0; i < wanted; ++i) {
                    // Slots past the fetched count must still be empty, so that a caller may clear
                    // the whole array.
                    FUZZ_CHECK(V_VT(&items[i]) == (i < fetched ? VT_DISPATCH : VT_EMPTY),
                               "item type " + std::to_string(V_VT(&items[i])));
                    if (i < fetched && pool.size() < kPoolLimit) {
                        IDispatch* object = V_DISPATCH(&items[i]);
                        FUZZ_CHECK(object != nullptr, "a NULL member");
                        // The pool needs a reference of its own, as the VariantClear below drops
                        // the one the item holds.
                        object->AddRef();
                        pool.push_back({object, ClassOf(object)});
                    }
                    VariantClear(&items[i]);
                }
                break;
            }
            case 1: {
                const HRESULT hr = current->Skip(input.ConsumeIntegral<ULONG>() % 5);
                FUZZ_CHECK(hr == S_OK || hr == S_FALSE, "Skip returned " + std::to_string(hr));
                break;
            }
            case 2:
                FUZZ_CHECK(current->Reset() == S_OK, "Reset failed");
                break;
            default: {
                IEnumVARIANT* copy = nullptr;
                FUZZ_CHECK(current->Clone(&copy) == S_OK && copy != nullptr, "Clone failed");
                // The reference that Clone returned passes to the list.
                walks.push_back(copy);
            }
        }
    }
    for (IEnumVARIANT* w : walks) w->Release();
}

// The caller owns the BSTR; in LLVMFuzzerTestOneInput it goes into a VARIANT, whose VariantClear
// frees it.
BSTR NewText(const std::string& utf8) {
    auto text = larkspan::platform::Utf8ToOle(utf8);
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Calls one member and checks what comes back; a returned object joins the pool.
void FuzzInvoke(FuzzedDataProvider& input, std::vector<PooledObject>& pool) {
    // A copy, not a reference: a push_back further down, or in FuzzWalk, may move the pool's
    // elements while target is still in use.
    const PooledObject target = pool[input.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)];
    const Interface& iface = larkspan::automation::Class(target.id).iface;

    DISPID dispid = input.ConsumeIntegral<DISPID>();
    // About nine calls in ten use a DISPID the class declares. Purely random ones would nearly
    // always end at DISP_E_MEMBERNOTFOUND.
    if (input.ConsumeIntegralInRange(0, 9) != 0 && !iface.members.empty())
        dispid =
            iface.members[input.ConsumeIntegralInRange<std::size_t>(0, iface.members.size() - 1)]
                .dispid;
    const WORD flag_choices[] = {DISPATCH_METHOD,
                                 DISPATCH_PROPERTYGET,
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                 DISPATCH_PROPERTYPUT,
                                 DISPATCH_PROPERTYPUTREF,
                                 DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF};
    WORD flags = flag_choices[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
    // About one call in ten gets arbitrary flag bits, including combinations that no caller would
    // normally send.
    if (input.ConsumeIntegralInRange(0, 9) == 0) flags = input.ConsumeIntegral<WORD>();

    const UINT count = input.ConsumeIntegralInRange<UINT>(0, 3);
    ArgumentStore store;
    std::array<VARIANT, 3> args{};
    for (UINT i = 0; i < count; ++i) RandomVariant(input, pool, store, args[i]);
    // A plain copy of the bytes for the comparison after the call. It owns nothing and must not be
    // cleared, or the texts and objects in args would be freed twice.
    std::array<VARIANT, 3> args_before = args;
    std::array<DISPID, 3> named{};
    // Never more than count, because named arguments are part of the arguments: they take the
    // first places of the array.
    const UINT named_count = input.ConsumeIntegralInRange<UINT>(0, count);
    for (UINT i = 0; i < named_count; ++i) {
        // The value of an assignment, the parameter by its position, or anything.
        const DISPID choices[] = {DISPID_PROPERTYPUT, 0, input.ConsumeIntegral<DISPID>()};
        named[i] = choices[input.ConsumeIntegralInRange<std::size_t>(0, 2)];
    }
    DISPPARAMS params{count > 0 ? args.data() : nullptr, named_count > 0 ? named.data() : nullptr,
                      count, named_count};

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception;
    std::memset(&exception, 0, sizeof exception);
    // No valid argument index, so a call that reports a bad argument without saying which one
    // fails the check below.
    UINT arg_error = 0xFFFFFFFFu;
    // Each of the three output pointers is NULL in about one call in ten, which Invoke must
    // accept.
    const bool want_result = input.ConsumeIntegralInRange(0, 9) != 0;
    const bool want_exception = input.ConsumeIntegralInRange(0, 9) != 0;
    const bool want_arg_error = input.ConsumeIntegralInRange(0, 9) != 0;
    // Invoke reserves this parameter and expects IID_NULL, so about one call in twenty passes
    // something else.
    const IID& riid = input.ConsumeIntegralInRange(0, 19) == 0 ? IID_IDispatch : IID_NULL;

    const HRESULT hr = target.object->Invoke(
        dispid, riid, 0x0409, flags, &params, want_result ? &result : nullptr,
        want_exception ? &exception : nullptr, want_arg_error ? &arg_error : nullptr);

    FUZZ_CHECK(IsDispatchStatus(hr), "Invoke returned " + std::to_string(hr));
    // Compares the type and the payload or pointer of each VARIANT, byte by byte. What lies behind
    // a pointer is not compared.
    for (UINT i = 0; i < count; ++i)
        FUZZ_CHECK(std::memcmp(&args[i], &args_before[i], sizeof(VARIANT)) == 0,
                   "argument " + std::to_string(i) + " changed by the call");
    // Looked up with the same DISPID and flags the call received; the checks below measure the
    // answer against this member's declaration.
    const Member* member = FindDispatchedMember(iface, dispid, flags);
    if (hr == DISP_E_EXCEPTION && want_exception) CheckException(exception, member);
    // With no arguments every index is out of range, so neither of these two statuses may come
    // back from a call that passed none.
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && want_arg_error)
        FUZZ_CHECK(arg_error < count, "puArgErr " + std::to_string(arg_error));
    if (hr != S_OK && want_result) FUZZ_CHECK(V_VT(&result) == VT_EMPTY, "a result on failure");
    if (hr == S_OK && want_result) {
        FUZZ_CHECK(member != nullptr, "S_OK without a member");
        // An assignment succeeds without a value, so its result must stay empty whatever type the
        // property has.
        const bool is_put =
            member->kind == MemberKind::kPropertyPut || member->kind == MemberKind::kPropertyPutRef;
        // Arguments to a get without parameters went to its object's default member.
        const Member* answered = member;
        // The get is done first and the arguments then go to the object it returned. The property
        // must therefore be declared as an object, and the type to expect is that of the default
        // member of the object's class.
        if (member->kind == MemberKind::kPropertyGet && member->parameter == nullptr && count > 0) {
            FUZZ_CHECK(member->result.type == ValueType::kObject, "S_OK from a chained non-object");
            answered =
                FindDispatchedMember(larkspan::automation::Class(member->result.object).iface,
                                     DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
            FUZZ_CHECK(answered != nullptr, "S_OK without a default member");
        }
        FUZZ_CHECK(V_VT(&result) == (is_put ? VT_EMPTY : ExpectedResultType(*answered)),
                   std::string(answered->name) + " result type " + std::to_string(V_VT(&result)));
        if (V_VT(&result) == (VT_ARRAY | VT_BSTR)) CheckStringArray(V_ARRAY(&result));
        if (V_VT(&result) == VT_DISPATCH && V_DISPATCH(&result) != nullptr &&
            pool.size() < kPoolLimit) {
            IDispatch* object = V_DISPATCH(&result);
            // The result's own reference is dropped by the VariantClear at the end, so the pool
            // takes another.
            object->AddRef();
            pool.push_back({object, ClassOf(object)});
        }
        if (V_VT(&result) == VT_UNKNOWN) {
            FUZZ_CHECK(V_UNKNOWN(&result) != nullptr, "a NULL enumerator");
            IEnumVARIANT* walk = nullptr;
            // Gives a second reference, released after the walk. The one in the result keeps the
            // enumerator alive until VariantClear.
            FUZZ_CHECK(V_UNKNOWN(&result)->QueryInterface(IID_IEnumVARIANT,
                                                          reinterpret_cast<void**>(&walk)) == S_OK,
                       "an enumerator without IEnumVARIANT");
            FuzzWalk(input, walk, pool);
            walk->Release();
        }
    }
    // The caller of Invoke owns these strings. The record was zeroed before the call, so they are
    // NULL when no exception was filled in, and SysFreeString accepts that.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    VariantClear(&result);
    // Frees what the arguments own by value. Those passed by reference lead into store, whose
    // destructor runs after this.
    for (UINT i = 0; i < count; ++i) VariantClear(&args[i]);
}

// Names looked up without regard to case; a name of no member is unknown.
void FuzzNames(FuzzedDataProvider& input, const std::vector<PooledObject>& pool) {
    const PooledObject target = pool[input.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)];
    const Interface& iface = larkspan::automation::Class(target.id).iface;
    std::u16string name;
    const Member* chosen = nullptr;
    if (input.ConsumeBool() && !iface.members.empty()) {
        chosen =
            &iface.members[input.ConsumeIntegralInRange<std::size_t>(0, iface.members.size() - 1)];
        for (char c : chosen->name) {
            char16_t u = static_cast<char16_t>(c);
            // Each letter may change its case. Both tests look at the original c and not at u, so
            // a letter turned to upper case here is not turned back by the next line.
            if (input.ConsumeBool() && c >= 'a' && c <= 'z') u = static_cast<char16_t>(c - 32);
            if (input.ConsumeBool() && c >= 'A' && c <= 'Z') u = static_cast<char16_t>(c + 32);
            name.push_back(u);
        }
        // Not every member in the table can be reached by name. For one that cannot, only the
        // general checks on the status and the DISPID apply.
        if (!larkspan::automation::IsDispatched(*chosen)) chosen = nullptr;
    } else {
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 24);
        for (std::size_t i = 0; i < length; ++i) name.push_back(input.ConsumeIntegral<char16_t>());
    }
    BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    LPOLESTR names[1] = {text};
    // Neither DISPID_UNKNOWN nor a likely DISPID, so a failing lookup that does not write its
    // output is noticed.
    DISPID dispid = 12345;
    const HRESULT hr = target.object->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &dispid);
    FUZZ_CHECK(hr == S_OK || hr == DISP_E_UNKNOWNNAME,
               "GetIDsOfNames returned " + std::to_string(hr));
    if (hr == DISP_E_UNKNOWNNAME) FUZZ_CHECK(dispid == DISPID_UNKNOWN, "an unknown name's DISPID");
    // The name is passed as a string that ends at a NUL, so one with a NUL inside would be looked
    // up only in part. A random name is not expected to be unknown, since it may happen to match a
    // member.
    if (chosen != nullptr && name.find(u'\0') == std::u16string::npos)
        FUZZ_CHECK(hr == S_OK && dispid == chosen->dispid, "the member's own name");
    SysFreeString(text);
}

// Compares the name exactly, case included, unlike the lookup through GetIDsOfNames. It is used
// during setup only, where a name that is not found ends the run.
DISPID DispidOf(ClassId id, std::string_view name) {
    for (const Member& m : larkspan::automation::Class(id).iface.members)
        if (m.name == name) return m.dispid;
    larkspan::fuzz::Fail(__FILE__, __LINE__, "no member " + std::string(name));
}

}  // namespace

namespace {

// A private copy of the ordinary fixture project, so that nothing done to
// the source tree while the target runs can change its answers.
std::string& ProjectCopy() {
    static std::string path;
    return path;
}

void RemoveProjectCopy() {
    std::error_code ignored;
    // The stored path ends in /normal/Normal.vbp, so going up twice gives the folder this process
    // created, and the whole of it is removed.
    std::filesystem::remove_all(std::filesystem::path(ProjectCopy()).parent_path().parent_path(),
                                ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::unsetenv("DISPLAY");  // About must fail at once, never open a window
    // The process number keeps fuzzers that run side by side from sharing, and at exit deleting,
    // each other's copy.
    const std::string folder = "/dev/shm/larkspan-invoke-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder + "/normal");
    std::filesystem::copy(LARKSPAN_FIXTURES "/normal", folder + "/normal",
                          std::filesystem::copy_options::recursive);
    ProjectCopy() = folder + "/normal/Normal.vbp";
    // Registered after the first call of ProjectCopy. Handlers and static destructors run in
    // reverse order at exit, so the path still exists when RemoveProjectCopy reads it.
    std::atexit(RemoveProjectCopy);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Declared outside the inner block, so it is destroyed after the pool's objects have been
    // released.
    larkspan::fuzz::DescriptorGuard descriptors;
    // The count before this input is the baseline, so the check at the end compares two counts and
    // does not assume that it starts from zero.
    const LONG alive_before = larkspan::automation::LiveObjectCount();
    {
        std::vector<PooledObject> pool;
        for (std::size_t i = 0; i < larkspan::automation::kClassCount; ++i) {
            const auto id = static_cast<ClassId>(i);
            void* object = nullptr;
            // A class that cannot be created directly is left out here; its objects can still join
            // when a call returns one.
            if (larkspan::automation::CreateObject(id, IID_IDispatch, &object) == S_OK)
                pool.push_back({static_cast<IDispatch*>(object), id});
            if (id == ClassId::kProjectBasics) {
                // The ordinary fixture project, so the collections made next
                // and the members they hand out have files to read.
                FUZZ_CHECK(object != nullptr, "no ProjectBasics");
                VARIANT path;
                VariantInit(&path);
                V_VT(&path) = VT_BSTR;
                V_BSTR(&path) = NewText(ProjectCopy());
                // In an assignment the new value is passed as a named argument with this DISPID,
                // so the single argument is also the single named one.
                DISPID put = DISPID_PROPERTYPUT;
                DISPPARAMS params{&path, &put, 1, 1};
                EXCEPINFO exception{};
                const HRESULT hr = static_cast<IDispatch*>(object)->Invoke(
                    DispidOf(id, "ProjectPath"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params,
                    nullptr, &exception, nullptr);
                FUZZ_CHECK(hr == S_OK, "assigning the fixture project: " + std::to_string(hr) +
                                           " scode " + std::to_string(exception.scode) + " " +
                                           Text(exception.bstrDescription));
                VariantClear(&path);
                SysFreeString(exception.bstrSource);
                SysFreeString(exception.bstrDescription);
                SysFreeString(exception.bstrHelpFile);
            }
        }
        const int calls = input.ConsumeIntegralInRange(1, 8);
        // Stops once the input is used up, as every further draw would return the same default and
        // repeat one call.
        for (int i = 0; i < calls && input.remaining_bytes() > 0; ++i) {
            if (input.ConsumeIntegralInRange(0, 5) == 0)
                FuzzNames(input, pool);
            else
                FuzzInvoke(input, pool);
        }
        // Gives back the one reference each entry owns. The references taken during the calls are
        // already gone, so any object still alive at the count below has leaked.
        for (const PooledObject& pooled : pool) pooled.object->Release();
    }
    const LONG alive_after = larkspan::automation::LiveObjectCount();
    FUZZ_CHECK(alive_after == alive_before, "objects alive " + std::to_string(alive_before) +
                                                " -> " + std::to_string(alive_after));
    return 0;
}

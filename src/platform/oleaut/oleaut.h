// The automation ABI: the types, interfaces and runtime functions that an
// in-process automation server and its clients share.
//
// On Windows these are the system's own (its SDK headers and oleaut32). On
// Linux this header declares them for the platform's C calling convention
// (SysV x86-64) in the layouts a 64-bit Windows compiler gives them, and the
// runtime library liblarkspan-oleaut.so.1 implements the functions:
//
//   OLECHAR   a UTF-16 code unit (char16_t)
//   BSTR      points at the first OLECHAR; a 32-bit byte length before it,
//             a 16-bit NUL after the last character; NULL is the empty text
//   VARIANT   24 bytes: vt, three reserved words, an 8-byte aligned union
//   SAFEARRAY descriptor of 32 bytes followed by the data
//   interfaces a pointer to a table of function pointers in declaration
//             order (IUnknown first)
//
// Interfaces are declared as C++ classes with pure virtual functions and no
// virtual destructor, which gives exactly that table.
#pragma once

#include <cstddef>
#include <cstdint>

// An HRESULT from its 32 bits, written as the usual hexadecimal value.
inline constexpr std::int32_t HresultOf(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}

#ifdef _WIN32

#include <ocidl.h>
#include <oleauto.h>
#include <windows.h>

#else

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- Scalar types ----------------------------------------------------------

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using BYTE = std::uint8_t;
using CHAR = char;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using DATE = double;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using BOOL = std::int32_t;

// True has all 16 bits set, so a test against 1 fails; compare with VARIANT_FALSE instead.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

#define STDMETHODCALLTYPE
#define STDAPICALLTYPE

// ---- GUID --------------------------------------------------------------------

struct GUID {
    // The fields take 4 + 2 + 2 + 8 = 16 bytes with no padding, which is what lets operator==
    // compare raw memory.
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Compares by value, so identifiers match even when each library carries its own copy of the
// constant.
inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}

inline constexpr GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// ---- Status codes ------------------------------------------------------------

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr HRESULT S_OK = 0;
// A success code with a negative or empty answer: GetErrorInfo returns it when the thread has no
// error object.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HresultOf(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HresultOf(0x80004002);
inline constexpr HRESULT E_POINTER = HresultOf(0x80004003);
inline constexpr HRESULT E_FAIL = HresultOf(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HresultOf(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HresultOf(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = HresultOf(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HresultOf(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HresultOf(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HresultOf(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = HresultOf(0x80040150);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HresultOf(0x80040154);
inline constexpr HRESULT SELFREG_E_CLASS = HresultOf(0x80040201);
inline constexpr HRESULT CO_E_CLASSSTRING = HresultOf(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = HresultOf(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = HresultOf(0x800401F9);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HresultOf(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HresultOf(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HresultOf(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HresultOf(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HresultOf(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HresultOf(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = HresultOf(0x80020008);
// The member itself failed; the details travel in the EXCEPINFO passed to Invoke.
inline constexpr HRESULT DISP_E_EXCEPTION = HresultOf(0x80020009);
inline constexpr HRESULT DISP_E_BADINDEX = HresultOf(0x8002000B);
// SafeArrayDestroy returns this while cLocks is not 0 and leaves the array whole.
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = HresultOf(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HresultOf(0x8002000E);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = HresultOf(0x80020011);

// The id that GetIDsOfNames stores for a name it does not know.
inline constexpr DISPID DISPID_UNKNOWN = -1;
// The default member, the one used when an expression names the object alone.
inline constexpr DISPID DISPID_VALUE = 0;
// Names the new value in a property put: the argument that carries it is passed as a named
// argument with this id.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
// The member that returns a collection's enumerator, which For Each asks for.
inline constexpr DISPID DISPID_NEWENUM = -4;

// These are bits, not an enumeration: a caller that cannot tell a method from a property read may
// pass 1 | 2 = 3, so test with & rather than ==.
inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// ---- VARIANT -------------------------------------------------------------------

enum VARENUM : VARTYPE {
    // Zero on purpose: zero-filled memory is a valid empty variant, which VariantInit and the
    // zeroed blocks of SafeArrayCreateVector depend on.
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    // The variant owns the string, and VariantClear frees it.
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    // Meaningful as an element type or together with VT_BYREF; VariantClear refuses it when it
    // stands alone.
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    // Has accessor storage in brecVal, but VariantClear answers DISP_E_BADVARTYPE for it and
    // leaves the variant unchanged.
    VT_RECORD = 36,
    // A flag added to an element type: an array of strings is 0x2000 | 8 = 0x2008, and the payload
    // is then parray.
    VT_ARRAY = 0x2000,
    // The payload is a pointer to storage that someone else owns, so VariantClear drops it without
    // freeing anything.
    VT_BYREF = 0x4000,
    // Strips the flags: 0x2008 & 0x0FFF gives 8, VT_BSTR.
    VT_TYPEMASK = 0x0FFF,
};

// A fixed-point amount held as an integer scaled by 10,000, so 1.5 is stored as 15000 in int64.
union CY {
    struct {
        // The low half comes first, which matches int64 on a little-endian machine such as x86-64.
        ULONG Lo;
        LONG Hi;
    } parts;
    LONGLONG int64;
};

// 96-bit unsigned integer scaled by a power of ten, with a sign byte
// (0x80 negative); it overlays a whole VARIANT, its first word being vt.
struct DECIMAL {
    // Shares its two bytes with the variant's vt, so storing a whole DECIMAL overwrites the type
    // tag.
    USHORT wReserved;
    // The number of decimal places: a 96-bit value of 12345 with scale 2 is 123.45.
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};
inline constexpr BYTE DECIMAL_NEG = 0x80;

struct IUnknown;
struct IDispatch;
struct IRecordInfo;
struct SAFEARRAY;

struct VARIANT {
    // Two views of the same bytes: a tagged value in n2, or a DECIMAL that also covers the tag and
    // the reserved words.
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            // Only the member that matches vt may be read. The members differ in width, so storing
            // a narrow one leaves the remaining bytes as they were.
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                void* byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                // The widest payload: two pointers take 16 bytes, which with the 8 bytes of tag
                // and reserved words makes the 24 bytes asserted below.
                struct {
                    void* pvRecord;
                    IRecordInfo* pRecInfo;
                } brecVal;
            } n3;
        } n2;
        DECIMAL decVal;
    } n1;
};
using VARIANTARG = VARIANT;
// Variants cross library boundaries and sit side by side in argument arrays, so a different size
// would misplace every item after the first.
static_assert(sizeof(VARIANT) == 24 && alignof(VARIANT) == 8);
static_assert(offsetof(VARIANT, n1.n2.n3) == 8);

// The standard accessors (the same macros exist on Windows).
#define V_VT(X) ((X)->n1.n2.vt)
// Picks a payload member without looking at vt; the caller must have checked or set the tag.
#define V_UNION(X, Y) ((X)->n1.n2.n3.Y)
// Gives the masked bits, 0x4000 or 0, not 1 or 0, so use it as a condition and do not compare it
// with 1.
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_I1(X) V_UNION(X, cVal)
#define V_UI1(X) V_UNION(X, bVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_UI8(X) V_UNION(X, ullVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_BSTR(X) V_UNION(X, bstrVal)
// For VT_BYREF | VT_BSTR: points at the caller's own BSTR variable, so replacing the string means
// freeing the old one there.
#define V_BSTRREF(X) V_UNION(X, pbstrVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
// Also reads a VT_DISPATCH value, as VariantClear does: both pointers share the same bytes and
// IDispatch begins with the IUnknown entries.
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_ARRAY(X) V_UNION(X, parray)
#define V_BYREF(X) V_UNION(X, byref)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
// Covers the tag as well, so set V_VT to VT_DECIMAL after storing through this, not before.
#define V_DECIMAL(X) ((X)->n1.decVal)

// ---- SAFEARRAY, DISPPARAMS, EXCEPINFO -----------------------------------------

struct SAFEARRAYBOUND {
    // The last valid index is lLbound + cElements - 1: lower bound 1 with 3 elements runs from 1
    // to 3, and an empty dimension ends one below its lower bound.
    ULONG cElements;
    LONG lLbound;
};

// The four leading fields take 12 bytes, and 4 bytes of padding bring pvData to offset 16. One
// bound of 8 bytes after it completes the 32.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    // Declared with one entry, but an array of more dimensions continues past it; cDims gives the
    // real number.
    SAFEARRAYBOUND rgsabound[1];
};
static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16);

// The element type is stored in the 4 bytes just before the descriptor.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
// This flag and the next three tell SafeArrayDestroy how to release each element; without one of
// them elements are plain bytes.
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
// Descriptor and data share one allocation. SafeArrayDestroy insists on this flag because it frees
// the block as a whole.
inline constexpr USHORT FADF_CREATEVECTOR = 0x2000;

struct DISPPARAMS {
    // Arguments are stored last first: for a call with (a, b), rgvarg[0] is b and rgvarg[1] is a.
    VARIANTARG* rgvarg;
    // Holds cNamedArgs ids, which belong to the first entries of rgvarg; the positional arguments
    // follow them.
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};
static_assert(sizeof(DISPPARAMS) == 24);

struct EXCEPINFO {
    // An error is given either here or in scode, with the other left at 0.
    WORD wCode;
    WORD wReserved;
    // The three strings pass to the caller of Invoke, which frees them.
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    // When not null, the caller runs this before reading the strings, so that a server can put off
    // building them.
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
// Padding after wReserved and after dwHelpContext aligns the pointers: strings at 8, 16 and 24,
// help context at 32, pvReserved at 40, the callback at 48 and scode at 56.
static_assert(sizeof(EXCEPINFO) == 64 && offsetof(EXCEPINFO, scode) == 56);

// ---- Interfaces ----------------------------------------------------------------

struct ITypeInfo;  // no type information is served on this platform

// These fill table entries 0 to 2 of every interface below. The order is the binary contract:
// adding, moving or overloading a virtual function shifts the entries that built clients call.
// With no virtual destructor, objects must be ended through Release, never by deleting an
// interface pointer.
struct IUnknown {
    // On success the caller owns one reference to the pointer it receives and must Release it.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

// Adds entries 3 to 6, so Invoke is entry 6.
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    // Turns names into the ids that Invoke takes; the first name is the member, and further ones
    // are its parameters.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                    LCID lcid, DISPID* dispids) = 0;
    // On DISP_E_EXCEPTION the reason is in exception; for a bad argument arg_error receives its
    // index in rgvarg, which counts from the last argument.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                             DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO* exception, UINT* arg_error) = 0;
};

struct IClassFactory : IUnknown {
    // A non-null outer asks for aggregation; a class that does not support it answers
    // CLASS_E_NOAGGREGATION.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                                     void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

// A walk over a collection's items (For Each).
struct IEnumVARIANT : IUnknown {
    // Returns S_OK only when all count items were delivered and S_FALSE when fewer were; the
    // caller clears the variants it receives.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) = 0;
};

struct ISupportErrorInfo : IUnknown {
    // Lets a client ask whether the thread's error object really describes a failure from this
    // interface before it trusts GetErrorInfo.
    virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

struct IErrorInfo : IUnknown {
    // Identifies the interface that defined the error, not the error object.
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) = 0;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) = 0;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumVARIANT = {
    0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// ---- Runtime functions (liblarkspan-oleaut.so.1) --------------------------------

extern "C" {
BSTR SysAllocString(const OLECHAR* text);
// The length counts OLECHARs, not bytes, and the text may contain NULs; a null text gives zeroed
// characters to fill in.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Reads the stored length, so it also works past embedded NULs; the pointer must be a real BSTR,
// not a plain OLECHAR string.
UINT SysStringLen(BSTR text);

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* lower_bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* upper_bound);
// Hands out a copy: the caller frees a returned string and releases a returned interface pointer.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element);

// For memory with unknown contents. It releases nothing, so a variant that holds a value needs
// VariantClear.
void VariantInit(VARIANT* variant);
HRESULT VariantClear(VARIANT* variant);

// Adds its own reference, so the caller still has to release the one it holds.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
// To report an error, fill the new object, ask it for IErrorInfo, pass that to SetErrorInfo, then
// release both pointers.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);
}

#endif  // _WIN32

// ---- Helpers shared by both platforms ------------------------------------------

namespace larkspan::platform {

// Entry `slot` of the function table of an interface pointer: the table is
// the object's first word (the layout every interface has on this ABI).
using InterfaceEntry = void (*)();
// The first dereference reads the table address from the object, the second picks the entry; slot
// 0 is QueryInterface and slot 6 of an IDispatch is Invoke. The slot must exist in that interface,
// and the result must be cast to the entry's real signature, with the object as first argument,
// before it is called.
inline InterfaceEntry VtableEntry(void* interface_pointer, std::size_t slot) {
    return (*static_cast<InterfaceEntry**>(interface_pointer))[slot];
}

}  // namespace larkspan::platform

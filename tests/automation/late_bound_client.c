/* A late-bound client in C: every call goes through IDispatch. */
#include "late_bound_client.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- The automation layouts, as a C client declares them ------------------ */

typedef uint16_t OLECHAR;
/* Points at the first 16-bit unit of the text; SysStringLen gives its length. Memory comes from
   SysAllocStringLen and goes back through SysFreeString or a VariantClear of the VARIANT that owns
   it, never through free(). */
typedef OLECHAR* BSTR;
typedef int32_t HRESULT;
/* A LONG is 32 bits here whatever the width of C's own long, which is 64 bits on LP64 platforms.
   Using long in its place would shift the fields of every structure below that holds one. */
typedef int32_t LONG;
typedef int32_t DISPID;
typedef int32_t SCODE;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t LCID;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint16_t VARTYPE;
typedef int16_t SHORT;
/* True is -1 (all bits set) and false is 0, so a true used as a number counts as -1;
   lb_failure_records relies on that in its "True is -1" index. */
typedef int16_t VARIANT_BOOL;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

/* The number is the unsigned integer made of Hi32 and Lo64, divided by ten to the power of scale,
   with its sign held apart. Lo64 = 151 with scale = 2 is 1.51. The first two bytes, wReserved, lie
   over the vt of a VARIANT once the two share storage. */
typedef struct DECIMAL {
    USHORT wReserved;
    uint8_t scale;
    uint8_t sign;
    ULONG Hi32;
    uint64_t Lo64;
} DECIMAL;

typedef struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND;

/* Only the first bound is declared: an array of cDims dimensions has that many bounds stored one
   after another from rgsabound. This client leaves the fields alone and goes through the SafeArray
   functions. */
typedef struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;

/* An eight-byte header (vt and three reserved words) followed by sixteen bytes of value, the
   widest member being the two pointers of brecVal. vt says which union member is valid; reading
   another one gives meaningless bits. A DECIMAL covers the whole structure instead, its wReserved
   falling on vt, so its fields are set one by one and vt is set as for other types. */
typedef struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                int64_t llVal;
                uint64_t ullVal;
                LONG lVal;
                ULONG ulVal;
                uint8_t bVal;
                SHORT iVal;
                float fltVal;
                double dblVal;
                VARIANT_BOOL boolVal;
                int64_t cyVal;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                LONG* plVal;
                BSTR* pbstrVal;
                struct VARIANT* pvarVal;
                void* byref;
                struct {
                    void* pvRecord;
                    void* pRecInfo;
                } brecVal;
            };
        };
        DECIMAL decVal;
    };
} VARIANT;
/* The server reads these structures by offset, so a layout that drifts has to stop the build
   rather than corrupt a call. 24 is the 8-byte header plus two 8-byte pointers, which also ties
   the file to 64-bit targets. */
_Static_assert(sizeof(VARIANT) == 24, "VARIANT is 24 bytes");

/* rgvarg holds the arguments last to first, with the named ones at the front: rgdispidNamedArgs[i]
   names rgvarg[i] for i below cNamedArgs. An argument index reported by the server counts in this
   order too. */
typedef struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

/* Filled by the server when Invoke answers DISP_E_EXCEPTION. The three strings then belong to the
   caller, which is why done() frees them. */
typedef struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
    SCODE scode;
} EXCEPINFO;
/* With 8-byte pointers: 2 + 2 bytes and 4 of padding, three strings (32 so far), the help context
   and 4 of padding (40), two pointers (56), then scode and its tail padding, 64 in all. */
_Static_assert(sizeof(EXCEPINFO) == 64, "EXCEPINFO is 64 bytes");

/* Calls go through these tables by slot position, not by name, so the order of the members is the
   binary contract. Inserting, removing or swapping one makes calls land in a different function. */
typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown*, const GUID*, void**);
    ULONG (*AddRef)(IUnknown*);
    ULONG (*Release)(IUnknown*);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

/* The first three slots repeat those of IUnknown in the same order, which is what lets an
   IDispatch pointer be used wherever an IUnknown is wanted. The four dispatch functions follow in
   their fixed order. */
typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch*, const GUID*, void**);
    ULONG (*AddRef)(IDispatch*);
    ULONG (*Release)(IDispatch*);
    HRESULT (*GetTypeInfoCount)(IDispatch*, UINT*);
    HRESULT (*GetTypeInfo)(IDispatch*, UINT, LCID, void**);
    HRESULT (*GetIDsOfNames)(IDispatch*, const GUID*, OLECHAR**, UINT, LCID, DISPID*);
    HRESULT(*Invoke)
    (IDispatch*, DISPID, const GUID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

/* The walk of For Each. */
typedef struct IEnumVARIANT IEnumVARIANT;
/* Again the IUnknown slots first, then the four of the enumerator. Next takes the number of items
   wanted, the array to fill and a place for the number fetched. */
typedef struct IEnumVARIANTVtbl {
    HRESULT (*QueryInterface)(IEnumVARIANT*, const GUID*, void**);
    ULONG (*AddRef)(IEnumVARIANT*);
    ULONG (*Release)(IEnumVARIANT*);
    HRESULT (*Next)(IEnumVARIANT*, ULONG, VARIANT*, ULONG*);
    HRESULT (*Skip)(IEnumVARIANT*, ULONG);
    HRESULT (*Reset)(IEnumVARIANT*);
    HRESULT (*Clone)(IEnumVARIANT*, IEnumVARIANT**);
} IEnumVARIANTVtbl;
struct IEnumVARIANT {
    const IEnumVARIANTVtbl* lpVtbl;
};

/* VT_ARRAY and VT_BYREF are flags combined with an element type: VT_ARRAY | VT_BSTR is an array of
   strings, and VT_BYREF | VT_I4 means the value holds a pointer to a LONG. */
enum {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000
};
/* Single bits, because a caller that cannot tell a method from a property get passes both at once,
   as item() does with DISPATCH_METHOD | DISPATCH_PROPERTYGET. */
enum {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8
};
#define DISPID_PROPERTYPUT (-3)
#define DISPID_UNKNOWN (-1)
/* The codes are written as unsigned hexadecimal but HRESULT is signed, so a failure becomes
   negative: 0x80020003 turns into -2147352573. Without the cast, CHECK_EQ would widen one side to
   a positive number and the other to a negative one and report equal codes as different. */
#define HR(x) ((HRESULT)(x))
#define S_OK HR(0)
#define DISP_E_UNKNOWNINTERFACE HR(0x80020001u)
#define DISP_E_MEMBERNOTFOUND HR(0x80020003u)
#define DISP_E_TYPEMISMATCH HR(0x80020005u)
#define DISP_E_UNKNOWNNAME HR(0x80020006u)
#define DISP_E_NONAMEDARGS HR(0x80020007u)
#define DISP_E_EXCEPTION HR(0x80020009u)
#define DISP_E_BADPARAMCOUNT HR(0x8002000Eu)
#define DISP_E_PARAMNOTFOUND HR(0x80020004u)
#define DISP_E_NOTACOLLECTION HR(0x80020011u)
/* A success code that is not S_OK: the enumerator uses it for "fewer than asked". Checks therefore
   compare with S_OK or S_FALSE exactly instead of testing the sign. */
#define S_FALSE HR(1)
#define E_NOINTERFACE HR(0x80004002u)
#define E_INVALIDARG HR(0x80070057u)
#define DISPID_NEWENUM (-4)
#define CO_E_CLASSSTRING HR(0x800401F3u)
#define REGDB_E_CLASSNOTREG HR(0x80040154u)

/* Invoke and GetIDsOfNames take an interface identifier that must be this null one;
   lb_standard_errors passes another to see it refused. */
static const GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const GUID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const GUID IID_IEnumVARIANT = {
    0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

/* The runtime library. */
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
/* Accepts NULL and does nothing, which lets cleanup code free a string that was not filled in. */
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
/* Copies the element out. For an array of strings the copy is a new BSTR that the caller has to
   free. */
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
void VariantInit(VARIANT* variant);
HRESULT VariantClear(VARIANT* variant);
HRESULT CLSIDFromProgID(const OLECHAR* progid, GUID* clsid);
HRESULT CoCreateInstance(const GUID* clsid, IUnknown* outer, DWORD context, const GUID* riid,
                         void** object);

/* ---- Checks ----------------------------------------------------------------- */

static lb_failure_handler failure_handler;

/* Sets the one handler that all checks report to. While it is NULL, failed checks pass silently,
   so it has to be set before the scenarios run. */
void lb_set_failure_handler(lb_failure_handler handler) {
    failure_handler = handler;
}

/* Reports and returns. A failed check does not itself end the scenario, so the code after one
   still has to guard against NULL objects and results of the wrong type. */
static void fail(const char* file, int line, const char* message) {
    if (failure_handler != NULL) failure_handler(file, line, message);
}

/* Holds a borrowed pointer, not a copy, so the text must stay alive as long as it is the scope.
   Helpers such as check_answers and fill_answers overwrite it and leave it empty; a scenario sets
   it again after calling them. */
static const char* scope = ""; /* what is being checked, for the messages */

/* The condition is evaluated once, so it may contain a call with side effects, and its source text
   becomes the message. The do/while form makes the macro a single statement, usable after an if
   without braces. */
#define CHECK(cond)                                                     \
    do {                                                                \
        if (!(cond)) {                                                  \
            char message[512];                                          \
            snprintf(message, sizeof message, "[%s] %s", scope, #cond); \
            fail(__FILE__, __LINE__, message);                          \
        }                                                               \
    } while (0)

/* Both sides are evaluated once and widened to long long before comparing, so signedness matters:
   a UINT of 0xFFFFFFFF becomes 4294967295 and does not equal -1. The message shows the decimal
   value and the low 32 bits in hexadecimal, the form in which result codes are recognised. */
#define CHECK_EQ(actual, expected)                                                                \
    do {                                                                                          \
        long long a_ = (long long)(actual), e_ = (long long)(expected);                           \
        if (a_ != e_) {                                                                           \
            char message[512];                                                                    \
            snprintf(message, sizeof message, "[%s] %s is %lld (0x%llx), expected %lld (0x%llx)", \
                     scope, #actual, a_, a_ & 0xFFFFFFFFll, e_, e_ & 0xFFFFFFFFll);               \
            fail(__FILE__, __LINE__, message);                                                    \
        }                                                                                         \
    } while (0)

/* ---- Helpers ------------------------------------------------------------------ */

static BSTR bstr(const char* text) {
    /* Each byte becomes one 16-bit unit, so only texts whose bytes equal their code units, such as
       ASCII, come out unchanged. The array needs no terminator because the length is passed along.
       The caller owns the returned string. */
    OLECHAR units[1024];
    size_t length = strlen(text);
    if (length > 1024) length = 1024;
    /* The cast keeps bytes above 127 from being sign-extended into units such as 0xFFE9. */
    for (size_t i = 0; i < length; ++i) units[i] = (unsigned char)text[i];
    return SysAllocStringLen(units, (UINT)length);
}

/* True when the BSTR holds exactly the (ASCII) text; NULL is the empty text. */
static int bstr_is(BSTR value, const char* text) {
    size_t length = strlen(text);
    /* Comparing lengths first keeps the loop inside the string. A NULL value has length 0, so it
       gets past this line only when text is empty, and then the loop reads nothing. */
    if (SysStringLen(value) != length) return 0;
    for (size_t i = 0; i < length; ++i)
        if (value[i] != (unsigned char)text[i]) return 0;
    return 1;
}

static void join(char* out, size_t size, const char* folder, const char* file) {
    snprintf(out, size, "%s/%s", folder, file);
}

/* Goes the way a script's CreateObject does: from the ProgID to the class identifier, then to a
   new object asked for as IDispatch. The result carries one reference that the caller gives back
   with release(). On failure a check has already reported it and the result is NULL. */
static IDispatch* create(const char* progid) {
    GUID clsid;
    BSTR name = bstr(progid);
    HRESULT hr = CLSIDFromProgID(name, &clsid);
    SysFreeString(name);
    CHECK_EQ(hr, S_OK);
    if (hr != S_OK) return NULL;
    IDispatch* object = NULL;
    hr = CoCreateInstance(&clsid, NULL, 1, &IID_IDispatch, (void**)&object);
    CHECK_EQ(hr, S_OK);
    return hr == S_OK ? object : NULL;
}

/* Accepts NULL, so the cleanup at the end of a scenario can name every object it tried to get,
   including those that were not obtained. */
static void release(IDispatch* object) {
    if (object != NULL) object->lpVtbl->Release(object);
}

/* Looks up one member name. The lookup is expected to succeed and a failure is reported here, so
   tests of unknown names call GetIDsOfNames themselves. id starts as DISPID_UNKNOWN so that a
   failed lookup does not look like DISPID 0, the default member. */
static DISPID dispid_of(IDispatch* object, const char* name) {
    BSTR text = bstr(name);
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->lpVtbl->GetIDsOfNames(object, &IID_NULL, &text, 1, 0, &id);
    SysFreeString(text);
    CHECK_EQ(hr, S_OK);
    return id;
}

/* Everything one Invoke gives back. The value and the strings of the error belong to whoever holds
   the structure, so each call needs one done() before the variable is reused or goes away. It is
   returned by value; only one of the copies may be given to done(). */
typedef struct call {
    HRESULT hr;
    VARIANT value;
    EXCEPINFO error;
    UINT arg_error;
} call;

/* Frees the result and the three error strings. Clearing the value also drops the reference to an
   object result, so an object needed afterwards must get its own AddRef first, as in get_object.
   VariantClear leaves the value empty and the memset clears the string pointers, so a second
   done() on the same variable has nothing left to free. */
static void done(call* c) {
    VariantClear(&c->value);
    SysFreeString(c->error.bstrSource);
    SysFreeString(c->error.bstrDescription);
    SysFreeString(c->error.bstrHelpFile);
    memset(&c->error, 0, sizeof c->error);
}

/* The central call; invoke, put and item all end here. The first named_count entries of args are
   the named ones, matched by index with named. The arguments stay the caller's property and are
   not cleared here. */
static call invoke_named(IDispatch* object, DISPID id, WORD flags, VARIANT* args, UINT count,
                         DISPID* named, UINT named_count) {
    call c;
    memset(&c, 0, sizeof c);
    VariantInit(&c.value);
    /* A marker no real argument index would equal. Reading it back unchanged shows that the server
       did not blame an argument, which the case "Item(1, index:=1)" checks. */
    c.arg_error = 0xFFFFFFFFu;
    DISPPARAMS params = {args, named, count, named_count};
    c.hr = object->lpVtbl->Invoke(object, id, &IID_NULL, 0, flags, &params, &c.value, &c.error,
                                  &c.arg_error);
    return c;
}

/* A call that asks for no result (pVarResult NULL). */
static call invoke_without_result(IDispatch* object, DISPID id, WORD flags, VARIANT* args,
                                  UINT count) {
    /* Built like the call in invoke_named, but the server gets NULL for the result. c.value stays
       empty, so done() works on it as on any other call. */
    call c;
    memset(&c, 0, sizeof c);
    VariantInit(&c.value);
    c.arg_error = 0xFFFFFFFFu;
    DISPPARAMS params = {args, NULL, count, 0};
    c.hr = object->lpVtbl->Invoke(object, id, &IID_NULL, 0, flags, &params, NULL, &c.error,
                                  &c.arg_error);
    return c;
}

/* A call without arguments. The flags are left to the caller because the server tells methods from
   property gets by them. */
static call invoke(IDispatch* object, DISPID id, WORD flags) {
    return invoke_named(object, id, flags, NULL, 0, NULL, 0);
}

/* A property put: the value as the named argument DISPID_PROPERTYPUT. */
static call put(IDispatch* object, DISPID id, WORD flags, VARIANT* value) {
    /* Lives only for the duration of the call, which is enough because Invoke is synchronous. The
       value remains the caller's and has to be cleared there if it owns something. */
    DISPID named = DISPID_PROPERTYPUT;
    return invoke_named(object, id, flags, value, 1, &named, 1);
}

/* Asks for DISPID 0, the default member, with both the method and the get flag. One argument is
   passed by position; its type decides whether it is a position or a key. */
static call item(IDispatch* collection, VARIANT* index) {
    return invoke_named(collection, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, index, 1, NULL, 0);
}

/* Reads an object property by name and returns a reference the caller must release. The result is
   NULL when the call failed or gave no object, so callers test it before use. */
static IDispatch* get_object(IDispatch* object, const char* name) {
    call c = invoke(object, dispid_of(object, name), DISPATCH_PROPERTYGET);
    CHECK_EQ(c.hr, S_OK);
    CHECK_EQ(c.value.vt, VT_DISPATCH);
    IDispatch* result = c.hr == S_OK && c.value.vt == VT_DISPATCH ? c.value.pdispVal : NULL;
    /* The only reference so far belongs to c.value and done() is about to drop it. Without this
       AddRef the returned pointer could refer to an object already destroyed. */
    if (result != NULL) result->lpVtbl->AddRef(result);
    done(&c);
    return result;
}

/* Positions start at 1. As in get_object, the returned object carries its own reference, taken
   before done() clears the result. */
static IDispatch* item_at(IDispatch* collection, LONG position) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = position;
    call c = item(collection, &index);
    CHECK_EQ(c.hr, S_OK);
    IDispatch* result = c.hr == S_OK && c.value.vt == VT_DISPATCH ? c.value.pdispVal : NULL;
    if (result != NULL) result->lpVtbl->AddRef(result);
    done(&c);
    return result;
}

/* COM requires an object to answer a query for IUnknown with the same pointer each time, so two
   interface pointers belong to one object exactly when these pointers match. Comparing the
   IDispatch pointers directly would not prove that. */
static IUnknown* identity(IDispatch* object) {
    IUnknown* unknown = NULL;
    if (object != NULL) object->lpVtbl->QueryInterface(object, &IID_IUnknown, (void**)&unknown);
    /* Gives the reference back at once: the result is for comparing only and means something only
       while the caller holds the object by other means, since a freed address can be used again.
       NULL comes back for a NULL object, so two missing objects compare equal and callers check
       for NULL separately. */
    if (unknown != NULL) unknown->lpVtbl->Release(unknown);
    return unknown;
}

/* Assigns ProjectPath by its DISPID and compares the outcome with the expected code. The string
   passed in stays owned here and is freed after the call, so the object cannot be relying on the
   caller's memory. */
static void set_path(IDispatch* project, const char* path, HRESULT expected) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = bstr(path);
    call c = put(project, 0x68030017, DISPATCH_PROPERTYPUT, &value);
    CHECK_EQ(c.hr, expected);
    done(&c);
    VariantClear(&value);
}

/* A failing call's exception record. */
static void check_exception(call* c, uint32_t scode, const char* source, const char* description) {
    CHECK_EQ(c->hr, DISP_E_EXCEPTION);
    CHECK_EQ(c->error.wCode, 0);
    CHECK_EQ((uint32_t)c->error.scode, scode);
    CHECK(bstr_is(c->error.bstrSource, source));
    CHECK(bstr_is(c->error.bstrDescription, description));
    CHECK_EQ(c->value.vt, VT_EMPTY);
}

/* Runtime errors carry their number in the low part of the code: error 53 is expected as
   0x800A0035 and error 9 as 0x800A0009. All of them name the same source. */
static void check_platform_error(call* c, int number, const char* description) {
    check_exception(c, 0x800A0000u + (uint32_t)number, "Larkspan", description);
}

/* ---- Expected answers ------------------------------------------------------------ */

typedef struct answer {
    const char* name;
    DISPID dispid;
    WORD kind;  /* DISPATCH_PROPERTYGET or DISPATCH_METHOD */
    VARTYPE vt; /* VT_I2, VT_I4, VT_BSTR, VT_ARRAY | VT_BSTR or VT_EMPTY */
    long number;
    const char* text;
    const char* list[4]; /* items of a string array, NULL-terminated */
    int from_file;       /* the value is read from the fixture's expected.txt */
    char value[128];     /* the answer as the file gives it */
} answer;

/* Compares a result with its entry; the type decides which field is read. A VT_EMPTY entry asks
   only for success and an empty result. */
static void check_answer(const call* c, const answer* a) {
    CHECK_EQ(c->hr, S_OK);
    CHECK_EQ(c->value.vt, a->vt);
    /* Stops when the type is not the expected one, because the lines below would read a union
       member that was not set. */
    if (c->hr != S_OK || c->value.vt != a->vt) return;
    if (a->vt == VT_I2) CHECK_EQ(c->value.iVal, a->number);
    if (a->vt == VT_I4) CHECK_EQ(c->value.lVal, a->number);
    if (a->vt == VT_BSTR) CHECK(bstr_is(c->value.bstrVal, a->text));
    /* The array is expected to have one slot more than it has items, the last one empty. Two items
       mean bounds 0 to 2 with the elements item 0, item 1 and an empty text; no items mean the
       single slot 0. */
    if (a->vt == (VT_ARRAY | VT_BSTR)) {
        SAFEARRAY* array = c->value.parray;
        /* -1 is not a bound the checks accept, so a function that fails to write its output is
           noticed. */
        LONG lower = -1, upper = -1, count = 0;
        while (count < 4 && a->list[count] != NULL) ++count;
        CHECK_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
        CHECK_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
        CHECK_EQ(lower, 0);
        CHECK_EQ(upper, count); /* the trailing empty slot */
        /* Bounded by both sides: a short array is not read past its end, and a long one does not
           take the index past the expected items. */
        for (LONG i = 0; i <= upper && i <= count; ++i) {
            BSTR element = NULL;
            CHECK_EQ(SafeArrayGetElement(array, &i, &element), S_OK);
            CHECK(bstr_is(element, i < count ? a->list[i] : ""));
            /* The element is a copy of its own, so it is freed on each turn. It is still NULL if
               the read failed, and freeing NULL does nothing. */
            SysFreeString(element);
        }
    }
}

/* Calls each answer's member by DISPID with its own kind, then by name with
 * METHOD | PROPERTYGET as script clients do, and checks both results. */
static void check_answers(IDispatch* object, const answer* answers, size_t count) {
    /* Entries run in table order, each one twice. In kNormalSettings this means that Refresh
       happens before the two array members are asked, so those answers are checked on a refreshed
       project. */
    for (size_t i = 0; i < count; ++i) {
        scope = answers[i].name;
        call by_dispid = invoke(object, answers[i].dispid, answers[i].kind);
        check_answer(&by_dispid, &answers[i]);
        done(&by_dispid);
        /* The name must lead to the same number as the table. The same name can have different
           numbers in different classes: GetTotalFunctions is 0x60030007 on a form and 0x60030005
           on a class. */
        DISPID id = dispid_of(object, answers[i].name);
        CHECK_EQ(id, answers[i].dispid);
        call by_name = invoke(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        check_answer(&by_name, &answers[i]);
        done(&by_name);
    }
    scope = "";
}

/* Works on real arrays only. On a pointer, such as an array received as a parameter, it would
   divide the wrong size; that is why check_collection and fill_answers are given their counts. */
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))
#define GET DISPATCH_PROPERTYGET
#define METHOD DISPATCH_METHOD
/* An answer read from the fixture's expected.txt. */
#define ASK(name, dispid, kind, vt) \
    { name, dispid, kind, vt, 0, NULL, {NULL}, 1, "" }

/* Not const, because fill_answers writes the expected values into the entries. Refresh is the one
   entry with from_file 0: it gives no value, so nothing about it is looked up in expected.txt. */
static answer kNormalSettings[] = {
    ASK("ProjectType", 0x68030016, GET, VT_BSTR),
    ASK("GetProjectTitle", 0x68030015, GET, VT_BSTR),
    ASK("GetProjectName", 0x68030014, GET, VT_BSTR),
    ASK("GetStartUp", 0x68030013, GET, VT_BSTR),
    ASK("GetHelpFile", 0x68030012, GET, VT_BSTR),
    ASK("GetProjectDescription", 0x68030011, GET, VT_BSTR),
    ASK("GetVersionCompanyName", 0x68030010, GET, VT_BSTR),
    ASK("GetVersionFileDescription", 0x6803000F, GET, VT_BSTR),
    ASK("GetVersionLegalCopyright", 0x6803000E, GET, VT_BSTR),
    ASK("GetVersionLegalTrademarks", 0x6803000D, GET, VT_BSTR),
    ASK("GetVersionProductName", 0x6803000C, GET, VT_BSTR),
    ASK("GetIconForm", 0x6803000B, GET, VT_BSTR),
    ASK("GetExeName32", 0x6803000A, GET, VT_BSTR),
    ASK("GetCompatibleEXE32", 0x68030009, GET, VT_BSTR),
    ASK("GetMajorVersion", 0x68030008, GET, VT_I2),
    ASK("GetMinorVersion", 0x68030007, GET, VT_I2),
    ASK("GetRevisionVersion", 0x68030006, GET, VT_I2),
    ASK("GetAutoIncrementVersion", 0x68030005, GET, VT_I2),
    ASK("GetOptimizationType", 0x68030004, GET, VT_I2),
    ASK("GetCompilationType", 0x68030003, GET, VT_I2),
    ASK("GetMaxNumberOfThreads", 0x68030002, GET, VT_I2),
    ASK("GetThreadPerObject", 0x68030001, GET, VT_I2),
    ASK("GetThreadingModel", 0x68030000, GET, VT_I2),
    {"Refresh", 0x60030019, METHOD, VT_EMPTY, 0, NULL, {NULL}, 0, ""},
    ASK("GetProjectObjects", 0x6003001A, METHOD, VT_ARRAY | VT_BSTR),
    ASK("GetProjectReferences", 0x6003001B, METHOD, VT_ARRAY | VT_BSTR),
};

/* The name property has to stay first: check_collection assigns it through entry 0, and other
   scenarios read entry 0's text or check just that one entry. All counts of lines and declarations
   are VT_I4 here, while controls, menus and functions are VT_I2. */
static answer kFrmMain[] = {
    ASK("GetFormName", 0x40030000, GET, VT_BSTR),
    ASK("GetTotalLinesInForm", 0x60030000, METHOD, VT_I4),
    ASK("GetCommentedLines", 0x60030001, METHOD, VT_I4),
    ASK("GetBlankLines", 0x60030002, METHOD, VT_I4),
    ASK("GetTotalVariableDeclarations", 0x60030003, METHOD, VT_I4),
    ASK("GetVBFformName", 0x60030004, METHOD, VT_BSTR),
    ASK("GetTotalControls", 0x60030005, METHOD, VT_I2),
    ASK("GetTotalMenusUsed", 0x60030006, METHOD, VT_I2),
    ASK("GetTotalFunctions", 0x60030007, METHOD, VT_I2),
    ASK("GetPrivateFunctions", 0x60030008, METHOD, VT_I2),
    ASK("GetObjectsOfForm", 0x60030009, METHOD, VT_ARRAY | VT_BSTR),
    ASK("GetTotalEnumDeclarations", 0x6003000A, METHOD, VT_I4),
    ASK("GetTotalTypesDeclarations", 0x6003000B, METHOD, VT_I4),
    ASK("GetTotalSubDeclared", 0x6003000C, METHOD, VT_I4),
    ASK("GetTotalFunctionsDeclared", 0x6003000D, METHOD, VT_I4),
};

/* The second form is asked the same members as the first: its table is a
 * copy of the first's, made before either is filled. */
static answer kFrmAbout[COUNT(kFrmMain)];

/* The name property comes first, as in the form table. The declaration counts from
   GetTotalEnumDeclarations on are VT_I2, whereas a form answers its own with VT_I4; check_answer
   compares the type exactly, so entries cannot be copied between the tables unchanged. */
static answer kClsOrder[] = {
    ASK("GetClassName", 0x40030000, GET, VT_BSTR),
    ASK("GetTotalLinesInClass", 0x60030000, METHOD, VT_I4),
    ASK("GetCommentedLines", 0x60030001, METHOD, VT_I4),
    ASK("GetBlankLines", 0x60030002, METHOD, VT_I4),
    ASK("GetTotalVariableDeclarations", 0x60030003, METHOD, VT_I4),
    ASK("GetVBClassName", 0x60030004, METHOD, VT_BSTR),
    ASK("GetTotalFunctions", 0x60030005, METHOD, VT_I2),
    ASK("GetPrivateFunctions", 0x60030006, METHOD, VT_I2),
    ASK("TotalGetProperties", 0x60030007, METHOD, VT_I2),
    ASK("TotalLetProperties", 0x60030008, METHOD, VT_I2),
    ASK("GetTotalEnumDeclarations", 0x60030009, METHOD, VT_I2),
    ASK("GetTotalTypesDeclarations", 0x6003000A, METHOD, VT_I2),
    ASK("GetTotalEventsDefined", 0x6003000B, METHOD, VT_I2),
    ASK("GetTotalSubDeclared", 0x6003000C, METHOD, VT_I2),
    ASK("GetTotalFunctionsDeclared", 0x6003000D, METHOD, VT_I2),
};

/* A shorter set than a class has: no property counts, types or events. The numbers close up
   accordingly, so GetTotalEnumDeclarations is 0x60030007 here and 0x60030009 on a class. */
static answer kModMain[] = {
    ASK("GetModuleName", 0x40030000, GET, VT_BSTR),
    ASK("GetTotalLinesInModule", 0x60030000, METHOD, VT_I4),
    ASK("GetCommentedLines", 0x60030001, METHOD, VT_I4),
    ASK("GetBlankLines", 0x60030002, METHOD, VT_I4),
    ASK("GetTotalVariableDeclarations", 0x60030003, METHOD, VT_I4),
    ASK("GetVBModuleName", 0x60030004, METHOD, VT_BSTR),
    ASK("GetTotalFunctions", 0x60030005, METHOD, VT_I2),
    ASK("GetPrivateFunctions", 0x60030006, METHOD, VT_I2),
    ASK("GetTotalEnumDeclarations", 0x60030007, METHOD, VT_I2),
    ASK("GetTotalSubDeclared", 0x60030008, METHOD, VT_I2),
    ASK("GetTotalFunctionsDeclared", 0x60030009, METHOD, VT_I2),
};

/* Same numbers and types, in the same order, as the class table; only the three names that contain
   the kind of member differ. */
static answer kCtlDial[] = {
    ASK("GetControlName", 0x40030000, GET, VT_BSTR),
    ASK("GetTotalLinesInControl", 0x60030000, METHOD, VT_I4),
    ASK("GetCommentedLines", 0x60030001, METHOD, VT_I4),
    ASK("GetBlankLines", 0x60030002, METHOD, VT_I4),
    ASK("GetTotalVariableDeclarations", 0x60030003, METHOD, VT_I4),
    ASK("GetVBControlName", 0x60030004, METHOD, VT_BSTR),
    ASK("GetTotalFunctions", 0x60030005, METHOD, VT_I2),
    ASK("GetPrivateFunctions", 0x60030006, METHOD, VT_I2),
    ASK("TotalGetProperties", 0x60030007, METHOD, VT_I2),
    ASK("TotalLetProperties", 0x60030008, METHOD, VT_I2),
    ASK("GetTotalEnumDeclarations", 0x60030009, METHOD, VT_I2),
    ASK("GetTotalTypesDeclarations", 0x6003000A, METHOD, VT_I2),
    ASK("GetTotalEventsDefined", 0x6003000B, METHOD, VT_I2),
    ASK("GetTotalSubDeclared", 0x6003000C, METHOD, VT_I2),
    ASK("GetTotalFunctionsDeclared", 0x6003000D, METHOD, VT_I2),
};

/* ---- The answers, from the fixture's expected.txt ------------------------------- */

/* The key of expected.txt each method answers; NULL: the name of the
 * member's block (its name property). */
static const struct {
    const char* method;
    const char* key;
} kMethodKeys[] = {
    {"ProjectType", "type"},
    {"GetProjectTitle", "title"},
    {"GetProjectName", "name"},
    {"GetStartUp", "startup"},
    {"GetHelpFile", "help_file"},
    {"GetProjectDescription", "description"},
    {"GetVersionCompanyName", "version_company_name"},
    {"GetVersionFileDescription", "version_file_description"},
    {"GetVersionLegalCopyright", "version_legal_copyright"},
    {"GetVersionLegalTrademarks", "version_legal_trademarks"},
    {"GetVersionProductName", "version_product_name"},
    {"GetIconForm", "icon_form"},
    {"GetExeName32", "exe_name32"},
    {"GetCompatibleEXE32", "compatible_exe32"},
    {"GetMajorVersion", "major_version"},
    {"GetMinorVersion", "minor_version"},
    {"GetRevisionVersion", "revision_version"},
    {"GetAutoIncrementVersion", "auto_increment_version"},
    {"GetOptimizationType", "optimization_type"},
    {"GetCompilationType", "compilation_type"},
    {"GetMaxNumberOfThreads", "max_number_of_threads"},
    {"GetThreadPerObject", "thread_per_object"},
    {"GetThreadingModel", "threading_model"},
    {"GetProjectObjects", "objects"},
    {"GetProjectReferences", "references"},
    {"GetFormName", NULL},
    {"GetClassName", NULL},
    {"GetModuleName", NULL},
    {"GetControlName", NULL},
    {"GetTotalLinesInForm", "total_lines"},
    {"GetTotalLinesInClass", "total_lines"},
    {"GetTotalLinesInModule", "total_lines"},
    {"GetTotalLinesInControl", "total_lines"},
    {"GetCommentedLines", "comment_lines"},
    {"GetBlankLines", "blank_lines"},
    {"GetTotalVariableDeclarations", "variables"},
    {"GetVBFformName", "declared_name"},
    {"GetVBClassName", "declared_name"},
    {"GetVBModuleName", "declared_name"},
    {"GetVBControlName", "declared_name"},
    {"GetTotalControls", "controls"},
    {"GetTotalMenusUsed", "menus"},
    {"GetTotalFunctions", "public_procedures"},
    {"GetPrivateFunctions", "private_procedures"},
    {"TotalGetProperties", "property_gets"},
    {"TotalLetProperties", "property_lets"},
    {"GetObjectsOfForm", "components"},
    {"GetTotalEnumDeclarations", "enums"},
    {"GetTotalTypesDeclarations", "types"},
    {"GetTotalEventsDefined", "events"},
    {"GetTotalSubDeclared", "declared_subs"},
    {"GetTotalFunctionsDeclared", "declared_functions"},
};

/* Reads the position-th block of the kind ("[project]" is the one block
 * of its kind; "[form Forms\frmMain.frm]" a form's) in the file: copies
 * the value of key to out, or the block's name when key is NULL. Returns
 * 0 when the file, the block or the key is not there; with position 0 it
 * copies nothing and returns how many blocks of the kind the file has. */
static int expected_value(const char* path, const char* kind, int position, const char* key,
                          char* out, size_t size) {
    FILE* file = fopen(path, "r");
    /* A missing file looks like a missing value, and with position 0 like a count of zero. */
    if (file == NULL) return 0;
    char line[512];
    int seen = 0, in_block = 0, found = 0;
    size_t kind_length = strlen(kind);
    while (!found && fgets(line, sizeof line, file) != NULL) {
        /* Cuts at the first CR or LF, so files with either kind of line ending give the same
           values. */
        line[strcspn(line, "\r\n")] = '\0';
        size_t length = strlen(line);
        /* The first test guards the second: a line that starts with a bracket has at least one
           character, so length - 1 is a valid index. An empty line stops at the first test. */
        if (line[0] == '[' && line[length - 1] == ']') {
            line[length - 1] = '\0';
            const char* title = line + 1;
            /* Any header ends the current block, including one of another kind, so a key is not
               picked up from the block that follows. */
            in_block = 0;
            /* A prefix match alone would let a kind match a longer word that starts with it. The
               character after it must be the end of the title or the space before a block's name. */
            if (strncmp(title, kind, kind_length) == 0 &&
                (title[kind_length] == '\0' || title[kind_length] == ' ')) {
                /* Counts each block of the kind and marks the wanted one. seen is at least 1 after
                   the increment, so position 0 matches no block and the loop runs to the end of
                   the file, just counting. */
                in_block = ++seen == position;
                if (in_block && key == NULL)
                    found = snprintf(out, size, "%s",
                                     title[kind_length] == ' ' ? title + kind_length + 1 : "") <
                            (int)size;
            }
        } else if (in_block && key != NULL && strncmp(line, key, strlen(key)) == 0 &&
                   line[strlen(key)] == '=') {
            /* Found only if the whole value fits: snprintf returns the length it wanted, so a
               value of 128 characters does not count as found in a 128-byte buffer. The '=' test
               in the condition separates keys that share a beginning: "type" matches the start of
               "types=3", but the next character is 's'. */
            found = snprintf(out, size, "%s", line + strlen(key) + 1) < (int)size;
        }
    }
    fclose(file);
    /* The two meanings of the result share this line: a number of blocks for position 0, otherwise
       1 or 0 for found or not. */
    return position == 0 ? seen : found;
}

/* The number of members of the kind in the fixture's expected.txt. */
static LONG expected_count(const char* fixtures, const char* folder, const char* kind) {
    char path[1024];
    snprintf(path, sizeof path, "%s/%s/expected.txt", fixtures, folder);
    return expected_value(path, kind, 0, NULL, NULL, 0);
}

/* Fills every answer read from the file from the position-th block of the
 * kind; a value it cannot find or read fails. */
static void fill_answers(const char* path, const char* kind, int position, answer* answers,
                         size_t count) {
    for (size_t i = 0; i < count; ++i) {
        answer* a = &answers[i];
        /* Entries with fixed contents are left as the table gives them. The flag stays set on the
           others, so a later scenario can fill the same table again over the old values. */
        if (!a->from_file) continue;
        scope = a->name;
        size_t k = 0;
        while (k < COUNT(kMethodKeys) && strcmp(kMethodKeys[k].method, a->name) != 0) ++k;
        CHECK(k < COUNT(kMethodKeys));
        /* k equal to the table size means the method has no row. The check above has reported it;
           going on would read past the end of kMethodKeys. */
        if (k == COUNT(kMethodKeys)) continue;
        int found =
            expected_value(path, kind, position, kMethodKeys[k].key, a->value, sizeof a->value);
        CHECK(found);
        if (!found) continue;
        /* These hold no error: "error N" is not a value here. */
        CHECK(strncmp(a->value, "error ", 6) != 0);
        /* Set for every type, though check_answer uses it for strings only. The pointer leads into
           this same entry, so it lasts as long as the table does. */
        a->text = a->value;
        /* Ends the list before it is built, so entries that are not arrays hold no items from an
           earlier filling. */
        a->list[0] = NULL;
        if (a->vt == VT_I2 || a->vt == VT_I4) {
            char* end = NULL;
            a->number = strtol(a->value, &end, 10);
            /* Takes the value only if all of it is a number: the first half rejects a text with no
               digits, the second one with something after them, such as "12x". */
            CHECK(end != a->value && *end == '\0');
        } else if (a->vt == (VT_ARRAY | VT_BSTR)) {
            /* Items separated by "|", in place; at most three. */
            size_t n = 0;
            /* Each bar is overwritten with a terminator and the items point into the buffer. "A|B"
               becomes the list A, B, NULL without any allocation; an empty value gives an empty
               list. Afterwards text shows only the first item. */
            char* item = a->value;
            while (*item != '\0' && n < 3) {
                a->list[n++] = item;
                char* bar = strchr(item, '|');
                if (bar == NULL) break;
                *bar = '\0';
                item = bar + 1;
            }
            CHECK(strchr(item, '|') == NULL);
            a->list[n] = NULL;
        }
    }
    scope = "";
}

/* The number an answer of the table gives. */
static long number_of(const answer* answers, size_t count, const char* name) {
    for (size_t i = 0; i < count; ++i)
        if (strcmp(answers[i].name, name) == 0) return answers[i].number;
    /* A string literal is not NULL, so its negation is false and the check fails each time it is
       reached, with the text in the message. The -1 after it just gives the caller something to
       return. */
    CHECK(!"no such answer");
    return -1;
}

/* Loads all expected answers for the normal fixture. The order of the [form] blocks in
   expected.txt has to be the order in which the project lists its forms, since block 1 fills the
   first table and block 2 the second. */
static void fill_normal_answers(const char* fixtures) {
    char path[1024];
    join(path, sizeof path, fixtures, "normal/expected.txt");
    fill_answers(path, "project", 1, kNormalSettings, COUNT(kNormalSettings));
    /* The entries hold pointers into their own buffers, so right after this copy the second table
       may still point into the first one's. Filling it from block 2 below replaces them; the copy
       must therefore come before that call. */
    memcpy(kFrmAbout, kFrmMain, sizeof kFrmAbout);
    fill_answers(path, "form", 1, kFrmMain, COUNT(kFrmMain));
    fill_answers(path, "form", 2, kFrmAbout, COUNT(kFrmAbout));
    fill_answers(path, "class", 1, kClsOrder, COUNT(kClsOrder));
    fill_answers(path, "module", 1, kModMain, COUNT(kModMain));
    fill_answers(path, "user_control", 1, kCtlDial, COUNT(kCtlDial));
}

static const char* const kProgIds[] = {
    "Larkspan.ProjectBasics",   "Larkspan.ProjectForm",       "Larkspan.FormCollection",
    "Larkspan.ClassCollection", "Larkspan.ProjectClass",      "Larkspan.ModuleCollection",
    "Larkspan.ProjectModule",   "Larkspan.ControlCollection", "Larkspan.ProjectControl",
};

/* Returns a project with its path set, or NULL if it could not be created; the caller releases it.
   The answers loaded are those of the normal fixture whichever file is opened. Filling them clears
   scope, so callers set theirs afterwards. */
static IDispatch* open_project(const char* fixtures, const char* file) {
    fill_normal_answers(fixtures);
    char path[1024];
    join(path, sizeof path, fixtures, file);
    IDispatch* project = create("Larkspan.ProjectBasics");
    /* A path that is refused shows up as a failed check, but the object is still returned. */
    if (project != NULL) set_path(project, path, S_OK);
    return project;
}

/* ---- Server loading and registration ------------------------------------------------ */

static void* server;

int lb_register(const char* server_path) {
    /* RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a scenario.
       RTLD_LOCAL keeps the library's symbols out of the global scope, so its entry points are
       reached through this handle. */
    server = dlopen(server_path, RTLD_NOW | RTLD_LOCAL);
    if (server == NULL) return -1;
    /* ISO C defines no conversion from the void pointer of dlsym to a function pointer. Storing
       through the address of the variable avoids writing one, and the NULL start value makes a
       missing symbol easy to tell. */
    HRESULT (*entry)(void) = NULL;
    *(void**)(&entry) = dlsym(server, "DllRegisterServer");
    return entry != NULL && entry() == S_OK ? 0 : -1;
}

/* Same result as lb_register: 0 for success, -1 if the entry point is missing or reports anything
   but S_OK. */
int lb_unregister(void) {
    HRESULT (*entry)(void) = NULL;
    *(void**)(&entry) = dlsym(server, "DllUnregisterServer");
    return entry != NULL && entry() == S_OK ? 0 : -1;
}

/* Unlike the two functions above this answers yes or no: 1 when the server says it can be
   unloaded. By COM's rules a server refuses while its objects are in use, so a reference a
   scenario forgot to release can show up here as 0. */
int lb_server_can_unload(void) {
    HRESULT (*entry)(void) = NULL;
    *(void**)(&entry) = dlsym(server, "DllCanUnloadNow");
    return entry != NULL && entry() == S_OK;
}

/* ---- Scenarios ------------------------------------------------------------------------ */

void lb_create_every_class(const char* fixtures) {
    /* The collections fill themselves from the thread's current project. */
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    for (size_t i = 0; i < COUNT(kProgIds); ++i) {
        scope = kProgIds[i];
        IDispatch* object = create(kProgIds[i]);
        CHECK(object != NULL);
        if (object == NULL) continue;
        /* A value the server would not give, so that a call which returns S_OK without writing the
           count is noticed. The expected 0 means that the object offers no type information and
           has to be used by name and DISPID. */
        UINT count = 99;
        CHECK_EQ(object->lpVtbl->GetTypeInfoCount(object, &count), S_OK);
        CHECK_EQ(count, 0);
        release(object);
    }
    /* Two different failures: a ProgID that is not known, which has no class identifier at all,
       and an identifier that no class is registered for. An interface's identifier serves as the
       second. The output pointer has to stay NULL. */
    scope = "unknown classes";
    GUID clsid;
    BSTR name = bstr("Larkspan.Nothing");
    CHECK_EQ(CLSIDFromProgID(name, &clsid), CO_E_CLASSSTRING);
    SysFreeString(name);
    IDispatch* object = NULL;
    CHECK_EQ(CoCreateInstance(&IID_IDispatch, NULL, 1, &IID_IDispatch, (void**)&object),
             REGDB_E_CLASSNOTREG);
    CHECK(object == NULL);
    /* Released last because the collections created in the loop depend on this project being the
       current one. */
    release(project);
    scope = "";
}

void lb_project_settings(const char* fixtures) {
    char path[1024];
    join(path, sizeof path, fixtures, "normal/Normal.vbp");
    IDispatch* project = create("Larkspan.ProjectBasics");
    if (project == NULL) return;

    /* ProjectPath by value, as a reference to a BSTR and as a reference to
     * a VARIANT; the caller's text is never changed. */
    BSTR text = bstr(path);
    /* Remembers the address so that the check in the loop can tell a replaced string from one that
       is merely equal. Through the BSTR reference the server could reach the caller's variable
       itself. */
    BSTR before = text;
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_BSTR;
    holder.bstrVal = text;
    VARIANT forms[3];
    for (int i = 0; i < 3; ++i) VariantInit(&forms[i]);
    /* All three arguments refer to the one string in text: a copy of the pointer, the address of
       text, and the address of holder. None of them owns it, so neither forms nor holder is
       cleared and the string is freed once, after the loop. */
    forms[0] = holder;
    forms[1].vt = VT_BYREF | VT_BSTR;
    forms[1].pbstrVal = &text;
    forms[2].vt = VT_BYREF | VT_VARIANT;
    forms[2].pvarVal = &holder;
    for (int i = 0; i < 3; ++i) {
        scope = i == 0   ? "ProjectPath by value"
                : i == 1 ? "ProjectPath by BSTR reference"
                         : "ProjectPath by VARIANT reference";
        call c = put(project, dispid_of(project, "ProjectPath"), DISPATCH_PROPERTYPUT, &forms[i]);
        CHECK_EQ(c.hr, S_OK);
        done(&c);
        CHECK(text == before && bstr_is(text, path));
        /* Reads the path back by DISPID after each assignment, so the put is proved by its effect
           and not just by its return code. */
        call got = invoke(project, 0x68030017, DISPATCH_PROPERTYGET);
        CHECK_EQ(got.value.vt, VT_BSTR);
        CHECK(bstr_is(got.value.bstrVal, path));
        done(&got);
    }
    SysFreeString(text);

    /* The project was created here rather than by open_project, so the answers have to be loaded
       explicitly before they are compared. */
    fill_normal_answers(fixtures);
    check_answers(project, kNormalSettings, COUNT(kNormalSettings));
    release(project);
}

void lb_walk_forms_by_index_types(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    if (project == NULL) return;
    IDispatch* forms = get_object(project, "ProjectForms");
    if (forms == NULL) {
        release(project);
        return;
    }
    scope = "CountForms";
    /* The name is given in lower case on purpose: lookups are expected to ignore case. */
    call count = invoke(forms, dispid_of(forms, "countforms"), DISPATCH_PROPERTYGET);
    CHECK_EQ(count.value.vt, VT_I2);
    CHECK_EQ(count.value.iVal, expected_count(fixtures, "normal", "form"));
    done(&count);

    IDispatch* first = item_at(forms, 1);
    IDispatch* second = item_at(forms, 2);
    /* Indexed by position, which starts at 1, so slot 0 is a filler. first and second are held
       until the end of the scenario; the identities are only comparable while those references
       keep the objects alive. */
    IUnknown* expected[3] = {NULL, identity(first), identity(second)};

    /* Every kind of index, each with the position it selects. */
    struct index_case {
        const char* what;
        VARIANT index;
        int position;
    } cases[16];
    size_t n = 0;
    /* Zeroes the fields the cases below do not set. For the DECIMAL cases that includes the sign
       and the high part, which would otherwise add garbage to the number. */
    memset(cases, 0, sizeof cases);
    LONG two = 2;
    /* The keys are the letter E and the position. They are written in different case because keys
       are expected to match regardless of it. */
    BSTR key_e1 = bstr("E1"), key_e2 = bstr("e2");
    VARIANT referenced;
    VariantInit(&referenced);
    referenced.vt = VT_BSTR;
    /* Shares key_e2 without owning it, like the index entries below. The two strings are freed
       once each after the loop and no index is cleared. */
    referenced.bstrVal = key_e2;
    cases[n].what = "I2 1";
    cases[n].index.vt = VT_I2;
    cases[n].index.iVal = 1;
    cases[n++].position = 1;
    cases[n].what = "I4 2";
    cases[n].index.vt = VT_I4;
    cases[n].index.lVal = 2;
    cases[n++].position = 2;
    cases[n].what = "UI1 1";
    cases[n].index.vt = VT_UI1;
    cases[n].index.bVal = 1;
    cases[n++].position = 1;
    cases[n].what = "I8 2";
    cases[n].index.vt = VT_I8;
    cases[n].index.llVal = 2;
    cases[n++].position = 2;
    /* A fraction halfway between two integers goes to the even one: 1.5 and 2.5 both select
       position 2. Plain rounding up would turn 2.5 into 3, and cutting off would turn 1.5 into 1. */
    cases[n].what = "R8 1.5 (half to even: 2)";
    cases[n].index.vt = VT_R8;
    cases[n].index.dblVal = 1.5;
    cases[n++].position = 2;
    cases[n].what = "R8 2.5 (half to even: 2)";
    cases[n].index.vt = VT_R8;
    cases[n].index.dblVal = 2.5;
    cases[n++].position = 2;
    cases[n].what = "R4 1.4";
    cases[n].index.vt = VT_R4;
    cases[n].index.fltVal = 1.4f;
    cases[n++].position = 1;
    cases[n].what = "CY 1.5";
    cases[n].index.vt = VT_CY;
    /* A currency value is an integer counting ten-thousandths: 15000 / 10000 is 1.5, which rounds
       to 2. */
    cases[n].index.cyVal = 15000;
    cases[n++].position = 2;
    cases[n].what = "DECIMAL 1.51";
    cases[n].index.decVal.scale = 2;
    /* 151 with scale 2 is 1.51, just above the halfway point, so it rounds to 2 without the
       half-to-even rule. */
    cases[n].index.decVal.Lo64 = 151;
    cases[n].index.vt = VT_DECIMAL;
    cases[n++].position = 2;
    cases[n].what = "DECIMAL 2.5 (half to even: 2)";
    cases[n].index.decVal.scale = 1;
    cases[n].index.decVal.Lo64 = 25;
    cases[n].index.vt = VT_DECIMAL;
    cases[n++].position = 2;
    cases[n].what = "BSTR E1";
    cases[n].index.vt = VT_BSTR;
    cases[n].index.bstrVal = key_e1;
    cases[n++].position = 1;
    cases[n].what = "BYREF I4";
    cases[n].index.vt = VT_BYREF | VT_I4;
    /* The server has to follow the pointer: the index is the 2 stored in two, and the variable has
       to outlive the calls in the loop. */
    cases[n].index.plVal = &two;
    cases[n++].position = 2;
    cases[n].what = "BYREF BSTR e1-case";
    cases[n].index.vt = VT_BYREF | VT_BSTR;
    cases[n].index.pbstrVal = &key_e1;
    cases[n++].position = 1;
    cases[n].what = "BYREF VARIANT e2";
    cases[n].index.vt = VT_BYREF | VT_VARIANT;
    cases[n].index.pvarVal = &referenced;
    cases[n++].position = 2;

    DISPID item_id = dispid_of(forms, "ITEM");
    CHECK_EQ(item_id, 0);
    for (size_t i = 0; i < n; ++i) {
        scope = cases[i].what;
        /* Through DISPID 0 (the default member) and through the name. */
        for (int by_name = 0; by_name < 2; ++by_name) {
            /* Both turns end at DISPID 0, since item_id was checked to be 0. They differ in the
               flags as well: the first passes get and method together, the second the method flag
               alone. */
            call c =
                invoke_named(forms, by_name ? item_id : 0,
                             by_name ? DISPATCH_METHOD : DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                             &cases[i].index, 1, NULL, 0);
            CHECK_EQ(c.hr, S_OK);
            CHECK_EQ(c.value.vt, VT_DISPATCH);
            if (c.value.vt == VT_DISPATCH)
                CHECK(identity(c.value.pdispVal) == expected[cases[i].position]);
            done(&c);
        }
    }
    scope = "walk by position";
    CHECK(first != NULL && second != NULL);
    /* Only the first entry, the name, is compared here, enough to prove which form each position
       gave. The full tables are checked in lb_every_member_of_every_class. */
    if (first != NULL) check_answers(first, kFrmMain, 1);
    if (second != NULL) check_answers(second, kFrmAbout, 1);
    SysFreeString(key_e1);
    SysFreeString(key_e2);
    release(first);
    release(second);
    release(forms);
    release(project);
    scope = "";
}

/* Every member of a collection's members, by DISPID and by name; the name
 * property is also assigned (its own value) by DISPID and by name. */
static void check_collection(IDispatch* project, const char* property, const char* count_name,
                             const answer* const* members, const size_t* sizes, int count) {
    /* Sets the label for the collection's own checks; check_answers clears it for each member, so
       the loop sets it again. */
    scope = property;
    IDispatch* collection = get_object(project, property);
    if (collection == NULL) return;
    /* The same number serves as the count property in all four collections; the lookup by
       count_name after it confirms that for each. */
    call c = invoke(collection, 0x68030000, DISPATCH_PROPERTYGET);
    CHECK_EQ(c.value.vt, VT_I2);
    CHECK_EQ(c.value.iVal, count);
    done(&c);
    CHECK_EQ(dispid_of(collection, count_name), 0x68030000);
    for (int i = 0; i < count; ++i) {
        /* The tables are indexed from 0 and the collection from 1, so table i belongs to position
           i + 1. The order of members therefore has to follow the project. */
        IDispatch* member = item_at(collection, i + 1);
        if (member == NULL) continue;
        check_answers(member, members[i], sizes[i]);
        scope = members[i][0].name;
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        /* Assigns the name the member already has, so the answers stay the same and the check
           after the two puts can use the same entry. The text comes from the filled table. */
        name.bstrVal = bstr(members[i][0].text);
        call by_dispid = put(member, 0x40030000, DISPATCH_PROPERTYPUT, &name);
        CHECK_EQ(by_dispid.hr, S_OK);
        done(&by_dispid);
        call by_name =
            put(member, dispid_of(member, members[i][0].name), DISPATCH_PROPERTYPUT, &name);
        CHECK_EQ(by_name.hr, S_OK);
        done(&by_name);
        VariantClear(&name);
        /* One entry, the name itself: it must read back as before after being assigned twice. */
        check_answers(member, members[i], 1);
        release(member);
    }
    release(collection);
    scope = "";
}

void lb_every_member_of_every_class(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    if (project == NULL) return;
    /* The tables in the order of the forms' positions, with their sizes alongside, because the
       size of a table is lost once it is passed as a pointer. The classes, modules and controls
       below follow the same pattern. */
    const answer* forms[] = {kFrmMain, kFrmAbout};
    const size_t form_sizes[] = {COUNT(kFrmMain), COUNT(kFrmAbout)};
    check_collection(project, "ProjectForms", "CountForms", forms, form_sizes, 2);
    /* check_collection compares the server with the number of tables given here; this compares
       that number with the fixture. Together they catch a member added to the fixture without a
       table. */
    CHECK_EQ(expected_count(fixtures, "normal", "form"), COUNT(forms));
    const answer* classes[] = {kClsOrder};
    const size_t class_sizes[] = {COUNT(kClsOrder)};
    check_collection(project, "ProjectClasses", "CountClasses", classes, class_sizes, 1);
    CHECK_EQ(expected_count(fixtures, "normal", "class"), COUNT(classes));
    const answer* modules[] = {kModMain};
    const size_t module_sizes[] = {COUNT(kModMain)};
    check_collection(project, "ProjectModules", "CountModules", modules, module_sizes, 1);
    CHECK_EQ(expected_count(fixtures, "normal", "module"), COUNT(modules));
    const answer* controls[] = {kCtlDial};
    const size_t control_sizes[] = {COUNT(kCtlDial)};
    check_collection(project, "ProjectControls", "CountControls", controls, control_sizes, 1);
    CHECK_EQ(expected_count(fixtures, "normal", "user_control"), COUNT(controls));

    /* A member created directly reads the file its name property names. */
    scope = "ProjectClass created by the client";
    IDispatch* cls = create("Larkspan.ProjectClass");
    if (cls != NULL) {
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        /* The name comes from the filled table, so this needs the answers that open_project
           loaded. After the assignment the object has to give the full set of answers, just like
           the member taken from the collection. */
        name.bstrVal = bstr(kClsOrder[0].text);
        call c = put(cls, dispid_of(cls, "GetClassName"), DISPATCH_PROPERTYPUT, &name);
        CHECK_EQ(c.hr, S_OK);
        done(&c);
        VariantClear(&name);
        check_answers(cls, kClsOrder, COUNT(kClsOrder));
        release(cls);
    }
    release(project);
}

void lb_failure_records(const char* fixtures) {
    char path[1024];
    IDispatch* project = create("Larkspan.ProjectBasics");
    if (project == NULL) return;

    scope = "-223 on a fresh object";
    /* The object has no path yet, so a setting must fail. The expected code 0xFFFFFF21 is -223 as
       an unsigned number. The failure is checked by name and then again by DISPID on another
       member. */
    call c = invoke(project, dispid_of(project, "GetProjectTitle"), DISPATCH_PROPERTYGET);
    check_exception(&c, 0xFFFFFF21u, "ProjectBasics DLL", "Project Path Not Set");
    done(&c);
    c = invoke(project, 0x68030008, DISPATCH_PROPERTYGET);
    check_exception(&c, 0xFFFFFF21u, "ProjectBasics DLL", "Project Path Not Set");
    done(&c);

    scope = "53: a missing project file";
    join(path, sizeof path, fixtures, "normal/Missing.vbp");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = bstr(path);
    /* Here the assignment itself fails, because it looks at the file. */
    c = put(project, 0x68030017, DISPATCH_PROPERTYPUT, &value);
    check_platform_error(&c, 53, "File not found");
    done(&c);
    VariantClear(&value);
    /* The error is 53 again and not the -223 of a project without a path: the failed assignment
       still left the path set. A change that rolled the path back would break this check. */
    c = invoke(project, 0x68030016, DISPATCH_PROPERTYGET); /* ProjectType reads the file */
    check_platform_error(&c, 53, "File not found");
    done(&c);

    scope = "62: a project file of zero bytes";
    /* An empty form file stands in as the project: what counts is that it exists and has no bytes,
       which is a different error from not existing. */
    join(path, sizeof path, fixtures, "edge/frmEmpty.frm");
    value.vt = VT_BSTR;
    value.bstrVal = bstr(path);
    c = put(project, 0x68030017, DISPATCH_PROPERTYPUT, &value);
    check_platform_error(&c, 62, "Input past end of file");
    done(&c);
    VariantClear(&value);
    release(project);

    scope = "53 and 62 from members";
    project = open_project(fixtures, "paths/Paths.vbp");
    /* Each step depends on the one before, and release() accepts NULL, so one cleanup fits
       whichever step failed. */
    IDispatch* forms = project != NULL ? get_object(project, "ProjectForms") : NULL;
    IDispatch* gone = forms != NULL ? item_at(forms, 2) : NULL;
    if (gone != NULL) {
        /* Fetching the member has succeeded although its file does not exist; the missing file is
           reported only when a method needs its contents. */
        c = invoke(gone, dispid_of(gone, "GetTotalLinesInForm"), DISPATCH_METHOD);
        check_platform_error(&c, 53, "File not found");
        done(&c);
    }
    release(gone);
    release(forms);
    release(project);
    /* This project stays open past the module test, because the index tests below use its classes. */
    project = open_project(fixtures, "edge/Edge.vbp");
    IDispatch* modules = project != NULL ? get_object(project, "ProjectModules") : NULL;
    IDispatch* only = modules != NULL ? item_at(modules, 1) : NULL;
    if (only != NULL) {
        c = invoke(only, 0x60030000, DISPATCH_METHOD);
        check_platform_error(&c, 62, "Input past end of file");
        done(&c);
    }
    release(only);
    release(modules);

    /* Item: 9 outside the positions, 5 for a key no member carries, 13 for
     * an index that is neither a number nor a text, 6 beyond a Long. */
    IDispatch* classes = project != NULL ? get_object(project, "ProjectClasses") : NULL;
    if (classes != NULL) {
        struct {
            const char* what;
            VARTYPE vt;
            /* One column of doubles serves all the numeric types, because a double holds each of
               these values exactly, 4294967295 included. The loop converts it to the field that vt
               calls for. */
            double number;
            const char* key;
            int error;
            const char* description;
        } cases[] = {
            {"position 0", VT_I4, 0, NULL, 9, "Subscript out of range"},
            {"position 3", VT_I2, 3, NULL, 9, "Subscript out of range"},
            {"R8 0.5 rounds to 0", VT_R8, 0.5, NULL, 9, "Subscript out of range"},
            {"True is -1", VT_BOOL, -1, NULL, 9, "Subscript out of range"},
            {"key E3", VT_BSTR, 0, "E3", 5, "Invalid procedure call or argument"},
            {"key 1 (digits are a key)", VT_BSTR, 0, "1", 5, "Invalid procedure call or argument"},
            {"Empty", VT_EMPTY, 0, NULL, 13, "Type mismatch"},
            {"Null", VT_NULL, 0, NULL, 13, "Type mismatch"},
            {"Nothing", VT_DISPATCH, 0, NULL, 13, "Type mismatch"},
            {"R8 1e10", VT_R8, 1e10, NULL, 6, "Overflow"},
            {"UI4 4294967295", VT_UI4, 4294967295.0, NULL, 6, "Overflow"},
        };
        /* Exactly one of the fields is set, according to the type or the key; Empty and Null need
           none. 0.5 rounds to the even 0 and so falls outside the positions, while 1e10 and
           4294967295 exceed 2147483647 and fail before any position is looked at. */
        for (size_t i = 0; i < COUNT(cases); ++i) {
            scope = cases[i].what;
            VARIANT index;
            VariantInit(&index);
            index.vt = cases[i].vt;
            if (cases[i].vt == VT_I4) index.lVal = (LONG)cases[i].number;
            if (cases[i].vt == VT_I2) index.iVal = (SHORT)cases[i].number;
            if (cases[i].vt == VT_R8) index.dblVal = cases[i].number;
            if (cases[i].vt == VT_BOOL) index.boolVal = (VARIANT_BOOL)cases[i].number;
            if (cases[i].vt == VT_UI4) index.ulVal = (ULONG)cases[i].number;
            if (cases[i].key != NULL) index.bstrVal = bstr(cases[i].key);
            c = item(classes, &index);
            check_platform_error(&c, cases[i].error, cases[i].description);
            done(&c);
            /* Frees the key of the text cases and has nothing to free for the numbers. */
            VariantClear(&index);
        }
        scope = "an array index";
        SAFEARRAY* list = NULL;
        call objects = invoke(project, 0x6003001A, DISPATCH_METHOD);
        CHECK_EQ(objects.value.vt, VT_ARRAY | VT_BSTR);
        list = objects.value.parray;
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_ARRAY | VT_BSTR;
        /* Borrowed from the result in objects, which has to stay alive until the item call is
           over. done(&objects) destroys the array, so index is not cleared; doing both would free
           it twice. */
        index.parray = list;
        c = item(classes, &index);
        check_platform_error(&c, 13, "Type mismatch");
        done(&c);
        done(&objects);
        release(classes);
    }
    release(project);
    scope = "";
}

void lb_standard_errors(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    IDispatch* forms = project != NULL ? get_object(project, "ProjectForms") : NULL;
    IDispatch* classes = project != NULL ? get_object(project, "ProjectClasses") : NULL;
    /* Both collections are needed below. On a partial failure whatever was obtained is released
       here, since release() skips the missing ones. */
    if (forms == NULL || classes == NULL) {
        release(forms);
        release(classes);
        release(project);
        return;
    }
    call c;

    scope = "names";
    const char* spellings[] = {"getprojecttitle", "GETPROJECTTITLE", "GetProjectTitle"};
    for (size_t i = 0; i < COUNT(spellings); ++i)
        CHECK_EQ(dispid_of(project, spellings[i]), 0x68030015);
    /* Only the first name is passed in the first lookup; the second is there so that the array can
       be reused for a lookup of two names. */
    BSTR names[2] = {bstr("NoSuchMember"), bstr("ProjectPath")};
    DISPID ids[2] = {0, 0};
    CHECK_EQ(project->lpVtbl->GetIDsOfNames(project, &IID_NULL, names, 1, 0, ids),
             DISP_E_UNKNOWNNAME);
    /* ids started as 0, a valid DISPID, so reading DISPID_UNKNOWN shows that the server wrote the
       answer for the failed name. */
    CHECK_EQ(ids[0], DISPID_UNKNOWN);
    SysFreeString(names[0]);
    names[0] = bstr("projectpath");
    SysFreeString(names[1]);
    names[1] = bstr("ppath");
    /* With several names the first is the member and the others are its parameters. Parameters are
       numbered by position, so "ppath", the first, gives 0. These are the numbers later used for
       named arguments. */
    CHECK_EQ(project->lpVtbl->GetIDsOfNames(project, &IID_NULL, names, 2, 0, ids), S_OK);
    CHECK_EQ(ids[0], 0x68030017);
    CHECK_EQ(ids[1], 0);
    /* The call is the same as before except for the interface identifier, so the refusal can only
       come from that. */
    CHECK_EQ(project->lpVtbl->GetIDsOfNames(project, &IID_IDispatch, names, 1, 0, ids),
             DISP_E_UNKNOWNINTERFACE);
    SysFreeString(names[0]);
    SysFreeString(names[1]);

    scope = "member not found";
    c = invoke(project, 0x12345, DISPATCH_METHOD);
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    /* The by-value assignment of the collection properties is not exposed. */
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    /* Borrowed from forms, so object is not cleared; forms is released once at the end. */
    object.pdispVal = forms;
    c = put(project, 0x40030002, DISPATCH_PROPERTYPUT, &object);
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    c = put(forms, 0x68030000, DISPATCH_PROPERTYPUT, &object); /* CountForms is read-only */
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    /* The kind of call has to match the member: a method asked for only as a property get is
       treated as if it did not exist. */
    c = invoke(project, 0x60030019, DISPATCH_PROPERTYGET); /* Refresh is a method */
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    /* The control for the cases above: the same path through invoke_named with the proper flag and
       no arguments succeeds. */
    c = invoke_named(project, 0x68030015, DISPATCH_PROPERTYGET, NULL, 0, NULL, 0);
    CHECK_EQ(c.hr, S_OK);
    done(&c);

    scope = "interface identifier";
    DISPPARAMS none = {NULL, NULL, 0, 0};
    VARIANT result;
    VariantInit(&result);
    /* Called directly because the helpers pass IID_NULL. It also leaves out the exception record
       and the argument index, which a caller may do. */
    CHECK_EQ(project->lpVtbl->Invoke(project, 0x68030015, &IID_IDispatch, 0, DISPATCH_PROPERTYGET,
                                     &none, &result, NULL, NULL),
             DISP_E_UNKNOWNINTERFACE);

    scope = "argument count";
    VARIANT extra;
    VariantInit(&extra);
    extra.vt = VT_I4;
    extra.lVal = 1;
    /* A get without parameters passes its arguments to the default member
     * of its result; a text has none. */
    c = invoke_named(project, 0x68030015, DISPATCH_PROPERTYGET, &extra, 1, NULL, 0);
    CHECK_EQ(c.hr, DISP_E_NOTACOLLECTION);
    CHECK_EQ(c.value.vt, VT_EMPTY);
    done(&c);
    /* The same surplus argument, but without a place for the result there is no result whose
       default member could take it. The call is therefore refused as having too many arguments,
       with a different code. */
    c = invoke_without_result(project, 0x68030015, DISPATCH_PROPERTYGET, &extra, 1);
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);
    c = invoke(forms, 0, DISPATCH_METHOD); /* Item without its index */
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);
    VARIANT two[2];
    VariantInit(&two[0]);
    VariantInit(&two[1]);
    two[0].vt = VT_I4;
    two[0].lVal = 1;
    two[1] = two[0];
    c = invoke_named(forms, 0, DISPATCH_METHOD, two, 2, NULL, 0);
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);

    scope = "type mismatch";
    c = put(project, 0x68030017, DISPATCH_PROPERTYPUT, &object); /* an object as the path */
    CHECK_EQ(c.hr, DISP_E_TYPEMISMATCH);
    /* The index of the offending argument in the argument array. It starts as 0xFFFFFFFF, so the 0
       here was written by the server. */
    CHECK_EQ(c.arg_error, 0);
    done(&c);
    VARIANT null_value;
    VariantInit(&null_value);
    /* Null is a value of its own and is expected not to be converted to an empty path. */
    null_value.vt = VT_NULL;
    c = put(project, 0x68030017, DISPATCH_PROPERTYPUT, &null_value);
    CHECK_EQ(c.hr, DISP_E_TYPEMISMATCH);
    CHECK_EQ(c.arg_error, 0);
    done(&c);
    VARIANT other;
    VariantInit(&other);
    other.vt = VT_DISPATCH;
    /* It is an object, so the type of the VARIANT is right; the refusal has to come from checking
       which kind of collection it is. The reference is borrowed and not cleared. */
    other.pdispVal = classes; /* a ClassCollection into ProjectForms */
    c = put(project, 0x40030002, DISPATCH_PROPERTYPUTREF, &other);
    CHECK_EQ(c.hr, DISP_E_TYPEMISMATCH);
    CHECK_EQ(c.arg_error, 0);
    done(&c);

    scope = "named arguments";
    /* Item(index:=1): the parameter named by its position. */
    DISPID named = 0;
    c = invoke_named(forms, 0, DISPATCH_METHOD, &extra, 1, &named, 1);
    CHECK_EQ(c.hr, S_OK);
    CHECK_EQ(c.value.vt, VT_DISPATCH);
    done(&c);
    /* An assignment's only named argument is its value. */
    c = invoke_named(project, 0x68030017, DISPATCH_PROPERTYPUT, &extra, 1, &named, 1);
    CHECK_EQ(c.hr, DISP_E_NONAMEDARGS);
    done(&c);

    release(classes);
    release(forms);
    release(project);
    scope = "";
}

void lb_collection_properties(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    if (project == NULL) return;
    scope = "the same collection on every get";
    IDispatch* forms = get_object(project, "ProjectForms");
    IDispatch* again = get_object(project, "ProjectForms");
    /* The first test is needed because two missing objects have the same NULL identity. */
    CHECK(forms != NULL && identity(forms) == identity(again));
    release(again);

    scope = "putref of Nothing, then a new collection";
    VARIANT nothing;
    VariantInit(&nothing);
    nothing.vt = VT_DISPATCH;
    /* Assigning Nothing drops the project's collection, and the next get has to build another.
       forms still holds the old one, so its address cannot have been given to the new one and the
       comparison of identities is reliable. */
    nothing.pdispVal = NULL;
    call c = put(project, 0x40030002, DISPATCH_PROPERTYPUTREF, &nothing);
    CHECK_EQ(c.hr, S_OK);
    done(&c);
    IDispatch* fresh = get_object(project, "ProjectForms");
    CHECK(fresh != NULL && identity(fresh) != identity(forms));

    scope = "putref of a collection the client holds";
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_DISPATCH;
    held.pdispVal = forms;
    /* Puts the first collection back in place of the new one. The get after it has to return that
       very object, not a copy of it. */
    c = put(project, dispid_of(project, "ProjectForms"), DISPATCH_PROPERTYPUTREF, &held);
    CHECK_EQ(c.hr, S_OK);
    done(&c);
    again = get_object(project, "ProjectForms");
    CHECK(again != NULL && identity(again) == identity(forms));
    release(again);
    release(fresh);
    release(forms);

    scope = "putref of a collection created directly, for each property";
    /* The two lists and the DISPIDs run in parallel: entry i has the number 0x40030002 + i, so
       ProjectModules is 0x40030004. Reordering one list breaks the match. */
    const char* properties[] = {"ProjectForms", "ProjectClasses", "ProjectModules",
                                "ProjectControls"};
    const char* progids[] = {"Larkspan.FormCollection", "Larkspan.ClassCollection",
                             "Larkspan.ModuleCollection", "Larkspan.ControlCollection"};
    for (int i = 0; i < 4; ++i) {
        scope = properties[i];
        IDispatch* created = create(progids[i]);
        if (created == NULL) continue;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BYREF | VT_VARIANT;
        VARIANT inner;
        VariantInit(&inner);
        inner.vt = VT_DISPATCH;
        inner.pdispVal = created;
        /* The object is passed through a reference to a VARIANT, the way a script passes a
           variable. Neither VARIANT owns it; created holds the reference and is released at the
           end of the turn. */
        value.pvarVal = &inner;
        c = put(project, 0x40030002 + i, DISPATCH_PROPERTYPUTREF, &value);
        CHECK_EQ(c.hr, S_OK);
        done(&c);
        IDispatch* got = get_object(project, properties[i]);
        CHECK(got != NULL && identity(got) == identity(created));
        release(got);
        /* Reads the property a second time, by number, and compares while by_dispid still holds
           the object. */
        call by_dispid = invoke(project, 0x40030002 + i, DISPATCH_PROPERTYGET);
        CHECK_EQ(by_dispid.value.vt, VT_DISPATCH);
        CHECK(by_dispid.value.vt == VT_DISPATCH &&
              identity(by_dispid.value.pdispVal) == identity(created));
        done(&by_dispid);
        release(created);
    }

    scope = "Refresh gives new collections";
    /* Held across the Refresh, so that the old collection stays alive and a new one cannot take
       its address, which would make the two look the same. */
    IDispatch* before = get_object(project, "ProjectModules");
    c = invoke(project, dispid_of(project, "refresh"), DISPATCH_METHOD);
    CHECK_EQ(c.hr, S_OK);
    CHECK_EQ(c.value.vt, VT_EMPTY);
    done(&c);
    IDispatch* after = get_object(project, "ProjectModules");
    CHECK(before != NULL && after != NULL && identity(before) != identity(after));
    release(before);
    release(after);
    release(project);
    scope = "";
}

void lb_member_outlives_collection(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    if (project == NULL) return;
    IDispatch* controls = get_object(project, "ProjectControls");
    IDispatch* control = controls != NULL ? item_at(controls, 1) : NULL;
    /* Leaves the client with the member alone. Its complete table is checked after this, including
       the answers that depend on its file, so the member must keep whatever it needs by itself. */
    release(controls);
    release(project);
    scope = "a member kept after its collection and project";
    CHECK(control != NULL);
    if (control != NULL) check_answers(control, kCtlDial, COUNT(kCtlDial));
    release(control);
    scope = "";
}

/* ---- Default members, named arguments, For Each ---------------------------------------- */

static VARIANT long_value(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

/* Checks a call's result is the object `expected` (an identity). */
static void check_object(call* c, IUnknown* expected) {
    CHECK_EQ(c->hr, S_OK);
    CHECK_EQ(c->value.vt, VT_DISPATCH);
    /* The test for NULL keeps a NULL object in the result from matching an expected identity that
       is also missing. */
    CHECK(c->value.vt == VT_DISPATCH && expected != NULL &&
          identity(c->value.pdispVal) == expected);
}

void lb_arguments_reach_the_default_member(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    IDispatch* forms = project != NULL ? get_object(project, "ProjectForms") : NULL;
    IDispatch* first = forms != NULL ? item_at(forms, 1) : NULL;
    IDispatch* second = forms != NULL ? item_at(forms, 2) : NULL;
    if (first == NULL || second == NULL) {
        release(first);
        release(second);
        release(forms);
        release(project);
        return;
    }
    const DISPID forms_id = dispid_of(project, "ProjectForms");
    /* A script's call looks the same for a method and a property, so both flags are set. The
       server has to decide from the member which of them applies. */
    const WORD script = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    VARIANT one = long_value(1), ninety_nine = long_value(99);
    /* Names for the arguments below: 0 is Item's only parameter, and 1 lies beyond it, so it names
       nothing. */
    DISPID position = 0, unknown = 1;
    call c;

    scope = "ProjectForms(1)";
    /* ProjectForms itself has no parameter. The argument goes on to the default member of the
       collection it returns, so one call gives the form and not the collection. */
    c = invoke_named(project, forms_id, script, &one, 1, NULL, 0);
    check_object(&c, identity(first));
    done(&c);
    scope = "ProjectForms(\"e2\"), the key in a script's variable";
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = bstr("e2");
    VARIANT variable;
    VariantInit(&variable);
    variable.vt = VT_BYREF | VT_VARIANT;
    /* Two levels: the argument refers to key, and key owns the string. Only key is cleared
       afterwards. */
    variable.pvarVal = &key;
    c = invoke_named(project, forms_id, script, &variable, 1, NULL, 0);
    check_object(&c, identity(second));
    if (c.hr == S_OK && c.value.vt == VT_DISPATCH) {
        scope = "ProjectForms(\"e2\").GetFormName";
        /* Called on the object inside c, so it has to happen before done(&c) drops that reference. */
        call name = invoke(c.value.pdispVal, 0x40030000, script);
        CHECK_EQ(name.hr, S_OK);
        CHECK(name.value.vt == VT_BSTR && bstr_is(name.value.bstrVal, kFrmAbout[0].text));
        done(&name);
    }
    done(&c);
    VariantClear(&key);
    scope = "ProjectForms(index:=2)";
    VARIANT two = long_value(2);
    /* The name 0 belongs to Item's parameter, not to ProjectForms, so the names have to be handed
       on together with the values. */
    c = invoke_named(project, forms_id, script, &two, 1, &position, 1);
    check_object(&c, identity(second));
    done(&c);
    scope = "ProjectClasses(1).TotalGetProperties";
    c = invoke_named(project, dispid_of(project, "ProjectClasses"), script, &one, 1, NULL, 0);
    CHECK_EQ(c.hr, S_OK);
    if (c.hr == S_OK && c.value.vt == VT_DISPATCH) {
        call n =
            invoke(c.value.pdispVal, dispid_of(c.value.pdispVal, "TotalGetProperties"), script);
        CHECK_EQ(n.value.vt, VT_I2);
        CHECK_EQ(n.value.iVal, number_of(kClsOrder, COUNT(kClsOrder), "TotalGetProperties"));
        done(&n);
    }
    done(&c);

    /* The collection's own failure, source and description included. */
    scope = "ProjectForms(99)";
    c = invoke_named(project, forms_id, script, &ninety_nine, 1, NULL, 0);
    /* The exception record must arrive just as it does from a direct Item call, though the failure
       happens one step after the property get. */
    check_platform_error(&c, 9, "Subscript out of range");
    done(&c);
    scope = "ProjectModules(\"E9\")";
    key.vt = VT_BSTR;
    /* key was cleared after its first use, so it owns nothing now and can take a new string. */
    key.bstrVal = bstr("E9");
    c = invoke_named(project, dispid_of(project, "ProjectModules"), script, &key, 1, NULL, 0);
    check_platform_error(&c, 5, "Invalid procedure call or argument");
    done(&c);
    VariantClear(&key);
    scope = "ProjectForms(where:=1): Item's own answer";
    c = invoke_named(project, forms_id, script, &one, 1, &unknown, 1);
    CHECK_EQ(c.hr, DISP_E_PARAMNOTFOUND);
    CHECK_EQ(c.arg_error, 0);
    done(&c);

    scope = "results without a default member";
    /* The result is a number and has no default member to take the argument. The next call shows
       the same with a text. */
    c = invoke_named(forms, dispid_of(forms, "CountForms"), script, &one, 1, NULL, 0);
    CHECK_EQ(c.hr, DISP_E_NOTACOLLECTION);
    done(&c);
    c = invoke_named(first, 0x40030000, DISPATCH_PROPERTYGET, &one, 1, NULL, 0);
    CHECK_EQ(c.hr, DISP_E_NOTACOLLECTION);
    CHECK_EQ(c.value.vt, VT_EMPTY);
    done(&c);

    scope = "no result asked for, or an assignment";
    /* Nothing is forwarded unless a result is asked for, so the argument counts as one too many
       for ProjectForms itself. */
    c = invoke_without_result(project, forms_id, script, &one, 1);
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);
    VARIANT values[2];
    VariantInit(&values[0]);
    values[0].vt = VT_DISPATCH;
    values[0].pdispVal = forms; /* not owned: never cleared */
    /* The value being assigned stands first because named arguments lead the array; the index
       follows as the argument by position. An assignment with an index is not handed on to the
       default member. */
    values[1] = one;
    DISPID put_name = DISPID_PROPERTYPUT;
    c = invoke_named(project, forms_id, DISPATCH_PROPERTYPUTREF, values, 2, &put_name, 1);
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);

    scope = "the property's own failure comes first";
    IDispatch* fresh = create("Larkspan.ProjectBasics");
    if (fresh != NULL) {
        /* A new project has no path, so the get fails before there is a result. The caller has to
           see that error rather than DISP_E_NOTACOLLECTION, which the same call gives when the get
           succeeds. */
        c = invoke_named(fresh, 0x68030015, script, &one, 1, NULL, 0);
        check_exception(&c, 0xFFFFFF21u, "ProjectBasics DLL", "Project Path Not Set");
        done(&c);
    }
    release(fresh);

    /* Named arguments name the parameter by its position. */
    scope = "Item(index:=1)";
    c = invoke_named(forms, dispid_of(forms, "Item"), DISPATCH_METHOD, &one, 1, &position, 1);
    check_object(&c, identity(first));
    done(&c);
    scope = "unknown parameters";
    /* Named arguments come first in args, so entry i of named belongs to args[i] and arg_error is
       an index into the same array. In the second case 0 is known and 7 is not, so argument 1 is
       blamed. In the third the parameter is given by name and by position, and the surplus is an
       error of count that blames no argument. */
    struct {
        const char* what;
        IDispatch* object;
        DISPID member;
        UINT count;
        DISPID named[2];
        UINT named_count;
        HRESULT hr;
        UINT arg_error;
    } cases[] = {
        {"Item(where:=1)", forms, 0, 1, {1}, 1, DISP_E_PARAMNOTFOUND, 0},
        {"Item(index:=1, where:=2)", forms, 0, 2, {0, 7}, 2, DISP_E_PARAMNOTFOUND, 1},
        {"Item(1, index:=1)", forms, 0, 2, {0}, 1, DISP_E_BADPARAMCOUNT, 0xFFFFFFFFu},
        {"GetTotalLinesInForm(index:=1)", first, 0x60030000, 1, {0}, 1, DISP_E_PARAMNOTFOUND, 0},
    };
    VARIANT args[2] = {one, two};
    for (size_t i = 0; i < COUNT(cases); ++i) {
        scope = cases[i].what;
        c = invoke_named(cases[i].object, cases[i].member, script, args, cases[i].count,
                         cases[i].named, cases[i].named_count);
        CHECK_EQ(c.hr, cases[i].hr);
        CHECK_EQ(c.arg_error, cases[i].arg_error);
        CHECK_EQ(c.value.vt, VT_EMPTY);
        done(&c);
    }

    release(first);
    release(second);
    release(forms);
    release(project);
    scope = "";
}

/* Asks for the enumerator as For Each does, through DISPID_NEWENUM. The result arrives as a plain
   IUnknown and is queried for IEnumVARIANT; that query gives the returned pointer its own
   reference, so done() can drop the first one. The caller releases the walk, or gets NULL. */
static IEnumVARIANT* new_enum(IDispatch* collection, WORD flags) {
    call c = invoke(collection, DISPID_NEWENUM, flags);
    CHECK_EQ(c.hr, S_OK);
    CHECK_EQ(c.value.vt, VT_UNKNOWN);
    IEnumVARIANT* walk = NULL;
    if (c.hr == S_OK && c.value.vt == VT_UNKNOWN && c.value.punkVal != NULL)
        CHECK_EQ(c.value.punkVal->lpVtbl->QueryInterface(c.value.punkVal, &IID_IEnumVARIANT,
                                                         (void**)&walk),
                 S_OK);
    done(&c);
    return walk;
}

/* Next, one at a time to the end and once past it: every member in
 * position order, the same object Item gives. */
static void check_walk(IEnumVARIANT* walk, IDispatch* collection, LONG count) {
    /* The walk has to stand at its start. The one extra turn checks the end; for an empty
       collection it is the only turn. */
    for (LONG i = 1; i <= count + 1; ++i) {
        VARIANT item = long_value(-1); /* holds nothing to free: Next overwrites it */
        ULONG fetched = 99;
        HRESULT hr = walk->lpVtbl->Next(walk, 1, &item, &fetched);
        if (i <= count) {
            CHECK_EQ(hr, S_OK);
            CHECK_EQ(fetched, 1);
            CHECK_EQ(item.vt, VT_DISPATCH);
            /* Fetched while item still holds the object. A member is the same object only as long
               as somebody keeps it, so clearing item first could make Item build another one. */
            IDispatch* expected = item_at(collection, i);
            CHECK(item.vt == VT_DISPATCH && identity(item.pdispVal) == identity(expected));
            release(expected);
        } else {
            CHECK_EQ(hr, S_FALSE);
            CHECK_EQ(fetched, 0);
            CHECK_EQ(item.vt, VT_EMPTY);
        }
        /* Drops the reference that Next handed over; on the last turn there is nothing to drop. */
        VariantClear(&item);
    }
}

void lb_for_each_over_every_collection(const char* fixtures) {
    const char* properties[] = {"ProjectForms", "ProjectClasses", "ProjectModules",
                                "ProjectControls"};
    /* Parallel to properties: kinds[k] is the name of the blocks in expected.txt that count the
       members of properties[k]. */
    const char* kinds[] = {"form", "class", "module", "user_control"};
    /* The missing member files of Paths.vbp are walked like any other. */
    struct {
        const char* folder;
        const char* file;
    } projects[] = {
        {"normal", "normal/Normal.vbp"},
        {"nomembers", "nomembers/NoMembers.vbp"},
        {"paths", "paths/Paths.vbp"},
        {"edge", "edge/Edge.vbp"},
    };
    /* The enumerator has to be reachable as a method, as a property, or with both flags, since
       clients differ in what they pass. */
    const WORD flag_choices[] = {DISPATCH_METHOD | DISPATCH_PROPERTYGET, DISPATCH_METHOD,
                                 DISPATCH_PROPERTYGET};
    /* scope points into this buffer during the walks, which is why it is set back to a literal
       before the function returns. */
    char what[256];
    for (size_t p = 0; p < COUNT(projects); ++p) {
        IDispatch* project = open_project(fixtures, projects[p].file);
        if (project == NULL) continue;
        for (size_t k = 0; k < COUNT(properties); ++k) {
            snprintf(what, sizeof what, "%s of %s", properties[k], projects[p].file);
            scope = what;
            IDispatch* collection = get_object(project, properties[k]);
            if (collection == NULL) continue;
            CHECK_EQ(dispid_of(collection, "_NewEnum"), DISPID_NEWENUM);
            CHECK_EQ(dispid_of(collection, "_newenum"), DISPID_NEWENUM);
            for (size_t f = 0; f < COUNT(flag_choices); ++f) {
                /* A new walk for each choice of flags, because check_walk leaves the one it is
                   given at its end. */
                IEnumVARIANT* walk = new_enum(collection, flag_choices[f]);
                if (walk != NULL)
                    check_walk(walk, collection,
                               expected_count(fixtures, projects[p].folder, kinds[k]));
                if (walk != NULL) walk->lpVtbl->Release(walk);
            }
            release(collection);
        }
        release(project);
    }
    scope = "";
}

void lb_enumerator_semantics(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    IDispatch* forms = project != NULL ? get_object(project, "ProjectForms") : NULL;
    IEnumVARIANT* walk = forms != NULL ? new_enum(forms, DISPATCH_METHOD) : NULL;
    if (walk == NULL) {
        release(forms);
        release(project);
        return;
    }
    /* Held to the end: a member object is the same only while it lives. */
    IDispatch* first_form = item_at(forms, 1);
    IDispatch* second_form = item_at(forms, 2);
    IUnknown* first = identity(first_form);
    IUnknown* second = identity(second_form);
    /* Not initialised: Next writes the slots, and each one is cleared after it has been filled so
       that the array can be used again. */
    VARIANT items[3];
    ULONG fetched = 0;
    const IEnumVARIANTVtbl* e = walk->lpVtbl;

    scope = "Next past the end: S_FALSE with the count fetched";
    /* Three are asked for and two exist. Both arrive, the result says that there were fewer than
       asked, and the unused slot is set to empty, which is what makes clearing all three slots
       valid. */
    CHECK_EQ(e->Next(walk, 3, items, &fetched), S_FALSE);
    CHECK_EQ(fetched, 2);
    CHECK(items[0].vt == VT_DISPATCH && identity(items[0].pdispVal) == first);
    CHECK(items[1].vt == VT_DISPATCH && identity(items[1].pdispVal) == second);
    CHECK_EQ(items[2].vt, VT_EMPTY);
    for (int i = 0; i < 3; ++i) VariantClear(&items[i]);
    CHECK_EQ(e->Next(walk, 1, items, &fetched), S_FALSE);
    CHECK_EQ(fetched, 0);

    scope = "Reset starts over";
    CHECK_EQ(e->Reset(walk), S_OK);
    CHECK_EQ(e->Next(walk, 2, items, &fetched), S_OK);
    CHECK_EQ(fetched, 2);
    VariantClear(&items[0]);
    VariantClear(&items[1]);

    scope = "Skip";
    CHECK_EQ(e->Reset(walk), S_OK);
    CHECK_EQ(e->Skip(walk, 1), S_OK);
    CHECK_EQ(e->Next(walk, 1, items, NULL), S_OK); /* one item: the count may be NULL */
    CHECK(items[0].vt == VT_DISPATCH && identity(items[0].pdispVal) == second);
    VariantClear(&items[0]);
    CHECK_EQ(e->Reset(walk), S_OK);
    /* Skipping more than remain moves to the end and says so; the Next after it finds nothing.
       Skipping none succeeds even there. */
    CHECK_EQ(e->Skip(walk, 3), S_FALSE);
    CHECK_EQ(e->Next(walk, 1, items, &fetched), S_FALSE);
    CHECK_EQ(e->Skip(walk, 1), S_FALSE);
    CHECK_EQ(e->Skip(walk, 0), S_OK);

    scope = "Clone keeps the position; each walks on its own";
    CHECK_EQ(e->Reset(walk), S_OK);
    CHECK_EQ(e->Next(walk, 1, items, &fetched), S_OK);
    /* Cleared before the next use, because Next overwrites the slot without releasing what it
       holds. */
    VariantClear(&items[0]);
    IEnumVARIANT* copy = NULL;
    CHECK_EQ(e->Clone(walk, &copy), S_OK);
    if (copy != NULL) {
        CHECK_EQ(copy->lpVtbl->Next(copy, 1, items, &fetched), S_OK);
        CHECK(items[0].vt == VT_DISPATCH && identity(items[0].pdispVal) == second);
        VariantClear(&items[0]);
        /* The copy is now at its end while the original still stands at the second form, which the
           calls on walk below confirm. */
        CHECK_EQ(copy->lpVtbl->Next(copy, 1, items, &fetched), S_FALSE);
    }
    CHECK_EQ(e->Next(walk, 1, items, &fetched), S_OK);
    CHECK(items[0].vt == VT_DISPATCH && identity(items[0].pdispVal) == second);
    VariantClear(&items[0]);

    scope = "arguments of Next and the interfaces";
    /* Without the count a caller asking for two could not know how many slots were filled, so it
       may be left out only when asking for one. */
    CHECK_EQ(e->Next(walk, 2, items, NULL), E_INVALIDARG);
    CHECK_EQ(e->Next(walk, 0, NULL, &fetched), S_OK);
    CHECK_EQ(fetched, 0);
    void* other = NULL;
    CHECK_EQ(e->QueryInterface(walk, &IID_IDispatch, &other), E_NOINTERFACE);
    CHECK(other == NULL);
    /* Shows that the refusal above was about the interface, not the query. The reference it gives
       is returned at once. */
    CHECK_EQ(e->QueryInterface(walk, &IID_IUnknown, &other), S_OK);
    if (other != NULL) ((IUnknown*)other)->lpVtbl->Release((IUnknown*)other);

    scope = "the walk keeps its collection alive";
    /* Both are let go while the walks remain, so from here on only the walks can keep the
       collection. The two forms are still held by the client until the end. */
    release(forms);
    release(project);
    /* The copy is tested as well, since it has to hold the collection on its own: the first turn
       of the loop releases the original before the copy is used. */
    IEnumVARIANT* walks[2] = {walk, copy};
    for (int w = 0; w < 2; ++w) {
        if (walks[w] == NULL) continue;
        CHECK_EQ(walks[w]->lpVtbl->Reset(walks[w]), S_OK);
        CHECK_EQ(walks[w]->lpVtbl->Next(walks[w], 2, items, &fetched), S_OK);
        const char* names[2] = {kFrmMain[0].text, kFrmAbout[0].text};
        for (int i = 0; i < 2; ++i) {
            if (items[i].vt != VT_DISPATCH) continue;
            call name = invoke(items[i].pdispVal, 0x40030000, DISPATCH_PROPERTYGET);
            CHECK(name.value.vt == VT_BSTR && bstr_is(name.value.bstrVal, names[i]));
            done(&name);
            VariantClear(&items[i]);
        }
        /* The last use of walk and copy; nothing after the loop may touch them. */
        walks[w]->lpVtbl->Release(walks[w]);
    }
    release(first_form);
    release(second_form);
    scope = "";
}

void lb_new_enum_errors(const char* fixtures) {
    IDispatch* project = open_project(fixtures, "normal/Normal.vbp");
    IDispatch* classes = project != NULL ? get_object(project, "ProjectClasses") : NULL;
    if (classes == NULL) {
        release(project);
        return;
    }
    VARIANT one = long_value(1);
    /* One variable serves all the calls below, which works because done() empties it before each
       new assignment. */
    call c;
    scope = "_NewEnum takes no argument";
    /* Compare lb_arguments_reach_the_default_member: a surplus argument to ProjectForms goes to
       the returned object, but the enumerator's caller gets an error of count instead. */
    c = invoke_named(classes, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &one, 1, NULL,
                     0);
    CHECK_EQ(c.hr, DISP_E_BADPARAMCOUNT);
    done(&c);
    scope = "_NewEnum is read only";
    c = put(classes, DISPID_NEWENUM, DISPATCH_PROPERTYPUT, &one);
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    scope = "nobody asked for the walk";
    /* Succeeds although the walk has nowhere to go. No enumerator reaches the client, so there is
       nothing to release but the empty result. */
    c = invoke_without_result(classes, DISPID_NEWENUM, DISPATCH_METHOD, NULL, 0);
    CHECK_EQ(c.hr, S_OK);
    done(&c);
    scope = "only collections are walked";
    c = invoke(project, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    CHECK_EQ(c.hr, DISP_E_MEMBERNOTFOUND);
    done(&c);
    BSTR name = bstr("_NewEnum");
    DISPID id = 0;
    /* GetIDsOfNames is called directly because dispid_of treats a failed lookup as a failed check.
       The project has to deny the member by name as it did by number. */
    CHECK_EQ(project->lpVtbl->GetIDsOfNames(project, &IID_NULL, &name, 1, 0, &id),
             DISP_E_UNKNOWNNAME);
    SysFreeString(name);
    release(classes);
    release(project);
    scope = "";
}

#include "automation/dispatcher.h"

#include <cstring>
#include <string>

#include "automation/conversions.h"

namespace larkspan::automation {
namespace {

bool SameNameIgnoringCase(std::string_view name, const OLECHAR* candidate) {
    std::size_t i = 0;
    for (; i < name.size(); ++i) {
        OLECHAR c = candidate[i];
        if (c == u'\0' || c > 0x7F) return false;
        auto lower = [](unsigned v) { return v >= 'A' && v <= 'Z' ? v + 32 : v; };
        if (lower(c) != lower(static_cast<unsigned char>(name[i]))) return false;
    }
    return candidate[i] == u'\0';
}

const Member* FindByName(const Interface& iface, const OLECHAR* name) {
    for (const Member& m : iface.members)
        if (IsDispatched(m) && SameNameIgnoringCase(m.name, name)) return &m;
    return nullptr;
}

// The flags that reach a member: its kind's. For Each asks for the
// enumerator as a method or as a property get, as clients differ.
WORD ReachingFlags(const Member& m) {
    auto flags = static_cast<WORD>(m.kind);
    if (m.result.type == ValueType::kEnumerator) flags |= DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    return flags;
}

template <class... Args>
HRESULT CallEntry(void* self, std::size_t slot, Args... args) {
    using Entry = HRESULT(STDMETHODCALLTYPE*)(void*, Args...);
    return reinterpret_cast<Entry>(platform::VtableEntry(self, slot))(self, args...);
}

// Calls a get or a method and stores its result (into a VARIANT or
// nowhere: a result nobody asked for is released).
HRESULT CallForResult(void* self, std::size_t slot, const Member& member, VARIANT* index,
                      VARIANT* result) {
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = S_OK;
    switch (member.result.type) {
        case ValueType::kText:
            hr = CallEntry(self, slot, &V_BSTR(&out));
            V_VT(&out) = VT_BSTR;
            break;
        case ValueType::kInteger:
            hr = CallEntry(self, slot, &V_I2(&out));
            V_VT(&out) = VT_I2;
            break;
        case ValueType::kLong:
            hr = CallEntry(self, slot, &V_I4(&out));
            V_VT(&out) = VT_I4;
            break;
        case ValueType::kStringArray:
            hr = CallEntry(self, slot, &V_ARRAY(&out));
            V_VT(&out) = VT_ARRAY | VT_BSTR;
            break;
        case ValueType::kObject: {
            void* object = nullptr;
            hr = index != nullptr ? CallEntry(self, slot, *index, &object)
                                  : CallEntry(self, slot, &object);
            V_DISPATCH(&out) = static_cast<IDispatch*>(object);
            V_VT(&out) = VT_DISPATCH;
            break;
        }
        case ValueType::kNone:
        case ValueType::kVariant:
            hr = CallEntry(self, slot);
            break;
        case ValueType::kEnumerator:
            hr = E_UNEXPECTED;  // dispatch-only: no entry to call
            break;
    }
    if (FAILED(hr)) {
        VariantInit(&out);  // a failing entry hands out nothing
        return hr;
    }
    if (result != nullptr)
        *result = out;
    else
        VariantClear(&out);
    return hr;
}

// An owned or borrowed BSTR for a text argument.
class TextArgument {
  public:
    explicit TextArgument(const platform::OleString& text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~TextArgument() { SysFreeString(text_); }
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;
    BSTR* get() { return &text_; }
    bool ok() const { return text_ != nullptr; }

  private:
    BSTR text_;
};

// The status of a call, or that its argument could not be converted.
struct CallOutcome {
    bool argument_converted = true;
    HRESULT hr = S_OK;
};
constexpr CallOutcome kArgumentMismatch{false, DISP_E_TYPEMISMATCH};

CallOutcome CallPut(void* self, std::size_t slot, const Member& member, const VARIANT& argument) {
    const Parameter& parameter = *member.parameter;
    if (parameter.type.type == ValueType::kText) {
        std::optional<platform::OleString> text = TextFromVariant(argument);
        if (!text) return kArgumentMismatch;
        TextArgument value(*text);
        if (!value.ok()) return {true, E_OUTOFMEMORY};
        return {true, parameter.by_reference ? CallEntry(self, slot, value.get())
                                             : CallEntry(self, slot, *value.get())};
    }
    // An object argument: Nothing, or an object offering the interface.
    std::optional<VARIANT> plain = ValueOf(argument);
    if (!plain || (V_VT(&*plain) != VT_DISPATCH && V_VT(&*plain) != VT_UNKNOWN))
        return kArgumentMismatch;
    IUnknown* given = V_UNKNOWN(&*plain);
    if (given == nullptr) return {true, CallEntry(self, slot, static_cast<void*>(nullptr))};
    void* typed = nullptr;
    if (FAILED(given->QueryInterface(Class(parameter.type.object).iface.iid, &typed)) ||
        typed == nullptr)
        return kArgumentMismatch;
    HRESULT hr = CallEntry(self, slot, typed);
    static_cast<IUnknown*>(typed)->Release();
    return {true, hr};
}

// Moves the thread's error information into the exception record.
void FillException(HRESULT hr, EXCEPINFO* exception) {
    std::memset(exception, 0, sizeof *exception);
    exception->scode = hr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
        info->Release();
    }
}

// A member that failed: its error in the exception record (when given).
HRESULT MemberFailed(HRESULT hr, EXCEPINFO* exception) {
    if (exception != nullptr) FillException(hr, exception);
    return DISP_E_EXCEPTION;
}

// Arguments to a property get that takes none, when a result is asked
// for, are the arguments of the default member of the object it returns.
bool ChainsToDefaultMember(const Member& member, const DISPPARAMS& params, const VARIANT* result) {
    return member.kind == MemberKind::kPropertyGet && member.parameter == nullptr &&
           params.cArgs != 0 && result != nullptr;
}

// Invokes DISPID_VALUE of the object (owned by `object`, released here)
// with the caller's arguments, and returns what it returns.
HRESULT InvokeDefaultMember(VARIANT& object, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* arg_error) {
    HRESULT hr = DISP_E_NOTACOLLECTION;
    if (V_VT(&object) == VT_DISPATCH && V_DISPATCH(&object) != nullptr)
        hr = V_DISPATCH(&object)->Invoke(DISPID_VALUE, IID_NULL, 0,
                                         DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, result,
                                         exception, arg_error);
    VariantClear(&object);
    return hr;
}

// Named arguments: an assignment's value (DISPID_PROPERTYPUT), or else the
// member's parameter by its position, 0.
HRESULT CheckNamedArguments(const Member& member, bool is_put, const DISPPARAMS& params,
                            UINT* arg_error) {
    if (is_put) {
        if (params.cNamedArgs > 1 ||
            (params.cNamedArgs == 1 && params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_NONAMEDARGS;
        return S_OK;
    }
    for (UINT i = 0; i < params.cNamedArgs; ++i)
        if (member.parameter == nullptr || params.rgdispidNamedArgs[i] != 0) {
            if (arg_error != nullptr) *arg_error = i;  // rgvarg[i] carries that name
            return DISP_E_PARAMNOTFOUND;
        }
    return S_OK;
}

}  // namespace

const Member* FindDispatchedMember(const Interface& iface, DISPID dispid, WORD flags) {
    for (const Member& m : iface.members)
        if (IsDispatched(m) && m.dispid == dispid && (flags & ReachingFlags(m)) != 0) return &m;
    return nullptr;
}

HRESULT DispatchGetIDsOfNames(const Interface& iface, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* dispids) {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (names == nullptr || dispids == nullptr || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) dispids[i] = DISPID_UNKNOWN;
    if (names[0] == nullptr) return E_INVALIDARG;
    const Member* member = FindByName(iface, names[0]);
    if (member == nullptr) return DISP_E_UNKNOWNNAME;
    dispids[0] = member->dispid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        // A parameter name of any kind of the member (its get, put, ...).
        for (const Member& m : iface.members)
            if (IsDispatched(m) && m.dispid == member->dispid && m.parameter != nullptr &&
                names[i] != nullptr && SameNameIgnoringCase(m.parameter->name, names[i]))
                dispids[i] = 0;
        if (dispids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoke(const Interface& iface, void* self, DispatchOnlyMembers* extra,
                       DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* arg_error) {
    if (result != nullptr) VariantInit(result);
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const Member* member = FindDispatchedMember(iface, dispid, flags);
    if (member == nullptr || (!HasTableEntry(*member) && extra == nullptr))
        return DISP_E_MEMBERNOTFOUND;
    if (params == nullptr || (params->cArgs != 0 && params->rgvarg == nullptr) ||
        (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;

    if (ChainsToDefaultMember(*member, *params, result)) {
        VARIANT object;
        VariantInit(&object);
        HRESULT hr = CallForResult(self, TableSlot(iface, *member), *member, nullptr, &object);
        if (FAILED(hr)) return MemberFailed(hr, exception);
        return InvokeDefaultMember(object, params, result, exception, arg_error);
    }

    bool is_put =
        member->kind == MemberKind::kPropertyPut || member->kind == MemberKind::kPropertyPutRef;
    if (HRESULT hr = CheckNamedArguments(*member, is_put, *params, arg_error); FAILED(hr))
        return hr;
    UINT expected = member->parameter != nullptr ? 1 : 0;
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;

    CallOutcome outcome;
    if (!HasTableEntry(*member)) {
        outcome.hr = extra->CallDispatchOnly(*member, result);
    } else if (is_put) {
        outcome = CallPut(self, TableSlot(iface, *member), *member, params->rgvarg[0]);
    } else if (member->parameter != nullptr) {
        // Item's index is a Variant: passed on as given; a reference to a
        // VARIANT (a script's variable) is passed as the VARIANT it names.
        std::optional<VARIANT> index = params->rgvarg[0];
        if (V_VT(&params->rgvarg[0]) == (VT_BYREF | VT_VARIANT)) {
            index.reset();
            if (V_VARIANTREF(&params->rgvarg[0]) != nullptr)
                index = *V_VARIANTREF(&params->rgvarg[0]);
        }
        outcome = index ? CallOutcome{true, CallForResult(self, TableSlot(iface, *member), *member,
                                                          &*index, result)}
                        : kArgumentMismatch;
    } else {
        outcome.hr = CallForResult(self, TableSlot(iface, *member), *member, nullptr, result);
    }
    if (!outcome.argument_converted) {
        if (arg_error != nullptr) *arg_error = 0;  // the one argument, rgvarg[0]
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(outcome.hr)) return MemberFailed(outcome.hr, exception);
    return S_OK;
}

}  // namespace larkspan::automation

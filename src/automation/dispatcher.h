// IDispatch from the type library: names and DISPIDs of an interface's
// dispatched members, and Invoke, which checks and converts the arguments
// and calls the member's own entry of the dual interface.
#pragma once

#include "automation/type_library.h"
#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// The members of an object that have no entry in its function table
// (Reach::kDispatchOnly): the object answers them itself.
class DispatchOnlyMembers {
  public:
    // Stores the member's result in *result (nothing when result is NULL);
    // a failure returns its HRESULT with the thread's error information set.
    virtual HRESULT CallDispatchOnly(const Member& member, VARIANT* result) = 0;

  protected:
    ~DispatchOnlyMembers() = default;
};

// The dispatched member with the DISPID and a kind among `flags`; nullptr
// when none. An enumerator is reached as a method or as a property get.
const Member* FindDispatchedMember(const Interface& iface, DISPID dispid, WORD flags);

// Names are compared without regard to case; further names after the
// member's are its parameter names.
HRESULT DispatchGetIDsOfNames(const Interface& iface, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* dispids);

// `self` is the object's pointer of interface `iface`; `extra` answers its
// dispatch-only members (nullptr when it has none). A member is selected
// by its DISPID and a kind among `flags`; a failing member gives
// DISP_E_EXCEPTION with the error in `exception` (when given).
//
// Arguments given to a property get that takes none go to the default
// member of the object it returns (p.ProjectForms(1) is
// p.ProjectForms.Item(1)) when the caller asks for a result. A named
// argument names the member's parameter by its position (0); an
// assignment's only named argument is its value, DISPID_PROPERTYPUT.
HRESULT DispatchInvoke(const Interface& iface, void* self, DispatchOnlyMembers* extra,
                       DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* arg_error);

}  // namespace larkspan::automation

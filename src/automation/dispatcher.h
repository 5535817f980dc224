// IDispatch from the type library: names and DISPIDs of an interface's
// described members, and Invoke, which checks and converts the arguments
// and calls the member's own entry of the dual interface.
#pragma once

#include "automation/type_library.h"
#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// Names are compared without regard to case; further names after the
// member's are its parameter names.
HRESULT DispatchGetIDsOfNames(const Interface& iface, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* dispids);

// `self` is the object's pointer of interface `iface`. A member is selected
// by its DISPID and a kind among `flags`; a failing member gives
// DISP_E_EXCEPTION with the error in `exception` (when given).
HRESULT DispatchInvoke(const Interface& iface, void* self, DISPID dispid, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error);

}  // namespace larkspan::automation

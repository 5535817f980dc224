// The server's objects: one automation object per object of the object
// model, created by the class factories or handed out by members.
//
// Each object implements its class's dual interface, IDispatch from the
// type library and ISupportErrorInfo, and holds a shared reference to the
// object-model object it stands for. A given object-model object has one
// automation object at a time, so the same member fetched twice is the
// same interface pointer.
#pragma once

#include "automation/type_library.h"
#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// Creates a new object of the class (a collection loads its members from
// the thread's current project) and returns its interface `riid`. On
// failure the thread's error information says why.
HRESULT CreateObject(ClassId id, REFIID riid, void** object);

// Objects alive in the process, for DllCanUnloadNow.
LONG LiveObjectCount();

}  // namespace larkspan::automation

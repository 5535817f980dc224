// Registration of the automation server: what the system registry holds
// for an in-process server, written to (and removed from) the registry
// store. For each of the nine classes: its ProgID and the ProgID's class
// identifier, the class key with its ProgID, InprocServer32 (the server's
// path, ThreadingModel "Apartment") and TypeLib; for each interface its
// Interface key; the type library's key naming the server file.
//
//   larkspan::automation::RegisterServer("/usr/lib/liblarkspan-automation.so.1");
//   larkspan::automation::UnregisterServer();
//
// DllRegisterServer and DllUnregisterServer of the server call these with
// the default store; `larkspan register` / `unregister` may call them
// directly. Errors are larkspan::Error (53 when the server file does not
// exist; the store's own errors as they come).
#pragma once

#include <string>
#include <string_view>

#include "platform/registry_store.h"

namespace larkspan::automation {

// Registers the server library at server_path (made absolute).
void RegisterServer(std::string_view server_path);
void RegisterServer(std::string_view server_path, platform::RegistryStore& store);

// Removes every key RegisterServer writes; what is not there is skipped.
void UnregisterServer();
void UnregisterServer(platform::RegistryStore& store);

}  // namespace larkspan::automation

// Class activation of the automation runtime: a ProgID or class identifier
// is looked up in the registry store, the in-process server it names is
// loaded and asked for its class factory.
#include <dlfcn.h>

#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/oleaut/oleaut.h"
#include "platform/oleaut/text16.h"
#include "platform/registry_store.h"

namespace {

using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT\\";

// The default value of a key as text, when it holds a string.
std::optional<std::string> DefaultText(const larkspan::platform::RegistryStore& store,
                                       const std::string& key) {
    auto value = store.Query(key, "");
    if (!value) return std::nullopt;
    using larkspan::platform::RegistryType;
    if (value->type != RegistryType::kString && value->type != RegistryType::kExpandString)
        return std::nullopt;
    // String data may include its terminating NUL; left in, it would become part of the path or
    // identifier text.
    std::string text(value->data.begin(), value->data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Servers stay loaded for the life of the process, as objects and factories
// handed out may live anywhere in it.
GetClassObjectFunction LoadServer(const std::string& path, HRESULT& failure) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    // Held across dlopen, so two threads asking for the same path share one load and one handle.
    std::lock_guard lock(mutex);
    // A new path gets a null entry, meaning not loaded yet; handle refers to that entry, so
    // assigning to it fills the map.
    void*& handle = loaded[path];
    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the server's symbols from satisfying those of libraries loaded after it.
    if (handle == nullptr) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Removing the null entry ends the life of what handle refers to, so handle must not be
        // touched after this.
        loaded.erase(path);
        failure = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    auto entry = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    // The library stays loaded and in the map even without the entry point; failure is written
    // only when nullptr is returned.
    if (entry == nullptr) failure = CO_E_ERRORINDLL;
    return entry;
}

}  // namespace

extern "C" {

// Parses the default value of the ProgID's CLSID subkey as a GUID. *clsid is written only on
// success.
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* clsid) {
    if (progid == nullptr || clsid == nullptr) return E_INVALIDARG;
    try {
        larkspan::platform::RegistryStore store;
        std::string name = larkspan::platform::Utf16ToUtf8(progid);
        // A backslash separates keys, so a name holding one would reach a deeper key than a
        // ProgID's own.
        if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
        auto text = DefaultText(store, std::string(kClassesRoot) + name + "\\CLSID");
        if (!text) return CO_E_CLASSSTRING;
        auto guid = larkspan::platform::GuidFromString(*text);
        if (!guid) return CO_E_CLASSSTRING;
        *clsid = *guid;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Exceptions become result codes so that none leaves through the C interface; bad_alloc
        // comes first because the std::exception handler would also catch it.
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return REGDB_E_READREGDB;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Other context bits are ignored as long as the in-process one is set, the only kind of server
    // started here.
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    std::optional<std::string> server;
    try {
        larkspan::platform::RegistryStore store;
        server =
            DefaultText(store, std::string(kClassesRoot) + "CLSID\\" +
                                   larkspan::platform::GuidToString(clsid) + "\\InprocServer32");
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return REGDB_E_READREGDB;
    }
    if (!server || server->empty()) return REGDB_E_CLASSNOTREG;
    HRESULT failure = S_OK;
    GetClassObjectFunction get_class_object = LoadServer(*server, failure);
    if (get_class_object == nullptr) return failure;
    IClassFactory* factory = nullptr;
    HRESULT hr = get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // A server may report success yet hand back no factory; without this test the next call would
    // go through a null pointer.
    if (factory == nullptr) return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, riid, object);
    // Drops the reference obtained above whether or not creation succeeded; the new object has its
    // own.
    factory->Release();
    return hr;
}

}  // extern "C"

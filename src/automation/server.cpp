// The in-process server's four entry points and its class factories. The
// library exports these four and nothing else.
#include <atomic>
#include <mutex>

#include "automation/errors.h"
#include "automation/objects.h"
#include "automation/registration.h"
#include "automation/type_library.h"
#include "platform/oleaut/module_path.h"
#include "platform/oleaut/oleaut.h"

#if defined(LARKSPAN_HAVE_UI)
#include "ui/about_dialog.h"
#elif defined(LARKSPAN_ABOUT_MODULE_INSTALLED)
#include <filesystem>

#include "platform/about_module.h"
#include "platform/module_loader.h"
#endif

namespace larkspan::automation {
namespace {

std::atomic<LONG> factory_locks{0};

const char module_anchor = 0;  // any object of the library: its address names the file

// The About dialog: the user-interface library when it is built into the
// server (Windows), else the About module found from the server's folder.
void InstallFronts() {
#if defined(LARKSPAN_HAVE_UI)
    static std::once_flag installed;
    std::call_once(installed, [] { ui::InstallAboutDialog(); });
#elif defined(LARKSPAN_ABOUT_MODULE_INSTALLED)
    static std::once_flag installed;
    std::call_once(installed, [] {
        const std::string folder =
            std::filesystem::path(platform::ModulePathOf(&module_anchor)).parent_path().string();
        platform::UseAboutModule(platform::LocatePart(
            folder, {LARKSPAN_ABOUT_MODULE_INSTALLED, LARKSPAN_ABOUT_MODULE_BUILT}));
    });
#endif
}

// One factory per class, alive as long as the library; its references do
// not keep the library loaded (LockServer does).
class ClassFactory final : public IClassFactory {
  public:
    explicit ClassFactory(ClassId id) : id_(id) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        InstallFronts();
        return CreateObject(id_, riid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            ++factory_locks;
            return S_OK;
        }
        // An unlock without a lock is ignored: the count never goes below
        // zero, where it would keep the library loaded for good.
        LONG count = factory_locks.load();
        while (count > 0 && !factory_locks.compare_exchange_weak(count, count - 1)) {
        }
        return S_OK;
    }

  private:
    ClassId id_;
};

ClassFactory factories[kClassCount] = {
    ClassFactory(ClassId::kProjectBasics),  ClassFactory(ClassId::kProjectForm),
    ClassFactory(ClassId::kFormCollection), ClassFactory(ClassId::kClassCollection),
    ClassFactory(ClassId::kProjectClass),   ClassFactory(ClassId::kModuleCollection),
    ClassFactory(ClassId::kProjectModule),  ClassFactory(ClassId::kControlCollection),
    ClassFactory(ClassId::kProjectControl),
};

}  // namespace
}  // namespace larkspan::automation

using namespace larkspan::automation;

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const CoClass* cls = FindClass(clsid);
    if (cls == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return factories[static_cast<std::size_t>(cls->id)].QueryInterface(riid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return LiveObjectCount() == 0 && factory_locks.load() == 0 ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return Guarded(IID_NULL, [] {
        std::string self = larkspan::platform::ModulePathOf(&module_anchor);
        if (self.empty()) throw larkspan::PlatformError(larkspan::kFileNotFound);
        RegisterServer(self);
    });
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return Guarded(IID_NULL, [] { UnregisterServer(); });
}

}  // extern "C"

// Calls About through the automation server, for the dialog test that drives
// it under Xvfb: first late-bound (Invoke on its DISPID), then early-bound
// through ProjectBasics' function table; after each return it prints
//   "Invoke About returned 0x<HRESULT>" / "About entry returned 0x<HRESULT>"
// and, on a failure, the error information's description. Exits 0 when both
// returned S_OK.
#include <cstdio>
#include <string>

#include "automation/interfaces.h"
#include "automation/type_library.h"
#include "platform/oleaut/oleaut.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);

namespace {

using larkspan::automation::_ProjectBasics;
using larkspan::automation::Class;
using larkspan::automation::ClassId;

constexpr DISPID kAboutDispid = 0x60030018;

void Report(const char* call, HRESULT hr) {
    std::printf("%s returned 0x%08X\n", call, static_cast<unsigned>(hr));
    IErrorInfo* info = nullptr;
    if (FAILED(hr) && GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR description = nullptr;
        info->GetDescription(&description);
        std::string text;
        for (UINT i = 0; i < SysStringLen(description); ++i)
            text += static_cast<char>(description[i]);
        std::printf("error: %s\n", text.c_str());
        SysFreeString(description);
        info->Release();
    }
    std::fflush(stdout);
}

}  // namespace

int main() {
    const auto& basics = Class(ClassId::kProjectBasics);
    IClassFactory* factory = nullptr;
    if (DllGetClassObject(basics.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) !=
        S_OK) {
        std::printf("no class factory\n");
        return 2;
    }
    _ProjectBasics* project = nullptr;
    HRESULT created =
        factory->CreateInstance(nullptr, basics.iface.iid, reinterpret_cast<void**>(&project));
    factory->Release();
    if (created != S_OK) {
        Report("CreateInstance", created);
        return 2;
    }

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT arg_error = 0;
    HRESULT late = project->Invoke(kAboutDispid, IID_NULL, 0, DISPATCH_METHOD, &none, &result,
                                   &exception, &arg_error);
    Report("Invoke About", late);
    VariantClear(&result);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);

    HRESULT early = project->About();
    Report("About entry", early);

    project->Release();
    return late == S_OK && early == S_OK ? 0 : 1;
}

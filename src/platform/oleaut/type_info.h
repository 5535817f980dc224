// The type information a dual object hands out through IDispatch.
//
// Windows: the type library registered for the server (DllRegisterServer
// registers the library embedded in the DLL), so clients read names, kinds
// and function-table offsets from the same library they were built against.
// Linux: none is served (GetTypeInfoCount gives 0).
#pragma once

#include <string_view>

#include "platform/oleaut/oleaut.h"

namespace larkspan::platform {

// The registry's name for the type libraries of this platform's servers,
// below TypeLib\{libid}\<version>\<locale>: 64-bit Windows looks for
// "win64", 32-bit Windows (and the Linux build, laid out like it) "win32".
#ifdef _WIN64
inline constexpr std::string_view kTypeLibraryPlatformKey = "win64";
#else
inline constexpr std::string_view kTypeLibraryPlatformKey = "win32";
#endif

inline HRESULT TypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
#ifdef _WIN32
    *count = 1;
#else
    *count = 0;
#endif
    return S_OK;
}

// The description of interface iid in the registered library libid.
inline HRESULT InterfaceTypeInfo([[maybe_unused]] const GUID& libid,
                                 [[maybe_unused]] WORD major_version,
                                 [[maybe_unused]] WORD minor_version,
                                 [[maybe_unused]] const IID& iid, UINT index, ITypeInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
#ifdef _WIN32
    if (index != 0) return DISP_E_BADINDEX;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadRegTypeLib(libid, major_version, minor_version, LOCALE_NEUTRAL, &library);
    if (FAILED(hr)) return hr;
    hr = library->GetTypeInfoOfGuid(iid, info);
    library->Release();
    return hr;
#else
    (void)index;
    return DISP_E_BADINDEX;
#endif
}

}  // namespace larkspan::platform

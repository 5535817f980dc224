#include "automation/registration.h"

#include <filesystem>
#include <string>

#include "automation/type_library.h"
#include "larkspan/error.h"
#include "platform/oleaut/text16.h"
#include "platform/oleaut/type_info.h"
#include "platform/path_resolver.h"

namespace larkspan::automation {
namespace {

using platform::RegistryStore;
using platform::RegistryValue;

constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT\\";
// The automation marshaler that serves every dual interface.
constexpr std::string_view kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

std::string Key(std::string_view a, std::string_view b = {}, std::string_view c = {},
                std::string_view d = {}) {
    std::string key(kRoot);
    key += a;
    for (std::string_view part : {b, c, d})
        if (!part.empty()) (key += '\\') += part;
    return key;
}

std::string LibraryVersion() {
    const TypeLibrary& library = Library();
    return std::to_string(library.major_version) + "." + std::to_string(library.minor_version);
}

void SetText(RegistryStore& store, const std::string& key, std::string_view name,
             std::string_view text) {
    store.Set(key, name, RegistryValue::String(text));
}

}  // namespace

void RegisterServer(std::string_view server_path, RegistryStore& store) {
    if (!platform::IsRegularFile(server_path)) throw PlatformError(kFileNotFound);
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(
        std::filesystem::absolute(std::filesystem::path(std::string(server_path))), failed);
    if (failed) throw PlatformError(kPathFileAccessError);
    const std::string server = absolute.string();
    const std::string folder = absolute.parent_path().string();

    const TypeLibrary& library = Library();
    const std::string libid = platform::GuidToString(library.libid);
    const std::string version = LibraryVersion();

    // The type library, naming the server file that carries it.
    const std::string typelib_version = Key("TypeLib", libid, version);
    SetText(store, typelib_version, "", library.help_string);
    SetText(store,
            typelib_version + "\\" + std::to_string(library.registration_lcid) + "\\" +
                std::string(platform::kTypeLibraryPlatformKey),
            "", server);
    SetText(store, typelib_version + "\\FLAGS", "", "0");
    SetText(store, typelib_version + "\\HELPDIR", "", folder);

    for (const CoClass& cls : library.classes) {
        const std::string clsid = platform::GuidToString(cls.clsid);
        const std::string iid = platform::GuidToString(cls.iface.iid);

        SetText(store, Key(cls.progid), "", cls.progid);
        SetText(store, Key(cls.progid, "CLSID"), "", clsid);

        SetText(store, Key("CLSID", clsid), "", cls.progid);
        SetText(store, Key("CLSID", clsid, "ProgID"), "", cls.progid);
        SetText(store, Key("CLSID", clsid, "InprocServer32"), "", server);
        SetText(store, Key("CLSID", clsid, "InprocServer32"), "ThreadingModel", "Apartment");
        SetText(store, Key("CLSID", clsid, "TypeLib"), "", libid);

        SetText(store, Key("Interface", iid), "", cls.iface.name);
        SetText(store, Key("Interface", iid, "ProxyStubClsid"), "", kAutomationProxy);
        SetText(store, Key("Interface", iid, "ProxyStubClsid32"), "", kAutomationProxy);
        SetText(store, Key("Interface", iid, "TypeLib"), "", libid);
        SetText(store, Key("Interface", iid, "TypeLib"), "Version", version);
    }
}

void UnregisterServer(RegistryStore& store) {
    const TypeLibrary& library = Library();
    for (const CoClass& cls : library.classes) {
        store.DeleteTree(Key(cls.progid));
        store.DeleteTree(Key("CLSID", platform::GuidToString(cls.clsid)));
        store.DeleteTree(Key("Interface", platform::GuidToString(cls.iface.iid)));
    }
    // The library identifier is this server's own: no other entry lives below it.
    store.DeleteTree(Key("TypeLib", platform::GuidToString(library.libid)));
}

void RegisterServer(std::string_view server_path) {
    RegistryStore store;
    RegisterServer(server_path, store);
}

void UnregisterServer() {
    RegistryStore store;
    UnregisterServer(store);
}

std::string BuiltServerPath() {
    return LARKSPAN_AUTOMATION_SERVER_PATH;
}

}  // namespace larkspan::automation

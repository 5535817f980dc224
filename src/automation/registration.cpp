/*
 * Writes and removes the registry entries through which COM finds this server. Both directions
 * walk the same table, Library(), so a class added there is registered and unregistered with no
 * change here. Registering settles the server's path first, then collects all values in one
 * RegistryChanges and hands it to the store in a single Apply; unregistering does the same with
 * tree deletions. The overloads without a store make one of their own and forward to the others.
 */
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

using platform::RegistryChanges;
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

void SetText(RegistryChanges& changes, const std::string& key, std::string_view name,
             std::string_view text) {
    changes.Set(key, name, RegistryValue::String(text));
}

}  // namespace

void RegisterServer(std::string_view server_path, RegistryStore& store) {
    // Checked before any change is collected, so a wrong path leaves the store untouched.
    if (!platform::IsRegularFile(server_path)) throw PlatformError(kFileNotFound);
    std::error_code failed;
    // Each client process has its own current directory, so a relative path would mean a different
    // file in each. Symbolic links are resolved too, so the registry names the file itself.
    std::filesystem::path absolute = std::filesystem::weakly_canonical(
        std::filesystem::absolute(std::filesystem::path(std::string(server_path))), failed);
    if (failed) throw PlatformError(kPathFileAccessError);
    const std::string server = absolute.string();
    const std::string folder = absolute.parent_path().string();

    const TypeLibrary& library = Library();
    const std::string libid = platform::GuidToString(library.libid);
    const std::string version = LibraryVersion();

    // Everything at once: the store is written once, and a failure leaves it
    // as it was.
    RegistryChanges changes;
    // The type library, naming the server file that carries it.
    const std::string typelib_version = Key("TypeLib", libid, version);
    SetText(changes, typelib_version, "", library.help_string);
    SetText(changes,
            typelib_version + "\\" + std::to_string(library.registration_lcid) + "\\" +
                std::string(platform::kTypeLibraryPlatformKey),
            "", server);
    SetText(changes, typelib_version + "\\FLAGS", "", "0");
    SetText(changes, typelib_version + "\\HELPDIR", "", folder);

    // A client goes from the ProgID to the class identifier, and from the CLSID key to
    // InprocServer32 for the file to load; the ProgID subkey leads back the other way.
    for (const CoClass& cls : library.classes) {
        const std::string clsid = platform::GuidToString(cls.clsid);
        const std::string iid = platform::GuidToString(cls.iface.iid);

        SetText(changes, Key(cls.progid), "", cls.progid);
        SetText(changes, Key(cls.progid, "CLSID"), "", clsid);

        SetText(changes, Key("CLSID", clsid), "", cls.progid);
        SetText(changes, Key("CLSID", clsid, "ProgID"), "", cls.progid);
        SetText(changes, Key("CLSID", clsid, "InprocServer32"), "", server);
        // COM runs objects marked Apartment in a single-threaded apartment; calls from other
        // apartments are marshaled through the proxy named below.
        SetText(changes, Key("CLSID", clsid, "InprocServer32"), "ThreadingModel", "Apartment");
        SetText(changes, Key("CLSID", clsid, "TypeLib"), "", libid);

        SetText(changes, Key("Interface", iid), "", cls.iface.name);
        SetText(changes, Key("Interface", iid, "ProxyStubClsid"), "", kAutomationProxy);
        SetText(changes, Key("Interface", iid, "ProxyStubClsid32"), "", kAutomationProxy);
        // The automation marshaler takes the interface's layout from the type library, which it
        // finds by this identifier and version, so both must match the TypeLib key written above.
        SetText(changes, Key("Interface", iid, "TypeLib"), "", libid);
        SetText(changes, Key("Interface", iid, "TypeLib"), "Version", version);
    }
    store.Apply(changes);
}

// Does not look at the server file, so it needs no path. Whole trees go, including subkeys that
// RegisterServer did not write.
void UnregisterServer(RegistryStore& store) {
    const TypeLibrary& library = Library();
    RegistryChanges changes;
    for (const CoClass& cls : library.classes) {
        changes.DeleteTree(Key(cls.progid));
        changes.DeleteTree(Key("CLSID", platform::GuidToString(cls.clsid)));
        changes.DeleteTree(Key("Interface", platform::GuidToString(cls.iface.iid)));
    }
    // The library identifier is this server's own: no other entry lives below it.
    changes.DeleteTree(Key("TypeLib", platform::GuidToString(library.libid)));
    store.Apply(changes);
}

void RegisterServer(std::string_view server_path) {
    RegistryStore store;
    RegisterServer(server_path, store);
}

void UnregisterServer() {
    RegistryStore store;
    UnregisterServer(store);
}

}  // namespace larkspan::automation

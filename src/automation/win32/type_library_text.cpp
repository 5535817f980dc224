/*
 * Turns the automation table into two texts, returned as strings for the caller to write.
 * TypeLibraryIdl emits the library header, then forward declarations, then each class's interface
 * block and coclass. InterfaceBlock calls MemberLine for each described member, and MemberLine
 * gets its type names from IdlType. InterfaceIdResources goes over the same classes but writes
 * only their interface identifiers, as resource data.
 */
#include "automation/win32/type_library_text.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace larkspan::automation {
namespace {

// Pads with zeros up to digits but never cuts: 9 with four digits gives "0009", while a wider
// value keeps all its digits.
std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// "F0DC0FAE-72FA-4911-ADA8-C6A7B31E2643", as IDL writes a uuid.
std::string UuidText(const GUID& guid) {
    std::string text = Hex(guid.Data1, 8) + "-" + Hex(guid.Data2, 4) + "-" + Hex(guid.Data3, 4) +
                       "-" + Hex(guid.Data4[0], 2) + Hex(guid.Data4[1], 2) + "-";
    for (int i = 2; i < 8; ++i) text += Hex(guid.Data4[i], 2);
    return text;
}

// Refuses characters that would need escaping instead of escaping them. The cast matters where
// char is signed: bytes from 0x80 up would otherwise be negative and count as control characters.
std::string Quoted(std::string_view text) {
    for (char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            throw std::invalid_argument("text not writable as an IDL string");
    return "\"" + std::string(text) + "\"";
}

// The IDL type of a value; pointer adds the "*" of an out parameter.
std::string IdlType(const TypeRef& type) {
    switch (type.type) {
        case ValueType::kText:
            return "BSTR";
        case ValueType::kInteger:
            return "short";
        case ValueType::kLong:
            return "long";
        case ValueType::kStringArray:
            return "SAFEARRAY(BSTR)";
        case ValueType::kVariant:
            return "VARIANT";
        case ValueType::kObject:
            // An object is already a pointer, so as a result it ends up with two stars, the second
            // added by MemberLine.
            return std::string(Class(type.object).iface.name) + "*";
        case ValueType::kEnumerator:
            return "IUnknown*";
        case ValueType::kNone:
            break;
    }
    // kNone is valid only as a member's result, and MemberLine tests for that before it calls
    // here.
    throw std::invalid_argument("a parameter without a type");
}

// The leading comma fits because the text always follows the id attribute; a plain method adds
// nothing.
std::string KindAttribute(MemberKind kind) {
    switch (kind) {
        case MemberKind::kPropertyGet:
            return ", propget";
        case MemberKind::kPropertyPut:
            return ", propput";
        case MemberKind::kPropertyPutRef:
            return ", propputref";
        case MemberKind::kMethod:
            break;
    }
    return "";
}

// A text property get with DISPID 3 becomes "[id(0x00000003), propget] HRESULT Name([out, retval]
// BSTR* result);". The cast to unsigned writes a negative DISPID in two's complement, -4 as
// FFFFFFFC.
std::string MemberLine(const Member& member) {
    std::string line = "        [id(0x" + Hex(static_cast<std::uint32_t>(member.dispid), 8) + ")" +
                       KindAttribute(member.kind) + (member.hidden ? ", hidden" : "") +
                       "] HRESULT " + std::string(member.name) + "(";
    std::string parameters;
    if (member.parameter != nullptr) {
        const Parameter& p = *member.parameter;
        parameters += p.by_reference ? "[in, out] " + IdlType(p.type) + "* "
                                     : "[in] " + IdlType(p.type) + " ";
        parameters += std::string(p.name);
    }
    // The result comes after the parameter because IDL wants the retval parameter last.
    if (member.result.type != ValueType::kNone) {
        if (!parameters.empty()) parameters += ", ";
        parameters += "[out, retval] " + IdlType(member.result) + "* result";
    }
    return line + parameters + ");\n";
}

// Table-only members are left out, so widl numbers the remaining ones without gaps; FixTypeLibrary
// relies on that numbering and then corrects it.
std::string InterfaceBlock(const Interface& iface) {
    std::string attributes = "    [\n      odl,\n      uuid(" + UuidText(iface.iid) + ")";
    if (iface.flags.hidden) attributes += ",\n      hidden";
    if (iface.flags.dual) attributes += ",\n      dual";
    if (iface.flags.nonextensible) attributes += ",\n      nonextensible";
    if (iface.flags.oleautomation) attributes += ",\n      oleautomation";
    std::string block =
        attributes + "\n    ]\n    interface " + std::string(iface.name) + " : IDispatch {\n";
    for (const Member& member : iface.members)
        if (IsDescribed(member)) block += MemberLine(member);
    return block + "    };\n\n";
}

// std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string TypeLibraryIdl(const TypeLibrary& library) {
    std::string idl =
        "// The type library of Larkspan.dll, written from the automation table\n"
        "// (src/automation/type_library.cpp) at build time; not to be edited.\n"
        "import \"oaidl.idl\";\n\n";
    // Only the registration locale is written, 0 as "0x0000"; the header's own locale is set later
    // by FixTypeLibrary.
    idl += "[\n  uuid(" + UuidText(library.libid) + "),\n  version(" +
           std::to_string(library.major_version) + "." + std::to_string(library.minor_version) +
           "),\n  helpstring(" + Quoted(library.help_string) + "),\n  lcid(0x" +
           Hex(library.registration_lcid, 4) + ")\n]\nlibrary " + std::string(library.name) +
           "\n{\n    importlib(\"stdole2.tlb\");\n\n";
    // Declares every interface up front, so a member can refer to one whose block comes later.
    for (const CoClass& cls : library.classes)
        idl += "    interface " + std::string(cls.iface.name) + ";\n";
    idl += "\n";
    for (const CoClass& cls : library.classes) {
        idl += InterfaceBlock(cls.iface);
        idl += "    [\n      uuid(" + UuidText(cls.clsid) + ")\n    ]\n    coclass " +
               std::string(cls.name) + " {\n        [default] interface " +
               std::string(cls.iface.name) + ";\n    };\n\n";
    }
    return idl + "};\n";
}

// Each entry adds up to 20 bytes: 4 for the length 16, then 4 + 2 + 2 for the first three fields
// and 8 for Data4.
std::string InterfaceIdResources(const TypeLibrary& library) {
    std::string rc = "// Written from the automation table at build time; not to be edited.\n";
    for (const CoClass& cls : library.classes) {
        const GUID& iid = cls.iface.iid;
        // Resource data: "L" marks a 32-bit value, the rest are 16-bit, all
        // little-endian, which gives the identifier's usual byte layout.
        rc += "1 \"_IID_" + Upper(cls.name) + "\"\n{\n    16L, 0x" + Hex(iid.Data1, 8) + "L, 0x" +
              Hex(iid.Data2, 4) + ", 0x" + Hex(iid.Data3, 4);
        // Joins Data4 in pairs with the first byte low, so that little-endian storage restores the
        // order: AD A8 is written as 0xA8AD and stored as AD A8.
        for (int i = 0; i < 8; i += 2)
            rc +=
                ", 0x" + Hex(static_cast<std::uint32_t>(iid.Data4[i] | (iid.Data4[i + 1] << 8)), 4);
        rc += "\n}\n";
    }
    return rc;
}

}  // namespace larkspan::automation

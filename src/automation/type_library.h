// The type library of the automation server, as one table: the library's
// identity, the nine creatable classes with their ProgIDs and class
// identifiers, and for each class its one dual interface with every member
// in interface order (name, DISPID, kind, parameter, result, flags).
//
// Dispatch (GetIDsOfNames, Invoke), the position of each entry in the dual
// interface's function table, registration and the interface description of
// the Windows build all come from this table.
//
//   const auto& form = larkspan::automation::Class(ClassId::kProjectForm);
//   for (const Member& m : form.iface.members)
//       if (IsDescribed(m)) std::cout << m.name << '\n';
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// The classes, in the order of the type library.
enum class ClassId : std::uint8_t {
    kProjectBasics,
    kProjectForm,
    kFormCollection,
    kClassCollection,
    kProjectClass,
    kModuleCollection,
    kProjectModule,
    kControlCollection,
    kProjectControl,
};
inline constexpr std::size_t kClassCount = 9;

// The member kinds, valued as the dispatch flags that select them.
enum class MemberKind : std::uint16_t {
    kMethod = DISPATCH_METHOD,
    kPropertyGet = DISPATCH_PROPERTYGET,
    kPropertyPut = DISPATCH_PROPERTYPUT,
    kPropertyPutRef = DISPATCH_PROPERTYPUTREF,
};

// Types on the interfaces: Integer is 16-bit, Long 32-bit; an object is an
// interface pointer of the named class's interface.
enum class ValueType : std::uint8_t {
    kNone,
    kText,
    kInteger,
    kLong,
    kStringArray,
    kVariant,
    kObject,
    kEnumerator,  // an IUnknown answering IEnumVARIANT
};

struct TypeRef {
    ValueType type = ValueType::kNone;
    ClassId object = ClassId::kProjectBasics;  // the interface, for kObject
};

struct Parameter {
    std::string_view name;
    TypeRef type;
    bool by_reference = false;  // passed as a pointer the callee reads (in/out)
};

// Where a member is offered.
enum class Reach : std::uint8_t {
    // An entry of the function table, described by the type library,
    // reached by dispatch.
    kEverywhere,
    // An entry of the function table alone: the by-value assignment of
    // ProjectBasics' object properties. The type library does not describe
    // it and dispatch does not reach it.
    kTableOnly,
    // Dispatch alone: no entry of the function table (the dual interface
    // and its identifier stay as they are), not in the type library, so
    // restricted and hidden for every typed client. A collection's
    // _NewEnum, which For Each asks for through Invoke.
    kDispatchOnly,
};

struct Member {
    std::string_view name;
    DISPID dispid;
    MemberKind kind;
    TypeRef result;                        // kNone for puts and methods without a result
    const Parameter* parameter = nullptr;  // every member takes at most one
    bool hidden = false;
    Reach reach = Reach::kEverywhere;
};

constexpr bool HasTableEntry(const Member& m) {
    return m.reach != Reach::kDispatchOnly;
}
// In the type library (and so in the interface description).
constexpr bool IsDescribed(const Member& m) {
    return m.reach == Reach::kEverywhere;
}
constexpr bool IsDispatched(const Member& m) {
    return m.reach != Reach::kTableOnly;
}

// Flags of every interface: dual, hidden, non-extensible, automation-compatible.
struct InterfaceFlags {
    bool dual = true;
    bool hidden = true;
    bool nonextensible = true;
    bool oleautomation = true;
};

struct Interface {
    std::string_view name;
    IID iid;
    std::span<const Member> members;  // in function-table order
    InterfaceFlags flags = {};
};

struct CoClass {
    ClassId id;
    std::string_view name;
    std::string_view progid;
    CLSID clsid;
    Interface iface;
};

struct TypeLibrary {
    std::string_view name;
    std::string_view help_string;
    GUID libid;
    std::uint16_t major_version;
    std::uint16_t minor_version;
    LCID registration_lcid;            // 0, neutral
    LCID header_lcid;                  // the library header's own locale
    std::span<const CoClass> classes;  // in ClassId order
};

const TypeLibrary& Library();
const CoClass& Class(ClassId id);
// nullptr for a class identifier that is not one of the nine.
const CoClass* FindClass(const CLSID& clsid);

// IUnknown's three entries and IDispatch's four come first in every table.
inline constexpr std::size_t kDispatchEntries = 7;

// The index of a member's entry in its interface's function table (for a
// member that has one).
std::size_t TableSlot(const Interface& iface, const Member& member);

// The number of entries in an interface's function table.
std::size_t TableSize(const Interface& iface);

// The ProgID's text form of a class: "Larkspan.<Class>".
inline constexpr std::string_view kProgIdPrefix = "Larkspan.";

}  // namespace larkspan::automation

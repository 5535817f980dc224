/*
 * Describes the server's classes in constant tables: for each class its identifiers and its
 * interface, and for each interface an ordered list of members. Members point to parameters, the
 * class table to member lists, and the library to the class table, so each layer is declared
 * before the one that uses it. Registration walks the result through Library, DllGetClassObject
 * looks classes up with FindClass, and TableSlot and TableSize work out vtable positions from the
 * order of the members. Everything is constexpr, so it needs no start-up code and can be read from
 * several threads without locking.
 */
#include "automation/type_library.h"

#include <array>

namespace larkspan::automation {
namespace {

using K = MemberKind;
using V = ValueType;

// The result type of members that return nothing, such as About, Refresh and the property puts.
constexpr TypeRef kNone{};
constexpr TypeRef kText{V::kText};
constexpr TypeRef kInteger{V::kInteger};
constexpr TypeRef kLong{V::kLong};
constexpr TypeRef kStringArray{V::kStringArray};
// An object type carries the class it refers to, so a reader of the table can go on from
// ProjectForms to FormCollection and from its Item to ProjectForm.
constexpr TypeRef Object(ClassId id) {
    return TypeRef{V::kObject, id};
}

// Parameters.
constexpr Parameter kPath{"pPath", kText, true};
// Members hold parameters by address, so these must be objects with static storage, not
// temporaries. As a variant, the index reaches the object with whatever type the caller gave it.
constexpr Parameter kIndex{"index", TypeRef{V::kVariant}, false};
// Shared by the name property's put in the form, class, control and module tables; a change here
// changes all four interfaces.
constexpr Parameter kNewName{"RHS", kText, false};
// Each of these four has the same collection class that the matching property's get returns, and
// serves both its put and its putref.
constexpr Parameter kFormsArgument{"RHS", Object(ClassId::kFormCollection), false};
constexpr Parameter kClassesArgument{"RHS", Object(ClassId::kClassCollection), false};
constexpr Parameter kModulesArgument{"RHS", Object(ClassId::kModuleCollection), false};
constexpr Parameter kControlsArgument{"RHS", Object(ClassId::kControlCollection), false};

// Each object property of ProjectBasics: get, the undescribed by-value
// assignment, put by reference.
#define LARKSPAN_OBJECT_PROPERTY(name, dispid, id, parameter)                               \
    Member{name, dispid, K::kPropertyGet, Object(id)},                                      \
        Member{name, dispid, K::kPropertyPut, kNone, &parameter, false, Reach::kTableOnly}, \
        Member {                                                                            \
        name, dispid, K::kPropertyPutRef, kNone, &parameter                                 \
    }

// The order here is the vtable order, whatever the dispids say, so moving or inserting an entry
// shifts the slots of all that follow and breaks clients bound to the table. Each object property
// expands to three entries with one dispid, which Invoke tells apart by the kind of call:
// ProjectForms takes the first three slots after IDispatch, ProjectClasses the next three, and
// About comes after twelve. The by-value put is marked kTableOnly but must stay, since it holds a
// slot between get and putref.
constexpr Member kProjectBasicsMembers[] = {
    LARKSPAN_OBJECT_PROPERTY("ProjectForms", 0x40030002, ClassId::kFormCollection, kFormsArgument),
    LARKSPAN_OBJECT_PROPERTY("ProjectClasses", 0x40030003, ClassId::kClassCollection,
                             kClassesArgument),
    LARKSPAN_OBJECT_PROPERTY("ProjectModules", 0x40030004, ClassId::kModuleCollection,
                             kModulesArgument),
    LARKSPAN_OBJECT_PROPERTY("ProjectControls", 0x40030005, ClassId::kControlCollection,
                             kControlsArgument),
    {"About", 0x60030018, K::kMethod, kNone},
    {"ProjectPath", 0x68030017, K::kPropertyGet, kText},
    {"ProjectPath", 0x68030017, K::kPropertyPut, kNone, &kPath},
    {"ProjectType", 0x68030016, K::kPropertyGet, kText},
    {"GetProjectTitle", 0x68030015, K::kPropertyGet, kText},
    {"GetProjectName", 0x68030014, K::kPropertyGet, kText},
    {"GetStartUp", 0x68030013, K::kPropertyGet, kText},
    {"GetHelpFile", 0x68030012, K::kPropertyGet, kText},
    {"GetProjectDescription", 0x68030011, K::kPropertyGet, kText},
    {"GetVersionCompanyName", 0x68030010, K::kPropertyGet, kText},
    {"GetVersionFileDescription", 0x6803000F, K::kPropertyGet, kText},
    {"GetVersionLegalCopyright", 0x6803000E, K::kPropertyGet, kText},
    {"GetVersionLegalTrademarks", 0x6803000D, K::kPropertyGet, kText},
    {"GetVersionProductName", 0x6803000C, K::kPropertyGet, kText},
    {"GetIconForm", 0x6803000B, K::kPropertyGet, kText},
    {"GetExeName32", 0x6803000A, K::kPropertyGet, kText},
    {"GetCompatibleEXE32", 0x68030009, K::kPropertyGet, kText},
    {"GetMajorVersion", 0x68030008, K::kPropertyGet, kInteger},
    {"GetMinorVersion", 0x68030007, K::kPropertyGet, kInteger},
    {"GetRevisionVersion", 0x68030006, K::kPropertyGet, kInteger},
    {"GetAutoIncrementVersion", 0x68030005, K::kPropertyGet, kInteger},
    {"GetOptimizationType", 0x68030004, K::kPropertyGet, kInteger},
    {"GetCompilationType", 0x68030003, K::kPropertyGet, kInteger},
    {"GetMaxNumberOfThreads", 0x68030002, K::kPropertyGet, kInteger},
    {"GetThreadPerObject", 0x68030001, K::kPropertyGet, kInteger},
    {"GetThreadingModel", 0x68030000, K::kPropertyGet, kInteger},
    {"Refresh", 0x60030019, K::kMethod, kNone},
    {"GetProjectObjects", 0x6003001A, K::kMethod, kStringArray},
    {"GetProjectReferences", 0x6003001B, K::kMethod, kStringArray},
};
#undef LARKSPAN_OBJECT_PROPERTY

// A collection: its count, then Item, the default member, then the
// enumerator For Each asks for (a method or a get; dispatch alone).
constexpr std::array<Member, 3> CollectionMembers(std::string_view count, ClassId member) {
    // DISPID_VALUE makes Item the member a client reaches when it names none, as in forms(1), and
    // DISPID_NEWENUM is the fixed identifier under which For Each looks for the enumerator. Only
    // the count's name and the class of the items differ between collections, so all four have the
    // same layout.
    return {Member{count, 0x68030000, K::kPropertyGet, kInteger},
            Member{"Item", DISPID_VALUE, K::kMethod, Object(member), &kIndex},
            Member{"_NewEnum", DISPID_NEWENUM, K::kMethod, TypeRef{V::kEnumerator}, nullptr, true,
                   Reach::kDispatchOnly}};
}
// The results are kept as named constants because the class table below only refers to member
// lists and does not own them.
constexpr auto kFormCollectionMembers = CollectionMembers("CountForms", ClassId::kProjectForm);
constexpr auto kClassCollectionMembers = CollectionMembers("CountClasses", ClassId::kProjectClass);
constexpr auto kModuleCollectionMembers =
    CollectionMembers("CountModules", ClassId::kProjectModule);
constexpr auto kControlCollectionMembers =
    CollectionMembers("CountControls", ClassId::kProjectControl);

// A dispid has meaning only within its interface: 0x60030005 is GetTotalControls here but
// GetTotalFunctions for classes. Result types differ as well: GetTotalEnumDeclarations is a kLong
// here and a kInteger in the class, control and module tables, so these rows cannot simply be
// shared.
constexpr Member kProjectFormMembers[] = {
    {"GetFormName", 0x40030000, K::kPropertyGet, kText, nullptr, true},
    {"GetFormName", 0x40030000, K::kPropertyPut, kNone, &kNewName, true},
    {"GetTotalLinesInForm", 0x60030000, K::kMethod, kLong},
    {"GetCommentedLines", 0x60030001, K::kMethod, kLong},
    {"GetBlankLines", 0x60030002, K::kMethod, kLong},
    {"GetTotalVariableDeclarations", 0x60030003, K::kMethod, kLong},
    {"GetVBFformName", 0x60030004, K::kMethod, kText},
    {"GetTotalControls", 0x60030005, K::kMethod, kInteger},
    {"GetTotalMenusUsed", 0x60030006, K::kMethod, kInteger},
    {"GetTotalFunctions", 0x60030007, K::kMethod, kInteger},
    {"GetPrivateFunctions", 0x60030008, K::kMethod, kInteger},
    {"GetObjectsOfForm", 0x60030009, K::kMethod, kStringArray},
    {"GetTotalEnumDeclarations", 0x6003000A, K::kMethod, kLong},
    {"GetTotalTypesDeclarations", 0x6003000B, K::kMethod, kLong},
    {"GetTotalSubDeclared", 0x6003000C, K::kMethod, kLong},
    {"GetTotalFunctionsDeclared", 0x6003000D, K::kMethod, kLong},
};

// Classes and user controls offer the same members under their own names.
#define LARKSPAN_CLASS_LIKE_MEMBERS(name_property, lines_method, name_method) \
    {name_property, 0x40030000, K::kPropertyGet, kText},                      \
        {name_property, 0x40030000, K::kPropertyPut, kNone, &kNewName},       \
        {lines_method, 0x60030000, K::kMethod, kLong},                        \
        {"GetCommentedLines", 0x60030001, K::kMethod, kLong},                 \
        {"GetBlankLines", 0x60030002, K::kMethod, kLong},                     \
        {"GetTotalVariableDeclarations", 0x60030003, K::kMethod, kLong},      \
        {name_method, 0x60030004, K::kMethod, kText},                         \
        {"GetTotalFunctions", 0x60030005, K::kMethod, kInteger},              \
        {"GetPrivateFunctions", 0x60030006, K::kMethod, kInteger},            \
        {"TotalGetProperties", 0x60030007, K::kMethod, kInteger},             \
        {"TotalLetProperties", 0x60030008, K::kMethod, kInteger},             \
        {"GetTotalEnumDeclarations", 0x60030009, K::kMethod, kInteger},       \
        {"GetTotalTypesDeclarations", 0x6003000A, K::kMethod, kInteger},      \
        {"GetTotalEventsDefined", 0x6003000B, K::kMethod, kInteger},          \
        {"GetTotalSubDeclared", 0x6003000C, K::kMethod, kInteger}, {          \
        "GetTotalFunctionsDeclared", 0x6003000D, K::kMethod, kInteger         \
    }

// Expands to sixteen entries. Just the name property, the line count and the name method take
// their names from the arguments; dispids, kinds and types come from the macro, so an edit there
// changes this interface and ProjectControl's together.
constexpr Member kProjectClassMembers[] = {
    LARKSPAN_CLASS_LIKE_MEMBERS("GetClassName", "GetTotalLinesInClass", "GetVBClassName")};
// Has the layout of ProjectClass under another interface identifier: GetTotalLinesInControl has
// the dispid 0x60030000 and the third slot after IDispatch, just as GetTotalLinesInClass does.
constexpr Member kProjectControlMembers[] = {
    LARKSPAN_CLASS_LIKE_MEMBERS("GetControlName", "GetTotalLinesInControl", "GetVBControlName")};
#undef LARKSPAN_CLASS_LIKE_MEMBERS

// Matches the class members up to GetPrivateFunctions, then parts from them because the property,
// type and event counts are absent: 0x60030007 is GetTotalEnumDeclarations here and
// TotalGetProperties there.
constexpr Member kProjectModuleMembers[] = {
    {"GetModuleName", 0x40030000, K::kPropertyGet, kText},
    {"GetModuleName", 0x40030000, K::kPropertyPut, kNone, &kNewName},
    {"GetTotalLinesInModule", 0x60030000, K::kMethod, kLong},
    {"GetCommentedLines", 0x60030001, K::kMethod, kLong},
    {"GetBlankLines", 0x60030002, K::kMethod, kLong},
    {"GetTotalVariableDeclarations", 0x60030003, K::kMethod, kLong},
    {"GetVBModuleName", 0x60030004, K::kMethod, kText},
    {"GetTotalFunctions", 0x60030005, K::kMethod, kInteger},
    {"GetPrivateFunctions", 0x60030006, K::kMethod, kInteger},
    {"GetTotalEnumDeclarations", 0x60030007, K::kMethod, kInteger},
    {"GetTotalSubDeclared", 0x60030008, K::kMethod, kInteger},
    {"GetTotalFunctionsDeclared", 0x60030009, K::kMethod, kInteger},
};

// Identities, generated once and never changed: registered clients find the
// classes by them.
constexpr GUID kLibraryId = {
    0x36225375, 0x9A95, 0x4F78, {0xB0, 0xAB, 0x65, 0xE9, 0x38, 0x56, 0xE2, 0x44}};

// The rows must stand in the order of the ClassId values, because Class uses the identifier as an
// index; the factories array in the server is indexed the same way. A new class therefore needs
// its ClassId, its row and its factory at the same position, and kClassCount raised to match. Each
// row gives the class's name, ProgID and class identifier, then its interface's name, identifier
// and members.
constexpr CoClass kClasses[kClassCount] = {
    {ClassId::kProjectBasics,
     "ProjectBasics",
     "Larkspan.ProjectBasics",
     {0xF0DC0FAE, 0x72FA, 0x4911, {0xAD, 0xA8, 0xC6, 0xA7, 0xB3, 0x1E, 0x26, 0x43}},
     {"_ProjectBasics",
      {0x920F6F61, 0xA875, 0x495B, {0xB4, 0xA4, 0x00, 0x43, 0x02, 0xD3, 0x64, 0xBF}},
      kProjectBasicsMembers}},
    {ClassId::kProjectForm,
     "ProjectForm",
     "Larkspan.ProjectForm",
     {0xA6EA84A2, 0x1F97, 0x4F96, {0xA8, 0x15, 0xA1, 0x0C, 0xBF, 0x08, 0x48, 0x7D}},
     {"_ProjectForm",
      {0xD8CF1D64, 0xDD0F, 0x4D71, {0xBC, 0x74, 0xE2, 0xB2, 0x86, 0x29, 0x05, 0xB9}},
      kProjectFormMembers}},
    {ClassId::kFormCollection,
     "FormCollection",
     "Larkspan.FormCollection",
     {0x67D2444B, 0xEE0D, 0x4241, {0x83, 0x21, 0xA0, 0xA9, 0x22, 0x65, 0xF2, 0x78}},
     {"_FormCollection",
      {0xC77B21DB, 0x6AF7, 0x49D3, {0xAD, 0x18, 0x9D, 0x88, 0xEF, 0x9D, 0x9E, 0x1C}},
      kFormCollectionMembers}},
    {ClassId::kClassCollection,
     "ClassCollection",
     "Larkspan.ClassCollection",
     {0x60118C34, 0x738B, 0x4BAB, {0x88, 0xE0, 0xE0, 0xB4, 0x62, 0x09, 0x06, 0xCA}},
     {"_ClassCollection",
      {0x4A070746, 0x57BC, 0x4532, {0xA7, 0x8B, 0xD2, 0xDB, 0xEC, 0x4B, 0xA3, 0xEF}},
      kClassCollectionMembers}},
    {ClassId::kProjectClass,
     "ProjectClass",
     "Larkspan.ProjectClass",
     {0xF79AA979, 0x8FD8, 0x4281, {0xBA, 0x1D, 0x8B, 0x81, 0x11, 0xA5, 0x4E, 0x40}},
     {"_ProjectClass",
      {0x9A7A3842, 0x3202, 0x41AE, {0x83, 0x8A, 0x17, 0x4E, 0xBD, 0x75, 0xE9, 0xD8}},
      kProjectClassMembers}},
    {ClassId::kModuleCollection,
     "ModuleCollection",
     "Larkspan.ModuleCollection",
     {0x24CFA62C, 0x8E7E, 0x4BB9, {0xAD, 0xE0, 0x44, 0xD3, 0x62, 0x5C, 0x0B, 0x54}},
     {"_ModuleCollection",
      {0x081B228A, 0x6245, 0x44DB, {0xAB, 0x1A, 0xB9, 0x6B, 0xC6, 0x4F, 0x2A, 0x69}},
      kModuleCollectionMembers}},
    {ClassId::kProjectModule,
     "ProjectModule",
     "Larkspan.ProjectModule",
     {0x16D1934B, 0xCB91, 0x408A, {0xB2, 0xF2, 0xC7, 0x43, 0x32, 0x9B, 0xAF, 0xB6}},
     {"_ProjectModule",
      {0xAC9C84D1, 0x293F, 0x4BA4, {0x96, 0x66, 0x84, 0xA7, 0xCF, 0x35, 0x74, 0xCA}},
      kProjectModuleMembers}},
    {ClassId::kControlCollection,
     "ControlCollection",
     "Larkspan.ControlCollection",
     {0x061AD2BF, 0x083D, 0x4AAD, {0x84, 0xDB, 0x2F, 0x74, 0x77, 0x79, 0xC1, 0x01}},
     {"_ControlCollection",
      {0x48A7B258, 0x2175, 0x4672, {0xBB, 0x17, 0xD1, 0x22, 0xB0, 0xA9, 0xFE, 0xD1}},
      kControlCollectionMembers}},
    {ClassId::kProjectControl,
     "ProjectControl",
     "Larkspan.ProjectControl",
     {0x4A4094F0, 0x9A1A, 0x4CBA, {0xA2, 0x33, 0x16, 0x49, 0x08, 0xFC, 0x17, 0x56}},
     {"_ProjectControl",
      {0xAA300FA5, 0x4A9E, 0x452D, {0xB1, 0x25, 0x07, 0xA6, 0x69, 0xE7, 0xD0, 0xFB}},
      kProjectControlMembers}},
};

// The fields are set by position, so their order must follow the struct. The 6 and 0 are the
// version, which registration joins to "6.0" as a key name below the library identifier.
constexpr TypeLibrary kLibrary = {
    "Larkspan", "A Larkspan DLL", kLibraryId, 6, 0, 0x0000, 0x0409, kClasses,
};

}  // namespace

// The reference stays valid as long as the library is loaded, so callers may keep pointers to
// classes and members reached through it.
const TypeLibrary& Library() {
    return kLibrary;
}

// The identifier is not checked against the table, so it must be one of the kClassCount class
// values.
const CoClass& Class(ClassId id) {
    return kClasses[static_cast<std::size_t>(id)];
}

// Compares class identifiers only; an interface identifier finds nothing. An unknown one gives
// null, which DllGetClassObject turns into CLASS_E_CLASSNOTAVAILABLE.
const CoClass* FindClass(const CLSID& clsid) {
    for (const CoClass& c : kClasses)
        if (c.clsid == clsid) return &c;
    return nullptr;
}

// Counts the entries before the member, starting after those of IDispatch. In FormCollection,
// CountForms gets kDispatchEntries and Item gets kDispatchEntries + 1. For the dispatch-only
// _NewEnum the count gives kDispatchEntries + 2, which is already past the table, so the result is
// a slot only for a member that has an entry.
std::size_t TableSlot(const Interface& iface, const Member& member) {
    std::size_t slot = kDispatchEntries;
    // The address is compared, not the name, since a property's get, put and putref share their
    // name and dispid. The member must therefore be an element of this interface's own list: a
    // copy would never match, and the loop has no other end.
    for (const Member* m = iface.members.data(); m != &member; ++m)
        if (HasTableEntry(*m)) ++slot;
    return slot;
}

// The whole table's length, IDispatch's entries included: kDispatchEntries + 2 for a collection,
// whose _NewEnum is not counted, and kDispatchEntries + 16 for ProjectForm. It must use the same
// test as TableSlot, or slots and size would disagree.
std::size_t TableSize(const Interface& iface) {
    std::size_t size = kDispatchEntries;
    for (const Member& m : iface.members)
        if (HasTableEntry(m)) ++size;
    return size;
}

}  // namespace larkspan::automation

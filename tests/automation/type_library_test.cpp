// The type-library table against the interfaces as clients know them:
// every member's name, kind, DISPID and result, in interface order.
#include "automation/type_library.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis/metric_table.h"
#include "platform/oleaut/text16.h"

namespace larkspan::automation {
namespace {

using K = MemberKind;
using V = ValueType;

// One row of expectation, compared field by field with a table member in
// EveryDescribedMemberInInterfaceOrder. The names are views of string literals, so the rows can be
// copied freely without the text going away.
struct Expected {
    std::string_view name;
    K kind;
    DISPID dispid;
    // Puts, puts by reference and methods that return nothing carry kNone. For kObject this says
    // only that an object comes back; which class it is gets checked in
    // ObjectPropertiesTakeThreeTableEntries and ParametersAndResults.
    V result;
};

constexpr K kGet = K::kPropertyGet;
constexpr K kPut = K::kPropertyPut;
constexpr K kPutRef = K::kPropertyPutRef;
constexpr K kMethod = K::kMethod;

// The described members of each interface, in interface order.
const std::vector<Expected> kProjectBasics = {
    {"ProjectForms", kGet, 0x40030002, V::kObject},
    {"ProjectForms", kPutRef, 0x40030002, V::kNone},
    {"ProjectClasses", kGet, 0x40030003, V::kObject},
    {"ProjectClasses", kPutRef, 0x40030003, V::kNone},
    {"ProjectModules", kGet, 0x40030004, V::kObject},
    {"ProjectModules", kPutRef, 0x40030004, V::kNone},
    {"ProjectControls", kGet, 0x40030005, V::kObject},
    {"ProjectControls", kPutRef, 0x40030005, V::kNone},
    {"About", kMethod, 0x60030018, V::kNone},
    {"ProjectPath", kGet, 0x68030017, V::kText},
    {"ProjectPath", kPut, 0x68030017, V::kNone},
    {"ProjectType", kGet, 0x68030016, V::kText},
    {"GetProjectTitle", kGet, 0x68030015, V::kText},
    {"GetProjectName", kGet, 0x68030014, V::kText},
    {"GetStartUp", kGet, 0x68030013, V::kText},
    {"GetHelpFile", kGet, 0x68030012, V::kText},
    {"GetProjectDescription", kGet, 0x68030011, V::kText},
    {"GetVersionCompanyName", kGet, 0x68030010, V::kText},
    {"GetVersionFileDescription", kGet, 0x6803000F, V::kText},
    {"GetVersionLegalCopyright", kGet, 0x6803000E, V::kText},
    {"GetVersionLegalTrademarks", kGet, 0x6803000D, V::kText},
    {"GetVersionProductName", kGet, 0x6803000C, V::kText},
    {"GetIconForm", kGet, 0x6803000B, V::kText},
    {"GetExeName32", kGet, 0x6803000A, V::kText},
    {"GetCompatibleEXE32", kGet, 0x68030009, V::kText},
    {"GetMajorVersion", kGet, 0x68030008, V::kInteger},
    {"GetMinorVersion", kGet, 0x68030007, V::kInteger},
    {"GetRevisionVersion", kGet, 0x68030006, V::kInteger},
    {"GetAutoIncrementVersion", kGet, 0x68030005, V::kInteger},
    {"GetOptimizationType", kGet, 0x68030004, V::kInteger},
    {"GetCompilationType", kGet, 0x68030003, V::kInteger},
    {"GetMaxNumberOfThreads", kGet, 0x68030002, V::kInteger},
    {"GetThreadPerObject", kGet, 0x68030001, V::kInteger},
    {"GetThreadingModel", kGet, 0x68030000, V::kInteger},
    {"Refresh", kMethod, 0x60030019, V::kNone},
    {"GetProjectObjects", kMethod, 0x6003001A, V::kStringArray},
    {"GetProjectReferences", kMethod, 0x6003001B, V::kStringArray},
};

// The two described members of a collection, which differ between the four collections only in the
// name of the count property. Item has DISPID 0, the default member, which is what lets a script
// write p.ProjectForms(i). The _NewEnum row is left out on purpose: it is not described, so the
// comparison filters it away.
std::vector<Expected> Collection(std::string_view count) {
    return {{count, kGet, 0x68030000, V::kInteger}, {"Item", kMethod, 0, V::kObject}};
}

// A member interface: the name property, then the methods from 0x60030000.
struct Method {
    std::string_view name;
    V result;
};
// Builds the expected rows of a member interface. The get and the put of the name property share
// one DISPID and differ in kind and result, so they stay two rows.
std::vector<Expected> MemberInterface(std::string_view name_property, std::vector<Method> methods) {
    std::vector<Expected> members = {{name_property, kGet, 0x40030000, V::kText},
                                     {name_property, kPut, 0x40030000, V::kNone}};
    // DISPIDs are handed out by position, so the order of the list passed in is part of the
    // expectation. In kProjectForm the fifth method, GetVBFformName, gets 0x60030004 and the
    // fourteenth and last gets 0x6003000D; a method inserted in the middle would shift the ones
    // after it.
    DISPID dispid = 0x60030000;
    for (const Method& m : methods) members.push_back({m.name, kMethod, dispid++, m.result});
    return members;
}

// The form's declaration counts (enums, types, subs, functions) are kLong, while the class,
// control and module interfaces have kInteger for theirs. The names are compared letter by letter,
// so GetVBFformName must keep its double f.
const std::vector<Expected> kProjectForm =
    MemberInterface("GetFormName", {{"GetTotalLinesInForm", V::kLong},
                                    {"GetCommentedLines", V::kLong},
                                    {"GetBlankLines", V::kLong},
                                    {"GetTotalVariableDeclarations", V::kLong},
                                    {"GetVBFformName", V::kText},
                                    {"GetTotalControls", V::kInteger},
                                    {"GetTotalMenusUsed", V::kInteger},
                                    {"GetTotalFunctions", V::kInteger},
                                    {"GetPrivateFunctions", V::kInteger},
                                    {"GetObjectsOfForm", V::kStringArray},
                                    {"GetTotalEnumDeclarations", V::kLong},
                                    {"GetTotalTypesDeclarations", V::kLong},
                                    {"GetTotalSubDeclared", V::kLong},
                                    {"GetTotalFunctionsDeclared", V::kLong}});

// The class and control interfaces have the same fourteen methods in the same order with the same
// results; only the name property, the line count and the declared name are called differently. A
// change here therefore changes the expectation for both.
std::vector<Expected> ClassLike(std::string_view name_property, std::string_view total_lines,
                                std::string_view declared_name) {
    return MemberInterface(name_property, {{total_lines, V::kLong},
                                           {"GetCommentedLines", V::kLong},
                                           {"GetBlankLines", V::kLong},
                                           {"GetTotalVariableDeclarations", V::kLong},
                                           {declared_name, V::kText},
                                           {"GetTotalFunctions", V::kInteger},
                                           {"GetPrivateFunctions", V::kInteger},
                                           {"TotalGetProperties", V::kInteger},
                                           {"TotalLetProperties", V::kInteger},
                                           {"GetTotalEnumDeclarations", V::kInteger},
                                           {"GetTotalTypesDeclarations", V::kInteger},
                                           {"GetTotalEventsDefined", V::kInteger},
                                           {"GetTotalSubDeclared", V::kInteger},
                                           {"GetTotalFunctionsDeclared", V::kInteger}});
}

// Modules lack four rows of ClassLike: the two property counts, the type declarations and the
// events. The later methods move up, so GetTotalEnumDeclarations is 0x60030007 here but 0x60030009
// in ClassLike and 0x6003000A in kProjectForm.
const std::vector<Expected> kProjectModule =
    MemberInterface("GetModuleName", {{"GetTotalLinesInModule", V::kLong},
                                      {"GetCommentedLines", V::kLong},
                                      {"GetBlankLines", V::kLong},
                                      {"GetTotalVariableDeclarations", V::kLong},
                                      {"GetVBModuleName", V::kText},
                                      {"GetTotalFunctions", V::kInteger},
                                      {"GetPrivateFunctions", V::kInteger},
                                      {"GetTotalEnumDeclarations", V::kInteger},
                                      {"GetTotalSubDeclared", V::kInteger},
                                      {"GetTotalFunctionsDeclared", V::kInteger}});

// Holds its own copy of the member rows, so the table can mix named lists with ones built in place
// by Collection and ClassLike.
struct ExpectedClass {
    ClassId id;
    std::string_view name;
    std::string_view progid;
    std::string_view interface_name;
    std::vector<Expected> members;
};

// The rows stand in the order of Library().classes, because ClassesInterfacesAndProgIds compares
// the two by index. This table copies kProjectBasics, kProjectForm and kProjectModule while it is
// initialized, and such variables are initialized in the order they are defined in a source file;
// moved above them, it would copy lists not yet built.
const std::vector<ExpectedClass> kExpectedClasses = {
    {ClassId::kProjectBasics, "ProjectBasics", "Larkspan.ProjectBasics", "_ProjectBasics",
     kProjectBasics},
    {ClassId::kProjectForm, "ProjectForm", "Larkspan.ProjectForm", "_ProjectForm", kProjectForm},
    {ClassId::kFormCollection, "FormCollection", "Larkspan.FormCollection", "_FormCollection",
     Collection("CountForms")},
    {ClassId::kClassCollection, "ClassCollection", "Larkspan.ClassCollection", "_ClassCollection",
     Collection("CountClasses")},
    {ClassId::kProjectClass, "ProjectClass", "Larkspan.ProjectClass", "_ProjectClass",
     ClassLike("GetClassName", "GetTotalLinesInClass", "GetVBClassName")},
    {ClassId::kModuleCollection, "ModuleCollection", "Larkspan.ModuleCollection",
     "_ModuleCollection", Collection("CountModules")},
    {ClassId::kProjectModule, "ProjectModule", "Larkspan.ProjectModule", "_ProjectModule",
     kProjectModule},
    {ClassId::kControlCollection, "ControlCollection", "Larkspan.ControlCollection",
     "_ControlCollection", Collection("CountControls")},
    {ClassId::kProjectControl, "ProjectControl", "Larkspan.ProjectControl", "_ProjectControl",
     ClassLike("GetControlName", "GetTotalLinesInControl", "GetVBControlName")},
};

TEST(TypeLibraryTest, LibraryAttributes) {
    const TypeLibrary& library = Library();
    EXPECT_EQ(library.name, "Larkspan");
    EXPECT_EQ(library.help_string, "A Larkspan DLL");
    EXPECT_EQ(library.major_version, 6);
    EXPECT_EQ(library.minor_version, 0);
    // The library carries two locale ids with different values, so each is checked on its own.
    EXPECT_EQ(library.registration_lcid, 0u);
    EXPECT_EQ(library.header_lcid, 0x0409u);
    EXPECT_EQ(library.classes.size(), kClassCount);
}

TEST(TypeLibraryTest, ClassesInterfacesAndProgIds) {
    const TypeLibrary& library = Library();
    // Fatal, because the loop below uses the index of one list to read the other.
    ASSERT_EQ(library.classes.size(), kExpectedClasses.size());
    for (std::size_t i = 0; i < kExpectedClasses.size(); ++i) {
        const ExpectedClass& want = kExpectedClasses[i];
        const CoClass& cls = library.classes[i];
        SCOPED_TRACE(std::string(want.name));
        EXPECT_EQ(cls.id, want.id);
        // Compares addresses, not contents: Class must return the very element at this position of
        // the library's list, not an equal copy. The FindClass check at the end of the loop asks
        // the same of the lookup by CLSID.
        EXPECT_EQ(&Class(want.id), &cls);
        EXPECT_EQ(cls.name, want.name);
        EXPECT_EQ(cls.progid, want.progid);
        EXPECT_EQ(cls.iface.name, want.interface_name);
        // All four flags are tested in one expression, so a failure names the class through the
        // trace but not which flag is missing.
        EXPECT_TRUE(cls.iface.flags.dual && cls.iface.flags.hidden &&
                    cls.iface.flags.nonextensible && cls.iface.flags.oleautomation);
        EXPECT_EQ(FindClass(cls.clsid), &cls);
    }
}

TEST(TypeLibraryTest, EveryDescribedMemberInInterfaceOrder) {
    for (const ExpectedClass& want : kExpectedClasses) {
        SCOPED_TRACE(std::string(want.interface_name));
        // Pointers into the library's own table, gathered in table order. Rows that are not
        // described, such as the by-value object puts and _NewEnum, drop out here, which is why
        // the expected lists omit them.
        std::vector<const Member*> described;
        for (const Member& m : Class(want.id).iface.members)
            if (IsDescribed(m)) described.push_back(&m);
        // Guards the indexing below. A fatal failure leaves the whole test, so after a wrong count
        // the remaining interfaces are not compared in that run.
        ASSERT_EQ(described.size(), want.members.size());
        for (std::size_t i = 0; i < described.size(); ++i) {
            const Member& got = *described[i];
            const Expected& exp = want.members[i];
            SCOPED_TRACE(std::string(exp.name));
            EXPECT_EQ(got.name, exp.name);
            EXPECT_EQ(got.kind, exp.kind);
            EXPECT_EQ(got.dispid, exp.dispid);
            EXPECT_EQ(got.result.type, exp.result);
        }
    }
}

// Checks the full table rows, where the described list shows only two per object property.
TEST(TypeLibraryTest, ObjectPropertiesTakeThreeTableEntries) {
    // get, the undescribed by-value assignment, put by reference.
    const Interface& basics = Class(ClassId::kProjectBasics).iface;
    const ClassId collections[] = {ClassId::kFormCollection, ClassId::kClassCollection,
                                   ClassId::kModuleCollection, ClassId::kControlCollection};
    for (std::size_t p = 0; p < 4; ++p) {
        // The four object properties open the interface with three rows each, so property p starts
        // at row p * 3. For p = 2, ProjectModules, that is rows 6 to 8.
        const Member* entries = &basics.members[p * 3];
        // Slots are counted after the IUnknown and IDispatch entries. The second property starts
        // at kDispatchEntries + 3, which holds only if the undescribed put of the first one also
        // takes a slot.
        EXPECT_EQ(TableSlot(basics, entries[0]), kDispatchEntries + p * 3);
        EXPECT_EQ(entries[0].kind, K::kPropertyGet);
        EXPECT_EQ(entries[0].result.object, collections[p]);
        EXPECT_EQ(entries[1].kind, K::kPropertyPut);
        // The by-value put has a function table entry but no description. If it lost the entry,
        // the slots behind it would move and clients bound to the table would call the wrong
        // function.
        EXPECT_EQ(entries[1].reach, Reach::kTableOnly);
        EXPECT_EQ(entries[2].kind, K::kPropertyPutRef);
        ASSERT_NE(entries[2].parameter, nullptr);
        EXPECT_EQ(entries[2].parameter->type.object, collections[p]);
        // The three accessors share one DISPID; the kind tells them apart.
        EXPECT_EQ(entries[1].dispid, entries[0].dispid);
        EXPECT_EQ(entries[2].dispid, entries[0].dispid);
    }
    // Counts over the whole library, adding each comparison as 0 or 1. The total of 4 shows that
    // the rows found above are the only table-only ones.
    std::size_t table_only = 0;
    for (const CoClass& cls : Library().classes)
        for (const Member& m : cls.iface.members) table_only += m.reach == Reach::kTableOnly;
    EXPECT_EQ(table_only, 4u);
}

// For Each asks a collection for DISPID_NEWENUM through Invoke. The
// collections' dual interfaces stay as they were: the row has no entry in
// the function table and no place in the type library.
TEST(TypeLibraryTest, NewEnumIsACollectionsDispatchOnlyRow) {
    for (const CoClass& cls : Library().classes) {
        SCOPED_TRACE(std::string(cls.name));
        // Collections are recognized by the end of their class name, so a new collection class
        // must keep that ending or the count below expects no enumerator row for it.
        const bool collection = cls.name.ends_with("Collection");
        std::size_t dispatch_only = 0;
        for (const Member& m : cls.iface.members) {
            if (m.reach != Reach::kDispatchOnly) continue;
            ++dispatch_only;
            EXPECT_EQ(m.name, "_NewEnum");
            EXPECT_EQ(m.dispid, DISPID_NEWENUM);
            EXPECT_EQ(m.result.type, V::kEnumerator);
            EXPECT_EQ(m.parameter, nullptr);
            EXPECT_TRUE(m.hidden);
            // The dispatch-only row is the reverse of the table-only put: reachable through
            // Invoke, but with neither a slot nor a description.
            EXPECT_FALSE(HasTableEntry(m) || IsDescribed(m));
            EXPECT_TRUE(IsDispatched(m));
        }
        EXPECT_EQ(dispatch_only, collection ? 1u : 0u);
        // Count and Item, then nothing more: IUnknown, IDispatch, two entries.
        if (collection) {
            EXPECT_EQ(TableSize(cls.iface), kDispatchEntries + 2);
            // Row 1 is Item. Its slot directly follows the count property's, so the enumerator row
            // has not pushed it back.
            EXPECT_EQ(TableSlot(cls.iface, cls.iface.members[1]), kDispatchEntries + 1);
        }
    }
    // ProjectBasics: every row has an entry, the four by-value assignments too.
    const Interface& basics = Class(ClassId::kProjectBasics).iface;
    // With 37 described rows and the four by-value puts, that is 41 entries after the IDispatch
    // ones.
    EXPECT_EQ(TableSize(basics), kDispatchEntries + basics.members.size());
}

TEST(TypeLibraryTest, ParametersAndResults) {
    const Interface& basics = Class(ClassId::kProjectBasics).iface;
    const Member& path_put = basics.members[14];  // after 4 x 3 entries, About and the get
    // The row is picked by a fixed index, so name and kind are confirmed first; a row inserted
    // earlier fails here rather than in the parameter checks, which would then describe another
    // member.
    ASSERT_EQ(path_put.name, "ProjectPath");
    ASSERT_EQ(path_put.kind, K::kPropertyPut);
    ASSERT_NE(path_put.parameter, nullptr);
    EXPECT_EQ(path_put.parameter->name, "pPath");
    EXPECT_EQ(path_put.parameter->type.type, V::kText);
    // ProjectPath takes its text by reference, unlike the name properties of the member
    // interfaces, which take it by value.
    EXPECT_TRUE(path_put.parameter->by_reference);

    // Pairs each collection with the class its Item returns.
    const std::pair<ClassId, ClassId> items[] = {
        {ClassId::kFormCollection, ClassId::kProjectForm},
        {ClassId::kClassCollection, ClassId::kProjectClass},
        {ClassId::kModuleCollection, ClassId::kProjectModule},
        {ClassId::kControlCollection, ClassId::kProjectControl}};
    for (auto [collection, member] : items) {
        const Member& item = Class(collection).iface.members[1];
        ASSERT_NE(item.parameter, nullptr);
        EXPECT_EQ(item.parameter->name, "index");
        // A variant, since Item accepts a position as well as a text key.
        EXPECT_EQ(item.parameter->type.type, V::kVariant);
        EXPECT_FALSE(item.parameter->by_reference);
        EXPECT_EQ(item.result.object, member);
    }
    for (ClassId id : {ClassId::kProjectForm, ClassId::kProjectClass, ClassId::kProjectModule,
                       ClassId::kProjectControl}) {
        // In the member interfaces row 0 is the get of the name property and row 1 its put, so the
        // methods start at row 2.
        const Member& put = Class(id).iface.members[1];
        ASSERT_NE(put.parameter, nullptr);
        EXPECT_EQ(put.parameter->type.type, V::kText);
        EXPECT_FALSE(put.parameter->by_reference);
        // Only the methods after the name property take nothing.
        for (std::size_t i = 2; i < Class(id).iface.members.size(); ++i)
            EXPECT_EQ(Class(id).iface.members[i].parameter, nullptr);
    }
}

TEST(TypeLibraryTest, HiddenOnlyOnTheFormsNamePropertyAndTheEnumerators) {
    for (const CoClass& cls : Library().classes)
        for (const Member& m : cls.iface.members) {
            // Of the four name properties only the form's is hidden, and the name alone decides
            // for both its get and its put.
            bool form_name = cls.id == ClassId::kProjectForm && m.name == "GetFormName";
            EXPECT_EQ(m.hidden, form_name || m.name == "_NewEnum") << cls.name << "." << m.name;
        }
}

TEST(TypeLibraryTest, IdentitiesAreDistinctAndKept) {
    // The library id goes into the same set as the class and interface ids, so a value shared
    // between any two of them is caught, whatever their roles.
    std::set<std::string> seen = {platform::GuidToString(Library().libid)};
    for (const CoClass& cls : Library().classes) {
        EXPECT_TRUE(seen.insert(platform::GuidToString(cls.clsid)).second) << cls.name;
        EXPECT_TRUE(seen.insert(platform::GuidToString(cls.iface.iid)).second) << cls.name;
    }
    // One library id plus a CLSID and an IID for each of nine classes: 1 + 2 * 9 = 19. Adding a
    // class raises this by two.
    EXPECT_EQ(seen.size(), 19u);
    // Registered clients find the component by these: they never change.
    EXPECT_EQ(platform::GuidToString(Library().libid), "{36225375-9A95-4F78-B0AB-65E93856E244}");
    EXPECT_EQ(platform::GuidToString(Class(ClassId::kProjectBasics).clsid),
              "{F0DC0FAE-72FA-4911-ADA8-C6A7B31E2643}");
    EXPECT_EQ(platform::GuidToString(Class(ClassId::kProjectControl).iface.iid),
              "{AA300FA5-4A9E-452D-B125-07A669E7D0FB}");
    // An id that belongs to no class gives null.
    EXPECT_EQ(FindClass(IID_IDispatch), nullptr);
}

// The methods of the four member interfaces are the metric table's: each
// row names, per kind, the object-model method the interface forwards to,
// and its result type fits the row's value type.
TEST(TypeLibraryTest, MemberMethodsAreTheMetricTablesMethods) {
    using larkspan::analysis::MetricType;
    // Pairs each automation class with its kind in the object model. The qualification is needed:
    // inside this namespace a plain MemberKind means the automation one, which tells gets, puts
    // and methods apart.
    const std::pair<ClassId, larkspan::MemberKind> kMembers[] = {
        {ClassId::kProjectForm, larkspan::MemberKind::kForm},
        {ClassId::kProjectClass, larkspan::MemberKind::kClass},
        {ClassId::kProjectModule, larkspan::MemberKind::kModule},
        {ClassId::kProjectControl, larkspan::MemberKind::kUserControl}};
    for (const auto& [id, kind] : kMembers) {
        const Interface& iface = Class(id).iface;
        SCOPED_TRACE(std::string(iface.name));
        // Selecting by kind leaves out the name property, which has no place in the comparison
        // with the metric rows.
        std::set<std::string_view> methods;
        for (const Member& m : iface.members)
            if (m.kind == kMethod) methods.insert(m.name);
        std::set<std::string_view> named;
        larkspan::analysis::ForEachMetric([&](const auto& row) {
            const std::string_view method = row.methods[static_cast<std::size_t>(kind)];
            // Skips metrics that do not apply to this kind or that no method reports. The return
            // leaves only this call of the lambda, and the walk goes on with the next row.
            if (!row.Has(kind) || method.empty()) return;
            SCOPED_TRACE(std::string(row.key));
            EXPECT_TRUE(named.insert(method).second) << "named twice: " << method;
            const Member* member = nullptr;
            for (const Member& m : iface.members)
                if (m.kind == kMethod && m.name == method) member = &m;
            // Fatal because the pointer is read next. Inside the lambda it ends only the current
            // row, so the other rows are still checked.
            ASSERT_NE(member, nullptr) << method;
            const V result = member->result.type;
            switch (row.type) {
                case MetricType::kText:
                    EXPECT_EQ(result, V::kText);
                    break;
                case MetricType::kCount:
                    // Both widths are accepted because the interfaces differ: GetTotalSubDeclared
                    // is kLong on a form and kInteger on a class.
                    EXPECT_TRUE(result == V::kInteger || result == V::kLong);
                    break;
                case MetricType::kList:
                    EXPECT_EQ(result, V::kStringArray);
                    break;
                default:  // the member's own lists have no method
                    ADD_FAILURE() << "a method for " << row.key;
            }
        });
        // Closes the other direction. The loop shows that each method named by a metric exists;
        // equality also fails for an interface method that no metric row names.
        EXPECT_EQ(named, methods);
    }
}

}  // namespace
}  // namespace larkspan::automation

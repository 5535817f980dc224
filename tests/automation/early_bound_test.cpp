// Early-bound C++ clients: every entry of the nine dual interfaces, called
// both through its declaration and through its position in the function
// table (IUnknown's and IDispatch's seven entries, then the members in
// interface order), with result types, error information and reference
// counting. Links the server library and the runtime only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "automation/interfaces.h"
#include "automation/type_library.h"
#include "platform/oleaut/oleaut.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
extern "C" HRESULT DllCanUnloadNow();

namespace larkspan::automation {
namespace {

const std::string kNormal = std::string(LARKSPAN_FIXTURES) + "/normal/Normal.vbp";

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string Narrow(BSTR text) {
    std::string out;
    for (UINT i = 0; i < SysStringLen(text); ++i) out += static_cast<char>(text[i]);
    return out;
}

template <class I>
I* Create(ClassId id) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(
        DllGetClassObject(Class(id).clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    if (factory == nullptr) return nullptr;
    I* object = nullptr;
    EXPECT_EQ(
        factory->CreateInstance(nullptr, Class(id).iface.iid, reinterpret_cast<void**>(&object)),
        S_OK);
    factory->Release();
    return object;
}

IUnknown* Identity(IUnknown* object) {
    IUnknown* unknown = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    unknown->Release();
    return unknown;
}

// The thread's error information: (source, description, interface).
struct ErrorRecord {
    std::string source;
    std::string description;
    GUID guid = IID_NULL;
};
ErrorRecord TakeErrorInfo() {
    ErrorRecord record;
    IErrorInfo* info = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
    if (info == nullptr) return record;
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    info->GetGUID(&record.guid);
    record.source = Narrow(source);
    record.description = Narrow(description);
    SysFreeString(source);
    SysFreeString(description);
    info->Release();
    return record;
}

// One entry of a function table: what the Part's order puts at its slot.
template <class I>
struct Entry {
    std::string name;
    std::function<void(I*, std::size_t)> check;
};

template <class Out, class I>
HRESULT CallSlot(I* object, std::size_t slot, Out* out) {
    using Raw = HRESULT(STDMETHODCALLTYPE*)(I*, Out*);
    return reinterpret_cast<Raw>(platform::VtableEntry(object, slot))(object, out);
}

// A number in exactly the given width: the declaration must take that type.
template <class Number, class I>
Entry<I> NumberEntry(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(Number*),
                     Number expected) {
    return {name, [=](I* object, std::size_t slot) {
                Number early = -999, raw = -999;
                EXPECT_EQ((object->*method)(&early), S_OK);
                EXPECT_EQ(CallSlot(object, slot, &raw), S_OK);
                EXPECT_EQ(early, expected);
                EXPECT_EQ(raw, expected);
            }};
}
template <class I>
Entry<I> Integer(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(SHORT*), SHORT expected) {
    return NumberEntry<SHORT>(std::move(name), method, expected);
}
template <class I>
Entry<I> Long(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(LONG*), LONG expected) {
    return NumberEntry<LONG>(std::move(name), method, expected);
}

template <class I>
Entry<I> Text(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(BSTR*),
              std::string expected) {
    return {name, [=](I* object, std::size_t slot) {
                BSTR early = nullptr, raw = nullptr;
                EXPECT_EQ((object->*method)(&early), S_OK);
                EXPECT_EQ(CallSlot(object, slot, &raw), S_OK);
                EXPECT_EQ(Narrow(early), expected);
                EXPECT_EQ(Narrow(raw), expected);
                SysFreeString(early);
                SysFreeString(raw);
            }};
}

std::vector<std::string> Elements(SAFEARRAY* array) {
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    std::vector<std::string> elements;
    for (LONG i = lower; i <= upper; ++i) {
        BSTR element = nullptr;
        EXPECT_EQ(SafeArrayGetElement(array, &i, &element), S_OK);
        elements.push_back(Narrow(element));
        SysFreeString(element);
    }
    return elements;
}

// A string array: the items, then the trailing empty slot.
template <class I>
Entry<I> List(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(SAFEARRAY**),
              std::vector<std::string> items) {
    items.push_back("");
    return {name, [=](I* object, std::size_t slot) {
                SAFEARRAY* early = nullptr;
                SAFEARRAY* raw = nullptr;
                EXPECT_EQ((object->*method)(&early), S_OK);
                EXPECT_EQ(CallSlot(object, slot, &raw), S_OK);
                EXPECT_EQ(Elements(early), items);
                EXPECT_EQ(Elements(raw), items);
                SafeArrayDestroy(early);
                SafeArrayDestroy(raw);
            }};
}

// The name property's put: stores the text it is given.
template <class I>
Entry<I> NamePut(std::string name, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*),
                 HRESULT (STDMETHODCALLTYPE I::*method)(BSTR), std::string value) {
    return {name, [=](I* object, std::size_t slot) {
                std::u16string other = u"other.txt", text = Widen(value);
                BSTR first = SysAllocString(other.c_str());
                BSTR second = SysAllocString(text.c_str());
                EXPECT_EQ((object->*method)(first), S_OK);
                BSTR read = nullptr;
                (object->*get)(&read);
                EXPECT_EQ(Narrow(read), "other.txt");
                SysFreeString(read);
                using Raw = HRESULT(STDMETHODCALLTYPE*)(I*, BSTR);
                EXPECT_EQ(
                    reinterpret_cast<Raw>(platform::VtableEntry(object, slot))(object, second),
                    S_OK);
                (object->*get)(&read);
                EXPECT_EQ(Narrow(read), value);
                SysFreeString(read);
                SysFreeString(first);
                SysFreeString(second);
            }};
}

template <class I>
void RunEntries(I* object, ClassId id, const std::vector<Entry<I>>& entries) {
    ASSERT_NE(object, nullptr);
    const Interface& iface = Class(id).iface;
    // Every row with an entry of the function table, in table order (a
    // collection's _NewEnum has none).
    std::vector<const Member*> rows;
    for (const Member& m : iface.members)
        if (HasTableEntry(m)) rows.push_back(&m);
    ASSERT_EQ(entries.size(), rows.size()) << iface.name;
    ASSERT_EQ(TableSize(iface), kDispatchEntries + rows.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(std::string(iface.name) + "." + entries[i].name);
        EXPECT_EQ(rows[i]->name, entries[i].name);
        EXPECT_EQ(TableSlot(iface, *rows[i]), kDispatchEntries + i);
        entries[i].check(object, kDispatchEntries + i);
    }
}

class EarlyBound : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(DllCanUnloadNow(), S_OK); }

    _ProjectBasics* OpenNormal() {
        auto* project = Create<_ProjectBasics>(ClassId::kProjectBasics);
        std::u16string path = Widen(kNormal);
        BSTR text = SysAllocString(path.c_str());
        EXPECT_EQ(project->put_ProjectPath(&text), S_OK);
        SysFreeString(text);
        return project;
    }
};

// Collection properties: get, the by-value entry and putref, each storing
// the collection it is given.
template <class C>
std::vector<Entry<_ProjectBasics>> CollectionProperty(
    std::string name, HRESULT (STDMETHODCALLTYPE _ProjectBasics::*get)(C**),
    HRESULT (STDMETHODCALLTYPE _ProjectBasics::*by_value)(C*),
    HRESULT (STDMETHODCALLTYPE _ProjectBasics::*putref)(C*)) {
    auto get_entry = [=](_ProjectBasics* p, std::size_t slot) {
        C* early = nullptr;
        C* raw = nullptr;
        EXPECT_EQ((p->*get)(&early), S_OK);
        EXPECT_EQ(CallSlot(p, slot, &raw), S_OK);
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(Identity(early), Identity(raw));  // the same collection each time
        early->Release();
        raw->Release();
    };
    auto store_entry = [=](HRESULT (STDMETHODCALLTYPE _ProjectBasics::*put)(C*)) {
        return [=](_ProjectBasics* p, std::size_t slot) {
            C* held = nullptr;
            (p->*get)(&held);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ((p->*put)(nullptr), S_OK);  // Nothing: the next get makes a new one
            C* fresh = nullptr;
            (p->*get)(&fresh);
            EXPECT_NE(Identity(fresh), Identity(held));
            fresh->Release();
            using Raw = HRESULT(STDMETHODCALLTYPE*)(_ProjectBasics*, C*);
            EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p, held), S_OK);
            C* again = nullptr;
            (p->*get)(&again);
            EXPECT_EQ(Identity(again), Identity(held));
            again->Release();
            held->Release();
        };
    };
    return {{name, get_entry}, {name, store_entry(by_value)}, {name, store_entry(putref)}};
}

TEST_F(EarlyBound, ProjectBasicsEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();
    using P = _ProjectBasics;
    std::vector<Entry<P>> entries;
    auto add = [&](std::vector<Entry<P>> more) {
        entries.insert(entries.end(), more.begin(), more.end());
    };
    add(CollectionProperty("ProjectForms", &P::get_ProjectForms, &P::put_ProjectForms,
                           &P::putref_ProjectForms));
    add(CollectionProperty("ProjectClasses", &P::get_ProjectClasses, &P::put_ProjectClasses,
                           &P::putref_ProjectClasses));
    add(CollectionProperty("ProjectModules", &P::get_ProjectModules, &P::put_ProjectModules,
                           &P::putref_ProjectModules));
    add(CollectionProperty("ProjectControls", &P::get_ProjectControls, &P::put_ProjectControls,
                           &P::putref_ProjectControls));
    // About shows a modal dialog: called only where no display can show it.
    entries.push_back(
        {"About", [](P* p, std::size_t slot) {
             if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
                 GTEST_SKIP() << "a display is available";
             EXPECT_TRUE(FAILED(p->About()));
             EXPECT_FALSE(TakeErrorInfo().description.empty());
             using Raw = HRESULT(STDMETHODCALLTYPE*)(P*);
             EXPECT_TRUE(FAILED(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p)));
             TakeErrorInfo();
         }});
    entries.push_back(Text("ProjectPath", &P::get_ProjectPath, kNormal));
    entries.push_back(
        {"ProjectPath", [](P* p, std::size_t slot) {
             std::u16string path = Widen(kNormal);
             BSTR text = SysAllocString(path.c_str());
             BSTR before = text;
             EXPECT_EQ(p->put_ProjectPath(&text), S_OK);
             using Raw = HRESULT(STDMETHODCALLTYPE*)(P*, BSTR*);
             EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p, &text), S_OK);
             EXPECT_EQ(text, before);  // the caller's text stays
             EXPECT_EQ(Narrow(text), kNormal);
             SysFreeString(text);
         }});
    entries.push_back(Text("ProjectType", &P::get_ProjectType, "Standard Exe"));
    entries.push_back(Text("GetProjectTitle", &P::get_GetProjectTitle, "Normal"));
    entries.push_back(Text("GetProjectName", &P::get_GetProjectName, "Normal"));
    entries.push_back(Text("GetStartUp", &P::get_GetStartUp, "frmMain"));
    entries.push_back(Text("GetHelpFile", &P::get_GetHelpFile, ""));
    entries.push_back(Text("GetProjectDescription", &P::get_GetProjectDescription, ""));
    entries.push_back(
        Text("GetVersionCompanyName", &P::get_GetVersionCompanyName, "Larkspan Tests"));
    entries.push_back(Text("GetVersionFileDescription", &P::get_GetVersionFileDescription, ""));
    entries.push_back(Text("GetVersionLegalCopyright", &P::get_GetVersionLegalCopyright, ""));
    entries.push_back(Text("GetVersionLegalTrademarks", &P::get_GetVersionLegalTrademarks, ""));
    entries.push_back(Text("GetVersionProductName", &P::get_GetVersionProductName, ""));
    entries.push_back(Text("GetIconForm", &P::get_GetIconForm, ""));
    entries.push_back(Text("GetExeName32", &P::get_GetExeName32, "Normal.exe"));
    entries.push_back(Text("GetCompatibleEXE32", &P::get_GetCompatibleEXE32, ""));
    entries.push_back(Integer("GetMajorVersion", &P::get_GetMajorVersion, 1));
    entries.push_back(Integer("GetMinorVersion", &P::get_GetMinorVersion, 0));
    entries.push_back(Integer("GetRevisionVersion", &P::get_GetRevisionVersion, 3));
    entries.push_back(Integer("GetAutoIncrementVersion", &P::get_GetAutoIncrementVersion, 0));
    entries.push_back(Integer("GetOptimizationType", &P::get_GetOptimizationType, 0));
    entries.push_back(Integer("GetCompilationType", &P::get_GetCompilationType, 0));
    entries.push_back(Integer("GetMaxNumberOfThreads", &P::get_GetMaxNumberOfThreads, 1));
    entries.push_back(Integer("GetThreadPerObject", &P::get_GetThreadPerObject, 0));
    entries.push_back(Integer("GetThreadingModel", &P::get_GetThreadingModel, -1));
    entries.push_back({"Refresh", [](P* p, std::size_t slot) {
                           _FormCollection* before = nullptr;
                           p->get_ProjectForms(&before);
                           EXPECT_EQ(p->Refresh(), S_OK);
                           using Raw = HRESULT(STDMETHODCALLTYPE*)(P*);
                           EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p),
                                     S_OK);
                           _FormCollection* after = nullptr;
                           p->get_ProjectForms(&after);
                           EXPECT_NE(Identity(before), Identity(after));
                           before->Release();
                           after->Release();
                       }});
    entries.push_back(
        List("GetProjectObjects", &P::GetProjectObjects, {" MSCOMCTL.OCX", " COMDLG32.OCX"}));
    entries.push_back(List("GetProjectReferences", &P::GetProjectReferences, {"stdole2.tlb"}));
    RunEntries(project, ClassId::kProjectBasics, entries);
    project->Release();
}

// Item by a variant index, early-bound and through the table.
template <class C, class M>
Entry<C> ItemEntry(HRESULT (STDMETHODCALLTYPE C::*item)(VARIANT, M**),
                   std::function<void(M*)> check_first) {
    return {"Item", [=](C* collection, std::size_t slot) {
                VARIANT position;
                VariantInit(&position);
                V_VT(&position) = VT_I2;
                V_I2(&position) = 1;
                VARIANT key;
                VariantInit(&key);
                V_VT(&key) = VT_BSTR;
                V_BSTR(&key) = SysAllocString(u"e1");
                M* early = nullptr;
                M* raw = nullptr;
                EXPECT_EQ((collection->*item)(position, &early), S_OK);
                using Raw = HRESULT(STDMETHODCALLTYPE*)(C*, VARIANT, M**);
                EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(collection, slot))(collection,
                                                                                         key, &raw),
                          S_OK);
                ASSERT_NE(early, nullptr);
                EXPECT_EQ(Identity(early), Identity(raw));
                check_first(early);
                early->Release();
                raw->Release();
                VariantClear(&key);
            }};
}

TEST_F(EarlyBound, CollectionsEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();
    auto name_is = [](auto get, std::string expected) {
        return [=](auto* member) {
            BSTR name = nullptr;
            EXPECT_EQ((member->*get)(&name), S_OK);
            EXPECT_EQ(Narrow(name), expected);
            SysFreeString(name);
        };
    };
    _FormCollection* forms = nullptr;
    project->get_ProjectForms(&forms);
    RunEntries<_FormCollection>(forms, ClassId::kFormCollection,
                                {Integer("CountForms", &_FormCollection::get_CountForms, 2),
                                 ItemEntry<_FormCollection, _ProjectForm>(
                                     &_FormCollection::Item, name_is(&_ProjectForm::get_GetFormName,
                                                                     "Forms\\frmMain.frm"))});
    forms->Release();
    _ClassCollection* classes = nullptr;
    project->get_ProjectClasses(&classes);
    RunEntries<_ClassCollection>(
        classes, ClassId::kClassCollection,
        {Integer("CountClasses", &_ClassCollection::get_CountClasses, 1),
         ItemEntry<_ClassCollection, _ProjectClass>(
             &_ClassCollection::Item,
             name_is(&_ProjectClass::get_GetClassName, "Classes\\clsOrder.cls"))});
    classes->Release();
    _ModuleCollection* modules = nullptr;
    project->get_ProjectModules(&modules);
    RunEntries<_ModuleCollection>(
        modules, ClassId::kModuleCollection,
        {Integer("CountModules", &_ModuleCollection::get_CountModules, 1),
         ItemEntry<_ModuleCollection, _ProjectModule>(
             &_ModuleCollection::Item,
             name_is(&_ProjectModule::get_GetModuleName, "Modules\\modMain.bas"))});
    modules->Release();
    _ControlCollection* controls = nullptr;
    project->get_ProjectControls(&controls);
    RunEntries<_ControlCollection>(
        controls, ClassId::kControlCollection,
        {Integer("CountControls", &_ControlCollection::get_CountControls, 1),
         ItemEntry<_ControlCollection, _ProjectControl>(
             &_ControlCollection::Item,
             name_is(&_ProjectControl::get_GetControlName, "Controls\\ctlDial.ctl"))});
    controls->Release();
    project->Release();
}

// Members created by the client, named after the fixture files; the
// thread's current project decides the folder.
template <class M>
M* Member(ClassId id, HRESULT (STDMETHODCALLTYPE M::*put)(BSTR), const char* name) {
    M* member = Create<M>(id);
    std::u16string text = Widen(name);
    BSTR value = SysAllocString(text.c_str());
    EXPECT_EQ((member->*put)(value), S_OK);
    SysFreeString(value);
    return member;
}

TEST_F(EarlyBound, MembersEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();  // the thread's current project
    using F = _ProjectForm;
    F* form = Member(ClassId::kProjectForm, &F::put_GetFormName, "Forms\\frmMain.frm");
    RunEntries<F>(
        form, ClassId::kProjectForm,
        {Text("GetFormName", &F::get_GetFormName, "Forms\\frmMain.frm"),
         NamePut("GetFormName", &F::get_GetFormName, &F::put_GetFormName, "Forms\\frmMain.frm"),
         Long("GetTotalLinesInForm", &F::GetTotalLinesInForm, 23),
         Long("GetCommentedLines", &F::GetCommentedLines, 2),
         Long("GetBlankLines", &F::GetBlankLines, 5),
         Long("GetTotalVariableDeclarations", &F::GetTotalVariableDeclarations, 5),
         Text("GetVBFformName", &F::GetVBFformName, "frmMain"),
         Integer("GetTotalControls", &F::GetTotalControls, 9),
         Integer("GetTotalMenusUsed", &F::GetTotalMenusUsed, 3),
         Integer("GetTotalFunctions", &F::GetTotalFunctions, 1),
         Integer("GetPrivateFunctions", &F::GetPrivateFunctions, 3),
         List("GetObjectsOfForm", &F::GetObjectsOfForm, {"MSCOMCTL.OCX", "COMDLG32.OCX"}),
         Long("GetTotalEnumDeclarations", &F::GetTotalEnumDeclarations, 0),
         Long("GetTotalTypesDeclarations", &F::GetTotalTypesDeclarations, 0),
         Long("GetTotalSubDeclared", &F::GetTotalSubDeclared, 0),
         Long("GetTotalFunctionsDeclared", &F::GetTotalFunctionsDeclared, 1)});
    form->Release();

    using C = _ProjectClass;
    C* cls = Member(ClassId::kProjectClass, &C::put_GetClassName, "Classes\\clsOrder.cls");
    RunEntries<C>(cls, ClassId::kProjectClass,
                  {Text("GetClassName", &C::get_GetClassName, "Classes\\clsOrder.cls"),
                   NamePut("GetClassName", &C::get_GetClassName, &C::put_GetClassName,
                           "Classes\\clsOrder.cls"),
                   Long("GetTotalLinesInClass", &C::GetTotalLinesInClass, 59),
                   Long("GetCommentedLines", &C::GetCommentedLines, 1),
                   Long("GetBlankLines", &C::GetBlankLines, 13),
                   Long("GetTotalVariableDeclarations", &C::GetTotalVariableDeclarations, 6),
                   Text("GetVBClassName", &C::GetVBClassName, "clsOrder"),
                   Integer("GetTotalFunctions", &C::GetTotalFunctions, 2),
                   Integer("GetPrivateFunctions", &C::GetPrivateFunctions, 3),
                   Integer("TotalGetProperties", &C::TotalGetProperties, 2),
                   Integer("TotalLetProperties", &C::TotalLetProperties, 2),
                   Integer("GetTotalEnumDeclarations", &C::GetTotalEnumDeclarations, 1),
                   Integer("GetTotalTypesDeclarations", &C::GetTotalTypesDeclarations, 1),
                   Integer("GetTotalEventsDefined", &C::GetTotalEventsDefined, 2),
                   Integer("GetTotalSubDeclared", &C::GetTotalSubDeclared, 1),
                   Integer("GetTotalFunctionsDeclared", &C::GetTotalFunctionsDeclared, 1)});
    cls->Release();

    using M = _ProjectModule;
    M* module = Member(ClassId::kProjectModule, &M::put_GetModuleName, "Modules\\modMain.bas");
    RunEntries<M>(module, ClassId::kProjectModule,
                  {Text("GetModuleName", &M::get_GetModuleName, "Modules\\modMain.bas"),
                   NamePut("GetModuleName", &M::get_GetModuleName, &M::put_GetModuleName,
                           "Modules\\modMain.bas"),
                   Long("GetTotalLinesInModule", &M::GetTotalLinesInModule, 34),
                   Long("GetCommentedLines", &M::GetCommentedLines, 2),
                   Long("GetBlankLines", &M::GetBlankLines, 7),
                   Long("GetTotalVariableDeclarations", &M::GetTotalVariableDeclarations, 6),
                   Text("GetVBModuleName", &M::GetVBModuleName, "modMain"),
                   Integer("GetTotalFunctions", &M::GetTotalFunctions, 3),
                   Integer("GetPrivateFunctions", &M::GetPrivateFunctions, 1),
                   Integer("GetTotalEnumDeclarations", &M::GetTotalEnumDeclarations, 1),
                   Integer("GetTotalSubDeclared", &M::GetTotalSubDeclared, 1),
                   Integer("GetTotalFunctionsDeclared", &M::GetTotalFunctionsDeclared, 1)});
    module->Release();

    using U = _ProjectControl;
    U* control = Member(ClassId::kProjectControl, &U::put_GetControlName, "Controls\\ctlDial.ctl");
    RunEntries<U>(control, ClassId::kProjectControl,
                  {Text("GetControlName", &U::get_GetControlName, "Controls\\ctlDial.ctl"),
                   NamePut("GetControlName", &U::get_GetControlName, &U::put_GetControlName,
                           "Controls\\ctlDial.ctl"),
                   Long("GetTotalLinesInControl", &U::GetTotalLinesInControl, 19),
                   Long("GetCommentedLines", &U::GetCommentedLines, 0),
                   Long("GetBlankLines", &U::GetBlankLines, 5),
                   Long("GetTotalVariableDeclarations", &U::GetTotalVariableDeclarations, 1),
                   Text("GetVBControlName", &U::GetVBControlName, "ctlDial"),
                   Integer("GetTotalFunctions", &U::GetTotalFunctions, 0),
                   Integer("GetPrivateFunctions", &U::GetPrivateFunctions, 1),
                   Integer("TotalGetProperties", &U::TotalGetProperties, 1),
                   Integer("TotalLetProperties", &U::TotalLetProperties, 1),
                   Integer("GetTotalEnumDeclarations", &U::GetTotalEnumDeclarations, 0),
                   Integer("GetTotalTypesDeclarations", &U::GetTotalTypesDeclarations, 0),
                   Integer("GetTotalEventsDefined", &U::GetTotalEventsDefined, 1),
                   Integer("GetTotalSubDeclared", &U::GetTotalSubDeclared, 0),
                   Integer("GetTotalFunctionsDeclared", &U::GetTotalFunctionsDeclared, 0)});
    control->Release();
    project->Release();
}

TEST_F(EarlyBound, FailuresSetErrorInformation) {
    auto* project = Create<_ProjectBasics>(ClassId::kProjectBasics);
    const IID& basics = Class(ClassId::kProjectBasics).iface.iid;

    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(project->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
              S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(basics), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IClassFactory), S_FALSE);
    support->Release();

    SHORT major = 7;
    EXPECT_EQ(project->get_GetMajorVersion(&major), HresultOf(0xFFFFFF21));
    EXPECT_EQ(major, 0);  // nothing handed out
    ErrorRecord record = TakeErrorInfo();
    EXPECT_EQ(record.source, "ProjectBasics DLL");
    EXPECT_EQ(record.description, "Project Path Not Set");
    EXPECT_TRUE(record.guid == basics);

    BSTR missing = SysAllocString(u"/nonexistent/Missing.vbp");
    EXPECT_EQ(project->put_ProjectPath(&missing), HresultOf(0x800A0035));
    record = TakeErrorInfo();
    EXPECT_EQ(record.source, "Larkspan");
    EXPECT_EQ(record.description, "File not found");
    SysFreeString(missing);
    EXPECT_EQ(project->put_ProjectPath(nullptr), E_POINTER);
    EXPECT_EQ(project->get_GetProjectTitle(nullptr), E_POINTER);
    project->Release();

    project = OpenNormal();
    _FormCollection* forms = nullptr;
    project->get_ProjectForms(&forms);
    VARIANT index;
    VariantInit(&index);
    V_VT(&index) = VT_I4;
    V_I4(&index) = 99;
    _ProjectForm* form = reinterpret_cast<_ProjectForm*>(1);
    EXPECT_EQ(forms->Item(index, &form), HresultOf(0x800A0009));
    EXPECT_EQ(form, nullptr);
    record = TakeErrorInfo();
    EXPECT_EQ(record.description, "Subscript out of range");
    EXPECT_TRUE(record.guid == Class(ClassId::kFormCollection).iface.iid);

    // A class collection assigned to the forms property is not a form collection.
    _ClassCollection* classes = nullptr;
    project->get_ProjectClasses(&classes);
    EXPECT_EQ(project->putref_ProjectForms(reinterpret_cast<_FormCollection*>(classes)),
              HresultOf(0x800A000D));
    EXPECT_EQ(TakeErrorInfo().description, "Type mismatch");
    classes->Release();
    forms->Release();
    project->Release();
}

// Every class answers for its own interface alone: not for another class's,
// nor for IDispatch through which the same entries are reached.
TEST_F(EarlyBound, EveryClassSupportsErrorInfoForItsOwnInterfaceOnly) {
    _ProjectBasics* project = OpenNormal();  // the collections need the thread's project
    const auto classes = Library().classes;
    ASSERT_EQ(classes.size(), 9u);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const CoClass& cls = classes[i];
        SCOPED_TRACE(std::string(cls.name));
        IUnknown* object = Create<IUnknown>(cls.id);
        ASSERT_NE(object, nullptr);
        ISupportErrorInfo* support = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
                  S_OK);
        const struct {
            const char* which;
            const IID& iid;
            HRESULT expected;
        } cases[] = {
            {"its own interface", cls.iface.iid, S_OK},
            {"the next class's interface", classes[(i + 1) % classes.size()].iface.iid, S_FALSE},
            {"IDispatch", IID_IDispatch, S_FALSE},
        };
        for (const auto& c : cases)
            EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), c.expected) << c.which;
        support->Release();
        object->Release();
    }
    project->Release();
}

TEST_F(EarlyBound, ReferenceCountingAndFactories) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(Class(ClassId::kProjectForm).clsid, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(IID_IDispatch, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    _ProjectForm* form = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, Class(ClassId::kProjectForm).iface.iid,
                                      reinterpret_cast<void**>(&form)),
              S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(form->AddRef(), 2u);
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(form->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(form));
    EXPECT_EQ(dispatch->Release(), 2u);
    EXPECT_EQ(form->QueryInterface(Class(ClassId::kProjectClass).iface.iid, &object),
              E_NOINTERFACE);
    EXPECT_EQ(form->Release(), 1u);
    EXPECT_EQ(form->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// An unlock without its lock changes nothing: the library can still be
// unloaded, and one lock still keeps it.
TEST_F(EarlyBound, UnlockWithoutALockNeverGoesBelowZero) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(Class(ClassId::kProjectBasics).clsid, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    factory->Release();
}

TEST_F(EarlyBound, EveryClassCreatedAndReleasedLeavesNothingAlive) {
    _ProjectBasics* project = OpenNormal();
    for (const CoClass& cls : Library().classes) {
        IUnknown* object = Create<IUnknown>(cls.id);
        ASSERT_NE(object, nullptr) << cls.name;
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        object->Release();
    }
    project->Release();
}

TEST_F(EarlyBound, MemberKeptAfterCollectionAndProjectStillAnswers) {
    _ProjectBasics* project = OpenNormal();
    _ModuleCollection* modules = nullptr;
    project->get_ProjectModules(&modules);
    VARIANT key;
    VariantInit(&key);
    V_VT(&key) = VT_BSTR;
    V_BSTR(&key) = SysAllocString(u"E1");
    _ProjectModule* module = nullptr;
    ASSERT_EQ(modules->Item(key, &module), S_OK);
    VariantClear(&key);
    modules->Release();
    project->Release();
    LONG lines = 0;
    EXPECT_EQ(module->GetTotalLinesInModule(&lines), S_OK);
    EXPECT_EQ(lines, 34);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    module->Release();
}

TEST_F(EarlyBound, CollectionOnAThreadWithoutAProjectFailsToBeCreated) {
    HRESULT hr = S_OK;
    ErrorRecord record;
    std::thread other([&] {
        IClassFactory* factory = nullptr;
        DllGetClassObject(Class(ClassId::kFormCollection).clsid, IID_IClassFactory,
                          reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        hr = factory->CreateInstance(nullptr, IID_IDispatch, &object);
        record = TakeErrorInfo();
        factory->Release();
    });
    other.join();
    EXPECT_EQ(hr, HresultOf(0x800A004B));  // 75: the empty path cannot be opened
    EXPECT_EQ(record.description, "Path/File access error");
}

}  // namespace
}  // namespace larkspan::automation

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
#include "support/expected_values.h"

// The library's two exported entry points, declared by hand with C linkage. Create and the factory
// tests obtain their objects through the first; the second reports whether an object or a lock
// still keeps the library in use.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
extern "C" HRESULT DllCanUnloadNow();

namespace larkspan::automation {
namespace {

// The tests compare the path read back with this very text, so it must stay plain ASCII for Widen
// and Narrow to carry it there and back.
const std::string kNormal = std::string(LARKSPAN_FIXTURES) + "/normal/Normal.vbp";
// Its hand-counted answers, the file every suite reads.
const std::string kNormalExpected = std::string(LARKSPAN_FIXTURES) + "/normal/expected.txt";

using larkspan::testing::ExpectedMember;
using larkspan::testing::ValueOf;
using Kind = larkspan::MemberKind;  // the member kinds of the files, not of the interfaces

// The project's members of one kind, in collection order.
std::vector<ExpectedMember> Expected(Kind kind) {
    // Reads the expected-values file anew on each call and keeps the members of one kind, so
    // element 0 is the member that a collection should return for position 1.
    return larkspan::testing::OfKind(larkspan::testing::ReadExpectedValues(kNormalExpected), kind);
}

// A list's items.
std::vector<std::string> Items(const StringArray& list) {
    // Copies the items out, so the result does not depend on the list it came from.
    return {list.Items().begin(), list.Items().end()};
}

// A collection's count: its members in the file.
SHORT Count(const std::vector<ExpectedMember>& members) {
    // The interfaces return counts as 16-bit numbers, so the size is narrowed here to the type
    // that the getter fills. It holds for up to 32767 members.
    return static_cast<SHORT>(members.size());
}

// An Integer method's expected answer (the file's counts are read as Long).
template <class Outcome>
SHORT Short(const Outcome& outcome) {
    // ValueOf unwraps the expected outcome; the cast then brings it to the width of the Integer
    // methods. Expected values must therefore fit in 16 bits.
    return static_cast<SHORT>(ValueOf(outcome));
}

// One byte becomes one code unit, which is correct for ASCII only. The fixture paths, names and
// keys used here have to keep to that.
std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The reverse of Widen: it keeps the low byte of each code unit. The length comes from
// SysStringLen, which is 0 for a null BSTR, so null and empty text both give an empty string and
// the tests cannot tell them apart.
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

// COM requires an object to answer each query for IUnknown with the same pointer, so two interface
// pointers belong to one object exactly when their identities match. The reference is given back
// at once: the result serves for comparison only, while the caller still holds the object. Two
// objects compared this way must both be alive, or a new one could reuse the old address.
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
    // Stays IID_NULL when the thread has no error record, so a comparison with a real interface id
    // then fails.
    GUID guid = IID_NULL;
};
// Reading the record also removes it from the thread. A second call without a new error in between
// would therefore fail the S_OK check, and a test that provokes several errors has to take each
// record before it causes the next.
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
    // Must equal the name of the type library row at the same position; RunEntries compares the
    // two.
    std::string name;
    // Receives the object and the slot number in the function table, so that one check can call
    // the member by its declaration and by its position and compare both with the same expected
    // value.
    std::function<void(I*, std::size_t)> check;
};

// Calls a member by its position alone: the pointer found in the slot is cast to a plain function
// whose first argument is the object. The cast is unchecked, so this helper fits only members with
// a single out parameter. Members with another signature cast the slot themselves, as NamePut and
// ItemEntry do.
template <class Out, class I>
HRESULT CallSlot(I* object, std::size_t slot, Out* out) {
    using Raw = HRESULT(STDMETHODCALLTYPE*)(I*, Out*);
    return reinterpret_cast<Raw>(platform::VtableEntry(object, slot))(object, out);
}

// A number in exactly the given width: the declaration must take that type.
template <class Number, class I>
Entry<I> NumberEntry(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(Number*),
                     Number expected) {
    // The lambda copies the method and the expected value, because it runs later from RunEntries,
    // when the parameters of this function are gone.
    return {name, [=](I* object, std::size_t slot) {
                // Both start at -999, so a member that returns S_OK without writing its result is
                // noticed even where the expected number is 0.
                Number early = -999, raw = -999;
                EXPECT_EQ((object->*method)(&early), S_OK);
                EXPECT_EQ(CallSlot(object, slot, &raw), S_OK);
                EXPECT_EQ(early, expected);
                EXPECT_EQ(raw, expected);
            }};
}
// Fixes the width at 16 bits. The method pointer has to take a SHORT*, so a declaration of the
// wrong width does not compile. The same member name may differ between interfaces:
// GetTotalEnumDeclarations is Long on a form and Integer on a class.
template <class I>
Entry<I> Integer(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(SHORT*), SHORT expected) {
    return NumberEntry<SHORT>(std::move(name), method, expected);
}
// The 32-bit counterpart of Integer, used for line counts and for those counters that an interface
// declares as Long.
template <class I>
Entry<I> Long(std::string name, HRESULT (STDMETHODCALLTYPE I::*method)(LONG*), LONG expected) {
    return NumberEntry<LONG>(std::move(name), method, expected);
}

// Checks a text result by both routes. Each call hands out a string of its own that the caller
// must free, hence two variables and two frees.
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

// Reads a one-dimensional array of strings into a vector. Both bounds are inclusive, so an array
// holding two items and the trailing slot has the bounds 0 and 2 and yields three elements.
// SafeArrayGetElement copies the string it returns, so each element is freed here while the array
// stays with the caller.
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
    // The items a and b are expected as a, b and an empty text; an empty list is expected as a
    // single empty element. Narrow reads a null element as empty too, so either form of the last
    // slot matches.
    items.push_back("");
    return {name, [=](I* object, std::size_t slot) {
                SAFEARRAY* early = nullptr;
                SAFEARRAY* raw = nullptr;
                EXPECT_EQ((object->*method)(&early), S_OK);
                EXPECT_EQ(CallSlot(object, slot, &raw), S_OK);
                EXPECT_EQ(Elements(early), items);
                EXPECT_EQ(Elements(raw), items);
                // Destroying an array of BSTRs frees its strings as well, so nothing else has to
                // be released for the two results.
                SafeArrayDestroy(early);
                SafeArrayDestroy(raw);
            }};
}

// The name property's put: stores the text it is given.
template <class I>
Entry<I> NamePut(std::string name, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*),
                 HRESULT (STDMETHODCALLTYPE I::*method)(BSTR), std::string value) {
    // The declared put stores other.txt first and the table's put then stores the real value, so
    // each call makes a change that the getter can show. The order matters for what follows: the
    // object ends up with the expected name again, and the later entries of the same run need that
    // name for their counts.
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
                // The texts passed in remain the caller's property after a put, so they are freed
                // here.
                SysFreeString(first);
                SysFreeString(second);
            }};
}

// Runs one check for each table entry of an interface. The list must follow the interface exactly:
// its length, each name and each slot are compared with the type library, so a member that is
// added, removed or moved there needs the same change in the list. A failed ASSERT leaves this
// function only; the calling test goes on to its releases.
template <class I>
void RunEntries(I* object, ClassId id, const std::vector<Entry<I>>& entries) {
    ASSERT_NE(object, nullptr);
    const Interface& iface = Class(id).iface;
    // Every row with an entry of the function table, in table order (a
    // collection's _NewEnum has none).
    std::vector<const Member*> rows;
    for (const Member& m : iface.members)
        if (HasTableEntry(m)) rows.push_back(&m);
    // Has to be fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(entries.size(), rows.size()) << iface.name;
    ASSERT_EQ(TableSize(iface), kDispatchEntries + rows.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(std::string(iface.name) + "." + entries[i].name);
        EXPECT_EQ(rows[i]->name, entries[i].name);
        // Rows are counted without gaps after the seven inherited entries, so the first member
        // sits at slot 7 and the fourth at slot 10. A get and a put of one property take a slot
        // each.
        EXPECT_EQ(TableSlot(iface, *rows[i]), kDispatchEntries + i);
        entries[i].check(object, kDispatchEntries + i);
    }
}

class EarlyBound : public ::testing::Test {
  protected:
    // Runs after each test of this fixture and expects that no object or lock is left. A reference
    // that a test forgets to release therefore shows up here, even if the rest of the test passed.
    void TearDown() override { EXPECT_EQ(DllCanUnloadNow(), S_OK); }

    // Creates a project object and loads the fixture into it. Setting the path also makes it the
    // current project of this thread, which collections and separately created members depend on.
    // The put takes the address of the string, which still belongs to this function. The caller
    // must release the returned project.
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
    // Gets the collection once by declaration and once by slot. Each get adds a reference, so both
    // pointers are released although they denote the same object.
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
    // Builds a check for whichever store method it is given, because the by-value entry and putref
    // are expected to behave alike and differ only in their slot.
    auto store_entry = [=](HRESULT (STDMETHODCALLTYPE _ProjectBasics::*put)(C*)) {
        return [=](_ProjectBasics* p, std::size_t slot) {
            // This reference keeps the original collection alive while the property is emptied.
            // Without it the fresh collection could be created at the old address, and the
            // comparison of identities would mean nothing.
            C* held = nullptr;
            (p->*get)(&held);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ((p->*put)(nullptr), S_OK);  // Nothing: the next get makes a new one
            C* fresh = nullptr;
            (p->*get)(&fresh);
            EXPECT_NE(Identity(fresh), Identity(held));
            fresh->Release();
            using Raw = HRESULT(STDMETHODCALLTYPE*)(_ProjectBasics*, C*);
            // The null was stored through the declaration and the original goes back through the
            // table, so both routes are used. The property ends as it began, which lets the next
            // entry start from the same state.
            EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p, held), S_OK);
            C* again = nullptr;
            (p->*get)(&again);
            EXPECT_EQ(Identity(again), Identity(held));
            again->Release();
            held->Release();
        };
    };
    // One property fills three consecutive rows of the interface under a single name, in the order
    // get, by value, putref.
    return {{name, get_entry}, {name, store_entry(by_value)}, {name, store_entry(putref)}};
}

TEST_F(EarlyBound, ProjectBasicsEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();
    // The expected settings are looked up by key, so their order in the expected-values file does
    // not matter. Only the order of the entries list does.
    const auto settings = larkspan::testing::ReadExpectedProject(kNormalExpected);
    using P = _ProjectBasics;
    std::vector<Entry<P>> entries;
    // Appends the three entries of a collection property at once. The order of these calls is the
    // order of the slots.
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
             // GTEST_SKIP returns from this lambda only. The remaining entries still run, though
             // the whole test is then reported as skipped unless something fails.
             if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
                 GTEST_SKIP() << "a display is available";
             EXPECT_TRUE(FAILED(p->About()));
             EXPECT_FALSE(TakeErrorInfo().description.empty());
             using Raw = HRESULT(STDMETHODCALLTYPE*)(P*);
             EXPECT_TRUE(FAILED(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p)));
             // Takes the record of the second failure off the thread, so that it cannot be
             // mistaken for the result of a later call.
             TakeErrorInfo();
         }});
    entries.push_back(Text("ProjectPath", &P::get_ProjectPath, kNormal));
    entries.push_back(
        {"ProjectPath", [](P* p, std::size_t slot) {
             std::u16string path = Widen(kNormal);
             BSTR text = SysAllocString(path.c_str());
             // The parameter is a BSTR passed by address, so the server would be able to replace
             // the caller's string. Remembering the pointer shows that neither call does.
             BSTR before = text;
             EXPECT_EQ(p->put_ProjectPath(&text), S_OK);
             using Raw = HRESULT(STDMETHODCALLTYPE*)(P*, BSTR*);
             EXPECT_EQ(reinterpret_cast<Raw>(platform::VtableEntry(p, slot))(p, &text), S_OK);
             EXPECT_EQ(text, before);  // the caller's text stays
             EXPECT_EQ(Narrow(text), kNormal);
             SysFreeString(text);
         }});
    // The settings in interface order: the texts, then the numbers.
    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*get)(BSTR*);
        // The key names the setting in the expected-values file, while the name above it is the
        // member's name in the interface. The two are unrelated spellings, so a new row needs
        // both.
        const char* key;
    } texts[] = {
        {"ProjectType", &P::get_ProjectType, "type"},
        {"GetProjectTitle", &P::get_GetProjectTitle, "title"},
        {"GetProjectName", &P::get_GetProjectName, "name"},
        {"GetStartUp", &P::get_GetStartUp, "startup"},
        {"GetHelpFile", &P::get_GetHelpFile, "help_file"},
        {"GetProjectDescription", &P::get_GetProjectDescription, "description"},
        {"GetVersionCompanyName", &P::get_GetVersionCompanyName, "version_company_name"},
        {"GetVersionFileDescription", &P::get_GetVersionFileDescription,
         "version_file_description"},
        {"GetVersionLegalCopyright", &P::get_GetVersionLegalCopyright, "version_legal_copyright"},
        {"GetVersionLegalTrademarks", &P::get_GetVersionLegalTrademarks,
         "version_legal_trademarks"},
        {"GetVersionProductName", &P::get_GetVersionProductName, "version_product_name"},
        {"GetIconForm", &P::get_GetIconForm, "icon_form"},
        {"GetExeName32", &P::get_GetExeName32, "exe_name32"},
        {"GetCompatibleEXE32", &P::get_GetCompatibleEXE32, "compatible_exe32"},
    };
    // Turns each row into a Text entry. The rows have to stay in slot order, since the position in
    // the list decides which slot is called.
    for (const auto& t : texts) entries.push_back(Text(t.name, t.get, settings.Setting(t.key)));
    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE P::*get)(SHORT*);
        const char* key;
    } numbers[] = {
        {"GetMajorVersion", &P::get_GetMajorVersion, "major_version"},
        {"GetMinorVersion", &P::get_GetMinorVersion, "minor_version"},
        {"GetRevisionVersion", &P::get_GetRevisionVersion, "revision_version"},
        {"GetAutoIncrementVersion", &P::get_GetAutoIncrementVersion, "auto_increment_version"},
        {"GetOptimizationType", &P::get_GetOptimizationType, "optimization_type"},
        {"GetCompilationType", &P::get_GetCompilationType, "compilation_type"},
        {"GetMaxNumberOfThreads", &P::get_GetMaxNumberOfThreads, "max_number_of_threads"},
        {"GetThreadPerObject", &P::get_GetThreadPerObject, "thread_per_object"},
        {"GetThreadingModel", &P::get_GetThreadingModel, "threading_model"},
    };
    for (const auto& n : numbers)
        entries.push_back(Integer(n.name, n.get, settings.NumberSetting(n.key)));
    entries.push_back({"Refresh", [](P* p, std::size_t slot) {
                           // Held across both refreshes so that its address cannot be given to the
                           // new collection. Different identities afterwards show that Refresh
                           // dropped the old collection and that the next get made another.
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
    // The two list methods come last in the interface. Their expected items are written without
    // the trailing empty slot, because List adds it.
    entries.push_back(List("GetProjectObjects", &P::GetProjectObjects, settings.objects));
    entries.push_back(List("GetProjectReferences", &P::GetProjectReferences, settings.references));
    RunEntries(project, ClassId::kProjectBasics, entries);
    project->Release();
}

// Item by a variant index, early-bound and through the table.
template <class C, class M>
Entry<C> ItemEntry(HRESULT (STDMETHODCALLTYPE C::*item)(VARIANT, M**),
                   std::function<void(M*)> check_first) {
    // Asks for the first member in two ways: the declared call passes the number 1 and the table
    // call the key e1. Both have to reach one and the same object, so positions count from 1 and
    // the key for position 1 is E1 in either letter case. check_first then looks at the member
    // once, since the identities are already compared.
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
                // The variants are passed by value, but the key's string stays with this check,
                // which frees it. The numeric variant owns nothing.
                VariantClear(&key);
            }};
}

TEST_F(EarlyBound, CollectionsEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();
    const auto forms_expected = Expected(Kind::kForm);
    const auto classes_expected = Expected(Kind::kClass);
    const auto modules_expected = Expected(Kind::kModule);
    const auto controls_expected = Expected(Kind::kUserControl);
    // Each collection is asked for its first member below, so each kind needs at least one in the
    // fixture. This stops the test before at(0) would throw.
    ASSERT_FALSE(forms_expected.empty() || classes_expected.empty() || modules_expected.empty() ||
                 controls_expected.empty());
    // Makes a check that reads a member's name through the given getter. The inner lambda is
    // generic because the four kinds of member have no common type here on which the getter could
    // be called.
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
    // Two entries cover the table of a collection: the count at slot 7 and Item at slot 8.
    // ItemEntry gets its types spelled out because the compiler cannot deduce the member type from
    // a lambda passed as std::function.
    RunEntries<_FormCollection>(
        forms, ClassId::kFormCollection,
        {Integer("CountForms", &_FormCollection::get_CountForms, Count(forms_expected)),
         ItemEntry<_FormCollection, _ProjectForm>(
             &_FormCollection::Item,
             name_is(&_ProjectForm::get_GetFormName, forms_expected.at(0).name_property))});
    // The getter handed out a reference of its own, so releasing it leaves the project's
    // collection in place.
    forms->Release();
    _ClassCollection* classes = nullptr;
    project->get_ProjectClasses(&classes);
    RunEntries<_ClassCollection>(
        classes, ClassId::kClassCollection,
        {Integer("CountClasses", &_ClassCollection::get_CountClasses, Count(classes_expected)),
         ItemEntry<_ClassCollection, _ProjectClass>(
             &_ClassCollection::Item,
             name_is(&_ProjectClass::get_GetClassName, classes_expected.at(0).name_property))});
    classes->Release();
    // As with the other kinds, the expected count and the first name come from the same list, so
    // the test follows the fixture when members are added to it.
    _ModuleCollection* modules = nullptr;
    project->get_ProjectModules(&modules);
    RunEntries<_ModuleCollection>(
        modules, ClassId::kModuleCollection,
        {Integer("CountModules", &_ModuleCollection::get_CountModules, Count(modules_expected)),
         ItemEntry<_ModuleCollection, _ProjectModule>(
             &_ModuleCollection::Item,
             name_is(&_ProjectModule::get_GetModuleName, modules_expected.at(0).name_property))});
    modules->Release();
    _ControlCollection* controls = nullptr;
    project->get_ProjectControls(&controls);
    RunEntries<_ControlCollection>(
        controls, ClassId::kControlCollection,
        {Integer("CountControls", &_ControlCollection::get_CountControls, Count(controls_expected)),
         ItemEntry<_ControlCollection, _ProjectControl>(
             &_ControlCollection::Item, name_is(&_ProjectControl::get_GetControlName,
                                                controls_expected.at(0).name_property))});
    controls->Release();
    project->Release();
}

// Members created by the client, named after the fixture files; the
// thread's current project decides the folder.
template <class M>
M* Member(ClassId id, HRESULT (STDMETHODCALLTYPE M::*put)(BSTR), const std::string& name) {
    // The object comes from the class factory and not from a collection, so it starts without a
    // name. Storing the name is what ties it to a file, and it must happen before a count is asked
    // for. The caller owns the returned member.
    M* member = Create<M>(id);
    std::u16string text = Widen(name);
    BSTR value = SysAllocString(text.c_str());
    EXPECT_EQ((member->*put)(value), S_OK);
    SysFreeString(value);
    return member;
}

TEST_F(EarlyBound, MembersEveryEntryInOrder) {
    _ProjectBasics* project = OpenNormal();  // the thread's current project
    // Takes the first member of each kind. at(0) throws if the fixture has none, which fails the
    // test instead of reading past the end.
    const ExpectedMember form_expected = Expected(Kind::kForm).at(0);
    const ExpectedMember class_expected = Expected(Kind::kClass).at(0);
    const ExpectedMember module_expected = Expected(Kind::kModule).at(0);
    const ExpectedMember control_expected = Expected(Kind::kUserControl).at(0);
    using F = _ProjectForm;
    F* form = Member(ClassId::kProjectForm, &F::put_GetFormName, form_expected.name_property);
    // The counts are read after NamePut has stored other.txt and then the real name again, so they
    // also show that the member goes by its present name. The form is the one interface here with
    // controls, menus and an object list, and its enum, type and declare counters are Long.
    RunEntries<F>(
        form, ClassId::kProjectForm,
        {Text("GetFormName", &F::get_GetFormName, form_expected.name_property),
         NamePut("GetFormName", &F::get_GetFormName, &F::put_GetFormName,
                 form_expected.name_property),
         Long("GetTotalLinesInForm", &F::GetTotalLinesInForm,
              ValueOf(form_expected.metrics.total_lines)),
         Long("GetCommentedLines", &F::GetCommentedLines,
              ValueOf(form_expected.metrics.comment_lines)),
         Long("GetBlankLines", &F::GetBlankLines, ValueOf(form_expected.metrics.blank_lines)),
         Long("GetTotalVariableDeclarations", &F::GetTotalVariableDeclarations,
              ValueOf(form_expected.metrics.variables)),
         Text("GetVBFformName", &F::GetVBFformName, ValueOf(form_expected.metrics.declared_name)),
         Integer("GetTotalControls", &F::GetTotalControls, Short(form_expected.metrics.controls)),
         Integer("GetTotalMenusUsed", &F::GetTotalMenusUsed, Short(form_expected.metrics.menus)),
         Integer("GetTotalFunctions", &F::GetTotalFunctions,
                 Short(form_expected.metrics.public_procedures)),
         Integer("GetPrivateFunctions", &F::GetPrivateFunctions,
                 Short(form_expected.metrics.private_procedures)),
         List("GetObjectsOfForm", &F::GetObjectsOfForm,
              Items(ValueOf(form_expected.metrics.components))),
         Long("GetTotalEnumDeclarations", &F::GetTotalEnumDeclarations,
              ValueOf(form_expected.metrics.enums)),
         Long("GetTotalTypesDeclarations", &F::GetTotalTypesDeclarations,
              ValueOf(form_expected.metrics.types)),
         Long("GetTotalSubDeclared", &F::GetTotalSubDeclared,
              ValueOf(form_expected.metrics.declared_subs)),
         Long("GetTotalFunctionsDeclared", &F::GetTotalFunctionsDeclared,
              ValueOf(form_expected.metrics.declared_functions))});
    form->Release();

    using C = _ProjectClass;
    // A class has property and event counters in place of the form's controls and menus. Its enum,
    // type, event and declare counters are Integer, so the expected values go through Short; only
    // the line and variable counts stay Long.
    C* cls = Member(ClassId::kProjectClass, &C::put_GetClassName, class_expected.name_property);
    RunEntries<C>(
        cls, ClassId::kProjectClass,
        {Text("GetClassName", &C::get_GetClassName, class_expected.name_property),
         NamePut("GetClassName", &C::get_GetClassName, &C::put_GetClassName,
                 class_expected.name_property),
         Long("GetTotalLinesInClass", &C::GetTotalLinesInClass,
              ValueOf(class_expected.metrics.total_lines)),
         Long("GetCommentedLines", &C::GetCommentedLines,
              ValueOf(class_expected.metrics.comment_lines)),
         Long("GetBlankLines", &C::GetBlankLines, ValueOf(class_expected.metrics.blank_lines)),
         Long("GetTotalVariableDeclarations", &C::GetTotalVariableDeclarations,
              ValueOf(class_expected.metrics.variables)),
         Text("GetVBClassName", &C::GetVBClassName, ValueOf(class_expected.metrics.declared_name)),
         Integer("GetTotalFunctions", &C::GetTotalFunctions,
                 Short(class_expected.metrics.public_procedures)),
         Integer("GetPrivateFunctions", &C::GetPrivateFunctions,
                 Short(class_expected.metrics.private_procedures)),
         Integer("TotalGetProperties", &C::TotalGetProperties,
                 Short(class_expected.metrics.property_gets)),
         Integer("TotalLetProperties", &C::TotalLetProperties,
                 Short(class_expected.metrics.property_lets)),
         Integer("GetTotalEnumDeclarations", &C::GetTotalEnumDeclarations,
                 Short(class_expected.metrics.enums)),
         Integer("GetTotalTypesDeclarations", &C::GetTotalTypesDeclarations,
                 Short(class_expected.metrics.types)),
         Integer("GetTotalEventsDefined", &C::GetTotalEventsDefined,
                 Short(class_expected.metrics.events)),
         Integer("GetTotalSubDeclared", &C::GetTotalSubDeclared,
                 Short(class_expected.metrics.declared_subs)),
         Integer("GetTotalFunctionsDeclared", &C::GetTotalFunctionsDeclared,
                 Short(class_expected.metrics.declared_functions))});
    cls->Release();

    using M = _ProjectModule;
    M* module =
        Member(ClassId::kProjectModule, &M::put_GetModuleName, module_expected.name_property);
    // A module has twelve entries where the other three kinds have sixteen: there is no counter
    // for types, properties or events. An extra row added here for symmetry would fail the length
    // check in RunEntries.
    RunEntries<M>(
        module, ClassId::kProjectModule,
        {Text("GetModuleName", &M::get_GetModuleName, module_expected.name_property),
         NamePut("GetModuleName", &M::get_GetModuleName, &M::put_GetModuleName,
                 module_expected.name_property),
         Long("GetTotalLinesInModule", &M::GetTotalLinesInModule,
              ValueOf(module_expected.metrics.total_lines)),
         Long("GetCommentedLines", &M::GetCommentedLines,
              ValueOf(module_expected.metrics.comment_lines)),
         Long("GetBlankLines", &M::GetBlankLines, ValueOf(module_expected.metrics.blank_lines)),
         Long("GetTotalVariableDeclarations", &M::GetTotalVariableDeclarations,
              ValueOf(module_expected.metrics.variables)),
         Text("GetVBModuleName", &M::GetVBModuleName,
              ValueOf(module_expected.metrics.declared_name)),
         Integer("GetTotalFunctions", &M::GetTotalFunctions,
                 Short(module_expected.metrics.public_procedures)),
         Integer("GetPrivateFunctions", &M::GetPrivateFunctions,
                 Short(module_expected.metrics.private_procedures)),
         Integer("GetTotalEnumDeclarations", &M::GetTotalEnumDeclarations,
                 Short(module_expected.metrics.enums)),
         Integer("GetTotalSubDeclared", &M::GetTotalSubDeclared,
                 Short(module_expected.metrics.declared_subs)),
         Integer("GetTotalFunctionsDeclared", &M::GetTotalFunctionsDeclared,
                 Short(module_expected.metrics.declared_functions))});
    module->Release();

    using U = _ProjectControl;
    U* control =
        Member(ClassId::kProjectControl, &U::put_GetControlName, control_expected.name_property);
    // The control's table has the same layout as the class's, entry for entry; only the names that
    // contain the kind differ. A change to one list does not imply a change to the other, since
    // each is compared with its own interface.
    RunEntries<U>(
        control, ClassId::kProjectControl,
        {Text("GetControlName", &U::get_GetControlName, control_expected.name_property),
         NamePut("GetControlName", &U::get_GetControlName, &U::put_GetControlName,
                 control_expected.name_property),
         Long("GetTotalLinesInControl", &U::GetTotalLinesInControl,
              ValueOf(control_expected.metrics.total_lines)),
         Long("GetCommentedLines", &U::GetCommentedLines,
              ValueOf(control_expected.metrics.comment_lines)),
         Long("GetBlankLines", &U::GetBlankLines, ValueOf(control_expected.metrics.blank_lines)),
         Long("GetTotalVariableDeclarations", &U::GetTotalVariableDeclarations,
              ValueOf(control_expected.metrics.variables)),
         Text("GetVBControlName", &U::GetVBControlName,
              ValueOf(control_expected.metrics.declared_name)),
         Integer("GetTotalFunctions", &U::GetTotalFunctions,
                 Short(control_expected.metrics.public_procedures)),
         Integer("GetPrivateFunctions", &U::GetPrivateFunctions,
                 Short(control_expected.metrics.private_procedures)),
         Integer("TotalGetProperties", &U::TotalGetProperties,
                 Short(control_expected.metrics.property_gets)),
         Integer("TotalLetProperties", &U::TotalLetProperties,
                 Short(control_expected.metrics.property_lets)),
         Integer("GetTotalEnumDeclarations", &U::GetTotalEnumDeclarations,
                 Short(control_expected.metrics.enums)),
         Integer("GetTotalTypesDeclarations", &U::GetTotalTypesDeclarations,
                 Short(control_expected.metrics.types)),
         Integer("GetTotalEventsDefined", &U::GetTotalEventsDefined,
                 Short(control_expected.metrics.events)),
         Integer("GetTotalSubDeclared", &U::GetTotalSubDeclared,
                 Short(control_expected.metrics.declared_subs)),
         Integer("GetTotalFunctionsDeclared", &U::GetTotalFunctionsDeclared,
                 Short(control_expected.metrics.declared_functions))});
    control->Release();
    // Released last, because the members above depended on it as the thread's current project.
    project->Release();
}

TEST_F(EarlyBound, FailuresSetErrorInformation) {
    // No path is set on this object, which is what makes the first getter below fail.
    auto* project = Create<_ProjectBasics>(ClassId::kProjectBasics);
    const IID& basics = Class(ClassId::kProjectBasics).iface.iid;

    // A client asks this interface first whether the error record on the thread can be trusted to
    // come from the call it made. S_FALSE is a plain no and not a failure.
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(project->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
              S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(basics), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IClassFactory), S_FALSE);
    support->Release();

    // Starts at 7 so that the 0 checked below must have been written by the failing call. The
    // result code 0xFFFFFF21 is -223 as a signed number, and a negative HRESULT counts as a
    // failure.
    SHORT major = 7;
    EXPECT_EQ(project->get_GetMajorVersion(&major), HresultOf(0xFFFFFF21));
    EXPECT_EQ(major, 0);  // nothing handed out
    ErrorRecord record = TakeErrorInfo();
    EXPECT_EQ(record.source, "ProjectBasics DLL");
    EXPECT_EQ(record.description, "Project Path Not Set");
    EXPECT_TRUE(record.guid == basics);

    // The code ends in 0x35, which is 53. The source differs from the one above: a missing file is
    // reported by Larkspan, the unset path by ProjectBasics DLL.
    BSTR missing = SysAllocString(u"/nonexistent/Missing.vbp");
    EXPECT_EQ(project->put_ProjectPath(&missing), HresultOf(0x800A0035));
    record = TakeErrorInfo();
    EXPECT_EQ(record.source, "Larkspan");
    EXPECT_EQ(record.description, "File not found");
    SysFreeString(missing);
    // A null pointer, whether for the input or for the result, is answered with E_POINTER.
    EXPECT_EQ(project->put_ProjectPath(nullptr), E_POINTER);
    EXPECT_EQ(project->get_GetProjectTitle(nullptr), E_POINTER);
    project->Release();

    project = OpenNormal();
    _FormCollection* forms = nullptr;
    project->get_ProjectForms(&forms);
    VARIANT index;
    VariantInit(&index);
    V_VT(&index) = VT_I4;
    // Far beyond the number of forms in the fixture. It is passed as a 32-bit number, whereas
    // ItemEntry uses a 16-bit one, so both widths are accepted as an index.
    V_I4(&index) = 99;
    // An invalid non-null pointer, so the null expected afterwards shows that the failing call
    // cleared the output. It must not be used if that check fails.
    _ProjectForm* form = reinterpret_cast<_ProjectForm*>(1);
    EXPECT_EQ(forms->Item(index, &form), HresultOf(0x800A0009));
    EXPECT_EQ(form, nullptr);
    record = TakeErrorInfo();
    EXPECT_EQ(record.description, "Subscript out of range");
    // The record names the interface of the object that was called, here the form collection, and
    // not that of the project it was taken from.
    EXPECT_TRUE(record.guid == Class(ClassId::kFormCollection).iface.iid);

    // A class collection assigned to the forms property is not a form collection.
    _ClassCollection* classes = nullptr;
    project->get_ProjectClasses(&classes);
    // The cast gets the wrong collection past the compiler. The server has to find out from the
    // object itself and answers with 0x0D, error 13.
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
    // Fatal, because the loop pairs each class with the next one and relies on the full set.
    ASSERT_EQ(classes.size(), 9u);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const CoClass& cls = classes[i];
        SCOPED_TRACE(std::string(cls.name));
        // Create asks for the class's own interface, and the pointer is used here through its
        // IUnknown base. That lets one loop handle nine unrelated interface types.
        IUnknown* object = Create<IUnknown>(cls.id);
        ASSERT_NE(object, nullptr);
        ISupportErrorInfo* support = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)),
                  S_OK);
        // The ids are held by reference, so classes must outlive this table. The neighbour wraps
        // around at the end: with nine classes, index 8 is paired with (8 + 1) % 9 = 0.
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
    // Non-null at first, so that the refused request has to clear it. The interface id passed as a
    // class id simply stands for a class the library does not have.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(IID_IDispatch, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // Aggregation is refused for a non-null outer object, so the factory can play that part
    // without being a real owner.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    // Two things are shown at once: the two refused creations left no object behind, and a factory
    // that is still held does not by itself keep the library loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // One lock is enough to keep the library in use without any object, and its matching unlock
    // frees it again.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    _ProjectForm* form = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, Class(ClassId::kProjectForm).iface.iid,
                                      reinterpret_cast<void**>(&form)),
              S_OK);
    // The form has to outlive the factory that made it, and from here on the form alone keeps the
    // library loaded.
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // The counts can be followed through the rest of the test: creation gives 1, AddRef 2 and the
    // query for IDispatch 3. Releasing that pointer returns 2, the refused query adds nothing, and
    // the last two releases return 1 and 0.
    EXPECT_EQ(form->AddRef(), 2u);
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(form->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // The interface is derived from IDispatch, so both pointers address the same function table.
    // This is why the members can follow IDispatch's entries in one run of slots.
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
    // Two unlocks come without a lock. If they were counted, the total would be -2 and the single
    // lock below would only bring it to -1, not to the 1 that keeps the library loaded.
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
    // Collections can be created only on a thread that has a current project, so one has to exist
    // before the loop reaches them.
    _ProjectBasics* project = OpenNormal();
    for (const CoClass& cls : Library().classes) {
        IUnknown* object = Create<IUnknown>(cls.id);
        ASSERT_NE(object, nullptr) << cls.name;
        // The open project also keeps the library in use at this point. Whether each object was
        // really freed is decided by TearDown, once the project is gone too.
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
    // The key is in upper case here and in lower case in ItemEntry; both find the first member.
    V_BSTR(&key) = SysAllocString(u"E1");
    _ProjectModule* module = nullptr;
    ASSERT_EQ(modules->Item(key, &module), S_OK);
    VariantClear(&key);
    // The collection and the project are given up before the count is requested. The module must
    // therefore manage without the test's references to either of them.
    modules->Release();
    project->Release();
    LONG lines = 0;
    EXPECT_EQ(module->GetTotalLinesInModule(&lines), S_OK);
    EXPECT_EQ(lines, ValueOf(Expected(Kind::kModule).at(0).metrics.total_lines));
    // The module is the one reference this test still holds, and it is enough to keep the library
    // from being unloaded.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    module->Release();
}

TEST_F(EarlyBound, CollectionOnAThreadWithoutAProjectFailsToBeCreated) {
    // Starts as success, so the failure expected below can come only from the attempt on the other
    // thread.
    HRESULT hr = S_OK;
    ErrorRecord record;
    // The current project belongs to a thread, so a new thread has none, whatever the other tests
    // have opened. Error records are kept per thread as well, so the record must be taken inside
    // this function: the main thread would not find it.
    std::thread other([&] {
        IClassFactory* factory = nullptr;
        DllGetClassObject(Class(ClassId::kFormCollection).clsid, IID_IClassFactory,
                          reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        hr = factory->CreateInstance(nullptr, IID_IDispatch, &object);
        record = TakeErrorInfo();
        factory->Release();
    });
    // After the join the values written by the other thread can be read without a lock. The lambda
    // refers to local variables, so the thread must also have ended before this test returns.
    other.join();
    // The number is in the low digits: 0x4B is 4 * 16 + 11 = 75.
    EXPECT_EQ(hr, HresultOf(0x800A004B));  // 75: the empty path cannot be opened
    EXPECT_EQ(record.description, "Path/File access error");
}

}  // namespace
}  // namespace larkspan::automation

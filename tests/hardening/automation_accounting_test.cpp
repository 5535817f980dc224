// Descriptor and object accounting through the automation layer: a
// late-bound client (names looked up with GetIDsOfNames, calls through
// Invoke, as a script makes them) walks a large project a thousand times,
// each collection by position and key, through its enumerator (For Each)
// and through the property's default member (p.ProjectForms(i));
// afterwards no automation object is alive (DllCanUnloadNow), no
// descriptor is open and the heap has not grown.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <string_view>

#include "automation/type_library.h"
#include "hardening_support.h"
#include "large_project.h"
#include "platform/oleaut/oleaut.h"
#include "platform/oleaut/text16.h"
#include "support/temp_dir.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
extern "C" HRESULT DllCanUnloadNow();

namespace larkspan {
namespace {

constexpr int kWalks = 1000;

// A VARIANT that clears itself.
struct Value {
    VARIANT v;
    Value() { VariantInit(&v); }
    ~Value() { VariantClear(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

// Invokes a member by name with at most one argument; failures are test
// failures (everything walked here exists).
void Call(IDispatch* object, std::u16string name, WORD flags, VARIANT* argument, Value& result) {
    LPOLESTR names[1] = {name.data()};
    DISPID dispid = DISPID_UNKNOWN;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &dispid), S_OK);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{argument, flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                      argument != nullptr ? 1u : 0u, flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO exception{};
    UINT arg_error = 0;
    const HRESULT hr =
        object->Invoke(dispid, IID_NULL, 0x0409, flags, &params, &result.v, &exception, &arg_error);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    ASSERT_EQ(hr, S_OK);
}

std::int64_t Number(IDispatch* object, std::u16string name) {
    Value result;
    Call(object, std::move(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, result);
    switch (V_VT(&result.v)) {
        case VT_I2:
            return V_I2(&result.v);
        case VT_I4:
            return V_I4(&result.v);
        case VT_BSTR:
            return SysStringLen(V_BSTR(&result.v));
        case VT_ARRAY | VT_BSTR: {
            LONG upper = -1;
            SafeArrayGetUBound(V_ARRAY(&result.v), 1, &upper);
            return upper;
        }
        default:
            ADD_FAILURE() << "result type " << V_VT(&result.v);
            return 0;
    }
}

// Takes the object out of a result (the caller releases it).
IDispatch* Object(IDispatch* from, std::u16string name, VARIANT* argument = nullptr) {
    Value result;
    Call(from, std::move(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, argument, result);
    EXPECT_EQ(V_VT(&result.v), VT_DISPATCH);
    IDispatch* object = V_DISPATCH(&result.v);
    V_VT(&result.v) = VT_EMPTY;
    return object;
}

struct CollectionWalk {
    const char16_t* property;
    const char16_t* count;
    const char16_t* total_lines;
    const char16_t* declared_name;
};

const CollectionWalk kCollections[] = {
    {u"ProjectForms", u"CountForms", u"GetTotalLinesInForm", u"GetVBFformName"},
    {u"ProjectClasses", u"CountClasses", u"GetTotalLinesInClass", u"GetVBClassName"},
    {u"ProjectModules", u"CountModules", u"GetTotalLinesInModule", u"GetVBModuleName"},
    {u"ProjectControls", u"CountControls", u"GetTotalLinesInControl", u"GetVBControlName"},
};

// For Each: the enumerator's members, three at a time; every one of the
// count is handed out once.
std::int64_t WalkEnumerator(IDispatch* collection, const char16_t* total_lines,
                            std::int64_t count) {
    Value walk;
    Call(collection, u"_NewEnum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, walk);
    EXPECT_EQ(V_VT(&walk.v), VT_UNKNOWN);
    IEnumVARIANT* items = nullptr;
    if (V_VT(&walk.v) != VT_UNKNOWN ||
        V_UNKNOWN(&walk.v)->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)) !=
            S_OK)
        return 0;
    std::int64_t sum = 0, walked = 0;
    HRESULT hr = S_OK;
    while (hr == S_OK) {
        Value batch[3];
        ULONG fetched = 0;
        hr = items->Next(3, &batch[0].v, &fetched);
        for (ULONG i = 0; i < fetched; ++i) sum += Number(V_DISPATCH(&batch[i].v), total_lines);
        walked += fetched;
    }
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(walked, count);
    items->Release();
    return sum;
}

std::int64_t WalkOnce(const std::string& path) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(automation::Class(automation::ClassId::kProjectBasics).clsid,
                                IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    IDispatch* project = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&project)),
              S_OK);
    factory->Release();

    std::int64_t sum = 0;
    {
        Value argument, ignored;
        V_VT(&argument.v) = VT_BSTR;
        const auto wide = platform::Utf8ToOle(path);
        V_BSTR(&argument.v) = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        Call(project, u"ProjectPath", DISPATCH_PROPERTYPUT, &argument.v, ignored);
    }
    sum += Number(project, u"GetProjectTitle") + Number(project, u"GetMajorVersion");
    sum += Number(project, u"GetProjectObjects") + Number(project, u"GetProjectReferences");
    for (const auto& walk : kCollections) {
        IDispatch* collection = Object(project, walk.property);
        const std::int64_t count = Number(collection, walk.count);
        for (std::int64_t i = 1; i <= count; ++i) {
            // By position and by key, as scripts pass them.
            Value index;
            if (i % 2 == 0) {
                V_VT(&index.v) = VT_I4;
                V_I4(&index.v) = static_cast<LONG>(i);
            } else {
                const auto key = platform::Utf8ToOle("e" + std::to_string(i));
                V_VT(&index.v) = VT_BSTR;
                V_BSTR(&index.v) = SysAllocStringLen(key.data(), static_cast<UINT>(key.size()));
            }
            IDispatch* member = Object(collection, u"Item", &index.v);
            sum += Number(member, walk.total_lines) + Number(member, walk.declared_name);
            member->Release();
            // The property's object takes the index: p.ProjectForms(i).
            member = Object(project, walk.property, &index.v);
            sum += Number(member, walk.total_lines);
            member->Release();
        }
        sum += WalkEnumerator(collection, walk.total_lines, count);
        collection->Release();
    }
    {
        Value ignored;
        Call(project, u"Refresh", DISPATCH_METHOD, nullptr, ignored);
    }
    project->Release();
    return sum;
}

TEST(AutomationAccounting, ThousandLateBoundWalksLeaveNothingBehind) {
    testing::TempDir dir;
    const std::string path = testing::LargeProject(dir);
    ASSERT_EQ(DllCanUnloadNow(), S_OK);
    const int descriptors = testing::OpenDescriptorCount();
    const std::int64_t first = WalkOnce(path);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    std::size_t heap_after_warm_up = 0;
    for (int walk = 1; walk < kWalks; ++walk) {
        ASSERT_EQ(WalkOnce(path), first) << "walk " << walk;
        if (walk % 100 == 0) {
            ASSERT_EQ(DllCanUnloadNow(), S_OK) << "walk " << walk;
            ASSERT_EQ(testing::OpenDescriptorCount(), descriptors) << "walk " << walk;
        }
        if (walk == 10) heap_after_warm_up = mallinfo2().uordblks;
    }
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
    // Sanitizer runtimes keep their own heap and report nothing here.
    if (heap_after_warm_up > 0) {
        EXPECT_LT(mallinfo2().uordblks, heap_after_warm_up + 64 * 1024);
    }
}

}  // namespace
}  // namespace larkspan

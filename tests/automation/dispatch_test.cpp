// Dispatch details a script client does not show: results nobody asked
// for, errors without an exception record, parameter names, and how a
// member's kind is selected by the dispatch flags.
#include <gtest/gtest.h>

#include <string>

#include "automation/dispatcher.h"
#include "automation/objects.h"
#include "automation/type_library.h"
#include "platform/oleaut/text16.h"
#include "support/temp_dir.h"

namespace larkspan::automation {
namespace {

// The fixture directory comes from a macro that the build must define as text. Wrapping it in
// std::string turns the + into a run-time concatenation.
const std::string kNormal = std::string(LARKSPAN_FIXTURES) + "/normal/Normal.vbp";

// Holds one reference to a created object for the length of a scope and gives it back in the
// destructor. A copy would release the same reference twice, so pass it by reference, as GetText
// does. Invoke and Put need the creation to have succeeded.
struct Dispatch {
    IDispatch* object = nullptr;
    explicit Dispatch(ClassId id) {
        EXPECT_EQ(CreateObject(id, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    }
    ~Dispatch() {
        if (object) object->Release();
    }
    // Packs the arguments into the one structure that IDispatch takes. The index of a bad argument
    // is not asked for, and the error texts are handed out only if the caller supplies a record.
    HRESULT Invoke(DISPID id, WORD flags, VARIANT* args, UINT count, VARIANT* result,
                   EXCEPINFO* exception = nullptr, DISPID* named = nullptr, UINT named_count = 0) {
        DISPPARAMS params{args, named, count, named_count};
        return object->Invoke(id, IID_NULL, 0, flags, &params, result, exception, nullptr);
    }
    // The named argument DISPID_PROPERTYPUT marks the single value as the one to store. The
    // variant arrives as a plain copy that shares its string with the caller's, so the caller
    // remains the one to clear it.
    HRESULT Put(DISPID id, VARIANT value) {
        DISPID named = DISPID_PROPERTYPUT;
        return Invoke(id, DISPATCH_PROPERTYPUT, &value, 1, nullptr, nullptr, &named, 1);
    }
};

// Widens byte by byte, which is right for ASCII only; use Text16 for anything else. The caller
// clears the returned variant.
VARIANT Text(const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    std::u16string wide(text.begin(), text.end());
    V_BSTR(&v) = SysAllocString(wide.c_str());
    return v;
}

// Allocates by length instead of looking for a terminator, so each code unit is kept as it is,
// unpaired surrogates included. The caller clears the result.
VARIANT Text16(const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

// A text property's value through Invoke.
std::u16string GetText(Dispatch& object, DISPID id) {
    VARIANT result;
    EXPECT_EQ(object.Invoke(id, DISPATCH_PROPERTYGET, nullptr, 0, &result), S_OK);
    EXPECT_EQ(V_VT(&result), VT_BSTR);
    std::u16string text(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
    VariantClear(&result);
    return text;
}

TEST(Dispatch, NoTypeInformationIsServed) {
    Dispatch form(ClassId::kProjectForm);
    // Starting from 9 and from a non-null pointer shows that the server writes both outputs
    // itself, even for the call that fails.
    UINT count = 9;
    EXPECT_EQ(form.object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(form.object->GetTypeInfo(0, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
}

TEST(Dispatch, ResultsNobodyAskedForAreReleased) {
    Dispatch project(ClassId::kProjectBasics);
    VARIANT path = Text(kNormal);
    // The path has to come first: without it the get of 0x68030015 fails, as the next test shows.
    ASSERT_EQ(project.Put(0x68030017, path), S_OK);
    VariantClear(&path);
    // A text, a list and an object, each dropped by the server itself.
    for (DISPID id : {0x68030015, 0x6003001A, 0x40030002})
        EXPECT_EQ(project.Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, 0, nullptr),
                  S_OK)
            << std::hex << id;
}

TEST(Dispatch, WithoutAnExceptionRecordTheErrorStaysWithTheThread) {
    Dispatch project(ClassId::kProjectBasics);
    // The variant is not initialised here, so the VT_EMPTY expected below has to be written by the
    // failing call.
    VARIANT result;
    EXPECT_EQ(project.Invoke(0x68030015, DISPATCH_PROPERTYGET, nullptr, 0, &result),
              DISP_E_EXCEPTION);
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the record off the thread and hands over a reference, which is why it is
    // released at the end.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_EQ(std::u16string(description, SysStringLen(description)), u"Project Path Not Set");
    SysFreeString(description);
    info->Release();
}

TEST(Dispatch, ParameterNamesAfterTheMembersName) {
    Dispatch project(ClassId::kProjectBasics);
    VARIANT path = Text(kNormal);
    ASSERT_EQ(project.Put(0x68030017, path), S_OK);  // the thread's current project
    VariantClear(&path);
    Dispatch forms(ClassId::kFormCollection);
    ASSERT_NE(forms.object, nullptr);
    std::u16string item = u"item", index = u"INDEX", other = u"where";
    LPOLESTR names[2] = {item.data(), index.data()};
    // The first name is the member and the later ones are its parameters, numbered by position.
    // INDEX is the first parameter and gets 0, which happens to equal the id of item itself. The
    // 99s show that both ids are written, and the mixed case that letter case does not matter.
    DISPID ids[2] = {99, 99};
    EXPECT_EQ(forms.object->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);
    names[1] = other.data();
    EXPECT_EQ(forms.object->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST(Dispatch, FlagsSelectTheKind) {
    Dispatch project(ClassId::kProjectBasics);
    VARIANT path = Text(kNormal);
    ASSERT_EQ(project.Put(0x68030017, path), S_OK);
    VARIANT result;
    // A property get is not a method, a method is not a property.
    EXPECT_EQ(project.Invoke(0x68030015, DISPATCH_METHOD, nullptr, 0, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(project.Invoke(0x6003001B, DISPATCH_PROPERTYGET, nullptr, 0, &result),
              DISP_E_MEMBERNOTFOUND);
    // A put without the DISPID_PROPERTYPUT name still has its one value.
    EXPECT_EQ(project.Invoke(0x68030017, DISPATCH_PROPERTYPUT, &path, 1, nullptr), S_OK);
    // A putref is not a put.
    EXPECT_EQ(project.Invoke(0x68030017, DISPATCH_PROPERTYPUTREF, &path, 1, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // The same variant served three puts, so it can be cleared only here.
    VariantClear(&path);
}

TEST(Dispatch, TextArgumentsConvertFromNumbers) {
    Dispatch form(ClassId::kProjectForm);
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I4;
    // The number 12 is stored as the text "12". A VT_I4 variant owns no memory, so it needs no
    // clearing.
    V_I4(&number) = 12;
    EXPECT_EQ(form.Put(0x40030000, number), S_OK);
    VARIANT result;
    ASSERT_EQ(form.Invoke(0x40030000, DISPATCH_PROPERTYGET, nullptr, 0, &result), S_OK);
    EXPECT_EQ(V_VT(&result), VT_BSTR);
    EXPECT_EQ(std::u16string(V_BSTR(&result), SysStringLen(V_BSTR(&result))), u"12");
    VariantClear(&result);
}

TEST(Dispatch, MissingParametersAreRejected) {
    Dispatch project(ClassId::kProjectBasics);
    VARIANT result;
    // Called on the object directly, since the helper always supplies a parameter structure. The
    // second case has a structure that announces one argument but carries no array.
    EXPECT_EQ(project.object->Invoke(0x68030015, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr,
                                     &result, nullptr, nullptr),
              E_INVALIDARG);
    DISPPARAMS no_array{nullptr, nullptr, 1, 0};
    EXPECT_EQ(project.object->Invoke(0x68030017, IID_NULL, 0, DISPATCH_PROPERTYPUT, &no_array,
                                     nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

// Texts set through the automation surface come back exactly as set, an
// unpaired surrogate included: the project path and every member's name.
TEST(Dispatch, TextsComeBackExactlyAsSet) {
    // The first literal is split because a hex escape swallows each hex digit after it: the b
    // would become part of \xD800. The texts cover a lone high surrogate in the middle and at the
    // end, a lone low one, a reversed pair and a proper pair.
    const std::u16string texts[] = {
        u"a\xD800"
        u"b.vbp",
        u"\xDC00", u"x\xDBFF", u"\xDFFF\xD800", u"\xD83D\xDE00 \u00E9"};
    for (const std::u16string& text : texts) {
        Dispatch project(ClassId::kProjectBasics);
        VARIANT path = Text16(text);
        // No such file: the path is kept all the same, as every missing one is.
        EXCEPINFO error{};
        DISPID named = DISPID_PROPERTYPUT;
        EXPECT_EQ(
            project.Invoke(0x68030017, DISPATCH_PROPERTYPUT, &path, 1, nullptr, &error, &named, 1),
            DISP_E_EXCEPTION);
        // The low 16 bits carry the error number: 0x35 is 3 * 16 + 5 = 53.
        EXPECT_EQ(static_cast<std::uint32_t>(error.scode), 0x800A0035u);  // 53
        // The strings of a filled record belong to the caller; SysFreeString accepts a null one.
        SysFreeString(error.bstrSource);
        SysFreeString(error.bstrDescription);
        SysFreeString(error.bstrHelpFile);
        EXPECT_EQ(GetText(project, 0x68030017), text);
        for (ClassId id : {ClassId::kProjectForm, ClassId::kProjectClass, ClassId::kProjectModule,
                           ClassId::kProjectControl}) {
            Dispatch member(id);
            EXPECT_EQ(member.Put(0x40030000, path), S_OK);
            EXPECT_EQ(GetText(member, 0x40030000), text) << static_cast<int>(id);
        }
        VariantClear(&path);
    }
}

// A path of any valid text names its file by that text's UTF-8 bytes; one
// with an unpaired surrogate by the bytes it is kept in.
TEST(Dispatch, PathsOfEveryTextOpenTheirFiles) {
    testing::TempDir dir;
    const std::string project = "Type=Exe\r\nName=\"Found\"\r\n";
    // U+D800 is spelled in the three-byte pattern: its bits 1101 100000 000000 give ED A0 80. The
    // first name contains a slash, so its file lies in a subdirectory.
    const std::pair<std::u16string, std::string> files[] = {
        {u"Pr\u00F8jekt \U0001F33C/\u65E5\u672C.vbp",
         "Pr\xC3\xB8jekt \xF0\x9F\x8C\xBC/\xE6\x97\xA5\xE6\x9C\xAC.vbp"},
        {u"lone\xD800.vbp", "lone\xED\xA0\x80.vbp"},
    };
    for (const auto& [name, bytes] : files) {
        dir.Write(bytes, project);
        Dispatch basics(ClassId::kProjectBasics);
        // Only the directory is converted. The name is appended as UTF-16, so the unpaired
        // surrogate reaches the server untouched.
        const std::u16string path = platform::Utf8ToUtf16(dir.path().string() + "/") + name;
        VARIANT value = Text16(path);
        EXPECT_EQ(basics.Put(0x68030017, value), S_OK);
        VariantClear(&value);
        EXPECT_EQ(GetText(basics, 0x68030014), u"Found");  // GetProjectName
        EXPECT_EQ(GetText(basics, 0x68030017), path);
    }
}

}  // namespace
}  // namespace larkspan::automation

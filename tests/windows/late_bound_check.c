/* The object model through IDispatch under the system's automation
 * runtime, where a script engine cannot look: the items of every string
 * array against the Linux build's report, and the failure record of the
 * collections' default member.
 *
 *   late_bound_check.exe ARRAYS.txt
 *
 * ARRAYS.txt (written by expected_values): one array a line, tab-separated:
 * project path, collection property and member key (both empty for the
 * project's own lists), method, items. Prints each failure and
 * "PASS n checks"; exits 1 on any failure. */
#include <ole2.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int checks, failures;
static char scope[512];

#define CHECK(condition, ...)            \
    do {                                 \
        ++checks;                        \
        if (!(condition)) {              \
            ++failures;                  \
            printf("FAIL [%s] ", scope); \
            printf(__VA_ARGS__);         \
            printf("\n");                \
        }                                \
    } while (0)

static BSTR Bstr(const char* utf8) {
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    BSTR text = SysAllocStringLen(NULL, (UINT)(length > 0 ? length - 1 : 0));
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, length);
    return text;
}

static int SameText(BSTR text, const char* utf8) {
    BSTR expected = Bstr(utf8);
    int same = SysStringLen(text) == SysStringLen(expected) &&
               memcmp(text ? (void*)text : (void*)L"", expected, SysStringByteLen(expected)) == 0;
    SysFreeString(expected);
    return same;
}

static DISPID IdOf(IDispatch* object, const char* name) {
    BSTR wide = Bstr(name);
    DISPID id = DISPID_UNKNOWN;
    object->lpVtbl->GetIDsOfNames(object, &IID_NULL, &wide, 1, LOCALE_USER_DEFAULT, &id);
    SysFreeString(wide);
    return id;
}

/* Invoke as a script does: method or property get, arguments given. */
static HRESULT Call(IDispatch* object, DISPID id, VARIANT* args, UINT count, VARIANT* result,
                    EXCEPINFO* exception) {
    DISPPARAMS params = {args, NULL, count, 0};
    UINT arg_error = 0;
    VariantInit(result);
    memset(exception, 0, sizeof *exception);
    return object->lpVtbl->Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                                  exception, &arg_error);
}

static void ClearException(EXCEPINFO* e) {
    SysFreeString(e->bstrSource);
    SysFreeString(e->bstrDescription);
    SysFreeString(e->bstrHelpFile);
    memset(e, 0, sizeof *e);
}

static IDispatch* Project(const char* path) {
    CLSID clsid;
    IDispatch* project = NULL;
    if (FAILED(CLSIDFromProgID(L"Larkspan.ProjectBasics", &clsid)) ||
        FAILED(
            CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&project)))
        return NULL;
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = Bstr(path);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &put, 1, 1};
    EXCEPINFO exception;
    memset(&exception, 0, sizeof exception);
    HRESULT hr = project->lpVtbl->Invoke(project, IdOf(project, "ProjectPath"), &IID_NULL,
                                         LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, NULL,
                                         &exception, NULL);
    VariantClear(&value);
    ClearException(&exception);
    if (FAILED(hr)) {
        project->lpVtbl->Release(project);
        return NULL;
    }
    return project;
}

/* The member with key of the collection property of project. */
static IDispatch* Member(IDispatch* project, const char* property, const char* key) {
    VARIANT collection, member, index;
    EXCEPINFO exception;
    IDispatch* found = NULL;
    if (FAILED(Call(project, IdOf(project, property), NULL, 0, &collection, &exception)) ||
        V_VT(&collection) != VT_DISPATCH) {
        ClearException(&exception);
        VariantClear(&collection);
        return NULL;
    }
    VariantInit(&index);
    V_VT(&index) = VT_BSTR;
    V_BSTR(&index) = Bstr(key);
    /* Item as the default member, DISPID 0. */
    if (SUCCEEDED(Call(V_DISPATCH(&collection), DISPID_VALUE, &index, 1, &member, &exception)) &&
        V_VT(&member) == VT_DISPATCH) {
        found = V_DISPATCH(&member);
        found->lpVtbl->AddRef(found);
    }
    ClearException(&exception);
    VariantClear(&member);
    VariantClear(&index);
    VariantClear(&collection);
    return found;
}

static void CheckArray(IDispatch* object, const char* method, char** items, int count) {
    VARIANT result;
    EXCEPINFO exception;
    HRESULT hr = Call(object, IdOf(object, method), NULL, 0, &result, &exception);
    ClearException(&exception);
    CHECK(SUCCEEDED(hr), "%s: 0x%08lx", method, (unsigned long)hr);
    CHECK(V_VT(&result) == (VT_ARRAY | VT_BSTR), "%s: VARTYPE 0x%x", method,
          (unsigned)V_VT(&result));
    if (V_VT(&result) != (VT_ARRAY | VT_BSTR)) {
        VariantClear(&result);
        return;
    }
    SAFEARRAY* array = V_ARRAY(&result);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    CHECK(SafeArrayGetDim(array) == 1 && lower == 0 && upper == count,
          "%s: bounds %ld to %ld, expected 0 to %d (the items and an empty slot)", method,
          (long)lower, (long)upper, count);
    for (LONG i = 0; i <= upper && i <= count; ++i) {
        BSTR element = NULL;
        SafeArrayGetElement(array, &i, &element);
        const char* want = i < count ? items[i] : "";
        CHECK(SameText(element, want), "%s: item %ld is not \"%s\"", method, (long)i, want);
        SysFreeString(element);
    }
    VariantClear(&result);
}

/* Item through DISPID 0 with a key that is not there: the exception record
 * carries error 5 as the script would see it. */
static void CheckDefaultMemberFailure(IDispatch* project) {
    snprintf(scope, sizeof scope, "default member failure");
    VARIANT collection, result, index;
    EXCEPINFO exception;
    HRESULT hr = Call(project, IdOf(project, "ProjectForms"), NULL, 0, &collection, &exception);
    ClearException(&exception);
    CHECK(SUCCEEDED(hr) && V_VT(&collection) == VT_DISPATCH, "ProjectForms: 0x%08lx",
          (unsigned long)hr);
    if (V_VT(&collection) != VT_DISPATCH) return;
    VariantInit(&index);
    V_VT(&index) = VT_BSTR;
    V_BSTR(&index) = SysAllocString(L"E99");
    hr = Call(V_DISPATCH(&collection), DISPID_VALUE, &index, 1, &result, &exception);
    CHECK(hr == DISP_E_EXCEPTION, "0x%08lx, expected DISP_E_EXCEPTION", (unsigned long)hr);
    CHECK(exception.scode == (SCODE)0x800A0005 && exception.wCode == 0, "scode 0x%08lx wCode %u",
          (unsigned long)exception.scode, (unsigned)exception.wCode);
    CHECK(exception.bstrSource != NULL && wcscmp(exception.bstrSource, L"Larkspan") == 0,
          "source is not Larkspan");
    CHECK(exception.bstrDescription != NULL &&
              wcscmp(exception.bstrDescription, L"Invalid procedure call or argument") == 0,
          "description is not \"Invalid procedure call or argument\"");
    CHECK(V_VT(&result) == VT_EMPTY, "a failing call gave a result");
    ClearException(&exception);
    VariantClear(&index);
    VariantClear(&result);
    VariantClear(&collection);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: late_bound_check ARRAYS.txt\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        printf("cannot read %s\n", argv[1]);
        return 2;
    }
    CoInitialize(NULL);
    static char line[65536];
    char current[4096] = "";
    IDispatch* project = NULL;
    int arrays = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        char* fields[256];
        int count = 0;
        for (char* field = line; count < 256;) {
            fields[count++] = field;
            char* tab = strchr(field, '\t');
            if (tab == NULL) break;
            *tab = '\0';
            field = tab + 1;
        }
        if (count < 4) continue;
        snprintf(scope, sizeof scope, "%s %s %s", fields[0], fields[1], fields[2]);
        if (strcmp(current, fields[0]) != 0) {
            if (project != NULL) project->lpVtbl->Release(project);
            project = Project(fields[0]);
            snprintf(current, sizeof current, "%s", fields[0]);
        }
        CHECK(project != NULL, "cannot open the project");
        if (project == NULL) continue;
        IDispatch* target = project;
        if (fields[1][0] != '\0') {
            target = Member(project, fields[1], fields[2]);
            CHECK(target != NULL, "no member %s of %s", fields[2], fields[1]);
            if (target == NULL) continue;
        }
        CheckArray(target, fields[3], fields + 4, count - 4);
        ++arrays;
        if (target != project) target->lpVtbl->Release(target);
    }
    fclose(in);
    snprintf(scope, sizeof scope, "arrays");
    CHECK(arrays > 0, "no array to check");
    if (project != NULL) {
        CheckDefaultMemberFailure(project);
        project->lpVtbl->Release(project);
    }
    CoUninitialize();
    if (failures == 0) {
        printf("PASS %d checks\n", checks);
        return 0;
    }
    printf("FAILED %d of %d checks\n", failures, checks);
    return 1;
}

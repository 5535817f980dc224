/* The object model through IDispatch under the system's automation
 * runtime, where a script engine cannot look: the items of every string
 * array against the Linux build's report, and the failure record of the
 * collections' default member.
 *
 *   late_bound_check.exe ARRAYS.txt
 *
 * ARRAYS.txt (written by expected_values): one array a line, tab-separated:
 * project path, collection property and member key (both empty for the
 * project's own lists), method, items. On each project then: each
 * collection walked through its enumerator (For Each) and Item with a
 * named index; at the end every reference is given back (DllCanUnloadNow). Prints each
 * failure and "PASS n checks"; exits 1 on any failure. */
#include <ole2.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Replays the expected arrays against the live automation object and counts what differs. main
   splits each line into fields, opens a project object when the path changes, resolves the
   collection member if one is named, and passes it to CheckArray. When a project is finished,
   CheckWalks goes over its collections before it is released; the last one also goes through
   CheckDefaultMemberFailure. Calls on the objects go through IDispatch, with IdOf supplying most
   of the ids. The unload check must come last, after the final release and before COM is shut
   down. */
static int checks, failures;
/* Label printed in brackets in front of a failure. It is shared state: a function that sets it
   leaves its text there for the checks that follow. */
static char scope[512];

/* Counts the check and goes on after a failure, so a caller must itself return or skip before
   using a value that failed. The condition is evaluated once, the message arguments only on
   failure. The do/while wrapper makes it a single statement that takes a semicolon. */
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

/* Gives a new BSTR that the caller must free, or hand to a VARIANT that VariantClear will free. */
static BSTR Bstr(const char* utf8) {
    /* The -1 makes the length include the terminating NUL: "Item" gives 5, so 4 characters are
       allocated below. SysAllocStringLen adds room for a terminator itself, which is where the
       fifth one lands. A failed conversion gives 0 and so an empty string. */
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    BSTR text = SysAllocStringLen(NULL, (UINT)(length > 0 ? length - 1 : 0));
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, length);
    return text;
}

/* Compares length first, then bytes, so a NUL inside the text cannot end the comparison early. A
   NULL BSTR has length 0 and therefore equals "", as automation treats the two alike. */
static int SameText(BSTR text, const char* utf8) {
    BSTR expected = Bstr(utf8);
    int same = SysStringLen(text) == SysStringLen(expected) &&
               memcmp(text ? (void*)text : (void*)L"", expected, SysStringByteLen(expected)) == 0;
    SysFreeString(expected);
    return same;
}

/* Asks for the id at run time, as a late-bound client does. The lookup's HRESULT is dropped;
   DISPID_UNKNOWN is the starting value, so a name that is not found shows up in the Invoke that
   uses the id. */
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
    /* No named arguments, hence the NULL and the 0. IDispatch expects args in reverse order, last
       argument first; the calls here pass at most one. */
    DISPPARAMS params = {args, NULL, count, 0};
    UINT arg_error = 0;
    /* Both outputs are overwritten without being freed, so a caller must have cleared earlier
       contents before reusing them. Starting from VT_EMPTY also lets callers test the type of
       result, and clear it, after a failed call. */
    VariantInit(result);
    memset(exception, 0, sizeof *exception);
    return object->lpVtbl->Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                                  exception, &arg_error);
}

/* Frees the three strings, which belong to the caller of Invoke; SysFreeString accepts NULL.
   Zeroing the record makes a second clear harmless, but it also wipes scode, so that must be read
   beforehand. */
static void ClearException(EXCEPINFO* e) {
    SysFreeString(e->bstrSource);
    SysFreeString(e->bstrDescription);
    SysFreeString(e->bstrHelpFile);
    memset(e, 0, sizeof *e);
}

/* Creates the object and sets its ProjectPath. Returns a reference the caller must release, or
   NULL if the class is not registered, cannot be created or refuses the path. */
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
    /* A property put must pass the new value as a named argument with the id DISPID_PROPERTYPUT,
       which is why this does not go through Call. */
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
        /* The VARIANT owns the reference it carries, and clearing it below releases that. The
           extra AddRef keeps the object alive for the caller, who must release it. */
        found = V_DISPATCH(&member);
        found->lpVtbl->AddRef(found);
    }
    ClearException(&exception);
    VariantClear(&member);
    VariantClear(&index);
    VariantClear(&collection);
    return found;
}

/* Expects one slot more than there are items: for 2 items the bounds are 0 to 2 and element 2 is
   the empty string. With count 0 a single empty slot remains. */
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
    /* Bounded by both the array and the expected count, so a wrong size is reported above without
       reading past either one. */
    for (LONG i = 0; i <= upper && i <= count; ++i) {
        BSTR element = NULL;
        /* SafeArrayGetElement hands out a copy of the string, so each one is freed here, apart
           from the array that VariantClear destroys. */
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
    /* The low word of scode is the 5. EXCEPINFO uses either wCode or scode, so wCode has to be 0
       when scode is filled. */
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

/* For Each as a compiled client makes it: DISPID_NEWENUM, then Next until
 * S_FALSE; each member is Item's object at its position. */
static void CheckWalks(IDispatch* project, const char* path) {
    /* Paired by position with counts: the collection at index k is measured by the count property
       at index k. */
    static const char* const properties[] = {"ProjectForms", "ProjectClasses", "ProjectModules",
                                             "ProjectControls"};
    static const char* const counts[] = {"CountForms", "CountClasses", "CountModules",
                                         "CountControls"};
    for (int k = 0; k < 4; ++k) {
        snprintf(scope, sizeof scope, "For Each over %s of %.400s", properties[k], path);
        VARIANT collection, count, walk;
        EXCEPINFO exception;
        Call(project, IdOf(project, properties[k]), NULL, 0, &collection, &exception);
        ClearException(&exception);
        CHECK(V_VT(&collection) == VT_DISPATCH, "no collection");
        if (V_VT(&collection) != VT_DISPATCH) continue;
        IDispatch* c = V_DISPATCH(&collection);
        Call(c, IdOf(c, counts[k]), NULL, 0, &count, &exception);
        ClearException(&exception);
        CHECK(IdOf(c, "_NewEnum") == DISPID_NEWENUM, "_NewEnum is not DISPID_NEWENUM");
        HRESULT hr = Call(c, DISPID_NEWENUM, NULL, 0, &walk, &exception);
        ClearException(&exception);
        CHECK(hr == S_OK && V_VT(&walk) == VT_UNKNOWN, "_NewEnum: 0x%08lx VARTYPE %u",
              (unsigned long)hr, (unsigned)V_VT(&walk));
        /* _NewEnum returns a plain IUnknown, so the enumerator interface has to be asked for. That
           adds a second reference: e is released on its own, and walk gives back the first. */
        IEnumVARIANT* e = NULL;
        if (V_VT(&walk) == VT_UNKNOWN && V_UNKNOWN(&walk) != NULL)
            V_UNKNOWN(&walk)->lpVtbl->QueryInterface(V_UNKNOWN(&walk), &IID_IEnumVARIANT,
                                                     (void**)&e);
        CHECK(e != NULL, "no IEnumVARIANT");
        LONG walked = 0;
        while (e != NULL) {
            VARIANT item, expected, position;
            ULONG fetched = 0;
            VariantInit(&item);
            if (e->lpVtbl->Next(e, 1, &item, &fetched) != S_OK) break;
            /* Counted before the lookup because Item's positions start at 1: the first member
               fetched is compared with Item(1). */
            ++walked;
            VariantInit(&position);
            V_VT(&position) = VT_I4;
            V_I4(&position) = walked;
            Call(c, DISPID_VALUE, &position, 1, &expected, &exception);
            ClearException(&exception);
            /* Compares pointers, not contents: the walk and Item must hand out the very same
               interface pointer. Both VARIANTs hold a reference, cleared on each turn. */
            CHECK(fetched == 1 && V_VT(&item) == VT_DISPATCH && V_VT(&expected) == VT_DISPATCH &&
                      V_DISPATCH(&item) == V_DISPATCH(&expected),
                  "member %ld is not Item(%ld)", (long)walked, (long)walked);
            VariantClear(&expected);
            VariantClear(&item);
        }
        CHECK(V_VT(&count) == VT_I2 && walked == V_I2(&count), "walked %ld members of %d",
              (long)walked, (int)V_I2(&count));
        if (e != NULL) e->lpVtbl->Release(e);
        VariantClear(&walk);
        VariantClear(&collection);
    }
    /* Item(index:=1): the index named by its position, the answer of Item(1). */
    snprintf(scope, sizeof scope, "named index of %.400s", path);
    VARIANT forms, by_name, by_position, one;
    EXCEPINFO exception;
    Call(project, IdOf(project, "ProjectForms"), NULL, 0, &forms, &exception);
    ClearException(&exception);
    if (V_VT(&forms) == VT_DISPATCH) {
        IDispatch* c = V_DISPATCH(&forms);
        VariantInit(&one);
        V_VT(&one) = VT_I4;
        V_I4(&one) = 1;
        HRESULT positional = Call(c, DISPID_VALUE, &one, 1, &by_position, &exception);
        /* Saved now because ClearException zeroes the record. The clear is needed as well, since
           the direct Invoke below does not reset the record the way Call does. */
        SCODE positional_error = exception.scode;
        ClearException(&exception);
        /* Named arguments are matched by id, and 0 is the id passed for index. The same VARIANT
           serves both calls. */
        DISPID named = 0;
        DISPPARAMS params = {&one, &named, 1, 1};
        VariantInit(&by_name);
        HRESULT hr = c->lpVtbl->Invoke(c, IdOf(c, "Item"), &IID_NULL, LOCALE_USER_DEFAULT,
                                       DISPATCH_METHOD, &params, &by_name, &exception, NULL);
        /* Compares outcomes instead of requiring success, so a project without forms also passes
           if both calls fail with the same error and leave equal result types. */
        CHECK(hr == positional && exception.scode == positional_error,
              "Item(index:=1): 0x%08lx scode 0x%08lx, Item(1): 0x%08lx scode 0x%08lx",
              (unsigned long)hr, (unsigned long)exception.scode, (unsigned long)positional,
              (unsigned long)positional_error);
        ClearException(&exception);
        CHECK(
            V_VT(&by_name) == V_VT(&by_position) &&
                (V_VT(&by_name) != VT_DISPATCH || V_DISPATCH(&by_name) == V_DISPATCH(&by_position)),
            "Item(index:=1) is not Item(1)");
        VariantClear(&by_name);
        VariantClear(&by_position);
    }
    VariantClear(&forms);
}

/* Every object given back: the server may be unloaded. */
static void CheckNothingAlive(void) {
    snprintf(scope, sizeof scope, "references");
    /* Looks up the already loaded module without adding a reference. This works only before
       CoUninitialize, which unloads in-process servers. */
    HMODULE server = GetModuleHandleW(L"Larkspan.dll");
    CHECK(server != NULL, "Larkspan.dll is not loaded");
    if (server == NULL) return;
    HRESULT(STDAPICALLTYPE * can_unload)(void) = NULL;
    *(FARPROC*)&can_unload = GetProcAddress(server, "DllCanUnloadNow");
    CHECK(can_unload != NULL && can_unload() == S_OK, "DllCanUnloadNow is not S_OK");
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
    /* Needed before Project can create an object; paired with CoUninitialize at the end. */
    CoInitialize(NULL);
    static char line[65536];
    char current[4096] = "";
    IDispatch* project = NULL;
    int arrays = 0;
    while (fgets(line, sizeof line, in) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        char* fields[256];
        int count = 0;
        /* Cuts the line in place, so the fields point into line and last only until the next
           fgets. strchr keeps empty fields, which strtok would swallow: "P", two empty fields,
           "M", "a", "b" gives count 6, so method M with 2 items. */
        for (char* field = line; count < 256;) {
            fields[count++] = field;
            char* tab = strchr(field, '\t');
            if (tab == NULL) break;
            *tab = '\0';
            field = tab + 1;
        }
        if (count < 4) continue;
        snprintf(scope, sizeof scope, "%s %s %s", fields[0], fields[1], fields[2]);
        /* Lines of one project should stand together: each change of path walks and releases the
           old project and opens the new one, so a path that returns later is opened again. */
        if (strcmp(current, fields[0]) != 0) {
            if (project != NULL) {
                CheckWalks(project, current);
                project->lpVtbl->Release(project);
            }
            project = Project(fields[0]);
            /* Recorded even when opening failed, so later lines with this path do not retry it;
               each still counts as a failed check. */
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
        /* Member returned a reference of its own, whereas for the project's own lists target is
           just project, which is still needed for the next line. */
        if (target != project) target->lpVtbl->Release(target);
    }
    fclose(in);
    snprintf(scope, sizeof scope, "arrays");
    /* Keeps an empty or wholly malformed list from passing, since lines with fewer than 4 fields
       are skipped silently. */
    CHECK(arrays > 0, "no array to check");
    if (project != NULL) {
        CheckDefaultMemberFailure(project);
        CheckWalks(project, current);
        project->lpVtbl->Release(project);
        CheckNothingAlive();
    }
    CoUninitialize();
    if (failures == 0) {
        printf("PASS %d checks\n", checks);
        return 0;
    }
    printf("FAILED %d of %d checks\n", failures, checks);
    return 1;
}

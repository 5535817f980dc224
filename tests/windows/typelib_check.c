/* Larkspan.dll as the system's automation runtime sees it, written from the
 * interface tables: the type library (LoadTypeLib) with every class and
 * interface, every member's DISPID, kind, flags, parameters, result and
 * function-table offset; the registration (CLSIDFromProgID, the registered
 * library); the "_IID_<CLASS>" and version resources; the four exports.
 *
 *   typelib_check.exe PATH\Larkspan.dll     (registered with regsvr32)
 *
 * Prints each failure and "PASS n checks"; exits 1 on any failure. */
#include <ole2.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* Compares a built DLL with expectation tables held in static arrays. wmain maps the DLL, loads
   its type library without registering it, and hands both to CheckLibrary, which walks the class
   table. For each entry CheckClass goes from coclass to default interface, CheckInterface crosses
   to the function-table side of that dual interface, and CheckMember compares one function with
   one table row. Version and export checks run separately on the path and the mapped image. The
   checks share two counters and a scope label through CHECK, which records a failure and carries
   on, so code that depends on a checked result needs its own guard. */
static int checks, failures;
/* Label printed with a failure. It is a borrowed pointer, set to string literals or to names in
   the static class table, so it stays valid for the whole run. Set it before the first CHECK of a
   new group, or failures appear under the previous one. */
static const char* scope = "";

/* Counts the check whether or not it holds, and evaluates the message arguments only on failure.
   The do/while(0) wrapper makes the expansion one statement, so it can stand in an unbraced if. It
   does not return from the caller. */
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

/* Results and parameters: N none, S text, I Integer, L Long, A string array,
 * V Variant, O object (of the named interface); R text by reference. */
typedef struct {
    const char* name;
    /* Tells apart rows that share a name and DISPID, such as the get and put of ProjectPath. */
    INVOKEKIND kind;
    MEMBERID id;
    /* 'N' here means that the function has no retval parameter. The HRESULT it returns is checked
       separately and is not recorded in the table. */
    char result;
    /* One code is enough because no described member takes more than one argument besides its
       result. */
    char param;
    const char* object; /* the interface of an object result or parameter */
    /* Nonzero when FUNCFLAG_FHIDDEN must be set; with zero the flag must be absent. */
    int hidden;
    int gap; /* entries of the function table before this one that the
                library does not describe */
} Member;

#define GET INVOKE_PROPERTYGET
#define PUT INVOKE_PROPERTYPUT
#define PUTREF INVOKE_PROPERTYPUTREF
#define METHOD INVOKE_FUNC

/* Rows stand in function-table order, because CheckInterface pairs row i with function i and
   derives the offset from the rows before it. Moving a row therefore changes the expected offsets.
   The first get sits in slot 7; the gap of 1 on its PUTREF row skips slot 8, so that row expects
   slot 9 and ProjectClasses starts at slot 10. */
static const Member project_basics[] = {
    {"ProjectForms", GET, 0x40030002, 'O', 'N', "_FormCollection", 0, 0},
    {"ProjectForms", PUTREF, 0x40030002, 'N', 'O', "_FormCollection", 0, 1},
    {"ProjectClasses", GET, 0x40030003, 'O', 'N', "_ClassCollection", 0, 0},
    {"ProjectClasses", PUTREF, 0x40030003, 'N', 'O', "_ClassCollection", 0, 1},
    {"ProjectModules", GET, 0x40030004, 'O', 'N', "_ModuleCollection", 0, 0},
    {"ProjectModules", PUTREF, 0x40030004, 'N', 'O', "_ModuleCollection", 0, 1},
    {"ProjectControls", GET, 0x40030005, 'O', 'N', "_ControlCollection", 0, 0},
    {"ProjectControls", PUTREF, 0x40030005, 'N', 'O', "_ControlCollection", 0, 1},
    {"About", METHOD, 0x60030018, 'N', 'N', NULL, 0, 0},
    {"ProjectPath", GET, 0x68030017, 'S', 'N', NULL, 0, 0},
    {"ProjectPath", PUT, 0x68030017, 'N', 'R', NULL, 0, 0},
    {"ProjectType", GET, 0x68030016, 'S', 'N', NULL, 0, 0},
    {"GetProjectTitle", GET, 0x68030015, 'S', 'N', NULL, 0, 0},
    {"GetProjectName", GET, 0x68030014, 'S', 'N', NULL, 0, 0},
    {"GetStartUp", GET, 0x68030013, 'S', 'N', NULL, 0, 0},
    {"GetHelpFile", GET, 0x68030012, 'S', 'N', NULL, 0, 0},
    {"GetProjectDescription", GET, 0x68030011, 'S', 'N', NULL, 0, 0},
    {"GetVersionCompanyName", GET, 0x68030010, 'S', 'N', NULL, 0, 0},
    {"GetVersionFileDescription", GET, 0x6803000F, 'S', 'N', NULL, 0, 0},
    {"GetVersionLegalCopyright", GET, 0x6803000E, 'S', 'N', NULL, 0, 0},
    {"GetVersionLegalTrademarks", GET, 0x6803000D, 'S', 'N', NULL, 0, 0},
    {"GetVersionProductName", GET, 0x6803000C, 'S', 'N', NULL, 0, 0},
    {"GetIconForm", GET, 0x6803000B, 'S', 'N', NULL, 0, 0},
    {"GetExeName32", GET, 0x6803000A, 'S', 'N', NULL, 0, 0},
    {"GetCompatibleEXE32", GET, 0x68030009, 'S', 'N', NULL, 0, 0},
    {"GetMajorVersion", GET, 0x68030008, 'I', 'N', NULL, 0, 0},
    {"GetMinorVersion", GET, 0x68030007, 'I', 'N', NULL, 0, 0},
    {"GetRevisionVersion", GET, 0x68030006, 'I', 'N', NULL, 0, 0},
    {"GetAutoIncrementVersion", GET, 0x68030005, 'I', 'N', NULL, 0, 0},
    {"GetOptimizationType", GET, 0x68030004, 'I', 'N', NULL, 0, 0},
    {"GetCompilationType", GET, 0x68030003, 'I', 'N', NULL, 0, 0},
    {"GetMaxNumberOfThreads", GET, 0x68030002, 'I', 'N', NULL, 0, 0},
    {"GetThreadPerObject", GET, 0x68030001, 'I', 'N', NULL, 0, 0},
    {"GetThreadingModel", GET, 0x68030000, 'I', 'N', NULL, 0, 0},
    {"Refresh", METHOD, 0x60030019, 'N', 'N', NULL, 0, 0},
    {"GetProjectObjects", METHOD, 0x6003001A, 'A', 'N', NULL, 0, 0},
    {"GetProjectReferences", METHOD, 0x6003001B, 'A', 'N', NULL, 0, 0},
};

/* Builds the two rows of a collection interface: an Integer count property, then Item, which takes
   a Variant and returns an object of the named interface. DISPID_VALUE makes Item the default
   member, the one a script reaches when it indexes the collection without naming a member. */
#define COLLECTION(count, item)                                \
    {                                                          \
        {count, GET, 0x68030000, 'I', 'N', NULL, 0, 0}, {      \
            "Item", METHOD, DISPID_VALUE, 'O', 'V', item, 0, 0 \
        }                                                      \
    }
static const Member form_collection[] = COLLECTION("CountForms", "_ProjectForm");
static const Member class_collection[] = COLLECTION("CountClasses", "_ProjectClass");
static const Member module_collection[] = COLLECTION("CountModules", "_ProjectModule");
static const Member control_collection[] = COLLECTION("CountControls", "_ProjectControl");

/* Row for a visible method without arguments or a preceding gap. Members that are properties,
   hidden or take an argument are written out in full. */
#define M(name, id, result) \
    { name, METHOD, id, result, 'N', NULL, 0, 0 }
/* The two GetFormName rows are the ones in these tables expected to be hidden. The last four
   counts are Long here, while the members of the same names in CLASS_LIKE are Integer, so the two
   lists can't be merged by renaming alone. */
static const Member project_form[] = {
    {"GetFormName", GET, 0x40030000, 'S', 'N', NULL, 1, 0},
    {"GetFormName", PUT, 0x40030000, 'N', 'S', NULL, 1, 0},
    M("GetTotalLinesInForm", 0x60030000, 'L'),
    M("GetCommentedLines", 0x60030001, 'L'),
    M("GetBlankLines", 0x60030002, 'L'),
    M("GetTotalVariableDeclarations", 0x60030003, 'L'),
    M("GetVBFformName", 0x60030004, 'S'),
    M("GetTotalControls", 0x60030005, 'I'),
    M("GetTotalMenusUsed", 0x60030006, 'I'),
    M("GetTotalFunctions", 0x60030007, 'I'),
    M("GetPrivateFunctions", 0x60030008, 'I'),
    M("GetObjectsOfForm", 0x60030009, 'A'),
    M("GetTotalEnumDeclarations", 0x6003000A, 'L'),
    M("GetTotalTypesDeclarations", 0x6003000B, 'L'),
    M("GetTotalSubDeclared", 0x6003000C, 'L'),
    M("GetTotalFunctionsDeclared", 0x6003000D, 'L'),
};

/* Shared rows of the class and control interfaces, which differ in just three names: the name
   property, the line count and the declared name. It yields 16 rows without gaps, so the expected
   function table has 7 + 16 = 23 entries. A change here alters the expectations for both
   interfaces. */
#define CLASS_LIKE(name_property, total_lines, declared_name)                                      \
    {                                                                                              \
        {name_property, GET, 0x40030000, 'S', 'N', NULL, 0, 0},                                    \
            {name_property, PUT, 0x40030000, 'N', 'S', NULL, 0, 0},                                \
            M(total_lines, 0x60030000, 'L'), M("GetCommentedLines", 0x60030001, 'L'),              \
            M("GetBlankLines", 0x60030002, 'L'),                                                   \
            M("GetTotalVariableDeclarations", 0x60030003, 'L'), M(declared_name, 0x60030004, 'S'), \
            M("GetTotalFunctions", 0x60030005, 'I'), M("GetPrivateFunctions", 0x60030006, 'I'),    \
            M("TotalGetProperties", 0x60030007, 'I'), M("TotalLetProperties", 0x60030008, 'I'),    \
            M("GetTotalEnumDeclarations", 0x60030009, 'I'),                                        \
            M("GetTotalTypesDeclarations", 0x6003000A, 'I'),                                       \
            M("GetTotalEventsDefined", 0x6003000B, 'I'),                                           \
            M("GetTotalSubDeclared", 0x6003000C, 'I'),                                             \
            M("GetTotalFunctionsDeclared", 0x6003000D, 'I')                                        \
    }
static const Member project_class[] =
    CLASS_LIKE("GetClassName", "GetTotalLinesInClass", "GetVBClassName");
static const Member project_control[] =
    CLASS_LIKE("GetControlName", "GetTotalLinesInControl", "GetVBControlName");

/* Written out because it lacks the property, type and event counts of CLASS_LIKE. The DISPIDs
   after GetPrivateFunctions therefore move up: GetTotalEnumDeclarations is 0x60030007 here and
   0x60030009 there. */
static const Member project_module[] = {
    {"GetModuleName", GET, 0x40030000, 'S', 'N', NULL, 0, 0},
    {"GetModuleName", PUT, 0x40030000, 'N', 'S', NULL, 0, 0},
    M("GetTotalLinesInModule", 0x60030000, 'L'),
    M("GetCommentedLines", 0x60030001, 'L'),
    M("GetBlankLines", 0x60030002, 'L'),
    M("GetTotalVariableDeclarations", 0x60030003, 'L'),
    M("GetVBModuleName", 0x60030004, 'S'),
    M("GetTotalFunctions", 0x60030005, 'I'),
    M("GetPrivateFunctions", 0x60030006, 'I'),
    M("GetTotalEnumDeclarations", 0x60030007, 'I'),
    M("GetTotalSubDeclared", 0x60030008, 'I'),
    M("GetTotalFunctionsDeclared", 0x60030009, 'I'),
};

typedef struct {
    /* Coclass name without the leading underscore. CheckClass and CheckInterface derive the
       ProgID, the default interface's name and the resource type from it. */
    const char* name;
    const Member* members;
    size_t count;
} Class;

/* Needs the array itself: with a pointer, sizeof would give the pointer's size and a wrong row
   count. */
#define CLASS(name, table) \
    { name, table, sizeof table / sizeof table[0] }
/* Every entry stands for two type descriptions in the library, a coclass and its interface, and
   CheckLibrary's expected total follows from the length of this table. A new class needs its
   member table and an entry here. */
static const Class classes[] = {
    CLASS("ProjectBasics", project_basics),   CLASS("ProjectForm", project_form),
    CLASS("FormCollection", form_collection), CLASS("ClassCollection", class_collection),
    CLASS("ProjectClass", project_class),     CLASS("ModuleCollection", module_collection),
    CLASS("ProjectModule", project_module),   CLASS("ControlCollection", control_collection),
    CLASS("ProjectControl", project_control),
};
#define CLASS_COUNT (sizeof classes / sizeof classes[0])

/* Converts to UTF-8 for comparing and printing. A null text counts as empty, which is how a null
   BSTR is conventionally read. Size is in bytes and must not be zero; the length of -1 makes the
   conversion include the terminator. */
static void Narrow(const OLECHAR* text, char* out, size_t size) {
    if (text == NULL) text = L"";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, (int)size, NULL, NULL);
    out[size - 1] = '\0';
}

/* Here size counts wide characters, not bytes, so callers pass the array's element count. */
static void Widen(const char* text, OLECHAR* out, size_t size) {
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out, (int)size);
    out[size - 1] = L'\0';
}

/* The name of a type description's interface (VT_PTR to VT_USERDEFINED). */
static int PointsTo(ITypeInfo* info, const TYPEDESC* type, const char* name) {
    /* An interface is declared as a pointer to a user-defined type. The order of the tests
       matters, as lptdesc is meaningful only once the outer type is known to be VT_PTR. */
    if (type->vt != VT_PTR || type->lptdesc->vt != VT_USERDEFINED) return 0;
    ITypeInfo* target = NULL;
    /* An HREFTYPE has meaning only relative to the type description it came from, so it must be
       resolved through the same info that supplied the type. */
    if (FAILED(info->lpVtbl->GetRefTypeInfo(info, type->lptdesc->hreftype, &target))) return 0;
    BSTR target_name = NULL;
    /* MEMBERID_NIL asks for the name of the type itself rather than of one of its members. */
    target->lpVtbl->GetDocumentation(target, MEMBERID_NIL, &target_name, NULL, NULL, NULL);
    char text[128];
    Narrow(target_name, text, sizeof text);
    SysFreeString(target_name);
    target->lpVtbl->Release(target);
    return strcmp(text, name) == 0;
}

/* A value's type as the interface declares it, for result or parameter
 * code c (the out parameter of a result is one pointer further). */
static int HasType(ITypeInfo* info, const TYPEDESC* type, char c, const char* object) {
    switch (c) {
        case 'S':
            return type->vt == VT_BSTR;
        case 'R':
            return type->vt == VT_PTR && type->lptdesc->vt == VT_BSTR;
        case 'I':
            return type->vt == VT_I2;
        case 'L':
            return type->vt == VT_I4;
        case 'V':
            return type->vt == VT_VARIANT;
        case 'A':
            /* For VT_SAFEARRAY, lptdesc describes the element type, so this accepts an array of
               strings and no other array. */
            return type->vt == VT_SAFEARRAY && type->lptdesc->vt == VT_BSTR;
        case 'O':
            return PointsTo(info, type, object);
    }
    /* Reached for a code without a case, including 'N'. Callers test for 'N' first, so a mistyped
       code in a table shows up as a failed check. */
    return 0;
}

/* Expects the interface side of the dual interface, where functions are pure virtual and return
   HRESULT. Index is the position among the described functions, while slot is the position in the
   function table; they differ by the seven inherited entries and any gaps so far. */
static void CheckMember(ITypeInfo* info, UINT index, const Member* m, size_t slot) {
    FUNCDESC* f = NULL;
    HRESULT hr = info->lpVtbl->GetFuncDesc(info, index, &f);
    CHECK(SUCCEEDED(hr), "GetFuncDesc(%u): 0x%08lx", index, (unsigned long)hr);
    /* Everything below reads the description, so a failed lookup ends the check of this member. */
    if (FAILED(hr)) return;
    BSTR names[4] = {NULL};
    UINT got = 0;
    /* The first name returned is the function's own, and its parameters' names follow. Each is a
       BSTR the caller owns, hence the loop that frees as many as were returned. */
    info->lpVtbl->GetNames(info, f->memid, names, 4, &got);
    char name[128];
    Narrow(names[0], name, sizeof name);
    for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);

    CHECK(strcmp(name, m->name) == 0, "function %u is %s, expected %s", index, name, m->name);
    CHECK(f->memid == m->id, "%s: DISPID 0x%08lx, expected 0x%08lx", m->name,
          (unsigned long)f->memid, (unsigned long)m->id);
    CHECK(f->invkind == m->kind, "%s: kind %d, expected %d", m->name, (int)f->invkind,
          (int)m->kind);
    CHECK(f->funckind == FUNC_PUREVIRTUAL, "%s: function kind %d", m->name, (int)f->funckind);
    CHECK(f->callconv == CC_STDCALL, "%s: calling convention %d", m->name, (int)f->callconv);
    CHECK(((f->wFuncFlags & FUNCFLAG_FHIDDEN) != 0) == (m->hidden != 0), "%s: flags 0x%x", m->name,
          (unsigned)f->wFuncFlags);
    /* The offset is in bytes, so it depends on the pointer size: slot 9 is expected at 72 in a
       64-bit build and at 36 in a 32-bit one. */
    CHECK(f->oVft == (SHORT)(slot * sizeof(void*)), "%s: function-table offset %d, expected %d",
          m->name, (int)f->oVft, (int)(slot * sizeof(void*)));
    CHECK(f->elemdescFunc.tdesc.vt == VT_HRESULT, "%s: returns type %d", m->name,
          (int)f->elemdescFunc.tdesc.vt);
    /* A result travels as one more parameter, since the function's real return value is the
       HRESULT. About expects 0 parameters, a plain property get 1, and Item 2: its Variant
       argument and the object it returns. */
    SHORT expected_params = (SHORT)((m->param != 'N') + (m->result != 'N'));
    CHECK(f->cParams == expected_params, "%s: %d parameters, expected %d", m->name, (int)f->cParams,
          (int)expected_params);
    /* With another count, the indexing below could read past the parameter array or take the
       result for the argument. */
    if (f->cParams == expected_params) {
        SHORT at = 0;
        if (m->param != 'N') {
            /* The argument comes first. Advancing the position here leaves the result at index 1,
               or at index 0 when the member takes no argument. */
            const ELEMDESC* p = &f->lprgelemdescParam[at++];
            /* Text by reference must be marked both in and out; the other argument codes are
               passed in only. */
            USHORT want = m->param == 'R' ? (PARAMFLAG_FIN | PARAMFLAG_FOUT) : PARAMFLAG_FIN;
            CHECK(HasType(info, &p->tdesc, m->param, m->object), "%s: parameter type %d", m->name,
                  (int)p->tdesc.vt);
            CHECK(p->paramdesc.wParamFlags == want, "%s: parameter flags 0x%x", m->name,
                  (unsigned)p->paramdesc.wParamFlags);
        }
        if (m->result != 'N') {
            const ELEMDESC* r = &f->lprgelemdescParam[at];
            /* Strips the one pointer that the out parameter adds, then compares what is left with
               the result code. For an object result that remainder is itself a pointer, so Item is
               declared as a pointer to a pointer to the interface. */
            CHECK(r->tdesc.vt == VT_PTR && HasType(info, r->tdesc.lptdesc, m->result, m->object),
                  "%s: result type", m->name);
            CHECK(r->paramdesc.wParamFlags == (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL),
                  "%s: result flags 0x%x", m->name, (unsigned)r->paramdesc.wParamFlags);
        }
    }
    /* The name finds the DISPID the way a script finds it. */
    OLECHAR wide[128];
    Widen(m->name, wide, 128);
    LPOLESTR asked = wide;
    /* No row uses MEMBERID_NIL as its DISPID, so an identifier left unset can't match by accident. */
    MEMBERID found = MEMBERID_NIL;
    hr = info->lpVtbl->GetIDsOfNames(info, &asked, 1, &found);
    CHECK(SUCCEEDED(hr) && found == m->id, "GetIDsOfNames(%s): 0x%08lx", m->name,
          (unsigned long)found);
    /* The description belongs to the type library and is given back here; the parameter pointers
       taken from it above are invalid afterwards. */
    info->lpVtbl->ReleaseFuncDesc(info, f);
}

/* Dual, hidden and non-extensible, plus the side's own flag (dispatchable,
 * or automation-compatible), and nothing that would make it creatable,
 * restricted or anything else. */
static void CheckInterfaceFlags(WORD flags, WORD side, const char* which) {
    const WORD required = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | side;
    /* Both side flags are tolerated on either side, although just the side's own one is required.
       The interface side, for example, must be automation-compatible and may also be marked
       dispatchable. */
    const WORD allowed = required | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION;
    CHECK((flags & required) == required && (flags & ~allowed) == 0, "%s flags 0x%x", which,
          (unsigned)flags);
}

/* Takes the dispatch side, as reached from the coclass. Its identifier is compared with the DLL's
   resource first; then the function side is opened for the member checks. The caller keeps its
   reference to dispatch. */
static void CheckInterface(ITypeInfo* dispatch, const Class* c, HMODULE resources) {
    TYPEATTR* a = NULL;
    dispatch->lpVtbl->GetTypeAttr(dispatch, &a);
    CHECK(a->typekind == TKIND_DISPATCH, "kind %d", (int)a->typekind);
    CheckInterfaceFlags(a->wTypeFlags, TYPEFLAG_FDISPATCHABLE, "dispatch side");
    /* Copied because the attributes are released on the next line, while the identifier is needed
       for the resource comparison. */
    GUID iid = a->guid;
    dispatch->lpVtbl->ReleaseTypeAttr(dispatch, a);

    /* The "_IID_<CLASS>" resource: 16, then the interface identifier. */
    char type[64] = "_IID_";
    /* Builds the resource type by upper-casing ASCII letters, which lie 32 below their lower-case
       forms, independent of the locale. FormCollection gives _IID_FORMCOLLECTION. */
    for (const char* s = c->name; *s; ++s) {
        char up[2] = {(char)(*s >= 'a' && *s <= 'z' ? *s - 32 : *s), 0};
        strcat(type, up);
    }
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(1), type);
    CHECK(found != NULL, "no %s resource", type);
    if (found != NULL) {
        const BYTE* data = (const BYTE*)LockResource(LoadResource(resources, found));
        DWORD size = SizeofResource(resources, found);
        DWORD prefix = 0;
        /* A resource shorter than four bytes leaves the prefix at 0, which fails the check below. */
        if (size >= 4) memcpy(&prefix, data, 4);
        /* The size test comes first so that memcmp reads its 16 bytes at offset 4 only when all 20
           bytes are there. */
        CHECK(size == 20 && prefix == 16 && memcmp(data + 4, &iid, 16) == 0,
              "%s: %lu bytes that are not 16 and the interface identifier", type,
              (unsigned long)size);
    }

    /* The dual interface's own side: the function table. */
    HREFTYPE ref = 0;
    ITypeInfo* iface = NULL;
    /* The index -1 is a special value: on a dual interface's dispatch side it yields the reference
       to the matching TKIND_INTERFACE description, rather than to an implemented interface. */
    HRESULT hr = dispatch->lpVtbl->GetRefTypeOfImplType(dispatch, (UINT)-1, &ref);
    if (SUCCEEDED(hr)) hr = dispatch->lpVtbl->GetRefTypeInfo(dispatch, ref, &iface);
    CHECK(SUCCEEDED(hr), "no interface side of the dual interface: 0x%08lx", (unsigned long)hr);
    if (FAILED(hr)) return;
    iface->lpVtbl->GetTypeAttr(iface, &a);
    CHECK(a->typekind == TKIND_INTERFACE, "interface side kind %d", (int)a->typekind);
    CheckInterfaceFlags(a->wTypeFlags, TYPEFLAG_FOLEAUTOMATION, "interface side");
    CHECK(a->cFuncs == c->count, "%u functions, expected %u", (unsigned)a->cFuncs,
          (unsigned)c->count);
    size_t gaps = 0;
    for (size_t i = 0; i < c->count; ++i) gaps += (size_t)c->members[i].gap;
    /* The table's size covers undescribed entries too, so the gaps are added. ProjectBasics has 37
       rows and 4 gaps: 7 + 37 + 4 = 48 entries, or 384 bytes with 8-byte pointers. */
    CHECK(a->cbSizeVft == (WORD)((7 + c->count + gaps) * sizeof(void*)),
          "function table of %u bytes", (unsigned)a->cbSizeVft);
    /* Saved before the attributes are released, for the loop bound below. */
    UINT functions = a->cFuncs;
    iface->lpVtbl->ReleaseTypeAttr(iface, a);
    size_t slot = 7; /* after IUnknown's three and IDispatch's four */
    /* Bounded by both counts, so a library with too many or too few functions has already failed
       the count check and reads past neither list. */
    for (UINT i = 0; i < functions && i < c->count; ++i) {
        /* The gap lies before the member, so it is added before the check; the member's own entry
           is added after it. */
        slot += (size_t)c->members[i].gap;
        CheckMember(iface, i, &c->members[i], slot);
        ++slot;
    }
    iface->lpVtbl->Release(iface);
}

/* Finds the coclass by name, checks its flags and registration, then follows its single default
   interface to CheckInterface. */
static void CheckClass(ITypeLib* lib, const Class* c, HMODULE resources) {
    scope = c->name;
    OLECHAR wide[64];
    Widen(c->name, wide, 64);
    ITypeInfo* found[2] = {NULL, NULL};
    MEMBERID ids[2];
    /* In and out: the room in the arrays going in, the number of matches coming out. */
    USHORT count = 2;
    HRESULT hr = lib->lpVtbl->FindName(lib, wide, 0, found, ids, &count);
    ITypeInfo* coclass = NULL;
    for (USHORT i = 0; i < count; ++i) {
        TYPEATTR* a = NULL;
        found[i]->lpVtbl->GetTypeAttr(found[i], &a);
        /* The name search can match things other than a coclass, so the kind decides. The chosen
           description gets an extra reference, because the loop releases every match it was given. */
        if (a->typekind == TKIND_COCLASS && coclass == NULL) {
            coclass = found[i];
            found[i]->lpVtbl->AddRef(found[i]);
        }
        found[i]->lpVtbl->ReleaseTypeAttr(found[i], a);
        found[i]->lpVtbl->Release(found[i]);
    }
    CHECK(SUCCEEDED(hr) && coclass != NULL, "no coclass");
    if (coclass == NULL) return;

    TYPEATTR* a = NULL;
    coclass->lpVtbl->GetTypeAttr(coclass, &a);
    /* An exact comparison: the class must be creatable, and any further flag, such as hidden,
       fails. */
    CHECK(a->wTypeFlags == TYPEFLAG_FCANCREATE, "coclass flags 0x%x", (unsigned)a->wTypeFlags);
    CHECK(a->cImplTypes == 1, "%u interfaces", (unsigned)a->cImplTypes);
    /* Registered under its ProgID with the library's class identifier. */
    OLECHAR progid[96] = L"Larkspan.";
    wcscat(progid, wide);
    CLSID registered;
    hr = CLSIDFromProgID(progid, &registered);
    /* The identifiers are compared only when the lookup succeeded, as registered is otherwise not
       set. This has to happen before the attributes are released, since a->guid lives in them. */
    CHECK(SUCCEEDED(hr) && IsEqualGUID(&registered, &a->guid), "ProgID Larkspan.%s: 0x%08lx",
          c->name, (unsigned long)hr);
    coclass->lpVtbl->ReleaseTypeAttr(coclass, a);

    INT impl_flags = 0;
    coclass->lpVtbl->GetImplTypeFlags(coclass, 0, &impl_flags);
    /* Equality also rules out an event source or a restricted interface, which would add further
       flags. */
    CHECK(impl_flags == IMPLTYPEFLAG_FDEFAULT, "implemented interface flags 0x%x", impl_flags);
    HREFTYPE ref = 0;
    ITypeInfo* dispatch = NULL;
    hr = coclass->lpVtbl->GetRefTypeOfImplType(coclass, 0, &ref);
    if (SUCCEEDED(hr)) hr = coclass->lpVtbl->GetRefTypeInfo(coclass, ref, &dispatch);
    /* Released before the result is tested, so both the early return and the normal path give up
       the reference. The interface description holds its own. */
    coclass->lpVtbl->Release(coclass);
    CHECK(SUCCEEDED(hr), "no default interface");
    if (FAILED(hr)) return;
    BSTR name = NULL;
    dispatch->lpVtbl->GetDocumentation(dispatch, MEMBERID_NIL, &name, NULL, NULL, NULL);
    char text[64], expected[64];
    Narrow(name, text, sizeof text);
    SysFreeString(name);
    /* A coclass's default interface carries its name with an underscore in front: ProjectForm has
       _ProjectForm. */
    snprintf(expected, sizeof expected, "_%s", c->name);
    CHECK(strcmp(text, expected) == 0, "default interface %s", text);
    CheckInterface(dispatch, c, resources);
    dispatch->lpVtbl->Release(dispatch);
}

/* The embedded library's header as the build writes it: its own locale
 * (0x0409) at 0x0C, the registration locale (0) at 0x10. */
static void CheckLibraryHeader(HMODULE resources) {
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(1), "TYPELIB");
    CHECK(found != NULL, "no TYPELIB resource");
    if (found == NULL) return;
    const BYTE* data = (const BYTE*)LockResource(LoadResource(resources, found));
    DWORD size = SizeofResource(resources, found);
    CHECK(size >= 0x14 && memcmp(data, "MSFT", 4) == 0, "TYPELIB resource is not a library");
    /* The two fields read below end at 0x10 + 4 = 0x14, so a shorter resource can't supply them. */
    if (size < 0x14) return;
    DWORD header = 0, registration = 0;
    memcpy(&header, data + 0x0C, 4);
    memcpy(&registration, data + 0x10, 4);
    CHECK(header == 0x0409, "header locale 0x%lx", (unsigned long)header);
    CHECK(registration == 0, "header's registration locale 0x%lx", (unsigned long)registration);
}

/* Path must be the full path, because it is compared with the one in the registry. The library's
   own attributes come first, then its registration, then each class. */
static void CheckLibrary(ITypeLib* lib, const wchar_t* path, HMODULE resources) {
    scope = "library";
    TLIBATTR* attr = NULL;
    lib->lpVtbl->GetLibAttr(lib, &attr);
#ifdef _WIN64
    /* The library must be marked for the same word size as this program, which also sets the
       pointer size used for the function-table offsets. */
    const SYSKIND platform = SYS_WIN64;
#else
    const SYSKIND platform = SYS_WIN32;
#endif
    CHECK(attr->syskind == platform, "platform %d", (int)attr->syskind);
    /* The loaded library reports the locale it is registered under; the
     * header's own locale is only in the file. */
    CHECK(attr->lcid == 0, "registration locale 0x%lx", (unsigned long)attr->lcid);
    CheckLibraryHeader(resources);
    CHECK(attr->wMajorVerNum == 6 && attr->wMinorVerNum == 0, "version %u.%u",
          (unsigned)attr->wMajorVerNum, (unsigned)attr->wMinorVerNum);
    /* Kept for the registry query below, after the attributes have been released. */
    GUID libid = attr->guid;
    lib->lpVtbl->ReleaseTLibAttr(lib, attr);
    BSTR name = NULL, help = NULL;
    /* Index -1 selects the documentation of the library itself instead of one of its types. */
    lib->lpVtbl->GetDocumentation(lib, -1, &name, &help, NULL, NULL);
    char text[64];
    Narrow(name, text, sizeof text);
    CHECK(strcmp(text, "Larkspan") == 0, "name %s", text);
    Narrow(help, text, sizeof text);
    CHECK(strcmp(text, "A Larkspan DLL") == 0, "help string %s", text);
    SysFreeString(name);
    SysFreeString(help);
    /* One coclass and one interface per class: nine classes make 18 descriptions. The two sides of
       a dual interface count as one. */
    CHECK(lib->lpVtbl->GetTypeInfoCount(lib) == 2 * CLASS_COUNT, "%u type descriptions",
          lib->lpVtbl->GetTypeInfoCount(lib));
    /* The registered library is this file's. */
    BSTR registered = NULL;
    /* Asks the registry which file serves this library identifier at version 6.0. The comparison
       ignores case, as Windows paths normally do. */
    HRESULT hr = QueryPathOfRegTypeLib(&libid, 6, 0, LOCALE_NEUTRAL, &registered);
    CHECK(SUCCEEDED(hr) && registered != NULL && _wcsicmp(registered, path) == 0,
          "registered library path: 0x%08lx", (unsigned long)hr);
    SysFreeString(registered);
    for (size_t i = 0; i < CLASS_COUNT; ++i) CheckClass(lib, &classes[i], resources);
}

/* Reads the version resource through the file's path, so it needs neither the mapped image nor the
   type library and still runs when loading those failed. */
static void CheckVersion(const wchar_t* path) {
    scope = "version resource";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    CHECK(size > 0, "no version resource");
    if (size == 0) return;
    BYTE* block = (BYTE*)HeapAlloc(GetProcessHeap(), 0, size);
    GetFileVersionInfoW(path, 0, size, block);
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    /* The root query returns the fixed numeric block. The pointer leads into the allocated block,
       as do the strings queried below, so the block is freed only at the end. */
    VerQueryValueW(block, L"\\", (void**)&fixed, &length);
    /* Each number packs two 16-bit parts into a DWORD: 0x00010000 is 1 and 0, and the zero low
       half supplies the last two parts, giving 1.0.0.0. */
    CHECK(fixed != NULL && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0 &&
              fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0,
          "version numbers are not 1.0.0.0");
    static const wchar_t* const texts[][2] = {
        {L"FileDescription", L"A Larkspan DLL"},
        {L"InternalName", L"Larkspan"},
        {L"OriginalFilename", L"Larkspan.dll"},
        {L"ProductName", L"Larkspan"},
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
        {L"OLESelfRegister", L""},
    };
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        /* The string table is addressed by language and code page in hexadecimal: 0409 is US
           English and 04B0 is 1200, Unicode. Strings stored under another pair are reported as
           missing. */
        wchar_t query[128] = L"\\StringFileInfo\\040904B0\\";
        wcscat(query, texts[i][0]);
        wchar_t* value = NULL;
        length = 0;
        BOOL present = VerQueryValueW(block, query, (void**)&value, &length);
        char name[64], text[64];
        Narrow(texts[i][0], name, sizeof name);
        /* Gives the failure message something printable when the entry is absent. */
        Narrow(present && value != NULL ? value : L"<none>", text, sizeof text);
        CHECK(present && value != NULL && wcscmp(value, texts[i][1]) == 0, "%s is %s", name, text);
    }
    HeapFree(GetProcessHeap(), 0, block);
}

/* The export directory names exactly the four entry points. */
static void CheckExports(HMODULE module) {
    scope = "exports";
    /* Some LoadLibraryEx modes mark the handle in its low bits; clearing them gives the address
       where the image begins. */
    const BYTE* base = (const BYTE*)((ULONG_PTR)module & ~(ULONG_PTR)3);
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    /* IMAGE_NT_HEADERS follows this program's own word size, so the program has to be built for
       the same one as the DLL. */
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY* dir =
        &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    CHECK(dir->VirtualAddress != 0, "no export directory");
    if (dir->VirtualAddress == 0) return;
    const IMAGE_EXPORT_DIRECTORY* exports =
        (const IMAGE_EXPORT_DIRECTORY*)(base + dir->VirtualAddress);
    /* In alphabetical order, because the export name table is sorted and the loop compares
       position by position. */
    static const char* const wanted[] = {"DllCanUnloadNow", "DllGetClassObject",
                                         "DllRegisterServer", "DllUnregisterServer"};
    /* Comparing both totals also catches a function exported by ordinal without a name. */
    CHECK(exports->NumberOfNames == 4 && exports->NumberOfFunctions == 4,
          "%lu names, %lu functions", (unsigned long)exports->NumberOfNames,
          (unsigned long)exports->NumberOfFunctions);
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    /* The second bound keeps the index inside the list of wanted names when the DLL exports more. */
    for (DWORD i = 0; i < exports->NumberOfNames && i < 4; ++i) {
        const char* name = (const char*)(base + names[i]);
        CHECK(strcmp(name, wanted[i]) == 0, "export %lu is %s", (unsigned long)i, name);
    }
}

/* Exits with 0 when everything passed, 1 after a failure and 2 for wrong usage, so a calling
   script can tell a bad command line from a bad DLL. */
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        printf("usage: typelib_check PATH\\Larkspan.dll\n");
        return 2;
    }
    wchar_t path[MAX_PATH];
    /* Made absolute because the registered path is compared with it as a whole string; a relative
       argument would never match. */
    GetFullPathNameW(argv[1], MAX_PATH, path, NULL);
    CoInitialize(NULL);
    /* Mapped as an image, not run: resources and exports are read. */
    HMODULE resources = LoadLibraryExW(path, NULL, DONT_RESOLVE_DLL_REFERENCES);
    scope = "load";
    CHECK(resources != NULL, "cannot map the DLL");
    ITypeLib* lib = NULL;
    /* REGKIND_NONE loads the library without registering it. Otherwise the load itself could write
       the entries that the registration checks are meant to find. */
    HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
    CHECK(SUCCEEDED(hr), "LoadTypeLibEx: 0x%08lx", (unsigned long)hr);
    /* The library checks need both handles: descriptions come from one, the embedded resources
       from the other. */
    if (lib != NULL && resources != NULL) {
        CheckLibrary(lib, path, resources);
        lib->lpVtbl->Release(lib);
    }
    CheckVersion(path);
    if (resources != NULL) CheckExports(resources);
    /* Unmapped after the last check that reads resources or headers, since those pointers lead
       into the image. */
    if (resources != NULL) FreeLibrary(resources);
    CoUninitialize();
    if (failures == 0) {
        printf("PASS %d checks\n", checks);
        return 0;
    }
    printf("FAILED %d of %d checks\n", failures, checks);
    return 1;
}

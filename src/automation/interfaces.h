// The nine dual interfaces for early-bound C++ clients: after IDispatch's
// entries, every entry in the order of the type library (automation/
// type_library.h). Each entry returns an HRESULT; a result comes back in the
// last, output parameter. Texts are BSTRs the caller frees, string arrays
// SAFEARRAYs of BSTR (lower bound 0, a trailing empty slot) the caller
// destroys, objects interface pointers the caller releases. A failing entry
// returns the error's HRESULT (0x800A0000 + n for platform error n,
// 0xFFFFFF21 for -223) and sets the thread's error information. A
// collection's enumerator has no entry here: Invoke DISPID_NEWENUM.
//
//   _ProjectBasics* project = ...;  // CoCreateInstance(CLSID of ProjectBasics)
//   BSTR path = SysAllocString(u"/src/app/App.vbp");
//   if (SUCCEEDED(project->put_ProjectPath(&path))) {
//       SHORT major;
//       project->get_GetMajorVersion(&major);
//   }
//   SysFreeString(path);
#pragma once

#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// Declares the binary contract between the server and early-bound clients: abstract tables of
// entries, each interface extending IDispatch directly. A client starts at _ProjectBasics, takes a
// collection from it, and asks the collection's Item for a form, class, module or control.
// IUnknown and IDispatch fill slots 0 to 6 of each table, so the first entry declared here is slot
// 7. Position, parameter widths and calling convention are all compiled into clients, so
// reordering, inserting or retyping an entry makes existing callers reach the wrong function or
// misread its result.
struct _ProjectForm;
struct _ProjectClass;
struct _ProjectModule;
struct _ProjectControl;

// Slot 7 is the count and slot 8 is Item. The other three collections have the same two-entry
// shape but hand out a different member interface, so their pointers are not interchangeable.
struct _FormCollection : IDispatch {
    // The count travels as a 16-bit SHORT, so a client must pass the address of a SHORT and not of
    // a LONG, whose upper half would stay unset.
    virtual HRESULT STDMETHODCALLTYPE get_CountForms(SHORT* result) = 0;
    // The index is a VARIANT so that one entry takes either a position, counted from 1, or a text
    // key. It is passed by value and the caller still clears its own VARIANT.
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectForm** result) = 0;
};

// Same layout as _FormCollection, with _ProjectClass objects as the members.
struct _ClassCollection : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_CountClasses(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectClass** result) = 0;
};

// Same layout again; Item gives _ProjectModule objects.
struct _ModuleCollection : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_CountModules(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectModule** result) = 0;
};

// Same layout again; Item gives _ProjectControl objects.
struct _ControlCollection : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_CountControls(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectControl** result) = 0;
};

// The root object of a project. The four collection properties take three slots each, 7 to 18, so
// About is slot 19 and the path's get and put are 20 and 21. The project's texts and numbers
// follow as read-only properties.
struct _ProjectBasics : IDispatch {
    // Each collection property: get, the by-value assignment the type
    // library does not describe (it stores like putref), put by reference.
    virtual HRESULT STDMETHODCALLTYPE get_ProjectForms(_FormCollection** result) = 0;
    // This slot must stay although the type library leaves it out: without it putref_ProjectForms
    // and everything after it would move up by one.
    virtual HRESULT STDMETHODCALLTYPE put_ProjectForms(_FormCollection* forms) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ProjectForms(_FormCollection* forms) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProjectClasses(_ClassCollection** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProjectClasses(_ClassCollection* classes) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ProjectClasses(_ClassCollection* classes) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProjectModules(_ModuleCollection** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProjectModules(_ModuleCollection* modules) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ProjectModules(_ModuleCollection* modules) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProjectControls(_ControlCollection** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProjectControls(_ControlCollection* controls) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ProjectControls(_ControlCollection* controls) = 0;
    virtual HRESULT STDMETHODCALLTYPE About() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProjectPath(BSTR* result) = 0;
    // The text is passed by reference here, unlike the name properties of the members, which take
    // a plain BSTR. The caller passes the address of its BSTR and keeps ownership of it.
    virtual HRESULT STDMETHODCALLTYPE put_ProjectPath(BSTR* pPath) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ProjectType(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetProjectTitle(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetProjectName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetStartUp(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetHelpFile(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetProjectDescription(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetVersionCompanyName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetVersionFileDescription(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetVersionLegalCopyright(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetVersionLegalTrademarks(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetVersionProductName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetIconForm(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetExeName32(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetCompatibleEXE32(BSTR* result) = 0;
    // From here to get_GetThreadingModel the results are 16-bit, after a run of text properties.
    virtual HRESULT STDMETHODCALLTYPE get_GetMajorVersion(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetMinorVersion(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetRevisionVersion(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetAutoIncrementVersion(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetOptimizationType(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetCompilationType(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetMaxNumberOfThreads(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetThreadPerObject(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GetThreadingModel(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
    // The array is returned through a pointer to the caller's SAFEARRAY pointer; both array
    // entries close the table, in slots 46 and 47.
    virtual HRESULT STDMETHODCALLTYPE GetProjectObjects(SAFEARRAY** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProjectReferences(SAFEARRAY** result) = 0;
};

// Slots 7 to 12 have the same shape in all four member interfaces: name get and put, then four
// LONG counts. After GetVBFformName in slot 13 the tables part: GetTotalFunctions is slot 16 here
// but slot 14 in _ProjectClass.
struct _ProjectForm : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_GetFormName(BSTR* result) = 0;
    // Takes the BSTR by value; the caller still frees it after the call.
    virtual HRESULT STDMETHODCALLTYPE put_GetFormName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalLinesInForm(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCommentedLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlankLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalVariableDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVBFformName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalControls(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalMenusUsed(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObjectsOfForm(SAFEARRAY** result) = 0;
    // The last four counts are LONG in a form, while classes, modules and controls return entries
    // of the same names as SHORT. Code shared between the interfaces has to respect that
    // difference.
    virtual HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalTypesDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(LONG* result) = 0;
};

// Entry for entry this has the same signatures as _ProjectControl; three entries differ in name
// alone apart from the type's own name property.
struct _ProjectClass : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_GetClassName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GetClassName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalLinesInClass(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCommentedLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlankLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalVariableDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVBClassName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateFunctions(SHORT* result) = 0;
    // Property counts exist for classes and controls; forms and modules have no such entries.
    virtual HRESULT STDMETHODCALLTYPE TotalGetProperties(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE TotalLetProperties(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalTypesDeclarations(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalEventsDefined(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(SHORT* result) = 0;
};

// The shortest member table, ending at slot 18. It has no entries for properties, types or events,
// so GetTotalSubDeclared directly follows GetTotalEnumDeclarations.
struct _ProjectModule : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_GetModuleName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GetModuleName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalLinesInModule(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCommentedLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlankLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalVariableDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVBModuleName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(SHORT* result) = 0;
};

// A change to a shared entry here has to be made in _ProjectClass too, because one class template
// implements the common entries of both with a single set of signatures.
struct _ProjectControl : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_GetControlName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GetControlName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalLinesInControl(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCommentedLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlankLines(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalVariableDeclarations(LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVBControlName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateFunctions(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE TotalGetProperties(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE TotalLetProperties(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalTypesDeclarations(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalEventsDefined(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(SHORT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(SHORT* result) = 0;
};

}  // namespace larkspan::automation

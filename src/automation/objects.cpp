/*
 * Wraps each object of the object model in a COM object that implements its dual interface,
 * late-bound calls and error reporting. An entry checks its output pointer, runs the model's
 * method under Guarded so that exceptions become HRESULTs, and converts the result with ToAbi.
 * Objects are handed out through ObjectFor, which uses a map from model address to wrapper,
 * guarded by identity_mutex, so that one model object keeps one COM identity while a client holds
 * it. CoreOf goes the other way for collections a client assigns. CreateObject is the way in for
 * new objects.
 */
#include "automation/objects.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "automation/conversions.h"
#include "automation/dispatcher.h"
#include "automation/enumerator.h"
#include "automation/errors.h"
#include "automation/interfaces.h"
#include "larkspan/collections.h"
#include "larkspan/members.h"
#include "larkspan/project.h"
#include "platform/oleaut/type_info.h"

namespace larkspan::automation {
namespace {

// Counts wrappers, not references: the constructor adds one and the destructor takes one away. An
// enumerator is not counted itself, but its reference keeps its collection counted.
std::atomic<LONG> live_objects{0};

// Asked of an interface pointer, gives the server's own object behind it
// (so an assigned collection can be taken back as the object model's).
constexpr IID IID_ServerObject = {
    0xFDA8E9AF, 0xD241, 0x4D56, {0x88, 0x2E, 0xDB, 0x5A, 0x1F, 0x13, 0x7F, 0x66}};

// A plain C++ view of a wrapper that hides its template arguments. It does not derive from
// IUnknown, so a pointer obtained through IID_ServerObject must be given back with
// ReleaseServerObject.
class ServerObject {
  public:
    // Must be compared before a downcast or a cast of ModelObject, since the static type says
    // nothing about the class behind the pointer.
    virtual ClassId Id() const = 0;
    // Shares ownership of the model object with its type erased; Id tells which type it may be
    // cast back to.
    virtual std::shared_ptr<void> ModelObject() const = 0;
    virtual void ReleaseServerObject() = 0;

  protected:
    // Protected and not virtual, so nobody can delete a wrapper through this view; its lifetime
    // belongs to the reference count.
    ~ServerObject() = default;
};

// The automation object of each live object-model object.
std::mutex identity_mutex;
// The caller must hold identity_mutex. The map is allocated once and not destroyed at exit, so a
// late Release during shutdown still finds it. Its pointers carry no reference; an object takes
// its own entry out when its count reaches zero.
std::unordered_map<const void*, ServerObject*>& Identities() {
    static auto* identities = new std::unordered_map<const void*, ServerObject*>();
    return *identities;
}

// Width-exact conversions of results to the interface's types.
SHORT ToAbi(std::int16_t value) {
    // The return types of these overloads matter: Get compares them with the type of the
    // interface's output parameter.
    return value;
}
LONG ToAbi(std::int32_t value) {
    return value;
}
// Allocates a new BSTR, which the caller of the entry then owns.
BSTR ToAbi(const std::string& text) {
    return NewBstr(text);
}
// Allocates a new array, likewise owned by the caller.
SAFEARRAY* ToAbi(const StringArray& list) {
    return NewStringArray(list);
}

// The common part of the wrappers: reference count, interface lookup, dispatch, error support and
// the helpers that run model methods. Interface is the dual interface implemented, kId its entry
// in the type library tables, and CoreType the model class that does the work.
template <class Interface, ClassId kId, class CoreType>
class AutomationObject : public Interface, public ISupportErrorInfo, public ServerObject {
  public:
    using Model = CoreType;
    // Compared with Id() in ObjectFor and CoreOf before they cast.
    static constexpr ClassId kClass = kId;

    // The new object starts with one reference, which belongs to whoever created it.
    explicit AutomationObject(std::shared_ptr<Model> core) : core_(std::move(core)) {
        ++live_objects;
    }
    virtual ~AutomationObject() { --live_objects; }
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    // Read from the type library tables, so QueryInterface, type information and error records use
    // the same identifier.
    static const IID& Iid() { return Class(kId).iface.iid; }
    // The key under which the object stands in the identity map.
    const void* CoreAddress() const { return core_.get(); }

    // Adds a reference unless the object is already on its way out.
    bool TryAddRef() {
        // A plain increment could raise 0 to 1 on an object whose Release is about to delete it.
        // The exchange succeeds only if the count is still the value read; on failure it reloads
        // count, and the loop ends once that is 0.
        ULONG count = references_.load();
        while (count != 0)
            if (references_.compare_exchange_weak(count, count + 1)) return true;
        return false;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // These three must give the same pointer, because COM clients compare IUnknown pointers to
        // tell whether two objects are one. The cast also picks one of the two IUnknown bases that
        // the class inherits.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == Iid()) {
            *object = static_cast<Interface*>(this);
        } else if (riid == IID_ISupportErrorInfo) {
            *object = static_cast<ISupportErrorInfo*>(this);
        } else if (riid == IID_ServerObject) {
            *object = static_cast<ServerObject*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The reference belongs to the pointer just stored, whichever of the views it is.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        ULONG left = --references_;
        if (left == 0) {
            {
                // The entry is removed before the deletion, while core_ still holds the model, so
                // its address cannot be reused by another model object under a stale entry.
                std::lock_guard lock(identity_mutex);
                auto& identities = Identities();
                auto found = identities.find(core_.get());
                // Between the count reaching 0 and this lock, ObjectFor may have put a new wrapper
                // under the same key; comparing with this leaves that entry alone.
                if (found != identities.end() && found->second == this) identities.erase(found);
            }
            // Runs after the lock is released, so destroying the model object does not happen
            // under identity_mutex.
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return platform::TypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        const TypeLibrary& library = Library();
        // The description comes from the registered library by its identifier and version; the
        // locale argument is ignored.
        return platform::InterfaceTypeInfo(library.libid, library.major_version,
                                           library.minor_version, Iid(), index, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* dispids) override {
        return DispatchGetIDsOfNames(Class(kId).iface, riid, names, count, dispids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* arg_error) override {
        // Passes no handler for dispatch-only members. CollectionObject overrides Invoke to pass
        // itself.
        return InvokeWith(nullptr, dispid, riid, flags, params, result, exception, arg_error);
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        // Names the same interface that Run records in the error information, so a client that
        // asks here first can trust the record to belong to this object.
        return riid == Iid() ? S_OK : S_FALSE;
    }

    // ServerObject
    ClassId Id() const override { return kId; }
    std::shared_ptr<void> ModelObject() const override { return core_; }
    void ReleaseServerObject() override { Release(); }

  protected:
    // Not null, because ObjectFor, where the wrappers are created, refuses an empty pointer.
    Model& core() const { return *core_; }

    // Invoke, with the object's answers to its dispatch-only members.
    HRESULT InvokeWith(DispatchOnlyMembers* extra, DISPID dispid, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
        // The pointer travels on as void*, so it must be converted to Interface* first: the
        // dispatcher calls through that function table, and another base of the object may lie at
        // a different address.
        return DispatchInvoke(Class(kId).iface, static_cast<Interface*>(this), extra, dispid, riid,
                              flags, params, result, exception, arg_error);
    }

    // For entries without a result; the ones with a result go through Produce.
    template <class Work>
    HRESULT Run(Work&& work) {
        return Guarded(Iid(), std::forward<Work>(work));
    }

    // Stores the work's result in *out, or nothing when it fails.
    template <class Out, class Work>
    HRESULT Produce(Out* out, Work&& work) {
        // A missing output pointer is answered directly, without error information and without
        // running the work.
        if (out == nullptr) return E_POINTER;
        *out = Out{};
        // The assignment happens after the work has returned, so an exception leaves the zero or
        // null stored above.
        return Run([&] { *out = work(); });
    }

    // A result of the object model, in exactly the interface's width.
    template <class Out, class Result>
    HRESULT Get(Out* out, Result (Model::*method)() const) {
        // Stops a width mismatch at compile time: a std::int32_t method behind a SHORT entry would
        // make ToAbi return LONG and fail here, instead of cutting the value off silently.
        static_assert(std::is_same_v<Out, decltype(ToAbi(std::declval<Result>()))>,
                      "the interface's width differs from the object model's");
        return Produce(out, [&] { return ToAbi((core().*method)()); });
    }

  private:
    std::atomic<ULONG> references_{1};
    // Keeps the model object alive as long as the wrapper, even if the project has meanwhile
    // dropped it.
    std::shared_ptr<Model> core_;
};

// The automation object of an object-model object, with a new reference:
// the one that exists, or a new one.
template <class Object>
Object* ObjectFor(std::shared_ptr<typename Object::Model> core) {
    // An empty pointer becomes a reported error here, so the entries need not check core_
    // themselves.
    if (!core) throw PlatformError(kInvalidProcedureCall);
    // Held over both lookup and insertion; otherwise two threads could each create a wrapper for
    // the same model object.
    std::lock_guard lock(identity_mutex);
    auto& identities = Identities();
    auto found = identities.find(core.get());
    // The class is checked because the map's value type does not reveal it, and the cast below is
    // valid only for a match.
    if (found != identities.end() && found->second->Id() == Object::kClass) {
        auto* existing = static_cast<Object*>(found->second);
        // Failure means the found object is in its final Release and waiting for this mutex. It is
        // still intact, but a new wrapper has to take its place.
        if (existing->TryAddRef()) return existing;
    }
    auto* created = new Object(std::move(core));
    // Uses the wrapper's own address of the model, since core was moved from above. Writing over a
    // dying object's entry is expected; its Release sees the difference.
    identities[created->CoreAddress()] = created;
    return created;
}

// The object-model object behind an interface pointer the client passes;
// nullptr for Nothing. Another class's object or a foreign implementation
// fails with error 13.
template <class Object>
std::shared_ptr<typename Object::Model> CoreOf(IUnknown* given) {
    // Nothing is passed on as an empty pointer, so the model's setter decides what it means.
    if (given == nullptr) return nullptr;
    ServerObject* own = nullptr;
    // A foreign implementation does not know this private identifier and refuses it, which ends as
    // a type mismatch.
    if (FAILED(given->QueryInterface(IID_ServerObject, reinterpret_cast<void**>(&own))) ||
        own == nullptr)
        throw PlatformError(kTypeMismatch);
    // The shared pointer is taken before the wrapper's reference is given back, so the model
    // object survives even if that was the last one.
    std::shared_ptr<void> core = own->Id() == Object::kClass ? own->ModelObject() : nullptr;
    // Done ahead of the throw below, so the reference from QueryInterface is returned for a wrong
    // class as well.
    own->ReleaseServerObject();
    if (!core) throw PlatformError(kTypeMismatch);
    // Sound because Id matched: the void pointer was made from a pointer to exactly this Model
    // type.
    return std::static_pointer_cast<typename Object::Model>(core);
}

// ---- Members ---------------------------------------------------------------------

// What every member kind has, under the same names and types.
template <class Interface, ClassId kId, class Core>
class MemberObject : public AutomationObject<Interface, kId, Core> {
    using Base = AutomationObject<Interface, kId, Core>;

  public:
    using Base::Base;
    // The entries from here on name the model's method and leave the null check, error handling
    // and conversion to Get. The this-> is needed because the base class depends on template
    // parameters.
    HRESULT STDMETHODCALLTYPE GetCommentedLines(LONG* r) override {
        return this->Get(r, &Core::GetCommentedLines);
    }
    HRESULT STDMETHODCALLTYPE GetBlankLines(LONG* r) override {
        return this->Get(r, &Core::GetBlankLines);
    }
    HRESULT STDMETHODCALLTYPE GetTotalVariableDeclarations(LONG* r) override {
        return this->Get(r, &Core::GetTotalVariableDeclarations);
    }
    // The two function counts are SHORT where the line counts above are LONG; Get verifies each
    // against the model's method.
    HRESULT STDMETHODCALLTYPE GetTotalFunctions(SHORT* r) override {
        return this->Get(r, &Core::GetTotalFunctions);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateFunctions(SHORT* r) override {
        return this->Get(r, &Core::GetPrivateFunctions);
    }
};

// Adds a form's own entries to the common ones. Its declaration counts are LONG, unlike those of
// the other members, which is why they are not in MemberObject.
class ProjectFormObject final
    : public MemberObject<_ProjectForm, ClassId::kProjectForm, ProjectForm> {
  public:
    using MemberObject::MemberObject;
    HRESULT STDMETHODCALLTYPE get_GetFormName(BSTR* r) override {
        return Get(r, &ProjectForm::GetFormName);
    }
    // The conversion from BSTR runs inside Run, so a failure in it is reported like one of the
    // setter.
    HRESULT STDMETHODCALLTYPE put_GetFormName(BSTR name) override {
        return Run([&] { core().SetFormName(TextFromBstr(name)); });
    }
    HRESULT STDMETHODCALLTYPE GetTotalLinesInForm(LONG* r) override {
        return Get(r, &ProjectForm::GetTotalLinesInForm);
    }
    HRESULT STDMETHODCALLTYPE GetVBFformName(BSTR* r) override {
        return Get(r, &ProjectForm::GetVBFformName);
    }
    HRESULT STDMETHODCALLTYPE GetTotalControls(SHORT* r) override {
        return Get(r, &ProjectForm::GetTotalControls);
    }
    HRESULT STDMETHODCALLTYPE GetTotalMenusUsed(SHORT* r) override {
        return Get(r, &ProjectForm::GetTotalMenusUsed);
    }
    // The list is converted to a new SAFEARRAY on each call, so a client's changes to it do not
    // reach the model.
    HRESULT STDMETHODCALLTYPE GetObjectsOfForm(SAFEARRAY** r) override {
        return Get(r, &ProjectForm::GetObjectsOfForm);
    }
    HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(LONG* r) override {
        return Get(r, &ProjectForm::GetTotalEnumDeclarations);
    }
    HRESULT STDMETHODCALLTYPE GetTotalTypesDeclarations(LONG* r) override {
        return Get(r, &ProjectForm::GetTotalTypesDeclarations);
    }
    HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(LONG* r) override {
        return Get(r, &ProjectForm::GetTotalSubDeclared);
    }
    HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(LONG* r) override {
        return Get(r, &ProjectForm::GetTotalFunctionsDeclared);
    }
};

// Classes and user controls have the same members under their own names.
template <class Interface, ClassId kId, class Core>
class ClassLikeObject : public MemberObject<Interface, kId, Core> {
    using Base = MemberObject<Interface, kId, Core>;

  public:
    using Base::Base;
    // The SHORT counts of classes and controls are written once here; ProjectClassObject and
    // ProjectControlObject add the entries whose names contain their kind.
    HRESULT STDMETHODCALLTYPE TotalGetProperties(SHORT* r) override {
        return this->Get(r, &Core::TotalGetProperties);
    }
    HRESULT STDMETHODCALLTYPE TotalLetProperties(SHORT* r) override {
        return this->Get(r, &Core::TotalLetProperties);
    }
    HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(SHORT* r) override {
        return this->Get(r, &Core::GetTotalEnumDeclarations);
    }
    HRESULT STDMETHODCALLTYPE GetTotalTypesDeclarations(SHORT* r) override {
        return this->Get(r, &Core::GetTotalTypesDeclarations);
    }
    HRESULT STDMETHODCALLTYPE GetTotalEventsDefined(SHORT* r) override {
        return this->Get(r, &Core::GetTotalEventsDefined);
    }
    HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(SHORT* r) override {
        return this->Get(r, &Core::GetTotalSubDeclared);
    }
    HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(SHORT* r) override {
        return this->Get(r, &Core::GetTotalFunctionsDeclared);
    }
};

// Supplies the four entries with Class in their names that complete _ProjectClass.
class ProjectClassObject final
    : public ClassLikeObject<_ProjectClass, ClassId::kProjectClass, ProjectClass> {
  public:
    using ClassLikeObject::ClassLikeObject;
    HRESULT STDMETHODCALLTYPE get_GetClassName(BSTR* r) override {
        return Get(r, &ProjectClass::GetClassName);
    }
    HRESULT STDMETHODCALLTYPE put_GetClassName(BSTR name) override {
        return Run([&] { core().SetClassName(TextFromBstr(name)); });
    }
    HRESULT STDMETHODCALLTYPE GetTotalLinesInClass(LONG* r) override {
        return Get(r, &ProjectClass::GetTotalLinesInClass);
    }
    HRESULT STDMETHODCALLTYPE GetVBClassName(BSTR* r) override {
        return Get(r, &ProjectClass::GetVBClassName);
    }
};

// The counterpart of ProjectClassObject for _ProjectControl, with the same four entries under
// Control names.
class ProjectControlObject final
    : public ClassLikeObject<_ProjectControl, ClassId::kProjectControl, ProjectControl> {
  public:
    using ClassLikeObject::ClassLikeObject;
    HRESULT STDMETHODCALLTYPE get_GetControlName(BSTR* r) override {
        return Get(r, &ProjectControl::GetControlName);
    }
    HRESULT STDMETHODCALLTYPE put_GetControlName(BSTR name) override {
        return Run([&] { core().SetControlName(TextFromBstr(name)); });
    }
    HRESULT STDMETHODCALLTYPE GetTotalLinesInControl(LONG* r) override {
        return Get(r, &ProjectControl::GetTotalLinesInControl);
    }
    HRESULT STDMETHODCALLTYPE GetVBControlName(BSTR* r) override {
        return Get(r, &ProjectControl::GetVBControlName);
    }
};

// Derives from MemberObject and not from ClassLikeObject, because _ProjectModule has no entries
// for properties, types or events to override.
class ProjectModuleObject final
    : public MemberObject<_ProjectModule, ClassId::kProjectModule, ProjectModule> {
  public:
    using MemberObject::MemberObject;
    HRESULT STDMETHODCALLTYPE get_GetModuleName(BSTR* r) override {
        return Get(r, &ProjectModule::GetModuleName);
    }
    HRESULT STDMETHODCALLTYPE put_GetModuleName(BSTR name) override {
        return Run([&] { core().SetModuleName(TextFromBstr(name)); });
    }
    HRESULT STDMETHODCALLTYPE GetTotalLinesInModule(LONG* r) override {
        return Get(r, &ProjectModule::GetTotalLinesInModule);
    }
    HRESULT STDMETHODCALLTYPE GetVBModuleName(BSTR* r) override {
        return Get(r, &ProjectModule::GetVBModuleName);
    }
    // These three counts are SHORT as in ClassLikeObject but are repeated here, since a module
    // shares only part of that set.
    HRESULT STDMETHODCALLTYPE GetTotalEnumDeclarations(SHORT* r) override {
        return Get(r, &ProjectModule::GetTotalEnumDeclarations);
    }
    HRESULT STDMETHODCALLTYPE GetTotalSubDeclared(SHORT* r) override {
        return Get(r, &ProjectModule::GetTotalSubDeclared);
    }
    HRESULT STDMETHODCALLTYPE GetTotalFunctionsDeclared(SHORT* r) override {
        return Get(r, &ProjectModule::GetTotalFunctionsDeclared);
    }
};

// ---- Collections -----------------------------------------------------------------

// A collection: its count, Item by position or key, and the enumerator
// of For Each (dispatch alone: the dual interface has no entry for it).
template <class Interface, ClassId kId, class Core, class MemberObject,
          std::int16_t (Core::*kCount)() const>
class CollectionObject : public AutomationObject<Interface, kId, Core>, public DispatchOnlyMembers {
    using Base = AutomationObject<Interface, kId, Core>;

  public:
    using Base::Base;

    // Differs from the base in passing this as the handler, which lets a late-bound client reach
    // the enumerator.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* arg_error) override {
        return this->InvokeWith(this, dispid, riid, flags, params, result, exception, arg_error);
    }

    // _NewEnum, the collection's one dispatch-only member: a new walk from
    // the first member. Nobody asked for it without a result.
    HRESULT CallDispatchOnly(const Member&, VARIANT* result) override {
        if (result == nullptr) return S_OK;
        return this->Run([&] {
            // The enumerator starts with one reference, which passes to the result, and adds its
            // own to this collection. The type is set after the allocation, so a failure does not
            // leave a VARIANT that claims to hold an object.
            V_UNKNOWN(result) = new CollectionEnumerator<CollectionObject>(*this, 0);
            V_VT(result) = VT_UNKNOWN;
        });
    }

    // For the enumerator.
    HRESULT MemberCount(LONG* count) {
        // Widens the model's 16-bit count to the LONG the enumerator works with. Next and Skip ask
        // again on each call, so they follow a collection that grows or shrinks during the walk.
        return this->Produce(count, [&] { return static_cast<LONG>((this->core().*kCount)()); });
    }
    // Takes the position from 1 as Item does, and goes through ObjectFor, so For Each and Item
    // give the same COM object for a member that is still held.
    HRESULT MemberAt(LONG position, IDispatch** member) {
        return this->Produce(member, [&]() -> IDispatch* {
            return ObjectFor<MemberObject>(this->core().Item(static_cast<std::int32_t>(position)));
        });
    }

  protected:
    // kCount is the model's count method given as a template argument, which lets the four
    // collections share this despite their different method names.
    HRESULT CountImpl(SHORT* r) { return this->Get(r, kCount); }

    // MemberInterface is deduced from the output parameter of the calling Item entry.
    template <class MemberInterface>
    HRESULT ItemImpl(const VARIANT& index, MemberInterface** r) {
        return this->Produce(r, [&]() -> MemberInterface* {
            // Converted inside the work, so an index of an unusable type is reported as an
            // ordinary error with *r left null.
            CollectionIndex selector = IndexFromVariant(index);
            const Core& items = this->core();
            // Picks the model's overload: a number such as 2 selects the second member by
            // position, a text such as Form1 goes to the lookup by key. The view refers to
            // selector, which lives until the lambda ends.
            auto member = std::holds_alternative<std::int32_t>(selector)
                              ? items.Item(std::get<std::int32_t>(selector))
                              : items.Item(std::string_view(std::get<std::string>(selector)));
            return ObjectFor<MemberObject>(std::move(member));
        });
    }
};

// Ties the form collection's interface, model class, member wrapper and count method together; the
// two entries just forward to the shared code.
class FormCollectionObject final
    : public CollectionObject<_FormCollection, ClassId::kFormCollection, FormCollection,
                              ProjectFormObject, &FormCollection::CountForms> {
  public:
    using CollectionObject::CollectionObject;
    HRESULT STDMETHODCALLTYPE get_CountForms(SHORT* r) override { return CountImpl(r); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectForm** r) override {
        return ItemImpl(index, r);
    }
};

// The same binding for classes: members are wrapped as ProjectClassObject.
class ClassCollectionObject final
    : public CollectionObject<_ClassCollection, ClassId::kClassCollection, ClassCollection,
                              ProjectClassObject, &ClassCollection::CountClasses> {
  public:
    using CollectionObject::CollectionObject;
    HRESULT STDMETHODCALLTYPE get_CountClasses(SHORT* r) override { return CountImpl(r); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectClass** r) override {
        return ItemImpl(index, r);
    }
};

// The same binding for modules, counted by CountModules.
class ModuleCollectionObject final
    : public CollectionObject<_ModuleCollection, ClassId::kModuleCollection, ModuleCollection,
                              ProjectModuleObject, &ModuleCollection::CountModules> {
  public:
    using CollectionObject::CollectionObject;
    HRESULT STDMETHODCALLTYPE get_CountModules(SHORT* r) override { return CountImpl(r); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectModule** r) override {
        return ItemImpl(index, r);
    }
};

// The same binding for user controls, counted by CountControls.
class ControlCollectionObject final
    : public CollectionObject<_ControlCollection, ClassId::kControlCollection, ControlCollection,
                              ProjectControlObject, &ControlCollection::CountControls> {
  public:
    using CollectionObject::CollectionObject;
    HRESULT STDMETHODCALLTYPE get_CountControls(SHORT* r) override { return CountImpl(r); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, _ProjectControl** r) override {
        return ItemImpl(index, r);
    }
};

// ---- ProjectBasics ----------------------------------------------------------------

class ProjectBasicsObject final
    : public AutomationObject<_ProjectBasics, ClassId::kProjectBasics, ProjectBasics> {
  public:
    using AutomationObject::AutomationObject;

    // The by-value entry of each collection property stores like putref.
    HRESULT STDMETHODCALLTYPE get_ProjectForms(_FormCollection** r) override {
        // If a client still holds the collection's wrapper, this returns that same object with
        // another reference; otherwise it creates one.
        return Produce(r, [&] { return ObjectFor<FormCollectionObject>(core().ProjectForms()); });
    }
    HRESULT STDMETHODCALLTYPE put_ProjectForms(_FormCollection* forms) override {
        return putref_ProjectForms(forms);
    }
    HRESULT STDMETHODCALLTYPE putref_ProjectForms(_FormCollection* forms) override {
        // CoreOf throws inside Run, so a pointer to, say, a class collection comes back as error
        // 13 before the model is touched.
        return Run([&] { core().SetProjectForms(CoreOf<FormCollectionObject>(forms)); });
    }
    HRESULT STDMETHODCALLTYPE get_ProjectClasses(_ClassCollection** r) override {
        return Produce(r,
                       [&] { return ObjectFor<ClassCollectionObject>(core().ProjectClasses()); });
    }
    HRESULT STDMETHODCALLTYPE put_ProjectClasses(_ClassCollection* classes) override {
        return putref_ProjectClasses(classes);
    }
    HRESULT STDMETHODCALLTYPE putref_ProjectClasses(_ClassCollection* classes) override {
        // Accepts a class collection of this server or Nothing, by the same check as for forms.
        return Run([&] { core().SetProjectClasses(CoreOf<ClassCollectionObject>(classes)); });
    }
    HRESULT STDMETHODCALLTYPE get_ProjectModules(_ModuleCollection** r) override {
        return Produce(r,
                       [&] { return ObjectFor<ModuleCollectionObject>(core().ProjectModules()); });
    }
    HRESULT STDMETHODCALLTYPE put_ProjectModules(_ModuleCollection* modules) override {
        return putref_ProjectModules(modules);
    }
    HRESULT STDMETHODCALLTYPE putref_ProjectModules(_ModuleCollection* modules) override {
        // Stores the model object and not the client's pointer, so the client may release its
        // reference afterwards.
        return Run([&] { core().SetProjectModules(CoreOf<ModuleCollectionObject>(modules)); });
    }
    HRESULT STDMETHODCALLTYPE get_ProjectControls(_ControlCollection** r) override {
        return Produce(
            r, [&] { return ObjectFor<ControlCollectionObject>(core().ProjectControls()); });
    }
    HRESULT STDMETHODCALLTYPE put_ProjectControls(_ControlCollection* controls) override {
        return putref_ProjectControls(controls);
    }
    HRESULT STDMETHODCALLTYPE putref_ProjectControls(_ControlCollection* controls) override {
        // As above, for the user control collection.
        return Run([&] { core().SetProjectControls(CoreOf<ControlCollectionObject>(controls)); });
    }
    HRESULT STDMETHODCALLTYPE About() override {
        return Run([&] { core().About(); });
    }
    HRESULT STDMETHODCALLTYPE get_ProjectPath(BSTR* r) override {
        return Get(r, &ProjectBasics::ProjectPath);
    }
    // The caller's text is read, never changed.
    HRESULT STDMETHODCALLTYPE put_ProjectPath(BSTR* path) override {
        // Only the outer pointer is checked here; the text it points to is converted inside Run.
        if (path == nullptr) return E_POINTER;
        return Run([&] { core().SetProjectPath(TextFromBstr(*path)); });
    }
    // From here to get_GetThreadingModel the entries are plain reads: texts come back as new
    // BSTRs, numbers as SHORT.
    HRESULT STDMETHODCALLTYPE get_ProjectType(BSTR* r) override {
        return Get(r, &ProjectBasics::ProjectType);
    }
    HRESULT STDMETHODCALLTYPE get_GetProjectTitle(BSTR* r) override {
        return Get(r, &ProjectBasics::GetProjectTitle);
    }
    HRESULT STDMETHODCALLTYPE get_GetProjectName(BSTR* r) override {
        return Get(r, &ProjectBasics::GetProjectName);
    }
    HRESULT STDMETHODCALLTYPE get_GetStartUp(BSTR* r) override {
        return Get(r, &ProjectBasics::GetStartUp);
    }
    HRESULT STDMETHODCALLTYPE get_GetHelpFile(BSTR* r) override {
        return Get(r, &ProjectBasics::GetHelpFile);
    }
    HRESULT STDMETHODCALLTYPE get_GetProjectDescription(BSTR* r) override {
        return Get(r, &ProjectBasics::GetProjectDescription);
    }
    HRESULT STDMETHODCALLTYPE get_GetVersionCompanyName(BSTR* r) override {
        return Get(r, &ProjectBasics::GetVersionCompanyName);
    }
    HRESULT STDMETHODCALLTYPE get_GetVersionFileDescription(BSTR* r) override {
        return Get(r, &ProjectBasics::GetVersionFileDescription);
    }
    HRESULT STDMETHODCALLTYPE get_GetVersionLegalCopyright(BSTR* r) override {
        return Get(r, &ProjectBasics::GetVersionLegalCopyright);
    }
    HRESULT STDMETHODCALLTYPE get_GetVersionLegalTrademarks(BSTR* r) override {
        return Get(r, &ProjectBasics::GetVersionLegalTrademarks);
    }
    HRESULT STDMETHODCALLTYPE get_GetVersionProductName(BSTR* r) override {
        return Get(r, &ProjectBasics::GetVersionProductName);
    }
    HRESULT STDMETHODCALLTYPE get_GetIconForm(BSTR* r) override {
        return Get(r, &ProjectBasics::GetIconForm);
    }
    HRESULT STDMETHODCALLTYPE get_GetExeName32(BSTR* r) override {
        return Get(r, &ProjectBasics::GetExeName32);
    }
    HRESULT STDMETHODCALLTYPE get_GetCompatibleEXE32(BSTR* r) override {
        return Get(r, &ProjectBasics::GetCompatibleEXE32);
    }
    // Each part of the version number is its own property, read by a separate call.
    HRESULT STDMETHODCALLTYPE get_GetMajorVersion(SHORT* r) override {
        return Get(r, &ProjectBasics::GetMajorVersion);
    }
    HRESULT STDMETHODCALLTYPE get_GetMinorVersion(SHORT* r) override {
        return Get(r, &ProjectBasics::GetMinorVersion);
    }
    HRESULT STDMETHODCALLTYPE get_GetRevisionVersion(SHORT* r) override {
        return Get(r, &ProjectBasics::GetRevisionVersion);
    }
    HRESULT STDMETHODCALLTYPE get_GetAutoIncrementVersion(SHORT* r) override {
        return Get(r, &ProjectBasics::GetAutoIncrementVersion);
    }
    HRESULT STDMETHODCALLTYPE get_GetOptimizationType(SHORT* r) override {
        return Get(r, &ProjectBasics::GetOptimizationType);
    }
    HRESULT STDMETHODCALLTYPE get_GetCompilationType(SHORT* r) override {
        return Get(r, &ProjectBasics::GetCompilationType);
    }
    HRESULT STDMETHODCALLTYPE get_GetMaxNumberOfThreads(SHORT* r) override {
        return Get(r, &ProjectBasics::GetMaxNumberOfThreads);
    }
    HRESULT STDMETHODCALLTYPE get_GetThreadPerObject(SHORT* r) override {
        return Get(r, &ProjectBasics::GetThreadPerObject);
    }
    HRESULT STDMETHODCALLTYPE get_GetThreadingModel(SHORT* r) override {
        return Get(r, &ProjectBasics::GetThreadingModel);
    }
    HRESULT STDMETHODCALLTYPE Refresh() override {
        // Wrappers already handed out keep their own model objects through core_, whatever the
        // project does in this call.
        return Run([&] { core().Refresh(); });
    }
    HRESULT STDMETHODCALLTYPE GetProjectObjects(SAFEARRAY** r) override {
        return Get(r, &ProjectBasics::GetProjectObjects);
    }
    HRESULT STDMETHODCALLTYPE GetProjectReferences(SAFEARRAY** r) override {
        return Get(r, &ProjectBasics::GetProjectReferences);
    }
};

// Builds a default-constructed model object and its wrapper, returned with one reference. The cast
// to IDispatch* settles which of the two IUnknown bases is meant.
template <class Object>
IUnknown* NewObject() {
    return static_cast<IDispatch*>(ObjectFor<Object>(std::make_shared<typename Object::Model>()));
}

}  // namespace

HRESULT CreateObject(ClassId id, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    IUnknown* created = nullptr;
    // Creation runs under Guarded, so a throwing constructor or lack of memory becomes an HRESULT
    // with error information for the requested class.
    HRESULT hr = Guarded(Class(id).iface.iid, [&] {
        // There is no default case; an id that matches none leaves created null and is answered
        // with E_UNEXPECTED below.
        switch (id) {
            case ClassId::kProjectBasics:
                created = NewObject<ProjectBasicsObject>();
                break;
            case ClassId::kProjectForm:
                created = NewObject<ProjectFormObject>();
                break;
            case ClassId::kFormCollection:
                created = NewObject<FormCollectionObject>();
                break;
            case ClassId::kClassCollection:
                created = NewObject<ClassCollectionObject>();
                break;
            case ClassId::kProjectClass:
                created = NewObject<ProjectClassObject>();
                break;
            case ClassId::kModuleCollection:
                created = NewObject<ModuleCollectionObject>();
                break;
            case ClassId::kProjectModule:
                created = NewObject<ProjectModuleObject>();
                break;
            case ClassId::kControlCollection:
                created = NewObject<ControlCollectionObject>();
                break;
            case ClassId::kProjectControl:
                created = NewObject<ProjectControlObject>();
                break;
        }
    });
    if (FAILED(hr)) return hr;
    if (created == nullptr) return E_UNEXPECTED;
    // Adds the caller's reference on success, and stores null when the interface is not supported.
    hr = created->QueryInterface(riid, object);
    // Drops the reference from creation: after a successful query the count goes from 2 to 1,
    // after a failed one from 1 to 0, which deletes the object.
    created->Release();
    return hr;
}

// A momentary value: other threads may create or release objects right after it is read.
LONG LiveObjectCount() {
    return live_objects.load();
}

}  // namespace larkspan::automation

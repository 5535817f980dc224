// Error information of the automation runtime: one error object per thread,
// set by a failing member and taken by its caller.
#include <atomic>
#include <new>
#include <string>

#include "platform/oleaut/oleaut.h"

namespace {

// A null pointer is stored as empty text, so a setter called with null clears its field.
std::u16string CopyText(const OLECHAR* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

// Each successful call allocates a new BSTR, which the caller must free with SysFreeString. Text
// that was never set comes back as a non-null BSTR of length 0, so a null result here means only
// that the allocation failed.
HRESULT ReturnText(const std::u16string& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// The error object: written through ICreateErrorInfo, read through IErrorInfo.
class ErrorObject final : public ICreateErrorInfo {
  public:
    // Both interfaces answer through this one method. IID_IUnknown yields the ICreateErrorInfo
    // pointer even when the question comes through the reader, which keeps the COM rule that an
    // object has a single IUnknown address.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ICreateErrorInfo) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else if (riid == IID_IErrorInfo) {
            *object = &reader_;
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference. The reader shares this count, so one
        // AddRef serves either branch.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        // The new count is already in a local, because references_ no longer exists after the
        // delete.
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override {
        source_ = CopyText(source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
        description_ = CopyText(description);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) override {
        help_file_ = CopyText(help_file);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) override {
        help_context_ = help_context;
        return S_OK;
    }

  private:
    // A second interface pointer on the same object. It has no count of its own: lifetime calls go
    // to the owner, so a client holding only the IErrorInfo keeps the whole object alive.
    class Reader final : public IErrorInfo {
      public:
        explicit Reader(ErrorObject& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
            return owner_.QueryInterface(riid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
        HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
            if (guid == nullptr) return E_INVALIDARG;
            *guid = owner_.guid_;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override {
            return ReturnText(owner_.source_, source);
        }
        HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
            return ReturnText(owner_.description_, description);
        }
        HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) override {
            return ReturnText(owner_.help_file_, help_file);
        }
        HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) override {
            if (help_context == nullptr) return E_INVALIDARG;
            *help_context = owner_.help_context_;
            return S_OK;
        }

      private:
        // Cannot dangle, since the reader is itself a member of the object it refers to.
        ErrorObject& owner_;
    };

    // Starts at 1: that reference belongs to whoever called CreateErrorInfo.
    std::atomic<ULONG> references_{1};
    Reader reader_{*this};
    GUID guid_ = IID_NULL;
    std::u16string source_;
    std::u16string description_;
    std::u16string help_file_;
    DWORD help_context_ = 0;
};

// The calling thread's current error object; released when the thread ends.
struct ThreadErrorSlot {
    // The slot owns one reference while this is not null.
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot() {
        if (info != nullptr) info->Release();
    }
};
thread_local ThreadErrorSlot error_slot;

}  // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = new (std::nothrow) ErrorObject();
    return *info == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* info) {
    // The new object is referenced before the old one is released, because both may be the same.
    // If the slot holds the last reference, the count goes 1, 2, 1; the other order would reach 0
    // and delete the object being set.
    if (info != nullptr) info->AddRef();
    IErrorInfo* previous = error_slot.info;
    // The slot is updated before the old object's Release runs, so it never points at a released
    // object.
    error_slot.info = info;
    if (previous != nullptr) previous->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = error_slot.info;  // the caller takes the reference
    // Emptying the slot is what moves the reference, so a second call without a new SetErrorInfo
    // returns S_FALSE and null.
    error_slot.info = nullptr;
    return *info == nullptr ? S_FALSE : S_OK;
}

}  // extern "C"

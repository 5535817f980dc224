// The walk For Each makes over a collection: an IEnumVARIANT over the
// collection's members in position order, each a VT_DISPATCH of the same
// member object Item gives.
//
// The enumerator holds a reference to its collection, so the collection
// lives as long as any walk over it. `Collection` offers
//   HRESULT MemberCount(LONG* count);
//   HRESULT MemberAt(LONG position, IDispatch** member);  // from 1, a new reference
// and IUnknown's AddRef and Release.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

template <class Collection>
class CollectionEnumerator final : public IEnumVARIANT {
  public:
    // A walk starting after `position` members.
    CollectionEnumerator(Collection& collection, ULONG position)
        : collection_(collection), position_(position) {
        collection_.AddRef();
    }
    ~CollectionEnumerator() { collection_.Release(); }
    CollectionEnumerator(const CollectionEnumerator&) = delete;
    CollectionEnumerator& operator=(const CollectionEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
            *object = static_cast<IEnumVARIANT*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // Fills items[0..count) with the next members: S_OK when all of them
    // were there, S_FALSE with the number fetched when fewer remained.
    // `fetched` may be NULL only when one item is asked for.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (fetched != nullptr) *fetched = 0;
        if (count == 0) return S_OK;
        if (items == nullptr) return E_POINTER;
        if (fetched == nullptr && count != 1) return E_INVALIDARG;
        for (ULONG i = 0; i < count; ++i) VariantInit(&items[i]);
        std::lock_guard lock(mutex_);
        LONG total = 0;
        if (HRESULT hr = collection_.MemberCount(&total); FAILED(hr)) return hr;
        ULONG got = 0;
        while (got < count && position_ + got < static_cast<ULONG>(total)) {
            IDispatch* member = nullptr;
            HRESULT hr = collection_.MemberAt(static_cast<LONG>(position_ + got + 1), &member);
            if (FAILED(hr)) {
                // Nothing is handed out and the walk stays where it was.
                for (ULONG i = 0; i < got; ++i) VariantClear(&items[i]);
                return hr;
            }
            V_VT(&items[got]) = VT_DISPATCH;
            V_DISPATCH(&items[got]) = member;
            ++got;
        }
        position_ += got;
        if (fetched != nullptr) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }

    // Passes over members: S_FALSE (at the end) when fewer remained.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        std::lock_guard lock(mutex_);
        LONG total = 0;
        if (HRESULT hr = collection_.MemberCount(&total); FAILED(hr)) return hr;
        const auto end = static_cast<ULONG>(total);
        const ULONG remaining = position_ < end ? end - position_ : 0;
        if (count > remaining) {
            position_ = end;
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Reset() override {
        std::lock_guard lock(mutex_);
        position_ = 0;
        return S_OK;
    }

    // A second walk over the same collection, at the same position.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
        if (copy == nullptr) return E_POINTER;
        std::lock_guard lock(mutex_);
        *copy = new (std::nothrow) CollectionEnumerator(collection_, position_);
        return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
    }

  private:
    Collection& collection_;
    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    ULONG position_;  // members passed
};

}  // namespace larkspan::automation

// How a failure of the object model reaches an automation client: the
// HRESULT an entry returns and the thread's error information.
#pragma once

#include <exception>
#include <new>
#include <string_view>

#include "larkspan/error.h"
#include "platform/oleaut/oleaut.h"

namespace larkspan::automation {

// 0x800A0000 + n for platform error n; the number itself (0xFFFFFF21 for
// -223) for the component's own negative numbers.
HRESULT HresultForError(int number);

// Sets the thread's error information (interface, source, description) and
// returns the HRESULT of the error.
HRESULT ReportError(const IID& iid, const Error& error);
HRESULT ReportFailure(const IID& iid, HRESULT hr, std::string_view source,
                      std::string_view description);

// Runs one entry's work: S_OK when it returns, the reported error when it
// throws. No exception crosses the automation boundary.
template <class Work>
HRESULT Guarded(const IID& iid, Work&& work) noexcept {
    try {
        work();
        return S_OK;
    } catch (const Error& error) {
        return ReportError(iid, error);
    } catch (const std::bad_alloc&) {
        return ReportFailure(iid, E_OUTOFMEMORY, kPlatformErrorSource, "Out of memory");
    } catch (const std::exception& unexpected) {
        return ReportFailure(iid, E_UNEXPECTED, kPlatformErrorSource, unexpected.what());
    } catch (...) {
        return ReportFailure(iid, E_UNEXPECTED, kPlatformErrorSource, "Unexpected failure");
    }
}

}  // namespace larkspan::automation

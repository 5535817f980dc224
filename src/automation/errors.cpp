/*
 * Packs an error number into an HRESULT and leaves source and description with the thread through
 * the OLE error object, which a client reads after the failing call.
 */
#include "automation/errors.h"

#include <string>

#include "platform/oleaut/text16.h"

namespace larkspan::automation {

HRESULT HresultForError(int number) {
    if (number < 0) return static_cast<HRESULT>(number);
    // The mask keeps the number out of the upper half: 13 gives 0x800A000D.
    return HresultOf(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}

HRESULT ReportFailure(const IID& iid, HRESULT hr, std::string_view source,
                      std::string_view description) {
    try {
        ICreateErrorInfo* create = nullptr;
        // If no record can be created, the caller still gets the original status.
        if (FAILED(CreateErrorInfo(&create))) return hr;
        platform::OleString source16 = platform::Utf8ToOle(source);
        platform::OleString description16 = platform::Utf8ToOle(description);
        create->SetGUID(iid);
        create->SetSource(source16.data());
        create->SetDescription(description16.data());
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            // SetErrorInfo holds its own reference, so both local ones are dropped.
            info->Release();
        }
        create->Release();
    } catch (...) {
        // Without memory for the record, the status alone reaches the caller.
    }
    return hr;
}

HRESULT ReportError(const IID& iid, const Error& error) {
    return ReportFailure(iid, HresultForError(error.number()), error.source(), error.description());
}

}  // namespace larkspan::automation

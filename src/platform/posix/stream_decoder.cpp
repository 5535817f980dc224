#include "platform/stream_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>

#include "larkspan/error.h"
#include "platform/text_decoding.h"

namespace larkspan::platform {

std::string IconvCodePageName(std::string_view name) {
    std::string candidate(name);
    bool digits_only =
        !candidate.empty() && candidate.find_first_not_of("0123456789") == std::string::npos;
    if (digits_only) candidate = "CP" + candidate;
    // Windows numbers UTF-8 as a code page; iconv knows it by name only.
    if (candidate.size() == 7 && (candidate[0] | 0x20) == 'c' && (candidate[1] | 0x20) == 'p' &&
        candidate.compare(2, 5, "65001") == 0)
        candidate = "UTF-8";
    iconv_t probe = iconv_open("UTF-8", candidate.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return "";
    iconv_close(probe);
    return candidate;
}

std::string DecodeAutoText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : DecodeWindows1252(bytes);
}

StreamDecoder::StreamDecoder(const std::string& name) {
    std::string iconv_name = IconvCodePageName(name);
    handle_ = iconv_name.empty() ? reinterpret_cast<void*>(-1)
                                 : reinterpret_cast<void*>(iconv_open("UTF-8", iconv_name.c_str()));
    if (handle_ == reinterpret_cast<void*>(-1)) throw PlatformError(kInvalidProcedureCall);
}

StreamDecoder::~StreamDecoder() {
    iconv_close(static_cast<iconv_t>(handle_));
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends what the converter still holds (a letter of 1255 or 1258 waits for
// a combining mark that may follow it) and returns it to its first state.
void Flush(iconv_t cd, std::string& out) {
    char chunk[256];
    for (;;) {
        char* o = chunk;
        std::size_t o_left = sizeof chunk;
        std::size_t rc = iconv(cd, nullptr, nullptr, &o, &o_left);
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) return;
    }
}

}  // namespace

void StreamDecoder::Decode(std::string_view input, bool last, std::string& out) {
    const std::size_t start = out.size();
    pending_.append(input);
    auto cd = static_cast<iconv_t>(handle_);
    char* in = pending_.data();
    std::size_t in_left = pending_.size();
    char chunk[4096];
    while (in_left > 0) {
        char* o = chunk;
        std::size_t o_left = sizeof chunk;
        std::size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !last) break;  // a character split across chunks
        // An undefined or incomplete byte: what came before it, then one
        // replacement character in its place.
        Flush(cd, out);
        out.append(kReplacement);
        ++in;
        --in_left;
    }
    if (last) Flush(cd, out);
    pending_.erase(0, pending_.size() - in_left);
    // Some converters pass through sequences that are no UTF-8 (a "UTF-8"
    // source past U+10FFFF): what leaves here always is.
    std::string_view produced = std::string_view(out).substr(start);
    if (!IsValidUtf8(produced)) {
        std::string clean = SanitizeUtf8(produced);
        out.replace(start, std::string::npos, clean);
    }
}

}  // namespace larkspan::platform

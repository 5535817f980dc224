#include "platform/text_reader.h"

#include <algorithm>
#include <cstring>

#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "platform/file_handle.h"
#include "platform/path_resolver.h"
#include "platform/stream_decoder.h"

namespace larkspan::platform {
namespace {

constexpr std::size_t kInitialBuffer = 64 * 1024;
constexpr std::size_t kRawChunk = 16 * 1024;

std::size_t CountLineEnds(std::string_view text, bool& pending_cr) {
    std::size_t count = 0;
    for (char c : text) {
        if (c == '\n') {
            if (!pending_cr) ++count;
            pending_cr = false;
        } else if (c == '\r') {
            ++count;
            pending_cr = true;
        } else {
            pending_cr = false;
        }
    }
    return count;
}

}  // namespace

TextReader::TextReader(std::string_view path)
    : file_(FileHandle::OpenForReading(path.empty() ? std::string() : ResolvePath(path))) {
    try {
        std::string code_page = CodePage();
        if (code_page != "auto") decoder_ = std::make_unique<StreamDecoder>(code_page);
        buffer_.resize(kInitialBuffer);
        // A UTF-8 byte order mark is skipped in every mode.
        while (end_ < 3 && !eof_) Fill();
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
    } catch (...) {
        Close();
        throw;
    }
}

TextReader::~TextReader() {
    Close();
}

void TextReader::Close() {
    file_.Close();
}

bool TextReader::Fill() {
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t wanted_free = decoder_ ? 4 * kRawChunk : 1;
    if (buffer_.size() - end_ < wanted_free)
        buffer_.resize(std::max(buffer_.size() * 2, end_ + wanted_free));
    for (;;) {
        char* target = decoder_ ? nullptr : buffer_.data() + end_;
        std::size_t room = decoder_ ? kRawChunk : buffer_.size() - end_;
        if (decoder_) raw_.resize(kRawChunk);
        std::size_t n = file_.Read(decoder_ ? raw_.data() : target, room);
        if (!decoder_) {
            if (n == 0) eof_ = true;
            end_ += n;
            return n > 0;
        }
        // Decoded mode: a byte order mark of the raw stream is skipped too.
        std::string decoded;
        std::string_view input(raw_.data(), n);
        if (line_number_ == 1 && end_ == 0 && begin_ == 0 && !bom_checked_) {
            bom_checked_ = true;
            if (input.size() >= 3 && input.substr(0, 3) == "\xEF\xBB\xBF") input.remove_prefix(3);
        }
        decoder_->Decode(input, n == 0, decoded);
        if (n == 0) eof_ = true;
        if (buffer_.size() - end_ < decoded.size()) buffer_.resize(end_ + decoded.size());
        std::memcpy(buffer_.data() + end_, decoded.data(), decoded.size());
        end_ += decoded.size();
        if (!decoded.empty() || eof_) return !decoded.empty();
    }
}

bool TextReader::AtEnd() {
    while (begin_ == end_) {
        if (eof_) return true;
        Fill();
    }
    return false;
}

std::string_view TextReader::ReadLine() {
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    std::size_t scanned = 0;  // bytes after begin_ known to hold no line end
    for (;;) {
        const char* data = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        std::size_t i = scanned;
        while (i < available && data[i] != '\n' && data[i] != '\r') ++i;
        if (i < available) {
            if (data[i] == '\r' && i + 1 == available && !eof_) {
                // A CR at the end of the buffer: fetch the next byte to see
                // whether an LF completes the line end.
                scanned = i;
                Fill();
                data = buffer_.data() + begin_;
                if (end_ - begin_ == i + 1 || data[i] != '\r') continue;
            }
            std::size_t line_begin = begin_;
            std::size_t line_end_length = 1;
            if (data[i] == '\r' && i + 1 < end_ - begin_ && data[i + 1] == '\n')
                line_end_length = 2;
            begin_ += i + line_end_length;
            ++line_number_;
            return std::string_view(buffer_.data() + line_begin, i);
        }
        if (eof_) {
            std::size_t line_begin = begin_;
            begin_ = end_;
            return std::string_view(buffer_.data() + line_begin, available);
        }
        scanned = available;
        Fill();
    }
}

std::string TextReader::ReadAll() {
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    std::string text;
    do {
        text.append(buffer_.data() + begin_, end_ - begin_);
        begin_ = end_;
    } while (Fill() || begin_ != end_);
    bool pending_cr = false;
    line_number_ += static_cast<std::int64_t>(CountLineEnds(text, pending_cr));
    return text;
}

void TextReader::SkipAll() {
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    bool pending_cr = false;
    do {
        line_number_ += static_cast<std::int64_t>(
            CountLineEnds(std::string_view(buffer_.data() + begin_, end_ - begin_), pending_cr));
        begin_ = end_;
    } while (Fill() || begin_ != end_);
}

std::string ReadWholeFile(std::string_view path) {
    TextReader reader(path);
    return reader.ReadAll();
}

}  // namespace larkspan::platform

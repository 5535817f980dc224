#include "platform/text_reader.h"

#include <algorithm>
#include <cstring>

#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "platform/line_scan.h"
#include "platform/path_resolver.h"
#include "platform/stream_decoder.h"
#include "platform/text_decoding.h"

namespace larkspan::platform {
namespace {

constexpr std::size_t kRawChunk = 16 * 1024;

// The length of the byte order mark a decoded stream starts with: the UTF-8
// mark in every code page, or a UTF-16 or UTF-32 mark that the code page
// itself reads as U+FEFF. (A decoder that detects the byte order, "UTF-16",
// drops its mark on its own and reads none of these as U+FEFF.)
std::size_t ByteOrderMarkLength(std::string_view start, const std::string& code_page) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (start.starts_with(kUtf8Mark)) return kUtf8Mark.size();
    static constexpr std::string_view kMarks[] = {
        {"\xFF\xFE\0\0", 4}, {"\0\0\xFE\xFF", 4}, {"\xFF\xFE", 2}, {"\xFE\xFF", 2}};
    for (std::string_view mark : kMarks) {
        if (!start.starts_with(mark)) continue;
        StreamDecoder probe(code_page);
        std::string decoded;
        probe.Decode(mark, true, decoded);
        if (decoded == kUtf8Mark) return mark.size();
    }
    return 0;
}

// The buffers of the readers a thread has finished with, for its next
// ones: a fresh block per file costs page faults on new memory and a trim
// of the heap's top when it is freed, on every file. Plain data, so that a
// reader destroyed while its thread ends still finds it valid; the owner
// below frees what is kept and keeps nothing after that.
struct SpareBuffers {
    static constexpr std::size_t kKept = 2;  // a reader or two open at once on a thread
    char* buffers[kKept];
    std::size_t count;
    bool gone;
};
thread_local SpareBuffers t_spares{};

struct SpareBuffersOwner {
    void Arm() {}
    ~SpareBuffersOwner() {
        for (std::size_t i = 0; i < t_spares.count; ++i) delete[] t_spares.buffers[i];
        t_spares.count = 0;
        t_spares.gone = true;
    }
};
thread_local SpareBuffersOwner t_spares_owner;

char* TakeBuffer(std::size_t capacity) {
    if (capacity == TextReader::kDefaultBufferSize && t_spares.count > 0)
        return t_spares.buffers[--t_spares.count];
    // Uninitialised: every byte used is read first.
    return new char[capacity];
}

void GiveBackBuffer(char* buffer, std::size_t capacity) {
    if (buffer == nullptr) return;
    if (capacity == TextReader::kDefaultBufferSize && !t_spares.gone &&
        t_spares.count < SpareBuffers::kKept) {
        t_spares_owner.Arm();  // frees the kept ones when the thread ends
        t_spares.buffers[t_spares.count++] = buffer;
        return;
    }
    delete[] buffer;
}

}  // namespace

TextReader::TextReader(std::string_view path, std::size_t buffer_size)
    : file_(OpenForReading(path)) {
    try {
        if (!CodePageIsAuto()) {
            code_page_ = CodePage();
            decoder_ = std::make_unique<StreamDecoder>(code_page_);
        }
        capacity_ = std::max(buffer_size, kSmallestBufferSize);
        buffer_.reset(TakeBuffer(capacity_));
        // A UTF-8 byte order mark is skipped in every mode, once: a decoded
        // stream drops it before decoding (Fill), a plain one here.
        if (!decoder_) {
            while (end_ < 3 && !eof_) Fill();
            if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
        }
    } catch (...) {
        Close();
        GiveBackBuffer(buffer_.release(), capacity_);
        throw;
    }
}

TextReader::~TextReader() {
    Close();
    GiveBackBuffer(buffer_.release(), capacity_);
}

void TextReader::Close() {
    file_.Close();
}

bool TextReader::Fill() {
    ForgetLineEndsAhead();  // the bytes move, or more come
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) return false;
    if (!decoder_) {
        std::size_t n = file_.Read(buffer_.get() + end_, capacity_ - end_);
        if (n == 0) eof_ = true;
        end_ += n;
        return n > 0;
    }
    // The decoding of one raw chunk waits in decoded_ and joins the buffer
    // as room allows, so the buffer never grows.
    while (decoded_taken_ == decoded_.size() && !raw_ended_) {
        raw_.resize(kRawChunk);
        std::size_t n = file_.Read(raw_.data(), raw_.size());
        std::string_view input(raw_.data(), n);
        if (!bom_checked_) {
            // The byte order mark of the raw stream, before decoding.
            bom_checked_ = true;
            input.remove_prefix(ByteOrderMarkLength(input, code_page_));
        }
        decoded_.clear();
        decoded_taken_ = 0;
        decoder_->Decode(input, n == 0, decoded_);
        if (n == 0) raw_ended_ = true;
    }
    const std::size_t n = std::min(capacity_ - end_, decoded_.size() - decoded_taken_);
    std::memcpy(buffer_.get() + end_, decoded_.data() + decoded_taken_, n);
    decoded_taken_ += n;
    end_ += n;
    if (raw_ended_ && decoded_taken_ == decoded_.size()) eof_ = true;
    return n > 0;
}

bool TextReader::AtEndSlow() {
    ForgetLineEndsAhead();
    for (;;) {
        if (begin_ == end_) {
            if (eof_) return true;
            Fill();
            continue;
        }
        if (pending_cr_) {
            // The LF of a CR LF whose CR ended the buffer.
            pending_cr_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        return false;
    }
}

// ReadPiece when the line end, or the byte after it, is not in the buffer:
// more is read, or the line is handed out in pieces.
LinePiece TextReader::ReadPieceAtBufferEnd() {
    ForgetLineEndsAhead();
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    std::size_t scanned = 0;  // bytes after begin_ known to hold no line end
    for (;;) {
        const std::size_t available = end_ - begin_;
        const std::size_t i =
            scanned + FindLineEnd(buffer_.get() + begin_ + scanned, available - scanned);
        if (i < available) {
            const std::size_t line_begin = begin_;
            std::size_t line_end_length = 1;
            if (buffer_[begin_ + i] == '\r') {
                if (i + 1 == available)
                    pending_cr_ = true;  // an LF may follow in the next read
                else if (buffer_[begin_ + i + 1] == '\n')
                    line_end_length = 2;
            }
            begin_ += i + line_end_length;
            ++line_number_;
            return LinePiece{std::string_view(buffer_.get() + line_begin, i), false};
        }
        if (eof_) {
            const std::size_t line_begin = begin_;
            begin_ = end_;
            return LinePiece{std::string_view(buffer_.get() + line_begin, available), false};
        }
        if (begin_ == 0 && end_ == capacity_) {
            // The buffer is full of one line: hand it out but its last byte,
            // so that the line's next piece is never empty.
            begin_ = end_ - 1;
            return LinePiece{std::string_view(buffer_.get(), begin_), true};
        }
        scanned = available;
        Fill();
    }
}

std::string_view TextReader::ReadLine() {
    LinePiece piece = ReadPiece();
    if (!piece.more) return piece.text;
    line_.assign(piece.text);
    do {
        piece = ReadPiece();
        line_.append(piece.text);
    } while (piece.more);
    return line_;
}

std::string TextReader::ReadAll() {
    ForgetLineEndsAhead();
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    std::string text;
    bool pending_cr = false;
    do {
        text.append(buffer_.get() + begin_, end_ - begin_);
        line_number_ += static_cast<std::int64_t>(
            CountLineEnds(buffer_.get() + begin_, end_ - begin_, pending_cr));
        begin_ = end_;
    } while (Fill() || begin_ != end_);
    return text;
}

void TextReader::SkipAll() {
    ForgetLineEndsAhead();
    if (AtEnd()) throw PlatformError(kInputPastEndOfFile);
    bool pending_cr = false;
    do {
        line_number_ += static_cast<std::int64_t>(
            CountLineEnds(buffer_.get() + begin_, end_ - begin_, pending_cr));
        begin_ = end_;
    } while (Fill() || begin_ != end_);
}

std::string ReadWholeFile(std::string_view path) {
    TextReader reader(path);
    return reader.ReadAll();
}

}  // namespace larkspan::platform

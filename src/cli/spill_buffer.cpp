/*
 * Collects bytes in memory, moves them to a temporary file once they pass kept_in_memory_, and
 * hands them back whole or by range. The file holds the first in_file_ bytes and memory_ those
 * that follow, so a byte at or past in_file_ is found in memory_ at its offset less in_file_.
 * WriteFile and ReadFile share one stream; reading_ records which of them used it last, since a
 * switch needs a flush or a seek. File errors end in SpillFailed.
 */
#include "cli/spill_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/file_at.h"

namespace larkspan::cli {
namespace {

[[noreturn]] void Fail(std::string_view what, int error_number) {
    std::string message = "cannot ";
    message += what;
    message += " the report's temporary file";
    if (error_number != 0) {
        message += ": ";
        message += std::strerror(error_number);
    }
    throw SpillFailed(message);
}

// Ranges closer than this are read together, up to kLongestRead at once.
constexpr std::size_t kNearby = std::size_t{4} << 10;
constexpr std::size_t kLongestRead = std::size_t{256} << 10;

}  // namespace

void SpillBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    size_ += bytes.size();
    if (memory_.size() + bytes.size() <= kept_in_memory_) {
        memory_.append(bytes);
        return;
    }
    // Past the bound: what memory holds goes to the file, and bytes with it
    // when they alone would fill memory again.
    if (memory_.size() + bytes.size() <= 2 * kept_in_memory_) {
        // With a bound of 100, 80 bytes held and 50 new, 20 fill memory, 100 go to the file and 30
        // stay. With 150 new, the 80 are written, then the 150 directly. memory_ never exceeds the
        // bound, so this subtraction cannot wrap.
        const std::size_t fill = std::min(bytes.size(), kept_in_memory_ - memory_.size());
        memory_.append(bytes.substr(0, fill));
        bytes.remove_prefix(fill);
    }
    WriteFile(memory_);
    memory_.clear();
    if (bytes.size() > kept_in_memory_) {
        WriteFile(bytes);
    } else {
        memory_.append(bytes);
    }
}

void SpillBuffer::WriteFile(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!file_) {
        // Cleared so that Fail adds a reason only if the call below set one.
        errno = 0;
        file_.reset(std::tmpfile());
        if (!file_) Fail("make", errno);
    }
    if (reading_) {  // back to the end before writing again
        if (std::fseek(file_.get(), 0, SEEK_END) != 0) Fail("write", errno);
        reading_ = false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        Fail("write", errno);
    in_file_ += bytes.size();
}

// Callers ask only for bytes below in_file_, so file_ is already open here.
void SpillBuffer::ReadFile(std::size_t offset, std::size_t length, char* to) {
    if (!reading_) {
        // Written bytes may still sit in the stream's buffer; one flush serves until the next
        // write resets reading_.
        if (std::fflush(file_.get()) != 0) Fail("write", errno);
        reading_ = true;
    }
    errno = 0;
    if (!platform::ReadFileAt(file_.get(), offset, to, length)) Fail("read", errno);
}

void SpillBuffer::ForEach(const std::function<void(std::string_view)>& piece) {
    if (in_file_ > 0) {
        // Reused for each piece from the file, so such a view is valid only during its call.
        std::string buffer(std::min(kPiece, in_file_), '\0');
        for (std::size_t at = 0; at < in_file_;) {
            const std::size_t length = std::min(kPiece, in_file_ - at);
            ReadFile(at, length, buffer.data());
            piece(std::string_view(buffer.data(), length));
            at += length;
        }
    }
    for (std::size_t at = 0; at < memory_.size(); at += kPiece)
        piece(std::string_view(memory_).substr(at, kPiece));
}

void SpillBuffer::Gather(std::span<const Range> ranges, std::string& out) {
    // Where each range goes in out.
    std::vector<std::size_t> place(ranges.size());
    // What out already holds is kept; the ranges follow it in the order given.
    std::size_t end = out.size();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        place[i] = end;
        end += ranges[i].length;
    }
    out.resize(end);
    // The ranges' parts in memory are copied; those in the file are read in
    // the order of their offsets, a stretch of nearby ones at once.
    auto file_end = [&](std::size_t i) {
        return std::min(ranges[i].offset + ranges[i].length, in_file_);
    };
    std::vector<std::size_t> in_file;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& range = ranges[i];
        // With in_file_ at 100, a range at 90 of length 30 takes 10 bytes from the file and 20
        // from the start of memory_ (90 + 10 - 100 = 0).
        const std::size_t from_file =
            range.offset < in_file_ ? std::min(range.length, in_file_ - range.offset) : 0;
        if (from_file < range.length)
            memory_.copy(out.data() + place[i] + from_file, range.length - from_file,
                         range.offset + from_file - in_file_);
        if (from_file > 0) in_file.push_back(i);
    }
    std::sort(in_file.begin(), in_file.end(),
              [&](std::size_t a, std::size_t b) { return ranges[a].offset < ranges[b].offset; });
    std::string stretch;
    for (std::size_t first = 0; first < in_file.size();) {
        const std::size_t begin = ranges[in_file[first]].offset;
        std::size_t stop = file_end(in_file[first]);
        std::size_t last = first + 1;
        // The limit applies only to joining: a first range longer than kLongestRead is still read
        // whole. Bytes 0 to 1000 and 3000 to 4000 are joined, as 3000 is within 1000 + 4096; the
        // gap is read and dropped.
        while (last < in_file.size() && ranges[in_file[last]].offset <= stop + kNearby &&
               std::max(stop, file_end(in_file[last])) - begin <= kLongestRead) {
            stop = std::max(stop, file_end(in_file[last]));
            ++last;
        }
        stretch.resize(stop - begin);
        ReadFile(begin, stop - begin, stretch.data());
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i = in_file[k];
            // Only indexes were sorted, so place[i] still puts each range where the caller's order
            // wants it.
            stretch.copy(out.data() + place[i], file_end(i) - ranges[i].offset,
                         ranges[i].offset - begin);
        }
        first = last;
    }
}

}  // namespace larkspan::cli

#include "cli/spill_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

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
    if (!file_) {
        const std::size_t room = kept_in_memory_ - std::min(kept_in_memory_, memory_.size());
        const std::size_t kept = std::min(room, bytes.size());
        memory_.append(bytes.substr(0, kept));
        size_ += kept;
        bytes.remove_prefix(kept);
        if (bytes.empty()) return;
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
    size_ += bytes.size();
}

void SpillBuffer::ReadFile(std::size_t offset, std::size_t length, char* to) {
    if (!reading_) {
        if (std::fflush(file_.get()) != 0) Fail("write", errno);
        reading_ = true;
    }
    errno = 0;
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(to, 1, length, file_.get()) != length)
        Fail("read", errno);
}

void SpillBuffer::ForEach(const std::function<void(std::string_view)>& piece) {
    for (std::size_t at = 0; at < memory_.size(); at += kPiece)
        piece(std::string_view(memory_).substr(at, kPiece));
    if (!file_) return;
    std::string buffer(std::min(kPiece, size_ - memory_.size()), '\0');
    for (std::size_t at = memory_.size(); at < size_;) {
        const std::size_t length = std::min(kPiece, size_ - at);
        ReadFile(at - memory_.size(), length, buffer.data());
        piece(std::string_view(buffer.data(), length));
        at += length;
    }
}

void SpillBuffer::Gather(std::span<const Range> ranges, std::string& out) {
    // Where each range goes in out.
    std::vector<std::size_t> place(ranges.size());
    std::size_t end = out.size();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        place[i] = end;
        end += ranges[i].length;
    }
    out.resize(end);
    // The ranges in memory are copied; those in the file are read in the
    // order of their offsets, a stretch of nearby ones at once.
    std::vector<std::size_t> in_file;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& range = ranges[i];
        const std::size_t in_memory = range.offset < memory_.size()
                                          ? std::min(range.length, memory_.size() - range.offset)
                                          : 0;
        if (in_memory > 0) memory_.copy(out.data() + place[i], in_memory, range.offset);
        if (in_memory < range.length) in_file.push_back(i);
    }
    std::sort(in_file.begin(), in_file.end(),
              [&](std::size_t a, std::size_t b) { return ranges[a].offset < ranges[b].offset; });
    // The part of range i that lies in the file, as an offset in the file.
    auto file_start = [&](std::size_t i) {
        return std::max(ranges[i].offset, memory_.size()) - memory_.size();
    };
    auto file_end = [&](std::size_t i) {
        return ranges[i].offset + ranges[i].length - memory_.size();
    };
    std::string stretch;
    for (std::size_t first = 0; first < in_file.size();) {
        const std::size_t begin = file_start(in_file[first]);
        std::size_t stop = file_end(in_file[first]);
        std::size_t last = first + 1;
        while (last < in_file.size() && file_start(in_file[last]) <= stop + kNearby &&
               std::max(stop, file_end(in_file[last])) - begin <= kLongestRead) {
            stop = std::max(stop, file_end(in_file[last]));
            ++last;
        }
        stretch.resize(stop - begin);
        ReadFile(begin, stop - begin, stretch.data());
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i = in_file[k];
            const std::size_t skipped = ranges[i].length - (file_end(i) - file_start(i));
            stretch.copy(out.data() + place[i] + skipped, file_end(i) - file_start(i),
                         file_start(i) - begin);
        }
        first = last;
    }
}

}  // namespace larkspan::cli

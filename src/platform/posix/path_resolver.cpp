#include "platform/path_resolver.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "platform/stream_decoder.h"
#include "platform/text_decoding.h"

namespace larkspan::platform {
namespace {

// The type bits of the entry at path (a link itself, not what it names).
std::optional<mode_t> EntryType(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_mode & S_IFMT;
}

bool Exists(const std::string& path) {
    return EntryType(path).has_value();
}

// --- Folder listings -------------------------------------------------------

// Orders texts as the resolver compares names: by their ASCII-folded bytes.
int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldAsciiCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldAsciiCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A folder's names, for each ASCII-folded form the first name in byte order
// of it, in one text ordered by folded form: a few bytes a name.
class Listing {
  public:
    explicit Listing(std::vector<std::string> names) {
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int folded = CompareFolded(a, b);
            return folded != 0 ? folded < 0 : a < b;
        });
        for (const std::string& name : names) {
            if (!starts_.empty() && CompareFolded(Name(starts_.size() - 1), name) == 0) continue;
            starts_.push_back(static_cast<std::uint32_t>(text_.size()));
            text_ += name;
        }
        text_.shrink_to_fit();
        starts_.shrink_to_fit();
    }

    std::size_t size() const { return starts_.size(); }

    // The name that equals name without regard to ASCII letter case.
    std::optional<std::string> Find(std::string_view name) const {
        std::size_t low = 0;
        std::size_t high = starts_.size();
        while (low < high) {  // the first at or after name
            const std::size_t middle = low + (high - low) / 2;
            if (CompareFolded(Name(middle), name) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == starts_.size() || CompareFolded(Name(low), name) != 0) return std::nullopt;
        return std::string(Name(low));
    }

  private:
    std::string_view Name(std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }

    std::string text_;
    std::vector<std::uint32_t> starts_;  // of each name in text_
};

std::atomic<std::uint64_t> g_listings_read{0};

std::optional<Listing> ReadListing(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    ++g_listings_read;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return Listing(std::move(names));
}

// The listings kept while a FolderListingCache lives.
class ListingStore {
  public:
    // At most this many folders are kept, however few names they hold.
    static constexpr std::size_t kMaxFolders = 256;

    explicit ListingStore(std::size_t max_names) : max_names_(max_names) {}

    // The first entry of folder in byte order equal to name without regard
    // to ASCII letter case.
    std::optional<std::string> Find(const std::string& folder, std::string_view name) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = folders_.find(folder); it != folders_.end()) return it->second.Find(name);
        }
        std::optional<Listing> listing = ReadListing(folder);  // outside the lock
        const std::optional<std::string> found = listing ? listing->Find(name) : std::nullopt;
        const std::size_t size = listing ? listing->size() : 0;
        if (size > max_names_) return found;  // too large to keep: read afresh next time
        std::lock_guard lock(mutex_);
        if (folders_.count(folder) != 0) return found;  // another thread kept it meanwhile
        while ((names_ + size > max_names_ || folders_.size() >= kMaxFolders) && !order_.empty()) {
            auto oldest = folders_.find(order_.front());
            names_ -= oldest->second.size();
            folders_.erase(oldest);
            order_.pop_front();
        }
        names_ += size;
        folders_.emplace(folder, listing ? std::move(*listing) : Listing({}));
        order_.push_back(folder);
        return found;
    }

  private:
    std::mutex mutex_;
    std::size_t max_names_;
    std::size_t names_ = 0;
    std::unordered_map<std::string, Listing> folders_;
    std::deque<std::string> order_;  // oldest first
};

std::mutex g_store_mutex;
std::shared_ptr<ListingStore> g_store;
std::uint64_t g_stores = 0;                // under the mutex
std::atomic<std::uint64_t> g_store_id{0};  // g_store's number, 0 without one

std::shared_ptr<ListingStore> CurrentStore() {
    std::lock_guard lock(g_store_mutex);
    return g_store;
}

std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
    if (std::shared_ptr<ListingStore> store = CurrentStore()) return store->Find(folder, name);
    std::optional<Listing> listing = ReadListing(folder);
    return listing ? listing->Find(name) : std::nullopt;
}

// --- Names in the code page's bytes -----------------------------------------

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 text as Windows-1252 bytes; nothing when a character has no byte.
std::optional<std::string> EncodeWindows1252(std::string_view utf8) {
    // The UTF-8 of each byte, from the one decoding table.
    static const std::array<std::string, 256> kByteTexts = [] {
        std::array<std::string, 256> texts;
        for (int b = 0; b < 256; ++b) texts[b] = DecodeWindows1252(std::string(1, char(b)));
        return texts;
    }();
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) return std::nullopt;
        const std::string_view character = utf8.substr(i, length);
        auto byte = std::find(kByteTexts.begin(), kByteTexts.end(), character);
        if (byte == kByteTexts.end()) return std::nullopt;
        bytes.push_back(static_cast<char>(byte - kByteTexts.begin()));
        i += length;
    }
    return bytes;
}

// UTF-8 text in the bytes of an explicit code page; nothing when a character
// has none.
std::optional<std::string> EncodeInCodePage(const std::string& code_page, std::string_view utf8) {
    const std::string name = IconvCodePageName(code_page);
    if (name.empty()) return std::nullopt;
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string input(utf8);
    std::string output(input.size() * 4 + 16, '\0');
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output.data();
    std::size_t out_left = output.size();
    const bool converted = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) &&
                           iconv(cd, nullptr, nullptr, &out, &out_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!converted || in_left != 0) return std::nullopt;
    output.resize(output.size() - out_left);
    return output;
}

// The bytes a name read from a file had before it was decoded, when they
// differ from its text.
std::optional<std::string> CodePageBytes(std::string_view name) {
    if (IsAscii(name)) return std::nullopt;
    const std::string code_page = CodePage();
    std::optional<std::string> bytes =
        code_page == "auto" ? EncodeWindows1252(name) : EncodeInCodePage(code_page, name);
    if (bytes && *bytes == name) return std::nullopt;
    return bytes;
}

// --- Files a walk found ------------------------------------------------------

struct FoundFile {
    std::string shown_path;
    std::string shown_folder;  // the folder its members are named in
    std::string disk_path;
    std::string disk_folder;  // disk_path up to its last "/"
};

thread_local std::optional<FoundFile> t_found;
thread_local std::uint64_t t_found_changes = 0;  // each FoundFileScope made or ended

// The last path a thread looked up in other letter case while a
// FolderListingCache lives: the open that follows the report's lookup of a
// member finds it again without another look.
struct LastLookup {
    std::uint64_t store = 0;  // g_store_id then
    std::uint64_t found = 0;  // t_found_changes then
    std::string path;         // as asked
    std::string resolved;
};
thread_local LastLookup t_last_lookup;

// The last file this thread opened for reading, when the path it was
// opened by named the file itself (no link): the path as asked and the
// path opened; forgotten at the next lookup. A scan that reads a member and
// then looks it up (for its real path) needs no second look at it.
struct OpenedFile {
    std::string asked;
    std::string opened;       // empty: none
    std::uint64_t found = 0;  // t_found_changes then
};
thread_local OpenedFile t_opened;

// A path split into a part taken as it is (a found file's folder) and the
// rest, where "\" separates as "/" does.
struct SplitPath {
    std::string literal;
    std::string rest;
};

SplitPath Split(std::string_view path) {
    SplitPath split;
    if (t_found && !t_found->shown_folder.empty() &&
        path.substr(0, t_found->shown_folder.size()) == t_found->shown_folder) {
        split.literal = t_found->disk_folder;
        path.remove_prefix(t_found->shown_folder.size());
    }
    split.rest = std::string(path);
    std::replace(split.rest.begin(), split.rest.end(), '\\', '/');
    return split;
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// The entry of folder that stands for part: itself, its letter-case match,
// or either of those for the bytes the code page gives it.
std::optional<std::string> MatchInFolder(const std::string& folder, std::string_view part) {
    if (auto match = FindIgnoringCase(folder, part)) return match;
    const std::optional<std::string> bytes = CodePageBytes(part);
    if (!bytes) return std::nullopt;
    if (Exists(Join(folder, *bytes))) return bytes;
    return FindIgnoringCase(folder, *bytes);
}

}  // namespace

FolderListingCache::FolderListingCache(std::size_t max_names) {
    std::lock_guard lock(g_store_mutex);
    g_store = std::make_shared<ListingStore>(max_names);
    g_store_id.store(++g_stores, std::memory_order_release);
}

FolderListingCache::~FolderListingCache() {
    std::lock_guard lock(g_store_mutex);
    g_store.reset();
    g_store_id.store(0, std::memory_order_release);
}

std::uint64_t FolderListingsRead() {
    return g_listings_read.load();
}

FoundFileScope::FoundFileScope(std::string shown_path, std::string shown_folder,
                               std::string disk_path) {
    if (disk_path.empty()) return;
    const std::size_t slash = disk_path.find_last_of('/');
    std::string disk_folder = slash == std::string::npos ? "" : disk_path.substr(0, slash + 1);
    t_found = FoundFile{std::move(shown_path), std::move(shown_folder), std::move(disk_path),
                        std::move(disk_folder)};
    ++t_found_changes;
    active_ = true;
}

FoundFileScope::~FoundFileScope() {
    if (!active_) return;
    t_found.reset();
    ++t_found_changes;
}

namespace {

// ResolvePath of a path that does not exist as written: component by
// component, each in its letter case on disk.
std::string ResolveLetterCase(const SplitPath& split, const std::string& written) {
    std::vector<std::string_view> parts;
    std::string_view rest(split.rest);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string current =
        !split.literal.empty() ? split.literal : (split.rest.front() == '/' ? "/" : "");
    for (std::string_view part : parts) {
        std::string exact = Join(current, part);
        if (part == "." || part == ".." || Exists(exact)) {
            current = std::move(exact);
            continue;
        }
        auto match = MatchInFolder(current, part);
        if (!match) return written;  // nothing matches: the open reports it
        current = Join(current, *match);
    }
    if (written.back() == '/' && current.back() != '/') current.push_back('/');
    return current;
}

}  // namespace

namespace {

// ResolvePath; written_missing: the path as written was just found missing
// (its open failed), so it is not looked at again.
std::string Resolve(std::string_view path, Seen* seen, bool written_missing) {
    if (seen != nullptr) *seen = Seen::kNothing;
    // What the last open saw answers this lookup only.
    struct ForgetOpened {
        ~ForgetOpened() { t_opened.opened.clear(); }
    } forget_opened;
    if (t_found && path == t_found->shown_path) return t_found->disk_path;
    if (seen != nullptr && !t_opened.opened.empty() && t_opened.found == t_found_changes &&
        path == t_opened.asked) {
        *seen = Seen::kPlainEntry;
        return std::move(t_opened.opened);
    }
    const std::uint64_t store = g_store_id.load(std::memory_order_acquire);
    LastLookup& last = t_last_lookup;
    if (store != 0 && last.store == store && last.found == t_found_changes && last.path == path)
        return last.resolved;
    const SplitPath split = Split(path);
    const std::string written = split.literal + split.rest;
    if (written.empty()) return written;
    if (!written_missing) {
        if (const std::optional<mode_t> type = EntryType(written)) {
            if (seen != nullptr && *type != S_IFLNK) *seen = Seen::kPlainEntry;
            return written;
        }
    }
    std::string resolved = ResolveLetterCase(split, written);
    if (store != 0) last = {store, t_found_changes, std::string(path), resolved};
    return resolved;
}

}  // namespace

std::string ResolvePath(std::string_view path, Seen* seen) {
    return Resolve(path, seen, false);
}

FileHandle OpenForReading(std::string_view path) {
    std::string written = t_found && path == t_found->shown_path ? t_found->disk_path : [&] {
        const SplitPath split = Split(path);
        return split.literal + split.rest;
    }();
    t_opened.opened.clear();
    const auto opened = [path](FileHandle file, std::string opened_by) {
        if (file.ReachedPlainEntry()) {
            t_opened.asked.assign(path);
            t_opened.opened = std::move(opened_by);
            t_opened.found = t_found_changes;
        }
        return file;
    };
    try {
        FileHandle file = FileHandle::OpenForReading(written);
        return opened(std::move(file), std::move(written));
    } catch (const Error& e) {
        // Only a name that does not exist as written may match in other case.
        if (e.number() != kFileNotFound) throw;
        std::string resolved = Resolve(path, nullptr, true);
        if (resolved == written) throw;
        FileHandle file = FileHandle::OpenForReading(resolved);
        return opened(std::move(file), std::move(resolved));
    }
}

bool IsRegularFile(std::string_view path) {
    std::string resolved = ResolvePath(path);
    struct stat info {};
    if (resolved.empty() || resolved.find('\0') != std::string::npos ||
        ::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Linux has no hidden attribute; a name starting with "." is hidden.
    std::size_t slash = resolved.find_last_of('/');
    std::string_view name = slash == std::string::npos
                                ? std::string_view(resolved)
                                : std::string_view(resolved).substr(slash + 1);
    return !name.empty() && name.front() != '.';
}

}  // namespace larkspan::platform

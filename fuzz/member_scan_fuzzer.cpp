// Every member scan on arbitrary bytes, for all four member kinds: the
// fused scan (ScanMember, one read) must give exactly what each separate
// routine gives on the same file, values and error numbers, and (with the
// bytes as the text) what the fused rules give on the same text in memory.
//
// The input is the member file; its last byte picks the code page and,
// sometimes, a filler line in front that puts the input's first bytes at
// the end of the reader's first read, where a CR LF (or a character of a
// double-byte code page) is split across two reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/member_scan.h"
#include "analysis/memory_lines.h"
#include "analysis/routines.h"
#include "fuzz_support.h"
#include "larkspan/code_page.h"
#include "larkspan/metrics.h"
#include "platform/text_decoding.h"

namespace {

namespace analysis = larkspan::analysis;
using larkspan::MemberKind;
using larkspan::MemberMetrics;
using larkspan::Outcome;
using larkspan::StringArray;
using larkspan::fuzz::CheckWellFormed;

constexpr MemberKind kKinds[] = {MemberKind::kForm, MemberKind::kClass, MemberKind::kModule,
                                 MemberKind::kUserControl};

const char* KindName(MemberKind kind) {
    switch (kind) {
        case MemberKind::kForm:
            return "form";
        case MemberKind::kClass:
            return "class";
        case MemberKind::kModule:
            return "module";
        case MemberKind::kUserControl:
            return "user control";
    }
    return "?";
}

// The errors a member file that opens may give: an unclosed name quote (5),
// a 16-bit count past 32767 (6), the end inside the header (62).
bool IsContentError(int number) {
    return number == larkspan::kInvalidProcedureCall || number == larkspan::kOverflow ||
           number == larkspan::kInputPastEndOfFile;
}

std::string Describe(const Outcome<std::int32_t>& outcome) {
    if (auto* value = std::get_if<std::int32_t>(&outcome)) return std::to_string(*value);
    return "error " + std::to_string(std::get<larkspan::Error>(outcome).number());
}
std::string Describe(const Outcome<std::string>& outcome) {
    if (auto* value = std::get_if<std::string>(&outcome)) return "\"" + *value + "\"";
    return "error " + std::to_string(std::get<larkspan::Error>(outcome).number());
}
std::string Describe(const Outcome<StringArray>& outcome) {
    if (auto* value = std::get_if<StringArray>(&outcome))
        return std::to_string(value->UpperBound()) + " items";
    return "error " + std::to_string(std::get<larkspan::Error>(outcome).number());
}
template <class Entry>
std::string Describe(const Outcome<std::vector<Entry>>& outcome) {
    if (auto* value = std::get_if<std::vector<Entry>>(&outcome))
        return std::to_string(value->size()) + " entries";
    return "error " + std::to_string(std::get<larkspan::Error>(outcome).number());
}

template <class T>
bool SameOutcome(const Outcome<T>& a, const Outcome<T>& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 0) return std::get<0>(a) == std::get<0>(b);
    const auto& x = std::get<1>(a);
    const auto& y = std::get<1>(b);
    return x.number() == y.number() && x.source() == y.source() &&
           x.description() == y.description();
}

template <class T>
void CheckOutcome(const Outcome<T>& outcome, const std::string& what) {
    if (auto* error = std::get_if<larkspan::Error>(&outcome)) {
        CheckWellFormed(*error);
        FUZZ_CHECK(IsContentError(error->number()),
                   what + ": error " + std::to_string(error->number()) + " from a readable file");
    }
}

template <class T>
void Expect(const Outcome<T>& fused, const Outcome<T>& separate, const std::string& what) {
    CheckOutcome(separate, what);
    FUZZ_CHECK(SameOutcome(fused, separate),
               what + ": fused " + Describe(fused) + ", separate " + Describe(separate));
}

// Every metric of two scans of one member, row by row of the metric table.
void ExpectSame(const MemberMetrics& fused, const MemberMetrics& other, const std::string& what) {
    analysis::ForEachMetricIndex([&](auto index) {
        const auto* a = analysis::FieldOf<index>(fused);
        const auto* b = analysis::FieldOf<index>(other);
        const std::string metric = what + " " + std::string(analysis::kMetric<index>.key);
        FUZZ_CHECK((a != nullptr) == analysis::kMetric<index>.Has(fused.kind),
                   metric + ": present for the wrong kinds");
        FUZZ_CHECK((a != nullptr) == (b != nullptr), metric + ": present in one scan only");
        if (a != nullptr && b != nullptr) Expect(*a, *b, metric);
    });
}

// The fused scan against each separate routine.
void CompareWithSeparate(MemberKind kind, const std::string& path, const MemberMetrics& fused) {
    FUZZ_CHECK(fused.kind == kind, std::string(KindName(kind)) + ": kind");
    ExpectSame(fused, analysis::ScanSeparately(kind, path), KindName(kind));
}

// The fused scan of the file against the fused rules over the same bytes in
// memory: the reader splits lines exactly as the in-memory source does.
void CompareWithMemory(MemberKind kind, std::string_view bytes, const MemberMetrics& on_file) {
    analysis::MemoryLines lines(bytes);
    ExpectSame(on_file, analysis::ScanLines(kind, lines),
               std::string(KindName(kind)) + " in memory");
}

// What must hold between the metrics of one scan.
void CheckConsistent(MemberKind kind, const MemberMetrics& m, std::size_t physical_lines) {
    const std::string k = KindName(kind);
    auto value = [](const Outcome<std::int32_t>& o) { return std::get_if<std::int32_t>(&o); };
    auto bounded = [&](const Outcome<std::int32_t>& o, const char* what, std::int32_t low) {
        if (auto* v = value(o))
            FUZZ_CHECK(*v >= low && static_cast<std::int64_t>(*v) <=
                                        static_cast<std::int64_t>(physical_lines),
                       k + " " + what + " " + std::to_string(*v) + " outside " +
                           std::to_string(low) + ".." + std::to_string(physical_lines));
    };
    // The three line metrics share the header skip: all succeed or all fail alike.
    const auto* total = value(m.total_lines);
    const auto* comments = value(m.comment_lines);
    const auto* blanks = value(m.blank_lines);
    FUZZ_CHECK((total != nullptr) == (comments != nullptr) &&
                   (total != nullptr) == (blanks != nullptr) &&
                   (total != nullptr) == (value(m.variables) != nullptr),
               k + ": line metrics disagree on the header");
    if (total) {
        FUZZ_CHECK(*comments + *blanks <= *total, k + ": comments + blanks > total");
        FUZZ_CHECK(*total >= 1, k + ": code reached but no line counted");
    }
    bounded(m.total_lines, "total lines", 0);
    bounded(m.comment_lines, "comment lines", 0);
    bounded(m.blank_lines, "blank lines", 0);
    if (auto* v = value(m.variables)) FUZZ_CHECK(*v >= 0, k + ": variables < 0");
    bounded(m.public_procedures, "public procedures", 0);
    bounded(m.private_procedures, "private procedures", 0);
    bounded(m.enums, "enums", 0);
    bounded(m.declared_subs, "declared subs", 0);
    bounded(m.declared_functions, "declared functions", 0);
    if (m.property_gets) bounded(*m.property_gets, "property gets", 0);
    if (m.property_lets) bounded(*m.property_lets, "property lets", 0);
    if (m.types) bounded(*m.types, "types", 0);
    if (m.events) bounded(*m.events, "events", 0);
    if (m.controls) bounded(*m.controls, "controls", -1);
    if (m.menus) bounded(*m.menus, "menus", 0);
    if (auto* name = std::get_if<std::string>(&m.declared_name))
        FUZZ_CHECK(larkspan::platform::IsValidUtf8(*name) &&
                       name->find_first_of("\r\n") == std::string::npos,
                   k + ": declared name is no clean text");
    if (m.components)
        if (auto* items = std::get_if<StringArray>(&*m.components)) {
            FUZZ_CHECK(static_cast<std::size_t>(items->UpperBound()) <= physical_lines,
                       k + ": more components than lines");
            for (const auto& item : items->Items())
                FUZZ_CHECK(larkspan::platform::IsValidUtf8(item), k + ": component is no UTF-8");
        }
}

// A comment line of exactly `length` bytes (its CR LF included).
std::string FillerLine(std::size_t length) {
    return "'" + std::string(length - 3, 'x') + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static larkspan::fuzz::MemoryFile member_file;

    const std::uint8_t selector = size > 0 ? data[size - 1] : 0;
    std::string bytes(reinterpret_cast<const char*>(data), size > 0 ? size - 1 : 0);
    const char* code_page = larkspan::fuzz::CodePageFor(selector);
    const bool raw_bytes = std::string_view(code_page) == "auto";
    // Now and then the input begins 1 to 4 bytes before the end of the
    // reader's first read: 64 KiB for bytes, 16 KiB of raw bytes when a
    // code page decodes them (a character may be split there).
    const std::size_t boundary_offset = (selector >> 3) >= 28 ? (selector >> 3) - 27 : 0;
    const std::size_t first_read = raw_bytes ? 65536 : 16384;
    if (boundary_offset > 0) bytes = FillerLine(first_read - boundary_offset) + bytes;

    larkspan::fuzz::DescriptorGuard descriptors;
    larkspan::SetCodePage(code_page);
    member_file.Assign(bytes);
    const std::size_t physical_lines = larkspan::fuzz::SplitLines(bytes).size();

    for (MemberKind kind : kKinds) {
        const MemberMetrics fused = larkspan::ScanMember(kind, member_file.path());
        CompareWithSeparate(kind, member_file.path(), fused);
        if (raw_bytes) {
            CompareWithMemory(kind, bytes, fused);
            CheckConsistent(kind, fused, physical_lines);
        }
    }
    larkspan::SetCodePage("auto");
    return 0;
}

/*
 * Corrects a compiled type library in memory so that its function-table offsets, table sizes and
 * locales agree with the automation table. FixTypeLibrary takes the pointer size and segment
 * positions from the header, then walks the type infos and passes each dual interface to
 * CollectInterfacePatches. That function only compares and queues Patch entries; the queue is
 * applied once every interface has matched. All reads and writes go through Bytes, which checks
 * each range first.
 */
#include "automation/win32/type_library_fixup.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace larkspan::automation {
namespace {

// Offsets in the MSFT layout.
constexpr std::size_t kMagic = 0x00;             // "MSFT"
constexpr std::size_t kHeaderLcid = 0x0C;        // the header's own locale
constexpr std::size_t kRegistrationLcid = 0x10;  // the locale it is registered under
constexpr std::size_t kVarFlags = 0x14;          // low nibble: SYSKIND; 0x100: help DLL
constexpr std::size_t kTypeInfoCount = 0x20;
constexpr std::size_t kHeaderSize = 0x54;
constexpr std::size_t kSegmentEntrySize = 16;  // offset, length, two reserved
constexpr std::size_t kTypeInfoSegment = 0;
constexpr std::size_t kGuidSegment = 5;
constexpr std::size_t kTypeInfoSize = 0x64;
constexpr std::size_t kTypeKind = 0x00;      // low nibble: TYPEKIND
constexpr std::size_t kMemberOffset = 0x04;  // the member records
constexpr std::size_t kElementCount = 0x18;  // low word: functions
constexpr std::size_t kGuidPosition = 0x2C;
constexpr std::size_t kTypeFlags = 0x30;
constexpr std::size_t kTableSize = 0x4E;          // 16-bit: function table bytes
constexpr std::size_t kRecordTableOffset = 0x0C;  // 16-bit, in a function record

constexpr std::uint32_t kMsftMagic = 0x5446534D;
constexpr std::uint32_t kSysWin32 = 1;
constexpr std::uint32_t kSysWin64 = 3;
constexpr std::uint32_t kTkindDispatch = 4;
constexpr std::uint32_t kTypeFlagDual = 0x40;

// Little-endian access to the caller's vector, independent of the byte order and alignment rules
// of the machine that runs it.
class Bytes {
  public:
    explicit Bytes(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    std::uint32_t U32(std::size_t at) const {
        Check(at, 4);
        std::uint32_t v = 0;
        // Goes from the highest address down, so the bytes 4D 53 46 54 give 0x5446534D.
        for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[at + static_cast<std::size_t>(i)];
        return v;
    }
    std::uint16_t U16(std::size_t at) const {
        Check(at, 2);
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    void SetU32(std::size_t at, std::uint32_t v) {
        Check(at, 4);
        for (int i = 0; i < 4; ++i)
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void SetU16(std::size_t at, std::uint16_t v) {
        Check(at, 2);
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    // The first three fields are stored as little-endian numbers, the last eight bytes as they
    // stand.
    GUID Guid(std::size_t at) const {
        Check(at, 16);
        GUID guid{};
        guid.Data1 = U32(at);
        guid.Data2 = U16(at + 4);
        guid.Data3 = U16(at + 6);
        std::memcpy(guid.Data4, &bytes_[at + 8], 8);
        return guid;
    }

  private:
    // Subtracts instead of computing at + size, which could wrap for a huge offset read from the
    // data; the first test keeps the subtraction from going below zero. With 10 bytes, a 4-byte
    // read at 8 leaves 2 and throws.
    void Check(std::size_t at, std::size_t size) const {
        if (at > bytes_.size() || bytes_.size() - at < size)
            throw std::runtime_error("type library too short at offset " + std::to_string(at));
    }
    std::vector<std::uint8_t>& bytes_;
};

// The result points into the library's table; nullptr means no class has this interface.
const Interface* FindInterface(const TypeLibrary& library, const GUID& iid) {
    for (const CoClass& cls : library.classes)
        if (cls.iface.iid == iid) return &cls.iface;
    return nullptr;
}

// The change to make, found before anything is written.
struct Patch {
    std::size_t at;
    std::uint16_t value;
};

// Pairs function records with described members by position, not by name, so both must be in the
// same order.
void CollectInterfacePatches(const Bytes& b, std::size_t type_info, const Interface& iface,
                             std::size_t pointer_size, std::vector<Patch>& patches) {
    std::size_t members = b.U32(type_info + kMemberOffset);
    std::size_t functions = b.U32(type_info + kElementCount) & 0xFFFF;
    std::size_t record = members + 4;  // after the records' total length
    std::size_t described = 0;
    for (const Member& member : iface.members) {
        if (!IsDescribed(member)) continue;
        // Tested before the record is read, so the walk never runs past the last function record.
        if (described == functions)
            throw std::runtime_error(std::string(iface.name) + " has fewer functions than members");
        std::uint16_t old_offset = b.U16(record + kRecordTableOffset);
        // widl numbers the described entries one after the other.
        std::size_t written = (kDispatchEntries + described) * pointer_size;
        // Bit 0 is not part of the offset: it is masked here and carried over below. A library
        // already fixed fails this test wherever an offset was moved.
        if ((old_offset & ~1u) != written)
            throw std::runtime_error(std::string(iface.name) + "." + std::string(member.name) +
                                     ": unexpected function-table offset");
        // With 8-byte pointers and a get, an undescribed put and a put-by-reference at slots 7, 8
        // and 9, widl wrote 64 for the last one; its own offset is 72.
        std::size_t own = TableSlot(iface, member) * pointer_size;
        patches.push_back(
            {record + kRecordTableOffset, static_cast<std::uint16_t>(own | (old_offset & 1u))});
        // Records vary in length; the low word of the first value is the length of this one.
        record += b.U32(record) & 0xFFFF;
        ++described;
    }
    if (described != functions)
        throw std::runtime_error(std::string(iface.name) + " has more functions than members");
    patches.push_back(
        {type_info + kTableSize, static_cast<std::uint16_t>(TableSize(iface) * pointer_size)});
}

}  // namespace

void FixTypeLibrary(std::vector<std::uint8_t>& bytes, const TypeLibrary& library) {
    Bytes b(bytes);
    if (b.U32(kMagic) != kMsftMagic) throw std::runtime_error("not an MSFT type library");
    const std::uint32_t var_flags = b.U32(kVarFlags);
    const std::uint32_t sys_kind = var_flags & 0xF;
    if (sys_kind != kSysWin32 && sys_kind != kSysWin64)
        throw std::runtime_error("type library for an unknown platform");
    // Taken from the library's target, not from the build machine, whose pointers may differ in
    // size.
    const std::size_t pointer_size = sys_kind == kSysWin64 ? 8 : 4;
    const std::size_t type_infos = b.U32(kTypeInfoCount);
    // The segment directory follows the header, an optional help DLL field and one 4-byte value
    // per type info: 18 type infos without a help DLL give 84 + 72 = 156.
    const std::size_t segments = kHeaderSize + ((var_flags & 0x100) ? 4 : 0) + 4 * type_infos;
    const std::size_t type_info_segment = b.U32(segments + kTypeInfoSegment * kSegmentEntrySize);
    const std::size_t guid_segment = b.U32(segments + kGuidSegment * kSegmentEntrySize);

    std::vector<Patch> patches;
    std::size_t interfaces = 0;
    for (std::size_t i = 0; i < type_infos; ++i) {
        std::size_t type_info = type_info_segment + i * kTypeInfoSize;
        // Other type infos, such as the coclasses, have no function table to correct.
        if ((b.U32(type_info + kTypeKind) & 0xF) != kTkindDispatch ||
            (b.U32(type_info + kTypeFlags) & kTypeFlagDual) == 0)
            continue;
        GUID iid = b.Guid(guid_segment + b.U32(type_info + kGuidPosition));
        const Interface* iface = FindInterface(library, iid);
        if (iface == nullptr) throw std::runtime_error("a dual interface not in the table");
        CollectInterfacePatches(b, type_info, *iface, pointer_size, patches);
        ++interfaces;
    }
    // Unknown interfaces have already thrown, so a lower count means that a class's interface is
    // absent.
    if (interfaces != library.classes.size())
        throw std::runtime_error("the library does not hold every interface of the table");

    for (const Patch& patch : patches) b.SetU16(patch.at, patch.value);
    b.SetU32(kHeaderLcid, library.header_lcid);
    b.SetU32(kRegistrationLcid, library.registration_lcid);
}

}  // namespace larkspan::automation

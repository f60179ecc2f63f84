/*
 * Reads a legacy DMI table out of a memory image: it scans for the "_DMI_" entry point, turns the
 * entry point's table address into an offset in the image, and walks structures from there until
 * one of the wanted type appears. Every read goes through ByteSpan accessors that yield nothing
 * past the image, so a structure or string set that runs off the end stops the walk with an empty
 * result. Each public function first passes its view through normalized, which cuts a window image
 * to kWindowSize. The record readers clear a fixed-size record, locate the first structure of a
 * type, and copy its bytes and numbered strings into the record's buffers.
 */
#include "DmiFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/IniReader.h"

namespace zorvdmi {
namespace {

using platform::ByteSpan;
using platform::checkedAdd;

constexpr std::string_view kAnchor = "_DMI_";
// Candidate entry points sit on 16-byte boundaries; with the last offset at 0xFFF0 the scan tries
// 4096 positions after the base.
constexpr std::size_t kScanStep = 16;
constexpr std::size_t kLastScanOffset = 0xFFF0;

// String fields counted by the end rule of each type with a fixed list.
constexpr std::array<std::uint8_t, 3> kFields0{4, 5, 8};
constexpr std::array<std::uint8_t, 4> kFields1{4, 5, 6, 7};
constexpr std::array<std::uint8_t, 4> kFields2{4, 5, 6, 7};
constexpr std::array<std::uint8_t, 4> kFields3{4, 6, 7, 8};
// Offsets are byte positions inside the structure, the same ones fillProcessor reads for the
// socket, manufacturer and version strings.
constexpr std::array<std::uint8_t, 3> kFields4{4, 7, 16};
constexpr std::array<std::uint8_t, 1> kFieldAt4{4};
constexpr std::array<std::uint8_t, 2> kFields8{4, 6};

// The string-number fields whose strings NextDmiStructure counts; an empty span means the type has
// no fixed list and is left to NextDmiStructure's later branches, which handle it or refuse it.
std::span<const std::uint8_t> fixedFields(std::uint8_t type) {
    switch (type) {
    case 0: return kFields0;
    case 1: return kFields1;
    case 2: return kFields2;
    case 3: return kFields3;
    case 4: return kFields4;
    // These types name a single string, at offset 4.
    case 6: case 7: case 9: case 14: return kFieldAt4;
    case 8: return kFields8;
    default: return {};
    }
}

// Length of the zero-terminated string at pos, or none when it runs past the image.
std::optional<std::size_t> stringLength(ByteSpan bytes, std::size_t pos) {
    const auto zero = bytes.findZero(pos);
    if (!zero) return std::nullopt;
    // A zero right at pos gives length 0.
    return *zero - pos;
}

// Advances p past one counted string (of string number n of the set at S).
bool countString(ByteSpan bytes, std::size_t S, unsigned n, std::size_t& p) {
    // A string number the set does not hold leaves len at 0, so p still moves one byte, as it
    // would for an empty string.
    std::size_t len = 0;
    if (const auto at = FindDmiString(bytes, S, n)) {
        const auto l = stringLength(bytes, *at);
        if (!l) return false;
        len = *l;
    }
    // checkedAdd refuses a sum that would wrap size_t, which ends the walk instead of moving p
    // backwards.
    const auto next = checkedAdd(p, len + 1);
    if (!next) return false;
    p = *next;
    return true;
}

// True when the string set at S ends (a string's zero followed by another
// zero, or two zeros at once) inside the image.
bool setEnds(ByteSpan bytes, std::size_t S) {
    std::size_t i = S;
    for (;;) {
        const auto zero = bytes.findZero(i);
        if (!zero) return false;
        // A zero on the image's last byte has no byte after it, so the set counts as unended.
        // Example: "AB\0\0" at S finds the zero at S + 2, reads 0 at S + 3 and returns true.
        const auto after = bytes.u8(*zero + 1);
        if (!after) return false;
        if (*after == 0) return true;
        i = *zero + 1;
    }
}

// S + 2 over an empty set's two zeros, else S.
std::optional<std::size_t> pastEmptySet(ByteSpan bytes, std::size_t S) {
    const auto a = bytes.u8(S);
    const auto b = bytes.u8(S + 1);
    if (!a || !b) return std::nullopt;
    // A set that does not open with two zeros, such as "X\0\0", gives back S itself.
    return (*a == 0 && *b == 0) ? S + 2 : S;
}

// Copies the string at pos into a slot of width bytes, cut to width - 1
// characters. False when the string runs past the image (slot left empty).
bool copyString(ByteSpan bytes, std::size_t pos, char* slot, std::size_t width) {
    const auto len = stringLength(bytes, pos);
    if (!len) return false;
    const std::size_t n = std::min(*len, width - 1);
    // stringLength found the zero past these bytes, so each u8 read here has a value.
    for (std::size_t i = 0; i < n; ++i) slot[i] = static_cast<char>(*bytes.u8(pos + i));
    slot[n] = '\0';
    return true;
}

// number is the string number a record field asks for (0 asks for none); text points to a buffer
// of width bytes.
struct Slot {
    std::uint8_t number;
    char* text;
    std::size_t width;
};

// The string chain of the fillers: each string number of the set up to the
// largest wanted one goes to the first slot (in slot order) that wants it.
template <std::size_t N>
void fillSlots(ByteSpan bytes, std::size_t S, const std::array<Slot, N>& slots) {
    unsigned largest = 0;
    for (const Slot& s : slots) largest = std::max<unsigned>(largest, s.number);
    // With no slot wanting a string, the slots keep the zeros readRecord wrote.
    if (largest == 0) return;
    const auto first = bytes.u8(S);
    const auto second = bytes.u8(S + 1);
    if (!first || !second) return;
    // A set whose first two bytes are zero holds no strings; every later
    // string number past the set's end leaves its slot empty.
    bool ended = *first == 0 && *second == 0;
    // c holds the start of string j on each pass.
    std::size_t c = S;
    for (unsigned j = 1; j <= largest && !ended; ++j) {
        for (const Slot& s : slots) {
            if (s.number == j) {
                // A string that runs past the image stops the whole fill, so every later slot
                // stays empty.
                if (!copyString(bytes, c, s.text, s.width)) return;
                // The break puts a number wanted by two slots into the first one only.
                break;
            }
        }
        const auto zero = bytes.findZero(c);
        if (!zero) return;
        c = *zero + 1;
        const auto after = bytes.u8(c);
        if (!after) return;
        // Example: set "Acme\0V1\0\0" with largest 3 copies Acme for j = 1 and moves c to V1,
        // copies V1 for j = 2, then finds a zero right after V1's zero and ends, so the slot for 3
        // stays empty.
        ended = *after == 0;
    }
}

// A byte or word past the image reads as 0, which the fillers store as it is.
std::uint8_t byteAt(ByteSpan bytes, std::size_t s, std::size_t offset) {
    return bytes.u8(s + offset).value_or(0);
}

std::uint16_t wordAt(ByteSpan bytes, std::size_t s, std::size_t offset) {
    return bytes.u16le(s + offset).value_or(0);
}

// The structure found for a filler and the start of its string set.
struct Found {
    std::size_t start;
    std::size_t strings;
};

std::optional<Found> locate(const MemoryView& view, std::size_t entryPoint, std::uint8_t type) {
    const auto s = FindDmiStructure(view, entryPoint, type);
    if (!s) return std::nullopt;
    // FindDmiStructure has already checked that the length byte exists, so the dereference has a
    // value; strings is the structure start plus its formatted length.
    return Found{*s, *s + *view.bytes.u8(*s + hdr::kLength)};
}

}  // namespace

// The view is taken by value, so the caller's span is untouched; flat views pass through
// unchanged.
MemoryView normalized(MemoryView view) {
    if (view.mode == Mode::Window && view.bytes.size() > kWindowSize)
        view.bytes = ByteSpan(view.bytes.data(), kWindowSize);
    return view;
}

std::optional<std::size_t> FindDmiEntryPoint(const MemoryView& raw) {
    const MemoryView view = normalized(raw);
    // A window image holds the BIOS area from offset 0, while a flat image holds it at
    // kBiosAreaStart, so the scan starts there.
    const std::size_t base = view.mode == Mode::Window ? 0 : kBiosAreaStart;
    for (std::size_t off = 0; off <= kLastScanOffset; off += kScanStep)
        if (view.bytes.matches(base + off, kAnchor)) return base + off;
    return std::nullopt;
}

std::optional<std::size_t> TablePosition(const MemoryView& raw, std::size_t entryPoint) {
    const MemoryView view = normalized(raw);
    // The 32-bit little-endian table address is an address, not an image offset, until it is
    // mapped below.
    const auto address = view.bytes.u32le(entryPoint + ep::kTableAddress);
    if (!address) return std::nullopt;
    std::size_t pos = *address;
    if (view.mode == Mode::Window) {
        // Addresses outside the window would wrap onto unrelated bytes of it.
        if (*address < kBiosAreaStart || *address - kBiosAreaStart >= kWindowSize) return std::nullopt;
        // Within the window the low 16 bits of the address serve as the offset.
        pos = *address & 0xFFFFu;
    }
    // Only the table's first byte is required here; FindDmiStructure checks each header.
    if (!view.bytes.contains(pos, 1)) return std::nullopt;
    return pos;
}

std::optional<std::size_t> FindDmiString(ByteSpan bytes, std::size_t set, unsigned n) {
    // String numbers are one byte wide, so n is taken modulo 256, and 0 means no string.
    n &= 0xFFu;
    if (n == 0) return std::nullopt;
    std::size_t q = set;
    for (unsigned k = 1; k <= n; ++k) {
        const std::size_t start = q;
        const auto zero = bytes.findZero(q);
        if (!zero) return std::nullopt;
        const auto after = bytes.u8(*zero + 1);
        if (!after) return std::nullopt;
        // q moves past the zero when another string follows and otherwise stays on it, so asking
        // beyond the set's last string leaves q unmoved and returns nothing. Example: in "A\0\0"
        // string 1 is at set, but for string 2 q stays on the first zero and the search fails; in
        // the empty set "\0\0" even string 1 fails.
        q = *after != 0 ? *zero + 1 : *zero;
        if (q == start) return std::nullopt;
        if (k == n) return start;
    }
    return std::nullopt;
}

// Finds where the next structure starts by counting the strings the current one refers to, rather
// than by searching for two zeros. Types 5 and 15 skip only an empty two-zero set, type 128 holds
// its set's size as a word at offset 4, and a type with no rule gives nothing, which ends any walk
// through it.
std::optional<std::size_t> NextDmiStructure(ByteSpan bytes, std::size_t s) {
    const auto type = bytes.u8(s + hdr::kType);
    const auto length = bytes.u8(s + hdr::kLength);
    if (!type || !length || *length < hdr::kSize || !bytes.contains(s, *length)) return std::nullopt;
    const std::size_t S = s + *length;

    if (*type == 5 || *type == 15) return pastEmptySet(bytes, S);
    if (*type == 128) {
        const auto size = bytes.u16le(s + 4);
        if (!size) return std::nullopt;
        return S + *size;
    }

    // The set must end inside the image before any string is counted.
    if (!setEnds(bytes, S)) return std::nullopt;
    std::size_t p = S;
    unsigned k = 0;
    if (const auto fields = fixedFields(*type); !fields.empty()) {
        for (const std::uint8_t f : fields) {
            const auto number = bytes.u8(s + f);
            if (!number) return std::nullopt;
            if (*number == 0) continue;
            // p advances by each counted string's length plus its zero.
            if (!countString(bytes, S, *number, p)) return std::nullopt;
            ++k;
        }
    } else if (*type == 10) {
        // Type 10 fields come in pairs after the header, and the string number is the second byte
        // of each pair. Example: length 8 gives m = 2 and reads offsets 5 and 7.
        const auto m = static_cast<std::uint8_t>((*length - 4) / 2);
        for (unsigned j = 0; j < m; ++j) {
            const auto number = bytes.u8(s + 5 + 2 * j);
            if (!number) return std::nullopt;
            if (*number == 0) continue;
            if (!countString(bytes, S, *number, p)) return std::nullopt;
            ++k;
        }
    } else if (*type >= 11 && *type <= 13) {
        // Types 11 to 13 hold a string count at offset 4 and use strings 1 up to it.
        const auto count = bytes.u8(s + 4);
        if (!count) return std::nullopt;
        for (unsigned j = 1; j <= *count; ++j) {
            if (!countString(bytes, S, j, p)) return std::nullopt;
            ++k;
        }
    } else {
        return std::nullopt;
    }

    // With no strings counted, the set is skipped as two zeros only when it is two zeros.
    if (k == 0) return pastEmptySet(bytes, S);
    const auto last = bytes.u8(p);
    if (!last) return std::nullopt;
    // Example: type 2 with fields 1, 2, 0, 0 and set "AB\0C\0\0": p moves 3 and then 2 to S + 5,
    // the final zero, and the next structure starts at S + 6.
    return *last == 0 ? p + 1 : p;
}

// Walks at most the entry point's structure count from the table start and returns the first
// structure of the type; a bad header or an unwalkable structure before it ends the search with
// nothing.
std::optional<std::size_t> FindDmiStructure(const MemoryView& raw, std::size_t entryPoint, std::uint8_t type) {
    const MemoryView view = normalized(raw);
    const auto count = view.bytes.u16le(entryPoint + ep::kStructureCount);
    auto pos = TablePosition(view, entryPoint);
    if (!count || !pos) return std::nullopt;
    for (unsigned i = 0; i < *count; ++i) {
        const auto t = view.bytes.u8(*pos + hdr::kType);
        const auto length = view.bytes.u8(*pos + hdr::kLength);
        // TablePosition checks only one byte of the first position, so each header is checked here
        // before its type is trusted.
        if (!t || !length || *length < hdr::kSize || !view.bytes.contains(*pos, *length)) return std::nullopt;
        if (*t == type) return pos;
        pos = NextDmiStructure(view.bytes, *pos);
        if (!pos) return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The processor structure (type 4) at s, its string set at strings.
void fillProcessor(ByteSpan b, std::size_t s, std::size_t strings, DmiProcessorRecord& record) {
    record.processor_type = byteAt(b, s, 0x05);
    record.processor_family = byteAt(b, s, 0x06);
    // Since SMBIOS 2.6 the byte 0xFE sends the reader to the 16-bit family at 0x28.
    constexpr std::uint8_t kFamilyIn2 = 0xFE;
    constexpr std::size_t kFamily2 = 0x28;
    // Family 2 is read only when the length byte shows that the structure reaches offset 0x29.
    if (record.processor_family == kFamilyIn2 && byteAt(b, s, hdr::kLength) >= kFamily2 + 2) {
        const std::uint16_t family2 = wordAt(b, s, kFamily2);
        // Family 2 values 1 to 0xFD go back into the 8-bit field, values above 0xFF go to
        // processor_family2, and 0, 0xFE and 0xFF leave processor_family at 0xFE. Example: 0x0118
        // sets processor_family2 and keeps 0xFE.
        if (family2 > 0 && family2 < kFamilyIn2) record.processor_family = static_cast<std::uint8_t>(family2);
        else if (family2 > 0xFF) record.processor_family2 = family2;
    }
    // processor_id takes the bytes from offset 0x08 for the field's full size.
    for (std::size_t i = 0; i < sizeof record.processor_id; ++i) record.processor_id[i] = byteAt(b, s, 0x08 + i);
    record.voltage = byteAt(b, s, 0x11);
    record.external_clock_mhz = wordAt(b, s, 0x12);
    record.max_speed_mhz = wordAt(b, s, 0x14);
    record.current_speed_mhz = wordAt(b, s, 0x16);
    record.status = byteAt(b, s, 0x18);
    record.processor_upgrade = byteAt(b, s, 0x19);
    // The string numbers at offsets 0x04, 0x07 and 0x10 fill socket, manufacturer and version.
    fillSlots<3>(b, strings,
                 {{{byteAt(b, s, 0x04), record.socket_designation, sizeof record.socket_designation},
                   {byteAt(b, s, 0x07), record.manufacturer, sizeof record.manufacturer},
                   {byteAt(b, s, 0x10), record.version, sizeof record.version}}});
}

// Clears the record and hands the first structure of the type to fill:
// 1 when there is one, else 0 with the record left cleared.
template <typename Record, typename Fill>
int readRecord(const MemoryView& raw, std::size_t entryPoint, std::uint8_t type, Record& record, Fill fill) {
    // Clearing comes before the lookup so that a failed lookup returns a zeroed record; memset
    // assumes Record is a plain struct of bytes and arrays.
    std::memset(&record, 0, sizeof record);
    const MemoryView view = normalized(raw);
    const auto found = locate(view, entryPoint, type);
    if (!found) return 0;
    // The filler gets the normalized bytes, the same span the offsets were found in.
    fill(view.bytes, found->start, found->strings);
    return 1;
}

}  // namespace

int ReadBiosRecord(const MemoryView& raw, std::size_t entryPoint, DmiBiosRecord& record) {
    // Type 0, with strings at offsets 4, 5 and 8.
    return readRecord(raw, entryPoint, 0, record, [&record](ByteSpan b, std::size_t s, std::size_t strings) {
        fillSlots<3>(b, strings,
                     {{{byteAt(b, s, 4), record.vendor, sizeof record.vendor},
                       {byteAt(b, s, 5), record.version, sizeof record.version},
                       {byteAt(b, s, 8), record.release_date, sizeof record.release_date}}});
    });
}

int ReadBoardRecord(const MemoryView& raw, std::size_t entryPoint, DmiBoardRecord& record) {
    // Type 2, with strings at offsets 4 to 7.
    return readRecord(raw, entryPoint, 2, record, [&record](ByteSpan b, std::size_t s, std::size_t strings) {
        fillSlots<4>(b, strings,
                     {{{byteAt(b, s, 4), record.manufacturer, sizeof record.manufacturer},
                       {byteAt(b, s, 5), record.product, sizeof record.product},
                       {byteAt(b, s, 6), record.version, sizeof record.version},
                       {byteAt(b, s, 7), record.serial_number, sizeof record.serial_number}}});
    });
}

int ReadProcessorRecord(const MemoryView& raw, std::size_t entryPoint, DmiProcessorRecord& record) {
    return readRecord(raw, entryPoint, 4, record, [&record](ByteSpan b, std::size_t s, std::size_t strings) {
        fillProcessor(b, s, strings, record);
    });
}

// Reads date as "MM/DD/YY", at most 8 characters, and returns 1 when it is 09/22/97 or later,
// comparing the two-digit year, then the month, then the day. Example: "10/01/97" gives year 97
// and month 10 > 9, so 1; "01/01/05" gives year 5 and so 0. date must not be null.
int IsDmi20Date(const char* date) {
    const std::string_view text(date, strnlen(date, 8));
    // Two-character fields; one that starts at or past the end reads 0.
    auto field = [&](std::size_t at) -> std::int64_t {
        if (at >= text.size()) return 0;
        return platform::parseLeadingInt(text.substr(at, 2));
    };
    const std::int64_t month = field(0);
    const std::int64_t day = field(3);
    const std::int64_t year = field(6);
    if (year != 97) return year > 97 ? 1 : 0;
    if (month != 9) return month > 9 ? 1 : 0;
    return day < 22 ? 0 : 1;
}

// Looks only at the first chassis structure (type 3); when there is none the result is 0.
int IsNotebook(const MemoryView& raw, std::size_t entryPoint) {
    const MemoryView view = normalized(raw);
    const auto s = FindDmiStructure(view, entryPoint, 3);
    if (!s) return 0;
    constexpr std::uint8_t kLockBit = 0x80;
    constexpr std::uint8_t kNotebook = 0x0A;
    // The top bit of the chassis type byte is masked off before comparing, so 0x8A and 0x0A both
    // give 1.
    const std::uint8_t chassis = byteAt(view.bytes, *s, 5) & static_cast<std::uint8_t>(~kLockBit);
    return chassis == kNotebook ? 1 : 0;
}

}  // namespace zorvdmi

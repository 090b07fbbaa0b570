/*
 * Decides who besides the owner can write to a file by decoding the stored access list and
 * combining it with the mode bits. The form without a list uses the mode alone. The other checks
 * the list's size and version, makes one pass to find the mask and a second to collect the
 * writers. A malformed list gives a result with `everyone` set, so a caller deciding on trust errs
 * towards refusal.
 */
#include "process/access_list.h"

#include <sys/stat.h>

#include <cstdint>

namespace vorsk {

namespace {
// The stored form: a 4-byte version, then 8-byte entries of tag, permissions
// and id, little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kEntryBytes = 8;
enum Tag : std::uint16_t {
    kUserObject = 0x01,
    kUser = 0x02,
    kGroupObject = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20,
};
constexpr std::uint16_t kWrite = 0x02;

// Works from the highest byte down, so 02 00 00 00 gives 2 on a machine of either byte order. The
// caller must make sure that at + width lies within the view.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Entry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

Entry entryAt(std::string_view list, std::size_t index) {
    const std::size_t at = kHeaderBytes + index * kEntryBytes;
    return {static_cast<std::uint16_t>(littleEndian(list, at, 2)),
            static_cast<std::uint16_t>(littleEndian(list, at + 2, 2)),
            littleEndian(list, at + 4, 4)};
}

Writers anyone() { return {true, {}, {}}; }
}  // namespace

Writers writersOf(gid_t group, mode_t mode) {
    Writers writers;
    writers.everyone = (mode & S_IWOTH) != 0;
    if ((mode & S_IWGRP) != 0) writers.groups.push_back(group);
    return writers;
}

Writers writersOf(gid_t group, mode_t mode, std::string_view list) {
    if (list.size() < kHeaderBytes || (list.size() - kHeaderBytes) % kEntryBytes != 0 ||
        littleEndian(list, 0, 4) != kVersion)
        return anyone();
    const std::size_t count = (list.size() - kHeaderBytes) / kEntryBytes;
    // With a mask, the mode's group bits are the mask; every entry of the
    // group class is cut down to it.
    std::uint16_t mask = 0x07;
    // A pass of its own, because the mask may be stored after the entries it limits.
    for (std::size_t i = 0; i < count; ++i) {
        if (const Entry e = entryAt(list, i); e.tag == kMask) mask = e.permissions;
    }
    Writers writers;
    writers.everyone = (mode & S_IWOTH) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Entry e = entryAt(list, i);
        // A named group with permissions 6 under a mask of 4 gives 6 & 4 & 2 = 0 and is left out.
        if ((e.permissions & mask & kWrite) == 0) continue;
        if (e.tag == kGroupObject) writers.groups.push_back(group);
        if (e.tag == kGroup) writers.groups.push_back(static_cast<gid_t>(e.id));
        if (e.tag == kUser) writers.users.push_back(static_cast<uid_t>(e.id));
    }
    return writers;
}

}  // namespace vorsk

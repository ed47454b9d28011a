// Where a link record's loaded volumes stand, and what the readers of a network
// take of a link record before them.
//
// Every network a run writes with loaded volumes puts each link's volumes into its
// record's last values (LoadedVolumeSlots), and every pass after the first reads
// the loaded network of the pass before as its network. So the volumes must stand
// past every value that a reader of a pass's network, or of a network a pass
// writes, takes of the link's type: a record too short for that is written
// lengthened (LoadedLinkValueCount in network_format.h). Each such reader keeps
// beside its code a LinkValueReach, the highest value number it takes of each link
// type, and the slot table's test holds every reader's: a reader added later adds
// its own there.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace kez {

// The volumes of a link record: one (A to B) on a one-way link (type 1) and on
// type 5; A to B, then B to A, on types 2, 3, 4, 6 and 7; none on the others.
constexpr int LoadedVolumeCount(int type) {
    switch (type) {
        case 1:
        case 5: return 1;
        case 2:
        case 3:
        case 4:
        case 6:
        case 7: return 2;
        default: return 0;
    }
}

// The value numbers of a record's volumes: `count` of them from value `first` on.
struct LinkVolumeSlots {
    int first = 0;  // the volume A to B (0: the record holds none)
    int count = 0;
    // The volume B to A (0: none).
    constexpr int BA() const { return count == 2 ? first + 1 : 0; }
    // The value number of the volume of direction d (0 A to B, 1 B to A; 0: none).
    constexpr int Of(int d) const { return d < count ? first + d : 0; }
};

// Where the volumes of a link record of `type` with `valueCount` values stand: its
// last value, or its last two. A record without room for them past its code (value
// 1) holds none.
constexpr LinkVolumeSlots LoadedVolumeSlots(int type, int valueCount) {
    const int count = LoadedVolumeCount(type);
    if (count == 0 || valueCount < count + 1) return {};
    return {valueCount - count + 1, count};
}

// The flags of a network that decide which values of a link record are read (as
// the entity classes switch them on: docs/network-format.md).
struct LinkValueFlags {
    bool extended = false;         // the extended layout
    bool capacityChanges = false;  // capacity changes, ground counts and their weights
    bool wide = false;             // the wide layout (actuated signal timings)
};

// The highest value number that a reader takes of one link type's record: without
// the flags, and with each flag set (0 where the flag adds none). Value 1 is the
// code.
struct TypeValueReach {
    int plain = 0;
    int extended = 0;
    int capacityChanges = 0;
    int wide = 0;
};

// What one reader takes of the records of the link types with volumes (1 to 7).
struct LinkValueReach {
    std::string_view reader;
    std::array<TypeValueReach, 8> types{};  // by link type; [0] not used

    // The highest value number the reader takes of a record of `type` under `flags`
    // (0: none).
    constexpr int Highest(int type, LinkValueFlags flags) const {
        if (type < 1 || type > 7) return 0;
        const TypeValueReach& t = types[static_cast<std::size_t>(type)];
        int highest = t.plain;
        if (flags.extended) highest = std::max(highest, t.extended);
        if (flags.capacityChanges) highest = std::max(highest, t.capacityChanges);
        if (flags.wide) highest = std::max(highest, t.wide);
        return highest;
    }
};

}  // namespace kez

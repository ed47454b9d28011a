// Every pass after the first reads the loaded network of the pass before as its
// network, so the volumes a run writes into a link record must stand past every
// value that a reader of a pass's network, or of a network a pass writes, takes of
// the link's type. Each reader keeps the highest value it takes beside its code
// (its LinkValueReach); the slot table is held to all of them here, for every link
// type with volumes and every flag set of the network. A reader added later adds
// its table to kReaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assign/averaging/averaging.h"
#include "assign/averaging/averaging_networks.h"
#include "assign/network/class_volume_network.h"
#include "assign/network/loaded_network_writer.h"
#include "model/context.h"
#include "model/network/link_value_slots.h"
#include "model/network/network_copy.h"
#include "model/network/network_format.h"
#include "model/network/network_link_rules.h"
#include "model/network/network_written.h"
#include "platform/recording_host.h"
#include "reports/period_totals.h"

namespace kez {
namespace {

const LinkValueReach* const kReaders[] = {
    &kLinkProcessingValues, &kLoadedTimesValues,  &kClassNetworkValues, &kAveragingValues,
    &kSideAveragingValues,  &kOutputVolumesValues, &kLinkVolumesValues, &kWrittenTimesValues,
    &kWorkingTimesValues,   &kPeriodNetworkValues,
};

std::string FlagsText(LinkValueFlags f) {
    std::string text = f.extended ? "extended" : "not extended";
    text += f.capacityChanges ? ", capacity changes" : ", no capacity changes";
    text += f.wide ? ", wide" : ", not wide";
    return text;
}

// The copy of a network with `flags` that a writer of loaded volumes makes.
struct LoadedCopy {
    RecordingHost host;
    Context ctx{host};
    NetworkCopy copy{ctx};
    explicit LoadedCopy(LinkValueFlags flags) {
        NetworkState& net = ctx.model.network;
        net.LinkClassExtended = flags.extended;
        net.CapacityChangePresent = flags.capacityChanges;
        net.LinkClassWide = flags.wide;
        copy.LengthenLoadedLinks(net);
    }
    // The value count the copy writes for a record of `type` with `count` values.
    int Written(int type, int count, int aNode = 1) const {
        LinkRecordLine r;
        r.type = type;
        r.ANode = aNode;
        r.valueCount = count;
        return copy.WrittenValueCount(r);
    }
};

// Records of every length, written as a writer of loaded volumes writes them, hold
// their volumes in values no reader takes, past the code; and the least count
// written is no greater than that needs.
TEST(LoadedValueSlots, TheVolumesStandPastEveryValueAReaderTakes) {
    for (int bits = 0; bits < 8; ++bits) {
        const LinkValueFlags flags{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        const LoadedCopy loaded(flags);
        for (int type = 1; type <= 7; ++type) {
            SCOPED_TRACE("type " + std::to_string(type) + ", " + FlagsText(flags));
            int highest = 1;  // value 1, the code, stays where it is
            std::string reader = "the code";
            for (const LinkValueReach* r : kReaders) {
                if (r->Highest(type, flags) > highest) {
                    highest = r->Highest(type, flags);
                    reader = std::string(r->reader);
                }
            }
            int firstWrong = -1;
            for (int count = 0; count <= kMaxRecordValues && firstWrong < 0; ++count) {
                const LinkVolumeSlots slots = LoadedVolumeSlots(type, loaded.Written(type, count));
                if (slots.count != LoadedVolumeCount(type) || slots.first <= highest) firstWrong = count;
            }
            EXPECT_EQ(firstWrong, -1) << "a record of " << firstWrong << " values is written with "
                                      << loaded.Written(type, firstWrong) << ": its volumes do not stand past value "
                                      << highest << " (" << reader << ")";
            EXPECT_EQ(LoadedLinkValueCount(loaded.ctx.model.network, type), highest + LoadedVolumeCount(type))
                << "the least count past value " << highest << " (" << reader << ")";
        }
    }
}

// A record that carries no volumes (another type, or an A node below 1: no stored
// link) is written with its own count, whatever it is.
TEST(LoadedValueSlots, ARecordWithoutVolumesKeepsItsCount) {
    const LoadedCopy loaded({true, true, true});
    for (const auto& [type, aNode] : {std::pair{0, 1}, std::pair{8, 1}, std::pair{9, 1}, std::pair{10, 1},
                                      std::pair{255, 1}, std::pair{1, 0}, std::pair{2, -3}, std::pair{5, 0}}) {
        for (int count = 0; count <= kMaxRecordValues; ++count) {
            ASSERT_EQ(loaded.Written(type, count, aNode), count) << "type " << type << ", A node " << aNode;
        }
    }
}

}  // namespace
}  // namespace kez

// The allocation registry: every block freed exactly once, DeAlloc's answers,
// the order of the entries, ReleaseAll after a stopped step, the release of the
// highway records. This executable counts the frees of the blocks it watches by
// replacing the global operator delete.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "model/context.h"
#include "model/destroy_list.h"
#include "platform/recording_host.h"

namespace {

// Blocks under watch and how often each was freed.
constexpr int kWatchMax = 4096;
std::array<std::atomic<void*>, kWatchMax> gWatched{};
std::array<std::atomic<int>, kWatchMax> gFrees{};
std::atomic<int> gWatchCount{0};

// Counts a free of a watched block and answers true for it: a watched block is
// never given back to the heap, so its address cannot come back from another
// allocation and a second free of it is counted, not a heap corruption.
bool CountFree(void* p) {
    if (p == nullptr) return false;
    const int n = gWatchCount.load();
    for (int i = 0; i < n; ++i) {
        if (gWatched[static_cast<std::size_t>(i)].load() == p) {
            ++gFrees[static_cast<std::size_t>(i)];
            return true;
        }
    }
    return false;
}

}  // namespace

// The replacements take blocks from malloc and give them back with free. They are
// kept out of line: inlined into a caller, the free would stand beside the
// caller's operator new, which the compiler takes for a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (!CountFree(p)) std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    if (!CountFree(p)) std::free(p);
}

namespace kez {
namespace {

// Watch a block; answers its index for Frees().
int Watch(void* p) {
    const int i = gWatchCount.load();
    gWatched[static_cast<std::size_t>(i)] = p;
    gFrees[static_cast<std::size_t>(i)] = 0;
    gWatchCount = i + 1;
    return i;
}
int Frees(int i) { return gFrees[static_cast<std::size_t>(i)].load(); }

class Registry : public ::testing::Test {
protected:
    void SetUp() override { gWatchCount = 0; }
    void TearDown() override { gWatchCount = 0; }

    RecordingHost host;
    Context ctx{host};
    TDestroyList& list = ctx.run.RunDestroyList;
};

TEST_F(Registry, AllocRegistersAndDeAllocFreesOnce) {
    void* p = list.Alloc(64);
    ASSERT_NE(p, nullptr);
    const int w = Watch(p);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Size(1), 64u);

    void* q = p;
    q = list.DeAlloc(q);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(Frees(w), 1);
    EXPECT_EQ(list.Count(), 0);

    // The same pointer again is no longer registered: returned unchanged, not freed.
    EXPECT_EQ(list.DeAlloc(p), p);
    EXPECT_EQ(Frees(w), 1);
}

TEST_F(Registry, UnregisteredPointersAndEmptyBlocks) {
    int local = 0;
    EXPECT_EQ(list.DeAlloc(&local), &local);
    EXPECT_EQ(list.DeAlloc(static_cast<void*>(nullptr)), nullptr);
    EXPECT_EQ(list.Alloc(0), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(Registry, TheLastEntryMovesIntoTheFreedPlace) {
    void* a = list.Alloc(8);
    void* b = list.Alloc(8);
    void* c = list.Alloc(8);
    a = list.DeAlloc(a);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), c);
    EXPECT_EQ(list.Item(2), b);
    b = list.DeAlloc(b);  // the last entry: nothing moves
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(1), c);
}

TEST_F(Registry, RoomGrowsAndShrinksBy100) {
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(list.Alloc(16));
    EXPECT_EQ(list.CurrentMax(), 100);
    blocks.push_back(list.Alloc(16));
    EXPECT_EQ(list.CurrentMax(), 200);
    while (list.Count() > 100) {
        blocks.back() = list.DeAlloc(blocks.back());
        blocks.pop_back();
    }
    EXPECT_EQ(list.CurrentMax(), 100);
    list.ReleaseAll(ctx.model);
}

TEST_F(Registry, ReleaseAllAfterAStoppedStepFreesWhatItLeftExactlyOnce) {
    // A step takes blocks, returns some, and stops half-way.
    std::vector<int> watched;
    std::vector<void*> blocks;
    for (int i = 0; i < 150; ++i) {
        blocks.push_back(list.AllocZeroed<double>(1000));
        watched.push_back(Watch(blocks.back()));
    }
    for (int i = 0; i < 150; i += 3) blocks[static_cast<std::size_t>(i)] = list.DeAlloc(blocks[static_cast<std::size_t>(i)]);
    ctx.StopRun();
    ctx.model.TripTable.assign(11, std::vector<float>(11, 1.0f));
    ctx.model.network.NetworkNodes.resize(10);
    ctx.model.network.NetworkLinks.resize(20);
    ctx.model.network.NodeCount = 9;
    ctx.model.network.LinkCount = 19;

    list.ReleaseAll(ctx.model);

    for (int w : watched) EXPECT_EQ(Frees(w), 1) << w;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentMax(), 100);
    EXPECT_TRUE(ctx.model.TripTable.empty());
    EXPECT_TRUE(ctx.model.network.NetworkNodes.empty());
    EXPECT_TRUE(ctx.model.network.NetworkLinks.empty());
    EXPECT_EQ(ctx.model.network.NodeCount, 9);  // counts keep their values
    EXPECT_EQ(ctx.model.network.LinkCount, 19);

    list.ReleaseAll(ctx.model);  // a second end of run frees nothing again
    for (int w : watched) EXPECT_EQ(Frees(w), 1) << w;
}

TEST_F(Registry, ResetListForgetsEntriesWithoutFreeingThem) {
    void* p = list.Alloc(32);
    const int w = Watch(p);
    list.resetlist();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentMax(), 100);
    EXPECT_EQ(Frees(w), 0);
    EXPECT_EQ(list.DeAlloc(p), p);
    ::operator delete(p);
}

TEST_F(Registry, NodeLinkDataTwiceDoesNothingTheSecondTime) {
    ctx.model.network.NetworkNodes.resize(5);
    ctx.model.network.NetworkNodes[2].Vertices.resize(4);
    ctx.model.network.NetworkLinks.resize(3);
    ctx.model.network.NetworkLinks[1].TimeAB.assign(4, 1.0);
    list.NodeLinkData(ctx.model);
    list.NodeLinkData(ctx.model);
    EXPECT_TRUE(ctx.model.network.NetworkNodes.empty());
    EXPECT_TRUE(ctx.model.network.NetworkLinks.empty());
}

}  // namespace
}  // namespace kez

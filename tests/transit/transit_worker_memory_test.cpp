// The transit path step when a worker thread runs out of memory: the run stops
// with the system's message instead of ending the program. The test executable
// replaces the global allocation functions so that, once armed, the first
// allocation on a thread other than the test's own fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "platform/recording_host.h"
#include "support/transit_fixture.h"
#include "transit/transit_services.h"

namespace {

std::atomic<bool> gFailNextWorkerAllocation{false};
std::thread::id gTestThread;

}  // namespace

// The replacements take their memory from malloc and give it back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gFailNextWorkerAllocation.load() && std::this_thread::get_id() != gTestThread &&
        gFailNextWorkerAllocation.exchange(false)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
#pragma GCC diagnostic pop

namespace kez {
namespace {

TEST(TransitWorkerMemory, ABadAllocOnAWorkerThreadStopsTheRunWithTheMemoryMessage) {
    fixture::TransitProject t({"Z1", "Z2", "Z3"});
    t.WriteNetwork(fixture::EqualTimesTransitNetwork(3));
    t.ctx.run.ThreadCount = 2;
    gTestThread = std::this_thread::get_id();
    gFailNextWorkerAllocation = true;
    RunTransit(t.ctx, 1);
    const bool injected = !gFailNextWorkerAllocation.exchange(false);
    ASSERT_TRUE(injected);  // a worker thread did allocate, and failed
    EXPECT_TRUE(t.ctx.Stopped());
    ASSERT_EQ(t.p.host.messageBoxes.size(), 1u);
    EXPECT_EQ(t.p.host.messageBoxes[0].caption, "Terminating");
    // The step under way is the transit step's; this allocation function's error does not give the size.
    const std::string& box = t.p.host.messageBoxes[0].text;
    EXPECT_EQ(box.rfind("Insufficient memory to proceed!\n\r", 0), 0u) << box;
    EXPECT_NE(box.find("; size asked for not known"), std::string::npos) << box;
    EXPECT_EQ(box.find("before the first step"), std::string::npos) << box;
    // A stopped path step writes no impedances.
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "TTimes.tmp"));
}

}  // namespace
}  // namespace kez

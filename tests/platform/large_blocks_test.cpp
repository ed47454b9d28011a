// The heap as the programs set it, for a run alone and for a run with workers
// (which maps only larger blocks on their own): a large block is mapped on its own and given
// back when freed, also after a larger block was freed (under the C library's
// default the blocks up to the largest freed so far come from the heap and stay
// in the process); a smaller block freed stays in the process, and the next
// block of its size takes its pages again without taking them from the system
// (each page taken a fault); what a thread's heap keeps freed at its top goes
// back when the tops are given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kez {
namespace {

#if defined(__GLIBC__)
// A block the compiler must allocate and may not leave out.
char* Touched(std::size_t bytes) {
    auto* p = static_cast<char*>(std::malloc(bytes));
    std::memset(p, 1, bytes);
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

void Free(char* p) {
    asm volatile("" : : "r"(p) : "memory");
    std::free(p);
}

long PagesTakenByThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The settings of a run alone and of a run with workers.
struct Setting {
    const char* name;
    bool workers;
    std::size_t large;
};
const Setting kSettings[] = {
    {"alone", false, kLargeHeapBlock},
    {"with workers", true, kLargeWorkersHeapBlock},
};

TEST(LargeBlocks, ALargeBlockIsGivenBackAfterALargerOneWasFreed) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        SetHeapForRuns(setting.workers);
        malloc_trim(0);  // freed memory at the top, where a block fits, is used first
        Free(Touched(4 * setting.large));
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        char* block = Touched(setting.large);
        EXPECT_GE(mallinfo2().hblkhd, mappedBefore + setting.large) << "the block came from the heap";
        Free(block);
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the freed block stayed in the process";
    }
    SetHeapForRuns();
}

// Blocks a step makes again and again (a worker's arrays and buffers, rows of a
// table), from a quarter of the large size up to just under it, each as large
// as everything the heap keeps freed at its top. With workers, those of 2-4 MiB
// as well: the skim table that every pass of a network of 900 zones makes again
// (900 x 900 times of 4 bytes, 3.1 MiB).
TEST(LargeBlocks, ASmallerBlockFreedIsUsedAgainWithoutTakingItsPagesAgain) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        SetHeapForRuns(setting.workers);
        std::vector<std::size_t> sizes = {setting.large / 4, setting.large / 2, setting.large - 4096};
        if (setting.workers) sizes.push_back(std::size_t{900} * 900 * 4);
        for (const std::size_t bytes : sizes) {
            SCOPED_TRACE(bytes);
            malloc_trim(0);  // whatever earlier tests left at the top goes first
            Free(Touched(bytes));
            const long before = PagesTakenByThisThread();
            char* again = Touched(bytes);
            const long taken = PagesTakenByThisThread() - before;
            Free(again);
            EXPECT_LT(taken, static_cast<long>(bytes / 4096 / 16)) << "pages of " << bytes / 4096 << " taken again";
        }
    }
    SetHeapForRuns();
}

// The whole pages inside the blocks, and of them those in memory (none of a
// page no longer mapped).
struct Pages {
    std::size_t inside = 0, resident = 0;
};
Pages PagesOf(const std::vector<char*>& blocks, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    Pages pages;
    for (char* block : blocks) {
        const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
        if (end <= first) continue;
        std::vector<unsigned char> in((end - first) / page);
        pages.inside += in.size();
        if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) continue;
        for (const unsigned char v : in) pages.resident += v & 1u;
    }
    return pages;
}

// Half of what a heap keeps at its top, in 64 KiB blocks made, touched and freed
// by a thread, stays at the top of its heap; while the tops are given back, the thread's GiveBack gives them
// back, on the calling thread and on a thread of its own alike.
TEST(LargeBlocks, WhatAThreadsHeapKeepsAtItsTopGoesBackWhenTheTopsAreGivenBack) {
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    const struct Way {
        const char* name;
        std::function<void(const std::function<void()>&)> on;
    } ways[] = {
        {"the calling thread", [](const std::function<void()>& body) { body(); }},
        {"a thread of its own", [](const std::function<void()>& body) { std::thread(body).join(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SetHeapForRuns();
        std::vector<char*> blocks(kHeapTopKept / 2 / kBlock);
        Pages kept, left;
        way.on([&] {
            for (char*& block : blocks) block = Touched(kBlock);
            for (char* block : blocks) Free(block);
            kept = PagesOf(blocks, kBlock);
            const HeapTopsGivenBack tops;
            tops.GiveBack();
            left = PagesOf(blocks, kBlock);
        });
        ASSERT_GT(kept.resident, kept.inside * 3 / 4) << "the heap gave its top back at once";
        EXPECT_LT(left.resident, kept.inside / 16) << left.resident << " of " << kept.inside << " pages kept";
    }
}
#endif

}  // namespace
}  // namespace kez

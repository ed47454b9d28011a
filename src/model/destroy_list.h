// The allocation registry: every large block a step takes goes through it, so
// that a step that returns early (RunStopped) loses nothing. A step returns its
// blocks with DeAlloc; ReleaseAll at the end of every project run frees what is
// left, with the network records and the trip table.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace kez {

struct ModelState;

class TDestroyList {
public:
    static constexpr int InitialSize = 100;
    static constexpr int GrowthIncrement = 100;

    TDestroyList() = default;
    TDestroyList(const TDestroyList&) = delete;
    TDestroyList& operator=(const TDestroyList&) = delete;

    // Forget every entry (not freeing the blocks they name) and start a fresh list.
    void resetlist();
    // A registered block of `size` bytes, content undefined; nullptr (and nothing
    // registered) for size 0. Out of memory throws std::bad_alloc.
    void* Alloc(std::size_t size);
    // Frees a registered block and returns nullptr; a pointer that is not
    // registered (nullptr included) is returned unchanged and nothing is freed.
    // Callers assign the result back: p = list.DeAlloc(p).
    void* DeAlloc(void* p);
    template <class T>
    T* DeAlloc(T* p) {
        return static_cast<T*>(DeAlloc(static_cast<void*>(p)));
    }
    // A registered block of `count` values of T, all zero.
    template <class T>
    T* AllocZeroed(std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        void* p = Alloc(count * sizeof(T));
        if (p != nullptr) std::memset(p, 0, count * sizeof(T));
        return static_cast<T*>(p);
    }

    // Release the highway node and link tables (their counts keep their values).
    void NodeLinkData(ModelState& model);
    // End of a run: NodeLinkData, the trip table, every registered block.
    void ReleaseAll(ModelState& model);

    int Count() const { return static_cast<int>(entries_.size()); }
    int CurrentMax() const { return currentMax_; }
    // The block of entry i (1-based, 1..Count), in the registry's order.
    void* Item(int i) const { return entries_[static_cast<std::size_t>(i - 1)].item.get(); }
    std::size_t Size(int i) const { return entries_[static_cast<std::size_t>(i - 1)].size; }

private:
    struct Free {
        void operator()(void* p) const { ::operator delete(p); }
    };
    struct DestroyRecord {
        std::unique_ptr<void, Free> item;
        std::size_t size = 0;
    };

    std::vector<DestroyRecord> entries_;
    int currentMax_ = InitialSize;
};

}  // namespace kez

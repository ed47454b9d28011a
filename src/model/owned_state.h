// The state of one subsystem in the run context, owned through a pointer to a
// type the context only declares: the context (and every file that includes it)
// does not depend on the subsystem's state header, so a change there rebuilds
// the subsystem, the drivers and their tests, not the whole program.
//
// The state comes into being default-constructed on its first use, in the file
// that uses it (which includes its header); the run drivers make every state of
// the context when a run starts (AssembleContext), before any worker thread can
// ask for one. A first use from two threads at once still makes one state.
#pragma once

#include <atomic>


namespace kez {

template <class T>
class Owned {
public:
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (T* p = state_.load(std::memory_order_acquire)) destroy_(p);
    }

    // The state given back: made anew, default-constructed, on its next use. Not
    // while another thread may use it.
    void Reset() {
        if (T* p = state_.exchange(nullptr, std::memory_order_acq_rel)) destroy_(p);
    }

    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }
    const T& operator*() const { return Get(); }
    const T* operator->() const { return &Get(); }

private:
    T& Get() const {
        T* p = state_.load(std::memory_order_acquire);
        return p != nullptr ? *p : Make();
    }
    T& Make() const {
        T* made = new T();
        T* expected = nullptr;
        if (!state_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
            delete made;
            return *expected;
        }
        destroy_ = [](T* p) { delete p; };
        return *made;
    }

    mutable std::atomic<T*> state_{nullptr};
    mutable void (*destroy_)(T*) = nullptr;
};

}  // namespace kez

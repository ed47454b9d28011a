// The allocation registry: entries in a list searched linearly; the list's room
// grows and shrinks by 100 entries, as the run's reports of the registry show it.
#include "model/destroy_list.h"

#include <new>

#include "model/model_state.h"

namespace kez {

void TDestroyList::resetlist() {
    // The entries are forgotten, not freed: release their ownership.
    for (auto& e : entries_) (void)e.item.release();
    entries_.clear();
    entries_.shrink_to_fit();
    currentMax_ = InitialSize;
}

void* TDestroyList::Alloc(std::size_t size) {
    if (Count() == currentMax_) currentMax_ += GrowthIncrement;
    if (size == 0) return nullptr;
    DestroyRecord record{std::unique_ptr<void, Free>(::operator new(size)), size};
    void* p = record.item.get();
    entries_.push_back(std::move(record));
    return p;
}

void* TDestroyList::DeAlloc(void* p) {
    void* result = p;
    if (p != nullptr) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].item.get() != p) continue;
            entries_[i].item.reset();
            // The last entry takes the freed entry's place.
            if (i + 1 < entries_.size()) entries_[i] = std::move(entries_.back());
            entries_.pop_back();
            result = nullptr;
            break;
        }
    }
    if (Count() == currentMax_ - GrowthIncrement) currentMax_ -= GrowthIncrement;
    return result;
}

void TDestroyList::NodeLinkData(ModelState& model) { model.network.ReleaseNodesAndLinks(); }

void TDestroyList::ReleaseAll(ModelState& model) {
    NodeLinkData(model);
    TripTableArray().swap(model.TripTable);
    entries_.clear();
    entries_.shrink_to_fit();
    currentMax_ = InitialSize;
}

}  // namespace kez

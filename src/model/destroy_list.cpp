// The allocation registry: entries in a list searched linearly; the list's room
// grows and shrinks by 100 entries, as the run's reports of the registry show it.
#include "model/destroy_list.h"

#include <algorithm>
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

void TDestroyList::TNodeLinkData(ModelState& model) {
    TransitTables& t = model.transit;
    if (t.TransitNodes != nullptr) {
        for (int k = 1; k <= t.TransitNodeCount && k < kTransitNodeEntries; ++k) {
            ::operator delete(t.TransitNodes[k]);
            t.TransitNodes[k] = nullptr;
        }
    }
    if (t.TransitLinks[1] != nullptr) {
        const int last = std::min(t.TransitLinkCount, kTransitLinkPages * kTransitLinksPerPage);
        for (int k = 1; k <= last; ++k) {
            if (t.TransitLinks[TransitLinkPage(k)] == nullptr) break;  // pages are taken in order
            void*& record = t.TransitLinkRecord(k);
            ::operator delete(record);
            record = nullptr;
        }
    }
}

void TDestroyList::ReleaseAll(ModelState& model) {
    NodeLinkData(model);
    TNodeLinkData(model);
    TripTableArray().swap(model.TripTable);
    // The transit tables and pages are registered blocks: they go with the rest.
    TransitTables& t = model.transit;
    t.TransitNodes = nullptr;
    t.TransitLinks.fill(nullptr);
    entries_.clear();
    entries_.shrink_to_fit();
    currentMax_ = InitialSize;
}

}  // namespace kez

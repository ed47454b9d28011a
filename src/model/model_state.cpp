// Set-up of the model state and the records of the transit tables.
#include "model/model_state.h"

#include <cstring>
#include <new>

namespace kez {

ModelState::ModelState() : LinkExtraTimes(11), LinkClockTimes(11) {}

void* NewTransitRecord(std::size_t size) {
    void* p = ::operator new(size);
    std::memset(p, 0, size);
    return p;
}

}  // namespace kez

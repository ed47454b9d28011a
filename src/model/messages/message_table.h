// The numbered message texts of the program (numbers 1..691 with gaps).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kez {

struct MessageEntry {
    std::uint16_t number;
    const char* text;
};

// Sorted by number.
extern const MessageEntry kMessageTable[];
extern const std::size_t kMessageTableSize;

}  // namespace kez

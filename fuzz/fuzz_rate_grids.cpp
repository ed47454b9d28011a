// Fuzz target of the rate-file grid editors' reading: the first byte chooses
// the table (production rates, hour rates, hour adjustments), the rest is the
// file. The reading must end, every row with the table's columns, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/rates/rate_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kez::RateKind kinds[] = {kez::RateKind::Production, kez::RateKind::HourRates, kez::RateKind::HourAdjust};
    const kez::RateKind kind = kinds[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto rows = kez::ReadRateText(kind, text);
    if (rows.empty() || rows.size() > text.size() + 1) __builtin_trap();
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) != kez::RateColumns(kind)) __builtin_trap();
        for (std::size_t c = 0; c < row.size(); ++c) (void)kez::RateCellText(kind, static_cast<int>(c), row[c]);
    }
    return 0;
}

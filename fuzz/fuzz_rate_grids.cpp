// Fuzz target of the rate-file grid editors' reading: the first byte chooses
// the table (production rates, hour rates, hour adjustments), the rest is the
// file. The reading must end, every row with the table's columns, a cell that
// holds no number with its text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/rates/rate_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kez::RateKind kinds[] = {kez::RateKind::Production, kez::RateKind::HourRates, kez::RateKind::HourAdjust};
    const kez::RateKind kind = kinds[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const kez::RateText read = kez::ReadRateText(kind, "PRates1.txt", text);
    if (read.rows.empty() || read.rows.size() > text.size() + 1) __builtin_trap();
    for (const auto& row : read.rows) {
        if (static_cast<int>(row.size()) != kez::RateColumns(kind)) __builtin_trap();
        for (const kez::RateCell& cell : row) {
            if (!cell.number && cell.text.empty()) __builtin_trap();
        }
    }
    // The grid's texts and the file a save writes of them.
    (void)kez::SavedRateText(kez::RowsAsSaved(kind, kez::RateCellTexts(kind, read)));
    return 0;
}

// Entries on the public test networks are skipped where the networks are absent
// (a clone without ../shared/data/tntp/ and no KEZ_TNTP_DIR): the entry says
// "skipped: no network data" in the report (report_main.cpp shows it so, in
// place of an error line) and the program still exits 0.
#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

namespace kez::bench {

inline constexpr std::string_view kNoNetworkData = "skipped: no network data";

inline void SkipForNoNetworkData(benchmark::State& state) { state.SkipWithError(kNoNetworkData.data()); }

}  // namespace kez::bench

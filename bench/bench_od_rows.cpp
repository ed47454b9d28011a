// Throughput of the binary OD-row files: a 6,000-zone table (144 MB) written
// row by row and read back row by row, as the run's steps do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/tables/od_rows.h"
#include "platform/files.h"
#include "platform/output_files.h"

namespace kez {
namespace {

// The table is this many zones on each side, used both for the row count and for the number of
// cells in each row.
constexpr int kZones = 6000;

// The process id in the file name keeps two benchmark processes running at once from writing the
// same temporary file.
std::string TablePath() {
    return (std::filesystem::temp_directory_path() / ("kez-bench-odrows-" + std::to_string(::getpid()) + ".bin"))
        .string();
}

// The row has kMaxZones + 1 slots, so index 0 and every slot past kZones stay 0; cell d holds d *
// 0.25, so cell 4 is 1.0 and cell 6000 is 1500.
std::vector<double> FilledRow() {
    std::vector<double> row(kMaxZones + 1);
    for (int d = 1; d <= kZones; ++d) row[d] = d * 0.25;
    return row;
}

// The same row content goes into each of the 6,000 rows, and the records-per-row figure is worked
// out once for all of them.
void WriteTable(ODRowFile& f, const std::vector<double>& row) {
    const int b = RecordsPerRowFor(kZones);
    for (int r = 1; r <= kZones; ++r) f.WriteRow(row, r, b, kZones);
}

void BM_WriteTable(benchmark::State& state) {
    FileSystem files;
    OutputFiles outputs(files);
    const std::string path = TablePath();
    const std::vector<double> row = FilledRow();
    for (auto _ : state) {
        ODRowFile f;
        f.Create(outputs, path);
        WriteTable(f, row);
        f.Close();
    }
    // Throughput is counted in whole records rather than in cell bytes, so any padding in a row's
    // last record is included.
    state.SetBytesProcessed(state.iterations() * TableRecordsFor(kZones) * kRecordBytes);
    // One path serves every iteration, because each Create rewrites it, and the file is removed
    // only after the timing loop.
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);

void BM_ReadTable(benchmark::State& state) {
    FileSystem files;
    OutputFiles outputs(files);
    const std::string path = TablePath();
    std::vector<double> row = FilledRow();
    {
        ODRowFile f;
        f.Create(outputs, path);
        WriteTable(f, row);
    }
    const int b = RecordsPerRowFor(kZones);
    double sum = 0;
    for (auto _ : state) {
        ODRowFile f;
        f.OpenReadOnly(path);
        for (int r = 1; r <= kZones; ++r) {
            f.ReadRow(row, r, b, kZones);
            // Adding the diagonal cell of each row read uses the data, which with DoNotOptimize
            // keeps the reads from being dropped.
            sum += row[r];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * TableRecordsFor(kZones) * kRecordBytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kez

// The main of every benchmark program: the library's own, with a report that
// shows an entry skipped for want of the public networks as
// "<entry>  skipped: no network data" instead of an error. Other formats
// (--benchmark_format=json, csv) get every entry as the library reports it.
#include <benchmark/benchmark.h>

#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "platform/large_blocks.h"

#include "no_network_data.h"

namespace {

// The text an entry was skipped with; the field's name differs between library versions.
template <class Run>
const std::string& SkipText(const Run& run) {
    if constexpr (requires { run.skip_message; }) {
        return run.skip_message;
    } else {
        return run.error_message;
    }
}

class NoDataReporter : public benchmark::BenchmarkReporter {
public:
    explicit NoDataReporter(benchmark::BenchmarkReporter* shown)
        : shown_(shown), console_(dynamic_cast<benchmark::ConsoleReporter*>(shown) != nullptr) {}

    bool ReportContext(const Context& context) override {
        shown_->SetOutputStream(&GetOutputStream());
        shown_->SetErrorStream(&GetErrorStream());
        nameWidth_ = context.name_field_width;
        return shown_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> measured;
        for (const Run& run : runs) {
            if (console_ && SkipText(run) == kez::bench::kNoNetworkData) {
                GetOutputStream() << std::left << std::setw(static_cast<int>(nameWidth_)) << run.benchmark_name()
                                  << ' ' << kez::bench::kNoNetworkData << '\n';
            } else {
                measured.push_back(run);
            }
        }
        if (!measured.empty()) shown_->ReportRuns(measured);
    }
    void Finalize() override { shown_->Finalize(); }

private:
    benchmark::BenchmarkReporter* shown_;  // the library's reporter for the chosen format
    bool console_;
    std::size_t nameWidth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // The heap as the programs set it, so that a pass is timed as it runs in them.
    kez::SetHeapForRuns();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    NoDataReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The sample project's link times across passes: the loaded network that the next
// pass reads times every link from the same length, speed and units as the network
// read that the first pass's paths use, so later passes never see other times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "model/network/network_written.h"
#include "platform/text_reader.h"
#include "run/run_drivers.h"
#include "support/network_fixture.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(SampleTimes, TheTownsLoadedTimesStartFromItsFirstPassTimes) {
    // The times the first pass's paths use: the network read of "Town.dta".
    fixture::Project read;
    read.ReadText(fixture::ReadFile(fixture::SampleFolder() + "Town.dta"), "Town.dta");
    ASSERT_FALSE(read.ctx.Stopped()) << read.LastBox();
    const std::vector<LinkRecord>& links = read.ctx.model.network.NetworkLinks;

    // One pass: its loaded network is what a second pass would read.
    fixture::SampleProjectRun run(8);
    Context& ctx = run.ctx;
    const RecordingHost& host = run.host;
    RunProject(ctx);
    ASSERT_FALSE(ctx.Stopped()) << (host.messageBoxes.empty() ? "" : host.messageBoxes.back().text);

    // Loading only adds to a time (volume delay, intersection and ramp delays), so
    // every timed street, avenue, highway and ramp direction of "Output.dta" takes at
    // least its first-pass time, and the Town's light traffic adds far less than it.
    TextReader output;
    ASSERT_TRUE(output.Open(run.reports + "Output.dta"));
    int timed = 0;
    const bool read_ok = ReadWrittenNetwork(ctx, output, static_cast<int>(links.size()) - 1, [&](const WrittenLink& l) {
        if (l.type != 1 && l.type != 2 && l.type != 4) return true;
        const LinkRecord& link = links[static_cast<std::size_t>(l.n)];
        const int directions = l.type == 1 ? 1 : 2;
        for (int d = 0; d < directions; ++d) {
            const double first = d == 0 ? link.TimeAB[0] : link.TimeBA[0];
            const double loaded = l.value(3 + d);
            EXPECT_GE(loaded, first * (1 - 1e-12)) << "link " << l.n << " direction " << d;
            EXPECT_LT(loaded, 2 * first) << "link " << l.n << " direction " << d;
            ++timed;
        }
        return true;
    });
    ASSERT_TRUE(read_ok) << (host.messageBoxes.empty() ? "" : host.messageBoxes.back().text);
    // 32 two-way street and avenue blocks, 8 one-way avenue blocks, 4 highways, the ramp.
    EXPECT_EQ(timed, 32 * 2 + 8 + 4 * 2 + 1);
}

}  // namespace
}  // namespace kez

// Turn penalties by in-link: a turn in "AddPenalty.tmp" and "LeftPenalty1.tmp" sums
// to one entry (only the first file at the first pass), entries sorted by out-link,
// one entry per interval with time intervals and the lookups by interval offset,
// and the fatal errors of a missing file and of bad records.
#include "paths/preparation/turn_penalties.h"

#include <gtest/gtest.h>

#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::MemoryNetwork;

std::string Lines(const std::vector<std::string>& lines) { return fixture::CrLfLines(lines); }

// A four-leg node 1 with links 1..4.
void FourLegs(MemoryNetwork& m) {
    for (int n = 1; n <= 5; ++n) m.Node(n, n, n);
    for (int n = 2; n <= 5; ++n) m.Link(1, n);
    m.Prepare();
}

struct Entry {
    int out, interval;
    double penalty;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) {
    return o << "(" << e.out << "," << e.interval << "," << e.penalty << ")";
}

std::vector<Entry> EntriesOf(const MemoryNetwork& m, int link) {
    std::vector<Entry> out;
    const auto& entries = m.ctx.model.LinkPenalties[static_cast<std::size_t>(link)];
    EXPECT_EQ(static_cast<int>(entries.size()), m.ctx.prep->LinkPenaltyCounts[static_cast<std::size_t>(link)]);
    for (const LinkPenaltyRecord& r : entries) {
        EXPECT_EQ(r.TrueLeftPenalty, 0);
        out.push_back({r.OutLink, r.PInterval, r.Penalty});
    }
    return out;
}

// The record lists links 3, 2, 1: from 3 the U-turn (0.2) comes before the turn onto 1.
const std::string kAddPenalty = Lines({"1", "3", "3", "2", "1", "0.2 0 0.7", "0 0 0", "0 0.5 0"});
const std::string kLeftPenalty = Lines({"1", "2", "1", "2", "     0.0     1.5", "     0.0     0.0"});

TEST(TurnPenalties, FilesOfOnePeriodSumPerTurn) {
    for (const bool firstPass : {true, false}) {
        SCOPED_TRACE(firstPass ? "first pass" : "later pass");
        MemoryNetwork m;
        FourLegs(m);
        m.ctx.params.AddPenalty = 'Y';
        m.ctx.params.LeftTurnPenalties = 'Y';
        m.ctx.params.EquilibriumIter = 2;
        m.ctx.run.RemainingPasses = firstPass ? 2 : 1;
        m.Write(m.temp(), "AddPenalty.tmp", kAddPenalty);
        m.Write(m.temp(), "LeftPenalty1.tmp", kLeftPenalty);
        LoadTurnPenalties(m.ctx);
        ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
        EXPECT_EQ(EntriesOf(m, 1), (std::vector<Entry>{{2, 1, firstPass ? 0.5 : 2.0}}));
        EXPECT_EQ(EntriesOf(m, 3), (std::vector<Entry>{{1, 1, 0.7}, {3, 1, 0.2}}));
        EXPECT_EQ(EntriesOf(m, 2), (std::vector<Entry>{}));
        EXPECT_EQ(FindTurnPenalty(m.ctx, 3, 3, 7), 1);  // the interval counts only with time intervals
        EXPECT_EQ(FindTurnPenalty(m.ctx, 3, 2, 1), -1);
        EXPECT_EQ(LookUpTurnPenalty(m.ctx, 1, 2, 0).Penalty, firstPass ? 0.5 : 2.0);
        EXPECT_EQ(LookUpTurnPenalty(m.ctx, 4, 1, 0).Penalty, 0);
    }
}

TEST(TurnPenalties, OneEntryPerIntervalWithTimeIntervals) {
    MemoryNetwork m;
    FourLegs(m);
    m.ctx.params.AddPenalty = 'Y';
    m.ctx.run.DynamicRun = true;
    m.ctx.run.IntervalCount = 3;
    m.Write(m.temp(), "AddPenalty2.tmp", Lines({"1", "2", "1", "2", "0 0.5", "0 0"}));
    m.Write(m.temp(), "AddPenalty3.tmp", Lines({"1", "2", "1", "2", "0 1.5", "0 0"}));
    LoadTurnPenalties(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
    EXPECT_EQ(EntriesOf(m, 1), (std::vector<Entry>{{2, 2, 0.5}, {2, 3, 1.5}}));
    struct Case {
        int current, offset;
        double penalty;
    };
    for (const Case& c : {Case{2, 0, 0.5}, Case{2, 1, 1.5}, Case{1, 1, 0.5}, Case{1, 0, 0}, Case{3, 1, 0}}) {
        m.ctx.run.CurrentInterval = c.current;
        EXPECT_EQ(LookUpTurnPenalty(m.ctx, 1, 2, c.offset).Penalty, c.penalty) << c.current << "+" << c.offset;
    }
}

TEST(TurnPenalties, MissingFileAndBadRecordsStopNamingTheFile) {
    struct Case {
        const char* name;
        std::string file;  // "-": no file
        std::string box;   // after the temporary folder's path
    };
    const Case cases[] = {
        {"missing", "-", "Cannot find @AddPenalty.tmp\n\rAddPenalty = Y: the run makes it from "},
        {"251 links", Lines({"1", "251"}), "Problem reading @AddPenalty.tmp\n\r@AddPenalty.tmp"},
        {"link 0", Lines({"1", "2", "1", "0", "0 0", "0 0"}), "Problem reading @AddPenalty.tmp\n\r@AddPenalty.tmp"},
        {"link past the last", Lines({"1", "2", "1", "5", "0 0", "0 0"}),
         "Problem reading @AddPenalty.tmp\n\r@AddPenalty.tmp"},
        {"a value short", Lines({"1", "2", "1", "2", "0 1", "0"}), "Problem reading @AddPenalty.tmp\n\r@AddPenalty.tmp"},
        {"not a number", Lines({"1", "2", "1", "2", "0 x", "0 0"}), "Problem reading @AddPenalty.tmp\n\r@AddPenalty.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNetwork m;
        FourLegs(m);
        m.ctx.params.AddPenalty = 'Y';
        if (c.file != "-") m.Write(m.temp(), "AddPenalty.tmp", c.file);
        LoadTurnPenalties(m.ctx);
        EXPECT_TRUE(m.ctx.Stopped());
        std::string box = c.box;
        for (std::size_t at; (at = box.find('@')) != std::string::npos;) box.replace(at, 1, m.temp());
        // A missing file: the detail goes on with the input it is made from.
        EXPECT_EQ(c.file == "-" ? m.LastError().substr(0, box.size()) : m.LastError(), box);
    }
}

}  // namespace
}  // namespace kez

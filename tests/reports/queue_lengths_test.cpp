// The queue model of a time-interval run: queues and their delays, left-turn
// penalties from queue delays, the clock labels and the labelled queue report.
#include <gtest/gtest.h>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "reports/queue_lengths.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

// Index the first dimension of QueueModel's demand, capacity and queue arrays: kThru for through
// movements, kLeft for left lane groups.
constexpr std::size_t kThru = 0, kLeft = 1;

// Each test builds its own scratch project, so files written by one test never reach another. The
// context is set to a time-interval run of four 15-minute intervals that reports intervals 1 and 2
// over three links.
struct Queues {
    ScratchProject p;
    Context& ctx = p.ctx;
    Queues() {
        SetParameterDefaults(ctx.params);
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = 4;
        ctx.params.IntervalMinutes = 15;
        ctx.params.ReportIntervalBegin = 1;
        ctx.params.ReportIntervalEnd = 2;
        ctx.model.network.LinkCount = 3;
    }
    // Report intervals 1 and 2 of 15 minutes over three links, signal and all-way files read.
    QueueModel Model() {
        // The last argument scales hourly rates to one interval: a capacity of 1800 per hour gives
        // 1800 x 0.25 = 450 vehicles in a 15-minute interval.
        QueueModel m(1, 2, 3, 0.25);
        // The signal and all-way records are read here, before any test fills in demand. As the
        // signal test shows, a lane-group record sets that group's demand and capacity itself.
        ReadIntersectionRecords(ctx, m);
        return m;
    }
    // WriteQueues appends its items to this list in the context. Later steps such as
    // AddQueuePenalties read and mark them.
    std::vector<QueueLengthItem>& Items() { return ctx.model.QueueLengthList; }
};

TEST(Queues, ALinkWithoutSignalRecordQueuesItsLoadedVolume) {
    Queues t;
    QueueModel m = t.Model();
    m.demand[kThru][m.At(1, 0, 1)] = 600;  // vehicles of the interval
    m.demand[kThru][m.At(2, 0, 1)] = 300;
    m.capacity[kThru][m.At(1, 0, 1)] = 1800;
    m.capacity[kThru][m.At(2, 0, 1)] = 1800;
    // The queue is demand less the interval's capacity, and it never goes below zero. Interval 2
    // has 300 - 450 < 0, so its queue is 0.
    ComputeQueues(m);
    EXPECT_DOUBLE_EQ(m.queue[kThru][m.At(1, 0, 1)], 150);  // 600 - 1800 x 0.25
    EXPECT_DOUBLE_EQ(m.queue[kThru][m.At(2, 0, 1)], 0);
    WriteQueues(t.ctx, m);
    ASSERT_EQ(t.Items().size(), 2u);
    // There is one item for each report interval of link 1's through movement and none for links 2
    // and 3. Both items carry the same delay: 150 / 1800 / 2 = 0.0417 hours.
    for (int k = 0; k < 2; ++k) {
        const QueueLengthItem& q = t.Items()[static_cast<std::size_t>(k)];
        EXPECT_EQ(q.LorT, ThruLeft::Thru);
        EXPECT_EQ(q.intervalq, k + 1);
        EXPECT_EQ(q.linknumber, 1);
        EXPECT_EQ(q.intnode, 0);
        EXPECT_DOUBLE_EQ(q.qdelay, 150.0 / 1800 / 2);  // hours
    }
    // Each file line holds a link number, the middle index of At (0 or 1), and then one queue for
    // each report interval in 14-digit exponent form. Three links with two indices each give six
    // lines.
    const std::string zero = "\t 0.00000000000000E+0000";
    EXPECT_EQ(t.p.Read(t.p.reports(), "QueueLengths.txt"),
              ScratchProject::Lines({"1\t0\t 1.50000000000000E+0002" + zero, "1\t1" + zero + zero,
                                     "2\t0" + zero + zero, "2\t1" + zero + zero, "3\t0" + zero + zero,
                                     "3\t1" + zero + zero}));
}

TEST(Queues, SignalLaneGroupsAndAllWayStops) {
    Queues t;
    // Node 5: the left lane group of link 1 (S 1800, flow ratio 0.5, VC 1.5); link 2's
    // through group with VC 0; link 3 ends at an all-way stop of 2 seconds in interval 2.
    t.p.Write(t.p.reports(), "Signal1.txt",
              ScratchProject::Lines({"5 32000001 12.0 20 0.5 1800 1.5 0 90", "5 2 12.0 20 0.5 1800 0 1 90"}));
    t.p.Write(t.p.reports(), "AllWay2.txt", ScratchProject::Lines({"7 3 4.0 2 0"}));
    QueueModel m = t.Model();
    m.demand[kThru][m.At(2, 0, 3)] = 100;
    ComputeQueues(m);
    // The left group's hourly flow is S x flow ratio = 1800 x 0.5 = 900. Scaled to the interval,
    // that is 225 vehicles.
    EXPECT_DOUBLE_EQ(m.demand[kLeft][m.At(1, 0, 1)], 900 * 0.25);
    // The capacity is the flow over VC: 900 / 1.5 = 600 per hour.
    EXPECT_DOUBLE_EQ(m.capacity[kLeft][m.At(1, 0, 1)], 600);
    // The queue is 225 - 600 x 0.25 = 225 - 150 = 75.
    EXPECT_DOUBLE_EQ(m.queue[kLeft][m.At(1, 0, 1)], 75);
    // Link 2's through group has VC 0, so in interval 2 its capacity is 0 and no queue is formed.
    EXPECT_DOUBLE_EQ(m.capacity[kThru][m.At(1, 1, 2)], 0);
    EXPECT_DOUBLE_EQ(m.queue[kThru][m.At(1, 1, 2)], 0);
    EXPECT_DOUBLE_EQ(m.capacity[kThru][m.At(2, 0, 3)], 1800);
    EXPECT_DOUBLE_EQ(m.demand[kThru][m.At(2, 0, 3)], 100);  // the loaded volume, not scaled
    WriteQueues(t.ctx, m);
    ASSERT_EQ(t.Items().size(), 2u);
    EXPECT_EQ(t.Items()[0].LorT, ThruLeft::Left);
    EXPECT_EQ(t.Items()[0].intnode, 5);
    EXPECT_DOUBLE_EQ(t.Items()[0].qdelay, 75.0 / 600 / 2);
    // The second item belongs to interval 2, where link 1's left group has no capacity, so its
    // delay is 0 rather than 75 / 600 / 2.
    EXPECT_DOUBLE_EQ(t.Items()[1].qdelay, 0);  // cleared where interval 2 has no capacity
    const std::string text = t.p.Read(t.p.reports(), "QueueLengths.txt");
    // The left lane group of link 1 is written under the number 32000001, with the queue of 75 in
    // its first report column.
    EXPECT_NE(text.find("\r\n32000001\t0\t 7.50000000000000E+0001\t 0.00000000000000E+0000\r\n"), std::string::npos);
    // Link 2 has only a through group, so no lane-group line is written under 32000002.
    EXPECT_EQ(text.find("32000002"), std::string::npos);
}

TEST(Queues, ALeftBelowItsThroughGetsNoDelay) {
    Queues t;
    t.p.Write(t.p.reports(), "Signal1.txt",
              ScratchProject::Lines({"5 1 12.0 20 0.5 1800 3 0 90", "5 32000001 12.0 20 0.5 1800 1.5 0 90"}));
    QueueModel m = t.Model();
    // The through group has VC 3, so its capacity is 900 / 3 = 300 and its queue is 225 - 75 =
    // 150. Its delay is 150 / 300 / 2 = 0.25 hours. The left's own delay, 75 / 600 / 2 = 0.0625,
    // is below that.
    ComputeQueues(m);
    WriteQueues(t.ctx, m);
    ASSERT_GE(t.Items().size(), 2u);
    EXPECT_EQ(t.Items()[0].LorT, ThruLeft::Thru);
    EXPECT_DOUBLE_EQ(t.Items()[0].qdelay, 150.0 / 300 / 2);
    // Items 0 and 1 are the through movement in intervals 1 and 2, so the left item comes third.
    EXPECT_EQ(t.Items()[2].LorT, ThruLeft::Left);
    EXPECT_DOUBLE_EQ(t.Items()[2].qdelay, 0);
}

TEST(Queues, OneReportIntervalComputesNothing) {
    Queues t;
    t.ctx.params.ReportIntervalEnd = 1;
    t.Items().push_back(QueueLengthItem{});
    // With a single report interval, nothing is computed. The item that was already in the list
    // stays as it was, and no queue file is written.
    ComputeQueueLengths(t.ctx);
    EXPECT_EQ(t.Items().size(), 1u);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "QueueLengths.txt"));
    // With no queue file present, the report step returns without stopping the run.
    WriteQueueLengthReport(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped());
}

// One Left item of link 1 at node 5 in interval 1, 3.75 minutes of queue delay.
void LeftItem(Queues& t) {
    QueueLengthItem q;
    q.LorT = ThruLeft::Left;
    q.intervalq = 1;
    q.linknumber = 1;
    q.intnode = 5;
    // 75 / 600 / 2 = 0.0625 hours, which is 3.75 minutes, the amount the penalty records below
    // receive.
    q.qdelay = 75.0 / 600 / 2;
    t.Items().push_back(q);
}

// Builds one six-line penalty record in the layout of the LeftPenalty files. The penalty goes on
// the fifth line after a 0.
std::string PenaltyRecord(int node, int from, int to, const std::string& penalty) {
    return ScratchProject::Lines({std::to_string(node), "2", std::to_string(from), std::to_string(to), "0 " + penalty, "0 0"});
}

TEST(QueuePenalties, AddedToPositivePenaltiesOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"4.5", " 8.25000000000000E+0000"}, {"0", " 0.00000000000000E+0000"}};
    // Case 1 shows an existing positive penalty of 4.5 growing to 4.5 + 3.75 = 8.25. Case 2 shows
    // a penalty of 0 staying at 0.
    for (const auto& [penalty, expected] : cases) {
        Queues t;
        LeftItem(t);
        t.p.Write(t.p.temp(), "LeftPenalty1.tmp", "5\n2\n1\n2\n0 " + penalty + "\n0 0\n");
        t.p.Write(t.p.temp(), "LeftPenalty2.tmp", "");
        // This turn file lists a left from link 1 at node 5. Because the item has already matched
        // the existing record, no further record is added for it.
        t.p.Write(t.p.temp(), "turns.tmp", "5 1 3 2\n");
        AddQueuePenalties(t.ctx);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        // The item is marked as used once its delay has gone into a penalty record.
        EXPECT_TRUE(t.Items()[0].used);
        EXPECT_EQ(t.p.Read(t.p.temp(), "LeftPenalty1.tmp"), PenaltyRecord(5, 1, 2, expected));
        // The work file used while rewriting the penalty file is not left behind.
        EXPECT_FALSE(t.p.Exists(t.p.temp(), "WorkPenalties.tmp"));
    }
}

TEST(QueuePenalties, UnpenalisedLeftsGetRecordsOfTheirFirstEightTurns) {
    Queues t;
    LeftItem(t);
    t.p.Write(t.p.temp(), "LeftPenalty1.tmp", "");
    t.p.Write(t.p.temp(), "LeftPenalty2.tmp", "");
    // A last field of 1 marks a through movement, which gets no record. Node 6 is skipped because
    // the item belongs to node 5.
    std::string turns = "5 1 99 1\n6 1 98 2\n";  // a through movement, and a left of another node
    // This adds nine turns from link 1 at node 5, to links 10 through 18. Their last fields are 2
    // for even targets and 0 for odd ones.
    for (int to = 10; to <= 18; ++to) turns += "5 1 " + std::to_string(to) + (to % 2 == 0 ? " 2\n" : " 0\n");
    t.p.Write(t.p.temp(), "turns.tmp", turns);
    AddQueuePenalties(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // Only the first eight of those turns are counted, so the turn to link 18 gets no record.
    EXPECT_EQ(t.Items()[0].numberlefts, 8);
    std::string expected;
    // With no existing penalty to add to, each new record carries the item's 3.75 minutes alone.
    for (int to = 10; to <= 17; ++to) expected += PenaltyRecord(5, 1, to, " 3.75000000000000E+0000");
    EXPECT_EQ(t.p.Read(t.p.temp(), "LeftPenalty1.tmp"), expected);
    // The item belongs to interval 1, so nothing is written to interval 2's penalty file.
    EXPECT_EQ(t.p.Read(t.p.temp(), "LeftPenalty2.tmp"), "");
}

// With no LeftPenalty1.tmp present, the run stops and the error names that file.
TEST(QueuePenalties, AMissingPenaltyFileIsAFileError) {
    Queues t;
    LeftItem(t);
    AddQueuePenalties(t.ctx);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("LeftPenalty1.tmp"), std::string::npos);
}

TEST(ClockLabels, EndsOfTheReportIntervals) {
    Queues t;
    t.ctx.model.network.ClockStartHour = 7;
    t.ctx.model.network.ClockStartMinute = 0;
    t.ctx.params.ReportIntervalBegin = 2;
    // A label is the clock start plus index x 15 minutes. ReportIntervalBegin, set to 2 here, does
    // not shift the labels: index 0 is still 07:00.
    EXPECT_EQ(IntervalClockLabel(t.ctx, 0), "07:00");
    EXPECT_EQ(IntervalClockLabel(t.ctx, 1), "07:15");
    EXPECT_EQ(IntervalClockLabel(t.ctx, 2), "07:30");
    EXPECT_EQ(IntervalClockLabel(t.ctx, 3), "07:45");
    t.ctx.model.network.ClockStartHour = 24;
    t.ctx.model.network.ClockStartMinute = 45;
    EXPECT_EQ(IntervalClockLabel(t.ctx, 2), "25:15");  // hours are not wrapped
}

TEST(QueueReport, LabelledQueuesOfTheLinesThatQueue) {
    Queues t;
    // Report intervals 1 to 3 give three rows per movement, labelled 07:15, 07:30 and 07:45.
    t.ctx.params.ReportIntervalEnd = 3;
    t.ctx.model.network.ClockStartHour = 7;
    t.p.Write(t.p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1)}));
    // The report reads this queue file and rewrites it in labelled form. Values are rounded to
    // whole numbers: 2.5 shows as 2 and 3.5 as 4.
    t.p.Write(t.p.reports(), "QueueLengths.txt",
              ScratchProject::Lines({"1\t0\t 1.5E+0002\t 0\t 2.5", "32000001\t1\t0\t0\t0", "2\t1\t0.5\t0\t0",
                                     "32000001\t0\t0\t3.5\t0"}));
    WriteQueueLengthReport(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string main = "Main St" + std::string(23, ' ');
    EXPECT_EQ(t.p.Read(t.p.reports(), "QueueLengths.txt"),
              ScratchProject::Lines({"LINK QUEUE LENGTHS", "", "            Link", main + "  A to B  Through",
                                     "07:15         150", "07:30           0", "07:45           2",
                                     "  B to A  Through", "07:15           0", "07:30           0", "07:45           0",
                                     main + "  A to B  Left", "07:15           0", "07:30           4",
                                     "07:45           0"}));
    // The work file used to build the report does not remain afterwards.
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "QueueWork.txt"));
}

TEST(QueueReport, ARunOfOnePassHasNoQueuesToLabel) {
    Queues t;
    t.ctx.params.ReportIntervalEnd = 3;
    t.p.Write(t.p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1)}));
    // With no queue file from the run, nothing is written and the run is not stopped.
    WriteQueueLengthReport(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "QueueLengths.txt"));
}

}  // namespace
}  // namespace kez

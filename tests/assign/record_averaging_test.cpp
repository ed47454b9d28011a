// Averaging of the select-link and ground-count records (merged by link, direction,
// origin, destination, class, slice and interval; a record missing on one side
// counts as 0; written origin-major with later pass 0) and of the select-link pair
// matrix; unreadable records and records of unlisted links stop the run naming the
// file and leave it as it was.
#include "assign/averaging/record_averaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/network/network_files.h"
#include "model/text/text_format.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

struct Rec {
    int link, direction, origin, destination, later;
    double trips;
    int slice, interval, vehicleClass;
};

// A record line; trips in the long real form ("Select.txt") or with 7 decimals in 11
// characters ("Ground.tmp").
std::string Line(const Rec& r, bool select) {
    std::string out;
    AppendInt(out, r.link);
    out += ' ';
    AppendInt(out, r.direction);
    out += ' ';
    AppendInt(out, r.origin);
    out += ' ';
    AppendInt(out, r.destination);
    out += ' ';
    AppendInt(out, r.later);
    out += ' ';
    if (select) {
        AppendReal(out, r.trips);
    } else {
        out += FormatFixed(r.trips, 11, 7);
    }
    out += ' ';
    AppendInt(out, r.slice);
    out += ' ';
    AppendInt(out, r.interval);
    out += ' ';
    AppendInt(out, r.vehicleClass);
    return out + "\r\n";
}

std::string Head(const std::vector<int>& links) {
    std::string out;
    for (const int l : links) {
        AppendIntWidth(out, l, 8);
        out += "\r\n";
    }
    return out + "   32001000\r\n";
}

std::string File(const std::vector<int>& links, const std::vector<Rec>& records, bool select) {
    std::string out = Head(links);
    for (const Rec& r : records) out += Line(r, select);
    return out;
}

class RecordAveraging : public ::testing::Test {
protected:
    RecordAveraging() {
        ctx.model.network.LinkCount = 10;
        ctx.model.network.ZoneCount = 3;
    }
    ScratchProject p;
    Context& ctx = p.ctx;
};

// The averaged state of the earlier passes (later pass 0), then this pass's records.
const std::vector<Rec> kState = {
    {7, 0, 2, 3, 0, 8, 1, 0, 1},
    {4, 1, 1, 2, 0, 4, 1, 0, 1},
    {4, 0, 1, 3, 0, 12, 1, 0, 1},
};
const std::vector<Rec> kPass = {
    {4, 0, 1, 3, 1, 20, 1, 0, 1},
    {4, 0, 1, 2, 1, 8, 1, 0, 1},
    {7, 1, 1, 3, 1, 4, 1, 0, 2},
    {4, 0, 1, 3, 1, 4, 2, 0, 1},  // another slice: a record of its own
};
// A file as the pass leaves it: the averaged state, then the pass's records.
std::vector<Rec> StateThenPass() {
    std::vector<Rec> all = kState;
    all.insert(all.end(), kPass.begin(), kPass.end());
    return all;
}
// With w 1/4: old 3/4, new 1/4, the missing side 0.
const std::vector<Rec> kMerged = {
    // origin 1, link 4 direction 0 in the order first met, then direction 1
    {4, 0, 1, 3, 0, 14, 1, 0, 1},
    {4, 0, 1, 2, 0, 2, 1, 0, 1},
    {4, 0, 1, 3, 0, 1, 2, 0, 1},
    {4, 1, 1, 2, 0, 3, 1, 0, 1},
    // origin 1, link 7 (second in the head)
    {7, 1, 1, 3, 0, 1, 1, 0, 2},
    // origin 2
    {7, 0, 2, 3, 0, 6, 1, 0, 1},
};

TEST_F(RecordAveraging, SelectRecordsAreMergedAndWrittenOriginMajor) {
    const std::vector<Rec> all = StateThenPass();
    p.Write(p.reports(), "Select.txt", File({4, 7}, all, true));
    AverageSelectRecords(ctx, true, 0, 0.25);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.reports(), "Select.txt"), File({4, 7}, kMerged, true));
    // A second averaging of the merged state alone only scales it by 1 - w.
    AverageSelectRecords(ctx, true, 0, 0.5);
    std::vector<Rec> halved = kMerged;
    for (Rec& r : halved) r.trips /= 2;
    EXPECT_EQ(p.Read(p.reports(), "Select.txt"), File({4, 7}, halved, true));
}

TEST_F(RecordAveraging, GroundRecordsOfAnIntervalKeepTheirFixedForm) {
    ctx.run.DynamicRun = true;
    const std::vector<Rec> all = StateThenPass();
    p.Write(p.temp(), "Ground2.tmp", File({4, 7}, all, false));
    AverageSelectRecords(ctx, false, 2, 0.25);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.temp(), "Ground2.tmp"), File({4, 7}, kMerged, false));
    EXPECT_EQ(p.host.statusTexts.front(), "Averaging ground count links' OD flows.");
}

TEST_F(RecordAveraging, AnUnreadableRecordStopsTheRunNamingTheFile) {
    const std::string good = Line(kPass[0], true);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a field missing", Head({4, 7}) + good + "4 0 1 3 1\r\n"},
        {"a letter for a number", Head({4, 7}) + "4 0 1 x 1 2.0 1 0 1\r\n"},
        {"a link not in the head", Head({4, 7}) + "5 0 1 3 1 2.0 1 0 1\r\n"},
        {"a direction of 2", Head({4, 7}) + "4 2 1 3 1 2.0 1 0 1\r\n"},
        {"an origin beyond the zones", Head({4, 7}) + "4 0 4 3 1 2.0 1 0 1\r\n"},
        {"a head link beyond the network", Head({4, 11}) + good},
        {"a head without its end", "       4\r\n"},
    };
    for (const Case& c : cases) {
        for (const bool select : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (select ? " (select)" : " (ground)"));
            ScratchProject q;
            q.ctx.model.network.LinkCount = 10;
            q.ctx.model.network.ZoneCount = 3;
            const std::string folder = select ? q.reports() : q.temp();
            const std::string name = select ? "Select.txt" : "Ground.tmp";
            q.Write(folder, name, c.text);
            AverageSelectRecords(q.ctx, select, 0, 0.5);
            EXPECT_TRUE(q.ctx.Stopped());
            EXPECT_NE(q.LastError().find(name), std::string::npos) << q.LastError();
            EXPECT_EQ(q.Read(folder, name), c.text);
        }
    }
    AverageSelectRecords(ctx, true, 0, 0.5);
    EXPECT_NE(p.LastError().find("Cannot find "), std::string::npos) << p.LastError();
}

TEST_F(RecordAveraging, StopPressedWhileReadingLeavesTheFileAsItWas) {
    std::vector<Rec> many;
    for (int k = 0; k < 2500; ++k) many.push_back({4, k % 2, 1 + k % 3, 1 + (k / 3) % 3, k % 2, 1, 1, 0, 1});
    const std::string text = File({4, 7}, many, true);
    p.Write(p.reports(), "Select.txt", text);
    p.host.onProcessMessages = [this] { ctx.StopRun(); };
    AverageSelectRecords(ctx, true, 0, 0.5);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_TRUE(p.host.messageBoxes.empty());
    EXPECT_EQ(p.Read(p.reports(), "Select.txt"), text);
}

// A "SelMatrix.txt" line: link and direction of p and of q, then the short real.
std::string MatrixLine(int linkP, int dirP, int linkQ, int dirQ, double value) {
    std::string out;
    AppendIntWidth(out, linkP, 6);
    AppendIntWidth(out, dirP, 2);
    AppendIntWidth(out, linkQ, 6);
    AppendIntWidth(out, dirQ, 2);
    out += ' ';
    AppendReal16(out, value);
    return out + "\r\n";
}

// Positions of the head (a, b), (4, 7) unless given: 1 = a A-B, 2 = b A-B, 3 = a B-A, 4 = b B-A.
std::string Matrix(const double (&v)[6], int a = 4, int b = 7) {
    return MatrixLine(a, 0, b, 0, v[0]) + MatrixLine(a, 0, a, 1, v[1]) + MatrixLine(a, 0, b, 1, v[2]) +
           MatrixLine(b, 0, a, 1, v[3]) + MatrixLine(b, 0, b, 1, v[4]) + MatrixLine(a, 1, b, 1, v[5]);
}

TEST_F(RecordAveraging, ThePairMatrixBlendsThePassGroupsIntoTheAveragedCells) {
    const double old[6] = {8, 0, 2, 0, 4, 0};
    p.Write(p.reports(), "SelMatrix.txt", Matrix(old));
    const std::vector<Rec> records = {
        // The averaged state pairs 4 A-B with 7 A-B: it is not counted again.
        {4, 0, 1, 2, 0, 50, 1, 0, 1},
        {7, 0, 1, 2, 0, 50, 1, 0, 1},
        // A group of three directions (the group's trips are its first record's).
        {4, 0, 1, 2, 1, 6, 1, 0, 1},
        {7, 0, 1, 2, 1, 6, 1, 0, 1},
        {4, 1, 1, 2, 1, 5, 1, 0, 1},
        // A group of 4 A-B and 7 B-A; a lone record adds nothing.
        {4, 0, 1, 3, 1, 10, 1, 0, 1},
        {7, 1, 1, 3, 1, 10, 1, 0, 1},
        {7, 0, 2, 3, 1, 9, 1, 0, 1},
    };
    p.Write(p.reports(), "Select.txt", File({4, 7}, records, true));
    AverageSelectLinkMatrix(ctx, 0, 0.5);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    // (1 - w) old + w new, new: [1][2] 6, [1][3] 6, [2][3] 6, [1][4] 10.
    const double averaged[6] = {7, 3, 6, 3, 2, 0};
    EXPECT_EQ(p.Read(p.reports(), "SelMatrix.txt"), Matrix(averaged));
    // The records themselves are left to the record averaging.
    EXPECT_EQ(p.Read(p.reports(), "Select.txt"), File({4, 7}, records, true));
}

// The highest link number has six digits and runs into the direction before it
// (" 0100000"): the pair is read by its columns.
TEST_F(RecordAveraging, ASixDigitLinkOfThePairMatrixIsReadByItsColumns) {
    ctx.model.network.LinkCount = 100000;
    const double old[6] = {8, 0, 2, 0, 4, 0};
    ASSERT_NE(Matrix(old, 4, 100000).find(" 0100000"), std::string::npos);
    p.Write(p.reports(), "SelMatrix.txt", Matrix(old, 4, 100000));
    p.Write(p.reports(), "Select.txt", File({4, 100000}, {{4, 0, 1, 3, 1, 10, 1, 0, 1}, {100000, 1, 1, 3, 1, 10, 1, 0, 1}}, true));
    AverageSelectLinkMatrix(ctx, 0, 0.5);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    // The group pairs 4 A-B with 100000 B-A: [1][4] 10.
    const double averaged[6] = {4, 0, 6, 0, 2, 0};
    EXPECT_EQ(p.Read(p.reports(), "SelMatrix.txt"), Matrix(averaged, 4, 100000));
}

TEST_F(RecordAveraging, ThePairMatrixIsLeftAloneOrStopsTheRun) {
    const double old[6] = {8, 0, 2, 0, 4, 0};
    const std::string select = File({4, 7}, {{4, 0, 1, 3, 1, 10, 1, 0, 1}, {7, 1, 1, 3, 1, 10, 1, 0, 1}}, true);
    struct Case {
        const char* name;
        char zoneSpread;
        std::string matrix;
        bool stops;
    };
    const Case cases[] = {
        {"zone spreading", 'Y', Matrix(old), false},
        {"a line of another pair", 'N', MatrixLine(4, 0, 4, 1, 8) + Matrix(old).substr(Matrix(old).find('\n') + 1), true},
        {"too few lines", 'N', MatrixLine(4, 0, 7, 0, 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        q.ctx.model.network.LinkCount = 10;
        q.ctx.params.ZoneSpread = c.zoneSpread;
        q.Write(q.reports(), "SelMatrix.txt", c.matrix);
        q.Write(q.reports(), "Select.txt", select);
        AverageSelectLinkMatrix(q.ctx, 0, 0.5);
        EXPECT_EQ(q.ctx.Stopped(), c.stops);
        if (c.stops) {
            EXPECT_NE(q.LastError().find("SelMatrix.txt"), std::string::npos) << q.LastError();
        }
        EXPECT_EQ(q.Read(q.reports(), "SelMatrix.txt"), c.matrix);
    }
}

}  // namespace
}  // namespace kez

// The Logit Nests editor: duplicates undone at once, the slots shown as they
// fill, the top level, the purposes kept apart and copied to all, and OK.
#include <gtest/gtest.h>

#include "platform/recording_host.h"
#include "ui/nests/logit_nests.h"

namespace kez {
namespace {

struct NestsTest : ::testing::Test {
    NestsTest() {
        for (auto& purpose : ctx.params.NestLevel1)
            for (auto& nest : purpose) nest.fill('N');
        for (auto& purpose : ctx.params.NestLevel2)
            for (auto& combination : purpose) combination.fill('N');
        ctx.params.Level2NestName[2] = "Shared";
        ctx.params.NestLevel1[1][1][1] = 'T';  // purpose 1: Transit in Nest 1
        ctx.params.NestLevel1[2][1][1] = 'A';  // purpose 2: Auto
        ctx.params.NestLevel1[3][1][1] = 'x';  // a code of no item
    }
    RecordingHost host;
    Context ctx{host};
    LogitNestsEditor nests;
};

TEST_F(NestsTest, AModeOrNestStandsInOneSlotOnly) {
    nests.Show(ctx);
    ASSERT_EQ(nests.LowerItem(1, 1), 2);
    nests.SetLowerItem(2, 1, 2);  // Transit again, in Nest 2
    EXPECT_EQ(nests.LowerItem(2, 1), 0);
    nests.SetLowerItem(2, 1, 5);
    EXPECT_EQ(nests.LowerItem(2, 1), 5);
    nests.SetUpperItem(1, 1, 2);
    nests.SetUpperItem(3, 2, 2);  // Nest 2 is in Combination 1 already
    EXPECT_EQ(nests.UpperItem(3, 2), 0);
}

TEST_F(NestsTest, SlotsShowAsTheyFillAndTheTopLevelNamesCombinationsInUse) {
    nests.Show(ctx);
    EXPECT_TRUE(nests.LowerVisible(3, 1));
    EXPECT_FALSE(nests.LowerVisible(3, 2));
    nests.SetLowerItem(3, 1, 3);
    nests.SetLowerItem(3, 2, 4);
    EXPECT_TRUE(nests.LowerVisible(3, 3));
    EXPECT_FALSE(nests.LowerVisible(3, 4));
    nests.SetLowerItem(3, 2, 0);
    EXPECT_TRUE(nests.LowerVisible(3, 2));
    EXPECT_FALSE(nests.LowerVisible(3, 3));

    EXPECT_EQ(nests.TopLevel(2), "");
    nests.SetUpperItem(2, 1, 3);
    EXPECT_EQ(nests.TopLevel(2), "Shared");
    EXPECT_TRUE(nests.UpperVisible(2, 2));
}

TEST_F(NestsTest, PurposesKeepTheirTreesAndApplyToAllCopiesTheOneOnShow) {
    nests.Show(ctx);
    nests.SetLowerItem(1, 2, 1);  // purpose 1: Transit and Auto
    nests.ChangePurpose(2);
    EXPECT_EQ(nests.LowerItem(1, 1), -1);  // purpose 3's unknown code: no selection
    nests.ChangePurpose(0);
    EXPECT_EQ(nests.LowerItem(1, 2), 1);
    nests.ChangePurpose(1);
    EXPECT_EQ(nests.LowerItem(1, 1), 1);

    nests.Ok(ctx);
    EXPECT_EQ(ctx.params.NestLevel1[1][1][2], 'A');
    EXPECT_EQ(ctx.params.NestLevel1[3][1][1], 'x');  // no selection leaves the code

    nests.Show(ctx);
    nests.ApplyToAll();
    nests.Ok(ctx);
    for (int q = 1; q <= 8; ++q) {
        EXPECT_EQ(ctx.params.NestLevel1[q][1][1], 'T') << q;
        EXPECT_EQ(ctx.params.NestLevel1[q][1][2], 'A') << q;
    }
}

}  // namespace
}  // namespace kez

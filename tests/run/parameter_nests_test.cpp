// Mode codes in the level-1 nest tables and the transit flags that follow.
#include <gtest/gtest.h>

#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_nests.h"

namespace kez {
namespace {

TEST(ParameterNests, ModeCodesOfTheLevel1Nests) {
    ParameterStore st;
    SetParameterDefaults(st);        // every purpose: 'A' in nest 1 place 1
    st.NestLevel1[3][5][4] = 'T';    // purpose index 2
    st.NestLevel1[8][2][1] = '8';    // purpose index 7, mode index 7
    struct Case {
        int mode;
        int purpose;
        bool in;
    };
    const Case cases[] = {
        {0, 0, true}, {0, 7, true}, {1, 2, true}, {1, 3, false}, {7, 7, true},
        {7, 2, false}, {2, 7, false}, {8, 0, false}, {0, 8, false}, {-1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " purpose " << c.purpose);
        EXPECT_EQ(IsModeInNest(st, c.mode, c.purpose), c.in);
    }
}

TEST(ParameterNests, TransitUseFollowsTheNests) {
    RecordingHost host;
    Context ctx(host);
    SetParameterDefaults(ctx.params);
    UpdateTransitUse(ctx);
    EXPECT_EQ(ctx.params.ModeSplit, 'N');
    EXPECT_FALSE(ctx.run.TransitRequired);
    ctx.params.NestLevel1[8][5][4] = 'T';
    UpdateTransitUse(ctx);
    EXPECT_EQ(ctx.params.ModeSplit, 'Y');
    EXPECT_TRUE(ctx.run.TransitRequired);
    EXPECT_TRUE(ctx.run.TransitModelled);
}

}  // namespace
}  // namespace kez

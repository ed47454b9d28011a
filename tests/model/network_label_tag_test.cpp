// The tag code of a link label: the "<T>", "<S>" and "<ST>" markers within the
// label's first 30 characters.
#include <gtest/gtest.h>

#include "model/tables/label_tag.h"

namespace kez {
namespace {

TEST(LabelTagCode, MarkersInPriorityOrderWithinThirtyCharacters) {
    struct Case {
        const char* label;
        int code;
    };
    const Case cases[] = {
        {"Main St <T>", 1},
        {"main st <t>", 1},
        {"Ramp <S>", 2},
        {"Ramp <s>", 2},
        {"Bridge <ST>", 3},
        {"Bridge <ts>", 3},
        {"<S> and <T>", 1},  // "<T>" wins over "<S>"
        {"Plain label", 4},
        {"", 4},
        {"<S", 4},
        // A marker ending at character 30 is seen; one ending at 31 is not.
        {"123456789012345678901234567<T>", 1},
        {"1234567890123456789012345678<T>", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LabelTagCode(c.label), c.code);
    }
}

}  // namespace
}  // namespace kez

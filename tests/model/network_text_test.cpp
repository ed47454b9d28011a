// Whole numbers of the network-format files: an optional sign, digits, and
// nothing else, within the range of an Integer.
#include <gtest/gtest.h>

#include "model/network/network_text.h"

namespace kez {
namespace {

TEST(NetworkText, WholeNumbersTakeOneSignAndDigitsOnly) {
    struct Case {
        const char* token;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"12", true, 12},          {"-7", true, -7},           {"+3", true, 3},
        {"2147483647", true, 2147483647},
        {"--5", false, 0},         {"+-5", false, 0},          {"-+5", false, 0},
        {"-", false, 0},           {"", false, 0},             {"1.0", false, 0},
        {"12a", false, 0},         {"2147483648", false, 0},   {"-2147483649", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        int value = -1;
        EXPECT_EQ(ParseNetworkInt(c.token, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
}  // namespace kez

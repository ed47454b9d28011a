// The desktop program under a user locale whose decimal point is a comma: the
// application's creation takes the user's locale, and the start-up puts the
// number format back, so the core's numbers keep their point.
#include <gtest/gtest.h>

#include <QByteArray>
#include <clocale>
#include <cstdlib>

#include "application.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

TEST(DesktopStartUp, NumbersKeepTheirPointUnderACommaLocale) {
    setenv("LOCPATH", KEZ_TEST_LOCALES, 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's locale writes a decimal comma (else this test would show nothing).
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FormatFixed(1.5, 4, 1), " 1,5");
    std::setlocale(LC_ALL, "C");

    int argc = 1;
    char name[] = "kez-gui";
    char* argv[] = {name, nullptr};
    const auto app = gui::CreateApplication(argc, argv);
    EXPECT_EQ(FormatFixed(1.5, 4, 1), " 1.5");
    // The rest of the user's locale stays (texts, collation).
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
}

}  // namespace
}  // namespace kez

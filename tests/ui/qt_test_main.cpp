// The main of the window tests: the application as the program creates it, on
// the offscreen platform (the tests never need a display).
#include <gtest/gtest.h>

#include <QByteArray>

#include "application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    const auto app = kez::gui::CreateApplication(argc, argv);
    return RUN_ALL_TESTS();
}

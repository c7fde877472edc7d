// main() of every window test program: a QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "common/numberlocale.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    melvo::KeepPointDecimals();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

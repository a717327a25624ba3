#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>

// Widgets are built, clicked and grabbed on Qt's offscreen platform, so the
// tests need no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TALLYO_TEST_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Renders match the program's.
    Theme::applyDarkStyle(app);
    return RUN_ALL_TESTS();
}

#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>

// The sanitizers' settings live in the programs themselves: CTest's
// discovered tests keep only the first variable of an environment list.
// A variable set by a fixture still wins.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TALLYO_TEST_DATA_DIR "/support/lsan.supp";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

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

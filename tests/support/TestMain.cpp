#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

// The sanitizers' settings live in the programs themselves: CTest's
// discovered tests keep only the first variable of an environment list.
// A variable set by a fixture still wins.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TALLYO_TEST_DATA_DIR "/support/lsan.supp";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace {

// Qt's threads are detached: its wait() returns before the thread has wholly
// gone, so as the application goes, its pool's and connections' threads are
// still tearing themselves down. The leak check at exit stops every thread and
// reads its stack and thread-local blocks; one half torn down can crash it,
// and the program then fails though every test passed. Leaving once the
// count of threads has held still a while gives them that time.
void awaitDetachedThreads() {
#if defined(__SANITIZE_ADDRESS__)
    using namespace std::chrono;
    const auto threads = [] {
        std::error_code error;
        return std::distance(std::filesystem::directory_iterator("/proc/self/task", error),
                             std::filesystem::directory_iterator());
    };
    auto count = threads();
    auto steady = steady_clock::now();
    for (const auto end = steady + seconds(3); steady_clock::now() < end;) {
        std::this_thread::sleep_for(milliseconds(2));
        if (const auto now = threads(); now != count) {
            count = now;
            steady = steady_clock::now();
        } else if (steady_clock::now() - steady >= milliseconds(40)) {
            return;
        }
    }
#endif
}

} // namespace

// Widgets are built, clicked and grabbed on Qt's offscreen platform, so the
// tests need no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TALLYO_TEST_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QApplication app(argc, argv);
        // Renders match the program's.
        Theme::applyDarkStyle(app);
        status = RUN_ALL_TESTS();
    }
    awaitDetachedThreads();
    return status;
}

#include "platform/FirstFrame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

class Window : public QWidget {
public:
    explicit Window(std::vector<std::string>& log) : log_(log) {}

protected:
    void paintEvent(QPaintEvent*) override { log_.push_back("paint"); }

private:
    std::vector<std::string>& log_;
};

void turn() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs in a process of its own (as CTest runs every test): no window has
// been painted before it.
TEST(FirstFrame, StepsWaitForTheFirstWindowToBePainted) {
    std::vector<std::string> log;
    whenFirstFrameShown([&log] { log.push_back("step"); });
    turn();
    EXPECT_TRUE(log.empty());

    Window window(log);
    window.resize(40, 20);
    window.show();
    QDeadlineTimer deadline(2000);
    while (log.size() < 2 && !deadline.hasExpired())
        turn();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "paint");
    EXPECT_EQ(log[1], "step");

    // Once a frame was shown, a step runs on the next turn of the loop.
    bool later = false;
    whenFirstFrameShown([&later] { later = true; });
    EXPECT_FALSE(later);
    turn();
    EXPECT_TRUE(later);
}

} // namespace

// The first run of the built program under Xvfb: the onboarding window, its
// six pages, what it leaves in the data file, and the start after it.

#include "model/AppData.h"
#include "model/Json.h"
#include "support/TempDir.h"
#include "ui/Symbols.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>

#include <cmath>
#include <csignal>

#include "support/X11Client.h"

#include <X11/Xutil.h>

namespace {

constexpr int side = 660;
// The card's content ends 40 + 30 points inside the window; the footer's
// buttons are 32 high at its bottom, the step dots at its left.
constexpr int contentEdge = side - 70;
constexpr int footerMiddle = contentEdge - 16;

class RunTallyoOnboarding : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || !hasTestDisplay())
            GTEST_SKIP() << "needs TALLYO_BINARY and the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { stop(); }

    QString dataFile() const { return dir.file("jorv.json"); }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dataFile());
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }
    void stop() {
        if (program.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The program's viewable top-level window of this size, or none.
    Window windowOfSize(int width, int height) const {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        const auto pid = static_cast<unsigned long>(program.processId());
        if (XQueryTree(x.display, x.root, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                const auto pids = x.longs(children[i], "_NET_WM_PID", XA_CARDINAL);
                XWindowAttributes a;
                if (!pids.empty() && pids.front() == pid &&
                    XGetWindowAttributes(x.display, children[i], &a) && a.map_state == IsViewable &&
                    a.width == width && a.height == height)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    QPoint origin(Window w) const {
        int wx = 0;
        int wy = 0;
        Window child = 0;
        XTranslateCoordinates(x.display, w, x.root, 0, 0, &wx, &wy, &child);
        return {wx, wy};
    }

    // The step the indicator shows: the wide bright capsule of step s covers
    // the point 10 past 12·s, where every other layout has a gap.
    int shownStep(Window w) const {
        int step = -1;
        for (int s = 0; s < 6; ++s) {
            XImage* image = XGetImage(x.display, w, 70 + 12 * s + 10, footerMiddle, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                continue;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            const int green = int((pixel >> 8) & 0xff);
            if (green > 150)
                step = step == -1 ? s : -2;
        }
        return step;
    }

    static int buttonWidth(const QString& title) {
        return int(std::ceil(
                   QFontMetricsF(Symbols::systemFont(13, QFont::DemiBold)).horizontalAdvance(title))) +
               36;
    }
    void clickMain(Window w) const {
        const QPoint o = origin(w);
        x.click(o.x() + contentEdge - 30, o.y() + footerMiddle);
    }
    void clickBack(Window w, const QString& mainTitle) const {
        const QPoint o = origin(w);
        const int right = contentEdge - buttonWidth(mainTitle) - 8;
        x.click(o.x() + right - buttonWidth("Back") / 2, o.y() + footerMiddle);
    }
    bool reaches(Window w, int step) const {
        return waitUntil([&] { return shownStep(w) == step; }, 5000);
    }

    AppData saved() const {
        QFile f(dataFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return fromJson<AppData>(json::decodeDocument(f.readAll()));
    }

    QString binary;
    TempDir dir;
    X11Client x;
    QProcess program;
};

TEST_F(RunTallyoOnboarding, AFirstRunWalksTheSixPagesAndTheNextStartSkipsThem) {
    start();
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = windowOfSize(side, side)) != 0; }, 20000))
        << "the onboarding window";

    // In the middle of the screen.
    XWindowAttributes screen;
    XGetWindowAttributes(x.display, x.root, &screen);
    const QPoint o = origin(w);
    EXPECT_NEAR(o.x() + side / 2, screen.width / 2, 2);
    EXPECT_NEAR(o.y() + side / 2, screen.height / 2, 2);
    ASSERT_TRUE(reaches(w, 0));

    // The name, typed with blanks around it; the field has the focus.
    XSetInputFocus(x.display, w, RevertToParent, CurrentTime);
    waitUntil([] { return false; }, 800);
    for (const KeySym key : {XK_space, XK_a, XK_d, XK_a, XK_space})
        x.type({key});
    waitUntil([] { return false; }, 300);

    for (int step = 1; step < 6; ++step) {
        clickMain(w);
        ASSERT_TRUE(reaches(w, step)) << "Continue to page " << step;
    }
    clickBack(w, QStringLiteral("Start using tallyo"));
    ASSERT_TRUE(reaches(w, 4)) << "Back";
    clickBack(w, QStringLiteral("Continue"));
    ASSERT_TRUE(reaches(w, 3)) << "Back again";
    clickMain(w);
    ASSERT_TRUE(reaches(w, 4));
    clickMain(w);
    ASSERT_TRUE(reaches(w, 5));

    // The last page's button ends it: the window fades away and the name and
    // the flag are in the data file.
    clickMain(w);
    ASSERT_TRUE(waitUntil([&] { return windowOfSize(side, side) == 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return saved().settings.onboarded; }, 5000));
    EXPECT_EQ(saved().settings.userName, "ada");
    stop();
    ASSERT_EQ(program.exitCode(), 0);

    // The second start shows no onboarding.
    start();
    EXPECT_FALSE(waitUntil([&] { return windowOfSize(side, side) != 0; }, 5000));
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace

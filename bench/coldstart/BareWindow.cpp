// The yardstick for bench/coldstart.py: a bare Qt window of the notch's kind
// (frameless, translucent, a dock above everything, not focused) that paints
// a dark rounded strip at the top centre and prints the same marks as
// tallyo with TALLYO_STARTUP_MARKS set. With `--panel` the window has the
// notch panel's size (1440 x 900, the strip at its top), which alone costs
// milliseconds: its first paint clears 5 MB of shared memory.

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

void mark(const char* step) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("tallyo-mark %s %lld\n", step, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

class Strip : public QWidget {
public:
    void setStripHeight(int height) { stripHeight_ = height; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect((width() - 200) / 2, 0, 200, stripHeight_), 10, 10);
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, [] { mark("painted"); });
        }
    }

private:
    bool painted_ = false;
    int stripHeight_ = 32;
};

} // namespace

int main(int argc, char** argv) {
    mark("main");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    mark("application");
    Strip strip;
    strip.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    strip.setAttribute(Qt::WA_TranslucentBackground);
    strip.setAttribute(Qt::WA_ShowWithoutActivating);
    strip.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const bool panel = app.arguments().contains(QStringLiteral("--panel"));
    const QSize size = panel ? QSize(1440, 900) : QSize(200, 32);
    strip.setGeometry(screen.center().x() - size.width() / 2, screen.top(), size.width(), size.height());
    strip.setStripHeight(32);
    strip.show();
    return app.exec();
}

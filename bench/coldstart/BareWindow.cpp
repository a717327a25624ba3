// The yardstick for bench/coldstart.py: a bare Qt window of the notch's kind
// (frameless, translucent, a dock above everything, not focused) that paints
// a dark rounded strip at the top centre and prints the same marks as
// tallyo with TALLYO_STARTUP_MARKS set.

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
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(rect(), 10, 10);
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, [] { mark("painted"); });
        }
    }

private:
    bool painted_ = false;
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
    strip.setGeometry(screen.center().x() - 100, screen.top(), 200, 32);
    strip.show();
    return app.exec();
}

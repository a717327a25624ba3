#include "platform/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

class FirstFrameWatch : public QObject {
public:
    void add(std::function<void()> step) {
        if (shown_) {
            QTimer::singleShot(0, this, std::move(step));
            return;
        }
        steps_.push_back(std::move(step));
        if (!watching_) {
            watching_ = true;
            qApp->installEventFilter(this);
            // Should no window ever paint, the steps still run.
            QTimer::singleShot(fallbackMs, this, [this] { shown(); });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            // The paint and its flush finish before the next turn.
            QTimer::singleShot(0, this, [this] { shown(); });
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    static constexpr int fallbackMs = 3000;

    void shown() {
        if (shown_)
            return;
        qApp->removeEventFilter(this);
        shown_ = true;
        for (auto& step : std::exchange(steps_, {}))
            step();
    }

    std::vector<std::function<void()>> steps_;
    bool watching_ = false;
    bool shown_ = false;
};

} // namespace

void whenFirstFrameShown(std::function<void()> step) {
    if (!QCoreApplication::instance()) {
        step();
        return;
    }
    static auto* watch = new FirstFrameWatch();
    watch->add(std::move(step));
}

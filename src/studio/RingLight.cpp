/*
 * Shows a white light at the top of the screen or over all of it, fading it in and out. One window
 * is made on the first show() and reused; show() sets its form and place before fading in, and
 * hide() keeps it visible until the fade has run. The hiding_ flag ties the two together: it marks
 * a fade-out under way, during which shown() is already false.
 */
#include "studio/RingLight.h"

#include "platform/AccessoryWindow.h"
#include "ui/DrawnShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

class RingLightView final : public QWidget {
public:
    explicit RingLightView(const bool& full) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), full_(full) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        shape_ = new DrawnShape(*this, [this] { return full_ ? QRegion(rect()) : DrawnShape::outlineOf(frame()); });
    }
    // Tells what it draws after `full` changed.
    void refreshShape() { shape_->refresh(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (full_) {
            p.fillRect(rect(), Qt::white);
            return;
        }
        p.fillPath(frame(), Qt::white);
    }

private:
    // Taller than the window, so only the ends of the corner arcs show.
    QPainterPath frame() const {
        // With a radius of 48 and 40 of overhang, only the last 8 of each arc's height fall inside
        // the window.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0, -40, 0, 40), 48, 48);
        return path;
    }

    // Refers to the light's own flag, so a change there reaches the next paint without a setter;
    // the flag has to outlive this view.
    const bool& full_;
    DrawnShape* shape_ = nullptr;
};

} // namespace

RingLight::RingLight(QObject* parent) : QObject(parent) {}

RingLight::~RingLight() {
    // The panel has no parent to delete it, and it must go before the flag it refers to.
    delete panel_;
}

// The smaller form hangs centred from the screen's top edge, capped at the screen's size. Around
// 200 by 40 on a 1440 by 900 screen at the origin, it is 720 by 240 with its left edge at 360.
QRectF RingLight::frameFor(bool full, const QRectF& screen, const QSizeF& around) {
    if (full)
        return screen;
    const double w = std::min(around.width() + 520, screen.width());
    const double h = std::min(around.height() + 200, screen.height());
    return {screen.center().x() - w / 2, screen.top(), w, h};
}

bool RingLight::shown() const {
    return panel_ && panel_->isVisible() && !hiding_;
}

void RingLight::show(bool full, const QRectF& screen, const QSizeF& around) {
    if (screen.isEmpty())
        return;
    if (!panel_) {
        panel_ = new RingLightView(full_);
        makeAccessoryWindow(*panel_, WindowLevel::mascot);
        setInputRegion(*panel_, QRegion());
        fade_ = new QVariantAnimation(this);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (panel_)
                panel_->setWindowOpacity(v.toDouble());
        });
        connect(fade_, &QVariantAnimation::finished, this, [this] {
            // A fade-in ends here too; the flag keeps it from hiding the panel.
            if (hiding_ && panel_ && panel_->windowOpacity() <= 0.001) {
                panel_->hide();
                hiding_ = false;
            }
        });
    }
    full_ = full;
    hiding_ = false;
    panel_->setGeometry(frameFor(full, screen, around).toRect());
    // The outline is worked out from the flag and the window's rect, so both are set before this
    // call.
    static_cast<RingLightView*>(panel_.data())->refreshShape();
    panel_->update();
    if (!panel_->isVisible()) {
        // Not from 0: a window shown fully transparent may stay so on some desktops.
        panel_->setWindowOpacity(0.05);
        panel_->show();
    }
    fadeTo(1, full ? 60 : 250);
}

void RingLight::hide() {
    if (!panel_ || !panel_->isVisible() || hiding_)
        return;
    hiding_ = true;
    fadeTo(0, 200);
    // Gone once the fade is over, whether or not the desktop fades windows.
    QTimer::singleShot(220, panel_, [this] {
        if (hiding_ && panel_) {
            panel_->hide();
            hiding_ = false;
        }
    });
}

void RingLight::fadeTo(double opacity, int ms) {
    fade_->stop();
    // Starting from the present opacity lets a fade turn round midway without a jump.
    fade_->setStartValue(panel_->windowOpacity());
    fade_->setEndValue(opacity);
    fade_->setDuration(ms);
    fade_->start();
}

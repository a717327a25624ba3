#pragma once

#include "support/WidgetTesting.h"
#include "ui/Spring.h"

#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

// Stepping animations by hand: a frame is the animation paused at a moment,
// so nothing depends on the machine's speed.
namespace motionframes {

// The animation named `name` under `owner` (it must exist).
inline QVariantAnimation* named(const QObject& owner, const char* name) {
    auto* a = owner.findChild<QVariantAnimation*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

inline bool running(const QVariantAnimation* a) {
    return a && a->state() == QAbstractAnimation::Running;
}

// Holds `a` at `ms` after its start and returns its value there.
inline double at(QVariantAnimation* a, int ms) {
    if (a->state() == QAbstractAnimation::Running)
        a->pause();
    a->setCurrentTime(ms);
    return a->currentValue().toDouble();
}

// The moments sampled: the start, early, the middle and the end.
inline QList<int> moments(const QVariantAnimation* a) {
    const int d = a->duration();
    return {0, d / 8, d / 2, d};
}

// `a` runs `spring` from `from` to `to`: its length is the spring's settle
// time, and each sampled frame holds the spring's displacement.
inline void expectSpring(QVariantAnimation* a, const Spring& spring, double from, double to) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->duration(), std::lround(spring.settleDuration() * 1000.0));
    for (const int ms : moments(a)) {
        const double expected =
            ms >= a->duration() ? to : from + (to - from) * spring.displacement(ms / 1000.0);
        EXPECT_NEAR(at(a, ms), expected, 1e-6 * std::max(1.0, std::abs(to - from))) << ms << " ms";
    }
}

// `w` drawn as it stands now (nothing finished first), saved like
// widgettest::render.
inline QImage frame(QWidget& w, const QString& folder, const QString& name) {
    w.ensurePolished();
    QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return widgettest::saved(image, folder, name);
}

} // namespace motionframes

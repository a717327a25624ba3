#pragma once

#include "ui/Transition.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <functional>

// Small helpers for driving and rendering widgets in tests.
namespace widgettest {

inline bool spinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline void enter(QWidget& w) {
    QEnterEvent e(QPointF(w.width() / 2.0, w.height() / 2.0),
                  w.mapToGlobal(QPointF(w.width() / 2.0, w.height() / 2.0)),
                  w.mapToGlobal(QPointF(w.width() / 2.0, w.height() / 2.0)));
    QApplication::sendEvent(&w, &e);
}

inline void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

inline void mouse(QWidget& w, QEvent::Type type, QPointF at) {
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void click(QWidget& w, QPointF at) {
    mouse(w, QEvent::MouseButtonPress, at);
    mouse(w, QEvent::MouseButtonRelease, at);
}

// A key pressed and released on `target`.
inline void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

// Types `text` key by key, as the keyboard would deliver it; a line break is
// Shift-Return.
inline void type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n') {
            key(target, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
            continue;
        }
        const int code =
            c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
        key(target, code, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

// A menu's item texts in order, separators as "-".
inline QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

inline QAction* menuAction(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* inner = menuAction(a->menu(), text))
                return inner;
    }
    return nullptr;
}

inline void click(QWidget& w) {
    click(w, QPointF(w.width() / 2.0, w.height() / 2.0));
}

// `image` saved as TALLYO_TEST_OUTPUT_DIR/<folder>/<name>.png.
inline QImage saved(const QImage& image, const QString& folder, const QString& name) {
    const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + "/" + folder;
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
    return image;
}

// The widget drawn at 2x over the notch's black, saved as
// TALLYO_TEST_OUTPUT_DIR/<folder>/<name>.png.
inline QImage render(QWidget& w, const QString& folder, const QString& name) {
    // The finished state, not a snapshot of something on its way.
    transitions::finishAll();
    w.ensurePolished();
    if (w.size().isEmpty())
        w.resize(w.sizeHint());
    // TALLYO_RENDER_SCALE draws a look-over set at another scale; the tests'
    // own pixel checks assume 2.
    const double scale = qEnvironmentVariableIsSet("TALLYO_RENDER_SCALE")
                             ? qEnvironmentVariable("TALLYO_RENDER_SCALE").toDouble()
                             : 2.0;
    QImage image(w.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return saved(image, folder, name);
}

// `menu` popped up as the user would see it, grabbed and saved as
// TALLYO_TEST_OUTPUT_DIR/<folder>/<name>.png; it is closed again.
inline QImage renderMenu(QMenu& menu, const QString& folder, const QString& name) {
    menu.popup(QPoint(40, 40));
    QCoreApplication::processEvents();
    const QImage image = menu.grab().toImage();
    menu.hide();
    return saved(image, folder, name);
}

// The tool tip `text` shown for `owner`, grabbed and saved like renderMenu.
// Null when no tip showed.
inline QImage renderToolTip(QWidget& owner, const QString& text, const QString& folder, const QString& name) {
    QToolTip::showText(QPoint(40, 40), text, &owner);
    QCoreApplication::processEvents();
    QImage image;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            image = w->grab().toImage();
    QToolTip::hideText();
    return image.isNull() ? image : saved(image, folder, name);
}

// The first item of `menu` whose text does not fit its row (a heading drawn
// in a separator's height, a title wider than the menu); empty when all fit.
inline QString clippedMenuItem(QMenu& menu) {
    menu.ensurePolished();
    const int menuWidth = menu.sizeHint().width();
    for (QAction* a : menu.actions()) {
        if (a->text().isEmpty())
            continue;
        const QRect row = menu.actionGeometry(a);
        const QFontMetrics metrics(a->font().resolve(menu.font()));
        if (row.height() < metrics.height() || menuWidth < metrics.horizontalAdvance(a->text()))
            return a->text();
    }
    return {};
}

// The mean brightness (0 ... 1) of an image's pixels, and how many are
// brighter than `level`: a dark ground with light text has a low mean and
// some bright pixels.
inline double meanBrightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).valueF();
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height());
}

inline int pixelsBrighterThan(const QImage& image, double level) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).valueF() > level)
                ++n;
    return n;
}

// The number of pixels that are not the black background.
inline int litPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                ++n;
    return n;
}

} // namespace widgettest

#pragma once

#include "ui/Transition.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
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

// The widget drawn at 2x over the notch's black, saved as
// TALLYO_TEST_OUTPUT_DIR/<folder>/<name>.png.
inline QImage render(QWidget& w, const QString& folder, const QString& name) {
    // The finished state, not a snapshot of something on its way.
    transitions::finishAll();
    w.ensurePolished();
    if (w.size().isEmpty())
        w.resize(w.sizeHint());
    QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + "/" + folder;
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
    return image;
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

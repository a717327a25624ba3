#pragma once

#include "ui/Spring.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>

class QPainter;
class QWidget;
class SpringValue;

// A line of text whose changed characters roll: from the first character
// that differs, the old ending moves up and fades while the new one comes up
// from below, on a spring, while its owner is on screen. The rest stays.
class RollingText : public QObject {
    Q_OBJECT
public:
    RollingText(QWidget* owner, const Spring& spring);

    const QString& text() const { return to_; }
    // Rolls from the text as drawn to `text`; nothing moves when it is the same.
    void setText(const QString& text);
    // 0 at the start of a roll ... 1 settled.
    double progress() const;
    bool rolling() const;
    // Draws the line with its baseline starting at `baseline`, clipped to the
    // font's line so the endings roll out of sight; returns the new text's width.
    double draw(QPainter& painter, QPointF baseline, const QFont& font, const QColor& color) const;

private:
    QString from_;
    QString to_;
    SpringValue* roll_;
};

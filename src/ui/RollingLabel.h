#pragma once

#include "ui/Motion.h"

#include <QColor>
#include <QFont>
#include <QWidget>

// A one-line text, digits of one width, whose changes roll as a counter's
// do (DigitRoll): what the old and new texts share stands, the rest slides
// out as the new part comes in. It rolls only on screen and ends its roll
// when hidden.
class RollingLabel : public QWidget {
    Q_OBJECT
public:
    RollingLabel(const QFont& font, const QColor& color, DigitRoll::Direction direction, const Spring& spring,
                 QWidget* parent = nullptr);
    QString text() const { return roll_->text(); }
    // Rolls from the text before when `animate` (and on screen).
    void setText(const QString& text, bool animate = true);
    // Left (the default) or centred in the label's width.
    void setAlignment(Qt::Alignment alignment);
    const DigitRoll& roll() const { return *roll_; }

    // The new text's width, or the wider of the two while they roll.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    DigitRoll* roll_;
};

#pragma once

#include "ui/Controls.h"
#include "ui/Transition.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QStringList>

class Bounce;
class QHBoxLayout;
class SpringValue;
class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

// The bold black label on a filled capsule, 24 points high: "Done", "Add",
// "Save". Drawn at 40 % while disabled.
inline Theme::CapsuleButtonStyle reminderCapsule(const QColor& fill) {
    return {.text = Theme::type::calloutBold, .ink = Qt::black, .fill = fill, .height = 24, .padding = 12,
            .disabledOpacity = 0.4};
}

// How a row's hover buttons come and go: a fade on springQuick.
inline ViewTransition hoverFade() {
    ViewTransition t;
    t.opacity = 0.0;
    t.timing = ViewTransition::Timing::quick;
    return t;
}

// Two or more segments on a faint capsule; the selected one is white with
// black text. Emits picked(index) on a click.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    SegmentedChoice(const QStringList& titles, double fontSize, double padding, QWidget* parent = nullptr);
    // -1 selects none.
    void setSelected(int index);
    int selected() const { return selected_; }
    // Where the selected capsule stands now, in segments (it slides on springQuick).
    double capsulePosition() const;
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList titles_;
    QFont font_;
    double padding_;
    int selected_ = -1;
    SpringValue* slide_; // where the capsule stands, in segments
};

// A label that draws a symbol by name.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, double size, QFont::Weight weight, const QBrush& color, QSize frame,
                QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setColor(const QBrush& color);
    QString symbol() const { return symbol_; }
    QBrush color() const { return color_; }
    // A filled circle behind the symbol; transparent for none.
    void setCircle(const QColor& circle);
    // Lets the symbol hop `height` points; the hop is the label's.
    Bounce* setBounce(double height);
    Bounce* bounce() const { return bounce_; }
    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    QFont::Weight weight_;
    QBrush color_;
    QSize frame_;
    QColor circle_ = Qt::transparent;
    Bounce* bounce_ = nullptr;
};

// A section's header row: its caption, then a faint count (set by the
// caller), 8 points apart and aligned to the left.
QHBoxLayout* captionRow(const QString& title, QLabel*& count, QWidget* parent);

// A scroll area without indicators over a column of rows 2 points apart;
// `column` is where the rows go.
QScrollArea* listScrollArea(QVBoxLayout*& column, QWidget* parent);

// Draws a symbol filled with `fill` (a colour or a gradient over the glyph),
// centred in `box`.
void drawFilledSymbol(QPainter& painter, const QRectF& box, const QString& symbol, double size,
                      QFont::Weight weight, const QBrush& fill, qreal devicePixelRatio);

#pragma once

#include "ui/PressButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class SymbolReplace;

// The colours of an accent pill: its content, its fill at rest and hovered,
// and its 1-point border (transparent for none).
struct PillColors {
    QColor content;
    QColor fill;
    QColor hoverFill;
    QColor border;
    // Everything in `accent`, at the pill style's opacities.
    static PillColors accent(const QColor& accent);
    // White at 60 % on a faint white capsule, without a border.
    static PillColors neutral();
};

// The header's pills (focus, keep awake): a capsule of one or more clickable
// parts side by side, each a symbol, a text with an optional running number
// and an optional chevron, parted by a thin line in the border colour. A
// click on a part emits partClicked with its index. A part's new symbol
// replaces the old one in place on springSnappy.
class AccentPill : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QString symbol; // none when empty
        QString text;   // none when empty
        QString number; // after the text, with tabular digits
        bool chevron = false;
        double chevronOpacity = 0.6;
        double leading = Theme::pill.padding;
        double trailing = Theme::pill.padding;
        QString toolTip;
        bool operator==(const Part&) const = default;
    };

    explicit AccentPill(QWidget* parent = nullptr);
    void setParts(const QList<Part>& parts);
    const QList<Part>& parts() const { return parts_; }
    void setColors(const PillColors& colors);
    const PillColors& colors() const { return colors_; }

    // The clickable rectangle of part `index`, in the pill's coordinates.
    QRectF partRect(int index) const;
    // The replace motion of part `index`'s symbol.
    const SymbolReplace& symbolReplace(int index) const { return *symbols_.at(index); }
    bool hovered() const { return hovered_; }
    QColor fillColor() const;
    QColor contentColor() const { return colors_.content; }
    QColor borderColor() const { return colors_.border; }
    static QFont labelFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void partClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double partWidth(const Part& part) const;
    int partAt(const QPointF& pos) const;

    QList<Part> parts_;
    QList<SymbolReplace*> symbols_;
    PillColors colors_;
    QuickValue* hover_;
    bool hovered_ = false;
    int pressedPart_ = -1;
};

#pragma once

#include "disk/DiskTypes.h"
#include "ui/CapsuleButton.h"
#include "ui/Controls.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DiskScanner;
class QHBoxLayout;
class QLabel;
class SpringValue;

// A painted row that repaints as the pointer enters and leaves it.
class DiskHoverRow : public QWidget {
    Q_OBJECT
public:
    explicit DiskHoverRow(QWidget* parent = nullptr);
    bool hovered() const { return hover_; }
    // 0 ... 1 easing towards hovered() on springQuick; the row's highlight.
    double hoverAmount() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hover_ = false;

private:
    SpringValue* hoverAmount_;
};

// A start page's feature line: the symbol in the accent, then the text.
QHBoxLayout* featureLine(const QString& symbol, const QString& text, QWidget* parent);

// The pill button of the disk pages (and the app manager's): a symbol or a
// spinner, then the title, on a capsule filled with `color` when prominent.
Theme::CapsuleButtonStyle diskActionStyle(const QColor& color, bool prominent);
CapsuleButton* diskActionButton(const QString& title, const QString& symbol, const QColor& color,
                                bool prominent, std::function<void()> action, QWidget* parent = nullptr);

// The footer's Empty Trash button: its title follows the Trash's size.
class EmptyTrashButton : public CapsuleButton {
    Q_OBJECT
public:
    explicit EmptyTrashButton(DiskScanner& disk, QWidget* parent = nullptr);
    static QString titleFor(bool emptying, std::optional<qint64> trashSize);

private:
    void refresh();
    DiskScanner& disk_;
};

// The tick circle: an outline when off, a filled circle with a check (on)
// or a minus (some).
void paintCheckCircle(QPainter& painter, const QRectF& rect, std::optional<bool> state, const QColor& color);

// Draws `text` in `rect` with `font` and `color`, one line, elided as asked.
void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
               Qt::TextElideMode elide = Qt::ElideRight);

// The confirmation card over the whole page: a scrim that dismisses, the
// card with its heading, detail and the Cancel and confirm buttons.
class DiskConfirmCard : public QWidget {
    Q_OBJECT
public:
    DiskConfirmCard(DiskScanner& disk, const DiskConfirm& confirm, QWidget* parent = nullptr);
    const DiskConfirm& confirm() const { return confirm_; }
    QColor color() const;
    QRectF cardRect() const;
    CapsuleButton* cancelButton() const { return cancel_; }
    CapsuleButton* confirmButton() const { return accept_; }
    void cancel();
    void accept();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutCard();
    double contentHeight() const;

    DiskScanner& disk_;
    DiskConfirm confirm_;
    CapsuleButton* cancel_;
    CapsuleButton* accept_;
};

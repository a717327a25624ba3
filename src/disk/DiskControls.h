#pragma once

#include "disk/DiskTypes.h"
#include "ui/Controls.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DiskScanner;
class QHBoxLayout;
class QLabel;
class QTimer;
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
class DiskActionButton : public PressButton {
    Q_OBJECT
public:
    DiskActionButton(const QString& title, const std::optional<QString>& symbol, const QColor& color,
                     bool prominent, bool busy, std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool busy() const { return busy_; }
    bool prominent() const { return prominent_; }
    void setTitle(const QString& title);
    void setSymbol(const std::optional<QString>& symbol);
    void setColor(const QColor& color);
    void setBusy(bool busy);

    // The drawn colours for the current state.
    QColor textColor() const;
    QColor fillColor() const;
    QColor shadowColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinner();

    QString title_;
    std::optional<QString> symbol_;
    QColor color_;
    bool prominent_;
    bool busy_;
    QTimer* spinner_;
    int spin_ = 0;
};

// The footer's Empty Trash button: its title follows the Trash's size.
class EmptyTrashButton : public DiskActionButton {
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

// A small spinner drawn into `rect` at the given step (0...11).
void paintSpinner(QPainter& painter, const QRectF& rect, int step, const QColor& color);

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
    DiskActionButton* cancelButton() const { return cancel_; }
    DiskActionButton* confirmButton() const { return accept_; }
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
    DiskActionButton* cancel_;
    DiskActionButton* accept_;
};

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
class SpringValue;
struct Spring;

// A selectable pill.
class Chip : public PressButton {
    Q_OBJECT
public:
    Chip(const QString& title, const std::optional<QString>& symbol, bool selected, const QColor& tint,
         std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool selected() const { return selected_; }
    void setTitle(const QString& title);
    void setSymbol(const std::optional<QString>& symbol);
    void setSelected(bool selected);
    void setTint(const QColor& tint);
    // From now on a change of selection eases into its look on `spring`
    // (while the chip is on screen) instead of changing at once.
    void animateSelection(const Spring& spring);
    // 0 unselected ... 1 selected, as drawn now.
    double selectionAmount() const;

    QColor contentColor() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int fixedHeight = Theme::chip.height;
    static constexpr double sidePadding = Theme::chip.padding;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString title_;
    std::optional<QString> symbol_;
    bool selected_;
    QColor tint_;
    SpringValue* selection_ = nullptr;
};

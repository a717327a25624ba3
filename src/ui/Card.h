#pragma once

#include "ui/Theme.h"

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

// A framed panel: the shared card around one content widget, or, with a
// style of its own, the ground of children the caller lays out.
class Card : public QWidget {
    Q_OBJECT
public:
    Card(double padding, QWidget* content, QWidget* parent = nullptr);
    explicit Card(const Theme::CardStyle& style, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    const Theme::CardStyle& style() const { return style_; }
    static constexpr double cornerRadius = Theme::card.radius;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::CardStyle style_;
    QPointer<QWidget> content_;
};

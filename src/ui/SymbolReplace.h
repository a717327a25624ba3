#pragma once

#include "ui/SpringValue.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

// A symbol that changes by the replace effect: the old one shrinks away and
// fades while the new one grows in from half its size, on a spring, and only
// while its owner is on screen (off screen the new symbol simply stands).
class SymbolReplace : public QObject {
    Q_OBJECT
public:
    static constexpr double smallest = 0.5;

    SymbolReplace(const Spring& spring, QWidget* owner);
    QString symbol() const { return symbol_; }
    QString previous() const { return previous_; }
    // A new symbol replaces the old one with the motion; a colour alone
    // changes at once.
    void setSymbol(const QString& symbol, const QColor& color, bool animate = true);
    bool replacing() const;
    // 0 at the start of a replace, 1 at rest (springs may pass 1 on the way).
    double progress() const { return progress_; }
    SpringAnimation* animation() const { return animation_; }
    // The scale the incoming symbol is drawn at now.
    double incomingScale() const;

    // Draws the symbol centred in `rect`, as Symbols::draw would; `color`,
    // when given, draws both symbols instead of their own colours.
    void paint(QPainter& painter, const QRectF& rect, double size, QFont::Weight weight,
               const std::optional<QColor>& color = std::nullopt) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    SpringAnimation* animation_;
    QString symbol_;
    QColor color_;
    QString previous_;
    QColor previousColor_;
    double progress_ = 1.0;
};

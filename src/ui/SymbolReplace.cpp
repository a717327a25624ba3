/*
 * Cross-fades two symbols under one spring-driven progress value. setSymbol moves the current
 * symbol into the previous one and starts the animation, its frames update progress and repaint
 * the owner, and paint draws both symbols from that progress. At rest the previous symbol is empty
 * and progress is 1, a state that the finished handler, the hide filter and an unanimated change
 * each restore.
 */
#include "ui/SymbolReplace.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

SymbolReplace::SymbolReplace(const Spring& spring, QWidget* owner)
    : QObject(owner), owner_(owner), animation_(new SpringAnimation(spring, this)) {
    animation_->setObjectName(QStringLiteral("symbolReplace"));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        owner_->update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        progress_ = 1.0;
        previous_.clear();
        owner_->update();
    });
    // Hidden, the new symbol simply stands: nothing runs off screen.
    owner_->installEventFilter(this);
}

bool SymbolReplace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && event->type() == QEvent::Hide && replacing()) {
        // Stopping in mid-motion does not signal finished, so the state of rest is set by hand
        // here.
        animation_->stop();
        progress_ = 1.0;
        previous_.clear();
    }
    return QObject::eventFilter(watched, event);
}

void SymbolReplace::setSymbol(const QString& symbol, const QColor& color, bool animate) {
    if (symbol == symbol_) {
        if (color != color_) {
            color_ = color;
            owner_->update();
        }
        return;
    }
    // A change during a replace starts over: the symbol that was coming in becomes the one that
    // leaves.
    animation_->stop();
    if (animate && owner_->isVisible() && !symbol_.isEmpty()) {
        // Taken before symbol_ and color_ are overwritten below. An empty current symbol has
        // nothing to shrink away, so the first symbol appears without motion.
        previous_ = symbol_;
        previousColor_ = color_;
        progress_ = 0.0;
        animation_->start();
    } else {
        previous_.clear();
        progress_ = 1.0;
    }
    symbol_ = symbol;
    color_ = color;
    owner_->update();
}

bool SymbolReplace::replacing() const {
    return animation_->state() != QAbstractAnimation::Stopped;
}

double SymbolReplace::incomingScale() const {
    if (!replacing())
        return 1.0;
    // Grows from 0.5 to 1: progress 0.5 gives 0.75, and an overshoot to 1.02 gives 1.01.
    return smallest + (1.0 - smallest) * progress_;
}

void SymbolReplace::paint(QPainter& painter, const QRectF& rect, double size, QFont::Weight weight,
                          const std::optional<QColor>& color) const {
    if (!replacing() || previous_.isEmpty()) {
        Symbols::draw(painter, rect, symbol_, size, weight, color.value_or(color_));
        return;
    }
    // Opacities and the shrinking scale must not follow the spring past 1; only the incoming scale
    // may overshoot.
    const double t = std::clamp(progress_, 0.0, 1.0);
    const double opacity = painter.opacity();
    const auto scaled = [&](const QString& name, const QColor& color, double scale, double alpha) {
        painter.save();
        painter.setOpacity(opacity * alpha);
        // Moves the origin to the centre and back around the scaling, so that the symbol grows in
        // place and not from the painter's origin.
        painter.translate(rect.center());
        painter.scale(scale, scale);
        painter.translate(-rect.center());
        Symbols::draw(painter, rect, name, size, weight, color);
        painter.restore();
    };
    // The old symbol leaves as the new one grows past it.
    scaled(previous_, color.value_or(previousColor_), 1.0 - (1.0 - smallest) * t, 1.0 - t);
    scaled(symbol_, color.value_or(color_), std::max(0.0, incomingScale()), t);
}

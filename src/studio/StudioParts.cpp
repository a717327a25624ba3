#include "studio/StudioParts.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace studio {

QLabel* text(const QString& content, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    return styledLabel(label, Symbols::systemFont(size, weight), color);
}

QLabel* symbol(const QString& name, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(name, size, QFont::Bold, color, 2.0));
    label->setFixedSize(int(std::ceil(size + 2)), int(std::ceil(size + 2)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

namespace {

class RedCapsule final : public PressButton {
public:
    RedCapsule(QString symbolName, QString title, double height, std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), symbol_(std::move(symbolName)), title_(std::move(title)) {
        setFixedHeight(int(height));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(Symbols::systemFont(13.5, QFont::DemiBold));
        return {int(m.horizontalAdvance(title_) + 15 + 8 + 32), height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        const double scale = pressStyle().scale();
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, recorderRed.lighter(112));
        g.setColorAt(1, recorderRed.darker(108));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, g);
        const QFont font = Symbols::systemFont(13.5, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(title_);
        const double total = 15 + 8 + textWidth;
        const double x = (width() - total) / 2.0;
        Symbols::draw(p, QRectF(x, (height() - 15) / 2.0, 15, 15), symbol_, 15, QFont::Bold, Qt::white);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 23, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
    }

private:
    QString symbol_;
    QString title_;
};

} // namespace

QWidget* redCapsuleButton(const QString& symbolName, const QString& title, double height,
                          std::function<void()> action, QWidget* parent) {
    return new RedCapsule(symbolName, title, height, std::move(action), parent);
}

} // namespace studio

#include "studio/StudioParts.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace studio {

QLabel* symbol(const QString& name, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(name, size, QFont::Bold, color, 2.0));
    label->setFixedSize(int(std::ceil(size + 2)), int(std::ceil(size + 2)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* redCapsuleButton(const QString& symbolName, const QString& title, double height,
                          std::function<void()> action, QWidget* parent) {
    const Theme::CapsuleButtonStyle style{.text = {13.5, QFont::DemiBold},
                                          .ink = Qt::white,
                                          .fill = recorderRed,
                                          .height = int(height),
                                          .padding = 16,
                                          .disabledOpacity = 0.5,
                                          .symbolSize = 15,
                                          .symbolSpacing = 8};
    auto* button = new CapsuleButton(title, style, std::move(action), parent);
    QLinearGradient g(0, 0, 0, style.height);
    g.setColorAt(0, recorderRed.lighter(112));
    g.setColorAt(1, recorderRed.darker(108));
    button->setFill(g);
    button->setSymbol(symbolName);
    button->setFixedHeight(style.height);
    return button;
}

} // namespace studio

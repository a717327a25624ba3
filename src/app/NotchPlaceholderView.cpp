/*
 * Paints the notch as one filled shape, hung from the top edge and centred, and repaints on each
 * model change. Size, open state and toast are read from the model at paint time, so nothing is
 * cached here.
 */
#include "app/NotchPlaceholderView.h"

#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "ui/Theme.h"

#include <QPainter>

NotchPlaceholderView::NotchPlaceholderView(NotchModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&model_, &NotchModel::changed, this, qOverload<>(&QWidget::update));
}

void NotchPlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = model_.panelSize();
    // A 300 wide panel in a 500 wide widget starts at x = 100.
    const QRectF body((width() - size.width()) / 2, 0, size.width(), size.height());
    const bool open = model_.expanded();
    const NotchShape shape = open ? NotchShape{10, 24} : NotchShape{6, 14};
    painter.fillPath(shape.path(body), open ? Theme::notchGround : QColor(Qt::black));

    // A toast shows only while collapsed; an open panel leaves it out.
    if (const std::optional<QString> toast = model_.toast(); toast && !open) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The toast's line sits at the bottom of the collapsed strip.
        const QRectF line(body.left(), body.bottom() - 32, body.width(), 32);
        painter.drawText(line, Qt::AlignCenter, *toast);
    }
}

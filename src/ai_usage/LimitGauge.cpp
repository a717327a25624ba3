#include "ai_usage/LimitGauge.h"

#include "ai_usage/UsageText.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr double gaugeSpacing = 8;
constexpr double labelSpacing = 2;


// Text drawn on one line, shrunk down to 80 % before it is cut.
void drawFitted(QPainter& p, const QRectF& rect, const QString& text, const QFont& base,
                const QColor& color) {
    QFont font = base;
    // Sizes may be set in points (fractional pixel sizes) or pixels.
    const bool points = base.pixelSize() <= 0;
    const double size = points ? base.pointSizeF() : base.pixelSize();
    for (double scale = 1.0; scale >= 0.8 - 1e-9; scale -= 0.05) {
        if (points)
            font.setPointSizeF(size * scale);
        else
            font.setPixelSize(std::max(1, int(std::round(size * scale))));
        if (QFontMetricsF(font).horizontalAdvance(text) <= rect.width())
            break;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

LimitGauge::LimitGauge(const LimitWindow& window, const QColor& tint, double size, const Clock& clock,
                       QWidget* parent)
    : QWidget(parent), window_(window), tint_(tint), size_(size), clock_(clock),
      shown_(new SpringValue(this, springSnappy(), fraction(window.percent))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double LimitGauge::shownFraction() const {
    return shown_->value();
}

void LimitGauge::animateFrom(double from) {
    shown_->jump(from);
    shown_->setTarget(fraction(window_.percent));
}

void LimitGauge::setRingSize(double size) {
    size_ = size;
    updateGeometry();
    update();
}

double LimitGauge::fraction(double percent) {
    return percent > 100 ? 1.0 : std::max(percent / 100, 0.004);
}

QString LimitGauge::resetLine() const {
    return window_.resetsAt ? UsageText::resetText(*window_.resetsAt, clock_.now())
                            : QStringLiteral("fresh window");
}

QSize LimitGauge::sizeHint() const {
    const double h = size_ + gaugeSpacing + QFontMetricsF(Theme::font(Theme::type::bodySemibold)).height() + labelSpacing +
                     QFontMetricsF(Theme::font(Theme::type::footnote)).height();
    return QSize(int(std::ceil(size_)), int(std::ceil(h)));
}

void LimitGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = size_ * 0.085;
    const QRectF ring((width() - size_) / 2 + line / 2, line / 2, size_ - line, size_ - line);
    const QColor color = UsageText::gaugeColor(window_.percent, tint_);
    p.setPen(QPen(whiteAt(0.08), line, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    p.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap));
    // From the top, clockwise.
    p.drawArc(ring, 90 * 16, -int(std::round(std::clamp(shown_->value(), 0.0, 1.0) * 360 * 16)));

    const QFont number = Symbols::systemFont(size_ * 0.24, QFont::Bold, true);
    const QFont used = Symbols::systemFont(std::max(size_ * 0.11, 9.0), QFont::Normal);
    const QString percent = UsageText::percentText(window_.percent);
    const QFontMetricsF nm(number), um(used);
    const double block = nm.height() + um.height();
    const double top = (size_ - block) / 2;
    p.setPen(window_.percent >= 75 ? color : QColor(Qt::white));
    const double w = Symbols::tabularWidth(percent, number);
    Symbols::drawTabular(p, QPointF((width() - w) / 2, top), percent, number);
    p.setFont(used);
    p.setPen(whiteAt(0.35));
    p.drawText(QRectF(0, top + nm.height(), width(), um.height()), Qt::AlignCenter, QStringLiteral("used"));

    double y = size_ + gaugeSpacing;
    const double lh = QFontMetricsF(Theme::font(Theme::type::bodySemibold)).height();
    drawFitted(p, QRectF(0, y, width(), lh), UsageText::gaugeLabel(window_.label), Theme::font(Theme::type::bodySemibold), Qt::white);
    y += lh + labelSpacing;
    drawFitted(p, QRectF(0, y, width(), QFontMetricsF(Theme::font(Theme::type::footnote)).height()), resetLine(), Theme::font(Theme::type::footnote),
               whiteAt(window_.resetsAt ? 0.40 : 0.30));
}

SourceBadge::SourceBadge(const ProviderUsage& usage, const Clock& clock, QWidget* parent)
    : QWidget(parent), usage_(usage), clock_(clock) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString SourceBadge::label() const {
    return UsageText::sourceBadge(usage_, clock_.now()).label;
}

QSize SourceBadge::sizeHint() const {
    const QFontMetricsF m(Symbols::systemFont(10, QFont::Normal));
    return QSize(int(std::ceil(5 + 4 + m.horizontalAdvance(label()))) + 1, int(std::ceil(m.height())));
}

bool SourceBadge::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                           UsageText::sourceBadge(usage_, clock_.now()).help, this);
        return true;
    }
    return QWidget::event(e);
}

void SourceBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UsageText::Badge badge = UsageText::sourceBadge(usage_, clock_.now());
    p.setPen(Qt::NoPen);
    p.setBrush(badge.live ? Theme::brightGreen : whiteAt(0.30));
    p.drawEllipse(QRectF(0, (height() - 5) / 2.0, 5, 5));
    p.setFont(Symbols::systemFont(10, QFont::Normal));
    p.setPen(whiteAt(0.40));
    p.drawText(QRectF(9, 0, width() - 9, height()), Qt::AlignVCenter | Qt::AlignLeft, badge.label);
}

OtherAccountRow::OtherAccountRow(const SavedAccount& account, const QColor& tint, const Clock& clock,
                                 std::function<void(const SavedAccount&)> forget, QWidget* parent)
    : QWidget(parent), account_(account), tint_(tint), clock_(clock), forget_(std::move(forget)) {
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OtherAccountRow::sizeHint() const {
    return QSize(240, 24);
}

bool OtherAccountRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                           UsageText::helpText(account_, clock_.now()), this);
        return true;
    }
    return QWidget::event(e);
}

void OtherAccountRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Forget this account"), this, [this] { forgetAccount(); });
    menu.exec(event->globalPos());
}

void OtherAccountRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, rect(), 8, whiteAt(0.035), Qt::transparent);
    const QDateTime now = clock_.now();
    const QFont chip = Symbols::systemFont(10.5, QFont::DemiBold);
    const QFont status = Symbols::systemFont(10, QFont::Normal);
    const QString statusText = UsageText::statusText(account_, now);
    const auto windows = UsageText::effectiveWindows(account_.usage.windows, now);

    // From the right: the status, then the chips; the e-mail takes the rest.
    double right = width() - 9;
    if (!statusText.isEmpty()) {
        const double w = QFontMetricsF(status).horizontalAdvance(statusText);
        p.setFont(status);
        p.setPen(whiteAt(0.35));
        p.drawText(QRectF(right - w, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, statusText);
        right -= w + 8;
    }
    const QFontMetricsF cm(chip);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QString name = it->shortLabel();
        const QString percent = UsageText::percentText(it->percent);
        const double pw = Symbols::tabularWidth(percent, chip);
        const double nw = cm.horizontalAdvance(name);
        const double x = right - pw - 3 - nw;
        p.setFont(chip);
        p.setPen(whiteAt(0.35));
        p.drawText(QRectF(x, 0, nw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        p.setPen(UsageText::percentTint(it->percent));
        Symbols::drawTabular(p, QPointF(right - pw, (height() - cm.height()) / 2), percent, chip);
        right = x - 8;
    }
    const QFont mail = Symbols::systemFont(11, QFont::Medium);
    p.setFont(mail);
    p.setPen(whiteAt(0.70));
    const double mailWidth = std::max(0.0, right - 9);
    p.drawText(QRectF(9, 0, mailWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(mail).elidedText(account_.email, Qt::ElideMiddle, mailWidth));
    Q_UNUSED(tint_);
}

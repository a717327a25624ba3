/*
 * Draws pairs of bars per day, with a weekday letter below, and reports which day was clicked.
 * Data enters through setDays; painting then derives every rectangle from plotArea, scaleHours and
 * bar, and every colour from strength, so nothing about the layout is cached. A change of
 * selection drives one animation whose progress fades the old and new day against each other. A
 * click only emits daySelected: the highlight moves when setDays is called with the new date.
 */
#include "services/UsageChart.h"

#include "ui/Controls.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double barRadius = 3;
constexpr double fadedOpacity = 0.35;
constexpr double labelOpacity = 0.45;
constexpr double labelSize = 10;
constexpr double labelGap = 4;      // between the bars' foot and the labels
constexpr double topMargin = 2;     // so the tallest bar's corners show whole
constexpr double groupShare = 0.64; // of a day's column the bar pair takes
constexpr double pairGap = 2;       // between a day's two bars
constexpr int screenSide = 0;
constexpr int trackedSide = 1;

// A round step (1, 2 or 5 times a power of ten) near `raw`.
double niceStep(double raw) {
    // The logarithm needs a positive `raw`; scaleHours guarantees that by returning early for
    // small totals. For 1.75 the power is 1 and the fraction 1.75, giving 2; for 0.6 they are 0.1
    // and 6, giving 1.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

} // namespace

UsageChart::UsageChart(QWidget* parent) : QWidget(parent), highlight_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    applySpringSnappy(highlight_);
    highlight_->setStartValue(0.0);
    highlight_->setEndValue(1.0);
    // Each animation step only stores the progress and asks for a repaint; strength turns it into
    // opacity.
    connect(highlight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
}

QFont UsageChart::labelFont() {
    return Symbols::systemFont(labelSize, QFont::Normal);
}

void UsageChart::setDays(const QList<Day>& days, const QDate& selected, const QLocale& locale) {
    // Identical input returns early, so repeated refreshes neither repaint nor disturb a running
    // fade.
    if (days == days_ && selected == selected_ && locale == locale_)
        return;
    // Only a new selection touches the animation. New hours for the same day leave a fade in
    // progress running. A hidden chart jumps straight to the end state with progress 1.
    if (selected != selected_) {
        previous_ = selected_;
        highlight_->stop();
        progress_ = 1;
        if (isVisible()) {
            progress_ = 0;
            highlight_->start();
        }
    }
    days_ = days;
    selected_ = selected;
    locale_ = locale;
    update();
}

// Both kinds of bar share this one scale, so their heights can be compared. With a tallest bar of
// 7 hours the step is niceStep(1.75) = 2, and rounding 3.5 steps up to 4 gives a top of 8.
double UsageChart::scaleHours() const {
    double tallest = 0;
    for (const Day& d : days_)
        tallest = std::max({tallest, d.screenHours, d.trackedHours});
    // Never less than an hour: a minute of use is a sliver, not a full bar.
    if (!(tallest > 1) || !std::isfinite(tallest))
        return 1;
    // About four steps up to the tallest bar, as an axis would mark them.
    const double step = niceStep(tallest / 4);
    return std::ceil(tallest / step) * step;
}

QRectF UsageChart::plotArea() const {
    const double labels = QFontMetricsF(labelFont()).height() + labelGap;
    // The label strip is taken off the height first; in a very low widget the plot shrinks to zero
    // rather than going negative, and bar then returns an empty rectangle.
    return QRectF(0, topMargin, width(), std::max(0.0, height() - topMargin - labels));
}

// Centres the pair in its day's column. With columns 50 wide the group is 32 and each bar 15, so
// the first day's bars start at 9 and 26, leaving 9 free on either side.
QRectF UsageChart::bar(int index, int side, double hours) const {
    const QRectF plot = plotArea();
    if (days_.isEmpty() || plot.isEmpty())
        return {};
    const double column = plot.width() / double(days_.size());
    const double group = column * groupShare;
    const double barWidth = std::max(1.0, (group - pairGap) / 2);
    const double left = plot.left() + column * index + (column - group) / 2 + side * (barWidth + pairGap);
    // The clamp keeps bars inside the plot; the height is measured up from the plot's foot.
    const double h = std::clamp(hours / scaleHours(), 0.0, 1.0) * plot.height();
    return QRectF(left, plot.bottom() - h, barWidth, h);
}

QRectF UsageChart::screenBar(int index) const {
    return bar(index, screenSide, days_.value(index).screenHours);
}

QRectF UsageChart::trackedBar(int index) const {
    return bar(index, trackedSide, days_.value(index).trackedHours);
}

// Tests y against the whole widget, not the plot, so the weekday labels and the space above short
// bars count as part of the column.
std::optional<int> UsageChart::dayAt(const QPointF& position) const {
    const QRectF plot = plotArea();
    if (days_.isEmpty() || plot.width() <= 0)
        return std::nullopt;
    const double x = position.x() - plot.left();
    if (x < 0 || x >= plot.width() || position.y() < 0 || position.y() > height())
        return std::nullopt;
    // The min guards against rounding at the right edge yielding an index one past the last day.
    return std::min(int(days_.size()) - 1, int(x / (plot.width() / double(days_.size()))));
}

// Blends from the old choice's opacity to the new one's. Halfway through, the day losing the
// highlight and the day gaining it both stand at 0.675; days that are neither stay at 0.35.
double UsageChart::strength(int index) const {
    const QDate day = days_.value(index).date;
    const double now = day == selected_ ? 1.0 : fadedOpacity;
    const double before = day == previous_ ? 1.0 : fadedOpacity;
    // The spring may overshoot; the opacity stays within its two ends.
    return std::clamp(before + (now - before) * progress_, fadedOpacity, 1.0);
}

QColor UsageChart::screenColor(int index) const {
    return withOpacity(Theme::screenTimePurple, strength(index));
}

QColor UsageChart::trackedColor(int index) const {
    return withOpacity(Theme::trackedOrange, strength(index));
}

QString UsageChart::weekdayLabel(int index) const {
    const int day = days_.value(index).date.dayOfWeek();
    const QString narrow = locale_.dayName(day, QLocale::NarrowFormat);
    // The C locale's narrow names are the days' numbers: take the short
    // name's first letter there.
    if (narrow.isEmpty() || narrow.front().isDigit())
        return locale_.dayName(day, QLocale::ShortFormat).left(1);
    return narrow;
}

void UsageChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < int(days_.size()); ++i) {
        const std::pair<QRectF, QColor> bars[] = {{screenBar(i), screenColor(i)},
                                                  {trackedBar(i), trackedColor(i)}};
        for (const auto& [r, color] : bars) {
            if (r.height() <= 0)
                continue;
            // Limiting the radius to half of each side keeps slivers well formed: a bar 2 high
            // gets a radius of 1.
            const double radius = std::min({barRadius, r.width() / 2, r.height() / 2});
            p.setBrush(color);
            p.drawRoundedRect(r, radius, radius);
        }
    }
    const QRectF plot = plotArea();
    const QFont font = labelFont();
    const double column = days_.isEmpty() ? 0 : plot.width() / double(days_.size());
    p.setFont(font);
    p.setPen(whiteAt(labelOpacity));
    const QRectF labels(plot.left(), plot.bottom() + labelGap, plot.width(), QFontMetricsF(font).height());
    for (int i = 0; i < int(days_.size()); ++i)
        p.drawText(QRectF(labels.left() + column * i, labels.top(), column, labels.height()),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, weekdayLabel(i));
}

void UsageChart::mousePressEvent(QMouseEvent* event) {
    pressedDay_ = event->button() == Qt::LeftButton ? dayAt(event->position()) : std::nullopt;
}

void UsageChart::mouseReleaseEvent(QMouseEvent* event) {
    // Taking the pressed day out clears it whatever happens next, so a stale press can't pair with
    // a later release. Releasing over another column or outside the chart cancels the click.
    const std::optional<int> pressed = std::exchange(pressedDay_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed || dayAt(event->position()) != pressed)
        return;
    Q_EMIT daySelected(days_.value(*pressed).start);
}

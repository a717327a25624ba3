/*
 * Computes and paints two charts: a timeline of sessions across a day, and stacked bars of hours
 * per day. The statsChart functions turn intervals, calendars and locales into domains, marks,
 * slots and axis values, without touching a widget. The setters run them, compare the outcome with
 * what is held, and store it and repaint only on a difference. Painting then works from the stored
 * lists, whose indexes belong together: labels with marks, slot numbers with bars.
 */
#include "services/StatsCharts.h"

#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/LocalePattern.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double gridOpacity = 0.08;
constexpr double hourLabelOpacity = 0.4;
constexpr double dayLabelOpacity = 0.45;
constexpr double labelGap = 4;   // between the plot and its axis labels
constexpr double labelInset = 2; // a leading label's distance from its mark

const QFont& axisFont() {
    static const QFont f = Symbols::systemFont(10, QFont::Normal);
    return f;
}

double axisLineHeight() {
    return std::ceil(QFontMetricsF(axisFont()).height());
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    // The rect functions return an empty rectangle for what cannot be placed, and this is where
    // such a bar drops out.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // A radius over half a side would not fit, so a bar 3 px wide gets 1.5 at most.
    const double rr = std::min({radius, r.width() / 2, r.height() / 2});
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, rr, rr);
}

} // namespace

namespace statsChart {

QColor colorOf(const QString& colorHex) {
    return colorHex.isEmpty() ? Theme::systemGray : colorFromHex(colorHex);
}

DateInterval timelineDomain(const QList<trackedTime::Session>& sessions, const QDateTime& now,
                            const DateInterval& today, const Calendar& current) {
    // The first entry's start and the last entry's end stand for the whole list, so the sessions
    // have to come in time order.
    const QDateTime first = sessions.isEmpty() ? now : sessions.first().start;
    // Starts on the full hour before the first session: 9:40 gives 8:00. Shortly after midnight,
    // 0:20 gives 0:00 because the hour is held at 0 and does not slip into the day before.
    const int hour = std::max(current.time(first).hour() - 1, 0);
    QDateTime lower = current.moment(current.date(first), QTime(hour, 0));
    // The chosen full hour may not exist on a day when the clocks change; the first moment itself
    // then serves as the start.
    if (!lower.isValid())
        lower = first;
    const QDateTime last = sessions.isEmpty() ? now : sessions.last().end;
    // Leaves an hour of room after the last end or now, whichever is later, but never past the end
    // of today: 17:20 gives 18:20, while 23:30 stops at midnight.
    return DateInterval{lower, std::min(std::max(last, now).addSecs(3600), today.end)};
}

QList<QDateTime> timelineMarks(const DateInterval& domain, const Calendar& current) {
    QList<QDateTime> marks;
    if (!domain.start.isValid() || !domain.end.isValid())
        return marks;
    // The end's own date is included, since a domain that ends at midnight reaches into the next
    // date, whose 0:00 mark still belongs to it.
    for (QDate day = current.date(domain.start); day <= current.date(domain.end); day = day.addDays(1)) {
        for (int hour = 0; hour < 24; hour += 2) {
            const QDateTime m = current.moment(day, QTime(hour, 0));
            if (!m.isValid() || current.time(m).hour() != hour || current.time(m).minute() != 0)
                continue; // skipped by a daylight-saving jump
            if (m >= domain.start && m <= domain.end && (marks.isEmpty() || marks.last() != m))
                marks.append(m);
        }
    }
    return marks;
}

QString hourLabel(const QDateTime& moment, const Calendar& current) {
    const QLocale& locale = current.locale();
    const int hour = current.time(moment).hour();
    const QList<PatternToken> tokens = tokenizePattern(locale.timeFormat(QLocale::ShortFormat));
    QString hourField;
    bool periodFirst = false;
    bool period = false;
    for (const PatternToken& t : tokens) {
        if (!t.field)
            continue;
        // Just the first hour field counts; its length later decides the padding.
        if ((t.letter == u'h' || t.letter == u'H') && hourField.isEmpty())
            hourField = t.text;
        else if (t.letter == u'a' || t.letter == u'A') {
            period = true;
            // A day period met before any hour field goes in front of the number, as in a pattern
            // like "a h:mm".
            periodFirst = hourField.isEmpty();
        }
    }
    // CLDR's "h" is the 12-hour cycle even where Qt knows no day period.
    const bool twelveHour = period || hourField.startsWith(u'h');
    if (!twelveHour) {
        // A pattern with "HH" pads 9 to "09" and one with "H" leaves it as 9. The padding uses the
        // locale's own zero, so the digits do not mix scripts.
        const int width = hourField.size() >= 2 ? 2 : 1;
        return locale.toString(hour).rightJustified(width, locale.zeroDigit().at(0));
    }
    // Hours 0 and 12 both read 12 on this clock, and 13 becomes 1; the marker tells the halves of
    // the day apart.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    const QString marker = hour < 12 ? locale.amText() : locale.pmText();
    const QString number = locale.toString(h12);
    return periodFirst ? marker + u' ' + number : number + u' ' + marker;
}

QList<DaySlot> daySlots(const DateInterval& interval, const Calendar& cal) {
    QList<DaySlot> slots;
    QDateTime day = interval.start;
    while (day.isValid() && day < interval.end) {
        // Steps by calendar day and not by 24 hours, so a day of 23 or 25 hours at a clock change
        // still gets exactly one slot.
        const QDateTime next = cal.addDays(day, 1);
        // A step that fails or does not move forward would keep the loop running for ever.
        if (!next.isValid() || next <= day)
            break;
        slots.append(DaySlot{day, next});
        day = next;
    }
    return slots;
}

QList<DayMark> dayMarks(stats::Range range, const QList<DaySlot>& slots, const Calendar& current) {
    QList<DayMark> marks;
    const QLocale& locale = current.locale();
    // A month has too many days to label each one, so every fifth slot gets its day number:
    // starting on the 1st, that is 1, 6, 11 and so on. Other ranges name the weekday of each slot.
    const int stride = range == stats::Range::month ? 5 : 1;
    for (qsizetype i = 0; i < slots.size(); i += stride) {
        const QDate date = current.date(slots[i].start);
        const QString label = range == stats::Range::month
                                  ? locale.toString(date.day())
                                  : locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        marks.append(DayMark{int(i), label});
    }
    return marks;
}

QList<double> hourAxisValues(double tallest) {
    // Written as a negated comparison so that NaN is caught too. With nothing to show the axis
    // runs to 1, which keeps the logarithm below defined and the top value above 0.
    if (!(tallest > 0) || !std::isfinite(tallest))
        tallest = 1;
    // Aims at about four steps and rounds the step up to 1, 2, 5 or 10 times a power of ten. For 7
    // hours the rough step is 1.75, which becomes 2, and the values are 0, 2, 4, 6 and 8. The last
    // value is at or above the tallest bar, so bars fit the plot.
    const double rough = tallest / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double norm = rough / magnitude;
    const double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    // The small deduction absorbs floating-point noise; without it a quotient a hair above a whole
    // number would add an empty step on top.
    const int count = int(std::ceil(tallest / step - 1e-9));
    QList<double> values;
    for (int i = 0; i <= count; ++i)
        values.append(i * step);
    return values;
}

QString hourAxisLabel(double hours) {
    // Converting NaN to an integer is undefined, so it gets no label.
    if (std::isnan(hours))
        return {};
    return QString::number(qint64(std::trunc(hours))) + u'h';
}

} // namespace statsChart

// ---- TimelineChart

TimelineChart::TimelineChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(chartHeight);
}

void TimelineChart::setSessions(const QList<trackedTime::Session>& sessions, const DateInterval& domain,
                                const Calendar& current) {
    // Marks and labels are worked out before the comparison because they also depend on the
    // calendar and its locale: the same sessions with another time format still need a repaint.
    QList<QDateTime> marks = statsChart::timelineMarks(domain, current);
    QList<QString> labels;
    for (const QDateTime& m : marks)
        labels.append(statsChart::hourLabel(m, current));
    if (sessions == sessions_ && domain == domain_ && labels == labels_ && marks == marks_)
        return;
    sessions_ = sessions;
    domain_ = domain;
    marks_ = std::move(marks);
    labels_ = std::move(labels);
    update();
}

QList<QString> TimelineChart::labels() const {
    return labels_;
}

double TimelineChart::plotHeight() const {
    return std::max(0.0, height() - axisLineHeight() - labelGap);
}

double TimelineChart::xOf(const QDateTime& moment) const {
    // An empty or reversed domain has no scale, so everything falls on the left edge instead of
    // dividing by zero.
    const double span = double(domain_.start.msecsTo(domain_.end));
    if (span <= 0)
        return 0;
    const double t = double(domain_.start.msecsTo(moment)) / span;
    // Moments outside the domain are held at its edges, so a session that began earlier is drawn
    // from the left border on.
    return std::clamp(t, 0.0, 1.0) * width();
}

QRectF TimelineChart::barRect(qsizetype index) const {
    if (index < 0 || index >= sessions_.size())
        return {};
    const trackedTime::Session& s = sessions_[index];
    const double left = xOf(s.start);
    const double top = (plotHeight() - barHeight) / 2;
    return QRectF(left, top, std::max(0.0, xOf(s.end) - left), barHeight);
}

void TimelineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double plot = plotHeight();
    p.setFont(axisFont());
    const QFontMetricsF metrics(axisFont());
    // Starts below any possible label position, so the first label is never rejected for
    // overlapping.
    double labelsEnd = -1;
    for (qsizetype i = 0; i < marks_.size(); ++i) {
        const double x = xOf(marks_[i]);
        p.setPen(QPen(whiteAt(gridOpacity), 1));
        p.drawLine(QPointF(x, 0), QPointF(x, plot));
        // A label that would run past the chart or into the one before is left out.
        const double w = metrics.horizontalAdvance(labels_[i]);
        const double left = x + labelInset;
        if (left + w > width() || left < labelsEnd)
            continue;
        p.setPen(whiteAt(hourLabelOpacity));
        p.drawText(QRectF(left, plot + labelGap, w + 1, axisLineHeight()), Qt::AlignLeft | Qt::AlignTop,
                   labels_[i]);
        // The end moves on just for labels that were drawn, gap included, so after a skipped label
        // the next one is measured against the last visible one.
        labelsEnd = left + w + labelGap;
    }
    // Bars come after the grid so that they cover its lines.
    for (qsizetype i = 0; i < sessions_.size(); ++i)
        fillRounded(p, barRect(i), barRadius, statsChart::colorOf(sessions_[i].colorHex));
}

// ---- DayBarChart

DayBarChart::DayBarChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DayBarChart::setBars(const QList<trackedTime::DayBar>& bars, stats::Range range,
                          const DateInterval& interval, const Calendar& cal, const Calendar& current) {
    QList<statsChart::DaySlot> slots = statsChart::daySlots(interval, cal);
    QList<qsizetype> slotOf;
    QList<double> heights(slots.size(), 0.0);
    for (const trackedTime::DayBar& bar : bars) {
        // A bar belongs to the slot that starts at exactly its day. One without a match keeps -1:
        // it is not drawn and does not stretch the axis, but it still takes an entry, so slotOf
        // stays parallel to bars.
        qsizetype at = -1;
        for (qsizetype i = 0; i < slots.size(); ++i)
            if (slots[i].start == bar.day) {
                at = i;
                break;
            }
        slotOf.append(at);
        // Bars of one day are stacked, so the axis has to fit their sum and not the largest single
        // one.
        if (at >= 0)
            heights[at] += bar.hours;
    }
    const double tallest = heights.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end());
    QList<statsChart::DayMark> marks = statsChart::dayMarks(range, slots, current);
    QList<double> axis = statsChart::hourAxisValues(tallest);
    const bool centred = range != stats::Range::month;
    // slotOf needs no comparison of its own, as it follows from the bars and the slots.
    if (bars == bars_ && slots == slots_ && marks == marks_ && axis == axis_ && centred == centredLabels_)
        return;
    bars_ = bars;
    slotOf_ = std::move(slotOf);
    slots_ = std::move(slots);
    marks_ = std::move(marks);
    axis_ = std::move(axis);
    centredLabels_ = centred;
    update();
}

QList<QString> DayBarChart::axisLabels() const {
    QList<QString> labels;
    for (double v : axis_)
        labels.append(statsChart::hourAxisLabel(v));
    return labels;
}

double DayBarChart::axisWidth() const {
    const QFontMetricsF metrics(axisFont());
    double w = 0;
    for (const QString& label : axisLabels())
        w = std::max(w, metrics.horizontalAdvance(label));
    // The column is as wide as the widest label, so the plot's left edge moves when the axis
    // values change.
    return std::ceil(w) + labelGap;
}

QRectF DayBarChart::plotRect() const {
    const double left = axisWidth();
    // Room above for the top value's label, which sits on its grid line.
    const double top = std::ceil(axisLineHeight() / 2);
    const double bottom = height() - axisLineHeight() - labelGap;
    return QRectF(left, top, std::max(0.0, width() - left), std::max(0.0, bottom - top));
}

QRectF DayBarChart::segmentRect(qsizetype index) const {
    if (index < 0 || index >= bars_.size() || slotOf_[index] < 0 || slots_.isEmpty() || axis_.isEmpty())
        return {};
    const QRectF plot = plotRect();
    const double top = axis_.last();
    if (top <= 0)
        return {};
    const qsizetype slot = slotOf_[index];
    // The records of a day before this one lie under it.
    double base = 0;
    // The order of the list is the order of the stack. With an axis up to 4, a plot 200 px high
    // and bars of 2 and 1 hours on one day, the first fills the lowest 100 px and the second goes
    // from 100 to 150.
    for (qsizetype i = 0; i < index; ++i)
        if (slotOf_[i] == slot)
            base += bars_[i].hours;
    const double slotWidth = plot.width() / double(slots_.size());
    // The bar takes 70% of its slot and the rest is split on both sides: a 40 px slot holds a 28
    // px bar with 6 px left and right.
    const double barWidth = slotWidth * 0.7;
    const double left = plot.left() + slot * slotWidth + (slotWidth - barWidth) / 2;
    const double y0 = plot.bottom() - base / top * plot.height();
    const double y1 = plot.bottom() - (base + bars_[index].hours) / top * plot.height();
    return QRectF(left, y1, barWidth, y0 - y1);
}

void DayBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    p.setFont(axisFont());
    const QFontMetricsF metrics(axisFont());
    const double lineHeight = axisLineHeight();
    const double top = axis_.isEmpty() ? 0 : axis_.last();
    for (double v : axis_) {
        // Uses the same scale as segmentRect(), so a bar of 2 hours ends exactly on the line for
        // 2.
        const double y = top > 0 ? plot.bottom() - v / top * plot.height() : plot.bottom();
        p.setPen(QPen(whiteAt(gridOpacity), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(whiteAt(hourLabelOpacity));
        p.drawText(QRectF(0, y - lineHeight / 2, plot.left() - labelGap, lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, statsChart::hourAxisLabel(v));
    }
    for (qsizetype i = 0; i < bars_.size(); ++i)
        fillRounded(p, segmentRect(i), barRadius, statsChart::colorOf(bars_[i].colorHex));
    // Without slots there is no slot width to divide by and no day to label.
    if (slots_.isEmpty())
        return;
    const double slotWidth = plot.width() / double(slots_.size());
    p.setPen(whiteAt(dayLabelOpacity));
    const QRectF row(0, plot.bottom() + labelGap, 0, lineHeight);
    for (const statsChart::DayMark& mark : marks_) {
        const double slotLeft = plot.left() + mark.slot * slotWidth;
        const double w = metrics.horizontalAdvance(mark.label) + 1;
        // Weekday names sit centred under their bars. Month numbers can be wider than their narrow
        // slots, so they start at the slot's left edge and run on below the unlabelled days after
        // it.
        const double left = centredLabels_ ? slotLeft + (slotWidth - w) / 2 : slotLeft;
        p.drawText(QRectF(left, row.top(), w, lineHeight), Qt::AlignLeft | Qt::AlignTop, mark.label);
    }
}

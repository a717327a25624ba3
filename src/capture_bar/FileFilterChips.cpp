/*
 * Shows a file query as a row of chips, with a spinner in front while a search runs. setQuery()
 * turns the query into items once, and the size hints and painting both work from that list. They
 * must add up the same widths and gaps, or the row would be clipped or leave a gap. The item
 * without a symbol is the hint, which is drawn as plain text and has to come last.
 */
#include "capture_bar/FileFilterChips.h"

#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double spacing = 5;
constexpr double chipHeight = 20;
constexpr double chipPadding = 6;
constexpr double chipRadius = 6;
constexpr double symbolSize = 9;
constexpr double symbolGap = 3;
constexpr double spinnerSize = 12;
constexpr double spinnerGap = 2;
constexpr double contentOpacity = 0.70;
constexpr double fillOpacity = 0.07;
constexpr double hintOpacity = 0.30;


// Needs an item with a symbol, which it dereferences unchecked. A symbol 9 wide and text 40 wide
// give 6 + 9 + 3 + 40 + 6 = 64.
double chipWidth(const FileFilterChips::Item& item) {
    const double text = QFontMetricsF(Theme::font(Theme::type::smallMedium)).horizontalAdvance(item.text);
    const double symbol = Symbols::sizeOf(*item.symbol, symbolSize).width();
    return chipPadding + symbol + symbolGap + text + chipPadding;
}

} // namespace

FileFilterChips::FileFilterChips(QWidget* parent) : QWidget(parent) {
    // Twelve steps of 80 ms make one turn in just under a second.
    spin_.setInterval(80);
    connect(&spin_, &QTimer::timeout, this, [this] {
        spinStep_ = (spinStep_ + 1) % 12;
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Items for the default query, so the size hints are right before the first setQuery().
    items_ = items(query_, QDir::homePath());
}

void FileFilterChips::setQuery(const FileQuery& query, bool searching) {
    query_ = query;
    searching_ = searching;
    items_ = items(query_, QDir::homePath());
    updateSpinner();
    // The size hint depends on the items and the spinner, so the layout has to ask again.
    updateGeometry();
    update();
}

QString FileFilterChips::folderLabel(const std::optional<QString>& scope, const QString& home) {
    if (!scope)
        return QStringLiteral("Home");
    QString label = *scope;
    // The added slash keeps a sibling out: with home "/home/u", "/home/u/docs" becomes "~/docs"
    // but "/home/u2" stays whole.
    if (!home.isEmpty() && (label == home || label.startsWith(home + u'/')))
        label = u"~" + label.mid(home.size());
    return label == u"~" ? QStringLiteral("Home") : label;
}

QString FileFilterChips::fileSize(qint64 bytes) {
    return formatFileSize(bytes);
}

// The folder chip is there for every query, so the list is never empty; the other chips appear
// only for criteria that are set.
QList<FileFilterChips::Item> FileFilterChips::items(const FileQuery& q, const QString& home) {
    QList<Item> out;
    out.append({QStringLiteral("folder"), folderLabel(q.scope, home)});
    for (const QString& label : q.kindLabels)
        out.append({QStringLiteral("square.grid.2x2"), label});
    if (!q.exts.isEmpty()) {
        QStringList dotted;
        for (const QString& ext : q.exts)
            dotted.append(u"." + ext);
        out.append({QStringLiteral("doc"), dotted.join(u' ')});
    }
    if (q.sinceLabel)
        out.append({QStringLiteral("clock"), *q.sinceLabel});
    if (q.minSize)
        out.append({QStringLiteral("arrow.up"), u"> " + fileSize(*q.minSize)});
    if (q.maxSize)
        out.append({QStringLiteral("arrow.down"), u"< " + fileSize(*q.maxSize)});
    if (!q.contentWords.isEmpty())
        out.append({QStringLiteral("text.quote"), q.contentWords.join(u' ')});
    // Added last, because painting stops at it and minimumSizeHint() looks for it at the back.
    if (q.hasNoTerms() && !q.hasFilters())
        out.append({std::nullopt, QStringLiteral("Recent · or describe it")});
    return out;
}

QSize FileFilterChips::sizeHint() const {
    // The spinner takes 12 + 2 + 5 = 19, the same advance that paintEvent() makes.
    double width = searching_ ? spinnerSize + spinnerGap + spacing : 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (i > 0)
            width += spacing;
        width += items_[i].symbol ? chipWidth(items_[i])
                                  : QFontMetricsF(Theme::font(Theme::type::small)).horizontalAdvance(items_[i].text);
    }
    // Rounded up, so a fractional width doesn't cut the last item.
    return {int(std::ceil(width)), int(chipHeight)};
}

QSize FileFilterChips::minimumSizeHint() const {
    // Everything but the hint keeps its size; the hint may be cut.
    QSize size = sizeHint();
    if (!items_.isEmpty() && !items_.back().symbol)
        size.rwidth() -= int(QFontMetricsF(Theme::font(Theme::type::small)).horizontalAdvance(items_.back().text));
    return size;
}

void FileFilterChips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    double x = 0;
    if (searching_) {
        // An indeterminate spinner: twelve spokes, the brightest turning.
        const QPointF centre(x + spinnerSize / 2, midY);
        for (int i = 0; i < 12; ++i) {
            // Spoke 0 points up and the rest follow clockwise, as y grows downwards.
            const double angle = (i * 30.0) * M_PI / 180.0;
            // Steps since the spoke was the brightest; adding 12 keeps it from going negative. At
            // step 2, spoke 5 has age (2 - 5 + 12) % 12 = 9.
            const int age = (spinStep_ - i + 12) % 12;
            // Opacity falls from 0.85 at age 0 to about 0.16 at age 11, so no spoke vanishes.
            p.setPen(QPen(whiteAt(0.75 * (1.0 - age / 12.0) + 0.1), 1.3, Qt::SolidLine, Qt::RoundCap));
            const QPointF dir(std::sin(angle), -std::cos(angle));
            p.drawLine(centre + dir * (spinnerSize * 0.22), centre + dir * (spinnerSize * 0.48));
        }
        x += spinnerSize + spinnerGap + spacing;
    }
    const QColor content = whiteAt(contentOpacity);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (i > 0)
            x += spacing;
        if (!item.symbol) {
            p.setFont(Theme::font(Theme::type::small));
            p.setPen(whiteAt(hintOpacity));
            // The width is held at zero or more, for when the chips already fill the widget.
            const QRectF rect(x, 0, std::max(0.0, width() - x), height());
            p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(Theme::font(Theme::type::small)).elidedText(item.text, Qt::ElideRight, rect.width()));
            break;
        }
        const double w = chipWidth(item);
        const QRectF chip(x, midY - chipHeight / 2, w, chipHeight);
        QPainterPath shape;
        shape.addRoundedRect(chip, chipRadius, chipRadius);
        p.fillPath(shape, whiteAt(fillOpacity));
        const QSizeF symbol = Symbols::sizeOf(*item.symbol, symbolSize);
        Symbols::draw(p, QRectF(x + chipPadding, midY - symbol.height() / 2, symbol.width(), symbol.height()),
                      *item.symbol, symbolSize, QFont::DemiBold, content);
        p.setFont(Theme::font(Theme::type::smallMedium));
        p.setPen(content);
        p.drawText(QRectF(x + chipPadding + symbol.width() + symbolGap, chip.top(), w, chipHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, item.text);
        x += w;
    }
}

void FileFilterChips::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A search set while the widget was hidden left the timer stopped, so it starts here.
    updateSpinner();
}

void FileFilterChips::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    spin_.stop();
}

// The timer runs only while a search is on and the widget is visible, so a hidden row causes no
// wakeups.
void FileFilterChips::updateSpinner() {
    if (searching_ && isVisible())
        spin_.start();
    else
        spin_.stop();
}

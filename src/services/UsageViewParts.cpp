/*
 * Paints app icons, card captions, titled figures and legend entries directly, with no child
 * widgets for the texts. A setter stores the new content, asks for a new layout where the size may
 * change and schedules a repaint. sizeHint and paintEvent then work out the same fonts, gaps and
 * widths separately, so a change to one has to be made in the other too. The caption and the
 * figure block cut long texts with an ellipsis, while the legend item draws digits of equal width
 * and shares a DigitRoll between setSeconds and paintEvent.
 */
#include "services/UsageViewParts.h"

#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double captionSize = 10;
constexpr double captionTracking = 1;
constexpr double captionOpacity = 0.45;
constexpr double captionSymbolGap = 5;

constexpr double iconSide = 18;
constexpr double iconGap = 6;
constexpr double dimOpacity = 0.35;

constexpr double legendSize = 10.5;
constexpr double legendDot = 6;
constexpr double legendGap = 4;
constexpr double legendTitleOpacity = 0.4;

// Rounds up because size hints are whole pixels: a text 40.2 wide would be elided in 40, while 41
// holds it.
int ceilInt(double v) {
    return int(std::ceil(v));
}

// `text` on one line from `rect`'s left, ending in an ellipsis when it does
// not fit.
void drawElided(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                const QColor& color) {
    const QFontMetricsF m(font);
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

// QIcon paints into whole-pixel rects, so a fractional one grows to the pixels around it: a top of
// 3.5 with height 18 becomes 3 to 22, which is 19 high.
void paintAppIcon(QPainter& painter, const QRectF& rect, const QIcon& icon) {
    if (icon.isNull())
        Symbols::draw(painter, rect, QStringLiteral("app"), rect.height(), QFont::Normal, whiteAt(0.55));
    else
        icon.paint(&painter, rect.toAlignedRect());
}

// ---- CaptionLabel

CaptionLabel::CaptionLabel(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(symbol), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont CaptionLabel::font() {
    QFont f = Symbols::systemFont(captionSize, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, captionTracking);
    return f;
}

void CaptionLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QSize CaptionLabel::sizeHint() const {
    const QFontMetricsF m(font());
    const double symbol = Symbols::sizeOf(symbol_, captionSize).width();
    // A symbol that measures no width takes no gap either, so the text starts at the left edge.
    // paintEvent makes the same choice.
    const double gap = symbol > 0 ? captionSymbolGap : 0;
    return {ceilInt(symbol + gap + m.horizontalAdvance(shownText())), ceilInt(std::max(m.height(), symbol))};
}

void CaptionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = whiteAt(captionOpacity);
    const QRectF r(rect());
    const double symbol = Symbols::sizeOf(symbol_, captionSize).width();
    double x = 0;
    if (symbol > 0) {
        Symbols::draw(p, QRectF(0, 0, symbol, r.height()), symbol_, captionSize, QFont::Bold, color);
        x = symbol + captionSymbolGap;
    }
    // A widget narrower than symbol and gap would give the text a negative width; it gets 0
    // instead.
    drawElided(p, QRectF(x, 0, std::max(0.0, r.width() - x), r.height()), shownText(), font(), color);
}

// ---- StatBlock

const StatBlock::Style StatBlock::stat{9, 0.8, 17, 10, 1};
const StatBlock::Style StatBlock::metric{8.5, 0.7, 15, 9.5, 0};

StatBlock::StatBlock(const Style& style, const QString& title, QWidget* parent)
    : QWidget(parent), style_(style), title_(title), valueColor_(Qt::white) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont StatBlock::titleFont() const {
    QFont f = Symbols::systemFont(style_.titleSize, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, style_.titleTracking);
    return f;
}

QFont StatBlock::valueFont() const {
    return Symbols::systemFont(style_.valueSize, QFont::Bold, true);
}

QFont StatBlock::subFont() const {
    return Symbols::systemFont(style_.subSize, QFont::Normal);
}

void StatBlock::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    updateGeometry();
    update();
}

void StatBlock::setValue(const QString& value, const QColor& color) {
    if (value == value_ && color == valueColor_)
        return;
    value_ = value;
    valueColor_ = color;
    updateGeometry();
    update();
}

void StatBlock::setSubLine(const std::optional<QString>& text, const QColor& color) {
    if (text == subLine_ && color == subColor_)
        return;
    // Only a sub-line that appears or goes changes the height, so only that asks for a new layout.
    // A longer text keeps the width the block has and is elided in it. An empty string still
    // counts as present and takes up its line.
    const bool heightChanges = text.has_value() != subLine_.has_value();
    subLine_ = text;
    subColor_ = color;
    if (heightChanges)
        updateGeometry();
    update();
}

// QIcon has no equality operator, so there is no early return here as in the other setters. A null
// QIcon still counts as an icon: it keeps its place and paintAppIcon draws the generic symbol
// there.
void StatBlock::setIcon(const std::optional<QIcon>& icon) {
    icon_ = icon;
    updateGeometry();
    update();
}

// The width is that of the widest line, with the icon and its gap (18 + 6 = 24) counted into the
// value's line. The height comes from the fonts alone, so an icon adds nothing to it.
QSize StatBlock::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF value(valueFont());
    const double iconPart = hasIcon() ? iconSide + iconGap : 0;
    double width =
        std::max(title.horizontalAdvance(title_.toUpper()), iconPart + value.horizontalAdvance(value_));
    double height = title.height() + style_.spacing + value.height();
    if (subLine_) {
        const QFontMetricsF sub(subFont());
        width = std::max(width, sub.horizontalAdvance(*subLine_));
        height += style_.spacing + sub.height();
    }
    return {ceilInt(width), ceilInt(height)};
}

// Width 0 lets a layout squeeze the block below its texts, which are then elided. The height has
// no such way out, so it stays in full.
QSize StatBlock::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void StatBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QFontMetricsF title(titleFont());
    const QFontMetricsF value(valueFont());
    double y = 0;
    drawElided(p, QRectF(0, y, w, title.height()), title_.toUpper(), titleFont(), whiteAt(dimOpacity));
    y += title.height() + style_.spacing;
    double x = 0;
    if (hasIcon()) {
        const QRectF iconRect(0, y + (value.height() - iconSide) / 2, iconSide, iconSide);
        paintAppIcon(p, iconRect, *icon_);
        x = iconSide + iconGap;
    }
    drawElided(p, QRectF(x, y, std::max(0.0, w - x), value.height()), value_, valueFont(), valueColor_);
    y += value.height() + style_.spacing;
    if (subLine_) {
        const QFontMetricsF sub(subFont());
        drawElided(p, QRectF(0, y, w, sub.height()), *subLine_, subFont(), subColor_);
    }
}

// ---- LegendItem

LegendItem::LegendItem(const QColor& color, const QString& title, QWidget* parent)
    : QWidget(parent), color_(color), title_(title), value_(formatDuration(0)),
      roll_(new DigitRoll(springSnappy(), DigitRoll::Direction::up, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    roll_->animation()->setObjectName(QStringLiteral("legendRoll"));
    // Set without a roll, so that the roll and `value_` start out from the same text.
    roll_->setText(value_, false);
}

QFont LegendItem::font() {
    return Symbols::systemFont(legendSize, QFont::Normal);
}

QFont LegendItem::valueFont() {
    return Symbols::systemFont(legendSize, QFont::DemiBold);
}

// Compares the formatted texts and not the seconds, so a change too small to show costs no layout,
// and a roll under way goes on undisturbed.
void LegendItem::setSeconds(double seconds, bool roll) {
    const QString text = formatDuration(seconds);
    if (text == value_)
        return;
    value_ = text;
    roll_->setText(text, roll);
    updateGeometry();
    update();
}

bool LegendItem::rolling() const {
    return roll_->rolling();
}

QSize LegendItem::sizeHint() const {
    const double width = legendDot + legendGap + Symbols::tabularWidth(title_, font()) + legendGap +
                         Symbols::tabularWidth(value_, valueFont());
    return {ceilInt(width), ceilInt(QFontMetricsF(valueFont()).height())};
}

void LegendItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(0, (h - legendDot) / 2, legendDot, legendDot));
    // Title and value start from one top, taken from the value's font, so the two weights stand on
    // the same line.
    const double lineTop = (h - QFontMetricsF(valueFont()).height()) / 2;
    double x = legendDot + legendGap;
    p.setPen(whiteAt(legendTitleOpacity));
    Symbols::drawTabular(p, QPointF(x, lineTop), title_, font());
    x += Symbols::tabularWidth(title_, font()) + legendGap;
    p.setPen(color_);
    if (!roll_->rolling()) {
        Symbols::drawTabular(p, QPointF(x, lineTop), value_, valueFont());
        return;
    }
    // The changed digits roll up: the old ones rise away as the new come from below.
    const QString before = roll_->previous();
    // Counts the leading characters both texts share, which stand still. From "1:05" to "1:12",
    // `common` is 2: "1:" stays, "05" leaves and "12" arrives. The bounds on both sizes cover
    // texts of different lengths.
    qsizetype common = 0;
    while (common < value_.size() && common < before.size() && value_[common] == before[common])
        ++common;
    const QString stay = value_.left(common);
    Symbols::drawTabular(p, QPointF(x, lineTop), stay, valueFont());
    const double rest = x + Symbols::tabularWidth(stay, valueFont());
    // The distance a digit travels. With a font height of 15 it is 9: at `in` = 1 the old digits
    // are in place and the new ones 9 below; at `in` = 0 the new ones are in place and the old
    // ones 9 above.
    const double line = QFontMetricsF(valueFont()).height() * 0.6;
    const double in = roll_->incomingOffset();
    // Opacity has to stay within 0 to 1 even if the spring runs past its target. The offset above
    // is not clamped.
    const double t = std::clamp(roll_->progress(), 0.0, 1.0);
    p.save();
    p.setClipRect(QRectF(rest, 0, width() - rest, h));
    p.setOpacity(1 - t);
    Symbols::drawTabular(p, QPointF(rest, lineTop + (in - 1) * line), before.mid(common), valueFont());
    p.setOpacity(t);
    Symbols::drawTabular(p, QPointF(rest, lineTop + in * line), value_.mid(common), valueFont());
    p.restore();
}

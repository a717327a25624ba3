/*
 * Draws a rounded tile with a bat emblem, a caption and a value line made of a duration and an
 * optional percentage. The texts are derived from the two stored figures whenever they are needed,
 * and both measuring and painting go through the same text, font and height helpers. sizeHint()
 * and paintEvent() therefore have to add up the same paddings and spacings; a change to one
 * without the other clips or shifts the text.
 */
#include "services/LateNightTile.h"

#include "services/StatsRanges.h"
#include "ui/BatEmblem.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

constexpr double sidePadding = 12;
constexpr double verticalPadding = 7;
constexpr double emblemSpacing = 10;
constexpr double lineSpacing = 1;
constexpr double shareSpacing = 4;

const QFont& captionFont() {
    // Built on the first call and kept, because fonts need the application object, which does not
    // exist yet during static initialisation.
    static const QFont f = [] {
        QFont font = Symbols::systemFont(10, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        return font;
    }();
    return f;
}

const QFont& valueFont() {
    static const QFont f = Symbols::systemFont(17, QFont::Bold, true);
    return f;
}

const QFont& shareFont() {
    static const QFont f = Symbols::systemFont(11, QFont::Normal);
    return f;
}

const QString& caption() {
    static const QString s = QStringLiteral("Batman hours");
    return s;
}

// The value line holds two fonts on one baseline.
double valueAscent() {
    return std::max(QFontMetricsF(valueFont()).ascent(), QFontMetricsF(shareFont()).ascent());
}

double valueLineHeight() {
    // The largest ascent and the largest descent may come from different fonts, so they are taken
    // separately; the height of either font alone could be too small for the shared baseline.
    return std::ceil(valueAscent() +
                     std::max(QFontMetricsF(valueFont()).descent(), QFontMetricsF(shareFont()).descent()));
}

double captionHeight() {
    return std::ceil(QFontMetricsF(captionFont()).height());
}

} // namespace

// ---- LateNightTile

LateNightTile::LateNightTile(double seconds, double total, QWidget* parent)
    : QWidget(parent), seconds_(seconds), total_(total) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Time tracked between 1am and 5am"));
}

void LateNightTile::setFigures(double seconds, double total) {
    if (seconds == seconds_ && total == total_)
        return;
    // The old texts have to be taken before the figures are overwritten, since both functions read
    // the members.
    const QString value = valueText();
    const auto share = shareText();
    seconds_ = seconds;
    total_ = total;
    // A few more seconds often leave the rounded texts as they were. The new figures are stored
    // all the same, so seconds() and total() stay exact while layout and repaint are skipped.
    if (value == valueText() && share == shareText())
        return;
    updateGeometry();
    update();
}

QString LateNightTile::valueText() const {
    // Zero and negative figures are caught here and never reach formatDuration().
    return seconds_ > 0 ? formatDuration(seconds_) : QStringLiteral("0h");
}

std::optional<QString> LateNightTile::shareText() const {
    const std::optional<int> share = stats::lateNightShare(seconds_, total_);
    if (!share)
        return std::nullopt;
    return QString::number(*share) + u'%';
}

QSize LateNightTile::sizeHint() const {
    double line = QFontMetricsF(valueFont()).horizontalAdvance(valueText());
    // The gap before the share is counted along with it, so a tile without a share is narrower by
    // both.
    if (const auto share = shareText())
        line += shareSpacing + QFontMetricsF(shareFont()).horizontalAdvance(*share);
    const double text = std::max(QFontMetricsF(captionFont()).horizontalAdvance(caption()), line);
    const double w = 2 * sidePadding + emblemWidth + emblemSpacing + text;
    const double h = 2 * verticalPadding + captionHeight() + lineSpacing + valueLineHeight();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void LateNightTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    QLinearGradient ground(r.topLeft(), r.bottomLeft());
    ground.setColorAt(0, Theme::grey(0.16));
    ground.setColorAt(1, Theme::grey(0.07));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(whiteAt(0.1), 1));
    p.setBrush(Qt::NoBrush);
    // A 1 px pen straddles its path, so the path is moved in by half a pixel to keep the whole
    // stroke inside the widget. The radius shrinks by the same half, from 14 to 13.5, which keeps
    // the border parallel to the filled corner.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const double cy = r.height() / 2;
    BatEmblem::paint(p, QPointF(sidePadding, cy - BatEmblem::height(emblemWidth) / 2), emblemWidth);

    const double x = sidePadding + emblemWidth + emblemSpacing;
    // Clamped because a layout may give the tile less width than it asks for, and the caption's
    // rectangle must not turn negative.
    const double textWidth = std::max(0.0, r.width() - x - sidePadding);
    // Centres caption, spacing and value line as one block, with the same sum sizeHint() uses, so
    // at the hinted height the block starts about verticalPadding below the top.
    const double top = cy - (captionHeight() + lineSpacing + valueLineHeight()) / 2;
    p.setFont(captionFont());
    p.setPen(whiteAt(0.5));
    p.drawText(QRectF(x, top, textWidth, captionHeight()), Qt::AlignLeft | Qt::AlignVCenter, caption());

    // Drawing text at a point places its baseline there, not its top. Both value and share use
    // this one, which lines up their different sizes.
    const double baseline = top + captionHeight() + lineSpacing + valueAscent();
    p.setFont(valueFont());
    p.setPen(Qt::white);
    const QString value = valueText();
    p.drawText(QPointF(x, baseline), value);
    if (const auto share = shareText()) {
        p.setFont(shareFont());
        p.setPen(whiteAt(0.4));
        p.drawText(QPointF(x + QFontMetricsF(valueFont()).horizontalAdvance(value) + shareSpacing, baseline),
                   *share);
    }
}

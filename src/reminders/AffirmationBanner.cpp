/*
 * Shows the current affirmation in one of two styles and lets a click dismiss it. Changes of the
 * line or of the style setting both end in restyle, which feeds the LED child widget, switches the
 * sparkle's pulse and asks for a new size and repaint. In the soft style paintEvent draws the
 * sparkle, text and close mark itself; in the LED style the child does the drawing. A click goes
 * to Affirmations, whose change signal then comes back to restyle.
 */
#include "reminders/AffirmationBanner.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "reminders/Affirmations.h"
#include "reminders/ReminderControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/DotMatrix.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

QLinearGradient sparkleGradient() {
    QLinearGradient g(0, 0, 1, 1);
    // Coordinates run from 0 to 1 across the filled shape, so one gradient suits a symbol of any
    // size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, Theme::blush);
    g.setColorAt(1, Theme::peach);
    return g;
}

AffirmationBanner::AffirmationBanner(Store& store, Affirmations& affirmations, QWidget* parent)
    : QWidget(parent), store_(store), affirmations_(affirmations), sign_(new DotMatrixView(this)),
      sparkle_(new Pulse(this)), hoverMark_(new SpringValue(this, springQuick(), 0.0)) {
    setObjectName(QStringLiteral("affirmationBanner"));
    sign_->setObjectName(QStringLiteral("ledSign"));
    hoverMark_->animation()->setObjectName(QStringLiteral("closeMark"));
    sparkle_->animation()->setObjectName(QStringLiteral("sparklePulse"));
    setToolTip(QStringLiteral("Click to dismiss"));
    setCursor(Qt::PointingHandCursor);
    // Passing `this` as the context ends the connection when the banner is destroyed.
    connect(&affirmations, &Affirmations::currentChanged, this, [this] { restyle(); });
    watchSettings(
        store, this, [](const Preferences& p) { return p.affirmationStyle; }, [this] { restyle(); });
    restyle();
}

// Run after each change of text or style. The sign gets the text even while hidden, so it is up to
// date when the style switches; updateGeometry is needed because sizeHint depends on both.
void AffirmationBanner::restyle() {
    const bool sign = led();
    // The LED style is the notch sign's display, scrolling the line in pink at
    // the normal speed; the soft style's sparkle breathes instead.
    sign_->display(text(), QStringLiteral("pink"), 1);
    sign_->setVisible(sign);
    sparkle_->setActive(!sign);
    placeSign();
    updateGeometry();
    update();
}

void AffirmationBanner::placeSign() {
    // At the LED hint of 460x30 this gives a sign 424 wide and 22 high with 4 free above and
    // below. The max keeps a banner narrower than 36 from producing a negative width.
    sign_->setGeometry(QRect(18, 4, std::max(0, width() - 36), 22));
}

void AffirmationBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSign();
}

bool AffirmationBanner::led() const {
    return store_.settings().affirmationStyle == QLatin1StringView("led");
}

// Empty when no affirmation is showing.
QString AffirmationBanner::text() const {
    return affirmations_.current().value_or(QString());
}

QSize AffirmationBanner::sizeHint() const {
    if (led())
        return QSize(460, 30);
    const Affirmations::BannerSize s = Affirmations::size(text());
    // Rounded up, so that whole pixels never cut into the measured size.
    return QSize(int(std::ceil(s.width)), int(std::ceil(s.height)));
}

void AffirmationBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString line = text();
    if (led())
        return;
    const Affirmations::BannerSize s = Affirmations::size(line);
    // 26 on the left and 22 twice are kept free of text. Affirmations::size adds 76 to the text
    // width, so at the hinted width the measured text fits: 300 of text gives 376, leaving 306.
    const double textWidth = std::min(s.textWidth, std::max(0.0, width() - 26.0 - 22 - 22));
    // The row: the sparkle, the text, free space.
    const double x0 = 26;
    const QSizeF mark = Symbols::sizeOf(QStringLiteral("sparkle"), 12);
    p.save();
    p.setOpacity(sparkle_->opacity());
    drawFilledSymbol(p, QRectF(x0, 0, mark.width(), height()), QStringLiteral("sparkle"), 12, QFont::Bold,
                     sparkleGradient(), devicePixelRatioF());
    p.restore();
    const double textX = x0 + mark.width() + 10;
    p.setFont(Affirmations::bannerFont());
    p.setPen(whiteAt(0.92));
    // At most three lines; the last one ends in an ellipsis when more follow.
    QTextLayout layout(line, Affirmations::bannerFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // createLine has to be called until it returns an invalid line, and each line needs its width
    // before the next is made, since that decides where the next one starts.
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(textWidth);
        lines << l;
    }
    layout.endLayout();
    const int shown = int(std::min<qsizetype>(lines.size(), 3));
    const double lh = Affirmations::lineHeight();
    // Centres the block. With size's height of the lines plus 22, that leaves 11 above and below.
    double y = (height() - shown * lh) / 2;
    const QFontMetricsF metrics(Affirmations::bannerFont());
    for (int i = 0; i < shown; ++i) {
        QString part = line.mid(lines[i].textStart(), lines[i].textLength());
        // When text remains past the third line, that line takes everything from its start to the
        // end of the text and is then shortened to fit; otherwise the ellipsis would not appear.
        if (i == shown - 1 && lines.size() > 3)
            part = metrics.elidedText(line.mid(lines[i].textStart()), Qt::ElideRight, textWidth);
        p.drawText(QRectF(textX, y, textWidth + 2, lh), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   part.trimmed());
        y += lh;
    }
    // Held to 0..1, so the mark's opacity stays between 0 and 0.4.
    const double closeShown = std::clamp(hoverMark_->value(), 0.0, 1.0);
    if (closeShown > 0)
        Symbols::draw(p, QRectF(width() - 8 - 12, 0, 12, height()), QStringLiteral("xmark"), 9, QFont::Bold,
                      whiteAt(0.4 * closeShown));
}

void AffirmationBanner::mouseReleaseEvent(QMouseEvent* event) {
    // Qt delivers the release to the widget that was pressed, even with the pointer elsewhere, so
    // dragging off before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        affirmations_.dismiss();
}

void AffirmationBanner::enterEvent(QEnterEvent*) {
    hover_ = true;
    hoverMark_->setTarget(1.0);
}

void AffirmationBanner::leaveEvent(QEvent*) {
    hover_ = false;
    hoverMark_->setTarget(0.0);
}

double AffirmationBanner::closeMark() const {
    // The spring's raw value; paintEvent does its own clamping.
    return hoverMark_->value();
}

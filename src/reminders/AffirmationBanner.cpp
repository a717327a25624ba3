#include "reminders/AffirmationBanner.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "reminders/Affirmations.h"
#include "reminders/ReminderControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

QLinearGradient sparkleGradient() {
    QLinearGradient g(0, 0, 1, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, Theme::blush);
    g.setColorAt(1, Theme::peach);
    return g;
}

AffirmationBanner::AffirmationBanner(Store& store, Affirmations& affirmations, QWidget* parent)
    : QWidget(parent), store_(store), affirmations_(affirmations) {
    setObjectName(QStringLiteral("affirmationBanner"));
    setToolTip(QStringLiteral("Click to dismiss"));
    setCursor(Qt::PointingHandCursor);
    connect(&affirmations, &Affirmations::currentChanged, this, [this] {
        updateGeometry();
        update();
    });
    watchSettings(
        store, this, [](const Preferences& p) { return p.affirmationStyle; },
        [this] {
            updateGeometry();
            update();
        });
}

bool AffirmationBanner::led() const {
    return store_.settings().affirmationStyle == QLatin1StringView("led");
}

QString AffirmationBanner::text() const {
    return affirmations_.current().value_or(QString());
}

QSize AffirmationBanner::sizeHint() const {
    if (led())
        return QSize(460, 30);
    const Affirmations::BannerSize s = Affirmations::size(text());
    return QSize(int(std::ceil(s.width)), int(std::ceil(s.height)));
}

void AffirmationBanner::paintLed(QPainter& p, const QPointF& origin, double height, const QString& text,
                                 const QColor& color, double maxWidth) {
    // Nine rows of dots, the text set in a tiny unsmoothed font and sampled per pixel.
    constexpr int rows = 9;
    QFont font = Symbols::systemFont(10, QFont::DemiBold);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics m(font);
    const int columns = std::min(m.horizontalAdvance(text) + 1, int(maxWidth / (height / rows)));
    if (columns <= 0)
        return;
    QImage image(columns, rows, QImage::Format_Grayscale8);
    image.fill(0);
    {
        QPainter ip(&image);
        ip.setFont(font);
        ip.setPen(Qt::white);
        ip.drawText(QRect(0, 0, columns + 200, rows), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const double pitch = height / rows;
    p.setPen(Qt::NoPen);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const bool lit = qGray(image.pixel(x, y)) > 110;
            p.setBrush(lit ? color : withOpacity(color, 0.08));
            p.drawEllipse(QRectF(origin.x() + x * pitch + pitch * 0.1, origin.y() + y * pitch + pitch * 0.1,
                                 pitch * 0.8, pitch * 0.8));
        }
}

void AffirmationBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString line = text();
    if (led()) {
        paintLed(p, QPointF(18, 4), 22, line, Theme::ledPink, width() - 36);
        return;
    }
    const Affirmations::BannerSize s = Affirmations::size(line);
    const double textWidth = std::min(s.textWidth, std::max(0.0, width() - 26.0 - 22 - 22));
    // The row: the sparkle, the text, free space.
    const double x0 = 26;
    const QSizeF mark = Symbols::sizeOf(QStringLiteral("sparkle"), 12);
    drawFilledSymbol(p, QRectF(x0, 0, mark.width(), height()), QStringLiteral("sparkle"), 12, QFont::Bold,
                     sparkleGradient(), devicePixelRatioF());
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
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(textWidth);
        lines << l;
    }
    layout.endLayout();
    const int shown = int(std::min<qsizetype>(lines.size(), 3));
    const double lh = Affirmations::lineHeight();
    double y = (height() - shown * lh) / 2;
    const QFontMetricsF metrics(Affirmations::bannerFont());
    for (int i = 0; i < shown; ++i) {
        QString part = line.mid(lines[i].textStart(), lines[i].textLength());
        if (i == shown - 1 && lines.size() > 3)
            part = metrics.elidedText(line.mid(lines[i].textStart()), Qt::ElideRight, textWidth);
        p.drawText(QRectF(textX, y, textWidth + 2, lh), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   part.trimmed());
        y += lh;
    }
    if (hover_)
        Symbols::draw(p, QRectF(width() - 8 - 12, 0, 12, height()), QStringLiteral("xmark"), 9, QFont::Bold,
                      whiteAt(0.4));
}

void AffirmationBanner::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        affirmations_.dismiss();
}

void AffirmationBanner::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void AffirmationBanner::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

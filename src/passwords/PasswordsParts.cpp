#include "passwords/PasswordsParts.h"

#include "passwords/Vault.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTimerEvent>

#include <cmath>

namespace {

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            ++count;
        start = end;
    }
    return count;
}

QString plural(qint64 n, const char* unit) {
    return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString siteBadgeLetter(const QString& title) {
    if (title.isEmpty())
        return QStringLiteral("\u2022");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    const qsizetype end = finder.toNextBoundary();
    return title.left(end > 0 ? end : 1).toUpper();
}

QColor siteBadgeColor(const QString& title) {
    quint32 sum = 0;
    for (char32_t point : title.toLower().toUcs4())
        sum += quint32(point);
    return Theme::siteBadgeTints[sum % 7];
}

QString relativeDate(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 s = std::llabs(seconds);
    if (s < 60)
        return past ? QStringLiteral("now") : QStringLiteral("in a moment");
    const QDate today = now.toLocalTime().date(), day = date.toLocalTime().date();
    const qint64 days = day.daysTo(today);
    if (s >= 3600 * 6 && days == 1)
        return QStringLiteral("yesterday");
    if (s >= 3600 * 6 && days == -1)
        return QStringLiteral("tomorrow");
    struct Unit {
        qint64 seconds;
        const char* name;
    };
    static constexpr Unit units[] = {
        {365 * 86400, "year"}, {30 * 86400, "month"}, {7 * 86400, "week"}, {86400, "day"}, {3600, "hour"},
        {60, "minute"},
    };
    for (const Unit& u : units) {
        if (s >= u.seconds) {
            const QString amount = plural(s / u.seconds, u.name);
            return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
        }
    }
    return {};
}

QString stampDate(const QDateTime& date) {
    const QLocale locale;
    return locale.toString(date.toLocalTime().date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString passwordMask(const QString& password) {
    return QString(std::clamp<qsizetype>(characterCount(password), 8, 18), QChar(0x2022));
}

QLabel* fieldCaption(const QString& text, QWidget* parent) {
    QLabel* label = textLabel(text, {{11, QFont::Medium}, whiteAt(0.4)}, parent);
    label->setFixedWidth(64);
    return label;
}

QFont passwordFont(double size) {
    QFont font = Symbols::systemFont(size, QFont::Medium);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QWidget* fieldDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, whiteAt(0.06));
    line->setPalette(palette);
    return line;
}

RoundedGround::RoundedGround(double radius, double opacity, QWidget* parent)
    : QWidget(parent), radius_(radius), opacity_(opacity) {}

void RoundedGround::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void RoundedGround::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(opacity_));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

// MARK: SiteBadge

SiteBadge::SiteBadge(const QString& title, double size, QWidget* parent)
    : QWidget(parent), title_(title), size_(size) {
    setFixedSize(sizeHint());
}

QSize SiteBadge::sizeHint() const {
    return QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

void SiteBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = siteBadgeColor(title_);
    QColor ground = tint;
    ground.setAlphaF(0.16f);
    const QRectF square(0, 0, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(square, size_ * 0.3, size_ * 0.3);
    p.setFont(Symbols::systemFont(size_ * 0.46, QFont::Bold, true));
    p.setPen(tint);
    p.drawText(square, Qt::AlignCenter, letter());
}

// MARK: StrengthPill

StrengthPill::StrengthPill(const QString& password, QWidget* parent) : QWidget(parent), password_(password) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StrengthPill::setPassword(const QString& password) {
    if (password == password_)
        return;
    password_ = password;
    updateGeometry();
    update();
}

QString StrengthPill::label() const {
    return Vault::strengthLabel(Vault::strength(password_));
}

QSize StrengthPill::sizeHint() const {
    const QFontMetricsF metrics(Symbols::systemFont(9.5, QFont::Black, true));
    return QSize(int(std::ceil(metrics.horizontalAdvance(label()) + 12)), 17);
}

void StrengthPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Vault::strengthColor(Vault::strength(password_));
    QColor ground = color;
    ground.setAlphaF(0.14f);
    const QRectF r(0, (height() - 17) / 2.0, width(), 17);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, 8.5, 8.5);
    p.setPen(color);
    p.setFont(Symbols::systemFont(9.5, QFont::Black, true));
    p.drawText(r, Qt::AlignCenter, label());
}

// MARK: Capsule

CapsuleButton* vaultCapsule(const QString& text, const QString& symbol, double fontSize, double height,
                            double padding, std::function<void()> action, QWidget* parent) {
    const Theme::CapsuleButtonStyle style{.text = {fontSize, QFont::DemiBold},
                                          .ink = blackAt(0.85),
                                          .fill = Theme::coral,
                                          .height = int(std::ceil(height)),
                                          .padding = padding,
                                          .disabledFillShare = 0.35,
                                          .symbolWeight = QFont::DemiBold};
    auto* button = new CapsuleButton(text, style, std::move(action), parent);
    button->setSymbol(symbol);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// MARK: Text button

TextButton* vaultTextButton(const QString& text, const QString& symbol, double fontSize, QFont::Weight weight,
                            const QColor& color, double padding, std::function<void()> action, QWidget* parent) {
    auto* button = new TextButton(text,
                                  {.text = {fontSize, weight},
                                   .color = color,
                                   .padX = padding,
                                   .padY = 3,
                                   .align = Qt::AlignLeft,
                                   .hoverGain = 0.15},
                                  std::move(action), parent);
    button->setSymbol(symbol);
    return button;
}

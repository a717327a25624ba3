#include "remote/CaptureNotice.h"

#include "ui/DrawnShape.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>

namespace {

const QString title = QStringLiteral("tallyo anti-theft");
const QString line = QStringLiteral("Sending a photo and this computer's location to the linked Telegram.");

} // namespace

CaptureNoticeCard::CaptureNoticeCard(QWidget* parent) : QWidget(parent), pulse_(new QVariantAnimation(this)) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    new DrawnShape(*this, [this] { return DrawnShape::outlineOf(shape()); });
    // Ease in and out over 0.7 s each way, for as long as the card is shown.
    pulse_->setStartValue(0.4);
    pulse_->setKeyValueAt(0.5, 1.0);
    pulse_->setEndValue(0.4);
    pulse_->setDuration(1400);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
}

CaptureNoticeCard::~CaptureNoticeCard() = default;

QPainterPath CaptureNoticeCard::shape() const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    return shape;
}

bool CaptureNoticeCard::pulsing() const {
    return pulse_->state() == QAbstractAnimation::Running;
}

void CaptureNoticeCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pulse_->start();
}

void CaptureNoticeCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pulse_->stop();
    opacity_ = 0.4;
}

void CaptureNoticeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    // Opaque where nothing composites the window.
    QColor ground(Qt::black);
    ground.setAlphaF(0.9f);
    p.fillPath(shape(), DrawnShape::shown(ground, Qt::black));
    // The border lies inside the edge.
    QColor border = Theme::brightRed;
    border.setAlphaF(0.5f);
    p.setPen(QPen(DrawnShape::shown(border, Qt::black), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 19.25, 19.25);

    const QFont titleFont = Symbols::systemFont(12, QFont::Bold);
    const QFont lineFont = Symbols::systemFont(13, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF lineMetrics(lineFont);
    const QSizeF symbol = Symbols::sizeOf(QStringLiteral("camera.viewfinder"), 30);
    const double inner = card.width() - 32;
    const double textWidth = std::min(inner - symbol.width() - 14,
                                      std::max(titleMetrics.horizontalAdvance(title), lineMetrics.horizontalAdvance(line)));
    const QRectF lineBox = lineMetrics.boundingRect(QRectF(0, 0, textWidth, 200), Qt::TextWordWrap, line);
    const double textHeight = titleMetrics.height() + 3 + lineBox.height();
    const double rowWidth = symbol.width() + 14 + textWidth;
    const double x = card.left() + (card.width() - rowWidth) / 2;
    const double midY = card.center().y();

    p.setOpacity(opacity_);
    Symbols::draw(p, QRectF(x, midY - symbol.height() / 2, symbol.width(), symbol.height()),
                  QStringLiteral("camera.viewfinder"), 30, QFont::DemiBold, Theme::brightRed);
    p.setOpacity(1.0);
    const double textX = x + symbol.width() + 14;
    double y = midY - textHeight / 2;
    p.setFont(titleFont);
    QColor dim(Qt::white);
    dim.setAlphaF(0.6f);
    p.setPen(dim);
    p.drawText(QRectF(textX, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += titleMetrics.height() + 3;
    p.setFont(lineFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(textX, y, textWidth, lineBox.height()), Qt::AlignLeft | Qt::TextWordWrap, line);
}

CaptureNotice::CaptureNotice() {
    hide_.setSingleShot(true);
    hide_.setInterval(shownMs);
    QObject::connect(&hide_, &QTimer::timeout, [this] {
        if (window_)
            window_->hide();
    });
}

CaptureNotice::~CaptureNotice() = default;

bool CaptureNotice::isShown() const {
    return window_ && window_->isVisible();
}

void CaptureNotice::show() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!window_) {
        // Above everything (no window manager stacks it), out of the
        // taskbar and the window cycle, deaf to the pointer and keyboard.
        window_ = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::Tool);
        window_->setAttribute(Qt::WA_TranslucentBackground);
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        window_->setAttribute(Qt::WA_TransparentForMouseEvents);
        window_->setFocusPolicy(Qt::NoFocus);
        window_->setWindowTitle(QStringLiteral("tallyo anti-theft"));
        window_->setFixedSize(CaptureNoticeCard::width, CaptureNoticeCard::height);
    }
    // A new card each time, so its pulse starts over.
    delete card_;
    card_ = new CaptureNoticeCard(window_.get());
    const QRect frame = screen->geometry();
    window_->move(frame.center().x() - CaptureNoticeCard::width / 2,
                  frame.center().y() - CaptureNoticeCard::height / 2 - 120);
    window_->show();
    card_->show();
    window_->raise();
    hide_.start();
}

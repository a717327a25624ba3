/*
 * Paints the small pieces the messaging pages are built from and assembles a few ready-made ones.
 * The widgets hold plain values and draw them in paintEvent(), and the avatar's and ground's
 * setters in the header ask for a repaint. The n2nlook helpers combine them: groundIn() puts an
 * N2NGround inside a plain button, and experimentalBadge() puts a label on one.
 */
#include "n2n/N2NAvatar.h"

#include "n2n/N2NRecords.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

N2NAvatar::N2NAvatar(const QString& letter, const QColor& tint, double size, QWidget* parent)
    : QWidget(parent), letter_(n2n::cutCharacters(letter, 1).toUpper()), tint_(tint), size_(size) {
    // The widget is 4 larger than the circle to leave room for the badge. At size 30 the badge
    // runs from 20 to 33, inside a widget of 34.
    setFixedSize(int(size + 4), int(size + 4));
}

QColor N2NAvatar::tint(const QString& text) {
    // Every code point counts and h stays below 65536, so the sum cannot overflow. "ab" gives 97,
    // then 97 * 31 + 98 = 3105, and 3105 % 8 picks tint 1; empty text picks tint 0. Any change
    // here recolours existing topics and members.
    quint32 h = 0;
    for (char32_t scalar : text.toUcs4())
        h = (h * 31 + scalar) % 65536;
    return Theme::avatarTints[h % 8];
}

void N2NAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed_ ? 0.4 : 1.0);
    const QRectF circle(0, 0, size_, size_);
    QColor fill = tint_;
    fill.setAlphaF(0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (!letter_.isEmpty()) {
        p.setFont(Symbols::systemFont(size_ * 0.45, QFont::Bold));
        p.setPen(whiteAt(0.9));
        p.drawText(circle, Qt::AlignCenter, letter_);
    }
    if (!badge_.isEmpty()) {
        // Dimming covers the circle and letter only; the badge is painted at full strength.
        p.setOpacity(1.0);
        const QRectF badge(size_ - 10 + 3 - 3, size_ - 10 + 3 - 3, 13, 13);
        p.setBrush(Theme::blue);
        p.drawEllipse(badge);
        Symbols::draw(p, badge, badge_, 7, QFont::Bold, Qt::black);
    }
}

N2NGround::N2NGround(const QColor& fill, double radius, QWidget* parent, const QColor& edge)
    : QWidget(parent), fill_(fill), radius_(radius), edge_(edge) {}

void N2NGround::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The capsule radius is worked out at each paint, so it follows the widget's height.
    const double radius = radius_ < 0 ? r.height() / 2 : radius_;
    p.setBrush(fill_);
    p.setPen(edge_.isValid() ? QPen(edge_, 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(r, radius, radius);
}

N2NPlainButton::N2NPlainButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
}

void N2NPlainButton::click() {
    if (isEnabled() && action_)
        action_();
}

void N2NPlainButton::mousePressEvent(QMouseEvent* event) {
    // A press with another button also clears an earlier left press.
    pressed_ = event->button() == Qt::LeftButton;
}

void N2NPlainButton::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && rect().contains(event->position().toPoint())) {
        // Cleared before the action runs, since the action may discard this very button; nothing
        // here is touched afterwards.
        pressed_ = false;
        click();
        return;
    }
    pressed_ = false;
}

namespace n2nlook {

QLabel* text(const QString& content, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return textLabel(content, {{size, weight}, color}, parent);
}

QLabel* symbol(const QString& name, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(name, size, QFont::Normal, color, 2.0));
    label->setFixedSize(int(size + 2), int(size + 2));
    return label;
}

QWidget* experimentalBadge(QWidget* parent) {
    QColor fill = Theme::orange;
    fill.setAlphaF(0.14);
    auto* badge = new N2NGround(fill, -1, parent);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 0, 6, 0);
    QLabel* label = text(QStringLiteral("EXPERIMENTAL"), 8.5, QFont::Black, Theme::orange, badge);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    row->addWidget(label);
    badge->setFixedHeight(16);
    return badge;
}

N2NGround* groundIn(QWidget* owner, const QColor& fill, double radius, QHBoxLayout** row, const QColor& edge) {
    auto* ground = new N2NGround(fill, radius, owner, edge);
    // The owner must not have a layout yet. The caller fills the row handed back through `row`.
    auto* outer = new QHBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ground);
    *row = new QHBoxLayout(ground);
    return ground;
}

QLineEdit* field(QWidget* ground, double size, const QColor& placeholder) {
    auto* edit = new QLineEdit(ground);
    edit->setFrame(false);
    edit->setFont(Symbols::systemFont(size, QFont::Normal));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    edit->setPalette(palette);
    return edit;
}

void discard(QList<QWidget*>& widgets) {
    for (QWidget* widget : std::as_const(widgets)) {
        widget->hide();
        // Deletion waits for the event loop because the caller may be running inside a click on
        // one of these widgets.
        widget->deleteLater();
    }
    widgets.clear();
}

} // namespace n2nlook

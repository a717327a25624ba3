/*
 * Draws a window as a rounded card with a shadow, and supplies matching controls for the owner
 * check's prompt. dress() makes room around the window's layout and installs the card as an event
 * filter, which paints ahead of the window's own paint event. The card's rectangle and outline are
 * worked out from the window's current size on each call, so a resize needs no bookkeeping. The
 * painting and DrawnShape share shape(), which keeps the cut and the drawn edge together.
 */
#include "ui/WindowCard.h"

#include "ui/CapsuleButton.h"
#include "ui/DrawnShape.h"
#include "ui/Paint.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

// Installs no event filter: a window that builds its card this way instead of through dress() has
// to call paint() itself.
WindowCard::WindowCard(QWidget& window, const QColor& ground)
    : QObject(&window), window_(window), ground_(ground) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    new DrawnShape(window, [this] { return DrawnShape::outlineOf(shape()); });
}

// Call this once, after the layout and minimum size are set and before the window is shown. A
// layout set later gets no room for the shadow, a second call would add the room twice, and
// changing window flags hides a visible window.
WindowCard* WindowCard::dress(QWidget& window, const QColor& ground) {
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* card = new WindowCard(window, ground);
    const QMargins room = margins();
    if (QLayout* layout = window.layout())
        layout->setContentsMargins(layout->contentsMargins() + room);
    // A minimum size meant the card's, not the card's less its room.
    if (window.minimumWidth() > 0)
        window.setMinimumWidth(window.minimumWidth() + room.left() + room.right());
    if (window.minimumHeight() > 0)
        window.setMinimumHeight(window.minimumHeight() + room.top() + room.bottom());
    window.installEventFilter(card);
    return card;
}

// Returning false lets the paint event go on to the window and its children, which then draw over
// the card. The painter is gone by the end of the block, before the window can open its own.
bool WindowCard::eventFilter(QObject* watched, QEvent* event) {
    // Painted before the window's own (empty) paint event and its children.
    if (watched == &window_ && event->type() == QEvent::Paint) {
        QPainter p(&window_);
        paint(p);
    }
    return false;
}

// The functions capture nothing, so the kit doesn't depend on a WindowCard existing.
OwnerAuthentication::PromptControls WindowCard::promptControls() {
    OwnerAuthentication::PromptControls kit;
    kit.button = [](const QString& title, bool prominent, QWidget* parent) -> QAbstractButton* {
        if (prominent) {
            auto* answer = new CapsuleButton(title,
                                             {.text = {12.5, QFont::DemiBold},
                                              .ink = blackAt(0.85),
                                              .fill = Theme::blue,
                                              .height = 30,
                                              .padding = 16,
                                              .disabledOpacity = 0.5},
                                             {}, parent);
            // Fixed at the style's own height, so a layout can't stretch the capsule.
            answer->setFixedHeight(30);
            return answer;
        }
        return new TextButton(title,
                              {.text = Theme::type::body,
                               .color = whiteAt(0.55),
                               .padX = 6,
                               .hoverGain = 0.3,
                               .disabledShare = 1,
                               .roundsToNearest = true},
                              {}, parent);
    };
    kit.field = [](QLineEdit& field) {
        // The rule names the field alone, so its menus keep the application's.
        field.setFrame(false);
        field.setFont(Symbols::systemFont(13, QFont::Normal));
        field.setMinimumHeight(30);
        // The colours are written into the sheet once, when the field is dressed.
        field.setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 8px; padding: 0px 10px;"
                                           " selection-background-color: %4; }")
                                .arg(Theme::rgba(Theme::fieldGround), Theme::rgba(Theme::text),
                                     Theme::rgba(whiteAt(0.14)), Theme::rgba(whiteAt(0.25))));
        // The sheet above names no placeholder colour; the palette carries it.
        QPalette palette = field.palette();
        palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
        field.setPalette(palette);
    };
    kit.texts = [](QWidget& title, QWidget& hint, QWidget& message) {
        // Changes one role on a copy of the widget's palette, leaving its other colours as they
        // were.
        const auto ink = [](QWidget& w, const QColor& color, double size, QFont::Weight weight) {
            QPalette palette = w.palette();
            palette.setColor(QPalette::WindowText, color);
            w.setPalette(palette);
            w.setFont(Symbols::systemFont(size, weight));
        };
        ink(title, Theme::text, 13.5, QFont::DemiBold);
        ink(hint, whiteAt(0.55), 12, QFont::Normal);
        ink(message, Theme::orange, 11.5, QFont::Medium);
    };
    return kit;
}

// Both dress() and cardRect() take the room from here; the contents would slip off the card if the
// two differed.
QMargins WindowCard::margins() {
    const int m = Theme::windowCard.margin;
    return {m, m, m, m};
}

QRectF WindowCard::cardRect() const {
    return QRectF(window_.rect().marginsRemoved(margins()));
}

QPainterPath WindowCard::shape() const {
    QPainterPath path;
    path.addRoundedRect(cardRect(), Theme::windowCard.radius, Theme::windowCard.radius);
    return path;
}

// The shadow goes first so that the ground covers its inner part. The painter's state is restored
// for the caller.
void WindowCard::paint(QPainter& p) const {
    const Theme::WindowCardStyle& s = Theme::windowCard;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = shape();
    if (DrawnShape::composited())
        paintSoftShadow(p, card, blackAt(s.shadowOpacity), s.shadowRadius, QPointF(0, s.shadowY));
    p.fillPath(card, DrawnShape::shown(ground_, Qt::black));
    // A pen 1 wide is centred on its path, so moving the path in by half keeps the whole line
    // inside the card. The radius shrinks by the same half to keep the corners concentric.
    const double inset = 0.5;
    p.setPen(QPen(DrawnShape::shown(whiteAt(s.borderOpacity), ground_), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cardRect().adjusted(inset, inset, -inset, -inset), s.radius - inset, s.radius - inset);
    p.restore();
}

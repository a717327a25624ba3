/*
 * Shows an unlock prompt as a glyph, a title with an optional icon, and a subtitle, on a rounded
 * card that the second class paints. The card listens to LockPrompts and passes each prompt to the
 * view's setPrompt(), which updates all the parts together. The card paints only the background
 * and shadow; the view is a child widget laid over the card's rectangle.
 */
#include "apps/UnlockPromptView.h"

#include "ui/Controls.h"
#include "ui/OwnerCheckGlyph.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

UnlockPromptView::UnlockPromptView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(9);
    column->addStretch(1);
    glyph_ = new OwnerCheckGlyph(OwnerCheckPhase::scanning, this);
    glyph_->setFixedSize(50, 50);
    column->addWidget(glyph_, 0, Qt::AlignHCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setFixedSize(14, 14);
    row->addWidget(icon_);
    title_ = textLabel({}, {Theme::type::bodySemibold, Qt::white}, this);
    row->addWidget(title_, 0);
    row->addStretch(1);
    lines->addLayout(row);
    subtitle_ = textLabel({}, {Theme::type::footnoteMedium, Qt::white}, this);
    subtitle_->setAlignment(Qt::AlignHCenter);
    lines->addWidget(subtitle_);
    column->addLayout(lines);
    column->addStretch(1);
    // Fills the labels from the default prompt, which needs all the child widgets to exist.
    // iconFor is still unset here, so the icon starts hidden.
    setPrompt(prompt_);
}

bool UnlockPromptView::showsIcon() const {
    // Asks isHidden() and not isVisible(), which would also be false whenever a parent is not on
    // screen.
    return !icon_->isHidden();
}

void UnlockPromptView::setPrompt(const LockPrompt& prompt) {
    prompt_ = prompt;
    glyph_->setPhase(prompt.phase);
    // iconFor is read only here, so setting it later has no effect until the next prompt.
    const QIcon icon = iconFor ? iconFor(prompt.appID) : QIcon();
    icon_->setVisible(!icon.isNull());
    if (!icon.isNull())
        icon_->setPixmap(icon.pixmap(14, 14));
    // One line: a long name is cut short rather than growing the card.
    const int room = 240 - 32 - (icon.isNull() ? 0 : 19);
    title_->setText(title_->fontMetrics().elidedText(prompt.title, Qt::ElideRight, room));
    const double opacity = prompt.phase == LockPrompt::Phase::scanning ? 0.45 : 0.9;
    subtitle_->setText(prompt.subtitle);
    QPalette palette = subtitle_->palette();
    palette.setColor(QPalette::WindowText, withOpacity(OwnerCheckGlyph::color(prompt.phase), opacity));
    subtitle_->setPalette(palette);
}

UnlockPromptCard::UnlockPromptCard(LockPrompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts) {
    view_ = new UnlockPromptView(this);
    connect(&prompts_, &LockPrompts::lockPromptChanged, this, &UnlockPromptCard::refresh);
    refresh();
}

QRectF UnlockPromptCard::cardRect() const {
    // Centred across, 4 px from the top. At the size hint of 280 × 176 the card starts at x = 20
    // and leaves 32 px below it for the shadow.
    return QRectF((width() - cardWidth) / 2.0, 4, cardWidth, cardHeight);
}

void UnlockPromptCard::refresh() {
    // When no prompt is up, the view keeps the last one instead of going blank.
    if (const auto prompt = prompts_.lockPrompt())
        view_->setPrompt(*prompt);
}

void UnlockPromptCard::resizeEvent(QResizeEvent*) {
    // Rounds outwards to whole pixels: at an odd width of 281 the card starts at 20.5, and the
    // view covers 20 to 261.
    view_->setGeometry(cardRect().toAlignedRect());
}

void UnlockPromptCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards, so that the 1 px border drawn along this path falls on whole pixels
    // and stays sharp.
    shape.addRoundedRect(cardRect().adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
    paintSoftShadow(p, shape, withOpacity(Qt::black, 0.5), 20, QPointF(0, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::grey(0.08));
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAt(0.10), 1));
    p.drawPath(shape);
}

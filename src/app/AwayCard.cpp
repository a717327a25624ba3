/*
 * Asks the user what to do with time spent away from a tracked task, as a dimmed layer with a
 * centred card. Each awayChanged signal from the store leads to refresh(), which hides the layer
 * when there is no prompt, or else turns the prompt into texts and choices through
 * awayCardContent() and rebuilds the buttons. A click goes back to the store as a keep/stop pair,
 * so the card itself changes no tracking data. The last prompt is remembered to tell a renewed
 * return, which makes the symbol hop, from a first showing.
 */
#include "app/AwayCard.h"

#include "model/Store.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

// Works from its arguments alone, with no widget or store. For 12 minutes away with tracking still
// on, the choices are "Keep 12m", "Remove" and "Remove & stop"; after an automatic stop they are
// "Keep 12m" and "Discard".
AwayCardContent awayCardContent(const AwayPrompt& prompt, const std::optional<QString>& taskTitle) {
    AwayCardContent c;
    const QString minutes = QString::number(prompt.minutesAway());
    const QString title = taskTitle.value_or(QStringLiteral("your task"));
    c.symbol =
        prompt.autoStopped ? QStringLiteral("pause.circle.fill") : QStringLiteral("figure.walk.departure");
    c.headline = QStringLiteral("You've been away for ") + minutes + QStringLiteral(" min");
    if (prompt.autoStopped)
        c.detail = QStringLiteral("Tracking for \u201C") + title + QStringLiteral("\u201D was paused.");
    else
        c.detail = QStringLiteral("Keep tracking \u201C") + title + QStringLiteral("\u201D?");
    // The braces fill Choice in declaration order: label, keep, stop, prominent. Reordering the
    // fields would silently change what the answers do.
    c.choices.append({QStringLiteral("Keep ") + minutes + QStringLiteral("m"), true, false, true});
    c.choices.append(
        {prompt.autoStopped ? QStringLiteral("Discard") : QStringLiteral("Remove"), false, false, false});
    // Stopping is offered just while tracking still runs; after an automatic stop there is nothing
    // left to stop.
    if (!prompt.autoStopped)
        c.choices.append({QStringLiteral("Remove & stop"), false, true, false});
    return c;
}

namespace {

// Stand-in glyphs until the symbol font draws them.
QString glyphFor(const QString& symbol) {
    return symbol == QLatin1String("pause.circle.fill") ? QStringLiteral("II") : QStringLiteral("\u00BB");
}

QString buttonSheet(bool prominent) {
    const QColor ground = prominent ? Theme::accent : whiteAt(Theme::awayCard.buttonOpacity);
    // Half the height rounds the ends into a pill; integer division drops a half pixel, so 31
    // would give 15.
    const int radius = Theme::awayCard.buttonHeight / 2;
    // Each arg() call fills the lowest-numbered marker left, so the calls must keep the order of
    // %1 to %6. The alpha is written with three decimals, 0.15 as 0.150.
    return QStringLiteral("QPushButton { background: rgba(%1, %2, %3, %4); color: white; border: none;"
                          " border-radius: %5px; padding: 4px 16px; font-weight: %6; }")
        .arg(ground.red())
        .arg(ground.green())
        .arg(ground.blue())
        .arg(QString::number(ground.alphaF(), 'f', 3))
        .arg(radius)
        .arg(prominent ? 600 : 400);
}

} // namespace

// The card's symbol, which hops once when the user comes back again.
class AwaySymbol : public QWidget {
public:
    explicit AwaySymbol(QWidget* parent) : QWidget(parent), hop_(new QVariantAnimation(this)) {
        const auto& s = Theme::awayCard;
        // The extra height is headroom for the hop: without it the raised symbol would be clipped
        // at the widget's top edge.
        setFixedSize(int(s.symbolSize), int(s.symbolSize + s.bounceHeight));
        hop_->setStartValue(0.0);
        hop_->setEndValue(1.0);
        hop_->setDuration(s.bounceMs);
        connect(hop_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setSymbol(const QString& symbol) {
        symbol_ = symbol;
        update();
    }
    void bounce() {
        // start() does nothing on a running animation, so stopping first lets a second return
        // restart the hop from the ground.
        hop_->stop();
        hop_->start();
    }
    bool bouncing() const { return hop_->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& s = Theme::awayCard;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = bouncing() ? hop_->currentValue().toDouble() : 0.0;
        // Half a sine wave: no lift at t = 0, the full bounceHeight at 0.5 and none again at 1, so
        // the symbol doesn't jump when the animation ends and t falls back to 0.
        const double lift = s.bounceHeight * std::sin(M_PI * t);
        // Y grows downwards, so at rest the box sits at the bottom of the widget and at full lift
        // its top is at 0.
        const QRectF box(0, s.bounceHeight - lift, s.symbolSize, s.symbolSize);
        const QColor color = whiteAt(0.8);
        if (!Symbols::glyph(symbol_).isEmpty()) {
            Symbols::draw(p, box, symbol_, s.symbolSize, QFont::Normal, color);
            return;
        }
        p.setPen(color);
        p.setFont(Symbols::systemFont(s.symbolSize, QFont::Normal));
        p.drawText(box, Qt::AlignCenter, glyphFor(symbol_));
    }

private:
    QString symbol_;
    QVariantAnimation* hop_;
};

// Keeps a reference to the store, which must outlive the card.
AwayCard::AwayCard(Store& store, QWidget* parent) : QWidget(parent), store_(store) {
    const auto& s = Theme::awayCard;
    setObjectName(QStringLiteral("awayCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    // The card's surface is painted under it by paintEvent.
    card_ = new QWidget(this);
    outer->addWidget(card_, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    const int padding = int(s.padding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(int(s.spacing));
    column->setAlignment(Qt::AlignHCenter);

    symbol_ = new AwaySymbol(card_);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    headline_ = styledLabel(new QLabel(card_), Symbols::systemFont(16, QFont::DemiBold), Qt::white);
    headline_->setAlignment(Qt::AlignCenter);
    detail_ = styledLabel(new QLabel(card_), Symbols::systemFont(12.5, QFont::Normal), whiteAt(0.6));
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setWordWrap(true);
    // Long titles wrap inside a readable width rather than stretching the card.
    detail_->setMinimumWidth(300);
    detail_->setMaximumWidth(460);
    texts->addWidget(headline_);
    texts->addWidget(detail_);
    column->addLayout(texts);

    // Left empty here; refresh() fills it for each prompt.
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    buttons_->setAlignment(Qt::AlignHCenter);
    column->addLayout(buttons_);

    connect(&store_, &Store::awayChanged, this, &AwayCard::refresh);
    // The store may already hold a prompt, for which no signal would come. This runs last because
    // refresh() uses the symbol, labels and button row created above.
    refresh();
}

bool AwayCard::bouncing() const {
    return symbol_->bouncing();
}

void AwayCard::refresh() {
    const auto prompt = store_.away();
    setVisible(prompt.has_value());
    if (!prompt) {
        // Forgetting the prompt makes the next one count as a first showing, which doesn't hop.
        // The old buttons stay, hidden with the card, until another prompt replaces them.
        shown_.reset();
        return;
    }
    // Compared before shown_ is overwritten below. A change that leaves the return time alone,
    // such as a new task title, updates the texts without a hop.
    if (shown_ && shown_->returned != prompt->returned) {
        ++bounces_;
        symbol_->bounce();
    }
    shown_ = prompt;

    std::optional<QString> title;
    if (const auto task = store_.task(prompt->taskID))
        title = task->title;
    const AwayCardContent content = awayCardContent(*prompt, title);
    symbol_->setSymbol(content.symbol);
    headline_->setText(content.headline);
    detail_->setText(content.detail);

    // takeAt() hands over the layout item but not its widget, which still belongs to card_, so
    // both are deleted. It returns null once the row is empty, which ends the loop.
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& choice : content.choices) {
        // A button takes "&" for a mnemonic: doubled, it shows as itself.
        auto* button = new QPushButton(literalText(choice.label), card_);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(Theme::awayCard.buttonHeight);
        button->setFont(Symbols::systemFont(13, choice.prominent ? QFont::DemiBold : QFont::Normal));
        button->setStyleSheet(buttonSheet(choice.prominent));
        // Copied for the lambda, since the choice itself is gone when refresh() returns and the
        // click comes later.
        const bool keep = choice.keep;
        const bool stop = choice.stop;
        connect(button, &QPushButton::clicked, this, [this, keep, stop] { store_.resolveAway(keep, stop); });
        buttons_->addWidget(button);
        // A child created under a parent that is already visible starts hidden.
        button->setVisible(true);
    }
}

void AwayCard::paintEvent(QPaintEvent*) {
    const auto& s = Theme::awayCard;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dimming goes first so that the panel lies on top of it; the child widgets then paint
    // over both. The geometry of card_ needs no mapping, as it is a direct child of this widget.
    painter.fillRect(rect(), withOpacity(Qt::black, Theme::dimOpacity));
    paintRoundedPanel(painter, QRectF(card_->geometry()), s.radius, withOpacity(s.ground, s.groundOpacity),
                      Qt::transparent);
}

// Presses on the card's own blank areas end here too: a plain QWidget ignores them and Qt passes
// them up to the parent.
void AwayCard::mousePressEvent(QMouseEvent* event) {
    // The dimming layer swallows clicks so nothing underneath can be used.
    event->accept();
}

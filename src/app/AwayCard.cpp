#include "app/AwayCard.h"

#include "model/Store.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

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
    c.choices.append({QStringLiteral("Keep ") + minutes + QStringLiteral("m"), true, false, true});
    c.choices.append(
        {prompt.autoStopped ? QStringLiteral("Discard") : QStringLiteral("Remove"), false, false, false});
    if (!prompt.autoStopped)
        c.choices.append({QStringLiteral("Remove & stop"), false, true, false});
    return c;
}

namespace {

// Stand-in glyphs until the symbol font draws them.
QString glyphFor(const QString& symbol) {
    return symbol == QLatin1String("pause.circle.fill") ? QStringLiteral("II") : QStringLiteral("\u00BB");
}

} // namespace

AwayCard::AwayCard(Store& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("awayCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("awayCardSurface"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#awayCardSurface { background: rgba(60, 60, 66, 0.82);"
                                        " border-radius: 26px; }"));
    outer->addWidget(card_, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignHCenter);

    symbol_ = new QLabel(card_);
    QFont symbolFont = symbol_->font();
    symbolFont.setPixelSize(26);
    symbol_->setFont(symbolFont);
    symbol_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8);"));
    symbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    headline_ = new QLabel(card_);
    headline_->setFont(Symbols::systemFont(16, QFont::DemiBold));
    headline_->setStyleSheet(QStringLiteral("color: white;"));
    headline_->setAlignment(Qt::AlignCenter);
    detail_ = new QLabel(card_);
    detail_->setFont(Symbols::systemFont(12.5, QFont::Normal));
    detail_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setWordWrap(true);
    // Long titles wrap inside a readable width rather than stretching the card.
    detail_->setMinimumWidth(300);
    detail_->setMaximumWidth(460);
    detail_->setTextFormat(Qt::PlainText);
    headline_->setTextFormat(Qt::PlainText);
    texts->addWidget(headline_);
    texts->addWidget(detail_);
    column->addLayout(texts);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    buttons_->setAlignment(Qt::AlignHCenter);
    column->addLayout(buttons_);

    connect(&store_, &Store::awayChanged, this, &AwayCard::refresh);
    refresh();
}

void AwayCard::refresh() {
    const auto prompt = store_.away();
    setVisible(prompt.has_value());
    if (!prompt) {
        shown_.reset();
        return;
    }
    if (shown_ && shown_->returned != prompt->returned)
        ++bounces_;
    shown_ = prompt;

    std::optional<QString> title;
    if (const auto task = store_.task(prompt->taskID))
        title = task->title;
    const AwayCardContent content = awayCardContent(*prompt, title);
    const QPixmap symbol = Symbols::pixmap(content.symbol, 26, QFont::Normal, QColor(255, 255, 255, 204));
    if (!Symbols::glyph(content.symbol).isEmpty() && !symbol.isNull())
        symbol_->setPixmap(symbol);
    else
        symbol_->setText(glyphFor(content.symbol));
    symbol_->setToolTip(content.symbol);
    headline_->setText(content.headline);
    detail_->setText(content.detail);

    while (QLayoutItem* item = buttons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& choice : content.choices) {
        auto* button = new QPushButton(choice.label, card_);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(30);
        button->setStyleSheet(
            choice.prominent
                ? QStringLiteral("QPushButton { background: #4C8DFF; color: white; border-radius: 15px;"
                                 " padding: 4px 16px; font-weight: 600; }")
                : QStringLiteral("QPushButton { background: rgba(255,255,255,0.12); color: white;"
                                 " border-radius: 15px; padding: 4px 16px; }"));
        const bool keep = choice.keep;
        const bool stop = choice.stop;
        connect(button, &QPushButton::clicked, this, [this, keep, stop] { store_.resolveAway(keep, stop); });
        buttons_->addWidget(button);
        button->setVisible(true);
    }
}

void AwayCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.55 * 255)));
}

void AwayCard::mousePressEvent(QMouseEvent* event) {
    // The dimming layer swallows clicks so nothing underneath can be used.
    event->accept();
}

/*
 * Lays out the strip for one due reminder as a row of symbol, message, Later and Done, in which
 * the message takes the leftover width and is elided to fit. The buttons only call the engine;
 * what the strip shows changes when setDue refills its parts. The constructor that takes no
 * reminder ties setDue to the engine's change signal, while the other keeps what it was given
 * until setDue is called.
 */
#include "reminders/ReminderBanner.h"

#include "reminders/ReminderControls.h"
#include "ui/SymbolMotion.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

// Keeps one line and ends in an ellipsis when the room runs out.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        full_ = text;
        refit();
    }
    // A least width of zero lets the layout squeeze the label below its text, so that resizeEvent
    // has something to elide.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }

private:
    void refit() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }
    QString full_;
};

} // namespace

ReminderBanner::ReminderBanner(Reminders& reminders, const Reminders::Due& due, QWidget* parent)
    : QWidget(parent), reminders_(reminders) {
    setObjectName(QStringLiteral("reminderBanner"));
    setFixedHeight(bannerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    // Tall enough for the hop.
    symbol_ = new SymbolLabel(due.symbol, 13, QFont::Bold, due.color, QSize(18, 26), this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    symbol_->setBounce(3)->setRepeating(bouncePauseMs);
    auto* message = new ElidedLabel(this);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setFont(Symbols::systemFont(12.5, QFont::DemiBold));
    QPalette pal = message->palette();
    pal.setColor(QPalette::WindowText, whiteAt(0.92));
    message->setPalette(pal);
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message_ = message;
    auto* later = new TextButton(
        QStringLiteral("Later"), {.text = Theme::type::callout, .color = whiteAt(0.5)},
        [this] { reminders_.expireDue(); }, this);
    later->setObjectName(QStringLiteral("later"));
    later->setToolTip(QStringLiteral("Remind me in %1 minutes").arg(15));
    done_ = new CapsuleButton(
        QStringLiteral("Done"), reminderCapsule(due.color), [this] { reminders_.done(); }, this);
    done_->setObjectName(QStringLiteral("done"));
    row->addWidget(symbol_);
    row->addWidget(message_, 1);
    row->addSpacing(6);
    later_ = later;
    row->addWidget(later);
    row->addWidget(done_);
    setDue(due);
}

void ReminderBanner::setDue(const Reminders::Due& due) {
    symbol_->setSymbol(due.symbol);
    symbol_->setColor(due.color);
    static_cast<ElidedLabel*>(message_)->setFullText(due.message);
    // The label's own text may be cut short, so the whole message is kept here for sizeHint to
    // measure.
    text_ = due.message;
    done_->setFill(due.color);
    updateGeometry();
}

Bounce* ReminderBanner::bounce() const {
    return symbol_->bounce();
}

// Adds up the row by hand, so the constants must match the margins, spacings and symbol width set
// in the constructor. They come to 86: a message 300 wide with buttons of 30 and 50 gives 466,
// while one of 200 gives 366 and is raised to 400.
QSize ReminderBanner::sizeHint() const {
    const double message = std::ceil(message_->fontMetrics().horizontalAdvance(text_));
    const int natural = int(16 + 18 + 10 + message + 6 + 10 + later_->sizeHint().width() + 10 +
                            done_->sizeHint().width() + 16);
    return QSize(std::max(leastWidth, natural), bannerHeight);
}

// Water only fills the strip when nothing is due at construction. A later change to nothing due
// leaves the last reminder on show.
ReminderBanner::ReminderBanner(Reminders& reminders, QWidget* parent)
    : ReminderBanner(reminders, reminders.due().value_or(Reminders::Due::health(Reminders::Kind::water)),
                     parent) {
    connect(&reminders, &Reminders::dueChanged, this, [this] {
        if (const auto due = reminders_.due())
            setDue(*due);
    });
}

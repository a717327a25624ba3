#include "remote/AntiTheftConsentSheet.h"

#include "remote/RemoteLook.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/WindowCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>


AntiTheftConsentSheet::AntiTheftConsentSheet(std::function<void(bool)> onEnable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), onEnable_(std::move(onEnable)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Anti-theft capture"));
    card_ = new WindowCard(*this, Theme::sheetGround);
    setFixedWidth(sheetWidth + WindowCard::margins().left() + WindowCard::margins().right());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(QMargins(22, 22, 22, 22) + WindowCard::margins());
    stack->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolView(QStringLiteral("lock.shield.fill"), 24, QFont::Normal, Theme::brightRed, this));
    header->addWidget(remoteLook::text(QStringLiteral("Anti-theft capture"), 17, QFont::Bold, Qt::white));
    header->addStretch();
    stack->addLayout(header);

    QLabel* lead = remoteLook::text(QString(), 13, QFont::Normal, whiteAt(0.8), true);
    lead->setTextFormat(Qt::RichText);
    lead->setText(QStringLiteral("When armed, sending <b>/snap</b> from your linked Telegram will make this computer:"));
    stack->addWidget(lead);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(9);
    const struct {
        const char* symbol;
        const char* text;
    } items[] = {
        {"camera.fill", "Take one photo from the camera"},
        {"location.fill", "Find its location — precise GPS/Wi-Fi if you allow Location, otherwise approximate IP"},
        {"paperplane.fill", "Send both to your linked Telegram chat"},
        {"eye.fill", "Show a visible on-screen notice and light the camera every time — it is never silent"},
    };
    for (const auto& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->setAlignment(Qt::AlignTop);
        row->addWidget(new SymbolView(QString::fromLatin1(item.symbol), 12, QFont::Normal, Theme::red, QSize(18, 16),
                                      this),
                       0, Qt::AlignTop);
        row->addWidget(remoteLook::text(QString::fromUtf8(item.text), 12.5, QFont::Normal, whiteAt(0.85), true), 1);
        rows->addLayout(row);
    }
    stack->addLayout(rows);

    stack->addWidget(remoteLook::text(
        QStringLiteral("Only use this on a computer you own, to help recover it if it's lost or stolen. Whoever is in "
                       "front of the computer will see the notice. Turning this on is your consent."),
        11.5, QFont::Normal, whiteAt(0.5), true));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    cancel_ = new TextButton(QStringLiteral("Cancel"), {.text = Theme::type::body, .color = whiteAt(0.5), .disabledShare = 1, .roundsToNearest = true}, [this] { reject(); },
                                         this);
    keepDisarmed_ = new CapsuleButton(QStringLiteral("Enable, keep disarmed"),
                                      {.text = Theme::type::bodySemibold, .ink = whiteAt(0.85), .fill = whiteAt(0.1),
                                       .height = 32, .padding = 14},
                                                  [this] {
                                                      onEnable_(false);
                                                      accept();
                                                  },
                                                  this);
    armNow_ = new CapsuleButton(QStringLiteral("Enable & arm now"),
                                {.text = {12, QFont::Bold}, .ink = Qt::white, .fill = Theme::brightRed, .height = 32,
                                 .padding = 16},
                                            [this] {
                                                onEnable_(true);
                                                accept();
                                            },
                                            this);
    keepDisarmed_->setFixedHeight(32);
    armNow_->setFixedHeight(32);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(keepDisarmed_);
    buttons->addWidget(armNow_);
    stack->addLayout(buttons);
}

void AntiTheftConsentSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    card_->paint(p);
}

#include "remote/TelegramSection.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Location.h"
#include "remote/AntiTheftConsentSheet.h"
#include "remote/RemoteLook.h"
#include "remote/TelegramBot.h"
#include "ui/Controls.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>


namespace {

// The token field's ground: a rounded field of white at 6 %.
class FieldGround : public QWidget {
public:
    explicit FieldGround(QWidget* field, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(30);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(path, whiteAt(0.06));
    }
};

// A command as it is typed, on a small rounded ground.
class CommandPill : public QLabel {
public:
    explicit CommandPill(const QString& command, QWidget* parent = nullptr) : QLabel(command, parent) {
        setFont(remoteLook::monoFont(11, QFont::Medium));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Theme::mint);
        setPalette(palette);
        setContentsMargins(6, 0, 6, 0);
        setFixedHeight(20);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, whiteAt(0.06));
        }
        QLabel::paintEvent(event);
    }
};

// A status light with its glow.
class GlowDot : public QWidget {
public:
    GlowDot(const QColor& color, QWidget* parent = nullptr) : QWidget(parent), color_(color) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c = QRectF(rect()).center();
        QRadialGradient glow(c, 7);
        QColor inner = color_;
        inner.setAlphaF(0.8f);
        QColor outer = color_;
        outer.setAlphaF(0);
        glow.setColorAt(0.55, inner);
        glow.setColorAt(1, outer);
        p.setBrush(glow);
        p.drawEllipse(c, 7, 7);
        p.setBrush(color_);
        p.drawEllipse(c, 4, 4);
    }

private:
    QColor color_;
};

QWidget* chatRow(const TelegramContact& contact, bool allowed, bool owner, TelegramBot& bot, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(allowed ? new SymbolView(QStringLiteral("checkmark.seal.fill"), 12, QFont::Normal,
                                               Theme::brightGreen, row)
                              : new SymbolView(QStringLiteral("person.crop.circle.badge.questionmark"), 12,
                                               QFont::Normal, whiteAt(0.4), row));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = remoteLook::text(contact.name, 12, QFont::Medium, Qt::white, false, row);
    name->setObjectName(QStringLiteral("chatName"));
    names->addWidget(name);
    names->addWidget(remoteLook::mono(QStringLiteral("id ") + contact.id +
                                          (owner ? QStringLiteral(" · owner: /snap, /arm, /disarm") : QString()),
                                      9.5, QFont::Normal, whiteAt(0.3), row));
    layout->addLayout(names);
    layout->addStretch();
    if (allowed) {
        layout->addWidget(new IconButton(QStringLiteral("xmark"), false, whiteAt(0.35), 9,
                                         QStringLiteral("Remove access"), 20, [&bot, id = contact.id] { bot.revoke(id); },
                                         row));
    } else {
        layout->addWidget(new Chip(QStringLiteral("Allow"), QStringLiteral("plus"), false, Theme::brightGreen,
                                   [&bot, contact] { bot.allow(contact); }, row));
    }
    return row;
}

// Only spaces and tabs around it leave nothing to connect with.
bool blankToken(QString text) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text.isEmpty();
}

} // namespace

TelegramSection::TelegramSection(Store& store, TelegramBot& bot, std::function<Location*()> location, QWidget* parent)
    : QWidget(parent), store_(store), bot_(bot), location_(std::move(location)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    setup_ = new QWidget(this);
    auto* setup = new QVBoxLayout(setup_);
    setup->setContentsMargins(0, 0, 0, 0);
    setup->setSpacing(10);
    setup->addWidget(remoteLook::text(QStringLiteral("Drive tallyo from your phone. Create a bot with @BotFather in "
                                                     "Telegram, then paste its token here."),
                                      11, QFont::Normal, whiteAt(0.4), true, setup_));
    tokenField_ = new QLineEdit(setup_);
    tokenField_->setEchoMode(QLineEdit::Password);
    tokenField_->setFrame(false);
    tokenField_->setFont(remoteLook::monoFont(12, QFont::Normal));
    tokenField_->setPlaceholderText(QStringLiteral("123456:ABC-DEF… bot token"));
    QPalette palette = tokenField_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    tokenField_->setPalette(palette);
    setup->addWidget(new FieldGround(tokenField_, setup_));
    auto* connectRow = new QHBoxLayout;
    connectRow->setSpacing(8);
    failureBox_ = new QWidget(setup_);
    auto* failure = new QHBoxLayout(failureBox_);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(4);
    failure->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, QFont::Normal, Theme::red,
                                      failureBox_),
                       0, Qt::AlignTop);
    failure_ = remoteLook::text(QString(), 11, QFont::Normal, Theme::red, true, failureBox_);
    failure_->setMaximumHeight(2 * failure_->fontMetrics().lineSpacing() + 2);
    failure->addWidget(failure_, 1);
    connectRow->addWidget(failureBox_, 1);
    connectRow->addStretch();
    connect_ = new Chip(QStringLiteral("Connect"), QStringLiteral("link"), false, Theme::blue,
                        [this] {
                            // Emptied once the keyring keeps the token; the
                            // keyring may ask first, and this page may be
                            // gone by then.
                            bot_.setToken(tokenField_->text(), this, [this] { tokenField_->clear(); });
                            refresh();
                        },
                        setup_);
    connectRow->addWidget(connect_);
    setup->addLayout(connectRow);
    setup->addWidget(remoteLook::text(
        QStringLiteral("The token is stored in your computer's keyring, never in tallyo's data file."), 10.5,
        QFont::Normal, whiteAt(0.3), true, setup_));
    stack->addWidget(setup_);
    connect(tokenField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { connect_->setEnabled(!bot_.storingToken() && !blankToken(text)); });
    connect_->setEnabled(false);
    // A token the keyring did not keep is there to try again.
    tokenField_->setText(bot_.unkeptToken());

    linked_ = new QWidget(this);
    linkedStack_ = new QVBoxLayout(linked_);
    linkedStack_->setContentsMargins(0, 0, 0, 0);
    linkedStack_->setSpacing(10);
    stack->addWidget(linked_);

    connect(&bot_, &TelegramBot::changed, this, &TelegramSection::refresh);
    watchSettings(
        store_, this,
        [](const Preferences& p) {
            return std::tuple(p.telegramEnabled, p.telegramOwnerChatID, p.telegramAllowedChats,
                              p.antiTheftConsented, p.antiTheftArmed);
        },
        [this] { refresh(); });
    refresh();
}

TelegramSection::~TelegramSection() = default;

AntiTheftConsentSheet* TelegramSection::consentSheet() const {
    return sheet_.data();
}

void TelegramSection::refresh() {
    const TelegramBot::Status status = bot_.status();
    const bool linked = bot_.isLinked();
    setup_->setVisible(!linked);
    linked_->setVisible(linked);
    const bool failed = status.kind == TelegramBot::Status::Kind::failed;
    failureBox_->setVisible(failed);
    failure_->setText(failed ? status.text : QString());
    connect_->setEnabled(!bot_.storingToken() && !blankToken(tokenField_->text()));
    if (linked)
        rebuildLinked();
}

void TelegramSection::rebuildLinked() {
    // Old rows go after the event that changed them has finished (a click
    // on one of their own buttons may be under way).
    while (QLayoutItem* item = linkedStack_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const TelegramBot::Status status = bot_.status();
    QWidget* page = new QWidget(linked_);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    linkedStack_->addWidget(page);

    // Status.
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    const bool active = status.kind == TelegramBot::Status::Kind::active;
    statusRow->addWidget(new GlowDot(active ? Theme::brightGreen : Theme::trackedOrange, page));
    const QString statusText =
        status.kind == TelegramBot::Status::Kind::connecting
            ? QStringLiteral("Connecting…")
        : status.kind == TelegramBot::Status::Kind::waiting
            ? QString(QStringLiteral("Connected · ") + status.text + QStringLiteral(" — allow yourself below"))
            : QString(QStringLiteral("Listening · ") + status.text);
    QLabel* statusLabel = remoteLook::text(statusText, 12, QFont::Medium, Qt::white, false, page);
    statusLabel->setObjectName(QStringLiteral("status"));
    statusRow->addWidget(statusLabel);
    statusRow->addStretch();
    statusRow->addWidget(new IconButton(QStringLiteral("arrow.clockwise"), false, whiteAt(0.6), 11,
                                        QStringLiteral("Re-check the bot connection"), 24, [this] { bot_.refresh(); },
                                        page));
    stack->addLayout(statusRow);
    if (status.kind == TelegramBot::Status::Kind::waiting)
        stack->addWidget(remoteLook::text(QStringLiteral("In Telegram, message ") + status.text +
                                              QStringLiteral(" (any text), then allow yourself below."),
                                          11.5, QFont::Normal, whiteAt(0.55), true, page));

    // Chats.
    auto* chats = new QVBoxLayout;
    chats->setSpacing(6);
    chats->addWidget(new SectionLabel(QStringLiteral("Who can command this computer"), page));
    const QList<TelegramContact> allowed = bot_.allowedChats();
    const QList<TelegramContact> pending = bot_.pendingContacts();
    if (allowed.isEmpty() && pending.isEmpty())
        chats->addWidget(remoteLook::text(QStringLiteral("No one yet. Send a message to your bot from Telegram, hit "
                                                         "refresh, then allow yourself here."),
                                          11, QFont::Normal, whiteAt(0.4), true, page));
    const QString owner = bot_.ownerChatID();
    for (const TelegramContact& c : allowed)
        chats->addWidget(chatRow(c, true, c.id == owner, bot_, page));
    for (const TelegramContact& c : pending)
        chats->addWidget(chatRow(c, false, false, bot_, page));
    stack->addLayout(chats);
    stack->addWidget(new remoteLook::Divider(page));

    // Commands.
    auto* commands = new QVBoxLayout;
    commands->setSpacing(5);
    commands->addWidget(new SectionLabel(QStringLiteral("Commands"), page));
    const struct {
        const char* command;
        const char* description;
    } rows[] = {
        {"/task <text>", "Adds a task · #tag !! @tomorrow"},
        {"/message <text>", "Scrolls a sign under the notch"},
        {"/snap", "Anti-theft photo + location (must be armed)"},
        {"/arm · /disarm", "Turn /snap on or off from your phone"},
    };
    for (const auto& r : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new CommandPill(QString::fromUtf8(r.command), page));
        row->addWidget(remoteLook::text(QString::fromUtf8(r.description), 11, QFont::Normal, whiteAt(0.45), false, page));
        row->addStretch();
        commands->addLayout(row);
    }
    commands->addWidget(remoteLook::text(QStringLiteral("/snap, /arm and /disarm work only from the owner's private "
                                                        "chat: the first person's chat you allow."),
                                         10.5, QFont::Normal, whiteAt(0.35), true, page));
    stack->addLayout(commands);
    stack->addWidget(new remoteLook::Divider(page));

    // Anti-theft.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(QStringLiteral("lock.shield.fill"), 12, QFont::Normal, Theme::brightRed, page));
    header->addWidget(remoteLook::text(QStringLiteral("Anti-theft capture"), 12, QFont::DemiBold, Qt::white, false, page));
    header->addStretch();
    stack->addLayout(header);
    if (!store_.settings().antiTheftConsented) {
        stack->addWidget(remoteLook::text(
            QStringLiteral("Let /snap take a photo from the camera and read this computer's approximate location, and "
                           "send them to your linked Telegram. Every capture is shown on screen — it's for recovering "
                           "a lost computer, not watching people."),
            11, QFont::Normal, whiteAt(0.45), true, page));
        auto* setUpRow = new QHBoxLayout;
        auto* setUp = new Chip(QStringLiteral("Set up anti-theft…"), QStringLiteral("hand.raised.fill"), false,
                               Theme::brightRed, [this] { showConsent(); }, page);
        setUp->setObjectName(QStringLiteral("setUpAntiTheft"));
        setUpRow->addWidget(setUp);
        setUpRow->addStretch();
        stack->addLayout(setUpRow);
    } else {
        const bool armed = bot_.isArmed();
        auto* armedRow = new QHBoxLayout;
        QLabel* armedText = remoteLook::text(armed ? QStringLiteral("Armed — /snap will capture")
                                                   : QStringLiteral("Disarmed — /snap is blocked"),
                                             12, QFont::Normal, armed ? Theme::red : whiteAt(0.6), false, page);
        armedText->setObjectName(QStringLiteral("armedText"));
        armedRow->addWidget(armedText);
        armedRow->addStretch();
        auto* toggle = new ToggleSwitch(page);
        toggle->setObjectName(QStringLiteral("armedSwitch"));
        toggle->setTint(Theme::brightRed);
        toggle->setChecked(armed);
        connect(toggle, &ToggleSwitch::clicked, this, [this](bool on) { bot_.setArmed(on); });
        armedRow->addWidget(toggle);
        stack->addLayout(armedRow);
        stack->addWidget(remoteLook::text(QStringLiteral("Arm this when your computer is lost or stolen. You can also "
                                                         "send /arm and /disarm from Telegram."),
                                          10.5, QFont::Normal, whiteAt(0.35), true, page));
        auto* offRow = new QHBoxLayout;
        auto* off = new TextButton(QStringLiteral("Turn off anti-theft"), {.text = Theme::type::smallMedium, .color = whiteAt(0.4), .disabledShare = 1,
                                                .roundsToNearest = true},
                                               [this] { turnOffAntiTheft(); }, page);
        off->setObjectName(QStringLiteral("turnOffAntiTheft"));
        offRow->addWidget(off);
        offRow->addStretch();
        stack->addLayout(offRow);
    }

    if (const auto event = bot_.lastEvent()) {
        QLabel* last = remoteLook::text(QStringLiteral("Last: ") + *event, 10.5, QFont::Normal, whiteAt(0.35), true, page);
        last->setObjectName(QStringLiteral("lastEvent"));
        stack->addWidget(last);
    }
    auto* disconnectRow = new QHBoxLayout;
    disconnectRow->addStretch();
    auto* disconnect = new Chip(QStringLiteral("Disconnect"), QStringLiteral("xmark.circle"), false, Theme::red,
                                [this] { bot_.disconnect(); }, page);
    disconnect->setObjectName(QStringLiteral("disconnect"));
    disconnectRow->addWidget(disconnect);
    stack->addLayout(disconnectRow);
}

void TelegramSection::showConsent() {
    if (sheet_)
        return;
    sheet_ = new AntiTheftConsentSheet([this](bool arm) { enableAntiTheft(arm); }, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

void TelegramSection::enableAntiTheft(bool arm) {
    store_.updateSettings([](Preferences& p) { p.antiTheftConsented = true; });
    store_.updateSettings([arm](Preferences& p) { p.antiTheftArmed = arm; });
    if (location_)
        if (Location* location = location_())
            location->requestAuthorization();
    bot_.notifyChanged();
}

void TelegramSection::turnOffAntiTheft() {
    store_.updateSettings([](Preferences& p) { p.antiTheftArmed = false; });
    store_.updateSettings([](Preferences& p) { p.antiTheftConsented = false; });
}

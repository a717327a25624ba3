#include "remote/TelegramBot.h"

#include "model/QuickDraft.h"
#include "model/Store.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Keychain.h"

#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString couldNotReach = QStringLiteral("Couldn't reach Telegram with that token");
const QString noToken = QStringLiteral("No bot token");
const QString keyringSilent = QStringLiteral("The keyring didn't answer; unlock it, then re-check");
const QString notKept = QStringLiteral("The keyring didn't keep the token; connect again to retry");
const QString notAToken = QStringLiteral("That isn't a bot token. Copy it again from @BotFather.");
const QString conflict = QStringLiteral(
    "Another app is already receiving this bot's messages. Create a fresh bot with @BotFather just for tallyo.");
const QString sentSnapshot = QStringLiteral("Sent an anti-theft snapshot");
const QString sendFailed = QStringLiteral("Couldn't send the anti-theft snapshot");

// Spaces, tabs and the other space separators, but not line breaks.
bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The token as the keyring holds it: found, missing, or no answer.
struct TokenRead {
    KeychainLookup::Status status = KeychainLookup::Status::failed;
    QString token;
};

TokenRead tokenOf(const KeychainLookup& found) {
    if (found.status != KeychainLookup::Status::found)
        return {found.status, {}};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(found.data);
    if (utf8.hasError())
        return {KeychainLookup::Status::missing, {}};
    return {KeychainLookup::Status::found, text};
}

// Where the keyring may have to be unlocked first: `then` once it answers,
// unless `context` went meanwhile.
void readTokenThen(QObject* context, std::function<void(const KeychainLookup&)> then) {
    keychainLookupAsync(QString::fromLatin1(TelegramBot::tokenAccount), context, std::move(then));
}

} // namespace

struct TelegramBot::Run {
    QString token;
    bool fresh = false;
    QString bot;
};

struct TelegramBot::SnapRun {
    QString token;
    QString chatID;
    std::function<void()> done;
    QByteArray photo;
    QString caption;
    bool photoDone = false;
    std::optional<Location::Fix> fix;
    bool fixDone = false;
};

TelegramBot::TelegramBot(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

TelegramBot::~TelegramBot() {
    run_.reset();
    if (inFlight_)
        inFlight_->abort();
}

bool TelegramBot::isLinked() const {
    return status_.kind == Status::Kind::connecting || status_.kind == Status::Kind::waiting ||
           status_.kind == Status::Kind::active;
}

void TelegramBot::setStatus(const Status& status) {
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT changed();
}

void TelegramBot::setLastEvent(const std::optional<QString>& event) {
    if (lastEvent_ == event)
        return;
    lastEvent_ = event;
    Q_EMIT changed();
}

// MARK: the link

void TelegramBot::startIfEnabled() {
    if (!services_.store.settings().telegramEnabled)
        return;
    readTokenThen(this, [this](const KeychainLookup& found) {
        if (tokenOf(found).status == KeychainLookup::Status::missing)
            return;
        startWith(found, true);
    });
}

void TelegramBot::start(bool fresh) {
    readTokenThen(this, [this, fresh](const KeychainLookup& found) { startWith(found, fresh); });
}

void TelegramBot::startWith(const KeychainLookup& found, bool fresh) {
    const TokenRead read = tokenOf(found);
    if (read.status != KeychainLookup::Status::found) {
        setStatus(Status::failed(read.status == KeychainLookup::Status::missing ? noToken : keyringSilent));
        return;
    }
    if (!TelegramAPI::isValidToken(read.token)) {
        abortPoll();
        setStatus(Status::failed(notAToken));
        return;
    }
    setStatus(Status::connecting());
    abortPoll();
    if (fresh) {
        offset_ = 0;
        // Whole seconds, as the API dates its messages.
        linkStart_ = QDateTime::fromSecsSinceEpoch(services_.clock.now().toSecsSinceEpoch(), Qt::UTC);
    }
    run_ = std::make_shared<Run>(Run{read.token, fresh, {}});
    contact(run_, 1);
}

void TelegramBot::setToken(const QString& text, QObject* context, std::function<void()> taken) {
    const QString token = text.trimmed();
    if (token.isEmpty() || storingToken_)
        return;
    const QPointer<QObject> guard(context);
    auto handedOver = [guard, guarded = context != nullptr, taken] {
        if (taken && (!guarded || guard))
            taken();
    };
    if (!TelegramAPI::isValidToken(token)) {
        // Never stored: only a token of the service's form reaches an address.
        setStatus(Status::failed(notAToken));
        handedOver();
        return;
    }
    storingToken_ = true;
    unkeptToken_.clear();
    Q_EMIT changed();
    // The keyring may ask first (a new keyring's password, an unlock); the
    // remote turns on only once it holds the token.
    keychainSetStringAsync(token, QString::fromLatin1(tokenAccount), this, [this, text, handedOver](bool stored) {
        storingToken_ = false;
        if (!stored) {
            // Refused, cancelled or the keyring gone: the remote stays as it
            // was, and the token typed is offered again.
            unkeptToken_ = text;
            status_ = Status::failed(notKept);
            Q_EMIT changed();
            return;
        }
        services_.store.updateSettings([](Preferences& p) { p.telegramEnabled = true; });
        services_.store.updateSettings([](Preferences& p) { p.telegramOwnerChatID.clear(); });
        services_.store.updateSettings([](Preferences& p) { p.telegramAllowedChats.clear(); });
        seen_.clear();
        Q_EMIT changed();
        handedOver();
        start(true);
    });
}

void TelegramBot::refresh() {
    readTokenThen(this, [this](const KeychainLookup& found) {
        if (tokenOf(found).status == KeychainLookup::Status::missing)
            return;
        setLastEvent(QStringLiteral("Refreshing…"));
        startWith(found, false);
    });
}

void TelegramBot::abortPoll() {
    run_.reset();
    if (QNetworkReply* reply = inFlight_.data()) {
        inFlight_.clear();
        reply->abort();
    }
}

void TelegramBot::stop() {
    abortPoll();
    setStatus(Status::off());
}

void TelegramBot::disconnect() {
    stop();
    keychainDelete(QString::fromLatin1(tokenAccount));
    services_.store.updateSettings([](Preferences& p) {
        p.telegramEnabled = false;
        p.telegramOwnerChatID.clear();
        p.telegramAllowedChats.clear();
    });
    seen_.clear();
    lastEvent_.reset();
    Q_EMIT changed();
}

void TelegramBot::markLinked(const QString& bot) {
    setStatus(services_.store.settings().telegramAllowedChats.isEmpty() ? Status::waiting(bot)
                                                                         : Status::active(bot));
}

bool TelegramBot::current(const std::shared_ptr<Run>& run) const {
    return run && run == run_;
}

void TelegramBot::wait(int ms, std::function<void()> then) {
    if (services_.sleep) {
        services_.sleep(ms, std::move(then));
        return;
    }
    QTimer::singleShot(ms, Qt::CoarseTimer, this, std::move(then));
}

void TelegramBot::contact(const std::shared_ptr<Run>& run, int backoff) {
    QPointer<TelegramBot> self(this);
    inFlight_ = services_.api.getMe(run->token, [self, run, backoff](TelegramAPI::Me me) {
        if (!self || !self->current(run))
            return;
        if (!me.bot) {
            self->setStatus(Status::failed(couldNotReach));
            if (me.refused) {
                // The API itself turned the token down: nothing to retry.
                self->run_.reset();
                return;
            }
            // No answer (no network yet): try again with the poll's back-off.
            self->wait(backoff * 1000, [self, run, backoff] {
                if (self && self->current(run))
                    self->contact(run, std::min(backoff * 2, 30));
            });
            return;
        }
        run->bot = *me.bot;
        self->inFlight_ = self->services_.api.deleteWebhook(run->token, [self, run](bool) {
            if (!self || !self->current(run))
                return;
            self->markLinked(run->bot);
            if (run->fresh)
                self->skipQueued(run, 0);
            else
                self->poll(run, 1);
        });
    });
}

QString TelegramBot::skippedText(int count) {
    return QStringLiteral("Skipped ") + QString::number(count) + QStringLiteral(" message") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" queued while away");
}

void TelegramBot::skipQueued(const std::shared_ptr<Run>& run, int count) {
    QPointer<TelegramBot> self(this);
    inFlight_ = services_.api.getUpdates(run->token, offset_, 0, [self, run, count](TelegramAPI::PollOutcome o) {
        if (!self || !self->current(run))
            return;
        if (o.kind != TelegramAPI::PollOutcome::Kind::updates || !o.highestID) {
            if (count > 0)
                self->setLastEvent(skippedText(count));
            self->poll(run, 1);
            return;
        }
        for (const TelegramAPI::Update& u : o.updates) {
            self->offset_ = std::max(self->offset_, u.updateID + 1);
            self->noteSeen(QString::number(u.chatID), u.senderName);
        }
        self->offset_ = std::max(self->offset_, *o.highestID + 1);
        self->skipQueued(run, count + int(o.updates.size()));
    });
}

void TelegramBot::poll(const std::shared_ptr<Run>& run, int backoff) {
    QPointer<TelegramBot> self(this);
    inFlight_ = services_.api.getUpdates(
        run->token, offset_, longPollSeconds, [self, run, backoff](TelegramAPI::PollOutcome o) {
            if (!self || !self->current(run))
                return;
            const int next = std::min(backoff * 2, 30);
            switch (o.kind) {
            case TelegramAPI::PollOutcome::Kind::updates:
                if (self->status_.kind == Status::Kind::failed)
                    self->markLinked(run->bot);
                self->handleBatch(run, o.updates, 0, 0, [self, run, highest = o.highestID] {
                    if (!self || !self->current(run))
                        return;
                    // Updates of other kinds are confirmed too, or the API
                    // would hand them back at once, again and again.
                    if (highest)
                        self->offset_ = std::max(self->offset_, *highest + 1);
                    self->poll(run, 1);
                });
                return;
            case TelegramAPI::PollOutcome::Kind::refused:
                if (o.description.contains(QStringLiteral("conflict"), Qt::CaseInsensitive))
                    self->setStatus(Status::failed(conflict));
                else
                    self->setLastEvent(QStringLiteral("Telegram: ") + o.description);
                self->wait(std::max(backoff, 3) * 1000, [self, run, next] {
                    if (self && self->current(run))
                        self->poll(run, next);
                });
                return;
            case TelegramAPI::PollOutcome::Kind::unusable:
                self->wait(backoff * 1000, [self, run, next] {
                    if (self && self->current(run))
                        self->poll(run, next);
                });
                return;
            }
        });
}

void TelegramBot::handleBatch(const std::shared_ptr<Run>& run, QList<TelegramAPI::Update> updates, qsizetype index,
                              int skipped, std::function<void()> done) {
    // A superseded run leaves the rest unconfirmed, for the next run to fetch.
    if (!current(run))
        return;
    if (index == updates.size()) {
        if (skipped > 0)
            setLastEvent(skippedText(skipped));
        done();
        return;
    }
    const TelegramAPI::Update update = updates[index];
    offset_ = std::max(offset_, update.updateID + 1);
    // Whatever waited at the API from before the link started (a first
    // contact that failed, a gap in polling) is noted, never run.
    if (linkStart_.isValid() && update.date.isValid() && update.date < linkStart_) {
        noteSeen(QString::number(update.chatID), update.senderName);
        handleBatch(run, std::move(updates), index + 1, skipped + 1, std::move(done));
        return;
    }
    QPointer<TelegramBot> self(this);
    handle(update, run->token, [self, run, updates = std::move(updates), index, skipped, done = std::move(done)] {
        if (self)
            self->handleBatch(run, updates, index + 1, skipped, done);
    });
}

// MARK: chats

void TelegramBot::noteSeen(const QString& chatID, const QString& name) {
    seen_.removeIf([&](const TelegramContact& c) { return c.id == chatID; });
    seen_.prepend(TelegramContact{chatID, name});
    if (seen_.size() > maxSeen)
        seen_.resize(maxSeen);
    Q_EMIT changed();
}

QList<TelegramContact> TelegramBot::allowedChats() const {
    return services_.store.settings().telegramAllowedChats;
}

bool TelegramBot::isAllowed(const QString& chatID) const {
    const QList<TelegramContact> allowed = allowedChats();
    return std::any_of(allowed.begin(), allowed.end(), [&](const TelegramContact& c) { return c.id == chatID; });
}

QString TelegramBot::ownerChatID() const {
    return services_.store.settings().telegramOwnerChatID;
}

QList<TelegramContact> TelegramBot::pendingContacts() const {
    QList<TelegramContact> pending;
    for (const TelegramContact& c : seen_)
        if (!isAllowed(c.id))
            pending.append(c);
    return pending;
}

void TelegramBot::allow(const TelegramContact& contact) {
    if (isAllowed(contact.id))
        return;
    // The first private chat allowed (a person's own, a positive id) is the
    // owner's; group chats never are.
    const bool privateChat = contact.id.toLongLong() > 0;
    services_.store.updateSettings([&](Preferences& p) {
        p.telegramAllowedChats.append(contact);
        if (p.telegramOwnerChatID.isEmpty() && privateChat)
            p.telegramOwnerChatID = contact.id;
    });
    if (status_.kind == Status::Kind::waiting)
        setStatus(Status::active(status_.text));
    Q_EMIT changed();
    QPointer<TelegramBot> self(this);
    QTimer::singleShot(0, this, [self, id = contact.id] {
        if (!self)
            return;
        const TokenRead read = tokenOf(keychainLookup(QString::fromLatin1(tokenAccount)));
        self->services_.api.sendMessage(read.token, id,
                                        QStringLiteral("✅ You're now allowed to command this computer. Try /help."),
                                        [](bool) {});
    });
}

void TelegramBot::revoke(const QString& chatID) {
    services_.store.updateSettings([&](Preferences& p) {
        p.telegramAllowedChats.removeIf([&](const TelegramContact& c) { return c.id == chatID; });
        if (p.telegramOwnerChatID == chatID)
            p.telegramOwnerChatID.clear();
    });
    if (allowedChats().isEmpty() && status_.kind == Status::Kind::active)
        setStatus(Status::waiting(status_.text));
    Q_EMIT changed();
}

bool TelegramBot::isArmed() const {
    return services_.store.settings().antiTheftArmed;
}

void TelegramBot::setArmed(bool armed) {
    if (!services_.store.settings().antiTheftConsented)
        return;
    services_.store.updateSettings([armed](Preferences& p) { p.antiTheftArmed = armed; });
    Q_EMIT changed();
}

// MARK: commands

void TelegramBot::reply(const QString& token, const QString& chatID, const QString& text,
                        std::function<void()> then) {
    services_.api.sendMessage(token, chatID, text, [then = std::move(then)](bool) { then(); });
}

QString TelegramBot::helpText(bool consented, bool armed) {
    const QStringList lines{
        QStringLiteral("🐱 Jorv — commands"),
        QString(),
        QStringLiteral("/task <text>"),
        QStringLiteral("Add a task. Use #tag for a category, !! for priority, and a day in plain words: tomorrow, "
                       "fri, 30 sept, in 3 days."),
        QStringLiteral("e.g. /task Email the deck #work !! @tomorrow"),
        QString(),
        QStringLiteral("/message <text>"),
        QStringLiteral("Scroll a message on the dot-matrix sign under the notch."),
        QStringLiteral("e.g. /message In a meeting — back 3pm"),
        QString(),
        QStringLiteral("/snap"),
        QStringLiteral("Anti-theft: take a photo and send this computer's GPS/IP location. Must be armed. "
                       "Owner's private chat only."),
        QString(),
        QStringLiteral("/arm  ·  /disarm"),
        QStringLiteral("Turn /snap on or off from here. Owner's private chat only."),
        QString(),
        QStringLiteral("/help"),
        QStringLiteral("Show this list."),
        QString(),
        QStringLiteral("Anti-theft is "),
    };
    const QString state = consented && armed ? QStringLiteral("armed 🔴")
                          : consented        ? QStringLiteral("consented, disarmed ⚪️")
                                             : QStringLiteral("not set up (enable it in tallyo first)");
    return lines.join(QLatin1Char('\n')) + state + QLatin1Char('.');
}

void TelegramBot::handle(const TelegramAPI::Update& update, const QString& token, std::function<void()> done) {
    const QString chatID = QString::number(update.chatID);
    noteSeen(chatID, update.senderName);
    setLastEvent(QStringLiteral("Message from ") + update.senderName);
    if (!update.text) {
        done();
        return;
    }
    const QString text = trimBlanks(*update.text);
    if (text.isEmpty()) {
        done();
        return;
    }
    if (!isAllowed(chatID)) {
        reply(token, chatID,
              QStringLiteral("👋 This is ") + update.senderName +
                  QStringLiteral("? The owner of this computer needs to allow you in tallyo → Settings → Telegram "
                                 "before you can send commands."),
              std::move(done));
        return;
    }
    runCommand(update, chatID, text, token, std::move(done));
}

void TelegramBot::runCommand(const TelegramAPI::Update& update, const QString& chatID, const QString& text,
                             const QString& token, std::function<void()> done) {
    const QString lower = text.toLower();
    const Preferences s = services_.store.settings();
    // The camera, the location and the arming answer the owner's own chat
    // only; other allowed chats (a group's members) keep the rest.
    const bool fromOwner = update.chatID > 0 && chatID == s.telegramOwnerChatID;
    const auto ownerOnly = [&] {
        reply(token, chatID,
              QStringLiteral("🔒 /snap, /arm and /disarm work only from the owner's private chat with this bot."),
              std::move(done));
    };

    if (lower == u"/start" || lower == u"/help") {
        reply(token, chatID, helpText(s.antiTheftConsented, s.antiTheftArmed), std::move(done));
    } else if (lower.startsWith(u"/task")) {
        const QString rest = trimBlanks(text.mid(5));
        if (rest.isEmpty()) {
            reply(token, chatID, QStringLiteral("Usage: /task Buy milk #home !! @tomorrow"), std::move(done));
            return;
        }
        const QDateTime now = services_.clock.now();
        const Calendar& calendar = services_.store.calendar();
        const auto task =
            services_.store.addQuickTask(newTaskFrom(QuickDraft::parse(rest, now, calendar)), false);
        if (!task) {
            reply(token, chatID, QStringLiteral("Couldn't read a task from that. Try: /task Call the bank"),
                  std::move(done));
            return;
        }
        setLastEvent(QStringLiteral("Added task · ") + task->title);
        if (services_.toast)
            services_.toast(QStringLiteral("Task added · ") + task->title);
        QString answer = QStringLiteral("✅ Added: ") + task->title;
        if (const auto category = services_.store.category(task->categoryID))
            answer += QStringLiteral(" · ") + category->name;
        answer += calendar.isSameDay(task->day, now) ? QStringLiteral(" · today") : QStringLiteral(" · later");
        reply(token, chatID, answer, std::move(done));
    } else if (lower.startsWith(u"/message")) {
        QString rest = trimBlanks(text.mid(8));
        if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
            rest = rest.mid(1, rest.size() - 2);
        if (rest.isEmpty()) {
            reply(token, chatID, QStringLiteral("Usage: /message your text here"), std::move(done));
            return;
        }
        services_.store.updateSettings([&](Preferences& p) { p.messageText = rest; });
        services_.store.updateSettings([](Preferences& p) { p.messageOn = true; });
        setLastEvent(QStringLiteral("Showed a message on the notch"));
        if (services_.toast)
            services_.toast(QStringLiteral("Telegram · ") + rest);
        reply(token, chatID, QStringLiteral("📟 Showing on the notch: ") + rest, std::move(done));
    } else if (lower.startsWith(u"/snap")) {
        if (!fromOwner) {
            ownerOnly();
        } else if (!s.antiTheftConsented) {
            reply(token, chatID,
                  QStringLiteral("🔒 Anti-theft isn't set up. Open tallyo → Settings → Telegram to enable it."),
                  std::move(done));
        } else if (!s.antiTheftArmed) {
            reply(token, chatID, QStringLiteral("🔒 Anti-theft is disarmed. Send /arm first (or arm it in tallyo)."),
                  std::move(done));
        } else {
            snap(chatID, token, std::move(done));
        }
    } else if (lower == u"/arm") {
        if (!fromOwner) {
            ownerOnly();
        } else if (s.antiTheftConsented) {
            services_.store.updateSettings([](Preferences& p) { p.antiTheftArmed = true; });
            setLastEvent(QStringLiteral("Armed from Telegram"));
            Q_EMIT changed();
            reply(token, chatID, QStringLiteral("🔴 Anti-theft armed. /snap will now capture a photo and location."),
                  std::move(done));
        } else {
            reply(token, chatID,
                  QStringLiteral("Turn on anti-theft in tallyo first (it needs your consent on the computer)."),
                  std::move(done));
        }
    } else if (lower == u"/disarm") {
        if (!fromOwner) {
            ownerOnly();
            return;
        }
        services_.store.updateSettings([](Preferences& p) { p.antiTheftArmed = false; });
        setLastEvent(QStringLiteral("Disarmed from Telegram"));
        Q_EMIT changed();
        reply(token, chatID, QStringLiteral("⚪️ Anti-theft disarmed."), std::move(done));
    } else {
        reply(token, chatID, QStringLiteral("Didn't recognise that. Try /help."), std::move(done));
    }
}

// MARK: the snapshot

QString TelegramBot::captionTime(const QDateTime& now, const QLocale& locale) {
    return locale.toString(now.toLocalTime(), QStringLiteral("ddd d MMM, HH:mm"));
}

QString TelegramBot::locationReport(const std::optional<Location::Fix>& fix,
                                    const std::optional<TelegramAPI::IPInfo>& ip, const TelegramAPI& api) {
    QStringList lines;
    if (fix) {
        lines << QStringLiteral("📍 Location (GPS): ") + TelegramAPI::number(fix->lat) + QStringLiteral(", ") +
                     TelegramAPI::number(fix->lon) + QStringLiteral("  (±") +
                     QString::number(qint64(std::trunc(fix->accuracy))) + QStringLiteral("m)");
        lines << QStringLiteral("Map: ") + api.mapLink(fix->lat, fix->lon);
    }
    if (ip) {
        lines << QStringLiteral("IP: ") + ip->ip;
        if (!ip->place.isEmpty())
            lines << (fix ? QStringLiteral("IP region: ") : QStringLiteral("Near: ")) + ip->place;
        if (ip->org)
            lines << QStringLiteral("Network: ") + *ip->org;
        if (!fix && ip->lat && ip->lon)
            lines << QStringLiteral("Map (approx, from IP): ") + api.mapLink(*ip->lat, *ip->lon);
    }
    if (!fix)
        lines << QStringLiteral("(No GPS fix — location is the ISP's, which can be far off. Allow Location for "
                                "this computer in Settings › Privacy.)");
    return lines.join(QLatin1Char('\n'));
}

void TelegramBot::snap(const QString& chatID, const QString& token, std::function<void()> done) {
    if (services_.showNotice)
        services_.showNotice();
    if (services_.toast)
        services_.toast(QStringLiteral("📸 Remote anti-theft capture in progress"));
    auto run = std::make_shared<SnapRun>();
    run->token = token;
    run->chatID = chatID;
    run->done = std::move(done);
    QPointer<TelegramBot> self(this);
    reply(token, chatID, QStringLiteral("📸 Capturing… (the computer shows a visible notice while this happens)"),
          [self, run] {
              if (!self)
                  return;
              // The position is asked for beside the photo, not after it.
              Location* location = self->services_.location ? self->services_.location() : nullptr;
              if (location) {
                  location->fetch(fixTimeoutSeconds, [self, run](std::optional<Location::Fix> fix) {
                      run->fix = fix;
                      run->fixDone = true;
                      if (self && run->photoDone)
                          self->finishSnap(run);
                  });
              } else {
                  run->fixDone = true;
              }
              const auto photoTaken = [self, run](QByteArray jpeg) {
                  if (!self)
                      return;
                  run->photo = std::move(jpeg);
                  run->photoDone = true;
                  run->caption = QStringLiteral("🔒 tallyo anti-theft — ") +
                                 captionTime(self->services_.clock.now(), self->services_.locale) +
                                 QStringLiteral("\n\n");
                  if (run->fixDone)
                      self->finishSnap(run);
              };
              Camera* camera = self->services_.camera ? self->services_.camera() : nullptr;
              if (camera)
                  camera->grabOne(QString(), cameraTimeoutMs, Camera::FrameRule{.frame = 8, .quality = 75},
                                  photoTaken);
              else
                  QTimer::singleShot(0, self, [photoTaken] { photoTaken({}); });
          });
}

void TelegramBot::finishSnap(const std::shared_ptr<SnapRun>& run) {
    QPointer<TelegramBot> self(this);
    services_.api.ipInfo([self, run](std::optional<TelegramAPI::IPInfo> ip) {
        if (!self)
            return;
        const QString caption = run->caption + locationReport(run->fix, ip, self->services_.api);
        const auto ended = [self, run](bool sent, const QString& event) {
            if (!self)
                return;
            self->setLastEvent(sent ? event : sendFailed);
            run->photo.clear();
            const auto done = std::move(run->done);
            done();
        };
        TelegramAPI& api = self->services_.api;
        if (run->photo.isEmpty()) {
            api.sendMessage(run->token, run->chatID,
                            QStringLiteral("Couldn't use the camera (permission or no camera). Location:\n") + caption,
                            [ended](bool ok) { ended(ok, QStringLiteral("Sent location (camera unavailable)")); });
            return;
        }
        api.sendPhoto(run->token, run->chatID, run->photo, caption, [self, run, caption, ended](bool ok) {
            if (ok) {
                ended(true, sentSnapshot);
                return;
            }
            if (!self)
                return;
            self->services_.api.sendMessage(
                run->token, run->chatID,
                QStringLiteral("Location:\n") + caption + QStringLiteral("\n\n(Couldn't upload the photo.)"),
                [ended](bool sent) { ended(sent, sentSnapshot); });
        });
    });
}

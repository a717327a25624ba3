#pragma once

#include "model/TelegramContact.h"
#include "platform/Keychain.h"
#include "platform/Location.h"
#include "remote/TelegramAPI.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Camera;
class Clock;
class QNetworkReply;
class Store;

// The one link to the user's own Telegram bot: keeps the token in the
// keyring, long-polls the Bot API, runs the commands of allowed chats and
// publishes the link's state for the settings. Main thread only.
class TelegramBot : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { waiting, active, failed, off, connecting };
        Kind kind = Kind::off;
        QString text; // waiting, active: the bot's handle; failed: why
        bool operator==(const Status&) const = default;

        static Status waiting(const QString& bot) { return {Kind::waiting, bot}; }
        static Status active(const QString& bot) { return {Kind::active, bot}; }
        static Status failed(const QString& why) { return {Kind::failed, why}; }
        static Status off() { return {}; }
        static Status connecting() { return {Kind::connecting, {}}; }
    };

    struct Services {
        Store& store;
        TelegramAPI& api;
        const Clock& clock;
        // The notch's toast.
        std::function<void(const QString&)> toast = {};
        // The visible notice on screen while a snapshot is taken.
        std::function<void()> showNotice = {};
        // Asked only when a snapshot runs; none: no camera, no position.
        std::function<Camera*()> camera = {};
        std::function<Location*()> location = {};
        // Waits `ms`, then runs the step (a timer unless a test steps it).
        std::function<void(int ms, std::function<void()>)> sleep = {};
        QLocale locale = QLocale();
    };

    explicit TelegramBot(Services services, QObject* parent = nullptr);
    ~TelegramBot() override;

    // Published state.
    Status status() const { return status_; }
    std::optional<QString> lastEvent() const { return lastEvent_; }
    QList<TelegramContact> seen() const { return seen_; }
    bool isLinked() const;
    qint64 offset() const { return offset_; }
    // The position service the snapshot uses; none when there is none.
    Location* location() const { return services_.location ? services_.location() : nullptr; }

    // The link.
    void startIfEnabled();
    void start(bool fresh);
    // Keeps the token in the keyring, which may ask the user first, then
    // links with it. `taken` (unless `context` went first) runs once the text
    // needs no second try: kept, or no token at all.
    void setToken(const QString& text, QObject* context = nullptr, std::function<void()> taken = {});
    bool storingToken() const { return storingToken_; }
    // The token typed when the keyring did not keep it, for the form to
    // offer again (held in memory only); cleared by the next try.
    QString unkeptToken() const { return unkeptToken_; }
    void refresh();
    void stop();
    void disconnect();
    void markLinked(const QString& bot);

    // Chats.
    void noteSeen(const QString& chatID, const QString& name);
    QList<TelegramContact> allowedChats() const;
    bool isAllowed(const QString& chatID) const;
    // The owner's private chat: the one chat whose commands reach the
    // camera, the location and the arming. Empty when none is set.
    QString ownerChatID() const;
    QList<TelegramContact> pendingContacts() const;
    void allow(const TelegramContact& contact);
    void revoke(const QString& chatID);
    bool isArmed() const;
    void setArmed(bool armed);

    // Deals with one update completely, then runs `done`.
    void handle(const TelegramAPI::Update& update, const QString& token, std::function<void()> done);
    // The anti-theft snapshot to `chatID`, then `done`.
    void snap(const QString& chatID, const QString& token, std::function<void()> done);

    // Published by others who change what the bot shows (the arming).
    void notifyChanged() { Q_EMIT changed(); }

    // Texts.
    static QString helpText(bool consented, bool armed);
    static QString captionTime(const QDateTime& now, const QLocale& locale);
    static QString locationReport(const std::optional<Location::Fix>& fix,
                                  const std::optional<TelegramAPI::IPInfo>& ip, const TelegramAPI& api);
    static QString skippedText(int count);

    static constexpr char tokenAccount[] = "app.jorv.telegram-bot-token";
    static constexpr int maxSeen = 20;
    static constexpr int longPollSeconds = 50;
    static constexpr double fixTimeoutSeconds = 10;
    static constexpr int cameraTimeoutMs = 4000;

Q_SIGNALS:
    void changed();

private:
    struct Run;
    struct SnapRun;

    void setStatus(const Status& status);
    // Start, with the keyring's answer for the token.
    void startWith(const KeychainLookup& found, bool fresh);
    void setLastEvent(const std::optional<QString>& event);
    void reply(const QString& token, const QString& chatID, const QString& text, std::function<void()> then);
    void abortPoll();

    // The poll loop, one step per answer; a step of a superseded run does
    // nothing.
    void contact(const std::shared_ptr<Run>& run, int backoff);
    void skipQueued(const std::shared_ptr<Run>& run, int count);
    void poll(const std::shared_ptr<Run>& run, int backoff);
    void handleBatch(const std::shared_ptr<Run>& run, QList<TelegramAPI::Update> updates, qsizetype index,
                     int skipped, std::function<void()> done);
    bool current(const std::shared_ptr<Run>& run) const;
    void wait(int ms, std::function<void()> then);

    void runCommand(const TelegramAPI::Update& update, const QString& chatID, const QString& text,
                    const QString& token, std::function<void()> done);
    void finishSnap(const std::shared_ptr<SnapRun>& run);

    Services services_;
    Status status_;
    std::optional<QString> lastEvent_;
    QList<TelegramContact> seen_;
    qint64 offset_ = 0;
    // Updates the API received before this moment are not run as commands.
    QDateTime linkStart_;
    std::shared_ptr<Run> run_;
    QPointer<QNetworkReply> inFlight_;
    bool storingToken_ = false;
    QString unkeptToken_;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class UserDefaults;

// The few Bot API methods the phone remote needs, each one request whose
// answer is reduced to what the caller uses. Decisions rest on the JSON
// body alone (the API answers refusals with a body too). Results come back
// on the main thread; no operation reports an error any other way.
class TelegramAPI {
public:
    // One incoming chat message.
    struct Update {
        qint64 updateID = 0;
        qint64 chatID = 0; // negative for groups
        std::optional<QString> text;
        QString senderName;
        QDateTime date; // when the API received it; invalid when not given
        bool operator==(const Update&) const = default;

        // Nothing when the object is no chat message.
        static std::optional<Update> fromJson(const QJsonObject& json);
    };

    // What one getUpdates gave.
    struct PollOutcome {
        enum class Kind { updates, refused, unusable };
        Kind kind = Kind::unusable;
        QList<Update> updates;
        QString description; // refused: the API's words
        // The highest update id of every update delivered, messages or not,
        // so that the next request can confirm them all.
        std::optional<qint64> highestID;

        static PollOutcome fromBody(const QByteArray& body);
    };

    // The answer of getMe: the bot's handle, or whether the API itself said
    // no (a wrong token) rather than not answering at all.
    struct Me {
        std::optional<QString> bot; // "@name"
        bool refused = false;
        static Me fromBody(const QByteArray& body);
    };

    // The location an IP geolocation service reports for our address.
    struct IPInfo {
        QString ip;
        QString place;
        std::optional<QString> org;
        std::optional<double> lat;
        std::optional<double> lon;
        bool operator==(const IPInfo&) const = default;
        static std::optional<IPInfo> fromBody(const QByteArray& body);
    };

    // The services' addresses, each a setting.
    struct Addresses {
        QUrl botAPI;
        QUrl ipLookup; // the service's root; "/json/" is asked of it
        QString mapHost;
        static Addresses defaults();
        // The defaults, with the keys "remote.botAPIAddress",
        // "remote.ipLookupAddress" and "remote.mapHost" where set and valid.
        static Addresses from(const UserDefaults& defaults);
    };

    TelegramAPI(QNetworkAccessManager& network, Addresses addresses);

    // Tokens as the bot service issues them: digits, a colon, then letters,
    // digits, "_" and "-". Nothing else reaches an address.
    static bool isValidToken(const QString& token);
    // base + "/bot" + token; invalid for a token that is not one.
    QUrl base(const QString& token) const;

    // Each returns the request in flight (to abort it), or nullptr when none
    // was made; `done` runs in either case, never before the call returns.
    QNetworkReply* getMe(const QString& token, std::function<void(Me)> done);
    QNetworkReply* deleteWebhook(const QString& token, std::function<void(bool)> done);
    QNetworkReply* getUpdates(const QString& token, qint64 offset, qint64 timeout,
                              std::function<void(PollOutcome)> done);
    QNetworkReply* sendMessage(const QString& token, const QString& chatID, const QString& text,
                               std::function<void(bool)> done);
    QNetworkReply* sendPhoto(const QString& token, const QString& chatID, const QByteArray& jpeg,
                             const QString& caption, std::function<void(bool)> done);
    QNetworkReply* ipInfo(std::function<void(std::optional<IPInfo>)> done);

    // The multipart body of sendPhoto for `boundary`.
    static QByteArray photoBody(const QByteArray& boundary, const QString& chatID, const QString& caption,
                                const QByteArray& jpeg);
    // A web map link centred on the point, "https://HOST/maps?q=LAT,LON".
    QString mapLink(double lat, double lon) const;
    // The shortest text that reads back as the same double, always with a
    // decimal point ("13.0"), exponent form below 0.0001 ("5e-05").
    static QString number(double value);

    static constexpr int requestTimeoutMs = 60000;
    static constexpr int pollMarginMs = 15000;
    static constexpr int ipLookupTimeoutMs = 12000;

private:
    // The JSON body of a finished request, or nothing on a transport error.
    QNetworkReply* send(QNetworkReply* reply, std::function<void(std::optional<QByteArray>)> done);
    static bool okOf(const std::optional<QByteArray>& body);

    QNetworkAccessManager& network_;
    Addresses addresses_;
};

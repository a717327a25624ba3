#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>

#include <optional>

class QDBusMessage;

// The MPRIS players on a D-Bus connection (the session bus).
class MprisPlayers : public MediaPlayers {
    Q_OBJECT
public:
    explicit MprisPlayers(QDBusConnection bus, QObject* parent = nullptr);
    // On the session bus, reached when the players are first followed.
    explicit MprisPlayers(QObject* parent = nullptr);

    void start() override;
    bool isRunning(const QString& player) const override;
    QString displayName(const QString& player) const override;
    void position(const QString& player, std::function<void(std::optional<Position>)> reply) override;
    void send(const QString& player, const QString& command) override;
    void seek(const QString& player, double seconds) override;
    void setVolume(const QString& player, int volume) override;
    void raise(const QString& player) override;

    // The report of a player's Player properties.
    static QVariantMap reportOf(const QVariantMap& properties);

private Q_SLOTS:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);

private:
    void added(const QString& name, const QString& owner);
    void query(const QString& player);
    void call(const QString& player, const QString& method, const QVariantList& arguments = {});

    // The session bus is reached at the first use, not at start-up.
    QDBusConnection& bus();

    std::optional<QDBusConnection> bus_;
    bool started_ = false;
    bool afterFirstFrame_ = false;
    QHash<QString, QString> owners_; // bus name to unique name
    QHash<QString, QString> identities_;
    QHash<QString, QString> trackIds_;
};

#pragma once

#include "platform/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <optional>

// The desktop portal's global shortcuts: one session, whose shortcuts are
// bound again (in a new session) whenever the list changes.
class PortalGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT
public:
    explicit PortalGlobalShortcuts(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    State state() const override { return state_; }
    void bind(const QList<Shortcut>& shortcuts) override;
    QMap<QString, QString> triggers() const override { return triggers_; }

    static const QString interface;

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);

private:
    void setState(State state);
    void start();

    QDBusConnection bus_;
    State state_ = State::checking;
    std::optional<QList<Shortcut>> wanted_;
    QString session_;
    QMap<QString, QString> triggers_;
    // Grows with every bind, so a late answer to an earlier one is dropped.
    quint64 generation_ = 0;
};

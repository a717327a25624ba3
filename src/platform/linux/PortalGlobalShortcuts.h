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
    // Not `declared`, the portal is never asked (asking starts it, and with it
    // back-ends that may need services not up yet): the shortcuts are
    // unavailable at once.
    explicit PortalGlobalShortcuts(QDBusConnection bus, bool declared = true, QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    State state() const override { return state_; }
    void bind(const QList<Shortcut>& shortcuts) override;
    QMap<QString, QString> triggers() const override { return triggers_; }

    static const QString interface;

    // Whether a portal back-end installed in `portalsDir` (its "*.portal"
    // files) declares the shortcuts for one of `desktops` (as
    // XDG_CURRENT_DESKTOP names them); a back-end naming no desktop serves
    // any.
    static bool declared(const QString& portalsDir, const QStringList& desktops);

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

#pragma once

#include "platform/Power.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class SleepWatcher;

// The power events of a Linux desktop over D-Bus. Each signal is taken only
// from the owner of its service's well-known name:
// - screens: ActiveChanged(bool) of org.freedesktop.ScreenSaver (at
//   /org/freedesktop/ScreenSaver and /ScreenSaver) and of org.gnome.ScreenSaver,
//   on the session bus;
// - session: the Active property of this process's logind session, on the
//   system bus;
// - sleep: the given SleepWatcher (logind's PrepareForSleep);
// - low power: ActiveProfile "power-saver" of power-profiles-daemon, on the
//   system bus (net.hadess.PowerProfiles or org.freedesktop.UPower.PowerProfiles).
class DBusPowerEvents final : public PowerEvents {
    Q_OBJECT
public:
    // `sessionPath` is the logind session's object path; nothing asks logind
    // for the session of this process.
    DBusPowerEvents(QDBusConnection sessionBus, QDBusConnection systemBus, SleepWatcher& sleep,
                    std::optional<QString> sessionPath = std::nullopt, QObject* parent = nullptr);

    bool lowPowerMode() const override { return lowPower_; }

    // The logind session object being watched; empty when there is none.
    QString sessionPath() const { return sessionPath_; }

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void profilesPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated);

private:
    void watchSession();
    void watchProfiles();
    void setSessionActive(bool active);
    void setProfile(const QString& profile);
    void readProfile(const QString& service, const QString& path, const QString& interface);
    void readSessionActive();

    QDBusConnection session_;
    QDBusConnection system_;
    QString sessionPath_;
    std::optional<bool> sessionActive_;
    bool lowPower_ = false;
};

#pragma once

#include "platform/Location.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>

// Positions from GeoClue2: one client of its manager, started for each
// request and stopped after the first position it reports. GeoClue's own
// agent decides whether the program may know where it is; a refused or
// missing service answers with nothing.
class GeoClueLocation final : public Location {
    Q_OBJECT
public:
    // `bus` carries org.freedesktop.GeoClue2 (the system bus outside tests).
    explicit GeoClueLocation(QDBusConnection bus, QObject* parent = nullptr);

    bool authorized() override { return true; }
    void requestAuthorization() override;

    static constexpr char desktopId[] = "tallyo";
    static constexpr unsigned exactAccuracy = 8; // GCLUE_ACCURACY_LEVEL_EXACT

protected:
    void requestOnce() override;

private Q_SLOTS:
    void locationUpdated(const QDBusObjectPath& old, const QDBusObjectPath& now);

private:
    void startClient();
    void stopClient();
    void failed();

    QDBusConnection bus_;
    QString client_; // the client's object path once made
    bool running_ = false;
};

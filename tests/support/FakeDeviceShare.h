#pragma once

#include "platform/DeviceShare.h"

#include <QPair>
#include <QStringList>

// Devices from a list; every send is recorded and answered with `sendWorks`.
class FakeDeviceShare final : public DeviceShare {
public:
    bool isInstalled = true;
    QList<Device> reachable;
    bool sendWorks = true;
    QList<QPair<QString, QString>> sent; // path, device id

    bool installed() override { return isInstalled; }
    void devices(std::function<void(QList<Device>)> done) override {
        done(isInstalled ? reachable : QList<Device>{});
    }
    void send(const QString& path, const QString& deviceId, std::function<void(bool)> done) override {
        sent.append({path, deviceId});
        done(sendWorks);
    }
};

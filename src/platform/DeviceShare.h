#pragma once

#include <QList>
#include <QString>

#include <functional>

// Sends files to the user's other devices (a phone, another computer) that
// are paired and reachable now.
class DeviceShare {
public:
    struct Device {
        QString id;
        QString name;
        bool operator==(const Device&) const = default;
    };

    virtual ~DeviceShare() = default;
    // Whether sending is possible on this machine at all.
    virtual bool installed() = 0;
    // The reachable devices, asked anew each time; `done` runs on the caller's thread.
    virtual void devices(std::function<void(QList<Device>)> done) = 0;
    // Sends one file; `done` gets whether the transfer was handed over.
    virtual void send(const QString& path, const QString& deviceId, std::function<void(bool)> done) = 0;

    static DeviceShare& system();
};

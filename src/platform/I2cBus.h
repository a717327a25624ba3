#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

struct DisplayOutput;

// One I2C bus, as a monitor's cable carries it (/dev/i2c-N).
class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    // Writes the data address, then `data`, to the chip at the 7-bit address.
    virtual bool write(quint8 chip, quint8 dataAddress, const QByteArray& data) = 0;
    // Reads buffer.size() bytes from the chip.
    virtual bool read(quint8 chip, quint8 dataAddress, QByteArray& buffer) = 0;
};

// The buses of the attached external monitors, found through the kernel's
// display connectors and their EDID.
class I2cBuses {
public:
    virtual ~I2cBuses() = default;
    // One bus per connected external connector, under the connector's name.
    // Each call opens the buses anew.
    virtual QMap<QString, std::shared_ptr<I2cDevice>> discover() = 0;
    // The connector that drives an output: the one whose EDID is the
    // output's; none when no connector matches.
    virtual std::optional<QString> locationName(const DisplayOutput& output) = 0;

    // /sys/class/drm and /dev/i2c-N.
    static I2cBuses& system();
};

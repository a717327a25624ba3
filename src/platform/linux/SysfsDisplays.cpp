/*
 * Reaches the hardware behind a display: an I2C bus for an external connector, a kernel backlight
 * for a built-in panel, and the kind of sound output in use. Connector names come from the DRM
 * folder in sysfs; discover keys its map by them and locationName returns the same names, so one
 * result can be looked up in the other. Brightness is read from files but set through a D-Bus call
 * to logind. The system functions at the end each hand out one object for the whole process.
 */
#include "platform/Backlight.h"
#include "platform/DisplayOutputs.h"
#include "platform/I2cBus.h"
#include "platform/SoundOutput.h"
#include "platform/linux/DesktopModule.h"
#include "platform/linux/Edid.h"
#include "platform/NamedFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

namespace {

// A sysfs attribute, or an EDID with all its extension blocks (32 KiB at most).
QByteArray readFile(const QString& path) {
    // A failed read becomes empty bytes, which match no status or kind and parse as no number, so
    // callers need no separate error path.
    return namedFile::read(path, 64 * 1024).value_or(QByteArray());
}

// /dev/i2c-N, opened once; reads and writes address the chip each time.
class DevI2c final : public I2cDevice {
public:
    // Takes over the descriptor; the destructor closes it.
    explicit DevI2c(int fd) : fd_(fd) {}
    ~DevI2c() override { ::close(fd_); }
    bool write(quint8 chip, quint8 dataAddress, const QByteArray& data) override {
        // I2C_SLAVE sets the chip for the transfers that follow on this descriptor, so it is
        // repeated before each one: another call may have chosen a different chip. The kernel
        // refuses it when a driver holds that address.
        if (::ioctl(fd_, I2C_SLAVE, long(chip)) < 0)
            return false;
        // The data address leads the same write, so the chip gets a single message: address 0x51
        // with data 82 01 goes out as 51 82 01. A short write counts as failure.
        QByteArray bytes(1, char(dataAddress));
        bytes.append(data);
        return ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    bool read(quint8 chip, quint8, QByteArray& buffer) override {
        if (::ioctl(fd_, I2C_SLAVE, long(chip)) < 0)
            return false;
        // The buffer's size on entry is the number of bytes asked for, so the caller must size it
        // first. After a failure its contents mean nothing.
        return ::read(fd_, buffer.data(), size_t(buffer.size())) == buffer.size();
    }

private:
    int fd_;
};

const QString drm = QStringLiteral("/sys/class/drm");

// The bus number of a connector: its "ddc" link, else an i2c-N folder inside
// it (DisplayPort's AUX channel).
std::optional<int> busOf(const QString& connector) {
    static const QRegularExpression number(QStringLiteral("^i2c-(\\d+)$"));
    const QFileInfo ddc(drm + QLatin1Char('/') + connector + QStringLiteral("/ddc"));
    if (ddc.exists()) {
        // Only the last part of the link's target is matched: a path ending in "i2c-4" gives bus
        // 4.
        const auto m = number.match(QFileInfo(ddc.symLinkTarget()).fileName());
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    const QDir dir(drm + QLatin1Char('/') + connector);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = number.match(entry);
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    return std::nullopt;
}

QStringList connectedConnectors() {
    QStringList list;
    // The dash after the number keeps connectors such as "card0-DP-1" and leaves out the card's
    // own "card0" folder.
    static const QRegularExpression connector(QStringLiteral("^card\\d+-"));
    for (const QString& entry : QDir(drm).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!connector.match(entry).hasMatch())
            continue;
        if (readFile(drm + QLatin1Char('/') + entry + QStringLiteral("/status")).trimmed() == "connected")
            list.append(entry);
    }
    return list;
}

class SysfsI2cBuses final : public I2cBuses {
public:
    QMap<QString, std::shared_ptr<I2cDevice>> discover() override {
        QMap<QString, std::shared_ptr<I2cDevice>> map;
        for (const QString& connector : connectedConnectors()) {
            // section drops the card part: "card0-HDMI-A-1" is tested as "HDMI-A-1". Built-in
            // panels get no bus here.
            if (builtinConnector(connector.section(QLatin1Char('-'), 1)))
                continue;
            const auto bus = busOf(connector);
            if (!bus)
                continue;
            const QByteArray path = QStringLiteral("/dev/i2c-%1").arg(*bus).toLocal8Bit();
            // O_CLOEXEC keeps the descriptor from leaking into programs started later.
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue; // no access: the user is not in the i2c group
            map.insert(connector, std::make_shared<DevI2c>(fd));
        }
        return map;
    }

    std::optional<QString> locationName(const DisplayOutput& output) override {
        const QStringList connectors = connectedConnectors();
        // An equal EDID is looked for first, as it does not depend on how names are spelled; names
        // are compared only when that finds nothing.
        if (!output.edid.isEmpty()) {
            for (const QString& c : connectors) {
                if (readFile(drm + QLatin1Char('/') + c + QStringLiteral("/edid")) == output.edid)
                    return c;
            }
        }
        // The X server's names drop the "-A" of HDMI-A and the card.
        const QString want = output.connector.toLower().remove(QLatin1Char('-'));
        // "card0-HDMI-A-1" turns into "hdmi-a-1", "hdmi-1" and then "hdmi1", the same as the
        // server's "HDMI-1" after its own lowering and dash removal.
        for (const QString& c : connectors) {
            QString name = c.section(QLatin1Char('-'), 1).toLower();
            name.replace(QStringLiteral("hdmi-a"), QStringLiteral("hdmi"));
            if (name.remove(QLatin1Char('-')) == want)
                return c;
        }
        return std::nullopt;
    }
};

const QString backlights = QStringLiteral("/sys/class/backlight");

// The first backlight of the kinds in order of preference.
std::optional<QString> panelBacklight() {
    const QStringList devices = QDir(backlights).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // The kinds form the outer loop so that preference beats folder order: a "raw" device listed
    // first still loses to a "firmware" one.
    for (const char* kind : {"firmware", "platform", "raw"}) {
        for (const QString& d : devices) {
            if (readFile(backlights + QLatin1Char('/') + d + QStringLiteral("/type")).trimmed() == kind)
                return d;
        }
    }
    return std::nullopt;
}

class LogindBacklight final : public Backlight {
public:
    bool supported(const DisplayOutput& output) override { return output.builtin && read(output).has_value(); }

    std::optional<double> read(const DisplayOutput& output) override {
        const auto device = output.builtin ? panelBacklight() : std::nullopt;
        if (!device)
            return std::nullopt;
        const QString base = backlights + QLatin1Char('/') + *device;
        bool okMax = false, okNow = false;
        const double max = readFile(base + QStringLiteral("/max_brightness")).trimmed().toDouble(&okMax);
        const double now = readFile(base + QStringLiteral("/brightness")).trimmed().toDouble(&okNow);
        // A maximum of zero would make the division below meaningless. With valid files, 600 of
        // 1200 reads as 0.5.
        if (!okMax || !okNow || max <= 0)
            return std::nullopt;
        return std::clamp(now / max, 0.0, 1.0);
    }

    void set(const DisplayOutput& output, double level) override {
        const auto device = output.builtin ? panelBacklight() : std::nullopt;
        // NaN would pass through clamp unchanged and has no defined integer to round to, so it is
        // turned away here.
        if (!device || std::isnan(level))
            return;
        bool ok = false;
        const double max =
            readFile(backlights + QLatin1Char('/') + *device + QStringLiteral("/max_brightness")).trimmed().toDouble(&ok);
        if (!ok || max <= 0)
            return;
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
        // The level is scaled to the device's own steps: 0.5 with a maximum of 1200 sends 600.
        // Clamping first keeps the unsigned conversion from seeing a negative number.
        m << QStringLiteral("backlight") << *device << quint32(std::lround(std::clamp(level, 0.0, 1.0) * max));
        // logind does the write, so the program needs no rights to the file itself. The call does
        // not wait for the reply.
        QDBusConnection::systemBus().asyncCall(m);
    }
};

// The sound server's default output, through the desktop library (libpulse),
// loaded at the first question rather than at start.
class DesktopSoundOutput final : public SoundOutput {
public:
    Transport outputTransport() override {
        // Made on the first call and kept for later ones.
        if (!output_)
            output_ = desktop_module::makeSoundOutput(std::chrono::milliseconds(500));
        return output_->outputTransport();
    }

private:
    std::unique_ptr<SoundOutput> output_;
};

} // namespace

I2cBuses& I2cBuses::system() {
    static SysfsI2cBuses buses;
    return buses;
}

Backlight& Backlight::system() {
    static LogindBacklight backlight;
    return backlight;
}

SoundOutput& SoundOutput::system() {
    static DesktopSoundOutput output;
    return output;
}

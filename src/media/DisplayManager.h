#pragma once

#include "media/DDC.h"
#include "media/SoftwareDimming.h"
#include "tool/Notices.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Backlight;
class DisplayOutputs;
class HotKeyCenter;
class I2cBuses;
class SleepWatcher;
class SoundOutput;
class UserDefaults;

// The attached monitors and how each one's brightness is controlled: the
// backlight, DDC/CI, or software dimming (gamma ramps, else a shade).
class DisplayManager : public QObject {
    Q_OBJECT
public:
    enum class Method { native, ddc, gamma, shade };

    struct Monitor {
        quint32 id = 0;
        QString key; // "<vendor>-<model>-<serial>"
        QString name;
        bool builtin = false;
        Method method = Method::gamma;
        double brightness = 1.0;
        std::optional<double> contrast;
        std::optional<double> volume;
        bool muted = false;
        bool canDDC = false;
        bool probing = false;
        bool operator==(const Monitor&) const = default;
    };

    struct Services {
        DisplayOutputs& outputs;
        I2cBuses& buses;
        Backlight& backlight;
        UserDefaults& defaults;
        SoundOutput& sound;
        // The keys' grabs; none leaves them off.
        HotKeyCenter* hotKeys = nullptr;
        SleepWatcher* sleep = nullptr;
    };

    explicit DisplayManager(Services services, QObject* parent = nullptr);
    ~DisplayManager() override;

    const QList<Monitor>& monitors() const { return monitors_; }
    std::optional<Monitor> monitor(quint32 id) const;
    bool brightnessKeys() const { return brightnessKeys_; }
    void setBrightnessKeys(bool on);
    void setNotices(Notices& notices) { notices_ = &notices; }

    // The first call refreshes and starts following screen changes and
    // wakes; later calls do nothing.
    void start();
    bool started() const { return started_; }
    void restoreAll();
    void refresh();
    void probe(const Monitor& monitor);
    void setBrightness(quint32 id, double level);
    void setContrast(quint32 id, double level);
    void setVolume(quint32 id, double level);
    void toggleMute(quint32 id);
    void setMuted(qsizetype index, bool muted);
    void setSoftware(quint32 id, bool software);
    void syncNative();
    void writeDDC(const Monitor& monitor, DDC::VCP code, double fraction);
    void applySoftware(const Monitor& monitor);
    void clearSoftware(const Monitor& monitor);
    void reapplySoftwareLevels();
    // The frame of the monitor's screen, none once it is gone.
    std::optional<QRectF> frame(quint32 id) const;

    // The keys, as the grabs report them: 0 sound up, 1 sound down,
    // 2 brightness up, 3 brightness down, 7 mute.
    enum KeyType { soundUp = 0, soundDown = 1, brightnessUp = 2, brightnessDown = 3, mute = 7 };
    bool handleKey(int type, bool down, bool repeat, bool fine, QPointF pointer);
    bool handleVolumeKey(int type, bool down, bool repeat, bool fine);
    void updateKeyTap();
    bool keysGrabbed() const { return !grabs_.isEmpty(); }

    const Shade& shade() const { return shade_; }
    const GammaDimmer& gamma() const { return gamma_; }
    std::shared_ptr<DDC> channel(quint32 id) const { return ddc_.value(id); }
    // A brightness-key press at the pointer (the grabs' handler).
    void keyPressed(quint32 id);

    static constexpr quint32 keyIdBase = 0x44440000;

Q_SIGNALS:
    void monitorsChanged();
    void brightnessKeysChanged();

private:
    Notices* notices_ = &Notices::none();
    qsizetype indexOf(quint32 id) const;
    void publish();
    void channelLost(quint32 id, const std::shared_ptr<DDC>& channel);
    std::optional<double> storedDouble(const QString& key, const QString& suffix) const;
    bool storedBool(const QString& key, const QString& suffix) const;
    std::optional<DisplayOutput> output(quint32 id) const;
    void message(const QString& text);

    Services services_;
    QList<Monitor> monitors_;
    QList<DisplayOutput> outputs_;
    bool brightnessKeys_ = false;
    QHash<quint32, std::shared_ptr<DDC>> ddc_;
    QHash<quint32, QHash<DDC::VCP, quint16>> maxes_;
    GammaDimmer gamma_;
    Shade shade_;
    QList<quint64> grabs_;
    // The grabs report every auto-repeat as a press: a mute press this soon
    // after the last one is the key held down.
    QElapsedTimer lastMute_;
    bool started_ = false;
};

QString displayMethodName(DisplayManager::Method method);

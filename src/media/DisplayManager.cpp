/*
 * Keeps the list of monitors and routes each brightness change to the method that monitor uses:
 * the backlight, DDC, a gamma ramp or a shade. A refresh builds the list, starting a monitor with
 * a DDC channel on software dimming; a background probe then moves it to DDC if it answers, and a
 * lost channel moves it back. Work on pool threads returns through calls queued on the application
 * object, so the list changes only there. Key presses arrive as hot key ids and end in the same
 * setters as other callers use, and changes are announced through one signal.
 */
#include "media/DisplayManager.h"

#include "platform/Backlight.h"
#include "platform/DisplayOutputs.h"
#include "platform/HotKeyCenter.h"
#include "platform/I2cBus.h"
#include "platform/SleepWatcher.h"
#include "platform/SoundOutput.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double fineStep = 1.0 / 64;
constexpr double plainStep = 1.0 / 16;

double snap(double value, double delta, double step) {
    return step * std::round((value + delta) / step);
}

// Clamps first, so a step past the end, such as 1.0625, reads 100%.
QString percent(double value) {
    return QString::number(qint64(std::round(std::clamp(value, 0.0, 1.0) * 100))) + QLatin1Char('%');
}

// True for the methods that dim the picture rather than the monitor's own light; their level is
// the one kept in the defaults.
bool software(DisplayManager::Method m) {
    return m == DisplayManager::Method::gamma || m == DisplayManager::Method::shade;
}

// Stored combinations of the keys: the key codes the grabs know them by, and
// Shift with Option for the fine steps.
struct KeyGrab {
    quint32 keyCode;
    // The DisplayManager key constant, which must fit the low byte of the hot key id built in
    // updateKeyTap.
    int type;
};
constexpr KeyGrab brightnessGrabs[] = {{144, DisplayManager::brightnessUp}, {145, DisplayManager::brightnessDown}};
constexpr KeyGrab volumeGrabs[] = {
    {72, DisplayManager::soundUp}, {73, DisplayManager::soundDown}, {74, DisplayManager::mute}};
constexpr quint32 shiftOption = 512 | 2048;

} // namespace

QString displayMethodName(DisplayManager::Method method) {
    switch (method) {
    case DisplayManager::Method::native:
        return QStringLiteral("native");
    case DisplayManager::Method::ddc:
        return QStringLiteral("ddc");
    case DisplayManager::Method::gamma:
        return QStringLiteral("gamma");
    case DisplayManager::Method::shade:
        return QStringLiteral("shade");
    }
    return {};
}

DisplayManager::DisplayManager(Services services, QObject* parent)
    : QObject(parent), services_(services), gamma_(services.outputs) {
    const auto keys = services_.defaults.object(QStringLiteral("displays.keys"));
    // With nothing stored the keys stay off.
    brightnessKeys_ = keys && keys->toBool();
}

DisplayManager::~DisplayManager() {
    if (services_.hotKeys) {
        for (quint64 grab : grabs_)
            services_.hotKeys->unregisterHotKey(grab);
    }
}

// Returns a copy, which later changes to the list do not touch.
std::optional<DisplayManager::Monitor> DisplayManager::monitor(quint32 id) const {
    const qsizetype i = indexOf(id);
    return i < 0 ? std::nullopt : std::optional<Monitor>(monitors_[i]);
}

// The position holds only until the list is next rebuilt, so code that waits or runs later keeps
// the id and looks it up again. Gives -1 for an unknown id.
qsizetype DisplayManager::indexOf(quint32 id) const {
    for (qsizetype i = 0; i < monitors_.size(); ++i) {
        if (monitors_[i].id == id)
            return i;
    }
    return -1;
}

void DisplayManager::publish() {
    Q_EMIT monitorsChanged();
}

void DisplayManager::message(const QString& text) {
    notices_->post(text);
}

// Reads "displays.<key>.<suffix>", where the key is vendor-model-serial, so a setting follows the
// monitor rather than its output id. Callers supply the default and clamp the result.
std::optional<double> DisplayManager::storedDouble(const QString& key, const QString& suffix) const {
    const auto v = services_.defaults.object(QStringLiteral("displays.") + key + QLatin1Char('.') + suffix);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toDouble(&ok);
    // A stored bool would convert to 0 or 1 without an error, so the type is checked too. Text
    // such as "0.5" is accepted, and the NaN test catches text that parses as no number.
    const bool numeric = v->typeId() == QMetaType::Double || v->typeId() == QMetaType::Int ||
                         v->typeId() == QMetaType::LongLong || v->typeId() == QMetaType::Float ||
                         v->typeId() == QMetaType::QString;
    if (!ok || !numeric || std::isnan(d))
        return std::nullopt;
    return d;
}

bool DisplayManager::storedBool(const QString& key, const QString& suffix) const {
    const auto v = services_.defaults.object(QStringLiteral("displays.") + key + QLatin1Char('.') + suffix);
    return v && v->toBool();
}

// Looks in the outputs taken at the last refresh, not in the live state.
std::optional<DisplayOutput> DisplayManager::output(quint32 id) const {
    for (const DisplayOutput& o : outputs_) {
        if (o.id == id)
            return o;
    }
    return std::nullopt;
}

std::optional<QRectF> DisplayManager::frame(quint32 id) const {
    if (const auto o = output(id))
        return o->frame;
    return std::nullopt;
}

// Saves the choice before announcing it, then takes or releases the key grabs to match.
void DisplayManager::setBrightnessKeys(bool on) {
    brightnessKeys_ = on;
    services_.defaults.setObject(QStringLiteral("displays.keys"), on);
    Q_EMIT brightnessKeysChanged();
    updateKeyTap();
}

void DisplayManager::start() {
    // A second start would connect the signals twice.
    if (started_)
        return;
    started_ = true;
    refresh();
    connect(&services_.outputs, &DisplayOutputs::outputsChanged, this, &DisplayManager::refresh);
    if (services_.sleep) {
        QPointer<DisplayManager> self(this);
        connect(services_.sleep, &SleepWatcher::didWake, this, [self] {
            // Levels are put back two seconds after the wake. The manager is also the timer's
            // context, so the call is dropped if it has gone by then.
            QTimer::singleShot(2000, self, [self] {
                if (self)
                    self->reapplySoftwareLevels();
            });
        });
    }
    updateKeyTap();
}

// Takes the dimming off the screens but leaves the monitor entries and stored levels alone, so a
// later reapplySoftwareLevels brings it back.
void DisplayManager::restoreAll() {
    gamma_.reset();
    shade_.keep({});
}

// Rebuilds the list from the present outputs. The new list is completed and the maps are trimmed
// before it is published, so that listeners see them in step; probing comes last because its
// answers are matched against the published list.
void DisplayManager::refresh() {
    QMap<QString, std::shared_ptr<I2cDevice>> channels = services_.buses.discover();
    outputs_ = services_.outputs.outputs();
    QList<Monitor> next;
    for (const DisplayOutput& o : outputs_) {
        // A mirroring output gets no entry of its own.
        if (o.mirrors)
            continue;
        const QString key = QStringLiteral("%1-%2-%3").arg(o.vendor).arg(o.model).arg(o.serial);
        const qsizetype old = indexOf(o.id);
        // The id alone is not enough, as another monitor may have taken it. When both match, the
        // entry keeps its level, method and readings and only the name is renewed.
        if (old >= 0 && monitors_[old].key == key) {
            Monitor kept = monitors_[old];
            kept.name = o.name;
            next.append(kept);
            continue;
        }
        Monitor m;
        m.id = o.id;
        m.key = key;
        m.name = o.name;
        m.builtin = o.builtin;
        if (services_.backlight.supported(o)) {
            m.method = Method::native;
            // A backlight that cannot be read is taken to be at full.
            m.brightness = services_.backlight.read(o).value_or(1.0);
        } else {
            if (const auto location = services_.buses.locationName(o)) {
                if (const auto device = channels.value(*location)) {
                    auto channel = std::make_shared<DDC>(device, *location);
                    QPointer<DisplayManager> self(this);
                    const quint32 id = o.id;
                    // The channel owns this callback, so a strong pointer in it would keep the
                    // channel alive for ever.
                    std::weak_ptr<DDC> weak = channel;
                    channel->setOnUnavailable([self, id, weak] {
                        // The callback runs on the drain's thread. The queued call moves it to the
                        // application's thread, where the manager is checked and the list may be
                        // changed.
                        QMetaObject::invokeMethod(
                            QCoreApplication::instance(),
                            [self, id, weak] {
                                if (self)
                                    self->channelLost(id, weak.lock());
                            },
                            Qt::QueuedConnection);
                    });
                    ddc_.insert(o.id, channel);
                    // Provisional: the probe clears it again if the brightness request gets no
                    // answer.
                    m.canDDC = true;
                    m.probing = true;
                }
            }
            // Software dimming serves until a probe succeeds, and for good where there is no
            // channel. A monitor whose gamma table has no entries gets a shade instead.
            m.method = services_.outputs.gammaCapacity(o.id) == 0 ? Method::shade : Method::gamma;
            m.brightness = std::clamp(storedDouble(key, QStringLiteral("level")).value_or(1.0), 0.0, 1.0);
        }
        next.append(m);
    }
    QSet<quint32> ids;
    for (const Monitor& m : next)
        ids.insert(m.id);
    // keys() returns a separate list, so removing from the map inside the loop does not disturb
    // it.
    for (const quint32 id : ddc_.keys()) {
        if (!ids.contains(id))
            ddc_.remove(id);
    }
    for (const quint32 id : maxes_.keys()) {
        if (!ids.contains(id))
            maxes_.remove(id);
    }
    shade_.keep(ids);
    monitors_ = next;
    publish();
    reapplySoftwareLevels();
    // Walks the local list, which listeners to the signal above cannot change. A kept monitor
    // still waiting for its answer is probed again.
    for (const Monitor& m : next) {
        if (m.probing)
            probe(m);
    }
}

// Asks the monitor for its levels on a pool thread, because DDC::read blocks through its retries,
// and applies the answers on the application's thread. The job holds the channel itself but only a
// guarded pointer to the manager, which may go first.
void DisplayManager::probe(const Monitor& monitor) {
    const std::shared_ptr<DDC> channel = ddc_.value(monitor.id);
    if (!channel)
        return;
    const bool softwareChosen = storedBool(monitor.key, QStringLiteral("software"));
    QPointer<DisplayManager> self(this);
    const quint32 id = monitor.id;
    QThreadPool::globalInstance()->start([self, channel, id, softwareChosen] {
        using Reading = std::optional<std::pair<quint16, quint16>>;
        // Brightness decides whether the monitor speaks DDC at all; without it the other codes are
        // not tried, which saves their retries. Likewise mute is asked only where there is a
        // volume.
        const Reading b = channel->read(DDC::VCP::brightness);
        Reading c, v, m;
        if (b) {
            c = channel->read(DDC::VCP::contrast);
            v = channel->read(DDC::VCP::volume);
            if (v)
                m = channel->read(DDC::VCP::mute);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, channel, id, softwareChosen, b, c, v, m] {
                if (!self)
                    return;
                const qsizetype i = self->indexOf(id);
                // The monitor may have gone, or its channel been replaced, while the job ran; such
                // an answer is dropped.
                if (i < 0 || self->ddc_.value(id) != channel)
                    return;
                Monitor copy = self->monitors_[i];
                copy.probing = false;
                copy.canDDC = b.has_value();
                QHash<DDC::VCP, quint16> maxima;
                // A reading of (30, 120) gives 0.25. The maximum cannot be 0 here, since DDC::read
                // returns nothing in that case.
                const auto ratio = [](const std::pair<quint16, quint16>& r) { return double(r.first) / r.second; };
                if (b)
                    maxima.insert(DDC::VCP::brightness, b->second);
                if (c) {
                    maxima.insert(DDC::VCP::contrast, c->second);
                    copy.contrast = ratio(*c);
                }
                if (v) {
                    maxima.insert(DDC::VCP::volume, v->second);
                    copy.volume = ratio(*v);
                }
                if (m) {
                    maxima.insert(DDC::VCP::mute, m->second);
                    copy.muted = m->first == 1;
                }
                self->maxes_.insert(id, maxima);
                if (b && !softwareChosen) {
                    // Must come before the method changes, because clearSoftware uses it to tell
                    // whether a gamma ramp or a shade has to go. Left on, the dimming would add to
                    // the monitor's own level.
                    if (software(copy.method))
                        self->clearSoftware(copy);
                    copy.method = Method::ddc;
                    copy.brightness = ratio(*b);
                }
                self->monitors_[i] = copy;
                self->publish();
                // A volume found just now may make the volume keys wanted.
                self->updateKeyTap();
            },
            Qt::QueuedConnection);
    });
}

void DisplayManager::channelLost(quint32 id, const std::shared_ptr<DDC>& channel) {
    const qsizetype i = indexOf(id);
    // A late notice about a channel that has since been replaced must not take down the new one.
    if (i < 0 || !channel || ddc_.value(id) != channel)
        return;
    // The monitor stopped answering: software dimming until the next refresh
    // finds it again.
    ddc_.remove(id);
    maxes_.remove(id);
    Monitor& m = monitors_[i];
    m.canDDC = false;
    m.probing = false;
    // Both can be set only through the channel, so no value is shown for them any more.
    m.contrast.reset();
    m.volume.reset();
    // A monitor on software dimming by choice keeps its method and level.
    if (m.method == Method::ddc) {
        m.method = services_.outputs.gammaCapacity(id) == 0 ? Method::shade : Method::gamma;
        m.brightness = std::clamp(storedDouble(m.key, QStringLiteral("level")).value_or(1.0), 0.0, 1.0);
        applySoftware(m);
    }
    publish();
}

void DisplayManager::setBrightness(quint32 id, double level) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // std::clamp would pass NaN through, so it is turned into 0 first.
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    Monitor& m = monitors_[i];
    m.brightness = clamped;
    switch (m.method) {
    case Method::gamma:
    case Method::shade:
        applySoftware(m);
        // Only software levels are stored. The levels of the other two methods are read from the
        // device when a monitor is found.
        services_.defaults.setObject(QStringLiteral("displays.") + m.key + QStringLiteral(".level"), clamped);
        break;
    case Method::ddc:
        writeDDC(m, DDC::VCP::brightness, m.brightness);
        break;
    case Method::native:
        if (const auto o = output(id))
            services_.backlight.set(*o, clamped);
        break;
    }
    publish();
}

void DisplayManager::setContrast(quint32 id, double level) {
    const qsizetype i = indexOf(id);
    if (i < 0 || std::isnan(level))
        return;
    // The new value is shown at once, without waiting for the monitor; writeDDC only queues it.
    monitors_[i].contrast = std::clamp(level, 0.0, 1.0);
    writeDDC(monitors_[i], DDC::VCP::contrast, *monitors_[i].contrast);
    publish();
}

void DisplayManager::setVolume(quint32 id, double level) {
    const qsizetype i = indexOf(id);
    if (i < 0 || std::isnan(level))
        return;
    // The new volume is set before unmuting, because setMuted may send it as the level to return
    // to. The write below then queues the same value, which merges with the first if that is still
    // pending.
    monitors_[i].volume = std::clamp(level, 0.0, 1.0);
    if (monitors_[i].muted)
        setMuted(i, false);
    writeDDC(monitors_[i], DDC::VCP::volume, *monitors_[i].volume);
    publish();
}

void DisplayManager::toggleMute(quint32 id) {
    const qsizetype i = indexOf(id);
    // Without a volume reading there is nothing to mute.
    if (i < 0 || !monitors_[i].volume)
        return;
    setMuted(i, !monitors_[i].muted);
}

void DisplayManager::setMuted(qsizetype index, bool muted) {
    if (index < 0 || index >= monitors_.size())
        return;
    Monitor& m = monitors_[index];
    m.muted = muted;
    const auto maxima = maxes_.constFind(m.id);
    // A monitor that answered the mute request gets the mute code, with 1 for muted and 2 for not;
    // the probe reads 1 as muted too. Elsewhere mute is imitated by sending volume 0 while the
    // entry keeps its volume, so unmuting sends that back.
    if (maxima != maxes_.constEnd() && maxima->contains(DDC::VCP::mute)) {
        if (const auto channel = ddc_.value(m.id))
            channel->write(DDC::VCP::mute, muted ? 1 : 2);
    } else if (muted || !m.volume) {
        writeDDC(m, DDC::VCP::volume, 0);
    } else {
        writeDDC(m, DDC::VCP::volume, *m.volume);
    }
    publish();
}

// Switches a monitor that can do DDC between its own brightness and software dimming. The choice
// is stored first because probe reads it to decide whether to take the monitor over.
void DisplayManager::setSoftware(quint32 id, bool softwareOn) {
    const qsizetype i = indexOf(id);
    if (i < 0 || !monitors_[i].canDDC)
        return;
    Monitor& m = monitors_[i];
    services_.defaults.setObject(QStringLiteral("displays.") + m.key + QStringLiteral(".software"), softwareOn);
    if (!softwareOn) {
        // The picture returns to full now, but the method stays as it is until the probe answers
        // and selects DDC.
        clearSoftware(m);
        m.probing = true;
        // A listener may cause the list to be rebuilt during publish, so the probe gets a copy
        // instead of the reference.
        const Monitor copy = m;
        publish();
        probe(copy);
        return;
    }
    m.method = services_.outputs.gammaCapacity(id) > 0 ? Method::gamma : Method::shade;
    // The monitor's own brightness is not changed, so the stored level dims on top of it.
    m.brightness = std::clamp(storedDouble(m.key, QStringLiteral("level")).value_or(1.0), 0.0, 1.0);
    applySoftware(m);
    publish();
}

// Picks up backlight changes made elsewhere.
void DisplayManager::syncNative() {
    bool changed = false;
    for (Monitor& m : monitors_) {
        if (m.method != Method::native)
            continue;
        const auto o = output(m.id);
        const std::optional<double> level = o ? services_.backlight.read(*o) : std::nullopt;
        // Differences up to 0.004 are ignored, so small rounding in the reading does not cause a
        // signal: 0.503 against 0.500 changes nothing.
        if (level && std::abs(*level - m.brightness) > 0.004) {
            m.brightness = *level;
            changed = true;
        }
    }
    if (changed)
        publish();
}

// Turns a fraction into the monitor's own scale and queues it: 0.5625 with a maximum of 80 is sent
// as 45.
void DisplayManager::writeDDC(const Monitor& monitor, DDC::VCP code, double fraction) {
    const std::shared_ptr<DDC> channel = ddc_.value(monitor.id);
    // A value that is no number never reaches the monitor.
    if (!channel || std::isnan(fraction))
        return;
    // Used while no maximum has been read for this code.
    quint16 maximum = 100;
    const auto maxima = maxes_.constFind(monitor.id);
    if (maxima != maxes_.constEnd() && maxima->contains(code))
        maximum = maxima->value(code);
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    const double value = std::clamp(std::round(clamped * maximum), 0.0, double(maximum));
    channel->write(code, quint16(value));
}

void DisplayManager::applySoftware(const Monitor& monitor) {
    // Maps 0..1 onto 0.1..1, so the picture never goes fully dark: level 0 gives 0.1 and 0.5 gives
    // 0.55. The entry and the defaults keep the unmapped level.
    const double effective = monitor.brightness * 0.9 + 0.1;
    if (monitor.method == Method::shade)
        shade_.set(monitor.id, frame(monitor.id), effective);
    else if (monitor.method == Method::gamma)
        gamma_.apply(monitor.id, effective);
}

void DisplayManager::clearSoftware(const Monitor& monitor) {
    if (monitor.method == Method::shade)
        shade_.remove(monitor.id);
    else if (monitor.method == Method::gamma)
        gamma_.apply(monitor.id, 1.0);
}

// Puts the dimming back after a wake or a change of outputs. Levels from 0.999 up count as full
// and need nothing applied.
void DisplayManager::reapplySoftwareLevels() {
    QList<Monitor> levelled;
    bool anyGamma = false;
    for (const Monitor& m : monitors_) {
        if (software(m.method) && m.brightness < 0.999) {
            levelled.append(m);
            anyGamma = anyGamma || m.method == Method::gamma;
        }
    }
    // The reset precedes the loop so that it cannot undo a level the loop has just applied.
    if (gamma_.hasCaptured() || anyGamma)
        gamma_.reset();
    for (const Monitor& m : levelled)
        applySoftware(m);
}

// MARK: Keys

bool DisplayManager::handleKey(int type, bool down, bool repeat, bool fine, QPointF pointer) {
    // Returns whether the key was used. Volume keys follow the sound output, while brightness keys
    // act on the monitor under the pointer.
    if (type == soundUp || type == soundDown || type == mute)
        return handleVolumeKey(type, down, repeat, fine);
    if (type != brightnessUp && type != brightnessDown)
        return false;
    const Monitor* found = nullptr;
    for (const Monitor& m : monitors_) {
        const auto f = frame(m.id);
        if (f && f->contains(pointer)) {
            found = &m;
            break;
        }
    }
    if (!found)
        return false;
    // The release belongs to a press handled here, so it is reported as used without changing
    // anything.
    if (!down)
        return true;
    const double step = fine ? fineStep : plainStep;
    const double delta = type == brightnessUp ? step : -step;
    const double next = snap(found->brightness, delta, step);
    // Copied out because setBrightness publishes, and a listener that rebuilds the list would
    // leave the pointer dangling.
    const quint32 id = found->id;
    const QString name = found->name;
    // The setter clamps the level and percent clamps the text, so the raw step may go past either
    // end.
    setBrightness(id, next);
    message(name + QStringLiteral(" · ") + percent(next));
    return true;
}

// Takes the key only when sound goes to a display that has no volume of its own and a DDC monitor
// with a volume can be matched to it; otherwise it returns false.
bool DisplayManager::handleVolumeKey(int type, bool down, bool repeat, bool fine) {
    const SoundOutput::Transport output = services_.sound.outputTransport();
    if (!output.name || !output.display || output.ownVolume)
        return false;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < monitors_.size(); ++i) {
        if (monitors_[i].method == Method::ddc && monitors_[i].volume)
            candidates.append(i);
    }
    qsizetype chosen = -1;
    for (qsizetype i : candidates) {
        if (monitors_[i].name == *output.name) {
            chosen = i;
            break;
        }
    }
    // When the names differ, a sole candidate is taken to be the one playing. With two or more the
    // choice would be a guess, so the key is left alone.
    if (chosen < 0 && candidates.size() == 1)
        chosen = candidates.first();
    if (chosen < 0)
        return false;
    if (!down)
        return true;
    const QString name = monitors_[chosen].name;
    const quint32 id = monitors_[chosen].id;
    if (type == mute) {
        // A held key would otherwise switch the sound off and on again and again.
        if (repeat)
            return true;
        toggleMute(id);
        // Read again after the toggle, to report the new state. The volume is present because only
        // monitors with one became candidates.
        const Monitor& m = monitors_[chosen];
        message(m.muted ? QString(name + QStringLiteral(" · muted")) : QString(name + QStringLiteral(" · ") + percent(*m.volume)));
        return true;
    }
    const double step = fine ? fineStep : plainStep;
    const double delta = type == soundUp ? step : -step;
    const double next = std::clamp(snap(*monitors_[chosen].volume, delta, step), 0.0, 1.0);
    setVolume(id, next);
    message(name + QStringLiteral(" · 🔊 ") + percent(next));
    return true;
}

// Brings the grabs into line with the setting and the monitors by releasing all of them and
// registering the wanted set anew. With the setting off the volume keys are not taken either.
void DisplayManager::updateKeyTap() {
    HotKeyCenter* center = services_.hotKeys;
    if (!center)
        return;
    const bool volumeWanted = std::any_of(monitors_.begin(), monitors_.end(), [](const Monitor& m) {
        return m.method == Method::ddc && m.volume.has_value();
    });
    QList<KeyGrab> wanted;
    if (brightnessKeys_) {
        for (const KeyGrab& g : brightnessGrabs)
            wanted.append(g);
        // The volume keys stay with the desktop unless a monitor's speakers
        // can take them.
        if (volumeWanted) {
            for (const KeyGrab& g : volumeGrabs)
                wanted.append(g);
        }
    }
    for (quint64 grab : grabs_)
        center->unregisterHotKey(grab);
    grabs_.clear();
    // Disconnected even when nothing is wanted, so that no press reaches this object then.
    disconnect(center, &HotKeyCenter::hotKeyPressed, this, &DisplayManager::keyPressed);
    if (wanted.isEmpty())
        return;
    for (const KeyGrab& g : wanted) {
        for (const quint32 modifiers : {0u, shiftOption}) {
            // The id carries all keyPressed needs: the base in the upper half, 0x100 for a fine
            // step and the key type in the low byte.
            const quint32 id = keyIdBase | (modifiers ? 0x100u : 0u) | quint32(g.type);
            // A combination that could not be registered is skipped, and the others still work.
            if (const auto r = center->registerHotKey(g.keyCode, modifiers, id))
                grabs_.append(*r);
        }
    }
    connect(center, &HotKeyCenter::hotKeyPressed, this, &DisplayManager::keyPressed, Qt::UniqueConnection);
}

void DisplayManager::keyPressed(quint32 id) {
    // The signal carries the ids of all hot keys, so those without this base are ignored.
    if ((id & 0xFFFF0000u) != keyIdBase)
        return;
    const bool fine = (id & 0x100u) != 0;
    const int type = int(id & 0xFFu);
    bool repeat = false;
    if (type == mute) {
        // The hot key gives no repeat flag, so a mute press within 400 ms of the last counts as
        // one. The timer restarts on repeats too: with presses at 0, 300 and 600 ms only the first
        // toggles.
        repeat = lastMute_.isValid() && lastMute_.elapsed() < 400;
        lastMute_.start();
    }
    handleKey(type, true, repeat, fine, QCursor::pos());
}

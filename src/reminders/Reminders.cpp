/*
 * Counts active time and picks the break or reminder to show. tick adds to the counts and fires
 * the first source that is ready while nothing else is showing; done then starts the source over,
 * and expireDue brings it back later. Changes to the user's reminders go through writeReminders,
 * which edits a copy of the settings and hands it to the store. Until attach has run, tick returns
 * at once and nothing is written.
 */
#include "reminders/Reminders.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Sounds.h"
#include "ui/Colors.h"

#include <algorithm>

const QList<Reminders::Kind>& Reminders::allKinds() {
    // The order is also the priority: when two kinds are ready in the same tick, the earlier one
    // fires and the other waits.
    static const QList<Kind> kinds{Kind::water,   Kind::walk,    Kind::eyes,
                                   Kind::posture, Kind::stretch, Kind::breathe};
    return kinds;
}

const Reminders::KindInfo& Reminders::info(Kind kind) {
    // The row is looked up by the enum's number, so the rows must stand in the order of Kind.
    static const KindInfo table[] = {
        {"water", "Drink water", "Time for some water", "A glass of water every so often.", "drop.fill",
         "#74C0FC", true, 120},
        {"walk", "Take a walk", "Stand up and take a short walk",
         "Stepping away for 5+ minutes counts as your walk.", "figure.walk", "#8CE99A", true, 60},
        {"eyes", "Rest eyes", "Look 20 feet away for 20 seconds",
         "The 20-20-20 rule for screen strain. Time away from the screen counts.", "eye.fill", "#FFD43B",
         false, 20},
        {"posture", "Posture", "Sit up straight, shoulders back",
         "A quick check to un-slouch. Time away resets it.", "figure.stand", "#B197FC", false, 30},
        {"stretch", "Stretch", "Stretch your neck, wrists and back", "Loosen up neck, wrists and back.",
         "figure.flexibility", "#F783AC", false, 60},
        {"breathe", "Breathe", "Take three slow, deep breaths", "Three slow breaths to reset.", "wind",
         "#63E6BE", false, 90},
    };
    return table[int(kind)];
}

QColor Reminders::color(Kind kind) {
    return colorFromHex(info(kind).colorHex);
}

std::optional<Reminders::Kind> Reminders::kindFromRaw(const QString& raw) {
    for (Kind k : allKinds())
        if (info(k).raw == raw)
            return k;
    return std::nullopt;
}

Reminders::Due Reminders::Due::health(Kind kind) {
    const KindInfo& i = info(kind);
    return Due{kind, i.symbol, Reminders::color(kind), i.message};
}

Reminders::Due Reminders::Due::reminder(const CustomReminder& reminder) {
    return Due{reminder.id, QStringLiteral("bell.fill"), colorFromHex(reminder.colorHex), reminder.title};
}

Reminders::Reminders(QObject* parent) : QObject(parent) {}

Reminders::Reminders(Store& store, const Clock& clock, Sounds& sounds, QObject* parent) : QObject(parent) {
    attach(store, clock, sounds);
}

void Reminders::attach(Store& store, const Clock& clock, Sounds& sounds) {
    // Only the addresses are kept, so the three objects must live as long as the engine uses them.
    store_ = &store;
    clock_ = &clock;
    sounds_ = &sounds;
    dueSince_ = clock.now();
}

QDateTime Reminders::now() const {
    // Without a clock nothing is stored either, so no moment is needed.
    return clock_ ? clock_->now() : QDateTime();
}

void Reminders::setDue(const std::optional<Due>& due) {
    // Setting an equal value again emits nothing; all four fields are compared.
    if (due_ == due)
        return;
    due_ = due;
    Q_EMIT dueChanged();
}

double Reminders::count(const Source& source) const {
    // find, unlike the map's [], adds no entry for a source that was never counted.
    const auto it = elapsed_.find(source);
    return it == elapsed_.end() ? 0.0 : it->second;
}

void Reminders::tick(double elapsed, double idle) {
    if (!store_)
        return;
    // Five minutes away count as the break itself for these three kinds. The other kinds and the
    // interval reminders keep their counts.
    if (idle >= idleResetSeconds) {
        for (Kind k : {Kind::walk, Kind::eyes, Kind::posture})
            elapsed_[k] = 0;
    }
    // Stands before the activity check so that a banner also times out while nobody is at the
    // computer.
    if (due_ && dueSince_.msecsTo(now()) > qint64(bannerTimeoutSeconds * 1000))
        expireDue();
    // From 120 idle seconds on nothing is counted or fired, so a wall-clock reminder that came due
    // meanwhile waits for the next active tick. The negated form returns for NaN as well.
    if (!(idle < activeBelowSeconds))
        return;
    const QDateTime moment = now();
    for (Kind k : allKinds()) {
        const std::optional<double> every = interval(k);
        if (!every) {
            // A kind that is off starts from zero when it is switched on again.
            elapsed_[k] = 0;
            continue;
        }
        double& c = elapsed_[k];
        c += elapsed;
        // Counting goes on while a banner is up, so a source that gets there meanwhile fires on
        // the first active tick after the banner is gone.
        if (!due_ && c >= *every)
            fire(Due::health(k));
    }
    // A list of its own, so a listener that changes the settings when something fires does not
    // disturb the loop.
    const QList<CustomReminder> list = store_->settings().customReminders;
    for (const CustomReminder& r : list) {
        if (!r.enabled)
            continue;
        if (r.rule == CustomReminder::Rule::interval) {
            double& c = elapsed_[r.id];
            c += elapsed;
            if (!due_ && c >= double(r.minutes) * 60)
                fire(Due::reminder(r));
        } else if (!due_ && r.nextFire && *r.nextFire <= moment) {
            // nextFire stays in the past here; it is `due_` that stops a second firing, until done
            // or expireDue moves the date.
            fire(Due::reminder(r));
        }
    }
}

void Reminders::fire(const Due& due) {
    // Set before setDue, so a listener to dueChanged already reads the new moment.
    dueSince_ = now();
    setDue(due);
    if (sounds_)
        sounds_->play(sound);
}

void Reminders::expireDue() {
    if (!due_)
        return;
    const Source source = due_->source;
    bool counted = true;
    if (const QUuid* id = std::get_if<QUuid>(&source)) {
        const std::optional<CustomReminder> r = reminder(*id);
        if (!r || r->rule != CustomReminder::Rule::interval) {
            // A wall-clock reminder has no count to turn back, so its stored date moves instead.
            // For one deleted meanwhile this finds nothing to change.
            snooze(*id);
            counted = false;
        }
    }
    if (counted) {
        // Leaves 15 active minutes to go: an interval of 20 minutes restarts at 1200 - 900 = 300
        // seconds. One shorter than 15 minutes restarts at 0 and runs its full length.
        if (const std::optional<double> every = interval(source))
            elapsed_[source] = std::max(*every - laterSeconds, 0.0);
    }
    // Comes last, so listeners find the count or the date already moved.
    setDue(std::nullopt);
}

void Reminders::done() {
    if (!due_)
        return;
    const Source source = due_->source;
    elapsed_[source] = 0;
    if (const QUuid* id = std::get_if<QUuid>(&source))
        advance(*id);
    setDue(std::nullopt);
}

template <typename F> void Reminders::writeReminders(F change) {
    if (!store_)
        return;
    Preferences p = store_->settings();
    // A `change` that returns false, as for an unknown id, leaves the store untouched.
    if (change(p.customReminders))
        store_->setSettings(std::move(p));
}

void Reminders::snooze(const QUuid& id) {
    // Counted from now, not from the missed time. Only nextFire moves; the reminder's own `time`
    // stays.
    const QDateTime later = now().addSecs(qint64(laterSeconds));
    writeReminders([&](QList<CustomReminder>& list) {
        for (CustomReminder& r : list)
            if (r.id == id) {
                r.nextFire = later;
                return true;
            }
        return false;
    });
}

void Reminders::advance(const QUuid& id) {
    const QDateTime moment = now();
    writeReminders([&](QList<CustomReminder>& list) {
        for (CustomReminder& r : list)
            if (r.id == id) {
                r.nextFire = r.nextFireAfter(moment);
                // An answered one-off stays in the list, switched off.
                if (r.rule == CustomReminder::Rule::once)
                    r.enabled = false;
                return true;
            }
        return false;
    });
}

void Reminders::save(const CustomReminder& reminder) {
    CustomReminder copy = reminder;
    // Whatever date the caller filled in is replaced, and a reminder that is off has none.
    copy.nextFire = copy.enabled ? copy.nextFireAfter(now()) : std::nullopt;
    writeReminders([&](QList<CustomReminder>& list) {
        for (CustomReminder& r : list)
            if (r.id == copy.id) {
                r = copy;
                return true;
            }
        list.append(copy);
        return true;
    });
    // An edited interval reminder begins its interval anew.
    elapsed_[copy.id] = 0;
}

void Reminders::setEnabled(const QUuid& id, bool on) {
    const QDateTime moment = now();
    writeReminders([&](QList<CustomReminder>& list) {
        for (CustomReminder& r : list)
            if (r.id == id) {
                r.enabled = on;
                r.nextFire = on ? r.nextFireAfter(moment) : std::nullopt;
                return true;
            }
        return false;
    });
    elapsed_[id] = 0;
    // Switching off takes down the reminder's own banner at once.
    if (!on)
        clearDue(id);
}

void Reminders::remove(const QUuid& id) {
    writeReminders([&](QList<CustomReminder>& list) {
        list.removeIf([&](const CustomReminder& r) { return r.id == id; });
        return true;
    });
    elapsed_.erase(Source(id));
    clearDue(id);
}

void Reminders::clearDue(const QUuid& id) {
    // A banner from another source stays up.
    if (due_ && due_->source == Source(id))
        setDue(std::nullopt);
}

std::optional<double> Reminders::interval(Kind kind) const {
    if (!store_)
        return std::nullopt;
    // `it` points into this copy, which must therefore stay alive until the minutes are read.
    const Preferences p = store_->settings();
    const auto it = p.health.find(info(kind).raw);
    const bool on = it != p.health.end() ? it->on : info(kind).defaultOn;
    const qint64 minutes = it != p.health.end() ? it->minutes : info(kind).defaultMinutes;
    if (!on)
        return std::nullopt;
    return double(minutes) * 60;
}

std::optional<double> Reminders::interval(const Source& source) const {
    if (const Kind* k = std::get_if<Kind>(&source))
        return interval(*k);
    const std::optional<CustomReminder> r = reminder(std::get<QUuid>(source));
    // A reminder that is off or fires by the clock has no interval, so remaining gives none for it
    // as well.
    if (r && r->enabled && r->rule == CustomReminder::Rule::interval)
        return double(r->minutes) * 60;
    return std::nullopt;
}

std::optional<double> Reminders::remaining(const Source& source) const {
    const std::optional<double> every = interval(source);
    if (!every)
        return std::nullopt;
    // The count can pass the interval while a banner is up: 1260 of 1200 seconds gives 0, not -60.
    return std::max(*every - count(source), 0.0);
}

std::optional<CustomReminder> Reminders::reminder(const QUuid& id) const {
    if (!store_)
        return std::nullopt;
    for (const CustomReminder& r : store_->settings().customReminders)
        if (r.id == id)
            return r;
    return std::nullopt;
}

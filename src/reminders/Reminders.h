#pragma once

#include "model/CustomReminder.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <variant>

class Clock;
class Sounds;
class Store;

// Decides when a health break or one of the user's reminders is due and
// shows at most one at a time. Health breaks and interval reminders count
// active time at the computer; the other reminders fire by the wall clock
// at their stored `nextFire`. The counts live in memory only; every lasting
// change goes into the store's settings. Without a store (before start-up)
// it is inert. Main thread only.
class Reminders : public QObject {
    Q_OBJECT
public:
    // The six built-in health breaks, in the order they are walked.
    enum class Kind { water, walk, eyes, posture, stretch, breathe };

    struct KindInfo {
        QString raw;
        QString title;
        QString message; // the banner's text
        QString detail;  // the tile's description
        QString symbol;
        QString colorHex;
        bool defaultOn;
        qint64 defaultMinutes;
    };
    static const QList<Kind>& allKinds();
    static const KindInfo& info(Kind kind);
    static QColor color(Kind kind);
    // Exact, lower case; none for any other text.
    static std::optional<Kind> kindFromRaw(const QString& raw);

    // Where a due comes from: a health kind or a custom reminder's id.
    using Source = std::variant<Kind, QUuid>;

    // The reminder shown now.
    struct Due {
        Source source;
        QString symbol;
        QColor color;
        QString message;
        bool operator==(const Due&) const = default;

        static Due health(Kind kind);
        static Due reminder(const CustomReminder& reminder);
    };

    static constexpr double idleResetSeconds = 300;
    static constexpr double activeBelowSeconds = 120;
    static constexpr double bannerTimeoutSeconds = 180;
    static constexpr double laterSeconds = 900;
    static inline const QString sound = QStringLiteral("Blow");

    explicit Reminders(QObject* parent = nullptr);
    Reminders(Store& store, const Clock& clock, Sounds& sounds, QObject* parent = nullptr);
    // Start-up hands the engine its store, clock and sounds once.
    void attach(Store& store, const Clock& clock, Sounds& sounds);

    std::optional<Due> due() const { return due_; }
    // Sets what the banner shows; the engine's own steps go through it.
    void setDue(const std::optional<Due>& due);
    QDateTime dueSince() const { return dueSince_; }

    // One step of the activity clock: `elapsed` seconds since the last one
    // (at most 15), `idle` seconds since the last input event.
    void tick(double elapsed, double idle);
    // "Later", and the banner's timeout.
    void expireDue();
    // "Done".
    void done();
    // Adds the reminder, or replaces the stored one with the same id.
    void save(const CustomReminder& reminder);
    void setEnabled(const QUuid& id, bool on);
    void remove(const QUuid& id);

    // Seconds until a counted source's next break; none when it has no interval.
    std::optional<double> remaining(const Source& source) const;
    std::optional<double> interval(Kind kind) const;
    std::optional<double> interval(const Source& source) const;
    std::optional<CustomReminder> reminder(const QUuid& id) const;
    // The active seconds counted for a source since its last break.
    double count(const Source& source) const;

Q_SIGNALS:
    void dueChanged();

private:
    void fire(const Due& due);
    void snooze(const QUuid& id);
    void advance(const QUuid& id);
    void clearDue(const QUuid& id);
    QDateTime now() const;
    // Reads the list, lets `change` edit it and writes it back when it says so.
    template <typename F> void writeReminders(F change);

    Store* store_ = nullptr;
    const Clock* clock_ = nullptr;
    Sounds* sounds_ = nullptr;
    std::optional<Due> due_;
    std::map<Source, double> elapsed_;
    QDateTime dueSince_;
};

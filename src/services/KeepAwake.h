#pragma once

#include "tool/Notices.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DisplaySleep;

// Something that can keep the display from going to sleep while the user is
// idle. One hold at a time per id.
class DisplayInhibitor {
public:
    virtual ~DisplayInhibitor() = default;
    // Starts keeping the display awake under `name`; a non-zero id when the
    // system granted it, 0 when it refused.
    virtual quint32 acquire(const QString& name) = 0;
    // Lets go of a hold returned by acquire().
    virtual void release(quint32 id) = 0;
};

// What a way of keeping the display awake keeps per hold, by the non-zero id
// acquire() handed out.
template <class T> class HoldTable {
public:
    quint32 add(T value) {
        const quint32 id = nextId_++;
        if (nextId_ == 0)
            nextId_ = 1;
        holds_.insert(id, std::move(value));
        return id;
    }
    // Nothing for an id not held (any more).
    std::optional<T> take(quint32 id) {
        const auto it = holds_.constFind(id);
        if (it == holds_.constEnd())
            return std::nullopt;
        T value = *it;
        holds_.erase(it);
        return value;
    }
    QList<quint32> ids() const { return holds_.keys(); }
    bool isEmpty() const { return holds_.isEmpty(); }

private:
    QHash<quint32, T> holds_;
    quint32 nextId_ = 1;
};

// The desktop's screen-saver inhibit on the session bus
// (org.freedesktop.ScreenSaver).
class ScreenSaverInhibitor final : public DisplayInhibitor {
public:
    quint32 acquire(const QString& name) override;
    void release(quint32 id) override;

private:
    // The service's cookies, which may be 0.
    HoldTable<quint32> cookies_;
};

// logind's idle inhibitor on the system bus, held as long as its descriptor
// is open.
class LogindIdleInhibitor final : public DisplayInhibitor {
public:
    ~LogindIdleInhibitor() override;
    quint32 acquire(const QString& name) override;
    void release(quint32 id) override;

private:
    HoldTable<int> descriptors_;
};

// The X server itself: its screen saver and power management suspended while
// any hold lasts.
class DisplaySleepInhibitor final : public DisplayInhibitor {
public:
    explicit DisplaySleepInhibitor(DisplaySleep& sleep) : sleep_(sleep) {}
    ~DisplaySleepInhibitor() override;
    quint32 acquire(const QString& name) override;
    void release(quint32 id) override;

private:
    DisplaySleep& sleep_;
    HoldTable<bool> holds_;
};

// The first of several ways that grants a hold keeps it: the desktop's
// screen saver, then logind, then the X server, so a bare X session without
// either service still stays awake.
class SessionDisplayInhibitor final : public DisplayInhibitor {
public:
    // Tried in this order on every acquire.
    explicit SessionDisplayInhibitor(QList<DisplayInhibitor*> ways);
    ~SessionDisplayInhibitor() override;
    quint32 acquire(const QString& name) override;
    void release(quint32 id) override;

    // The one the program uses.
    static SessionDisplayInhibitor& shared();

private:
    struct Hold {
        DisplayInhibitor* way = nullptr;
        quint32 id = 0;
    };
    QList<DisplayInhibitor*> ways_;
    HoldTable<Hold> holds_;
};

// Keeps the display awake for a number of minutes or until switched off.
class KeepAwake : public QObject {
    Q_OBJECT
public:
    struct Mode {
        enum class Kind { off, minutes, indefinite };
        Kind kind = Kind::off;
        qint64 minutes = 0; // only for Kind::minutes

        static Mode offMode() { return {}; }
        static Mode forMinutes(qint64 n) { return {Kind::minutes, n}; }
        static Mode indefiniteMode() { return {Kind::indefinite, 0}; }
        bool isOff() const { return kind == Kind::off; }
        bool operator==(const Mode& o) const {
            return kind == o.kind && (kind != Kind::minutes || minutes == o.minutes);
        }
    };

    static constexpr const char* inhibitName = "tallyo Keep Awake";

    KeepAwake(DisplayInhibitor& inhibitor, const Clock& clock, QObject* parent = nullptr);
    ~KeepAwake() override;

    Mode mode() const { return mode_; }
    // When a timed mode ends; nothing for off and indefinite.
    std::optional<QDateTime> until() const { return until_; }
    // The id of the hold on the display; 0 when none is held.
    quint32 assertion() const { return assertion_; }

    // Switches to `mode`, starting it afresh when it is the current one. When
    // the system will not keep the display awake, the mode stays off and
    // its notices say so, so no view claims the display is kept awake.
    void set(const Mode& mode);
    // Off to indefinite; any other mode to off.
    void toggle();

    // Told a short sentence when keeping awake could not be started.
    void setNotices(Notices& notices) { notices_ = &notices; }
    static QString refusedMessage();

Q_SIGNALS:
    void changed();

private:
    Notices* notices_ = &Notices::none();
    void releaseAll();

    DisplayInhibitor& inhibitor_;
    const Clock& clock_;
    Mode mode_;
    std::optional<QDateTime> until_;
    quint32 assertion_ = 0;
    QTimer timer_;
};

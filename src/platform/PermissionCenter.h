#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Calendars;
class UserDefaults;

// What the program may use of the computer, in display order, and its own
// Claude Code connection, handled the same way.
enum class Permission { calendar, microphone, camera, screen, accessibility, media, location, claude };

const QList<Permission>& allPermissions();
QString permissionRaw(Permission p);

struct PermissionInfo {
    QString title;
    QString shortTitle;
    QString purpose;
    QString symbol;
    QStringList usedBy;
};
const PermissionInfo& permissionInfo(Permission p);

struct PermissionStatus {
    enum class Kind { later, granted, notAsked, denied, unavailable };
    Kind kind = Kind::notAsked;
    // For later: when it will be asked. For denied: what the user can do,
    // one short sentence (empty when nothing is known).
    QString text;

    static PermissionStatus later(const QString& text) { return {Kind::later, text}; }
    static PermissionStatus granted() { return {Kind::granted, {}}; }
    static PermissionStatus notAsked() { return {Kind::notAsked, {}}; }
    static PermissionStatus denied(const QString& hint = {}) { return {Kind::denied, hint}; }
    static PermissionStatus unavailable() { return {Kind::unavailable, {}}; }
    bool operator==(const PermissionStatus&) const = default;
};

// The readings of the machine behind each entry. Every call only reads and
// returns quickly; the registry calls them on every refresh.
class PermissionProbes {
public:
    virtual ~PermissionProbes() = default;

    enum class Device {
        none,       // nothing of the kind on this computer
        usable,     // present and usable by this user
        notAllowed, // present, but this user may not open it
    };
    // A video device (/dev/video*) that opens.
    virtual Device camera() = 0;
    // The sound server has an input source (monitors of outputs do not
    // count); `none` when no sound server answers.
    virtual Device microphone() = 0;
    // Capturing the screen: always allowed in an X11 session.
    virtual bool screenCapture() = 0;
    // Posting keys for the user: the X server has the XTEST extension.
    virtual bool keyPosting() = 0;
    // GeoClue2 answers on the system bus.
    virtual bool locationService() = 0;
    // The session bus, over which the media players are reached.
    virtual bool sessionBus() = 0;
    // The Claude Code tool is installed (~/.claude exists).
    virtual bool claudeInstalled() = 0;

    // The machine's readings.
    static std::unique_ptr<PermissionProbes> system();
};

// The one registry of permissions: a table from each permission to its
// status, brought up to date by refresh(), acted on by request(). Main
// thread only.
class PermissionCenter : public QObject {
    Q_OBJECT
public:
    PermissionCenter(std::unique_ptr<PermissionProbes> probes, Calendars& calendars, UserDefaults& defaults,
                     QObject* parent = nullptr);
    ~PermissionCenter() override;

    // Complete at the first look (the probes open devices and ask services,
    // which a start-up need not wait for); a view reads a missing entry as
    // notAsked.
    const QMap<Permission, PermissionStatus>& status() const {
        readOnce();
        return status_;
    }
    PermissionStatus statusOf(Permission p) const {
        readOnce();
        return status_.value(p, PermissionStatus::notAsked());
    }
    bool claudeLinked() const { return claudeLinked_; }

    // Recomputes every entry and publishes the table once; a value given
    // first becomes claudeLinked.
    void refresh(std::optional<bool> claudeLinked = std::nullopt);

    // Acts on the permission by its current status. `linkClaude` writes the
    // saved connection for claude. Returns the sentence to show when the
    // computer has no dialog for it (what the user can do instead).
    std::optional<QString> request(Permission p, const std::function<void()>& linkClaude = {});

    // Screen capture is allowed.
    bool screenRecordingGranted() const;

    // The flags kept in the user defaults.
    static constexpr char askedScreenRecordingKey[] = "askedScreenRecording";
    static constexpr char askedAccessibilityKey[] = "askedAccessibility";
    bool askedScreenRecording() const;

    static const QString& mediaLaterText();

Q_SIGNALS:
    void statusChanged();

private:
    void readOnce() const {
        if (!read_)
            const_cast<PermissionCenter*>(this)->refresh();
    }

    std::unique_ptr<PermissionProbes> probes_;
    Calendars& calendars_;
    UserDefaults& defaults_;
    QMap<Permission, PermissionStatus> status_;
    bool claudeLinked_ = false;
    bool read_ = false;
};

// Restarting the program: the quit steps run first, and the program's own
// executable starts again with the same arguments once this copy has let go
// of its data file.
namespace relaunch {
// Records the executable and arguments and asks the application to quit.
void request();
bool requested();
// What request() recorded: the executable and its arguments.
std::optional<std::pair<QString, QStringList>> pending();
// Forgets a recorded relaunch.
void cancel();
// After the event loop and the single-instance guard are gone: starts the
// recorded executable detached, never through a shell. False when nothing was
// requested or the start failed.
bool runPending();
} // namespace relaunch

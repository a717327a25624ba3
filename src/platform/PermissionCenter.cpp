/*
 * Turns the probes' readings, the calendar's access state and a saved flag into one table of
 * permission statuses, and keeps a record for restarting the program. refresh() builds the whole
 * table and announces it; PermissionCenter::request() looks up the current status and acts on it,
 * refreshing where its own action may have changed something. Nothing is read until the table is
 * first looked at or refresh() is called directly; from then on the calendar's answer and the
 * application's activation refresh it too. The relaunch functions share one record, which
 * relaunch::request() fills and cancel() or runPending() empties.
 */
#include "platform/PermissionCenter.h"

#include "platform/Calendars.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>

namespace {

using Kind = PermissionStatus::Kind;

// What the user can do where the computer has no dialog of its own.
const QString cameraHint = QStringLiteral("Add yourself to the video group, then log in again.");
const QString microphoneHint = QStringLiteral("Plug in a microphone or turn on an input in Sound settings.");
const QString noSoundServerHint = QStringLiteral("Start the sound server (PulseAudio or PipeWire).");
const QString keyPostingHint = QStringLiteral("Run tallyo on an X server with the XTEST extension.");
const QString locationHint = QStringLiteral("Install and enable GeoClue to share your location.");
const QString sessionBusHint = QStringLiteral("Media players need a desktop session bus.");
const QString calendarHint = QStringLiteral("Start the desktop's calendar service (Evolution Data Server).");

// The caller picks what a missing device means: for the microphone it is a denial with a hint, for
// the camera it is unavailable, which asks nothing of the user.
PermissionStatus deviceStatus(PermissionProbes::Device device, const QString& notAllowedHint,
                              const PermissionStatus& none) {
    switch (device) {
    case PermissionProbes::Device::usable:
        return PermissionStatus::granted();
    case PermissionProbes::Device::notAllowed:
        return PermissionStatus::denied(notAllowedHint);
    case PermissionProbes::Device::none:
        break;
    }
    return none;
}

} // namespace

const QList<Permission>& allPermissions() {
    static const QList<Permission> all{Permission::calendar, Permission::microphone,    Permission::camera,
                                       Permission::screen,   Permission::accessibility, Permission::media,
                                       Permission::location, Permission::claude};
    return all;
}

QString permissionRaw(Permission p) {
    switch (p) {
    case Permission::calendar:
        return QStringLiteral("calendar");
    case Permission::microphone:
        return QStringLiteral("microphone");
    case Permission::camera:
        return QStringLiteral("camera");
    case Permission::screen:
        return QStringLiteral("screen");
    case Permission::accessibility:
        return QStringLiteral("accessibility");
    case Permission::media:
        return QStringLiteral("media");
    case Permission::location:
        return QStringLiteral("location");
    case Permission::claude:
        return QStringLiteral("claude");
    }
    // Only a value outside the enum gets here. The switch has no default, so a compiler that warns
    // about unhandled cases can point out a new enumerator.
    return {};
}

const PermissionInfo& permissionInfo(Permission p) {
    static const QMap<Permission, PermissionInfo> table{
        {Permission::calendar,
         {QStringLiteral("Calendar"),
          QStringLiteral("Calendar"),
          QStringLiteral("Today's meetings beside your tasks"),
          QStringLiteral("calendar"),
          {QStringLiteral("Today")}}},
        {Permission::microphone,
         {QStringLiteral("Microphone"),
          QStringLiteral("Microphone"),
          QStringLiteral("Your voice in recordings and meeting notes"),
          QStringLiteral("mic.fill"),
          {QStringLiteral("Record"), QStringLiteral("Meetings")}}},
        {Permission::camera,
         {QStringLiteral("Camera"),
          QStringLiteral("Camera"),
          QStringLiteral("Your face bubble in screen recordings"),
          QStringLiteral("video.fill"),
          {QStringLiteral("Record"), QStringLiteral("Anti-theft")}}},
        {Permission::screen,
         {QStringLiteral("Screen & system audio"),
          QStringLiteral("Screen & audio"),
          QStringLiteral("Screen recording and the other side of calls"),
          QStringLiteral("rectangle.dashed.badge.record"),
          {QStringLiteral("Record"), QStringLiteral("Meetings")}}},
        {Permission::accessibility,
         {QStringLiteral("Accessibility"),
          QStringLiteral("Accessibility"),
          QStringLiteral("Paste clippings, fill passwords and use brightness keys on monitors"),
          QStringLiteral("key.fill"),
          {QStringLiteral("Power tool"), QStringLiteral("Passwords"), QStringLiteral("Brightness keys")}}},
        {Permission::media,
         {QStringLiteral("Music & Spotify"),
          QStringLiteral("Music & Spotify"),
          QStringLiteral("Play, pause and skip from the notch"),
          QStringLiteral("music.note"),
          {QStringLiteral("Now playing")}}},
        {Permission::location,
         {QStringLiteral("Location"),
          QStringLiteral("Location"),
          QStringLiteral("Find this computer if it's lost, for Telegram anti-theft"),
          QStringLiteral("location.fill"),
          {QStringLiteral("Anti-theft")}}},
        {Permission::claude,
         {QStringLiteral("Claude Code usage"),
          QStringLiteral("Claude Code"),
          QStringLiteral("Plan limits in AI usage, read from your keyring"),
          QStringLiteral("sparkles"),
          {QStringLiteral("AI usage")}}},
    };
    // The find is not checked: it relies on the table having a row for each enumerator, so a new
    // Permission needs its row above before anything asks for it.
    return *table.find(p);
}

const QString& PermissionCenter::mediaLaterText() {
    static const QString text = QStringLiteral("Asks when you first control Music or Spotify");
    return text;
}

// Owns the probes but only refers to the calendars and defaults, which must outlive it. No probe
// runs here; the two connections merely keep the table current once somebody has looked at it.
PermissionCenter::PermissionCenter(std::unique_ptr<PermissionProbes> probes, Calendars& calendars,
                                   UserDefaults& defaults, QObject* parent)
    : QObject(parent), probes_(std::move(probes)), calendars_(calendars), defaults_(defaults) {
    // The calendar store answers a probe later; its answer is a change.
    connect(&calendars_, &Calendars::probed, this, [this] {
        // Before the first look there is no table to update, and refreshing would run the probes
        // early; the first look picks up the calendar's state anyway.
        if (read_)
            refresh();
    });
    // What changed in the desktop's settings meanwhile shows when the user
    // comes back.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && read_)
                refresh();
        });
}

PermissionCenter::~PermissionCenter() = default;

bool PermissionCenter::askedScreenRecording() const {
    return defaults_.boolValue(QLatin1String(askedScreenRecordingKey));
}

bool PermissionCenter::screenRecordingGranted() const {
    return probes_->screenCapture();
}

void PermissionCenter::refresh(std::optional<bool> claudeLinked) {
    // Set before statusChanged() goes out: a slot that calls status() would otherwise find it
    // false and start another refresh, without end.
    read_ = true;
    // Without a value the link state from the last call stands, so the refreshes on activation do
    // not forget it.
    if (claudeLinked)
        claudeLinked_ = *claudeLinked;
    // Filled aside and moved into status_ in one step, so the old table stays whole while the
    // probes run.
    QMap<Permission, PermissionStatus> table;

    switch (calendars_.access()) {
    case Calendars::Access::unknown:
        table[Permission::calendar] = PermissionStatus::notAsked();
        break;
    case Calendars::Access::granted:
        table[Permission::calendar] = PermissionStatus::granted();
        break;
    case Calendars::Access::denied:
        table[Permission::calendar] = PermissionStatus::denied(calendarHint);
        break;
    }

    table[Permission::microphone] =
        deviceStatus(probes_->microphone(), microphoneHint, PermissionStatus::denied(noSoundServerHint));
    // No camera: nothing to allow.
    table[Permission::camera] = deviceStatus(probes_->camera(), cameraHint, PermissionStatus::unavailable());

    // The probe wins over the flag. When capture is refused, the flag alone tells a user who was
    // never asked (notAsked) from one who was (denied, without a hint).
    if (screenRecordingGranted())
        table[Permission::screen] = PermissionStatus::granted();
    else if (askedScreenRecording())
        table[Permission::screen] = PermissionStatus::denied();
    else
        table[Permission::screen] = PermissionStatus::notAsked();

    table[Permission::accessibility] =
        probes_->keyPosting() ? PermissionStatus::granted() : PermissionStatus::denied(keyPostingHint);
    table[Permission::media] =
        probes_->sessionBus() ? PermissionStatus::granted() : PermissionStatus::denied(sessionBusHint);
    table[Permission::location] =
        probes_->locationService() ? PermissionStatus::granted() : PermissionStatus::denied(locationHint);

    // A missing tool outranks the link: claudeLinked_ may be true and the entry still reads
    // unavailable.
    if (probes_->claudeInstalled())
        table[Permission::claude] =
            claudeLinked_ ? PermissionStatus::granted() : PermissionStatus::notAsked();
    else
        table[Permission::claude] = PermissionStatus::unavailable();

    status_ = std::move(table);
    // Sent on every refresh, even when no entry differs from before, and also from inside a first
    // status() or statusOf() call.
    Q_EMIT statusChanged();
}

// Works in two steps: the first switch settles the statuses that leave nothing to ask, the second
// asks or reads again according to the permission. Only a denial with a hint returns a sentence.
std::optional<QString> PermissionCenter::request(Permission p, const std::function<void()>& linkClaude) {
    const PermissionStatus current = statusOf(p);
    switch (current.kind) {
    case Kind::granted:
    case Kind::unavailable:
        return std::nullopt;
    case Kind::denied:
        // Only the calendar has a place of its own in the desktop's settings.
        if (p == Permission::calendar) {
            calendars_.openSettings();
            return std::nullopt;
        }
        // A screen denial carries no hint, so it ends here with nothing to show.
        if (current.text.isEmpty())
            return std::nullopt;
        return current.text;
    case Kind::notAsked:
    case Kind::later:
        break;
    }
    switch (p) {
    case Permission::calendar:
        // The answer arrives as probed(), which refreshes.
        calendars_.probe();
        return std::nullopt;
    case Permission::screen:
        // The flag goes in before refresh(), which reads it: with capture still refused the entry
        // moves from notAsked to denied, and with capture allowed it becomes granted.
        defaults_.setBool(QLatin1String(askedScreenRecordingKey), true);
        refresh();
        return std::nullopt;
    case Permission::accessibility:
        defaults_.setBool(QLatin1String(askedAccessibilityKey), true);
        refresh();
        return std::nullopt;
    case Permission::claude:
        // The callback may be empty. It runs before refresh(true), so the connection is written
        // before the table reports it as granted.
        if (linkClaude)
            linkClaude();
        refresh(true);
        return std::nullopt;
    case Permission::microphone:
    case Permission::camera:
    case Permission::media:
    case Permission::location:
        // No dialog asks for these here: read the machine again.
        refresh();
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- relaunch

namespace {
struct PendingRelaunch {
    QString program;
    QStringList arguments;
};
// A static inside a function lives from its first use to program exit, so the record survives the
// event loop and the application object.
std::optional<PendingRelaunch>& pendingRelaunch() {
    static std::optional<PendingRelaunch> pending;
    return pending;
}
} // namespace

namespace relaunch {

// Records before quitting, so requested() is already true for code that runs during the quit. The
// argument list starts with the program's name, which mid(1) drops: {"tallyo", "--x"} is kept as
// {"--x"}. A second call overwrites the record.
void request() {
    // The executable itself, not a path or a setting put into a command line.
    pendingRelaunch() =
        PendingRelaunch{QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1)};
    QCoreApplication::quit();
}

bool requested() {
    return pendingRelaunch().has_value();
}

std::optional<std::pair<QString, QStringList>> pending() {
    if (!pendingRelaunch())
        return std::nullopt;
    return std::make_pair(pendingRelaunch()->program, pendingRelaunch()->arguments);
}

void cancel() {
    pendingRelaunch().reset();
}

bool runPending() {
    // Taken out and cleared in one step, so a second call returns false and a failed start is not
    // tried again.
    const std::optional<PendingRelaunch> pending = std::exchange(pendingRelaunch(), std::nullopt);
    if (!pending || pending->program.isEmpty())
        return false;
    return QProcess::startDetached(pending->program, pending->arguments);
}

} // namespace relaunch

/*
 * Exports the store as JSON or as a CSV of time entries, replaces its contents from a file or
 * clears them, and sets the login item. File choices and the confirmation come back through
 * callbacks, where a cancelled dialog changes nothing and says nothing. Other outcomes are mostly
 * reported with emitEvent. An import is read and decoded in full before the store is touched, so a
 * file that fails leaves the present data as it was.
 */
#include "model/Store.h"

#include "model/FeatureFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/NamedFile.h"
#include "platform/LoginItem.h"

#include <QFile>

#include <charconv>

namespace {

// A data file of years of tasks is a few megabytes; a larger file is no export of ours.
constexpr qint64 maxImportBytes = qint64(256) << 20;

// Doubles inner quotes as CSV requires, so a comma, quote or line break in a title stays within
// its field: a "b" becomes "a ""b""".
QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// One decimal as printf's "%.1f" rounds the exact value (15 s, 0.25 min,
// gives 0.2), always with a point whatever the locale.
QString minutesText(double minutes) {
    // Wide enough for a span of 64-bit milliseconds in minutes, at most 15 digits before the
    // point. to_chars writes no terminating zero, so the length comes from result.ptr.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, minutes, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace

// The day is taken from the store's calendar, not straight from the clock's time, which may be in
// another zone.
QString Store::fileDate() const {
    return cal_.date(clock_.now()).toString(Qt::ISODate);
}

void Store::exportJSON() {
    saveNow();
    dialogs_.saveFile(QStringLiteral("jorv-") + fileDate() + QStringLiteral(".json"),
                      {QStringLiteral("JSON"), QStringLiteral("json")}, this,
                      [this](std::optional<QString> path) {
                          if (!path)
                              return;
                          bool written = false;
                          try {
                              // The snapshot is taken once the path is known, so changes made
                              // while the dialog was open are exported too. An exception from
                              // encoding or writing leaves written false and ends in the same
                              // message as a failed write.
                              written = FeatureFile::writeAtomically(*path, datafile::encode(snapshot()));
                          } catch (const std::exception&) {
                          }
                          emitEvent(written ? QStringLiteral("Exported") : QStringLiteral("Couldn't export"));
                      });
}

// Gives one row per time entry, so a task never tracked does not appear. Rows are joined by line
// feeds, with none after the last.
QString Store::timeCSV() const {
    QStringList lines{QStringLiteral("task,category,start,end,minutes")};
    for (const JorvTask& t : tasks_) {
        const auto cat = category(t.categoryID);
        // Built once per task because its entries share it. A task without a known category gets
        // an empty quoted field, which keeps the columns aligned.
        const QString prefix = quoted(t.title) + QLatin1Char(',') + quoted(cat ? cat->name : QString());
        for (const TimeEntry& e : t.entries) {
            // An entry still open is counted up to now in the row, while the entry itself stays
            // open.
            const QDateTime end = e.end.value_or(clock_.now());
            const double minutes = e.start.msecsTo(end) / 60000.0;
            lines.append(prefix + QLatin1Char(',') + json::dateText(e.start) + QLatin1Char(',') +
                         json::dateText(end) + QLatin1Char(',') + minutesText(minutes));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void Store::exportCSV() {
    dialogs_.saveFile(
        QStringLiteral("jorv-time-") + fileDate() + QStringLiteral(".csv"),
        {QStringLiteral("CSV"), QStringLiteral("csv")}, this, [this](std::optional<QString> path) {
            if (!path)
                return;
            bool written = false;
            try {
                written = FeatureFile::writeAtomically(*path, timeCSV().toUtf8());
            } catch (const std::exception&) {
            }
            emitEvent(written ? QStringLiteral("Exported CSV") : QStringLiteral("Couldn't export CSV"));
        });
}

void Store::importJSON() {
    dialogs_.openFile({QStringLiteral("JSON"), QStringLiteral("json")}, this,
                      [this](std::optional<QString> path) {
                          if (path)
                              importFrom(*path);
                      });
}

// Replaces tasks, categories and settings; nothing is merged with what the store held.
void Store::importFrom(const QString& path) {
    AppData data;
    try {
        // Only a regular file, never larger than a data file may be.
        const std::optional<QByteArray> bytes = namedFile::read(path, maxImportBytes);
        // Thrown so that an unreadable file takes the same way out as one that does not decode.
        if (!bytes)
            throw DecodeError(QStringLiteral("cannot read"));
        data = datafile::decode(*bytes, clock_.now());
    } catch (const std::exception&) {
        emitEvent(QStringLiteral("Couldn't read that file"));
        return;
    }
    // Taken before the tasks are moved out of data, after which its size could no longer be relied
    // on.
    const qsizetype count = data.tasks.size();
    Operation op(*this);
    // Ends the phase before the tasks are replaced, since a focus may name a task that the new
    // list lacks.
    setPomodoro(Pomodoro::idle());
    setTasks(std::move(data.tasks));
    setCategories(std::move(data.categories));
    // Set whatever the file says, so the imported settings always count as onboarded.
    data.settings.onboarded = true;
    setSettings(std::move(data.settings));
    // Open entries end where the imported document was last known alive.
    repairOpenEntries(data.lastSeen);
    emitEvent(QStringLiteral("Imported %1 tasks").arg(count));
}

void Store::clearAll() {
    dialogs_.confirm(
        {
            QStringLiteral("Clear all tallyo data?"),
            QStringLiteral("Every task and tracked minute will be deleted. Export first if you want a copy."),
            QStringLiteral("Clear Everything"),
            QStringLiteral("Cancel"),
            true,
        },
        this, [this](bool confirmed) {
            // Nothing is deleted unless the answer is yes.
            if (confirmed)
                clearEverything();
        });
}

// Tasks go together with their time entries, and the categories return to the starter set. The
// settings are not reset here.
void Store::clearEverything() {
    Operation op(*this);
    setPomodoro(Pomodoro::idle());
    setTasks({});
    setCategories(TaskCategory::defaults());
    emitEvent(QStringLiteral("All clear"));
}

void Store::setLaunchAtLogin(bool on) {
    const bool accepted = on ? loginItem_.registerItem() : loginItem_.unregisterItem();
    if (!accepted)
        emitEvent(QStringLiteral("Couldn't update login item"));
    // The setting records what the system reports after the request, not what was asked for. If
    // turning it on is refused and the status is not enabled, false is stored.
    const bool enabled = loginItem_.status() == LoginItem::Status::enabled;
    updateSettings([&](Preferences& s) { s.launchAtLogin = enabled; });
}

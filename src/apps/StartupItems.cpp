/*
 * Lists what starts with the session or the system, autostart entries and systemd units, matches
 * each to an installed app, and switches items on or off. Reading and writing files happens on the
 * worker pool; results return through a queued call on the application object, which checks that
 * the model still exists before changing its state. loadStartup replaces the whole list, and
 * setStartup changes one item at once and puts it back if applyStartup fails. Both parts agree on
 * one rule: an entry in the user's autostart folder hides the system's entry of the same name.
 */
#include "apps/AppsModel.h"
#include "model/FeatureFile.h"

#include "platform/ServiceUnits.h"
#include "platform/DesktopFile.h"
#include "platform/NamedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace apps {

// The first part is dropped: "org.acme.sync.agent" becomes "Acme sync agent", while "acme.sync" is
// returned untouched. Empty parts don't count, so "acme..sync" also has two.
QString displayName(const QString& label) {
    const QStringList parts = label.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return label;
    QString second = parts[1];
    if (!second.isEmpty())
        second[0] = second[0].toUpper();
    QStringList words{second};
    words.append(parts.mid(2));
    return words.join(u' ');
}

// The passes run from the strongest evidence to the weakest, each over the whole list before the
// next begins. In the first two the earliest match in list order wins; the last accepts only a
// single candidate.
std::optional<InstalledApp> owner(const QString& label, const std::optional<QString>& program,
                                  const QList<InstalledApp>& apps) {
    if (program && !program->isEmpty()) {
        for (const InstalledApp& app : apps) {
            if (!app.executable.isEmpty() && app.executable == *program)
                return app;
            // A Flatpak's path is a folder, so anything inside it counts. The added slash keeps
            // /x/app from claiming a program in /x/app2.
            if (app.origin == InstalledApp::Origin::flatpak && program->startsWith(app.path + u'/'))
                return app;
        }
    }
    for (const InstalledApp& app : apps) {
        // The dot makes the id end at a whole part: "org.acme.Edit" owns "org.acme.Edit.Helper"
        // but not "org.acme.Editor".
        if (!app.bundleID.isEmpty() && (label == app.bundleID || label.startsWith(app.bundleID + u'.')))
            return app;
    }
    const QStringList parts = label.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        // Compared in lower case on both sides. "com.acme.updater" gives "com.acme.", which finds
        // com.Acme.Editor if it stands alone; with com.acme.Player installed too the count is 2
        // and neither is chosen.
        const QString prefix = (parts[0] + u'.' + parts[1]).toLower() + u'.';
        std::optional<InstalledApp> only;
        int count = 0;
        for (const InstalledApp& app : apps) {
            if (app.bundleID.toLower().startsWith(prefix)) {
                ++count;
                // Holds the latest match, so it means something only when the count ends at 1.
                only = app;
            }
        }
        if (count == 1)
            return only;
    }
    return std::nullopt;
}

// Works on lines so that comments, order and other groups survive. An existing key is replaced
// where it stands; otherwise groupEnd becomes the index at which the new line goes in.
QByteArray withEntryKey(const QByteArray& entry, const QString& key, const QString& value) {
    QStringList lines = QString::fromUtf8(entry).split(u'\n');
    bool inEntry = false;
    qsizetype groupEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            // The next header ends the group. Inserting at its index pushes it down, so the key
            // lands in the group above and not in, say, an action's group.
            if (inEntry) {
                groupEnd = i;
                break;
            }
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The whole text before "=" must equal the key, so "Name[de]" isn't taken for "Name" and a
        // commented "#Hidden" isn't taken for "Hidden".
        if (inEntry && line.section(u'=', 0, 0).trimmed() == key && line.contains(u'=')) {
            lines[i] = key + u'=' + value;
            return lines.join(u'\n').toUtf8();
        }
    }
    // No such group anywhere: the header goes on top and the key right under it, at index 1.
    if (!inEntry && groupEnd < 0) {
        lines.prepend(QStringLiteral("[Desktop Entry]"));
        groupEnd = 1;
    }
    if (groupEnd < 0) {
        // The group runs to the end: add the key after its last line.
        groupEnd = lines.size();
        // A file ending in a newline splits into a last empty line. Stepping back over it puts the
        // key after the last real line and keeps that newline at the end.
        while (groupEnd > 0 && lines[groupEnd - 1].trimmed().isEmpty())
            --groupEnd;
    }
    lines.insert(groupEnd, key + u'=' + value);
    return lines.join(u'\n').toUtf8();
}

} // namespace apps

namespace {

// An entry or a unit is some lines, its names in a hundred languages a few
// tens of kilobytes. Past this, or a FIFO or a device, it is skipped like a
// damaged one: the list never waits on it nor holds all of it.
constexpr qint64 maxEntryBytes = qint64(1) << 20;

// Drops the last suffix only: "org.acme.Edit.desktop" gives "org.acme.Edit", which can be compared
// with app ids. A name whose only dot is the first character stays whole.
QString unitBase(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The program a unit starts: the first word of its ExecStart.
std::optional<QString> unitProgram(const QString& path) {
    const std::optional<QByteArray> bytes = namedFile::read(path, maxEntryBytes);
    if (!bytes)
        return std::nullopt;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The "=" is part of the test, so ExecStartPre= and ExecStartPost= don't match. A unit
        // without the line, as timers normally are, yields nothing and is matched to an app by
        // name alone.
        if (!line.startsWith(QLatin1String("ExecStart=")))
            continue;
        QString command = line.mid(10).trimmed();
        // Prefixes that change how systemd runs the command.
        while (!command.isEmpty() && QStringLiteral("@-:+!").contains(command[0]))
            command.remove(0, 1);
        // "-/usr/bin/foo --quiet" has lost its "-" by now and gives "/usr/bin/foo". A bare
        // "ExecStart=" gives an empty word, and the search goes on to the next line.
        const QString program = command.section(u' ', 0, 0);
        if (!program.isEmpty())
            return program;
    }
    return std::nullopt;
}

// The user's autostart folder may not exist before the first switch, so it is made first; success
// is judged by the write.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return FeatureFile::writeAtomically(path, bytes);
}

} // namespace

// Called on a worker thread, so it takes the apps as an argument instead of reading the model's
// own list.
AppsModel::StartupList AppsModel::listStartup(const QList<InstalledApp>& apps) const {
    StartupList list;
    // Autostart entries: the user's copy of a name wins over the system's.
    QStringList names;
    // The hash finds the file for a name, and the list beside it keeps the order, which a hash
    // doesn't.
    QHash<QString, QString> files;
    const QDir home(services_.autostartHome);
    const QFileInfo homeInfo(services_.autostartHome);
    // Only a folder that exists but can't be read is an error; a missing one simply means the user
    // has no entries.
    if (!services_.autostartHome.isEmpty() && homeInfo.isDir() && !homeInfo.isReadable())
        list.error = QStringLiteral("Couldn't read login items");
    // An empty path must not reach entryList, since QDir would take it for the current folder.
    const QStringList userEntries =
        services_.autostartHome.isEmpty()
            ? QStringList()
            : home.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& name : userEntries) {
        names.append(name);
        files.insert(name, home.filePath(name));
    }
    for (const QString& folder : services_.autostartSystem) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            // The first file found for a name is kept, so the user's folder beats the system's and
            // an earlier system folder beats a later one. A user's copy that hides the entry still
            // holds the name and is listed as off.
            if (files.contains(name))
                continue;
            names.append(name);
            files.insert(name, dir.filePath(name));
        }
    }
    for (const QString& name : names) {
        const QString path = files.value(name);
        const std::optional<QByteArray> bytes = namedFile::read(path, maxEntryBytes);
        if (!bytes)
            continue;
        const std::optional<desktopFile::Entry> entry = desktopFile::read(*bytes, QLocale());
        // An entry for other desktops is not started on this one.
        if (!entry || !desktopFile::shownOn(entry->onlyShowIn, entry->notShowIn, services_.desktops))
            continue;
        StartupItem item;
        item.kind = StartupItem::Kind::loginItem;
        item.label = name;
        item.path = path;
        // Either key can switch an entry off, which is why applyStartup has to deal with both when
        // switching on.
        item.enabled = !entry->hidden && entry->autostartEnabled;
        if (!entry->exec.isEmpty())
            item.program = entry->exec.first();
        const auto app = apps::owner(unitBase(name), item.program, apps);
        if (app)
            item.appPath = app->path;
        item.name = !entry->name.isEmpty() ? entry->name : app ? app->name : unitBase(name);
        list.items.append(item);
    }

    const auto addUnits = [&](ServiceUnits* units, bool system) {
        if (!units)
            return;
        const auto listed = units->list();
        if (!listed)
            return;
        for (const UnitFile& unit : *listed) {
            // User units are listed when disabled too, so they can be switched back on. System
            // units can't be switched here and appear only when enabled. Other states, such as
            // static or masked, are left out.
            if (system ? unit.state != QLatin1String("enabled")
                       : unit.state != QLatin1String("enabled") && unit.state != QLatin1String("disabled"))
                continue;
            if (!unit.name.endsWith(QLatin1String(".service")) &&
                !unit.name.endsWith(QLatin1String(".timer")))
                continue;
            StartupItem item;
            // Where the unit file lies tells the user's own units from those installed for
            // everyone.
            item.kind = system ? StartupItem::Kind::daemon
                        : unit.path.startsWith(services_.sources.home + u'/')
                            ? StartupItem::Kind::agent
                            : StartupItem::Kind::globalAgent;
            // Keeps the full name with its suffix, because applyStartup passes it to enable and
            // disable.
            item.label = unit.name;
            item.path = unit.path;
            item.program = unitProgram(unit.path);
            const auto app = apps::owner(unitBase(unit.name), item.program, apps);
            // Here the app's name comes first, unlike for entries, as no readable name is read
            // from the unit. Without an owner "org.acme.sync.service" shows as "Acme sync".
            item.name = app ? app->name : apps::displayName(unitBase(unit.name));
            if (app)
                item.appPath = app->path;
            item.enabled = unit.state == QLatin1String("enabled");
            list.items.append(item);
        }
    };
    addUnits(services_.userUnits, false);
    addUnits(services_.systemUnits, true);
    return list;
}

void AppsModel::loadStartup() {
    // One load at a time; a call during a running load is dropped, not queued.
    if (loadingStartup_)
        return;
    loadIfNeeded();
    loadingStartup_ = true;
    Q_EMIT startupChanged();
    // The worker gets copies, so it doesn't read apps_ while the model may be changing it.
    const QList<InstalledApp> apps = apps_;
    const AppSources sources = services_.sources;
    QPointer<AppsModel> self(this);
    workers_.start([self, this, apps, sources] {
        // With no apps known yet the worker scans for itself, since without them no item could be
        // matched to its owner.
        const QList<InstalledApp> known = apps.isEmpty() ? apps::scanApplications(sources) : apps;
        StartupList list = listStartup(known);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, list = std::move(list)] {
                if (!self)
                    return;
                self->startup_ = list.items;
                self->startupError_ = list.error;
                // Cleared before the signal, so listeners see the finished list and may start
                // another load.
                self->loadingStartup_ = false;
                Q_EMIT self->startupChanged();
            },
            Qt::QueuedConnection);
    });
}

// Runs on a worker and changes only files or units, not the model; false tells setStartup to put
// the switch back.
bool AppsModel::applyStartup(const StartupItem& item, bool enabled) const {
    switch (item.kind) {
    case StartupItem::Kind::daemon:
        return false;
    case StartupItem::Kind::agent:
    case StartupItem::Kind::globalAgent:
        if (!services_.userUnits)
            return false;
        return enabled ? services_.userUnits->enable(item.label) : services_.userUnits->disable(item.label);
    case StartupItem::Kind::loginItem: {
        // The user's copy of the entry says whether it starts, as the
        // desktop-entry rules have it; the system's file is never touched.
        const QString userCopy = QDir(services_.autostartHome).filePath(item.label);
        // An existing user's copy is the starting point, so its other changes survive. Otherwise
        // the listed file's content is carried over into a new copy.
        const std::optional<QByteArray> source =
            namedFile::read(QFile::exists(userCopy) ? userCopy : item.path, maxEntryBytes);
        if (!source)
            return false;
        QByteArray bytes = apps::withEntryKey(*source, QStringLiteral("Hidden"),
                                              enabled ? QStringLiteral("false") : QStringLiteral("true"));
        // Hidden=false alone would leave the entry off if this key says false. It is set only
        // where present, and switching off needs no such step because Hidden=true is enough.
        if (enabled && desktopFile::entryKeys(bytes).contains(QStringLiteral("X-GNOME-Autostart-enabled")))
            bytes = apps::withEntryKey(bytes, QStringLiteral("X-GNOME-Autostart-enabled"),
                                       QStringLiteral("true"));
        return writeFile(userCopy, bytes);
    }
    }
    return false;
}

void AppsModel::setStartup(const StartupItem& item, bool enabled) {
    // One switch at a time per item: a second flip while the first is being
    // applied would race it for the same file.
    if (switching_.contains(item.path))
        return;
    // Looks the item up by kind and path each time, because a load may replace the list while the
    // change is being applied and a remembered position could then point at another item.
    const auto index = [this](const StartupItem& wanted) -> qsizetype {
        for (qsizetype i = 0; i < startup_.size(); ++i)
            if (startup_[i].kind == wanted.kind && startup_[i].path == wanted.path)
                return i;
        return -1;
    };
    const qsizetype at = index(item);
    if (at < 0)
        return;
    // The switch moves at once, before the outcome is known; the result handler below corrects it
    // on failure.
    startup_[at].enabled = enabled;
    switching_.insert(item.path);
    Q_EMIT startupChanged();
    const StartupItem current = startup_[at];
    QPointer<AppsModel> self(this);
    workers_.start([self, this, current, enabled, index] {
        const bool ok = applyStartup(current, enabled);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, current, enabled, ok, index] {
                if (!self)
                    return;
                // Released after success and failure alike, otherwise the item would refuse every
                // later switch.
                self->switching_.remove(current.path);
                const qsizetype i = index(current);
                // An item that has left the list in the meantime needs neither the step back nor
                // the message.
                if (i >= 0 && !ok) {
                    self->startup_[i].enabled = !enabled;
                    self->message(QStringLiteral("Couldn't change ") + current.name);
                }
                Q_EMIT self->startupChanged();
            },
            Qt::QueuedConnection);
    });
}

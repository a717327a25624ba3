#pragma once

#include "model/FeatureFile.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class Clock;
class DesktopEntries;
class Workspace;

// Screen time per application and local day: each activity tick adds the
// time since the previous one to the application in front, unless the user
// is idle. Kept in "usage.json" in the data folder with the applications'
// names. Applications are named by their desktop entry's id (the window
// class where they have none). Main thread only.
class UsageTracker : public QObject {
    Q_OBJECT
public:
    // Day key -> application id -> seconds.
    using Days = QMap<QString, QMap<QString, double>>;
    struct AppSeconds {
        QString id;
        double seconds = 0;
        bool operator==(const AppSeconds&) const = default;
    };

    static constexpr double maxStep = 15;    // seconds one tick adds at most
    static constexpr double idleLimit = 120; // seconds without input that stop counting
    // The 6th call saves only when it has something to write: time added
    // since the last save, or a new day (which drops one from the file).
    static constexpr int ticksPerSave = 6;
    static constexpr int keptDays = 60;

    UsageTracker(const QString& folder, const Clock& clock, Workspace& workspace, DesktopEntries& entries,
                 QObject* parent = nullptr);

    const Days& days() const { return days_; }
    const QMap<QString, QString>& names() const { return names_; }
    QString path() const { return file_.path(); }
    QDateTime last() const { return last_; }
    qint64 ticks() const { return ticks_; }

    // The activity clock's step, with the seconds since the last input.
    void tick(double idle);
    // Writes the file with the days from 60 days ago on.
    void save();

    // The applications of the day of `date`, most used first.
    QList<AppSeconds> apps(const QDateTime& date) const;
    double total(const QDateTime& date) const;
    // The remembered name, else the installed application's, else the id.
    QString name(const QString& id) const;
    // The application's icon, else the theme's generic application icon.
    QIcon icon(const QString& id);

    // "yyyy-MM-dd" of the local date, in Western digits whatever the user's
    // locale and calendar, so keys sort as dates.
    static QString dayKey(const QDateTime& moment);
    // Applications never counted: the login window, the screen saver and this
    // program (by its identifiers; on Linux also by its process).
    static bool isSkipped(const QString& id);

    // Told a short sentence once when the file could not be read.
    void setNotices(Notices& notices) { notices_ = &notices; }
    static QString unreadableMessage(const QString& keptAt);
    static QString keptMessage();

Q_SIGNALS:
    void daysChanged();

private:
    Notices* notices_ = &Notices::none();
    void load();

    const Clock& clock_;
    Workspace& workspace_;
    DesktopEntries& entries_;
    FeatureFile file_;
    Days days_;
    QMap<QString, QString> names_;
    QHash<QString, QIcon> icons_;
    QDateTime last_;
    qint64 ticks_ = 0;
    bool keptFileTold_ = false;
    bool unsaved_ = false;
    QString savedDay_;
};

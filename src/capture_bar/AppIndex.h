#pragma once

#include "platform/DesktopEntries.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The installed applications the bar offers by name. Rescanned off the main
// thread each time the bar opens; matching is a pass over the last scan.
class AppIndex : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString name;
        QString path; // the desktop entry's file
        DesktopEntry desktop;
        // Name and path are the identity.
        bool operator==(const Entry& other) const { return name == other.name && path == other.path; }
    };

    // `read` lists the desktop's applications; it runs on a worker thread.
    explicit AppIndex(std::function<QList<DesktopEntry>()> read, QObject* parent = nullptr);
    ~AppIndex() override;

    const QList<Entry>& apps() const { return apps_; }
    bool scanning() const { return scanning_; }

    // Starts a scan unless one runs; returns at once.
    void refresh();
    // Turns listed entries into the index: the first of a name (letter case
    // ignored) wins, and this program leaves itself out.
    static QList<Entry> scan(const QList<DesktopEntry>& entries);
    // At most `limit` entries, best first: the name starts with the query,
    // then a word of it (split at spaces and hyphens), then it holds it
    // anywhere; ties go to the shorter name, then the scan order.
    QList<Entry> match(const QString& query, int limit) const;

    // Sets the list directly (tests, benchmarks).
    void setApps(QList<Entry> apps);

Q_SIGNALS:
    void appsChanged();

private:
    std::function<QList<DesktopEntry>()> read_;
    QList<Entry> apps_;
    QList<QString> folded_; // lowered names, parallel to apps_
    bool scanning_ = false;
};

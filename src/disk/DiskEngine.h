#pragma once

#include "disk/DiskTypes.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The scan engine: the classification of folders and the parallel walk that
// turns the home folder and the applications folder into a DiskReport.
namespace DiskEngine {

// The user's folders the rules name, from the XDG base directories (each
// defaulting under the home folder as the base-directory rules say).
struct Places {
    QString home;
    QString data;   // $XDG_DATA_HOME, ~/.local/share
    QString config; // $XDG_CONFIG_HOME, ~/.config
    QString cache;  // $XDG_CACHE_HOME, ~/.cache
    QString state;  // $XDG_STATE_HOME, ~/.local/state
    QString downloads;
    // Only absolute values of the variables count, as the base-directory rules say.
    static Places forHome(const QString& home, const QHash<QString, QString>& environment);
    static Places current(const QString& home);
};

struct Frame {
    QString path;
    int depth = 0;
    qint64 size = 0;
    qint64 count = 0;
    qint64 maxChild = 0;
    std::optional<DiskKind> kind;
    bool system = false;
    bool package = false;
    bool library = false;
    bool downloads = false;
    std::optional<CleanGroupID> group;
    bool claimed = false;
    bool skipped = false;
    // Below a root other than the home folder: counted, but nothing there is
    // offered, since the clean-up moves only what lies in the home folder.
    bool foreign = false;
};

struct Rules {
    Rules(const Places& places, bool fullAccess, qint64 nowSeconds);

    Places places;
    QSet<QString> libraries; // the data, config, cache and state folders
    QString downloads;
    QSet<QString> skip;
    QSet<QString> devRoots;
    QSet<QString> cacheRoots;
    QSet<QString> appRoots;
    QHash<QString, CleanGroupID> groupParents;
    QHash<QString, CleanGroupID> groupFolders;
    qint64 yearAgo = 0;
    qint64 quarterAgo = 0;

    // Classifies one folder before it is entered; `parent` is none for a scan root.
    Frame frame(const QString& path, int depth, const Frame* parent) const;
};

const QSet<QString>& packageExtensions();
const QSet<QString>& packageNames();
const QSet<QString>& artifactFolders();
const QList<std::pair<QString, QStringList>>& markerArtifacts();
const QSet<QString>& mediaExtensions();
const QSet<QString>& diskImageExtensions();

// A bounded list of the biggest items.
struct Top {
    explicit Top(int limit = 40) : limit(limit) {}
    int limit;
    QList<DiskItem> items;
    qint64 floor = 0;
    void offer(const DiskItem& item);
    QList<DiskItem> sorted() const;
};

// One walker's partial result.
struct Partial {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 unreadable = 0;
    qint64 measured = 0;
    QMap<DiskKind, qint64> byKind;
    QList<DupCandidate> candidates;
    QHash<CleanGroupID, QList<DiskItem>> items;
    Top biggest{40};
    QList<std::pair<QString, qint64>> folders_;
};

// Folders whose largest-folder candidates, group items and biggest lists
// merge into one report (the first partial's order first).
DiskReport merge(const QList<const Partial*>& partials);

// Of the folder candidates sorted largest first, the first 8 that neither
// contain nor lie inside one already taken.
QList<DiskItem> largestFolders(QList<std::pair<QString, qint64>> folders);

using Progress = std::function<void(qint64 files, qint64 bytes)>;

// The whole scan of `roots` (the home folder first): blocks its caller.
// After `cancel` was raised it returns what was gathered.
DiskReport runScan(const Rules& rules, const QStringList& roots, const CancelFlag& cancel,
                   const Progress& progress, int workers = 0);

} // namespace DiskEngine

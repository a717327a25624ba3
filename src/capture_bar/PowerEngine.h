#pragma once

#include "capture_bar/AppIndex.h"
#include "capture_bar/CaptureSources.h"
#include "capture_bar/FileQuery.h"
#include "capture_bar/FileSearch.h"
#include "capture_bar/PowerItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class Store;

// Turns the bar's text into its rows. Keeps nothing between calls: every list
// is built from the live state of the sources, so row 0 is what Return does.
class PowerEngine {
public:
    PowerEngine(Store& store, const CaptureSources& sources, AppIndex& apps, FileSearch& files,
                const Clock& clock);

    QList<PowerItem> items(const QString& text) const;

    // The file mode's query ("f …", "find …", or either alone), else none.
    std::optional<FileQuery> fileQuery(const QString& text) const;
    // "f ?": the file search's help instead of rows.
    bool wantsFileHelp(const QString& text) const;

    QList<PowerItem> clipItems(const QString& query) const;
    static PowerItem clipItem(int index, const ClipItem& clip, const QString& query);
    // "clip." and the clipping's id in capitals.
    static QString clipRowId(const QUuid& id);
    // The clipping a paste row stands for, while the history holds it.
    std::optional<ClipItem> clipFor(const PowerItem& item) const;
    QList<PowerItem> passwordItems(const QString& query) const;
    QList<CaptureSources::Login> passwordMatches(const QString& query) const;
    QList<PowerItem> commandItems(const QString& query, bool explicitly) const;
    bool commandMatches(const PowerItem& command, const QString& query) const;
    PowerItem reminderItem(const QString& text) const;
    QList<PowerItem> messageItems(const QString& text) const;
    static QString compactName(const QString& name);
    QList<PowerItem> answerItems(const QString& text) const;
    QList<PowerItem> fileItems(const FileQuery& query, int limit, bool quiet) const;
    PowerItem fileItem(const FileSearch::Hit& hit, const QString& home, const FileQuery& query) const;
    QList<PowerItem> fileSearchItems(const FileQuery& query, const QString& text) const;
    std::optional<PowerItem> taskItem(const QString& text) const;
    static PowerItem appItem(const AppIndex::Entry& entry);

    // The extra words that find each command, by command id.
    static const QHash<QString, QStringList>& commandWords();
    // Spaces and tabs off both ends; a newline stays.
    static QString trimBlanks(const QString& text);
    // "in 20 minutes", "2 hours ago".
    static QString relativeText(const QDateTime& date, const QDateTime& now);

    AppIndex& apps() const { return apps_; }
    FileSearch& files() const { return files_; }

private:
    void appendClipItems(QList<PowerItem>& rows, const QString& query) const;

    Store& store_;
    const CaptureSources& sources_;
    AppIndex& apps_;
    FileSearch& files_;
    const Clock& clock_;
};

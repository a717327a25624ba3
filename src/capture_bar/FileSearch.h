#pragma once

#include "capture_bar/FileQuery.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class Calendar;
class Clock;
class FileIndex;
struct FileIndexEntry;

// Answers the bar's file queries; observed for its hits and searching flag.
// Asks the desktop's file index; walks the folder itself when the index is
// not running, or finds nothing in a folder it may not cover.
class FileSearch : public QObject {
    Q_OBJECT
public:
    struct Hit {
        QString path; // identifies the hit
        QString name;
        std::optional<QDateTime> modified;
        std::optional<qint64> size;
        bool isFolder = false;
        bool byContent = false;
        bool operator==(const Hit&) const = default;
    };

    // The system's file index and clock.
    explicit FileSearch(QObject* parent = nullptr);
    FileSearch(FileIndex& index, const Clock& clock, QObject* parent = nullptr);
    ~FileSearch() override;

    // The hits to show now (at most `limit`); schedules a search when the
    // query differs from the last one asked for.
    virtual QList<Hit> search(const FileQuery& query, int limit);
    // Stops everything and clears the results (the bar hides).
    virtual void cancel();

    const QList<Hit>& hits() const { return hits_; }
    bool searching() const { return searching_; }
    // The query whose results `hits()` holds; none before the first.
    const std::optional<FileQuery>& current() const { return current_; }

    // Paths inside tool, cache and application-data folders, which a search
    // leaves out unless it is limited to such a folder.
    static bool isExcluded(const QString& path, const std::optional<QString>& scope);
    // Best name matches first; equal scores keep their order.
    static QList<Hit> rank(const QList<Hit>& hits, const FileQuery& query);
    // 0 (the name is the terms) ... 5 (no name match); `terms` lowercased.
    static int score(const Hit& hit, const QStringList& terms);

    static constexpr int debounceMs = 120;
    static constexpr int namesOnlyDebounceMs = 180;

Q_SIGNALS:
    void hitsChanged();
    void searchingChanged();

protected:
    void setHits(const QList<Hit>& hits);
    void setSearching(bool searching);
    void setCurrent(const std::optional<FileQuery>& query) { current_ = query; }

private:
    void start(const FileQuery& query);
    void stop();
    void answered(quint64 request, const QList<FileIndexEntry>& entries);
    void finish(const FileQuery& query, const QList<Hit>& hits);
    void startWalk(const FileQuery& query, const QString& scope);
    void walkDone(const FileQuery& query, quint64 walk, const QList<Hit>& hits);
    void cancelWalk();

    FileIndex* index_;
    const Clock& clock_;
    QList<Hit> hits_;
    bool searching_ = false;
    std::optional<FileQuery> current_;
    std::optional<FileQuery> wanted_;
    std::optional<FileQuery> running_;
    std::optional<quint64> request_;
    QTimer debounce_;
    quint64 walks_ = 0;
    std::shared_ptr<std::atomic_bool> walkCancelled_;
    QThreadPool walkPool_;
};

#pragma once

#include "capture_bar/FileQuery.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Answers the bar's file queries; observed for its hits and searching flag.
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

    explicit FileSearch(QObject* parent = nullptr);

    // The hits to show now (at most `limit`); schedules a search when the
    // query differs from the last one asked for.
    virtual QList<Hit> search(const FileQuery& query, int limit);
    // Stops everything and clears the results (the bar hides).
    virtual void cancel();

    const QList<Hit>& hits() const { return hits_; }
    bool searching() const { return searching_; }

Q_SIGNALS:
    void hitsChanged();
    void searchingChanged();

protected:
    void setHits(const QList<Hit>& hits);
    void setSearching(bool searching);

private:
    QList<Hit> hits_;
    bool searching_ = false;
};

#pragma once

#include "tool/Notices.h"
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class QMimeData;

// One parked file.
struct ShelfItem {
    QString path;
    bool owned = false; // the shelf made this file in its folder and deletes it with the item
    QUuid id{};
    QDateTime addedAt{};
    bool operator==(const ShelfItem&) const = default;

    // The size on disk; none when the file cannot be read.
    std::optional<qint64> fileSize() const;
    QString fileName() const;
};

// The index entry: "id", "url" (a file URL), "addedAt" (seconds since
// 2001-01-01 UTC) and "owned".
QJsonObject toJson(const ShelfItem& item);
// Strict: every key present with its type, a file URL and a valid id.
std::optional<ShelfItem> shelfItemFromJson(const QJsonValue& value);

// Seconds of the index's reference date.
double shelfTimestamp(const QDateTime& moment);
QDateTime shelfMoment(double seconds);

// What a drop brought.
struct IngestResult {
    bool matched = false; // it held a kind the shelf takes
    int parked = 0;       // items now on the shelf because of it
};

// The shelf: the parked files in display order, their thumbnails, the size
// change of converted images, a flag raised by each addition, the folder of
// files the shelf made itself and the index that remembers the list.
class ShelfStore : public QObject {
    Q_OBJECT
public:
    // Paints the thumbnail of a file at `pixels`, off the main thread.
    using Thumbnailer = std::function<QImage(const QString& path, const QSize& pixels)>;
    // Tens of thousands of items; no shelf's list is larger. One past it, a
    // FIFO or a device is moved aside unread.
    static constexpr qint64 maxIndexBytes = qint64(16) << 20;

    // Inert (an empty shelf that keeps nothing) until open().
    explicit ShelfStore(QObject* parent = nullptr);

    // The Shelf folder and shelf.json beside it, in `baseFolder`; loads the index.
    void open(const QString& baseFolder, const Clock& clock);
    QString folder() const { return folder_; }
    QString indexPath() const { return indexPath_; }

    // Problems worth telling (an index that could not be read); set before open().
    void setNotices(Notices& notices) { notices_ = &notices; }

    QList<ShelfItem> items() const { return items_; }
    void setItems(const QList<ShelfItem>& items);
    std::optional<ShelfItem> item(const QUuid& id) const;
    QHash<QUuid, QImage> thumbnails() const { return thumbnails_; }
    QHash<QUuid, double> savings() const { return savings_; }
    bool justAdded() const { return justAdded_; }
    void setJustAdded(bool justAdded);

    // Parks a file unless the same file is already on the shelf; true when it
    // is on the shelf afterwards.
    bool add(const QString& path, bool owned);
    // Files an image tool's output after (or, with replace, in place of) its
    // source. With replace the source only leaves the shelf: its file stays.
    std::optional<ShelfItem> addOutput(const QByteArray& bytes, const ShelfItem& from, const QString& name,
                                       const QString& ext, bool replace, bool recordSavings);
    // Parks what a drop carries: files by reference, images, links and text
    // as files of the shelf's own.
    IngestResult ingest(const QMimeData& data);
    // Writes a new file named after `kind` and the time, and parks it.
    bool addCreated(const QByteArray& bytes, const QString& kind, const QString& ext);
    void remove(const ShelfItem& item);
    void clear();
    void pruneMissing();

    // Writes bytes under a free, safe name in the Shelf folder.
    std::optional<QString> writeFile(const QByteArray& bytes, const QString& name, const QString& ext);
    static QString safeName(const QString& name);
    static QString textTitle(const QString& text);

    // Thumbnails are made only once a view wants them; from then on for every item.
    void setThumbnailer(Thumbnailer thumbnailer) { thumbnailer_ = std::move(thumbnailer); }
    void wantThumbnails();
    static constexpr QSize thumbnailPoints{240, 176};

    static constexpr double justAddedSeconds = 10;
    // Lowers justAdded once its time has passed.
    void tick(const QDateTime& now);

Q_SIGNALS:
    // One item, by id; `index` is its place in items() (before a removal).
    // Items never change in place: a replaced one goes and its output comes.
    void itemAdded(const QUuid& id, int index);
    void itemRemoved(const QUuid& id, int index);
    // The whole list was set at once (loading, setItems), without item signals.
    void itemsReset();
    // Once after any of the above, for those that re-read the whole list.
    void itemsChanged();
    void thumbnailsChanged();
    void savingsChanged();
    void justAddedChanged();
    void changed();

private:
    Notices* notices_ = &Notices::none();
    void load();
    enum class SetAside { copy, move };
    void setAside(const QString& why, SetAside how = SetAside::copy);
    bool indexKept_ = false; // an unreadable list that could not be moved aside
    void save();
    void loadThumbnail(const ShelfItem& item);
    void flashJustAdded();
    void insertItem(qsizetype index, const ShelfItem& item);
    void removeItemAt(qsizetype index);
    void itemsDone();
    bool ownsFile(const ShelfItem& item) const;
    QString timeText() const;

    QList<ShelfItem> items_;
    QHash<QUuid, QImage> thumbnails_;
    QHash<QUuid, double> savings_;
    bool justAdded_ = false;
    QDateTime justAddedUntil_;
    QTimer justAddedTimer_;
    QString folder_;
    QString indexPath_;
    const Clock* clock_ = nullptr;
    Thumbnailer thumbnailer_;
    bool thumbnailsWanted_ = false;
};

#pragma once

#include "model/ClipItem.h"
#include "model/FeatureFile.h"
#include "tool/Notices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class Pasteboard;

// A search text without the spaces and tabs at its ends; a line break typed
// into it stays part of it.
QString trimmedClipQuery(const QString& query);

// The clipboard history: what the user copies anywhere (text, images, files),
// newest first below the pinned clippings, which alone are kept in the pins
// file. Content marked as concealed is never recorded. Main thread only.
class ClipboardMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1000;

    // Whatever is on the clipboard now is not recorded.
    ClipboardMonitor(Pasteboard& pasteboard, const Clock& clock, QObject* parent = nullptr);

    // Pinned first in the order they were pinned, then unpinned newest first.
    const QList<ClipItem>& items() const { return items_; }
    QList<ClipItem> pinnedItems() const;
    QList<ClipItem> recentItems() const;
    // The clipboard's change count last handled or written.
    qint64 lastChange() const { return lastChange_; }
    std::optional<QString> pinsPath() const;

    // The most unpinned clippings kept; 25 until start-up points it at the
    // settings.
    std::function<qint64()> limit = [] { return qint64(25); };
    // The power monitor's pause: while it holds, the poll waits.
    std::function<bool()> paused = [] { return false; };
    // Told a short sentence once when the pins file could not be read or a
    // pin could not be kept.
    void setNotices(Notices& notices) { notices_ = &notices; }

    // Points the monitor at its pins file and loads the pins from it.
    void configure(const QString& pinsPath);
    // From now on new clipboard content is recorded within a poll interval.
    void start();
    bool isStarted() const { return started_; }
    // The poll timer; it runs only while a change waits to be looked at.
    const QTimer& timer() const { return timer_; }

    QList<ClipItem> filtered(const QString& query) const;
    void togglePin(const QUuid& id);
    // Puts the clipping back on the clipboard; an unpinned one becomes the
    // newest. False, with the history unchanged, when the clipboard did not
    // take it.
    bool copy(const ClipItem& item);
    void remove(const ClipItem& item);
    void clearUnpinned();
    // Drops the oldest unpinned clippings beyond limit().
    void trim();

    // One look at the clipboard: records its content when it changed.
    void poll();
    // The timer's step: a poll unless paused.
    void tick();
    void loadPins();
    void savePins();

    static QString unreadablePinsMessage(const QString& keptAt);
    static QString keptPinsMessage();
    static QString imagePinMessage();
    static QString pinsNotSavedMessage();

Q_SIGNALS:
    // One clipping, by id: `index` is its place in items() after an addition,
    // before a removal. Sent before itemsChanged.
    void itemAdded(const QUuid& id, int index);
    void itemChanged(const QUuid& id);
    void itemRemoved(const QUuid& id, int index);
    // items() changed, its order included; once per operation.
    void itemsChanged();

private:
    Notices* notices_ = &Notices::none();
    void clipboardChanged();
    QList<ClipItem> trimmed(QList<ClipItem> list) const;
    void setItems(QList<ClipItem> items);
    void tell(const QString& text);

    Pasteboard& pasteboard_;
    const Clock& clock_;
    QList<ClipItem> items_;
    struct Lowered {
        QString text; // what `lower` was made from
        QString lower;
    };
    QHash<QUuid, Lowered> lowered_; // of the text clippings, by id
    qint64 lastChange_ = 0;
    std::optional<FeatureFile> pins_;
    QTimer timer_;
    bool started_ = false;
    QSet<QUuid> unsavableImages_; // told once each
    bool keptFileTold_ = false;
    bool writeFailureTold_ = false;
};

#pragma once

#include "meetings/Meeting.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct MeetingNotes;

// The saved meetings: one file per meeting in the "Meetings" folder of the
// data folder, read once at construction, newest first.
class MeetingStore : public QObject {
    Q_OBJECT
public:
    // `documents` is where Markdown exports go ("tallyo Meetings" inside it);
    // empty means the user's Documents folder.
    explicit MeetingStore(const QString& dataFolder, const QString& documents = {},
                          QObject* parent = nullptr);
    // A day-long meeting's transcript and notes are a few megabytes; a larger
    // file, a FIFO or a device is skipped like a damaged one.
    static constexpr qint64 maxFileBytes = qint64(64) << 20;

    QList<Meeting> meetings() const { return meetings_; }
    std::optional<QUuid> openID() const { return openID_; }
    void setOpenID(const std::optional<QUuid>& id);
    QString folder() const { return folder_; }

    std::optional<Meeting> meeting(const std::optional<QUuid>& id) const;
    // Puts the meeting into the list (in place, or at the front) and writes its
    // file; false when the file could not be written (the list keeps the change).
    bool save(const Meeting& meeting);
    // Edits a saved meeting by id and saves it; nothing when it is not there.
    void update(const QUuid& id, const std::function<void(Meeting&)>& edit);
    void applyCorrections(const Corrections& corrections, const QUuid& id);
    void applyNotes(const MeetingNotes& notes, const QUuid& id);
    void markAdded(const QString& item, const QUuid& id);
    void rename(const QUuid& id, const QString& title);
    void remove(const QUuid& id);
    // Writes the Markdown file; its path, or nothing when writing failed.
    std::optional<QString> exportMarkdown(const Meeting& meeting, const QDateTime& now) const;

    QString fileOf(const QUuid& id) const;

Q_SIGNALS:
    // One meeting, by id; `index` is its place in meetings() (before a removal).
    void meetingAdded(const QUuid& id, int index);
    void meetingChanged(const QUuid& id);
    void meetingRemoved(const QUuid& id, int index);
    // Once after any of the above, for those that re-read the whole list.
    void meetingsChanged();
    void openIDChanged();
    void changed();

private:
    QString folder_;
    QString documents_;
    QList<Meeting> meetings_;
    std::optional<QUuid> openID_;
};

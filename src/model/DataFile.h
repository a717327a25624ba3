#pragma once

#include "model/AppData.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <optional>

// The data file's own coder. The file grows with the history, so it is read
// and written as a stream, without a JSON tree of the whole document, yet
// byte for byte as the small files' coder (json::encodeDocument) writes it
// and with the same verdict and errors as its reader.
namespace datafile {

// Strict like fromJson<AppData>: any fault fails the whole document, with
// the error that reader gives. `readingMoment` goes to reminders without a time.
AppData decode(const QByteArray& bytes, const QDateTime& readingMoment);

// The streaming reader alone: none where it leaves the verdict to the small
// files' reader (anything unusual, and every fault). decode() uses it first.
std::optional<AppData> decodeStreaming(const QByteArray& bytes, const QDateTime& readingMoment);

// A long history's reader alone: the tasks array split into up to `runs`
// runs read on threads of their own, the rest by the streaming reader. None
// where it leaves the verdict to the streaming reader (any doubt about the
// array, and every fault). decodeStreaming() uses it for large documents.
std::optional<AppData> decodeInRuns(const QByteArray& bytes, const QDateTime& readingMoment, int runs);

// Throws EncodeError for a date that cannot be written, as toJson does.
QByteArray encode(const AppData& data);

// The state to write, as the store holds it: implicitly shared lists, so
// taking one costs next to nothing. Each task has a stamp that changes
// whenever the task does.
struct Snapshot {
    QList<JorvTask> tasks;
    QList<quint64> stamps; // one per task
    QList<TaskCategory> categories;
    Preferences settings;
    std::optional<QDateTime> lastSeen;
};

// A document in the order it is written: what comes before the tasks, the
// text of each task (shared with the encoder's cache, each line's
// indentation kept as one byte), what comes after.
struct Text {
    QByteArray head;
    QList<QByteArray> tasks;
    QByteArray tail;

    qsizetype size() const;
    QByteArray joined() const;
};

// Encodes snapshots and keeps each task's text under its stamp, so that the
// next encode writes only the tasks that changed afresh. One encode at a time.
class Encoder {
public:
    Text encode(const Snapshot& snapshot);

private:
    QHash<quint64, QByteArray> taskTexts_;
    std::optional<Preferences> settingsOf_;
    QByteArray settingsText_;
    std::optional<QList<TaskCategory>> categoriesOf_;
    QByteArray categoriesText_;
};

// The old file is replaced only once the new one is complete on disk.
bool writeAtomically(const QString& path, const Text& text);

// Writes snapshots to the data file on a thread of its own, one write at a
// time. A snapshot handed in while a write runs waits for it; a newer one
// replaces it, so the newest state is always the last written. A failed
// write is dropped: the next change brings another.
class Writer {
public:
    explicit Writer(QString path);
    ~Writer(); // waits for the writes handed in
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(Snapshot snapshot);
    // Returns once every snapshot handed in is written (or dropped).
    void wait();

private:
    void drain();

    const QString path_;
    QThreadPool pool_;
    QMutex mutex_;
    QWaitCondition idle_;
    std::optional<Snapshot> pending_;
    bool busy_ = false;
    Encoder encoder_; // the worker's alone
};

} // namespace datafile

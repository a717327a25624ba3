#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// One file the index knows.
struct FileIndexEntry {
    QString path;
    QString name;
    std::optional<QDateTime> modified; // UTC
    std::optional<qint64> size;
    QString mimeType; // empty when the index has none
    bool operator==(const FileIndexEntry&) const = default;
};

// The desktop's metadata index of the user's files, read-only. A query is a
// SPARQL SELECT whose first five columns are the file's URL, name,
// modification date, size and MIME type; its "~name" parameters are bound
// from `bindings` (QString, qint64 or QDateTime values), so no caller text is
// ever part of the statement. Every query that is not cancelled gets exactly
// one answer, later, on the thread that owns the object.
class FileIndex : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FileIndex() override = default;

    // Whether an index answers on the session bus now.
    virtual bool available() const = 0;
    // Returns the request's number, which answered() or failed() carries.
    virtual quint64 query(const QString& sparql, const QVariantMap& bindings) = 0;
    // The request's answer is no longer wanted and will not be sent.
    virtual void cancel(quint64 request) = 0;

    // Tracker's file miner on the session bus.
    static FileIndex& system();

Q_SIGNALS:
    void answered(quint64 request, const QList<FileIndexEntry>& entries);
    void failed(quint64 request, const QString& message);
};

Q_DECLARE_METATYPE(FileIndexEntry)

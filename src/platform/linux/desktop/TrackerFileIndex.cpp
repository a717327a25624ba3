#include "platform/FileIndex.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <libtracker-sparql/tracker-sparql.h>

#include <atomic>
#include <memory>

namespace {

constexpr auto minerName = "org.freedesktop.Tracker3.Miner.Files";

struct Unref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, Unref>;

QString text(TrackerSparqlCursor* cursor, int column) {
    if (tracker_sparql_cursor_get_value_type(cursor, column) == TRACKER_SPARQL_VALUE_TYPE_UNBOUND)
        return {};
    return QString::fromUtf8(tracker_sparql_cursor_get_string(cursor, column, nullptr));
}

bool bound(TrackerSparqlCursor* cursor, int column) {
    return tracker_sparql_cursor_get_value_type(cursor, column) != TRACKER_SPARQL_VALUE_TYPE_UNBOUND;
}

// Binds one parameter; false for a value of a kind the index has no type for.
bool bind(TrackerSparqlStatement* statement, const QString& name, const QVariant& value) {
    const QByteArray key = name.toUtf8();
    switch (value.typeId()) {
    case QMetaType::QString:
        tracker_sparql_statement_bind_string(statement, key.constData(),
                                             value.toString().toUtf8().constData());
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        tracker_sparql_statement_bind_int(statement, key.constData(), value.toLongLong());
        return true;
    case QMetaType::QDateTime: {
        // The index keeps its dates as seconds since 1970 and compares them
        // with a whole number (a bound date or text never compares equal).
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return false;
        tracker_sparql_statement_bind_int(statement, key.constData(), moment.toSecsSinceEpoch());
        return true;
    }
    default:
        return false;
    }
}

// Tracker's file miner, asked over D-Bus. Queries run one after another on a
// worker thread (the library's calls block); answers come back queued.
class TrackerFileIndex final : public FileIndex {
public:
    TrackerFileIndex() {
        pool_.setMaxThreadCount(1);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        auto* watcher = new QDBusServiceWatcher(
            minerName, bus,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { present_ = true; });
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { present_ = false; });
        // Asking whether the name has an owner never starts the miner.
        present_ = bus.interface() && bus.interface()->isServiceRegistered(minerName).value();
    }

    ~TrackerFileIndex() override {
        {
            QMutexLocker lock(&mutex_);
            for (GCancellable* c : std::as_const(cancellables_))
                g_cancellable_cancel(c);
        }
        pool_.waitForDone();
        if (connection_)
            g_object_unref(connection_);
    }

    bool available() const override { return present_; }

    quint64 query(const QString& sparql, const QVariantMap& bindings) override {
        const quint64 request = ++lastRequest_;
        GCancellable* cancellable = g_cancellable_new();
        {
            QMutexLocker lock(&mutex_);
            cancellables_.insert(request, cancellable);
        }
        pool_.start([this, request, sparql, bindings, cancellable] {
            QString error;
            const QList<FileIndexEntry> entries = run(sparql, bindings, cancellable, error);
            {
                QMutexLocker lock(&mutex_);
                cancellables_.remove(request);
            }
            const bool cancelled = g_cancellable_is_cancelled(cancellable);
            g_object_unref(cancellable);
            if (cancelled)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, request, entries, error] {
                    if (error.isEmpty())
                        Q_EMIT answered(request, entries);
                    else
                        Q_EMIT failed(request, error);
                },
                Qt::QueuedConnection);
        });
        return request;
    }

    void cancel(quint64 request) override {
        QMutexLocker lock(&mutex_);
        if (GCancellable* c = cancellables_.value(request))
            g_cancellable_cancel(c);
    }

private:
    // On the worker thread.
    QList<FileIndexEntry> run(const QString& sparql, const QVariantMap& bindings, GCancellable* cancellable,
                              QString& message) {
        GError* error = nullptr;
        const auto fail = [&](const char* what) {
            message = QString::fromUtf8(error ? error->message : what);
            g_clear_error(&error);
            return QList<FileIndexEntry>();
        };
        if (!connection_) {
            connection_ = tracker_sparql_connection_bus_new(minerName, nullptr, nullptr, &error);
            if (!connection_)
                return fail("no connection");
        }
        GPtr<TrackerSparqlStatement> statement(tracker_sparql_connection_query_statement(
            connection_, sparql.toUtf8().constData(), cancellable, &error));
        if (!statement)
            return fail("no statement");
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
            if (!bind(statement.get(), it.key(), it.value()))
                return fail("a parameter of no known type");
        GPtr<TrackerSparqlCursor> cursor(
            tracker_sparql_statement_execute(statement.get(), cancellable, &error));
        if (!cursor)
            return fail("no answer");
        QList<FileIndexEntry> entries;
        while (tracker_sparql_cursor_next(cursor.get(), cancellable, &error)) {
            FileIndexEntry entry;
            const QUrl url(text(cursor.get(), 0));
            if (!url.isLocalFile())
                continue;
            entry.path = url.toLocalFile();
            entry.name = text(cursor.get(), 1);
            if (bound(cursor.get(), 2)) {
                const QDateTime modified = QDateTime::fromString(text(cursor.get(), 2), Qt::ISODateWithMs);
                if (modified.isValid())
                    entry.modified = modified.toUTC();
            }
            if (bound(cursor.get(), 3))
                entry.size = tracker_sparql_cursor_get_integer(cursor.get(), 3);
            entry.mimeType = text(cursor.get(), 4);
            entries.append(entry);
        }
        if (error)
            return fail("");
        return entries;
    }

    QThreadPool pool_;
    TrackerSparqlConnection* connection_ = nullptr; // used on the worker thread only
    std::atomic_bool present_ = false;
    quint64 lastRequest_ = 0;
    QMutex mutex_;
    QHash<quint64, GCancellable*> cancellables_;
};

} // namespace

// Found by name once the program loads this library.
extern "C" Q_DECL_EXPORT FileIndex* tallyo_desktop_file_index() {
    return new TrackerFileIndex();
}

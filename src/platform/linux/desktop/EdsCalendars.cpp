#include "platform/linux/desktop/EdsCalendars.h"

#include "platform/Calendar.h"
#include "platform/linux/desktop/EdsOccurrence.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTimer>

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr char sourcesName[] = "org.gnome.evolution.dataserver.Sources5";
constexpr char sourcesPath[] = "/org/gnome/evolution/dataserver/SourceManager";
// Bursts of change notices (an import, a sync) become one.
constexpr guint changeQuietMs = 200;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    GError** out() { return &error; }
};

} // namespace

// Lives on its own thread; everything below the mutex is touched only there.
struct EdsCalendars::Worker {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;

    std::mutex mutex;
    EdsCalendars* owner = nullptr; // null once the owner is gone
    std::condition_variable stopped;
    bool finished = false;

    struct Client {
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;
    };
    bool stopping = false; // jobs that come after the quit are dropped
    ESourceRegistry* registry = nullptr;
    std::map<std::string, Client> clients;
    GSource* changeTimer = nullptr;

    ~Worker() {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void start(std::shared_ptr<Worker> self) {
        thread = std::thread([self] {
            g_main_context_push_thread_default(self->context);
            g_main_loop_run(self->loop);
            self->releaseAll();
            // Let the library's queued callbacks for the released objects run.
            while (g_main_context_iteration(self->context, FALSE)) {
            }
            g_main_context_pop_thread_default(self->context);
            std::lock_guard lock(self->mutex);
            self->finished = true;
            self->stopped.notify_all();
        });
    }

    void post(std::function<void()> job) {
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(job)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Runs `f(owner)` on the owner's thread, unless the owner is gone first.
    template <typename F> void toOwner(F f) {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        EdsCalendars* target = owner;
        QMetaObject::invokeMethod(
            target, [target, f = std::move(f)] { f(target); }, Qt::QueuedConnection);
    }

    void releaseAll() {
        if (changeTimer) {
            g_source_destroy(changeTimer);
            g_source_unref(changeTimer);
            changeTimer = nullptr;
        }
        for (auto& [uid, client] : clients)
            releaseClient(client);
        clients.clear();
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
            registry = nullptr;
        }
    }

    void releaseClient(Client& client) {
        if (client.view) {
            g_signal_handlers_disconnect_by_data(client.view, this);
            e_cal_client_view_stop(client.view, nullptr);
            g_object_unref(client.view);
        }
        if (client.client) {
            g_signal_handlers_disconnect_by_data(client.client, this);
            g_object_unref(client.client);
        }
        client = {};
    }

    void dropClient(const std::string& uid) {
        const auto found = clients.find(uid);
        if (found == clients.end())
            return;
        releaseClient(found->second);
        clients.erase(found);
    }

    void noteChange() {
        if (changeTimer)
            return;
        changeTimer = g_timeout_source_new(changeQuietMs);
        g_source_set_callback(
            changeTimer,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Worker*>(data);
                g_source_unref(self->changeTimer);
                self->changeTimer = nullptr;
                self->toOwner([](EdsCalendars* o) { Q_EMIT o->changed(); });
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(changeTimer, context);
    }

    // Whether the source registry answers on the session bus (starting it
    // when the bus knows how).
    static bool registryAnswers(GCancellable* cancellable, int timeoutMs) {
        ErrorHolder error;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, error.out());
        if (!bus)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, sourcesName, sourcesPath, "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
            G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, error.out());
        g_object_unref(bus);
        if (!reply)
            return false;
        g_variant_unref(reply);
        return true;
    }

    bool ensureRegistry(GCancellable* cancellable) {
        if (registry)
            return true;
        ErrorHolder error;
        registry = e_source_registry_new_sync(cancellable, error.out());
        if (!registry)
            return false;
        auto onSource = +[](ESourceRegistry*, ESource* source, gpointer data) {
            if (e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR))
                static_cast<Worker*>(data)->noteChange();
        };
        auto onGone = +[](ESourceRegistry*, ESource* source, gpointer data) {
            if (!e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR))
                return;
            auto* self = static_cast<Worker*>(data);
            self->dropClient(e_source_get_uid(source));
            self->noteChange();
        };
        g_signal_connect(registry, "source-added", G_CALLBACK(onSource), this);
        g_signal_connect(registry, "source-changed", G_CALLBACK(onSource), this);
        g_signal_connect(registry, "source-enabled", G_CALLBACK(onSource), this);
        g_signal_connect(registry, "source-removed", G_CALLBACK(onGone), this);
        g_signal_connect(registry, "source-disabled", G_CALLBACK(onGone), this);
        return true;
    }

    // The open client of a calendar, connecting (and watching it) on first use.
    ECalClient* clientFor(ESource* source, GCancellable* cancellable) {
        const std::string uid = e_source_get_uid(source);
        if (const auto found = clients.find(uid); found != clients.end())
            return found->second.client;
        ErrorHolder error;
        // No waiting for an online account to come online (that wait ignores
        // cancelling): its cached events are read now, later ones arrive as
        // change notices.
        EClient* opened = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1),
                                                    cancellable, error.out());
        if (!opened)
            return nullptr;
        Client client;
        client.client = E_CAL_CLIENT(opened);
        g_signal_connect(client.client, "backend-died", G_CALLBACK(+[](ECalClient* died, gpointer data) {
                             auto* self = static_cast<Worker*>(data);
                             self->dropClient(e_source_get_uid(e_client_get_source(E_CLIENT(died))));
                             self->noteChange();
                         }),
                         this);
        ErrorHolder viewError;
        if (e_cal_client_get_view_sync(client.client, "#t", &client.view, cancellable, viewError.out())) {
            // Only changes after this point are news.
            e_cal_client_view_set_flags(client.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            auto onObjects =
                +[](ECalClientView*, gpointer, gpointer data) { static_cast<Worker*>(data)->noteChange(); };
            g_signal_connect(client.view, "objects-added", G_CALLBACK(onObjects), this);
            g_signal_connect(client.view, "objects-modified", G_CALLBACK(onObjects), this);
            g_signal_connect(client.view, "objects-removed", G_CALLBACK(onObjects), this);
            e_cal_client_view_start(client.view, nullptr);
        }
        clients.emplace(uid, client);
        return client.client;
    }

    struct Collect {
        const Calendar* calendar;
        ICalTimezone* zone;
        QString calendarId;
        QDateTime windowStart;
        QDateTime windowEnd;
        QList<CalendarOccurrence>* out;
    };

    static gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                                GCancellable*, GError**) {
        const Collect& c = *static_cast<Collect*>(data);
        const CalendarOccurrence o = eds::occurrence(component, start, end, *c.calendar, c.zone, c.calendarId);
        // The library also hands over occurrences that only touch the window.
        if (o.overlaps(c.windowStart, c.windowEnd))
            c.out->append(o);
        return TRUE;
    }

    std::optional<CalendarSnapshot> read(const QDateTime& start, const QDateTime& end,
                                         const QByteArray& zoneId, GCancellable* cancellable) {
        if (!ensureRegistry(cancellable))
            return std::nullopt;
        const Calendar calendar(QTimeZone(zoneId), QLocale::c());
        ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(zoneId.constData());
        if (!zone)
            zone = i_cal_timezone_get_utc_timezone();

        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        sources = g_list_sort(sources, [](gconstpointer a, gconstpointer b) {
            return g_strcmp0(e_source_get_uid(E_SOURCE(const_cast<gpointer>(a))),
                             e_source_get_uid(E_SOURCE(const_cast<gpointer>(b))));
        });
        CalendarSnapshot snapshot;
        for (GList* node = sources; node; node = node->next) {
            ESource* source = E_SOURCE(node->data);
            CalendarInfo info;
            info.id = QString::fromUtf8(e_source_get_uid(source));
            info.name = QString::fromUtf8(e_source_get_display_name(source));
            auto* selectable =
                E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
            gchar* color = e_source_selectable_dup_color(selectable);
            info.colorHex = eds::normalizedColor(color);
            g_free(color);
            snapshot.calendars.append(info);

            // A calendar that cannot be opened (an account offline) adds nothing.
            ECalClient* client = clientFor(source, cancellable);
            if (!client)
                continue;
            e_cal_client_set_default_timezone(client, zone);
            Collect collect{&calendar, zone, info.id, start, end, &snapshot.occurrences};
            e_cal_client_generate_instances_sync(client, time_t(start.toSecsSinceEpoch()),
                                                 time_t(end.toSecsSinceEpoch()), cancellable, addInstance,
                                                 &collect);
            if (g_cancellable_is_cancelled(cancellable))
                break;
        }
        g_list_free_full(sources, g_object_unref);
        if (g_cancellable_is_cancelled(cancellable))
            return std::nullopt;
        return snapshot;
    }
};

struct EdsCalendars::Pending {
    GCancellable* cancellable = g_cancellable_new();
    QTimer* timer = nullptr;
    std::function<void(quint64)> failed;
    ~Pending() {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        g_object_unref(cancellable);
    }
};

EdsCalendars::EdsCalendars(std::chrono::milliseconds deadline, QObject* parent)
    : Calendars(parent), deadline_(deadline) {
    qRegisterMetaType<CalendarSnapshot>();
}

EdsCalendars::~EdsCalendars() {
    for (const auto& pending : std::as_const(pending_))
        g_cancellable_cancel(pending->cancellable);
    pending_.clear();
    if (!worker_)
        return;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->owner = nullptr;
    }
    auto worker = worker_;
    worker->post([worker] {
        worker->stopping = true;
        g_main_loop_quit(worker->loop);
    });
    std::unique_lock lock(worker->mutex);
    // A worker stuck in a call that ignores cancelling is left to finish on
    // its own; it holds what it needs.
    if (worker->stopped.wait_for(lock, std::chrono::seconds(1), [&] { return worker->finished; })) {
        lock.unlock();
        worker->thread.join();
    } else {
        lock.unlock();
        worker->thread.detach();
    }
}

quint64 EdsCalendars::submit(Job job, std::function<void(quint64)> failed) {
    if (!worker_) {
        worker_ = std::make_shared<Worker>();
        worker_->owner = this;
        worker_->start(worker_);
    }
    const quint64 request = nextRequest_++;
    auto pending = std::make_shared<Pending>();
    pending->failed = std::move(failed);
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    pending->timer->setInterval(deadline_);
    connect(pending->timer, &QTimer::timeout, this, [this, request] {
        const auto found = pending_.find(request);
        if (found == pending_.end())
            return;
        const std::shared_ptr<Pending> late = *found;
        pending_.erase(found);
        g_cancellable_cancel(late->cancellable);
        late->failed(request);
    });
    pending->timer->start();
    pending_.insert(request, pending);

    // The job holds its own reference: it may outlive the request, or never run.
    std::shared_ptr<GCancellable> cancellable(G_CANCELLABLE(g_object_ref(pending->cancellable)),
                                              g_object_unref);
    Worker* worker = worker_.get();
    worker_->post([worker, job = std::move(job), request, cancellable] {
        if (!worker->stopping && !g_cancellable_is_cancelled(cancellable.get()))
            job(*worker, request, cancellable.get());
    });
    return request;
}

void EdsCalendars::finish(quint64 request) {
    pending_.remove(request);
}

void EdsCalendars::probe() {
    const int timeoutMs = int(deadline_.count());
    submit(
        [timeoutMs](Worker& w, quint64 request, void* cancellable) {
            auto* c = static_cast<GCancellable*>(cancellable);
            const bool answered = Worker::registryAnswers(c, timeoutMs) && w.ensureRegistry(c);
            w.toOwner([request, answered](EdsCalendars* o) { o->answerProbe(request, answered); });
        },
        [this](quint64) {
            access_ = Access::denied;
            Q_EMIT probed();
        });
}

void EdsCalendars::answerProbe(quint64 request, bool answered) {
    if (!pending_.contains(request))
        return;
    finish(request);
    access_ = answered ? Access::granted : Access::denied;
    Q_EMIT probed();
}

quint64 EdsCalendars::fetch(const QDateTime& start, const QDateTime& end) {
    // All-day dates are read in the user's zone of the moment of asking.
    const QByteArray zoneId = Calendar::current().timeZone().id();
    const QDateTime from = start.toUTC(), to = end.toUTC();
    return submit(
        [from, to, zoneId](Worker& w, quint64 request, void* cancellable) {
            std::optional<CalendarSnapshot> snapshot =
                w.read(from, to, zoneId, static_cast<GCancellable*>(cancellable));
            w.toOwner([request, snapshot = std::move(snapshot)](EdsCalendars* o) {
                o->answerFetch(request, snapshot);
            });
        },
        [this](quint64 request) { Q_EMIT fetchFailed(request); });
}

void EdsCalendars::answerFetch(quint64 request, std::optional<CalendarSnapshot> snapshot) {
    if (!pending_.contains(request))
        return;
    finish(request);
    if (snapshot)
        Q_EMIT fetched(request, *snapshot);
    else
        Q_EMIT fetchFailed(request);
}

void EdsCalendars::openSettings() {
    // Calendars are added in the desktop's Online Accounts or in a calendar
    // program; open the first one installed.
    const QList<QStringList> candidates{
        {QStringLiteral("gnome-control-center"), QStringLiteral("online-accounts")},
        {QStringLiteral("gnome-calendar")},
        {QStringLiteral("evolution"), QStringLiteral("--component=calendar")},
    };
    for (const QStringList& command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (program.isEmpty())
            continue;
        if (QProcess::startDetached(program, command.mid(1)))
            return;
    }
}

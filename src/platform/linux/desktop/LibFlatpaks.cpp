#include "platform/AppSources.h"

#include <flatpak.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// GLib's owned pointers, released with their own free function.
template <typename T, void (*Free)(T*)> struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p)
            Free(p);
    }
    T** out() { return &p; }
};
void unrefArray(GPtrArray* a) {
    g_ptr_array_unref(a);
}

QString text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// Cancelled as the program quits. Never freed: threads left behind may
// still hold it.
struct Quit {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    GCancellable* cancellable = g_cancellable_new();
};
Quit& quit() {
    static auto* q = new Quit();
    return *q;
}
GCancellable* cancellable() {
    return quit().cancellable;
}

// Runs `work` on a thread of its own, and waits for it or for the quit.
// libflatpak's HTTP requests do not look at the cancellable while they wait
// for an answer, so a remote that never answers would hold the worker, and
// the quit that waits for it, for ever: the quit leaves such a thread behind.
template <typename T, typename Work> T untilQuit(Work work, T stopped) {
    Quit& q = quit();
    auto result = std::make_shared<std::optional<T>>();
    {
        const std::lock_guard lock(q.mutex);
        if (q.stopped)
            return stopped;
    }
    std::thread([&q, result, work = std::move(work)] {
        T value = work();
        const std::lock_guard lock(q.mutex);
        *result = std::move(value);
        q.changed.notify_all();
    }).detach();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return result->has_value() || q.stopped; });
    return result->has_value() ? std::move(**result) : stopped;
}

// The user's installation (FLATPAK_USER_DIR moves it) and the system's.
QList<std::pair<FlatpakInstallation*, bool>> installations() {
    QList<std::pair<FlatpakInstallation*, bool>> all;
    if (FlatpakInstallation* user = flatpak_installation_new_user(cancellable(), nullptr))
        all.append({user, true});
    if (GPtrArray* system = flatpak_get_system_installations(cancellable(), nullptr)) {
        for (guint i = 0; i < system->len; ++i)
            all.append({FLATPAK_INSTALLATION(g_object_ref(g_ptr_array_index(system, i))), false});
        g_ptr_array_unref(system);
    }
    return all;
}

void release(const QList<std::pair<FlatpakInstallation*, bool>>& all) {
    for (const auto& [installation, user] : all)
        g_object_unref(installation);
}

FlatpakInstallation* installationFor(bool user) {
    if (user)
        return flatpak_installation_new_user(cancellable(), nullptr);
    return flatpak_installation_new_system(cancellable(), nullptr);
}

// Runs one uninstall or update of an app's ref in a transaction of its own.
bool runTransaction(const QString& id, bool user, bool uninstall) {
    FlatpakInstallation* installation = installationFor(user);
    if (!installation)
        return false;
    bool ok = false;
    Owned<GPtrArray, unrefArray> refs;
    refs.p = flatpak_installation_list_installed_refs_by_kind(installation, FLATPAK_REF_KIND_APP,
                                                              cancellable(), nullptr);
    for (guint i = 0; refs.p && i < refs.p->len; ++i) {
        auto* ref = FLATPAK_REF(g_ptr_array_index(refs.p, i));
        if (text(flatpak_ref_get_name(ref)) != id)
            continue;
        char* formatted = flatpak_ref_format_ref(ref);
        if (FlatpakTransaction* transaction =
                flatpak_transaction_new_for_installation(installation, cancellable(), nullptr)) {
            const bool added =
                uninstall ? flatpak_transaction_add_uninstall(transaction, formatted, nullptr)
                          : flatpak_transaction_add_update(transaction, formatted, nullptr, nullptr, nullptr);
            ok = added && flatpak_transaction_run(transaction, cancellable(), nullptr);
            g_object_unref(transaction);
        }
        g_free(formatted);
        break;
    }
    g_object_unref(installation);
    return ok;
}

// Asks every installation's remotes.
QList<FlatpakUpdate> remoteUpdates() {
    QList<FlatpakUpdate> updates;
    const auto all = installations();
    for (const auto& [installation, user] : all) {
        Owned<GPtrArray, unrefArray> refs;
        refs.p = flatpak_installation_list_installed_refs_for_update(installation, cancellable(), nullptr);
        for (guint i = 0; refs.p && i < refs.p->len; ++i) {
            auto* ref = FLATPAK_INSTALLED_REF(g_ptr_array_index(refs.p, i));
            if (flatpak_ref_get_kind(FLATPAK_REF(ref)) != FLATPAK_REF_KIND_APP)
                continue;
            updates.append({text(flatpak_ref_get_name(FLATPAK_REF(ref))), user, QString()});
        }
    }
    release(all);
    return updates;
}

class LibFlatpaks final : public Flatpaks {
public:
    QList<FlatpakApp> installed() override {
        QList<FlatpakApp> apps;
        const auto all = installations();
        for (const auto& [installation, user] : all) {
            Owned<GPtrArray, unrefArray> refs;
            refs.p = flatpak_installation_list_installed_refs_by_kind(installation, FLATPAK_REF_KIND_APP,
                                                                      cancellable(), nullptr);
            for (guint i = 0; refs.p && i < refs.p->len; ++i) {
                auto* ref = FLATPAK_INSTALLED_REF(g_ptr_array_index(refs.p, i));
                if (!flatpak_installed_ref_get_is_current(ref))
                    continue;
                FlatpakApp app;
                app.id = text(flatpak_ref_get_name(FLATPAK_REF(ref)));
                app.version = text(flatpak_installed_ref_get_appdata_version(ref));
                app.origin = text(flatpak_installed_ref_get_origin(ref));
                app.deployDir = text(flatpak_installed_ref_get_deploy_dir(ref));
                app.installedSize = qint64(flatpak_installed_ref_get_installed_size(ref));
                app.user = user;
                app.commit = text(flatpak_ref_get_commit(FLATPAK_REF(ref)));
                apps.append(app);
            }
        }
        release(all);
        return apps;
    }

    // A system installation's transaction may wait for an administrator.
    bool uninstall(const FlatpakApp& app) override {
        return untilQuit([id = app.id, user = app.user] { return runTransaction(id, user, true); }, false);
    }

    QList<FlatpakUpdate> updates() override {
        return untilQuit([] { return remoteUpdates(); }, QList<FlatpakUpdate>{});
    }

    bool update(const QString& id, bool user) override {
        return untilQuit([id, user] { return runTransaction(id, user, false); }, false);
    }

    void stopAll() override {
        Quit& q = quit();
        {
            const std::lock_guard lock(q.mutex);
            q.stopped = true;
        }
        g_cancellable_cancel(q.cancellable);
        q.changed.notify_all();
    }
};

} // namespace

Flatpaks* makeLibFlatpaks() {
    return new LibFlatpaks();
}

// The app manager's library of its own: libflatpak and what it brings load
// only when the Apps section first asks.
extern "C" Q_DECL_EXPORT Flatpaks* tallyo_desktop_flatpaks() {
    return makeLibFlatpaks();
}

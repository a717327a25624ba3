#include "platform/AppSources.h"

#include <flatpak.h>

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

// The user's installation (FLATPAK_USER_DIR moves it) and the system's.
QList<std::pair<FlatpakInstallation*, bool>> installations() {
    QList<std::pair<FlatpakInstallation*, bool>> all;
    if (FlatpakInstallation* user = flatpak_installation_new_user(nullptr, nullptr))
        all.append({user, true});
    if (GPtrArray* system = flatpak_get_system_installations(nullptr, nullptr)) {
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
        return flatpak_installation_new_user(nullptr, nullptr);
    return flatpak_installation_new_system(nullptr, nullptr);
}

// Runs one uninstall or update of an app's ref in a transaction of its own.
bool runTransaction(const QString& id, bool user, bool uninstall) {
    FlatpakInstallation* installation = installationFor(user);
    if (!installation)
        return false;
    bool ok = false;
    Owned<GPtrArray, unrefArray> refs;
    refs.p = flatpak_installation_list_installed_refs_by_kind(installation, FLATPAK_REF_KIND_APP, nullptr,
                                                              nullptr);
    for (guint i = 0; refs.p && i < refs.p->len; ++i) {
        auto* ref = FLATPAK_REF(g_ptr_array_index(refs.p, i));
        if (text(flatpak_ref_get_name(ref)) != id)
            continue;
        char* formatted = flatpak_ref_format_ref(ref);
        if (FlatpakTransaction* transaction =
                flatpak_transaction_new_for_installation(installation, nullptr, nullptr)) {
            const bool added =
                uninstall ? flatpak_transaction_add_uninstall(transaction, formatted, nullptr)
                          : flatpak_transaction_add_update(transaction, formatted, nullptr, nullptr, nullptr);
            ok = added && flatpak_transaction_run(transaction, nullptr, nullptr);
            g_object_unref(transaction);
        }
        g_free(formatted);
        break;
    }
    g_object_unref(installation);
    return ok;
}

class LibFlatpaks final : public Flatpaks {
public:
    QList<FlatpakApp> installed() override {
        QList<FlatpakApp> apps;
        const auto all = installations();
        for (const auto& [installation, user] : all) {
            Owned<GPtrArray, unrefArray> refs;
            refs.p = flatpak_installation_list_installed_refs_by_kind(installation, FLATPAK_REF_KIND_APP,
                                                                      nullptr, nullptr);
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

    bool uninstall(const FlatpakApp& app) override { return runTransaction(app.id, app.user, true); }

    QList<FlatpakUpdate> updates() override {
        QList<FlatpakUpdate> updates;
        const auto all = installations();
        for (const auto& [installation, user] : all) {
            Owned<GPtrArray, unrefArray> refs;
            refs.p = flatpak_installation_list_installed_refs_for_update(installation, nullptr, nullptr);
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

    bool update(const QString& id, bool user) override { return runTransaction(id, user, false); }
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

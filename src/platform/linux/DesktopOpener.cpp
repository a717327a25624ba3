#include "platform/Opener.h"
#include "platform/FileManager.h"
#include "platform/linux/GioLibrary.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Splits as GIO splits an Exec line before it expands the field codes
// (shell quoting). Nothing for broken quoting.
std::optional<QStringList> splitExec(const QString& line) {
    if (line.trimmed().isEmpty())
        return QStringList();
    gint count = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(line.toUtf8().constData(), &count, &argv, nullptr))
        return std::nullopt;
    QStringList args;
    for (gint i = 0; i < count; ++i)
        args << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return args;
}

QString fileArgument(const QUrl& url, bool asUrl) {
    if (asUrl || !url.isLocalFile())
        return asUrl ? url.toString(QUrl::FullyEncoded) : url.toString();
    return url.toLocalFile();
}

} // namespace

std::optional<QStringList> DesktopEntries::execArguments(const DesktopEntry& entry, const QList<QUrl>& files) {
    const auto split = splitExec(entry.exec);
    if (!split || split->isEmpty())
        return std::nullopt;
    QStringList out;
    bool first = true;
    for (const QString& arg : *split) {
        // A field code alone expands to whole arguments (or none).
        if (!first && arg.size() == 2 && arg[0] == u'%') {
            const QChar code = arg[1];
            if (code == u'f' || code == u'u') {
                if (!files.isEmpty())
                    out.append(fileArgument(files.first(), code == u'u'));
                continue;
            }
            if (code == u'F' || code == u'U') {
                for (const QUrl& url : files)
                    out.append(fileArgument(url, code == u'U'));
                continue;
            }
            if (code == u'i') {
                if (!entry.icon.isEmpty())
                    out << QStringLiteral("--icon") << entry.icon;
                continue;
            }
        }
        QString expanded;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            if (code == u'%')
                expanded += u'%';
            else if (code == u'c')
                expanded += entry.name;
            else if (code == u'k')
                expanded += entry.path;
            else if ((code == u'f' || code == u'u') && !files.isEmpty())
                expanded += fileArgument(files.first(), code == u'u');
            // Any other code, deprecated or unknown, is dropped.
        }
        if (!expanded.isEmpty() || first)
            out.append(expanded);
        first = false;
    }
    if (out.isEmpty() || out.first().isEmpty())
        return std::nullopt;
    return out;
}

// A launch context that gives an entry with StartupNotify=true a startup id
// (GIO passes it as DESKTOP_STARTUP_ID), so its window is known as the one
// the user just asked for. Registered by hand, as G_DEFINE_TYPE would, through
// the functions of the library opened on first use.
extern "C" {

static char* tallyo_launch_context_startup_id(GAppLaunchContext*, GAppInfo* info, GList*) {
    static int launches = 0;
    const char* id = GioLibrary::get().g_app_info_get_id(info);
    return g_strdup_printf("tallyo-%lld-%d-%s", qint64(QCoreApplication::applicationPid()), ++launches,
                           id ? id : "entry");
}

static void tallyo_launch_context_class_init(gpointer type, gpointer) {
    static_cast<GAppLaunchContextClass*>(type)->get_startup_notify_id = tallyo_launch_context_startup_id;
}
}

namespace {

GType launchContextType(const GioLibrary& gio) {
    static const GType type = gio.g_type_register_static_simple(
        gio.g_app_launch_context_get_type(), "TallyoLaunchContext", sizeof(GAppLaunchContextClass),
        tallyo_launch_context_class_init, sizeof(GAppLaunchContext), nullptr, GTypeFlags(0));
    return type;
}

class DesktopOpener final : public Opener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void reveal(const QString& path) override { revealInFileManager(path); }

    // Started as the desktop starts it: GIO honours Terminal, Path, TryExec,
    // DBusActivatable and the field codes.
    bool launch(const DesktopEntry& entry) override {
        if (entry.path.isEmpty())
            return false;
        const GioLibrary& gio = GioLibrary::get();
        if (!gio.complete)
            return false;
        GDesktopAppInfo* info = gio.g_desktop_app_info_new_from_filename(QFile::encodeName(entry.path).constData());
        if (!info)
            return false;
        auto* context = static_cast<GAppLaunchContext*>(gio.g_object_new(launchContextType(gio), nullptr));
        GError* error = nullptr;
        const bool started = gio.g_app_info_launch_uris(asAppInfo(info), nullptr, context, &error);
        if (error) {
            std::fprintf(stderr, "tallyo: %s could not be started: %s\n", qPrintable(entry.id), error->message);
            g_error_free(error);
        }
        gio.g_object_unref(context);
        gio.g_object_unref(info);
        return started;
    }

};

} // namespace

Opener& Opener::system() {
    static DesktopOpener opener;
    return opener;
}

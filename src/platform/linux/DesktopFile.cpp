#include "platform/DesktopFile.h"

#include "platform/linux/GText.h"

#include <QScopeGuard>

#include <algorithm>

#include <glib.h>

namespace desktopFile {

QHash<QString, QString> entryKeys(const QByteArray& bytes) {
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QString& rawLine : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

namespace {

// Exec's field codes are what a launcher fills in (files, URLs, the icon):
// an argument that is one goes, "%%" is a percent sign.
QStringList withoutFieldCodes(const QStringList& arguments) {
    QStringList out;
    for (const QString& argument : arguments) {
        if (argument.size() == 2 && argument[0] == u'%' && argument[1] != u'%')
            continue;
        QString kept;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%' && i + 1 < argument.size()) {
                if (argument[++i] == u'%')
                    kept += u'%';
                continue;
            }
            kept += argument[i];
        }
        out << kept;
    }
    return out;
}

} // namespace

std::optional<Entry> read(const QByteArray& bytes, const QLocale& locale) {
    GKeyFile* keys = g_key_file_new();
    const auto freeKeys = qScopeGuard([keys] { g_key_file_unref(keys); });
    if (!g_key_file_load_from_data(keys, bytes.constData(), gsize(bytes.size()), G_KEY_FILE_KEEP_TRANSLATIONS,
                                   nullptr) ||
        !g_key_file_has_group(keys, G_KEY_FILE_DESKTOP_GROUP))
        return std::nullopt;
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    Entry entry;
    entry.name = gtext::take(g_key_file_get_locale_string(keys, group, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                   locale.name().toUtf8().constData(), nullptr));
    const QString exec = gtext::take(g_key_file_get_string(keys, group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    gint argc = 0;
    gchar** argv = nullptr;
    if (!exec.isEmpty() && g_shell_parse_argv(exec.toUtf8().constData(), &argc, &argv, nullptr))
        entry.exec = withoutFieldCodes(gtext::takeList(argv));
    entry.hidden = g_key_file_get_boolean(keys, group, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
    GError* error = nullptr;
    const gboolean enabled = g_key_file_get_boolean(keys, group, "X-GNOME-Autostart-enabled", &error);
    entry.autostartEnabled = error || enabled;
    g_clear_error(&error);
    entry.onlyShowIn = gtext::takeList(
        g_key_file_get_string_list(keys, group, G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN, nullptr, nullptr));
    entry.notShowIn = gtext::takeList(
        g_key_file_get_string_list(keys, group, G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN, nullptr, nullptr));
    return entry;
}

QByteArray linkEntry(const QString& name, const QString& url) {
    GKeyFile* keys = g_key_file_new();
    const auto freeKeys = qScopeGuard([keys] { g_key_file_unref(keys); });
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_LINK);
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_NAME, name.toUtf8().constData());
    g_key_file_set_string(keys, group, G_KEY_FILE_DESKTOP_KEY_URL, url.toUtf8().constData());
    gsize length = 0;
    gchar* data = g_key_file_to_data(keys, &length, nullptr);
    const QByteArray bytes(data, qsizetype(length));
    g_free(data);
    return bytes;
}

std::optional<QString> linkUrl(const QByteArray& bytes) {
    GKeyFile* keys = g_key_file_new();
    const auto freeKeys = qScopeGuard([keys] { g_key_file_unref(keys); });
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    if (!g_key_file_load_from_data(keys, bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE, nullptr) ||
        gtext::take(g_key_file_get_string(keys, group, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr)) !=
            QLatin1StringView(G_KEY_FILE_DESKTOP_TYPE_LINK))
        return std::nullopt;
    gchar* url = g_key_file_get_string(keys, group, G_KEY_FILE_DESKTOP_KEY_URL, nullptr);
    if (!url)
        return std::nullopt;
    return gtext::take(url);
}

bool shownOn(const QStringList& onlyShowIn, const QStringList& notShowIn, const QStringList& desktops) {
    const auto here = [&desktops](const QStringList& list) {
        return std::any_of(list.begin(), list.end(), [&desktops](const QString& d) {
            return desktops.contains(d, Qt::CaseInsensitive);
        });
    };
    return (onlyShowIn.isEmpty() || here(onlyShowIn)) && !here(notShowIn);
}

QStringList sessionDesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

} // namespace desktopFile

#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/DesktopFile.h"
#include "platform/NamedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <QScopeGuard>

#include <cstdio>

#include <algorithm>

#include <glib.h>

namespace {

const QString entryName = QStringLiteral("tallyo.desktop");

// Characters that force an Exec argument into double quotes. Any space
// counts, since readers trim a value of whatever they take for a space (a
// form feed, a no-break space) before splitting it.
bool needsQuotes(QChar c) {
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    return c.isSpace() || reserved.contains(c);
}

QString escapeString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

const QString programName = QStringLiteral("tallyo");

bool sameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

bool sameProgram(const QString& a, const QString& b) {
    if (a == b)
        return true;
    return sameFile(XdgAutostartLoginItem::resolvedProgram(a), XdgAutostartLoginItem::resolvedProgram(b));
}

// The key that marks an entry as written by us; another program may own a
// "tallyo.desktop" too.
const QString ownerKey = QStringLiteral("X-tallyo-LoginItem");

// What an earlier version wrote, before entries were marked.
QByteArray unmarkedEntryText(const QString& program) {
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=tallyo\n"
                           "Exec=") +
            XdgAutostartLoginItem::execValue(program) +
            QStringLiteral("\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n"))
        .toUtf8();
}

// The entry at `path` as read: never through a link or from anything but a
// regular file of an entry's size. Nothing when there is none to read.
struct Entry {
    bool exists = false; // something (a file, a link, anything) is at the path
    bool link = false;
    std::optional<QByteArray> text;
};

Entry readEntry(const QString& path) {
    const QFileInfo info(path);
    Entry entry;
    entry.link = info.isSymLink();
    entry.exists = entry.link || info.exists();
    if (entry.exists && !entry.link)
        entry.text = namedFile::read(path, 64 * 1024);
    return entry;
}

// Whether the entry carries our mark, read as a desktop reads the entry.
bool marked(const QByteArray& text) {
    GKeyFile* keys = g_key_file_new();
    const auto freeKeys = qScopeGuard([keys] { g_key_file_unref(keys); });
    return g_key_file_load_from_data(keys, text.constData(), gsize(text.size()), G_KEY_FILE_NONE, nullptr) &&
           g_key_file_get_boolean(keys, G_KEY_FILE_DESKTOP_GROUP, ownerKey.toUtf8().constData(), nullptr);
}

bool isOurs(const Entry& entry) {
    if (entry.link || !entry.text)
        return false;
    if (marked(*entry.text))
        return true;
    const std::optional<QString> program = XdgAutostartLoginItem::entryProgram(*entry.text);
    return program && *entry.text == unmarkedEntryText(*program);
}

// Replaces the entry by renaming a new file over it, so a link there is
// replaced itself rather than followed into the file it points to.
bool writeEntry(const QString& path, const QByteArray& text) {
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.tallyo.desktop.XXXXXX"));
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::optional<QString> program) : program_(std::move(program)) {}

QString XdgAutostartLoginItem::program() const {
    return program_ ? *program_ : launchCommand(QCoreApplication::applicationFilePath());
}

QString XdgAutostartLoginItem::launchCommand(const QString& executable) {
    const QString onPath = QStandardPaths::findExecutable(programName);
    if (!onPath.isEmpty() && sameFile(onPath, executable))
        return programName;
    return executable;
}

QString XdgAutostartLoginItem::resolvedProgram(const QString& program) {
    if (program.isEmpty())
        return {};
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString XdgAutostartLoginItem::entryPath() const {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return QDir(configHome).filePath(QStringLiteral("autostart/") + entryName);
}

QString XdgAutostartLoginItem::execValue(const QString& program) {
    QString argument = program;
    if (std::any_of(program.begin(), program.end(), needsQuotes)) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
        argument = quoted;
    }
    argument.replace(u'%', QStringLiteral("%%"));
    return escapeString(argument);
}

std::optional<QStringList> XdgAutostartLoginItem::execArguments(const QString& value) {
    // Read as GIO reads it when it starts the entry at login: the key file's
    // escapes, then the shell's quoting (single quotes too).
    const QByteArray text = QStringLiteral("[Desktop Entry]\nExec=%1\n").arg(value).toUtf8();
    const std::optional<desktopFile::Entry> entry = desktopFile::read(text, QLocale::c());
    if (!entry || (entry->exec.isEmpty() && !value.trimmed().isEmpty()))
        return std::nullopt;
    return entry->exec;
}

QByteArray XdgAutostartLoginItem::entryText(const QString& program) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=tallyo\n"
                                  "Exec=") +
                   execValue(program) + QStringLiteral("\n");
    // Left after the program is removed, the entry starts nothing. A name a
    // reader would trim cannot be a plain string value; Exec alone names it.
    if (program.trimmed() == program && !program.isEmpty())
        text += QStringLiteral("TryExec=") + escapeString(program) + QStringLiteral("\n");
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n") +
            ownerKey + QStringLiteral("=true\n");
    return text.toUtf8();
}

std::optional<QString> XdgAutostartLoginItem::entryProgram(const QByteArray& entry) {
    const std::optional<desktopFile::Entry> read = desktopFile::read(entry, QLocale::c());
    // Both ways a desktop switches an autostart entry off.
    if (!read || read->hidden || !read->autostartEnabled || read->exec.isEmpty())
        return std::nullopt;
    return read->exec.first();
}

bool XdgAutostartLoginItem::registerItem() {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Another program's entry (or a link) by our name stays as it is; one
    // that already starts us will do.
    const Entry entry = readEntry(path);
    if (entry.exists && !isOurs(entry))
        return status() == Status::enabled;
    return writeEntry(path, entryText(program()));
}

bool XdgAutostartLoginItem::unregisterItem() {
    const QString path = entryPath();
    const Entry entry = readEntry(path);
    if (!entry.exists)
        return true;
    // Another program's entry is not ours to remove; it only fails the ask
    // when it starts us.
    if (!isOurs(entry))
        return status() != Status::enabled;
    return QFile::remove(path);
}

LoginItem::Status XdgAutostartLoginItem::status() const {
    const std::optional<QByteArray> text = namedFile::read(entryPath(), 64 * 1024);
    if (!text)
        return Status::notRegistered;
    const std::optional<QString> started = entryProgram(*text);
    if (!started || !sameProgram(*started, program()))
        return Status::notRegistered;
    return Status::enabled;
}

bool XdgAutostartLoginItem::repairItem() {
    const Entry entry = readEntry(entryPath());
    // Only an entry we wrote; a switched-off or unreadable one is the user's.
    if (!isOurs(entry))
        return false;
    const std::optional<QString> started = entryProgram(*entry.text);
    if (!started || !resolvedProgram(*started).isEmpty())
        return false;
    return writeEntry(entryPath(), entryText(program()));
}

LoginItem& LoginItem::system() {
    static XdgAutostartLoginItem item;
    return item;
}

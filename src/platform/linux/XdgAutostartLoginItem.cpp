#include "platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString entryName = QStringLiteral("tallyo.desktop");

// Characters that force an Exec argument into double quotes. Any space
// counts, since readers trim a value of whatever they take for a space (a
// form feed, a no-break space) before splitting it.
bool needsQuotes(QChar c) {
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    return c.isSpace() || reserved.contains(c);
}

// Undoes the escapes of a string-typed desktop entry value.
QString unescapeString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else {
            // Not a string escape: left for the quoting rules.
            out += c;
            out += next;
        }
    }
    return out;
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

// The keys of the [Desktop Entry] group; later duplicates win, as in
// most readers.
QHash<QString, QString> desktopEntryKeys(const QByteArray& bytes) {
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

bool sameProgram(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::optional<QString> program) : program_(std::move(program)) {}

QString XdgAutostartLoginItem::program() const {
    return program_ ? *program_ : QCoreApplication::applicationFilePath();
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
    const QString line = unescapeString(value);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == line.size())
                    return std::nullopt;
                const QChar next = line[++i];
                if (next != u'"' && next != u'`' && next != u'$' && next != u'\\')
                    return std::nullopt;
                current += next;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QByteArray XdgAutostartLoginItem::entryText(const QString& program) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=tallyo\n"
                                        "Exec=") +
                         execValue(program) +
                         QStringLiteral("\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

std::optional<QString> XdgAutostartLoginItem::entryProgram(const QByteArray& entry) {
    const QHash<QString, QString> keys = desktopEntryKeys(entry);
    // Both ways a desktop switches an autostart entry off.
    if (keys.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return std::nullopt;
    if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return std::nullopt;
    const std::optional<QStringList> arguments = execArguments(keys.value(QStringLiteral("Exec")));
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    return arguments->first();
}

bool XdgAutostartLoginItem::registerItem() {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entryText(program()));
    return file.commit();
}

bool XdgAutostartLoginItem::unregisterItem() {
    QFile file(entryPath());
    if (!file.exists())
        return true;
    return file.remove();
}

LoginItem::Status XdgAutostartLoginItem::status() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const std::optional<QString> started = entryProgram(file.readAll());
    if (!started || !sameProgram(*started, program()))
        return Status::notRegistered;
    return Status::enabled;
}

LoginItem& LoginItem::system() {
    static XdgAutostartLoginItem item;
    return item;
}

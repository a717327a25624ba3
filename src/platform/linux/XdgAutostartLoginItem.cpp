#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/DesktopFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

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
    const QString line = desktopFile::unescape(value);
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
    const QHash<QString, QString> keys = desktopFile::entryKeys(entry);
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

bool XdgAutostartLoginItem::repairItem() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A switched-off or unreadable entry is the user's: it stays as it is.
    const std::optional<QString> started = entryProgram(file.readAll());
    file.close();
    if (!started || !resolvedProgram(*started).isEmpty())
        return false;
    return registerItem();
}

LoginItem& LoginItem::system() {
    static XdgAutostartLoginItem item;
    return item;
}

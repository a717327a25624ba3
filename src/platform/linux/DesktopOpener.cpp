#include "platform/Opener.h"
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

// Splits at unquoted blanks; inside double quotes a backslash takes the next
// character literally. Nothing for an unterminated quote.
std::optional<QStringList> splitExec(const QString& line) {
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size()) {
                current += line[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inArg = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArg)
                args.append(std::exchange(current, {}));
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args.append(current);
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

namespace {

class DesktopOpener final : public Opener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void reveal(const QString& path) override { revealInFileManager(path); }

    bool launch(const DesktopEntry& entry) override {
        const auto args = DesktopEntries::execArguments(entry);
        if (!args)
            return false;
        QStringList rest = *args;
        const QString program = rest.takeFirst();
        return QProcess::startDetached(program, rest);
    }
};

} // namespace

Opener& Opener::system() {
    static DesktopOpener opener;
    return opener;
}

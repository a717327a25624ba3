/*
 * Scans key=value text line by line for the name key in one group, taking the bytes from the
 * caller or from a file.
 */
#include "platform/linux/FlatpakInfo.h"

#include "platform/NamedFile.h"

#include <QFile>
#include <QList>

#include <limits>

std::optional<QString> flatpakInfoName(const QByteArray& info) {
    // Each group header sets this anew, so a name= line under another group is passed over.
    bool application = false;
    for (const QByteArray& raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            application = line == "[Application]";
        else if (application && line.startsWith("name="))
            return QString::fromUtf8(line.mid(5).trimmed());
    }
    return std::nullopt;
}

std::optional<QString> flatpakInfoNameAt(const QString& path) {
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return flatpakInfoName(file.read(16384));
}

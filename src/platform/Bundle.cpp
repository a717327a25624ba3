/*
 * Finds the program's information file and resource folder relative to the folder of its
 * executable. The functions without a folder argument take it from the running application and
 * pass it to their counterparts, which work for whatever folder they are given. Both lookups are
 * made afresh on each call.
 */
#include "platform/Bundle.h"

#include "platform/NamedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace Bundle {

QString identifier() {
    return QStringLiteral("app.tallyo.mac");
}

std::optional<QJsonObject> infoFromFolder(const QString& programFolder) {
    const QDir folder(programFolder);
    const QStringList candidates{folder.filePath(QStringLiteral("tallyo-info.json")),
                                 folder.filePath(QStringLiteral("../share/tallyo/info.json"))};
    for (const QString& path : candidates) {
        // A few lines of the build's; anything else here is not read.
        const std::optional<QByteArray> contents = namedFile::read(path, qint64(1) << 20);
        if (!contents)
            continue;
        // The first file that can be read decides: if its contents do not parse, the result is
        // nothing and the second candidate is not tried.
        return parseInfo(*contents);
    }
    return std::nullopt;
}

std::optional<QJsonObject> parseInfo(const QByteArray& contents) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString buildVersion() {
    return QStringLiteral(TALLYO_VERSION);
}

std::optional<QJsonObject> info() {
    // applicationDirPath() needs an existing application object, so before one is made there is no
    // information to give.
    if (!QCoreApplication::instance())
        return std::nullopt;
    return infoFromFolder(QCoreApplication::applicationDirPath());
}

QString resourceFolderFrom(const QString& programFolder) {
    const QString installed = QDir(programFolder).filePath(QStringLiteral("../share/tallyo"));
    // The check needs a real directory, not just an existing name. Cleaning then folds the "..",
    // so from /usr/bin the result lies under /usr/share.
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return programFolder;
}

QString resourceFolder() {
    if (!QCoreApplication::instance())
        return {};
    return resourceFolderFrom(QCoreApplication::applicationDirPath());
}

} // namespace Bundle

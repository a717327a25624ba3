#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return document.object();
    }
    return std::nullopt;
}

std::optional<QJsonObject> info() {
    if (!QCoreApplication::instance())
        return std::nullopt;
    return infoFromFolder(QCoreApplication::applicationDirPath());
}

} // namespace Bundle

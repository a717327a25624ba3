#include "platform/linux/QSettingsUserDefaults.h"

#include "platform/Bundle.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString QSettingsUserDefaults::domainFile(const QString& folder, const QString& domain) {
    return QDir(folder).filePath(domain + QStringLiteral(".conf"));
}

QSettingsUserDefaults::QSettingsUserDefaults(const QString& folder, const QString& domain)
    : folder_(folder),
      settings_(std::make_unique<QSettings>(domainFile(folder, domain), QSettings::IniFormat)) {}

void QSettingsUserDefaults::sync() {
    // The settings file keeps the mode it finds when it is rewritten: made
    // owner-only before its first write, it is never readable by others.
    privateFile::prepare(settings_->fileName());
    settings_->sync();
}

std::optional<QVariant> QSettingsUserDefaults::object(const QString& key) const {
    if (!settings_->contains(key))
        return std::nullopt;
    return settings_->value(key);
}

void QSettingsUserDefaults::setObject(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    sync();
}

void QSettingsUserDefaults::removeObject(const QString& key) {
    if (!settings_->contains(key))
        return;
    settings_->remove(key);
    sync();
}

QVariantMap QSettingsUserDefaults::persistentDomain(const QString& name) const {
    QVariantMap domain;
    // A domain name is one file name, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral(".") ||
        name == QStringLiteral(".."))
        return domain;
    const QString file = domainFile(folder_, name);
    if (!QFileInfo(file).isFile())
        return domain;
    const QSettings other(file, QSettings::IniFormat);
    for (const QString& key : other.allKeys())
        domain.insert(key, other.value(key));
    return domain;
}

UserDefaults& UserDefaults::standard() {
    static auto* defaults = new QSettingsUserDefaults(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), Bundle::identifier());
    return *defaults;
}

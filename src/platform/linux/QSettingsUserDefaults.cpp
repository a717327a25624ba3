#include "platform/linux/QSettingsUserDefaults.h"

#include "platform/Bundle.h"
#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

QString QSettingsUserDefaults::domainFile(const QString& folder, const QString& domain) {
    return QDir(folder).filePath(domain + QStringLiteral(".conf"));
}

QSettingsUserDefaults::QSettingsUserDefaults(const QString& folder, const QString& domain)
    : QSettingsUserDefaults(InFile{domainFile(folder, domain), folder}) {}

QSettingsUserDefaults::QSettingsUserDefaults(const InFile& location)
    : folder_(location.domainsFolder),
      settings_(std::make_unique<QSettings>(location.file, QSettings::IniFormat)) {}

QString QSettingsUserDefaults::settingsFile(const QString& configFolder) {
    return QDir(configFolder).filePath(QStringLiteral("tallyo/tallyo.conf"));
}

QString QSettingsUserDefaults::earlierSettingsFile(const QString& configFolder) {
    return domainFile(configFolder, Bundle::identifier());
}

namespace {

// The settings hold nothing secret, but nothing of the user's is for others.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

bool writeWhole(const QString& path, const QByteArray& contents) {
    if (!privateFile::makeFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(ownerOnly);
    file.write(contents);
    return file.commit();
}

// "<file>.migrated", or "<file>.migrated.N" when an earlier move left one.
QString freeMigratedName(const QString& file) {
    QString name = file + QStringLiteral(".migrated");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = file + QStringLiteral(".migrated.%1").arg(n);
    return name;
}

// An earlier version made the folder with the umask's mode and kept the
// moved file with its own; both are tightened on every start. A link is
// never followed to tighten what it points to.
void tightenKept(const QString& earlier, const QString& current) {
    const auto tighten = [](const QString& path) {
        const QFileInfo info(path);
        if (!info.isSymLink() && info.exists())
            privateFile::tighten(path);
    };
    tighten(QFileInfo(current).absolutePath());
    const QFileInfo earlierInfo(earlier);
    const QStringList kept = earlierInfo.dir().entryList({earlierInfo.fileName() + QStringLiteral(".migrated*")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : kept)
        tighten(earlierInfo.dir().filePath(name));
}

} // namespace

QSettingsUserDefaults::Move QSettingsUserDefaults::moveEarlierSettings(const QString& earlier,
                                                                      const QString& current) {
    tightenKept(earlier, current);
    const QFileInfo currentInfo(current);
    if (currentInfo.exists() || currentInfo.isSymLink())
        return {};
    const QFileInfo earlierInfo(earlier);
    if (!earlierInfo.exists())
        return {};

    // A regular file of a sane size only; a huge one would be copied whole
    // and read on every start.
    std::optional<QByteArray> contents = namedFile::read(earlier, maxEarlierBytes);
    if (contents && QSettings(earlier, QSettings::IniFormat).status() != QSettings::NoError)
        contents.reset();
    if (!contents) {
        // Begun empty, so the next start does not tell again.
        if (!writeWhole(current, {}))
            return {};
        // A plain file refused for what it holds is kept aside as a moved one
        // is, and as private; anything else is left exactly where it is.
        if (!earlierInfo.isFile() || earlierInfo.isSymLink() || !earlierInfo.isReadable())
            return {Move::Outcome::unreadable, earlier};
        const QString aside = freeMigratedName(earlier);
        if (!QFile::rename(earlier, aside)) {
            privateFile::tighten(earlier);
            return {Move::Outcome::unreadable, earlier};
        }
        privateFile::tighten(aside);
        return {Move::Outcome::unreadable, aside};
    }

    // The bytes as they are: every value keeps the form it was stored in.
    if (!writeWhole(current, *contents))
        return {};
    const QString migrated = freeMigratedName(earlier);
    if (!QFile::rename(earlier, migrated)) {
        privateFile::tighten(earlier);
        return {Move::Outcome::moved, earlier};
    }
    privateFile::tighten(migrated);
    return {Move::Outcome::moved, migrated};
}

QString QSettingsUserDefaults::unreadableNotice(const QString& keptAt) {
    return QStringLiteral("Couldn't read your earlier settings — the file was kept at ") + keptAt;
}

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

namespace {

std::optional<QString>& standardNotice() {
    static std::optional<QString> notice;
    return notice;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    static auto* defaults = [] {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString file = QSettingsUserDefaults::settingsFile(config);
        const QSettingsUserDefaults::Move move =
            QSettingsUserDefaults::moveEarlierSettings(QSettingsUserDefaults::earlierSettingsFile(config), file);
        if (move.outcome == QSettingsUserDefaults::Move::Outcome::unreadable)
            standardNotice() = QSettingsUserDefaults::unreadableNotice(move.keptAt);
        return new QSettingsUserDefaults(QSettingsUserDefaults::InFile{file, config});
    }();
    return *defaults;
}

std::optional<QString> UserDefaults::takeStandardNotice() {
    return std::exchange(standardNotice(), std::nullopt);
}

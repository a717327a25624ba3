#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

#include <memory>

// Domains as INI files in one folder: the domain "app.tallyo.mac" is
// <folder>/app.tallyo.mac.conf. Every change is written out at once.
class QSettingsUserDefaults final : public UserDefaults {
public:
    QSettingsUserDefaults(const QString& folder, const QString& domain);
    // The program's own settings in `file`; other domains are read from
    // `domainsFolder`.
    struct InFile {
        QString file;
        QString domainsFolder;
    };
    explicit QSettingsUserDefaults(const InFile& location);

    // The program's settings file in a config folder ("tallyo/tallyo.conf"),
    // and where an earlier version kept them ("app.tallyo.mac.conf").
    static QString settingsFile(const QString& configFolder);
    static QString earlierSettingsFile(const QString& configFolder);

    // The first start that finds the earlier file and no current one moves
    // its contents over whole and renames it "<name>.migrated" (it is never
    // deleted). An earlier file that cannot be read stays where it is, and
    // an empty current file is begun, so the user is told once. One that
    // reads but holds no settings (not INI, or larger than `maxEarlierBytes`,
    // which no settings file of ours ever was) is told the same way and kept
    // aside under the moved file's name, as private as a moved one.
    // Every start makes the current file's folder and the kept files the
    // user's alone, whatever an earlier version left.
    static constexpr qint64 maxEarlierBytes = qint64(4) << 20;
    struct Move {
        enum class Outcome { nothing, moved, unreadable };
        Outcome outcome = Outcome::nothing;
        QString keptAt; // the earlier file, as it is now named
    };
    static Move moveEarlierSettings(const QString& earlier, const QString& current);
    // What the user is told about an unreadable earlier file.
    static QString unreadableNotice(const QString& keptAt);

    std::optional<QVariant> object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void removeObject(const QString& key) override;
    QVariantMap persistentDomain(const QString& name) const override;

    QString fileName() const { return settings_->fileName(); }
    static QString domainFile(const QString& folder, const QString& domain);

private:
    void sync();

    QString folder_;
    std::unique_ptr<QSettings> settings_;
};

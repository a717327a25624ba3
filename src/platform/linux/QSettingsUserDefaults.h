#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

#include <memory>

// Domains as INI files in one folder: the domain "app.tallyo.mac" is
// <folder>/app.tallyo.mac.conf. Every change is written out at once.
class QSettingsUserDefaults final : public UserDefaults {
public:
    QSettingsUserDefaults(const QString& folder, const QString& domain);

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

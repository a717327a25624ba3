#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Device-bound settings and flags, kept apart from the data file: one domain
// per program identifier, each its own settings file.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, also when it is false, 0 or empty; nothing when the
    // key is absent.
    virtual std::optional<QVariant> object(const QString& key) const = 0;
    virtual void setObject(const QString& key, const QVariant& value) = 0;
    // Removing an absent key does nothing.
    virtual void removeObject(const QString& key) = 0;
    // Every key and value of another domain; empty when it does not exist.
    virtual QVariantMap persistentDomain(const QString& name) const = 0;

    // false when absent.
    bool boolValue(const QString& key) const;
    void setBool(const QString& key, bool value) { setObject(key, value); }

    // The program's own domain: $XDG_CONFIG_HOME/tallyo/tallyo.conf. Its first
    // use moves the settings of an earlier version
    // ($XDG_CONFIG_HOME/app.tallyo.mac.conf) there.
    static UserDefaults& standard();
    // What the user is to be told about that move (an earlier file that could
    // not be read, and where it was kept), once; nothing otherwise.
    static std::optional<QString> takeStandardNotice();
};

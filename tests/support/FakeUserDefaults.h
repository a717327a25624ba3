/*
 * Keeps the program's defaults in one map and named domains in another, so what setObject() stores
 * does not show up in persistentDomain().
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QHash>

// Defaults domains in memory: the program's own, and others by name.
class FakeUserDefaults final : public UserDefaults {
public:
    std::optional<QVariant> object(const QString& key) const override {
        const auto it = values.constFind(key);
        // A missing key gives nullopt, which differs from a key stored with an invalid QVariant.
        return it == values.constEnd() ? std::nullopt : std::optional(*it);
    }
    void setObject(const QString& key, const QVariant& value) override {
        values.insert(key, value);
        ++writes;
    }
    void removeObject(const QString& key) override {
        // Removing an absent key changes nothing but still counts as a write.
        values.remove(key);
        ++writes;
    }
    QVariantMap persistentDomain(const QString& name) const override { return domains.value(name); }

    QVariantMap values;
    QHash<QString, QVariantMap> domains;
    int writes = 0;
};

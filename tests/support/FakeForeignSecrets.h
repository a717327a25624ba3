#pragma once

#include "platform/ForeignSecrets.h"

#include <QHash>
#include <QStringList>

// Another program's keyring items, kept in memory; `refused` names the items
// the keyring will not hand out (locked, or a prompt that timed out).
class FakeForeignSecrets final : public ForeignSecrets {
public:
    struct Entry {
        QString value;
        std::optional<QDateTime> modified;
        QByteArray secret;
        bool refused = false;
    };
    QList<Entry> entries;
    bool listingFails = false;
    QStringList reads; // the values read, in order

    std::optional<QList<Item>> list(const QString&, const QString& prefix) override {
        if (listingFails)
            return std::nullopt;
        QList<Item> items;
        for (const Entry& e : entries)
            if (e.value.startsWith(prefix))
                items.append({e.value, e.modified});
        return items;
    }
    Secret read(const QString&, const QString& value) override {
        reads << value;
        for (const Entry& e : entries)
            if (e.value == value)
                return e.refused ? Secret{Status::refused, {}} : Secret{Status::found, e.secret};
        return {Status::missing, {}};
    }
};

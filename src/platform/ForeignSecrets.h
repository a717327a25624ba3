#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Read-only look-ups of another program's items in the user's keyring (the
// Secret Service), found by an attribute's value. Nothing is ever written,
// unlocked for good or deleted. Every call is bounded in time.
class ForeignSecrets {
public:
    virtual ~ForeignSecrets() = default;

    struct Item {
        QString value; // the attribute's value that matched
        std::optional<QDateTime> modified;
    };
    // Items whose `attribute` begins with `prefix`, attributes only (no
    // secret); nothing when the keyring could not be asked.
    virtual std::optional<QList<Item>> list(const QString& attribute, const QString& prefix) = 0;

    enum class Status { found, missing, refused };
    struct Secret {
        Status status = Status::missing;
        QByteArray bytes;
    };
    // The secret of the item whose `attribute` equals `value`. A locked
    // keyring that stays locked, a refusal and a time-out are `refused`.
    virtual Secret read(const QString& attribute, const QString& value) = 0;

    // The Secret Service through libsecret, loaded on first use.
    static ForeignSecrets& system();
};

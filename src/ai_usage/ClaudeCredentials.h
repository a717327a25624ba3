#pragma once

#include "platform/ForeignSecrets.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Claude Code's own sign-in, read and never written: its keyring items, then
// its credentials file ~/.claude/.credentials.json.
namespace ClaudeUsage {

inline constexpr const char* keyringAttribute = "service";
inline constexpr const char* keyringService = "Claude Code-credentials";

struct Creds {
    QString token; // only ever sent in an Authorization header
    std::optional<QDateTime> expires;
    std::optional<QString> plan;
};

// The keyring items to try: the exact name first, then newest first, items
// without a date last; equal keys keep the keyring's order.
QList<QString> orderKeychainServices(QList<ForeignSecrets::Item> items);

// One credential document; nothing when it is unusable or expired at `now`.
std::optional<Creds> parseCreds(const QByteArray& bytes, const QDateTime& now);

// The first usable sign-in. `keychainDenied` is cleared when the keyring
// could be listed and set when it refused an item (a time-out included).
std::optional<Creds> loadCreds(ForeignSecrets* secrets, const QString& home, const QDateTime& now,
                               bool& keychainDenied);

} // namespace ClaudeUsage

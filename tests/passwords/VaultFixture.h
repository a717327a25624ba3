/*
 * Gives the vault tests their common ground. The members above the vault are what it works with,
 * so they must stay above: they are built first and outlive it. A second make() gives another
 * vault over the same file and keyring, which lets a test reopen what was saved.
 */
#pragma once

#include "passwords/Vault.h"
#include "support/FakeKeychain.h"
#include "support/FakeOwnerAuthentication.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QStringList>

#include <memory>

// A vault over a fake keyring and owner check, its file in a fresh folder;
// the messages it shows are kept.
struct VaultFixture {
    ManualClock clock;
    FakeKeychain keychain;
    ScopedKeychainBackend scope{keychain};
    FakeOwnerAuthentication owner;
    TempDir dir;
    QStringList messages;
    ListNotices notices{messages};
    std::unique_ptr<Vault> vault = make();

    std::unique_ptr<Vault> make() {
        auto v = std::make_unique<Vault>(Vault::Services{clock, &owner, dir.file(QStringLiteral("vault.jorvvault"))});
        v->setNotices(notices);
        return v;
    }
    QString file() const { return dir.file(QStringLiteral("vault.jorvvault")); }
    // Calls value() on the keyring item, so a key must have been stored first; without one it
    // throws.
    QByteArray key() const { return keychain.item(QString::fromLatin1(Vault::keyAccount)).value().data; }

    Credential login(const QString& title, const QString& website = {}, const QString& username = {},
                     const QString& password = QStringLiteral("secret")) {
        Credential c = Credential::make(clock.now());
        c.title = title;
        c.website = website;
        c.username = username;
        c.password = password;
        return c;
    }
};

/*
 * Provides the fixture of the messaging tests: one real service on fake surroundings, and other
 * members who are only keys and a name. Tests drive the service directly or through its relay,
 * then read its topics, the recorded toasts and the store. The service keeps references to the
 * other members of the fixture, so those are declared before it and outlive it.
 */
#pragma once

#include "n2n/N2N.h"
#include "n2n/TestRelay.h"

#include "platform/Crypto.h"
#include "support/FakeKeychain.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <memory>

// Another member's computer, played by hand: its own keys, and payloads
// sealed with them.
struct Peer {
    // Both are random private keys, so any two peers differ. The identity key signs and gives the
    // id; the agreement key gives ka.
    QByteArray identity = crypto::randomBytes(32);
    QByteArray agreement = crypto::randomBytes(32);
    QString name = QStringLiteral("Bea");

    QString id() const { return QString::fromLatin1(crypto::ed25519PublicKey(identity)->toBase64()); }
    QString ka() const { return QString::fromLatin1(crypto::x25519PublicKey(agreement)->toBase64()); }

    // Every call makes a new payload id; to replay a message, apply the same object twice. The
    // time is in seconds with the milliseconds as a fraction, so 1500 ms becomes 1.5.
    n2n::Payload payload(N2NMessage::Kind kind, const QString& text, const QString& topic, const QDateTime& at) const {
        n2n::Payload p;
        p.id = n2n::newUuidText();
        p.topic = topic;
        p.kind = kind;
        p.from = *crypto::ed25519PublicKey(identity);
        p.name = name;
        p.text = text;
        p.ts = double(at.toMSecsSinceEpoch()) / 1000.0;
        p.ka = *crypto::x25519PublicKey(agreement);
        return p;
    }
    // Takes the topic's key from the caller and signs with this peer's own identity.
    QString seal(const n2n::Payload& p, const QByteArray& key) const { return *n2n::seal(p, key, identity); }
};

// One messaging service over a store, a fake keyring, a relay on 127.0.0.1
// and a notch that records what it is asked to show.
struct N2NHarness {
    StoreEnvironment env;
    FakeKeychain keychain;
    ScopedKeychainBackend scoped{keychain};
    std::unique_ptr<Store> store;
    TestRelay relay;
    QStringList toasts;
    // Read through a callback each time the service asks, so a test can change it midway.
    bool showsMessaging = false;
    int expands = 0;
    int collapses = 0;
    std::unique_ptr<N2N> n2n;

    explicit N2NHarness(bool on = true) {
        // The relay listens before make reads its URL, and the setting is written before the
        // service starts.
        relay.listen();
        store = std::make_unique<Store>(env.services());
        if (on)
            store->updateSettings([](Preferences& p) { p.n2nEnabled = true; });
        make();
    }

    void make() {
        // The old service must be gone before the new one opens the same folder; assigning alone
        // would build the second while the first still lives. Store, keyring, relay and toasts
        // stay, so calling this again acts as a restart of the app.
        n2n.reset();
        n2n = std::make_unique<N2N>(
            N2N::Services{.store = *store,
                          .clock = env.clock,
                          .dialogs = env.dialogs,
                          .folder = env.dir.path(),
                          .relay = relay.url(),
                          .inviteFolder = env.dir.file(QStringLiteral("invites")),
                          .fullName = [] { return QStringLiteral("Ada  Lovelace King"); },
                          .timeScale = 0.01},
            N2N::Notch{.toast = [this](const QString& text) { toasts << text; },
                       .expand = [this] { ++expands; },
                       .collapse = [this] { ++collapses; },
                       .shows = [this] { return showsMessaging; }});
    }

    QString statePath() const { return env.dir.file(QStringLiteral("n2n.json")); }

    // A topic this computer created, with its key.
    QString createTopic(const QString& name = QStringLiteral("Crew")) {
        // New topics go to the front, so the first is the one just made. This needs a keyring that
        // answers at once; while it is still asking, there is no topic yet to return.
        n2n->createTopic(name, false);
        return n2n->topics().first().id;
    }
    QByteArray keyOf(const QString& topicID) const {
        // Empty when no key is stored for the topic.
        auto item = keychain.item(N2N::topicKeyAccount(topicID));
        return item ? item->data : QByteArray();
    }
    // Returns false when the time runs out, so callers have to assert the result.
    bool settle(const std::function<bool()>& done, int ms = 5000) { return widgettest::spinUntil(done, ms); }
};

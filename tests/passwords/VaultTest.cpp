/*
 * Drives a vault through unlock, change, save and lock over the fakes of VaultFixture. An unlock
 * needs the owner's yes, a fitting key from the keyring, made only if there is neither key nor
 * file, and a file which that key opens. The tests take these away in turn and check that the
 * vault stays locked, that nothing stored is lost and which message is shown. Others cover what an
 * open vault does with its list: titles, dates, history, order and the automatic lock. Time moves
 * only through the fixture's clock.
 */
#include "VaultFixture.h"
#include "support/FifoWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using Result = OwnerAuthentication::Result;

// A keyring whose look-ups go unanswered, as a locked or hung one does.
class SilentKeychain final : public KeychainBackend {
public:
    std::optional<QByteArray> read(const QString&) override { return std::nullopt; }
    // A failed look-up is not the answer "no such item": it leaves open whether a key exists, so a
    // vault must not make one on it.
    KeychainLookup lookup(const QString&) override { return {KeychainLookup::Status::failed, {}}; }
    bool contains(const QString&) override { return false; }
    // Reports success, so a vault that did try to store a key would get through and be seen in
    // adds.
    bool add(const QString&, const QByteArray&, KeychainAccessible) override {
        ++adds;
        return true;
    }
    bool update(const QString&, const QByteArray&) override { return false; }
    void remove(const QString&) override {}
    int adds = 0;
};

TEST(VaultTest, FirstUnlockMakesOneKeyAndOpensEmpty) {
    VaultFixture f;
    int completions = 0;
    f.vault->unlock([&] { ++completions; });
    // The fakes answer within the call, so the result can be read right after it.
    EXPECT_TRUE(f.vault->isUnlocked());
    EXPECT_EQ(completions, 1);
    // The first open makes the vault, and its question says so.
    EXPECT_EQ(f.owner.reasons, QStringList{QStringLiteral("create your vault")});
    const auto item = f.keychain.item(QStringLiteral("vault.key"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->data.size(), 32);
    EXPECT_EQ(item->accessible, KeychainAccessible::whenUnlockedThisDeviceOnly);
    // The first open makes the vault, empty, so the next lock is a locked vault.
    EXPECT_TRUE(f.vault->hasFile());
    QFile empty(f.file());
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(Vault::open(item->data, empty.readAll()).value().size(), 0);
    empty.close();

    f.vault->upsert(f.login(QStringLiteral("Bank")));
    EXPECT_TRUE(f.vault->hasFile());
    // Qt reports the rights of the running user beside those of the owner, so a file that its
    // owner alone can read and write shows four flags.
    EXPECT_EQ(QFile::permissions(f.file()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The key the keyring holds opens the file.
    QFile file(f.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Vault::open(item->data, file.readAll()).value().size(), 1);

    // A later unlock uses the same key and adds nothing.
    f.vault->lock();
    f.vault->unlock();
    EXPECT_EQ(f.owner.reasons,
              (QStringList{QStringLiteral("create your vault"), QStringLiteral("unlock your passwords")}));
    EXPECT_EQ(f.keychain.accounts(), QStringList{QStringLiteral("vault.key")});
    EXPECT_EQ(f.keychain.item(QStringLiteral("vault.key"))->data, item->data);
    EXPECT_EQ(f.vault->items().size(), 1);
}

// A key of 32 bytes found without a vault file is used as it stands: the unlock succeeds and the
// keyring entry keeps its bytes.
TEST(VaultTest, ExistingKeyIsUsedAndNeverReplaced) {
    VaultFixture f;
    const QByteArray key(32, '\x07');
    f.keychain.put(QStringLiteral("vault.key"), key, KeychainAccessible::whenUnlockedThisDeviceOnly);
    f.vault->unlock();
    ASSERT_TRUE(f.vault->isUnlocked());
    EXPECT_EQ(f.key(), key);
}

// With a file there, a new key could not open it, so none is made; a key of another length is left
// in place even without a file. An unreachable keyring gets its own message, because unlocking it
// and trying again can help.
TEST(VaultTest, KeyProblemsKeepTheVaultLockedAndTheFileUntouched) {
    struct Case {
        const char* name;
        std::function<void(VaultFixture&)> arrange;
        bool withFile;
        QString message;
    };
    const QString locked = QStringLiteral("Your keyring is locked · unlock it, then try again");
    const QString cannot = QStringLiteral("Couldn't open your passwords");
    const Case cases[] = {
        {"no key but a file", [](VaultFixture&) {}, true, cannot},
        {"a key of another length and a file",
         [](VaultFixture& f) { f.keychain.put(QStringLiteral("vault.key"), "short"); }, true, cannot},
        {"a key of another length and no file",
         [](VaultFixture& f) { f.keychain.put(QStringLiteral("vault.key"), "short"); }, false, cannot},
        {"an unreachable keyring and a file", [](VaultFixture& f) { f.keychain.setAvailable(false); }, true, locked},
        {"an unreachable keyring and no file", [](VaultFixture& f) { f.keychain.setAvailable(false); }, false,
         locked},
    };
    for (const Case& c : cases) {
        VaultFixture f;
        // No vault that could open, yet it has to stay at its own path: with no usable key the
        // unlock cannot tell a damaged file from a good one, so it must not set it aside.
        const QByteArray original = "sealed by another key, kept as it is";
        if (c.withFile)
            f.dir.write(QStringLiteral("vault.jorvvault"), original);
        const QStringList before = f.keychain.accounts();
        c.arrange(f);
        const auto itemBefore = f.keychain.item(QStringLiteral("vault.key"));
        f.vault->unlock();
        EXPECT_FALSE(f.vault->isUnlocked()) << c.name;
        EXPECT_FALSE(f.vault->unlocking()) << c.name;
        EXPECT_EQ(f.messages, QStringList{c.message}) << c.name;
        f.keychain.setAvailable(true);
        EXPECT_EQ(f.keychain.item(QStringLiteral("vault.key")), itemBefore) << c.name;
        if (c.withFile) {
            EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault")), original) << c.name;
        }
        // The list of a locked vault is empty, so a save now would put an empty list over the
        // logins in the file.
        EXPECT_FALSE(f.vault->save()) << c.name;
    }
}

// The keyring layer's plain read cannot tell a locked keyring from an empty
// one: the vault asks the look-up that can, and makes no key on silence.
TEST(VaultTest, SilentKeyringNeverGetsANewKey) {
    VaultFixture f;
    SilentKeychain silent;
    ScopedKeychainBackend scope(silent);
    f.vault->unlock();
    EXPECT_FALSE(f.vault->isUnlocked());
    EXPECT_EQ(silent.adds, 0);
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Your keyring is locked · unlock it, then try again")});
}

TEST(VaultTest, UndecodableFileIsSetAsideNeverOverwritten) {
    VaultFixture f;
    f.vault->unlock();
    f.vault->upsert(f.login(QStringLiteral("Bank")));
    f.vault->lock();
    QByteArray damaged = f.dir.read(QStringLiteral("vault.jorvvault"));
    // Byte 20 lies past the 12-byte nonce, in the ciphertext, so the tag no longer matches though
    // the length is right.
    damaged[20] = char(damaged[20] ^ 1);
    f.dir.write(QStringLiteral("vault.jorvvault"), damaged);

    f.vault->unlock();
    // This unlock only moves the file away and stays locked, so the message comes before an empty
    // vault takes the place of the old one.
    EXPECT_FALSE(f.vault->isUnlocked());
    EXPECT_EQ(f.messages, QStringList{QStringLiteral(
                              "Couldn't open your passwords · the file was kept as vault.jorvvault.unreadable")});
    EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault.unreadable")), damaged);

    // The next unlock starts afresh beside it; a second damaged file gets its own name.
    f.vault->unlock();
    // The path is free now and the key is still in the keyring, so this unlock makes a new, empty
    // vault.
    ASSERT_TRUE(f.vault->isUnlocked());
    f.vault->upsert(f.login(QStringLiteral("New")));
    EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault.unreadable")), damaged);
    f.vault->lock();
    f.dir.write(QStringLiteral("vault.jorvvault"), "garbage");
    f.vault->unlock();
    // The first name is taken, so a number is added; a move onto that name would lose the first
    // damaged file.
    EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault.unreadable-2")), QByteArray("garbage"));
    EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault.unreadable")), damaged);
}

// A FIFO at the vault (its writer hands over a vault that opens) or a file
// past the bound: the unlock never waits on it nor reads it, and keeps it
// aside as it keeps a file that does not open.
TEST(VaultTest, AFifoOrAHugeFileIsKeptAsideUnread) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a sparse file past the bound");
        VaultFixture f;
        f.vault->unlock();
        f.vault->upsert(f.login(QStringLiteral("Bank")));
        f.vault->lock();
        const QByteArray sealed = f.dir.read(QStringLiteral("vault.jorvvault"));
        ASSERT_FALSE(sealed.isEmpty());
        ASSERT_TRUE(QFile::remove(f.file()));
        std::optional<FifoWriter> writer;
        if (fifo) {
            writer.emplace(f.file(), sealed);
            ASSERT_TRUE(writer->made());
            writer->movedTo(f.file() + QStringLiteral(".unreadable"));
        } else {
            QFile file(f.file());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(sealed);
            // 64 × 1,048,576 + 1 = 67,108,865 bytes, one more than 64 MiB. Growing the file this
            // way writes no data where the file system supports holes, so it takes little room on
            // disk.
            ASSERT_TRUE(file.resize((qint64(64) << 20) + 1));
        }
        f.messages.clear();
        f.vault->unlock();
        EXPECT_FALSE(f.vault->isUnlocked());
        EXPECT_FALSE(f.vault->unlocking());
        EXPECT_EQ(f.messages, QStringList{QStringLiteral(
                                  "Couldn't open your passwords · the file was kept as vault.jorvvault.unreadable")});
        struct stat kept {};
        // stat() looks at the name without opening it; opening the FIFO to read could wait for a
        // writer.
        ASSERT_EQ(::stat(QFile::encodeName(f.file() + QStringLiteral(".unreadable")).constData(), &kept), 0);
        if (fifo)
            EXPECT_TRUE(S_ISFIFO(kept.st_mode));
        else
            EXPECT_EQ(kept.st_size, (qint64(64) << 20) + 1);
    }
}

// A failed or cancelled check leaves the vault locked without a message; one appears only when the
// owner could not be asked. The last row has a success ready, to show that it does not count when
// no check is available.
TEST(VaultTest, OwnerCheckOutcomes) {
    struct Case {
        const char* name;
        bool available;
        Result result;
        bool unlocked;
        QStringList messages;
    };
    const QStringList cannot{QStringLiteral("Can't verify it's you on this computer")};
    const Case cases[] = {
        {"success", true, Result::success, true, {}},
        {"failed", true, Result::failed, false, {}},
        {"cancelled", true, Result::cancelled, false, {}},
        {"unavailable answer", true, Result::unavailable, false, cannot},
        {"no way to ask", false, Result::success, false, cannot},
    };
    for (const Case& c : cases) {
        VaultFixture f;
        f.owner.available = c.available;
        f.owner.result = c.result;
        bool ran = false;
        f.vault->unlock([&] { ran = true; });
        EXPECT_EQ(f.vault->isUnlocked(), c.unlocked) << c.name;
        EXPECT_EQ(ran, c.unlocked) << c.name;
        EXPECT_EQ(f.messages, c.messages) << c.name;
        EXPECT_FALSE(f.vault->unlocking()) << c.name;
    }
}

TEST(VaultTest, OnePromptAtATimeAndUnlockWhileOpenRunsAtOnce) {
    VaultFixture f;
    f.owner.hold = true;
    int first = 0, second = 0;
    f.vault->unlock([&] { ++first; });
    EXPECT_TRUE(f.vault->unlocking());
    f.vault->unlock([&] { ++second; });
    // While a question is open, a further unlock is dropped together with its completion and is
    // not queued, so a caller cannot count on its completion being run.
    EXPECT_EQ(f.owner.reasons.size(), 1);
    ASSERT_TRUE(f.owner.answer(Result::success));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    f.clock.advance(100);
    int third = 0;
    f.vault->unlock([&] { ++third; });
    EXPECT_EQ(third, 1);
    EXPECT_EQ(f.owner.reasons.size(), 1);
    // An unlock of an open vault counts as use, so the idle time starts anew.
    EXPECT_EQ(f.vault->lastUse(), f.clock.now());
}

TEST(VaultTest, LockEmptiesTheList) {
    VaultFixture f;
    f.vault->unlock();
    f.vault->upsert(f.login(QStringLiteral("Bank")));
    f.vault->lock();
    EXPECT_FALSE(f.vault->isUnlocked());
    EXPECT_TRUE(f.vault->items().isEmpty());
}

TEST(VaultTest, AutoLockAfterTheChosenMinutes) {
    struct Case {
        std::optional<qint64> minutes;
        double idle;
        bool locked;
    };
    // A limit in minutes locks at exactly that many times 60 idle seconds: with 1 minute, 59 s
    // stays open and 60 s locks. Zero minutes locks at the first check, even with no time passed.
    // With lockMinutes left alone the limit is 300 s, five minutes.
    const Case cases[] = {
        {1, 59, false}, {1, 60, true}, {0, 0, true}, {std::nullopt, 299, false}, {std::nullopt, 300, true},
    };
    for (const Case& c : cases) {
        VaultFixture f;
        if (c.minutes)
            f.vault->lockMinutes = [m = *c.minutes] { return m; };
        f.vault->unlock();
        f.clock.advance(c.idle);
        f.vault->checkAutoLock();
        EXPECT_EQ(f.vault->isUnlocked(), !c.locked) << c.minutes.value_or(-1) << " " << c.idle;
    }
    // Use postpones it.
    VaultFixture f;
    f.vault->lockMinutes = [] { return qint64(1); };
    f.vault->unlock();
    f.clock.advance(50);
    f.vault->touch();
    f.clock.advance(50);
    f.vault->checkAutoLock();
    // 100 s have passed since the unlock but only 50 since touch(), which is under the limit of
    // 60.
    EXPECT_TRUE(f.vault->isUnlocked());
}

// The title is trimmed; when nothing is left the website's host takes its place, and without a
// website either it becomes "Login".
TEST(VaultTest, TitleRule) {
    struct Case {
        const char* title;
        const char* website;
        const char* stored;
    };
    const Case cases[] = {
        {"  Bank \n", "", "Bank"},
        {"   ", "https://www.github.com/login", "github.com"},
        {"", "", "Login"},
        {" ", "  ", "Login"},
    };
    for (const Case& c : cases) {
        VaultFixture f;
        f.vault->unlock();
        const Credential stored = f.vault->upsert(f.login(QString::fromUtf8(c.title), QString::fromUtf8(c.website)));
        EXPECT_EQ(stored.title, QString::fromUtf8(c.stored)) << c.title;
        EXPECT_EQ(f.vault->items().value(0).title, QString::fromUtf8(c.stored));
        EXPECT_EQ(stored.website, QString::fromUtf8(c.website)); // not trimmed
    }
}

TEST(VaultTest, UpsertDatesAndHistory) {
    VaultFixture f;
    f.vault->unlock();
    Credential draft = f.login(QStringLiteral("Bank"), {}, {}, QString());
    // A login new to the vault gets both dates from the clock at upsert(), whatever the draft
    // says, so these nine days are ignored.
    draft.createdAt = f.clock.now().addDays(-9);
    f.clock.advance(10);
    Credential stored = f.vault->upsert(draft);
    EXPECT_EQ(stored.createdAt, f.clock.now());
    EXPECT_EQ(stored.updatedAt, f.clock.now());

    // From empty: no history.
    f.clock.advance(10);
    stored.password = QStringLiteral("p0");
    stored = f.vault->upsert(stored);
    EXPECT_TRUE(stored.history.isEmpty());
    EXPECT_EQ(stored.updatedAt, f.clock.now());

    // Unchanged: the date stays, the file is still written.
    const QDateTime updated = stored.updatedAt;
    const QByteArray before = f.dir.read(QStringLiteral("vault.jorvvault"));
    f.clock.advance(10);
    stored = f.vault->upsert(stored);
    EXPECT_EQ(stored.updatedAt, updated);
    // Each save takes a new nonce, so the same logins still give different bytes.
    EXPECT_NE(f.dir.read(QStringLiteral("vault.jorvvault")), before);

    // Eleven changes keep the ten latest, newest first.
    for (int i = 1; i <= 11; ++i) {
        // The changes retire p0 to p10, eleven passwords. With room for ten, p0 falls out: p10 is
        // first and p1 last.
        f.clock.advance(1);
        stored.password = QStringLiteral("p%1").arg(i);
        stored = f.vault->upsert(stored);
    }
    ASSERT_EQ(stored.history.size(), 10);
    EXPECT_EQ(stored.history.first().password, QStringLiteral("p10"));
    EXPECT_EQ(stored.history.first().retiredAt, f.clock.now());
    EXPECT_EQ(stored.history.last().password, QStringLiteral("p1"));

    // The same password in another normal form is no change.
    stored.password = QStringLiteral("Cafe\u0301");
    stored = f.vault->upsert(stored);
    const qsizetype size = stored.history.size();
    stored.password = QStringLiteral("Caf\u00e9");
    stored = f.vault->upsert(stored);
    EXPECT_EQ(stored.history.size(), size);
}

TEST(VaultTest, OrderRemoveAndFill) {
    VaultFixture f;
    f.vault->unlock();
    // The titles are out of alphabetical order on purpose for the checks below: the list keeps the
    // order of adding, and an edit leaves its login in place.
    const Credential a = f.vault->upsert(f.login(QStringLiteral("B")));
    const Credential b = f.vault->upsert(f.login(QStringLiteral("A")));
    const Credential c = f.vault->upsert(f.login(QStringLiteral("C")));
    Credential changed = a;
    changed.notes = QStringLiteral("n");
    f.vault->upsert(changed);
    EXPECT_EQ(f.vault->items().at(0).id, a.id);
    f.vault->remove(b);
    ASSERT_EQ(f.vault->items().size(), 2);
    EXPECT_EQ(f.vault->items().at(1).id, c.id);

    f.clock.advance(30);
    const QDateTime updated = f.vault->items().at(1).updatedAt;
    f.vault->markFilled(c.id);
    EXPECT_EQ(f.vault->items().at(1).lastFilledAt, f.clock.now());
    // A fill is a use and not an edit, so updatedAt stays while lastFilledAt moves.
    EXPECT_EQ(f.vault->items().at(1).updatedAt, updated);
    const QByteArray file = f.dir.read(QStringLiteral("vault.jorvvault"));
    f.vault->markFilled(QUuid::createUuid()); // unknown: no save
    // Equal bytes show that nothing was written, as a save would have changed the nonce.
    EXPECT_EQ(f.dir.read(QStringLiteral("vault.jorvvault")), file);

    // What was written reads back the same.
    auto reopened = f.make();
    // A second vault on the same file and keyring has to read its list from disk, so the
    // comparison shows what was really saved.
    reopened->unlock();
    EXPECT_EQ(reopened->items(), f.vault->items());
}

TEST(VaultTest, FailedSaveIsShownAndTheChangeKept) {
    VaultFixture f;
    // The folder does not exist, so writes fail while the unlock and the changes still go through
    // in memory. Built without make(), this vault must be given its notices by hand.
    f.vault = std::make_unique<Vault>(
        Vault::Services{f.clock, &f.owner, f.dir.file(QStringLiteral("missing/vault.jorvvault"))});
    f.vault->setNotices(f.notices);
    f.vault->unlock();
    f.vault->upsert(f.login(QStringLiteral("Bank")));
    f.vault->upsert(f.login(QStringLiteral("Mail")));
    EXPECT_EQ(f.vault->items().size(), 2);
    EXPECT_TRUE(f.vault->saveFailed());
    // The first open could not make the file either.
    EXPECT_EQ(f.messages, QStringList(3, QStringLiteral("Couldn't save your passwords")));
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("missing")));
    // The changes were kept in memory, so one save after the folder exists writes the list and
    // clears the failure.
    EXPECT_TRUE(f.vault->save());
    EXPECT_FALSE(f.vault->saveFailed());
}

} // namespace

namespace {

// The keyring may ask the user before it gives or takes the vault's key (an
// unlock, a new keyring's password): the vault opens once it has answered,
// a refusal leaves it locked, and a vault gone meanwhile is never called.
TEST(VaultTest, TheKeyWaitsForTheKeyringsAnswer) {
    const struct {
        const char* name;
        bool allowed;
        bool vaultGoes;
    } cases[] = {{"answered", true, false}, {"cancelled", false, false}, {"the vault gone meanwhile", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VaultFixture f;
        f.keychain.setAsks(true);
        int completions = 0;
        f.vault->unlock([&] { ++completions; });
        EXPECT_FALSE(f.vault->isUnlocked());
        EXPECT_TRUE(f.vault->unlocking());
        // One request is out, the look-up of the key; the unlock goes on only when it is answered.
        ASSERT_EQ(f.keychain.waiting(), 1);
        if (c.vaultGoes)
            f.vault.reset();
        f.keychain.answer(c.allowed);
        // The look-up answered, the new key is asked for in turn.
        f.keychain.setAsks(false);
        f.keychain.answer(c.allowed);
        if (c.vaultGoes) {
            EXPECT_EQ(completions, 0);
            continue;
        }
        EXPECT_EQ(f.vault->isUnlocked(), c.allowed);
        EXPECT_FALSE(f.vault->unlocking());
        EXPECT_EQ(completions, c.allowed ? 1 : 0);
        // After a refusal neither a key nor a file may be left behind, so a later unlock starts
        // from the same state.
        EXPECT_EQ(f.keychain.item(QStringLiteral("vault.key")).has_value(), c.allowed);
        EXPECT_EQ(f.vault->hasFile(), c.allowed);
    }
}

} // namespace

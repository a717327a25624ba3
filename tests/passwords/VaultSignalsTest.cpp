/*
 * Checks that the vault names the login an operation touched, once and with its index where there
 * is one, and that the browser then remakes one row instead of the whole list. The Recorder turns
 * signals into short texts as they arrive and reads the vault's list inside the slot, so the texts
 * also show that the list had already changed by then. The browser test compares row widgets by
 * identity before and after each change.
 */
#include "VaultFixture.h"
#include "passwords/AutoFill.h"
#include "passwords/VaultBrowser.h"
#include "support/FakeKeyPoster.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>

namespace {

// Every signal the vault sends, as "name:title@index".
struct Recorder {
    QStringList heard;
    Recorder(Vault& vault) {
        auto title = [&vault](const QUuid& id) {
            for (const Credential& c : vault.items())
                if (c.id == id)
                    return c.title;
            // A "?" in the texts means that the signal came before the login was in the list, or
            // with an id that is not there.
            return QStringLiteral("?");
        };
        QObject::connect(&vault, &Vault::itemAdded, [this, title](const QUuid& id, int index) {
            heard << QStringLiteral("added:%1@%2").arg(title(id)).arg(index);
        });
        QObject::connect(&vault, &Vault::itemChanged,
                         [this, title](const QUuid& id) { heard << QStringLiteral("changed:") + title(id); });
        QObject::connect(&vault, &Vault::itemRemoved, [this, &vault](const QUuid& id, int index) {
            // The list must have lost the login before the signal goes out; the index tells where
            // it was.
            const bool gone = std::none_of(vault.items().begin(), vault.items().end(),
                                           [&](const Credential& c) { return c.id == id; });
            heard << QStringLiteral("removed@%1%2").arg(index).arg(gone ? "" : " (still there)");
        });
        QObject::connect(&vault, &Vault::lockChanged, [this] { heard << QStringLiteral("lock"); });
    }
};

TEST(VaultSignalsTest, EachOperationNamesItsLoginOnce) {
    VaultFixture f;
    f.vault->unlock();
    const Credential a = f.vault->upsert(f.login(QStringLiteral("A")));
    const Credential b = f.vault->upsert(f.login(QStringLiteral("B")));
    const Credential c = f.vault->upsert(f.login(QStringLiteral("C")));

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    Credential renamed = b;
    renamed.title = QStringLiteral("B2");
    // The rows run in order on one vault, each on what the last one left. With A, B and C in place
    // D lands at 3, removing B2 gives 1, and A, still in front, gives 0. C and D are the two left
    // at the end.
    const std::vector<Case> cases = {
        {"add", [&] { f.vault->upsert(f.login(QStringLiteral("D"))); }, {"added:D@3"}},
        {"edit", [&] { f.vault->upsert(renamed); }, {"changed:B2"}},
        {"fill", [&] { f.vault->markFilled(c.id); }, {"changed:C"}},
        {"fill unknown", [&] { f.vault->markFilled(QUuid::createUuid()); }, {}},
        {"remove middle", [&] { f.vault->remove(renamed); }, {"removed@1"}},
        {"remove unknown", [&] { f.vault->remove(f.login(QStringLiteral("X"))); }, {}},
        {"remove first", [&] { f.vault->remove(a); }, {"removed@0"}},
        {"lock", [&] { f.vault->lock(); }, {"lock"}},
        {"lock again", [&] { f.vault->lock(); }, {}},
        {"unlock", [&] { f.vault->unlock(); }, {"lock", "lock"}}, // asking, then open
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Recorder r(*f.vault);
        k.run();
        EXPECT_EQ(r.heard, k.expected);
        // The connected lambdas hold a pointer to r, which goes at the end of this round; without
        // this the next row would call into it.
        QObject::disconnect(f.vault.get(), nullptr, nullptr, nullptr);
    }
    // The unlock brought the logins back whole.
    ASSERT_EQ(f.vault->items().size(), 2);
}

TEST(VaultSignalsTest, RefusedUnlockTellsOnlyTheLock) {
    VaultFixture f;
    // Holds the question open until answer() is called, so that unlocking() can be seen in
    // between.
    f.owner.hold = true;
    Recorder r(*f.vault);
    f.vault->unlock();
    EXPECT_TRUE(f.vault->unlocking());
    ASSERT_TRUE(f.owner.answer(OwnerAuthentication::Result::failed));
    EXPECT_FALSE(f.vault->isUnlocked());
    // The first tells that the question is open, the second that it ended without an unlock.
    EXPECT_EQ(r.heard, (QStringList{"lock", "lock"}));
}

// The browser over a vault, no window in front.
struct BrowserFixture : VaultFixture {
    FakeKeyPoster keys;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    AutoFill fill{AutoFill::Services{keys, pasteboard, workspace, clock}, *vault};
    PasswordsLinks links{*vault, fill, clock, dialogs, [](const QString&) {}, [] {},
                         [] { return QStringLiteral("Ctrl+Alt+P"); }, [](const QUrl&) {}};
};

// The login rows of the list by title, top to bottom.
QMap<QString, QPointer<QAbstractButton>> rowsOf(const VaultBrowser& b) {
    // The map sorts by title, so keys() tells which rows exist; the order on screen is checked
    // through listTexts(). A QPointer turns null when its row is deleted, so a new row at the same
    // address is not taken for the old one.
    QMap<QString, QPointer<QAbstractButton>> rows;
    for (QAbstractButton* row : b.listColumn()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (row->isVisibleTo(b.listColumn()))
            rows.insert(row->accessibleName(), row);
    return rows;
}

TEST(VaultSignalsTest, BrowserRemakesOnlyTheRowThatChanged) {
    BrowserFixture f;
    f.vault->unlock();
    f.vault->upsert(f.login(QStringLiteral("Alpha")));
    Credential beta = f.vault->upsert(f.login(QStringLiteral("Beta")));
    f.vault->upsert(f.login(QStringLiteral("Gamma")));
    VaultBrowser b(f.links);
    b.resize(720, 360);
    b.show();
    const auto before = rowsOf(b);
    ASSERT_EQ(before.keys(), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The first row is selected on coming on screen.
    b.select(before.value("Alpha") ? f.vault->items().at(0).id : QUuid());
    // Taken after select(), since a change of selection may itself remake rows.
    const auto selected = rowsOf(b);

    beta.username = QStringLiteral("bea");
    f.vault->upsert(beta);
    auto after = rowsOf(b);
    EXPECT_EQ(after.value("Alpha"), selected.value("Alpha"));
    EXPECT_EQ(after.value("Gamma"), selected.value("Gamma"));
    EXPECT_NE(after.value("Beta"), selected.value("Beta"));

    f.vault->upsert(f.login(QStringLiteral("Delta")));
    after = rowsOf(b);
    ASSERT_EQ(after.keys(), (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(after.value("Alpha"), selected.value("Alpha"));
    EXPECT_EQ(after.value("Gamma"), selected.value("Gamma"));
    EXPECT_EQ(b.listTexts(), (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));

    // This snapshot holds Delta's row too, so all three rows that survive the removal can be
    // compared.
    const auto withDelta = rowsOf(b);
    f.vault->remove(beta);
    after = rowsOf(b);
    ASSERT_EQ(after.keys(), (QStringList{"Alpha", "Delta", "Gamma"}));
    for (const QString& title : after.keys())
        EXPECT_EQ(after.value(title), withDelta.value(title)) << title.toStdString();
    EXPECT_EQ(b.listTexts(), (QStringList{"Alpha", "Delta", "Gamma"}));
}

} // namespace

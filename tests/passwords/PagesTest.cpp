/*
 * Drives the password pages as widgets over a test vault: the locked page, the list with its
 * search, the detail of a login and its editor. PagesFixture bundles the vault, AutoFill, the
 * clock, scripted dialogs and recording callbacks into the links that the pages are built from.
 * Actions on a page go through those links, so the tests read the outcome from the vault, the fake
 * clipboard, the toasts or the opened addresses as well as from the page. Tests that need an open
 * site set up the front window before they build the page.
 */
#include "VaultFixture.h"
#include "passwords/AutoFill.h"
#include "passwords/CredentialDetail.h"
#include "passwords/CredentialEditor.h"
#include "passwords/PasswordsView.h"
#include "passwords/VaultBrowser.h"
#include "support/FakeKeyPoster.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ScriptedDialogs.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace widgettest;

constexpr quint64 browserWindow = 0x500001;

// The pages over a vault, a browser window in front and fake notch links.
struct PagesFixture : VaultFixture {
    FakeKeyPoster keys;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    AutoFill fill{AutoFill::Services{keys, pasteboard, workspace, clock}, *vault};
    QStringList toasts;
    QList<QUrl> opened;
    PasswordsLinks links{*vault, fill, clock, dialogs, [this](const QString& t) { toasts << t; }, [] {},
                         [] { return QStringLiteral("Ctrl+Alt+P"); }, [this](const QUrl& u) { opened << u; }};

    // Puts one window in front, gives it a title and has AutoFill remember it at once. The window
    // id and process id are the same for each call, so a later call replaces the earlier app and
    // title.
    void frontWindow(const QString& identifier, const QString& title) {
        keys.windows.insert(browserWindow);
        keys.active = browserWindow;
        workspace.front = RunningApp{4242, identifier};
        WindowInfo w;
        w.id = browserWindow;
        w.ownerPid = 4242;
        w.ownerIdentifier = identifier;
        workspace.windowList = QList<WindowInfo>{w};
        workspace.titles.insert(browserWindow, title);
        fill.rememberFrontApp();
    }
    // Returns the login as the vault stored it, whose id the tests use for selection. The fixed
    // password is what the editing test later expects to find in the history.
    Credential add(const QString& title, const QString& website, const QString& username = {}) {
        return vault->upsert(login(title, website, username, QStringLiteral("hunter2!Secret")));
    }
    std::unique_ptr<VaultBrowser> browser(QSize size = QSize(720, 360)) {
        auto b = std::make_unique<VaultBrowser>(links);
        b->resize(size);
        b->show();
        return b;
    }
};

// Gives the titles in list order, so one comparison checks both members and order and a failure is
// easy to read.
QStringList ids(const QList<Credential>& list) {
    QStringList out;
    for (const Credential& c : list)
        out << c.title;
    return out;
}

TEST(PagesTest, LockScreenFollowsTheVault) {
    PagesFixture f;
    // Holds the owner check open, which makes the state between asking and answering visible.
    f.owner.hold = true;
    f.frontWindow(QStringLiteral("kitty"), QStringLiteral("shell"));
    PasswordsView view(f.links);
    view.resize(720, 380);
    view.show();
    EXPECT_FALSE(view.browser());
    render(view, QStringLiteral("passwords"), QStringLiteral("lock-screen"));

    click(*view.unlockButton());
    EXPECT_TRUE(f.vault->unlocking());
    EXPECT_TRUE(view.unlockButton()->busy());
    EXPECT_FALSE(view.unlockButton()->isEnabled());
    // A second click during the check must not ask the owner again; the count of reasons stays at
    // one.
    click(*view.unlockButton());
    EXPECT_EQ(f.owner.reasons.size(), 1);

    ASSERT_TRUE(f.owner.answer(OwnerAuthentication::Result::success));
    ASSERT_TRUE(view.browser());
    // Leaves a mark in this browser. The empty search field after the next unlock then shows that
    // a new browser was built and the old query was not kept.
    view.browser()->setQuery(QStringLiteral("zz"));
    f.vault->lock();
    // The browser may go a little after lock returns, so the event loop runs until it is gone.
    spinUntil([&] { return !view.browser(); });
    EXPECT_FALSE(view.browser());
    EXPECT_FALSE(view.unlockButton()->busy());
    // With the hold off, the owner check is answered within unlock, so the browser can be checked
    // straight away.
    f.owner.hold = false;
    f.vault->unlock();
    ASSERT_TRUE(view.browser());
    EXPECT_TRUE(view.browser()->searchField()->text().isEmpty());
}

// Before any vault exists the page offers to make one; where the account has
// no usable password (nor a finger) it says what is needed and asks nothing.
TEST(PagesTest, TheLockedPageSaysWhatItCanDo) {
    PagesFixture f;
    f.owner.secret = false;
    PasswordsView view(f.links);
    view.resize(720, 380);
    view.show();
    EXPECT_EQ(view.face(), PasswordsView::Face::secretNeeded);
    EXPECT_EQ(view.titleText(), "Set a password for your account to protect your passwords");
    render(view, QStringLiteral("passwords"), QStringLiteral("lock-screen-secret-needed"));
    click(*view.unlockButton());
    EXPECT_TRUE(f.owner.reasons.isEmpty()) << "a check that can only fail was asked";
    // Asking the vault directly, past the page, is refused in the same way: no owner check, but a
    // message with the same words as the page's title.
    f.vault->unlock();
    EXPECT_TRUE(f.owner.reasons.isEmpty());
    EXPECT_EQ(f.messages, QStringList{"Set a password for your account to protect your passwords"});

    // A password set meanwhile: the button looks again, and the page offers the vault.
    f.owner.secret = true;
    // This click just looks again and changes the face, so there is still no vault file. It takes
    // the next click to make the vault and open the browser.
    click(*view.unlockButton());
    EXPECT_EQ(view.face(), PasswordsView::Face::firstUse);
    EXPECT_EQ(view.titleText(), "Keep your passwords here");
    EXPECT_FALSE(f.vault->hasFile());
    render(view, QStringLiteral("passwords"), QStringLiteral("lock-screen-first-use"));
    click(*view.unlockButton());
    ASSERT_TRUE(view.browser());
    EXPECT_TRUE(f.vault->hasFile());

    // Made once, it is a locked vault from then on.
    f.vault->lock();
    spinUntil([&] { return !view.browser(); });
    EXPECT_EQ(view.face(), PasswordsView::Face::locked);
    EXPECT_EQ(view.titleText(), "Passwords are locked");
}

// Both apps use the same window id here, so the identifier is what tells the remembered targets
// apart.
TEST(PagesTest, ComingOnScreenRemembersTheWindow) {
    PagesFixture f;
    PasswordsView view(f.links);
    f.frontWindow(QStringLiteral("kitty"), QStringLiteral("shell"));
    view.show();
    EXPECT_EQ(f.fill.fillTarget()->app.identifier, QStringLiteral("kitty"));
    view.hide();
    f.frontWindow(QStringLiteral("firefox"), QStringLiteral("x"));
    f.fill.rememberFrontApp();
    view.show();
    EXPECT_EQ(f.fill.fillTarget()->app.identifier, QStringLiteral("firefox"));
}

// For account.shop.example the group takes the same host, hosts below it (x.account.shop.example)
// and its parent shop.example. The sibling blog.shop.example stays out, and so does
// myshop.example, which ends in the same letters but not at a dot. The other logins sort without
// regard to case; by plain character codes "Bank" and "Lookalike" would come before "bank".
TEST(PagesTest, SuggestedAndSearchedLists) {
    PagesFixture f;
    f.vault->unlock();
    f.add(QStringLiteral("Shop root"), QStringLiteral("shop.example"));
    f.add(QStringLiteral("Shop account"), QStringLiteral("https://account.shop.example/login"), QStringLiteral("ann"));
    f.add(QStringLiteral("Shop deep"), QStringLiteral("x.account.shop.example"));
    f.add(QStringLiteral("Shop blog"), QStringLiteral("blog.shop.example"));
    f.add(QStringLiteral("Lookalike"), QStringLiteral("myshop.example"));
    f.add(QStringLiteral("bank"), QStringLiteral("bank.example"));
    f.add(QStringLiteral("Bank"), QStringLiteral("bank2.example"));
    // The open site is account.shop.example, named by the title of the window.
    f.frontWindow(QStringLiteral("firefox"), QStringLiteral("Sign in · account.shop.example/login — Mozilla Firefox"));
    auto b = f.browser();
    ASSERT_EQ(b->host(), QStringLiteral("account.shop.example"));
    EXPECT_EQ(ids(b->suggested()), (QStringList{"Shop account", "Shop deep", "Shop root"}));
    EXPECT_EQ(ids(b->others()), (QStringList{"bank", "Bank", "Lookalike", "Shop blog"}));
    render(*b, QStringLiteral("passwords"), QStringLiteral("browser-suggested"));

    // A query of blanks hides the group but filters nothing.
    b->setQuery(QStringLiteral("  "));
    EXPECT_TRUE(b->suggested().isEmpty());
    // The three suggested logins move into the plain list while a query is set, so none of the
    // seven is lost from view.
    EXPECT_EQ(b->others().size(), 7);
    // Blanks around a query are dropped and case is ignored, so this finds the user name "ann".
    b->setQuery(QStringLiteral(" ANN\t"));
    EXPECT_EQ(ids(b->others()), QStringList{"Shop account"});
    b->setQuery(QStringLiteral("shop.ex"));
    EXPECT_EQ(b->others().size(), 5); // hosts, lookalike included
    b->setQuery(QString());
    EXPECT_EQ(b->suggested().size(), 3);
}

// The search field counts the logins it searches, one in the singular.
TEST(PagesTest, TheSearchFieldCountsTheLogins) {
    PagesFixture f;
    f.vault->unlock();
    auto b = f.browser();
    // Finds the field anew on each call by the start of its placeholder. If there is none, the
    // empty result fails the comparison and nothing null is followed.
    const auto placeholder = [&] {
        for (const QLineEdit* field : b->findChildren<QLineEdit*>())
            if (field->placeholderText().startsWith(QStringLiteral("Search ")))
                return field->placeholderText();
        return QString();
    };
    const QStringList expected{"Search 0 logins", "Search 1 login", "Search 2 logins"};
    // The first round checks the empty vault, and each later one adds a login first, so count is
    // also the number stored.
    for (qsizetype count = 0; count < expected.size(); ++count) {
        if (count > 0)
            f.add(QStringLiteral("Site %1").arg(count), QStringLiteral("site%1.example").arg(count));
        // Gives the browser a chance to handle a queued change before its placeholder is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(placeholder(), expected[count]);
    }
}

TEST(PagesTest, SelectionNewAndCancel) {
    PagesFixture f;
    f.vault->unlock();
    const Credential a = f.add(QStringLiteral("Alpha"), QStringLiteral("alpha.example"), QStringLiteral("ann"));
    const Credential z = f.add(QStringLiteral("Zulu"), {});
    auto b = f.browser();
    // With no open site and nothing chosen yet, the first login in sorted order is selected.
    EXPECT_EQ(b->selection(), a.id);
    ASSERT_TRUE(b->detail());

    b->select(z.id);
    EXPECT_EQ(b->detail()->credential().id, z.id);
    // Starting a new login puts the editor in place of the detail but remembers the selection, so
    // cancelling leads back to Zulu and not to the first row.
    b->startNew();
    ASSERT_TRUE(b->editor());
    EXPECT_TRUE(b->editor()->isNew());
    b->editor()->cancel();
    ASSERT_TRUE(b->detail());
    EXPECT_EQ(b->detail()->credential().id, z.id);

    // Return with no match keeps the selection.
    b->setQuery(QStringLiteral("nothing"));
    b->returnInSearch();
    EXPECT_EQ(b->selection(), z.id);
    // Here the query has a match, and Return moves the selection from Zulu to Alpha.
    b->setQuery(QStringLiteral("alp"));
    b->returnInSearch();
    EXPECT_EQ(b->selection(), a.id);

    // Saving a new login selects it.
    b->startNew();
    CredentialEditor* editor = b->editor();
    type(editor->titleField(), QStringLiteral("Mail"));
    type(editor->passwordField(), QStringLiteral("pw"));
    // Saving swaps the editor for the detail, so the editor pointer is not used after this line.
    editor->save();
    ASSERT_TRUE(b->detail());
    EXPECT_EQ(b->detail()->credential().title, QStringLiteral("Mail"));
    EXPECT_EQ(f.vault->items().size(), 3);

    // Deleting it shows the placeholder.
    f.dialogs.answerConfirm(true);
    b->detail()->confirmDelete();
    EXPECT_EQ(f.dialogs.confirmations.back().title, QStringLiteral("Delete Mail?"));
    // No neighbour is selected in place of the deleted login, though two remain.
    EXPECT_FALSE(b->detail());
    EXPECT_EQ(f.vault->items().size(), 2);
}

// The vault is empty, so the host can come from nothing but the address in the window title. A new
// login starts with that full host as its website and a title made from it: news.example.org gives
// "Example".
TEST(PagesTest, PlaceholderOffersASaveForTheOpenSite) {
    PagesFixture f;
    f.vault->unlock();
    f.frontWindow(QStringLiteral("chromium"), QStringLiteral("news.example.org/today - Chromium"));
    auto b = f.browser(QSize(720, 360));
    EXPECT_EQ(b->host(), QStringLiteral("news.example.org"));
    EXPECT_FALSE(b->detail());
    render(*b, QStringLiteral("passwords"), QStringLiteral("browser-empty"));
    b->startNew();
    ASSERT_TRUE(b->editor());
    EXPECT_EQ(b->editor()->draft().title, QStringLiteral("Example"));
    EXPECT_EQ(b->editor()->draft().website, QStringLiteral("news.example.org"));
}

// The title is the second label from the end with a capital first letter, or the sole label when
// there is no dot. So a.github.com gives "Github", bbc.co.uk gives "Co", and an empty host gives
// an empty title.
TEST(PagesTest, TitleFromHost) {
    struct Case {
        const char* host;
        const char* title;
    };
    const Case cases[] = {{"a.github.com", "Github"}, {"localhost", "Localhost"}, {"bbc.co.uk", "Co"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(VaultBrowser::titleFromHost(QString::fromUtf8(c.host)), QString::fromUtf8(c.title));
}

TEST(PagesTest, DetailShowsAndCopies) {
    PagesFixture f;
    f.vault->unlock();
    Credential c = f.login(QStringLiteral("Bank"), QStringLiteral("https://WWW.Bank.example/path"), QString(),
                           QStringLiteral("twelve-chars"));
    c.notes = QStringLiteral("one\ntwo\nthree\nfour\nfive");
    c = f.vault->upsert(c);
    f.clock.advance(86400 * 2);
    // Saving the same login with a new password moves "twelve-chars" into its history. The 21 days
    // that follow are the "3 weeks" in both the update line and the history entry.
    c.password = QStringLiteral("newer-password-1");
    c = f.vault->upsert(c);
    f.clock.advance(86400 * 21);
    CredentialDetail detail(f.links, c, std::nullopt, [] {});
    detail.resize(440, 330);
    detail.show();
    // The user name is empty, and the page shows a dash in its place.
    EXPECT_TRUE(detail.texts().contains(QStringLiteral("\u2014")));
    // "newer-password-1" has 16 characters, within the range where the mask shows one dot for
    // each.
    EXPECT_EQ(detail.shownPassword(), QString(16, QChar(0x2022)));
    // No front window was set in this test, so there is no app to name and the help falls back to
    // general words.
    EXPECT_TRUE(detail.fillHelp().endsWith(QStringLiteral("the app you were in")));
    EXPECT_TRUE(detail.texts().contains(QStringLiteral("Updated 3 weeks ago")));
    EXPECT_EQ(detail.historyItems(), QStringList{QStringLiteral("Copy password retired 3 weeks ago")});
    render(detail, QStringLiteral("passwords"), QStringLiteral("login-detail"));

    detail.copyPassword();
    EXPECT_TRUE(f.pasteboard.isConcealed());
    EXPECT_EQ(f.toasts.last(), QStringLiteral("Password copied · clears in 45s"));
    detail.copyPrevious(0);
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("twelve-chars"));
    EXPECT_EQ(f.toasts.last(), QStringLiteral("Old password copied · clears in 45s"));
    detail.copyUsername();
    // Copying an empty user name still replaces the clipboard: it holds an empty string, which is
    // not the same as holding nothing, and the old password is gone from it.
    EXPECT_EQ(f.pasteboard.plain, QString());
    EXPECT_FALSE(f.pasteboard.isConcealed());
    EXPECT_EQ(f.toasts.last(), QStringLiteral("Username copied"));

    detail.toggleReveal();
    EXPECT_EQ(detail.shownPassword(), QStringLiteral("newer-password-1"));
    detail.openSite();
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://bank.example"))});

    f.dialogs.answerConfirm(false);
    detail.confirmDelete();
    EXPECT_EQ(f.vault->items().size(), 1);
}

// The panel may close the page while its question is up: the answer then
// reaches only the vault, never the page.
TEST(PagesTest, ADeleteAnsweredAfterThePageWentReachesOnlyTheVault) {
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        PagesFixture f;
        f.vault->unlock();
        const Credential mail = f.add(QStringLiteral("Mail"), QStringLiteral("mail.example"));
        f.add(QStringLiteral("Bank"), QStringLiteral("bank.example"));
        auto detail = std::make_unique<CredentialDetail>(f.links, mail, std::nullopt, [] {});
        // Keeps the reply back until answerHeld, which leaves room to destroy the page in between.
        f.dialogs.holdAnswers = true;
        detail->confirmDelete();
        EXPECT_EQ(f.dialogs.confirmations.back().title, QStringLiteral("Delete Mail?"));
        EXPECT_EQ(f.vault->items().size(), 2) << "deleted before the answer";
        // From here on, the waiting reply may use the vault but nothing that belonged to the page.
        detail.reset();
        f.dialogs.answerConfirm(confirmed);
        f.dialogs.answerHeld();
        EXPECT_EQ(ids(f.vault->items()), confirmed
                                             ? QStringList{QStringLiteral("Bank")}
                                             : (QStringList{QStringLiteral("Mail"), QStringLiteral("Bank")}));
    }

    // Closed while the question is up, answered at once after.
    PagesFixture f;
    f.vault->unlock();
    const Credential mail = f.add(QStringLiteral("Mail"), QStringLiteral("mail.example"));
    // A raw pointer, so the hook can delete the page from within its own confirmDelete call.
    // Nothing in that call may touch a member of the page once the question returns.
    auto* detail = new CredentialDetail(f.links, mail, std::nullopt, [] {});
    // The exchange clears the pointer as it deletes, so the null check below also proves that the
    // hook ran, and a second run would delete nothing.
    f.dialogs.whileAsking = [&detail] { delete std::exchange(detail, nullptr); };
    f.dialogs.answerConfirm(true);
    detail->confirmDelete();
    EXPECT_FALSE(detail);
    EXPECT_TRUE(f.vault->items().isEmpty());
}

// The mask has at least 8 and at most 18 dots, so very short and very long passwords don't show
// their length: 0 and 7 give 8, and 19 gives 18. The badge colour depends on the name without its
// case and is compared with fixed values, so it must be the same in each run; a hash seeded per
// process would break that.
TEST(PagesTest, MaskAndBadge) {
    struct Mask {
        int length;
        int dots;
    };
    for (const Mask m : {Mask{0, 8}, Mask{7, 8}, Mask{8, 8}, Mask{18, 18}, Mask{19, 18}})
        EXPECT_EQ(passwordMask(QString(m.length, u'x')).size(), m.dots) << m.length;
    EXPECT_EQ(siteBadgeLetter(QStringLiteral("bank")), QStringLiteral("B"));
    EXPECT_EQ(siteBadgeLetter(QString()), QStringLiteral("\u2022"));
    EXPECT_EQ(siteBadgeColor(QStringLiteral("abc")), QColor(QStringLiteral("#FF8FA3")));
    EXPECT_EQ(siteBadgeColor(QStringLiteral("ABC")), siteBadgeColor(QStringLiteral("abc")));
    EXPECT_EQ(siteBadgeColor(QStringLiteral("abd")), QColor(QStringLiteral("#74C0FC")));
}

TEST(PagesTest, EditorRules) {
    PagesFixture f;
    f.vault->unlock();
    f.frontWindow(QStringLiteral("firefox"), QStringLiteral("Join · shop.example/signup — Mozilla Firefox"));
    // The outer optional tells whether the editor reported back at all, the inner one whether it
    // did so with a saved login or after a cancel.
    std::optional<std::optional<Credential>> result;
    Credential draft = VaultBrowser::newLogin(std::nullopt, f.clock.now());
    // The editor is given no host, although the window in front names a site, so the offers that
    // depend on a host are hidden until setHost.
    CredentialEditor editor(f.links, draft, std::nullopt, [&](const std::optional<Credential>& c) { result = c; });
    editor.resize(440, 330);
    editor.show();
    EXPECT_FALSE(editor.showsUseHost());
    EXPECT_FALSE(editor.showsSaveAndFill());
    type(editor.titleField(), QStringLiteral("   "));
    EXPECT_FALSE(editor.canSave());

    // The host arrives later; what was typed stays.
    editor.setHost(QStringLiteral("shop.example"));
    EXPECT_TRUE(editor.showsUseHost());
    EXPECT_TRUE(editor.showsSaveAndFill());
    EXPECT_EQ(editor.draft().title, QStringLiteral("   "));
    // Save and fill is offered while the website is empty or belongs to the open site. Another
    // site hides it, as the login would not fit the window in front.
    type(editor.websiteField(), QStringLiteral("other.example"));
    EXPECT_FALSE(editor.showsSaveAndFill());
    editor.websiteField()->clear();
    // QLineEdit sends textEdited for a user's typing but not for clear or setText, so the signal
    // is sent by hand to let the editor see the change.
    Q_EMIT editor.websiteField()->textEdited(QString());
    EXPECT_TRUE(editor.showsSaveAndFill());
    editor.useHost();
    EXPECT_EQ(editor.draft().website, QStringLiteral("shop.example"));
    EXPECT_FALSE(editor.showsUseHost());

    // A generated password is shown at once so that it can be read. It also makes the login ready
    // to save although the title is still blank, since a title isn't required.
    editor.generate();
    EXPECT_TRUE(editor.revealed());
    EXPECT_EQ(editor.draft().password.size(), 20);
    EXPECT_EQ(editor.passwordField()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(editor.canSave());
    type(editor.usernameField(), QStringLiteral("ann@example.com"));
    render(editor, QStringLiteral("passwords"), QStringLiteral("login-editor"));
    editor.toggleReveal();
    EXPECT_EQ(editor.passwordField()->echoMode(), QLineEdit::Password);

    editor.saveAndFill();
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->title, QStringLiteral("shop.example")); // blank title: the host
    EXPECT_EQ(f.vault->items().size(), 1);
    // Shows that the fill was started. The test ends before the delay is over, so nothing is typed
    // here.
    EXPECT_TRUE(f.fill.fillPending());
}

TEST(PagesTest, EditingAnExistingLogin) {
    PagesFixture f;
    f.vault->unlock();
    const Credential stored = f.add(QStringLiteral("Shop"), QStringLiteral("shop.example"));
    std::optional<std::optional<Credential>> result;
    CredentialEditor editor(f.links, stored, QStringLiteral("shop.example"),
                            [&](const std::optional<Credential>& c) { result = c; });
    EXPECT_FALSE(editor.isNew());
    EXPECT_FALSE(editor.showsUseHost());
    // The website matches the open site, yet save and fill stays hidden, because this login exists
    // already and isn't new.
    EXPECT_FALSE(editor.showsSaveAndFill());
    editor.notesField()->setPlainText(QStringLiteral("note"));
    // Cancel reports an empty inner value and leaves the vault as it was. The callback here merely
    // records, so the editor lives on with its draft, and the note typed above is stored by the
    // later save.
    editor.cancel();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(f.vault->items().at(0), stored);

    f.clock.advance(5);
    editor.passwordField()->setText(QString());
    Q_EMIT editor.passwordField()->textEdited(QString());
    // Unlike a blank title, an empty password blocks saving, for an existing login too.
    EXPECT_FALSE(editor.canSave());
    type(editor.passwordField(), QStringLiteral("changed"));
    editor.save();
    // One save with a changed password adds one history entry holding the former password; the
    // emptied field in between left no trace.
    EXPECT_EQ(f.vault->items().at(0).history.size(), 1);
    EXPECT_EQ(f.vault->items().at(0).history.at(0).password, QStringLiteral("hunter2!Secret"));
    EXPECT_EQ(f.vault->items().at(0).notes, QStringLiteral("note"));
}

} // namespace

/*
 * Shows the open vault's logins as a searchable list beside a pane holding one login's detail, the
 * editor or a hint. The state is small: the query, the selected id, the draft being edited, and
 * the target and site host found when the browser comes on screen. User actions change that state
 * first and then call rebuildList() and, where the pane is affected, rebuildPane(), which work out
 * the widgets afresh from it and from the vault's items. Changes to the vault come back by signal
 * through itemTouched(). An open draft takes precedence over the selection in both rebuilds, so
 * setting or clearing it must come before them.
 */
#include "passwords/VaultBrowser.h"

#include "passwords/CredentialDetail.h"
#include "passwords/CredentialEditor.h"
#include "passwords/Vault.h"
#include "platform/Clock.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A search field that tells its ground when it has the focus.
class SearchEdit : public QLineEdit {
public:
    SearchEdit(std::function<void(bool)> focused, QWidget* parent)
        : QLineEdit(parent), focused_(std::move(focused)) {}

protected:
    void focusInEvent(QFocusEvent* event) override {
        // The base class runs first, so the field keeps its normal cursor and selection handling;
        // the callback only adds to it.
        QLineEdit::focusInEvent(event);
        focused_(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        focused_(false);
    }

private:
    std::function<void(bool)> focused_;
};

// One login of the list.
class LoginRow : public PressButton {
public:
    LoginRow(const Credential& c, bool highlighted, bool withFill, const QString& fillHelp,
             std::function<void()> click, std::function<void(AutoFill::Mode)> fill,
             std::function<void()> copyUsername, std::function<void()> copyPassword, QWidget* parent)
        : PressButton(std::move(click), parent), highlighted_(highlighted), fill_(std::move(fill)),
          copyUsername_(std::move(copyUsername)), copyPassword_(std::move(copyPassword)) {
        setFixedHeight(38);
        // VaultBrowser::listTexts() reads a row back through this name, so it has to stay the
        // login's title.
        setAccessibleName(c.title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(9);
        auto* badge = new SiteBadge(c.title, 26, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* title = textLabel(c.title, {{12, QFont::DemiBold}, whiteAt(1)}, this);
        // A login without a username shows its site's bare host instead, so the second line still
        // tells similar titles apart.
        const QString subtitle = c.username.isEmpty() ? Vault::host(c.website) : c.username;
        auto* sub = textLabel(subtitle, {{10.5, QFont::Normal}, whiteAt(0.45)}, this);
        for (QLabel* l : {title, sub}) {
            // Inside a button a label would take the button's text role.
            l->setForegroundRole(QPalette::WindowText);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With the Ignored policy below, a long title or username has no say in the row's
            // width: the text is cut to the room there is instead of pushing the Fill button out
            // of the list's fixed 250 pixels.
            l->setMinimumWidth(1);
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        texts->addWidget(title);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        row->addSpacing(4);
        if (withFill) {
            // The button is a child with its own click handler and, unlike the badge and the
            // labels, does take the mouse. A click on it therefore fills, while a click elsewhere
            // on the row selects.
            auto* fillButton = vaultCapsule(
                QStringLiteral("Fill"), {}, 10.5, 20, 8, [this] { fill_(AutoFill::Mode::both); }, this);
            fillButton->setToolTip(QStringLiteral("Type this login into ") + fillHelp);
            row->addWidget(fillButton);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // An ordinary row paints no ground of its own. When a row is both highlighted and hovered,
        // the highlight decides: 0.10 rather than 0.04.
        if (!highlighted_ && !hovered())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(highlighted_ ? 0.10 : 0.04));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The menu offers both kinds of fill on every row, including those outside the suggested
        // group that carry no Fill button.
        QMenu menu(this);
        // Qt reads a single "&" in a menu text as the mark of a shortcut letter and does not draw
        // it, so this label goes through literalText(); the others contain none.
        menu.addAction(literalText(QStringLiteral("Fill Username & Password")),
                       [this] { fill_(AutoFill::Mode::both); });
        menu.addAction(QStringLiteral("Fill Password"), [this] { fill_(AutoFill::Mode::password); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Copy Username"), copyUsername_);
        menu.addAction(QStringLiteral("Copy Password"), copyPassword_);
        menu.exec(event->globalPos());
    }

private:
    bool highlighted_;
    std::function<void(AutoFill::Mode)> fill_;
    std::function<void()> copyUsername_, copyPassword_;
};

QWidget* groupHeader(const QString& title, const QString& symbol, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 0);
    row->setSpacing(5);
    // An empty symbol leaves the icon out altogether, as the "All logins" header does, so the
    // title starts at the left margin.
    if (!symbol.isEmpty())
        row->addWidget(new SymbolView(symbol, 9, QFont::Bold, whiteAt(0.4), header));
    row->addWidget(textLabel(title, {{10, QFont::DemiBold}, whiteAt(0.4)}, header));
    row->addStretch();
    return header;
}

} // namespace

VaultBrowser::VaultBrowser(const PasswordsLinks& links, QWidget* parent) : QWidget(parent), links_(links) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SectionLabel(QStringLiteral("Passwords"), this));
    auto* ground = new RoundedGround(9, 0.06, this);
    searchGround_ = ground;
    ground->setFixedSize(220, 26);
    auto* searchRow = new QHBoxLayout(ground);
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->setSpacing(6);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 11, QFont::DemiBold, whiteAt(0.4), ground);
    searchRow->addWidget(glass);
    search_ = new SearchEdit([ground](bool focused) { ground->setOpacity(focused ? 0.10 : 0.06); }, ground);
    search_->setFrame(false);
    search_->setFont(Symbols::systemFont(12, QFont::Normal));
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = search_->palette();
    // The field's own background is made transparent so that the rounded ground behind it shows,
    // including its change from 0.06 to 0.10 on focus.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    search_->setPalette(palette);
    searchRow->addWidget(search_, 1);
    // textEdited fires for the user's typing but not for setText(), so setQuery() can write to the
    // field without calling itself again.
    connect(search_, &QLineEdit::textEdited, this, &VaultBrowser::setQuery);
    connect(search_, &QLineEdit::returnPressed, this, &VaultBrowser::returnInSearch);
    header->addWidget(ground);
    // Made without regard to the vault's state: rebuildList() at the end of the constructor sets
    // whether it shows, and saveFailedChanged keeps it right afterwards.
    saveWarning_ = textLabel(QStringLiteral("Not saved"), {{10.5, QFont::DemiBold}, Theme::red}, this);
    saveWarning_->setToolTip(QStringLiteral("Couldn't save your passwords: the changes are kept until you lock"));
    header->addWidget(saveWarning_);
    header->addStretch();
    header->addWidget(new Chip(QStringLiteral("New"), QStringLiteral("plus"), true, Theme::coral,
                               [this] { startNew(); }, this));
    // The lock button's handler holds the vault itself and uses nothing of the browser, which
    // lives only while the vault is open.
    Vault* vault = &links_.vault;
    header->addWidget(new IconButton(QStringLiteral("lock.fill"), false, Qt::white, 11, QStringLiteral("Lock now"),
                                     26, [vault] { vault->lock(); }, this));
    column->addLayout(header);

    auto* panes = new QHBoxLayout;
    panes->setSpacing(14);
    auto* listGround = new RoundedGround(14, 0.04, this);
    listGround->setFixedWidth(250);
    auto* listFrame = new QVBoxLayout(listGround);
    listFrame->setContentsMargins(4, 4, 4, 4);
    scroll_ = quietScrollArea(listGround);
    list_ = new QWidget;
    list_->setAutoFillBackground(false);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    scroll_->setWidget(list_);
    listFrame->addWidget(scroll_);
    panes->addWidget(listGround, 0);

    pane_ = new QWidget(this);
    paneLayout_ = new QVBoxLayout(pane_);
    paneLayout_->setContentsMargins(0, 0, 0, 0);
    panes->addWidget(pane_, 1);
    column->addLayout(panes, 1);

    // The browser lives only while the vault is open, so the lock is not its concern.
    connect(&links_.vault, &Vault::itemAdded, this, [this](const QUuid& id) { itemTouched(id); });
    // The added and removed signals also carry an index. It is dropped, because the list is sorted
    // by title and the position in items() says nothing about the place of a row.
    connect(&links_.vault, &Vault::itemChanged, this, &VaultBrowser::itemTouched);
    connect(&links_.vault, &Vault::itemRemoved, this, [this](const QUuid& id) { itemTouched(id); });
    connect(&links_.vault, &Vault::saveFailedChanged, this,
            [this] { saveWarning_->setVisible(links_.vault.saveFailed()); });
    // No target or host has been looked up yet, so this first build has no suggestions;
    // comeOnScreen() builds again on the first show.
    rebuildList();
    rebuildPane();
}

VaultBrowser::~VaultBrowser() = default;

// MARK: the rules

QList<Credential> VaultBrowser::sorted(const QList<Credential>& items) {
    // The collator orders by the rules of the user's language rather than by character codes, and
    // without regard to case. Titles that compare equal, such as "Mail" and "mail", keep their
    // order in the vault because the sort is stable; otherwise they could swap places between
    // rebuilds.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<Credential> list = items;
    std::stable_sort(list.begin(), list.end(),
                     [&](const Credential& a, const Credential& b) { return collator.compare(a.title, b.title) < 0; });
    return list;
}

// Matches in both directions: a login for "site.test" belongs to the open "mail.site.test", and
// one for "mail.site.test" to the open "site.test". The dot in front is essential, since without
// it "mysite.test" would match "site.test". Two siblings such as "a.site.test" and "b.site.test"
// do not match. Only the login's website is reduced by Vault::host(); `open` is compared as given
// and must already be a bare host.
bool VaultBrowser::belongsTo(const Credential& credential, const QString& open) {
    const QString site = Vault::host(credential.website);
    // An empty host on either side matches nothing, so logins without a website are not suggested.
    if (site.isEmpty() || open.isEmpty())
        return false;
    return site == open || site.endsWith(u'.' + open) || open.endsWith(u'.' + site);
}

// Spaces and tabs are cut from both ends only, and the rest must occur as one piece: " Git H "
// looks for "git h". Both sides are lower-cased, except the host, which Vault::host() already
// returns in lower case. A query of nothing but blanks passes every login.
bool VaultBrowser::passesSearch(const Credential& credential, const QString& query) {
    qsizetype start = 0, end = query.size();
    while (start < end && (query.at(start) == u' ' || query.at(start) == u'\t'))
        ++start;
    while (end > start && (query.at(end - 1) == u' ' || query.at(end - 1) == u'\t'))
        --end;
    const QString q = query.mid(start, end - start).toLower();
    if (q.isEmpty())
        return true;
    return credential.title.toLower().contains(q) || credential.username.toLower().contains(q) ||
           Vault::host(credential.website).contains(q);
}

// Takes the piece before the last one: "mail.site.test" splits into three, the one at index 1 is
// "site", and the title becomes "Site". A single name such as "localhost" is used whole, and an
// empty host gives an empty title because value(0) returns an empty string on an empty list.
QString VaultBrowser::titleFromHost(const QString& host) {
    const QStringList pieces = host.split(u'.', Qt::SkipEmptyParts);
    QString piece = pieces.size() >= 2 ? pieces.at(pieces.size() - 2) : pieces.value(0);
    if (!piece.isEmpty())
        piece[0] = piece[0].toUpper();
    return piece;
}

// Only prepares a draft; nothing reaches the vault here. Without a host, the title and website
// stay as Credential::make() sets them.
Credential VaultBrowser::newLogin(const std::optional<QString>& host, const QDateTime& now) {
    Credential c = Credential::make(now);
    if (host) {
        c.title = titleFromHost(*host);
        c.website = *host;
    }
    return c;
}

// Suggestions exist only while a site is known and the search is empty. During a search this
// returns nothing, so others() covers the whole vault and the matches form one list.
QList<Credential> VaultBrowser::suggested() const {
    QList<Credential> out;
    if (!host_ || !query_.isEmpty())
        return out;
    for (const Credential& c : sorted(links_.vault.items()))
        if (belongsTo(c, *host_))
            out.append(c);
    return out;
}

QList<Credential> VaultBrowser::others() const {
    const QList<Credential> lead = suggested();
    QList<Credential> out;
    for (const Credential& c : sorted(links_.vault.items())) {
        if (!passesSearch(c, query_))
            continue;
        // Leaves out what suggested() already lists, compared by id. This keeps a login to one
        // row, which rebuildList() relies on because it stores rows by id.
        if (std::any_of(lead.begin(), lead.end(), [&](const Credential& s) { return s.id == c.id; }))
            continue;
        out.append(c);
    }
    return out;
}

// Looks the id up in the vault on each call, so the result is a current copy, and a login removed
// in the meantime gives nullopt even though selection_ still holds its id.
std::optional<Credential> VaultBrowser::selected() const {
    if (!selection_)
        return std::nullopt;
    for (const Credential& c : links_.vault.items())
        if (c.id == *selection_)
            return c;
    return std::nullopt;
}

// Null when the pane is empty or shows something else; itemTouched() uses that to recognise a pane
// without a detail.
CredentialDetail* VaultBrowser::detail() const {
    return qobject_cast<CredentialDetail*>(paneContent_.data());
}

CredentialEditor* VaultBrowser::editor() const {
    return qobject_cast<CredentialEditor*>(paneContent_.data());
}

QStringList VaultBrowser::listTexts() const {
    QStringList texts;
    // In the layout's order: a kept row may sit before rows made after it.
    for (int i = 0; i < listLayout_->count(); ++i) {
        // Spacing and stretch are layout items without a widget and are skipped. Rows answer with
        // their accessible name, and other widgets with the first label found in them, so the
        // empty note gives "No logins yet" and not its hint.
        QWidget* widget = listLayout_->itemAt(i)->widget();
        if (!widget)
            continue;
        if (auto* row = qobject_cast<QAbstractButton*>(widget))
            texts << row->accessibleName();
        else if (auto* label = widget->findChild<QLabel*>())
            texts << label->text();
    }
    return texts;
}

// MARK: flows

void VaultBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs for the first show only; hiding and showing the browser again keeps the selection, the
    // target and the host.
    if (!shown_) {
        shown_ = true;
        comeOnScreen();
    }
}

void VaultBrowser::comeOnScreen() {
    // A selection whose login still exists is kept. Otherwise it moves to the first login listed,
    // or is cleared when there is none.
    if (!selected()) {
        const QList<Credential> first = suggested() + others();
        selection_ = first.isEmpty() ? std::nullopt : std::optional<QUuid>(first.first().id);
    }
    target_ = links_.fill.liveTarget();
    if (target_) {
        host_ = links_.fill.browserHost(*target_, links_.vault.items());
        if (!selection_ && !suggested().isEmpty())
            selection_ = suggested().first().id;
    }
    rebuildList();
    // An open editor is told the new host instead of being rebuilt, because a new editor would
    // start from editing_ again and lose what has been typed.
    if (CredentialEditor* open = editor())
        open->setHost(host_);
    else
        rebuildPane();
}

void VaultBrowser::setQuery(const QString& query) {
    // Writes only when the text differs, which is when the query comes from somewhere other than
    // the field. Setting the same text again while the user types would move the cursor to the
    // end.
    if (search_->text() != query)
        search_->setText(query);
    query_ = query;
    links_.vault.touch();
    rebuildList();
}

// Enter takes the login at the top of the list as shown, suggestions first. With a draft open, the
// selection changes but the pane is left alone, so the editor survives; with no match, nothing
// happens.
void VaultBrowser::returnInSearch() {
    const QList<Credential> first = suggested() + others();
    if (first.isEmpty())
        return;
    selection_ = first.first().id;
    rebuildList();
    if (!editing_)
        rebuildPane();
}

// Clearing editing_ closes an open editor in favour of the clicked login. It must happen before
// the rebuilds, since a draft would otherwise still win over the selection and suppress the row's
// highlight.
void VaultBrowser::select(const QUuid& id) {
    links_.vault.touch();
    editing_.reset();
    selection_ = id;
    rebuildList();
    rebuildPane(ViewTransition::Timing::quick);
}

void VaultBrowser::startNew() {
    edit(newLogin(host_, links_.clock.now()));
}

// Serves new and existing logins alike. The selection is left as it was, so ending the edit
// without a result returns to the login shown before.
void VaultBrowser::edit(const Credential& draft) {
    editing_ = draft;
    rebuildList();
    rebuildPane();
}

// Without a value the selection stays as it was; with one, the stored login becomes selected,
// which also brings a newly made one into the pane.
void VaultBrowser::editorDone(const std::optional<Credential>& saved) {
    if (saved)
        selection_ = saved->id;
    editing_.reset();
    rebuildList();
    rebuildPane();
}

// Uses the target stored by comeOnScreen() and does not ask for the live one again. It may be
// unset, in which case it is passed on like that.
void VaultBrowser::fillRow(const Credential& c, AutoFill::Mode mode) {
    links_.fill.fill(c, target_, mode, links_.notch());
}

// This text is also part of a row's stored state, so when the target's name changes, rebuildList()
// replaces the rows whose tooltip would be out of date.
QString VaultBrowser::fillHelp() const {
    const QString name = target_ ? AutoFill::displayName(*target_) : QString();
    return name.isEmpty() ? QStringLiteral("the app you were in") : name;
}

void VaultBrowser::itemTouched(const QUuid& id) {
    // The list is rebuilt whichever login changed, since a new title can move a row and a new
    // website can move it between the groups. If the selected login was removed, selected() finds
    // nothing and the pane falls back to the hint.
    rebuildList();
    // The detail shows the selected login; the empty pane depends on what the site has.
    if (!editing_ && (selection_ == id || !detail()))
        rebuildPane();
}

// MARK: building

void VaultBrowser::rebuildList() {
    saveWarning_->setVisible(links_.vault.saveFailed());
    search_->setPlaceholderText(QStringLiteral("Search ") + formatCount(links_.vault.items().size(),
                                                                         QStringLiteral("login"),
                                                                         QStringLiteral("logins")));
    // Deletion waits for the event loop because a rebuild can start inside a row's own click
    // handler, and that row must outlive the call. Until then the widget is still a child of
    // list_; hide() marks it as explicitly hidden, so the loop at the end does not show it again.
    auto drop = [](QWidget* w) {
        w->hide();
        w->deleteLater();
    };
    // Rows are kept aside; headers, spacing and the empty note are made again.
    QHash<QUuid, Row> kept;
    // Leaves rows_ empty and kept with all the previous rows. Rows that are still right move back
    // one by one, and whatever stays in kept is dropped at the end.
    kept.swap(rows_);
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            const bool isRow = std::any_of(kept.cbegin(), kept.cend(), [w](const Row& r) { return r.widget == w; });
            if (!isRow)
                drop(w);
        }
        // Deletes only the layout's entry; the widget belongs to list_ and is not touched by this.
        delete item;
    }
    const QList<Credential> lead = suggested();
    const QList<Credential> rest = others();
    auto addRow = [&](const Credential& c, bool withFill) {
        const QUuid id = c.id;
        // No row is highlighted while a draft is open, since the pane then shows the draft and not
        // the selected login.
        const bool highlighted = selection_ == id && !editing_;
        const QString help = fillHelp();
        if (auto old = kept.find(id); old != kept.end()) {
            // A row is reused only if everything it was built from is unchanged. Otherwise the old
            // one stays in kept, to be dropped later, and a new one takes its place. Reuse leaves
            // a row's widget, with its hover state, alone during typing.
            const Row& was = *old;
            if (was.widget && was.shown == c && was.highlighted == highlighted && was.withFill == withFill &&
                was.fillHelp == help) {
                listLayout_->addWidget(was.widget);
                // The copy into rows_ must come before the erase, because `was` refers to the
                // entry in kept and is invalid afterwards.
                rows_.insert(id, was);
                kept.erase(old);
                return;
            }
        }
        // The fill and copy handlers own this copy of the login, so they keep working whatever
        // happens to the vault's list. That is also why a changed login needs a new row: the old
        // one would still copy the former password.
        const Credential login = c;
        AutoFill* fill = &links_.fill;
        const PasswordsLinks* links = &links_;
        auto* row = new LoginRow(
            c, highlighted, withFill, help, [this, id] { select(id); },
            [this, login](AutoFill::Mode mode) { fillRow(login, mode); },
            [fill, login] { fill->copyPlain(login.username); },
            [fill, links, login] {
                fill->copy(login.password);
                links->say(QStringLiteral("Password copied · clears in 45s"));
            },
            list_);
        listLayout_->addWidget(row);
        rows_.insert(id, Row{row, c, highlighted, withFill, help});
    };
    if (!lead.isEmpty() && host_) {
        listLayout_->addWidget(
            groupHeader(QStringLiteral("Suggested for ") + *host_, QStringLiteral("sparkle.magnifyingglass"), list_));
        for (const Credential& c : lead)
            addRow(c, true);
        listLayout_->addSpacing(6);
        listLayout_->addWidget(groupHeader(QStringLiteral("All logins"), {}, list_));
    }
    for (const Credential& c : rest)
        addRow(c, false);
    // Asks the vault and not the filtered list, so a search without matches leaves the list blank
    // rather than claiming that there are no logins.
    if (links_.vault.items().isEmpty()) {
        auto* empty = new QWidget(list_);
        auto* col = new QVBoxLayout(empty);
        col->setContentsMargins(10, 10, 10, 10);
        col->setSpacing(6);
        col->addWidget(
            textLabel(QStringLiteral("No logins yet"), {{12, QFont::DemiBold}, whiteAt(1)}, empty));
        auto* hint =
            textLabel(QStringLiteral("Add one with New, or press Generate while signing up and tallyo saves "
                                     "it for you."),
                      {{11, QFont::Normal}, whiteAt(0.4)}, empty);
        hint->setWordWrap(true);
        col->addWidget(hint);
        listLayout_->addWidget(empty);
    }
    // The stretch takes up the spare height, so a few rows stay together at the top instead of
    // spreading out.
    listLayout_->addStretch();
    for (const Row& gone : std::as_const(kept))
        if (gone.widget)
            drop(gone.widget);
    // Shown now rather than on the next turn of the event loop.
    for (QWidget* w : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    // Comes after the loop because a layout gives no room to hidden widgets, and new children
    // count as hidden until shown; measured earlier, the list would come out too small.
    list_->adjustSize();
}

// The key joins the kind of content and the login's id. Going from "show" to "edit" with the same
// id is a change and fades, while a new password for the login on display leaves the key the same
// and swaps the content without a fade.
void VaultBrowser::rebuildPane(ViewTransition::Timing timing) {
    // The detail and the editor fade in and out when what they show changes
    // (another login, the editor opening or closing); a fresh copy of the
    // same one replaces it in place.
    const QString key = editing_     ? QStringLiteral("edit ") + editing_->id.toString()
                        : selected() ? QStringLiteral("show ") + selected()->id.toString()
                                     : QStringLiteral("none");
    const bool changed = key != paneKey_;
    paneKey_ = key;
    ViewTransition fade;
    fade.timing = timing;
    if (paneContent_) {
        // The fade-out has to start while the old content is still visible, hence before hide().
        // Deletion is deferred because this call can come from the old content itself, as when the
        // editor reports that it is done.
        if (changed)
            transitions::leave(paneContent_, fade);
        paneContent_->hide();
        paneContent_->deleteLater();
    }
    // The old widget is still alive after deleteLater(), so without this detail() and editor()
    // could go on finding it.
    paneContent_ = nullptr;
    QWidget* content = nullptr;
    if (editing_) {
        content = new CredentialEditor(links_, *editing_, host_,
                                       [this](const std::optional<Credential>& saved) { editorDone(saved); }, pane_);
    } else if (const std::optional<Credential> shown = selected()) {
        // Editing starts from the copy of the login that the detail was built with.
        content = new CredentialDetail(links_, *shown, target_, [this, shown] { edit(*shown); }, pane_);
    } else {
        content = new QWidget(pane_);
        auto* col = new QVBoxLayout(content);
        col->setSpacing(8);
        col->addStretch();
        col->addWidget(new SymbolView(QStringLiteral("key.viewfinder"), 26, QFont::Normal, whiteAt(0.22), content), 0,
                       Qt::AlignHCenter);
        if (host_ && suggested().isEmpty()) {
            auto* nothing = textLabel(QStringLiteral("Nothing saved for ") + *host_ + QStringLiteral(" yet"),
                                      {{12.5, QFont::Medium}, whiteAt(0.65)}, content);
            col->addWidget(nothing, 0, Qt::AlignHCenter);
            // The button's label and the draft it opens use the same copy of the host, so they
            // agree even if host_ changes later.
            const QString open = *host_;
            col->addWidget(new Chip(QStringLiteral("Save a login for ") + open, QStringLiteral("plus"), true,
                                    Theme::coral, [this, open] { edit(newLogin(open, links_.clock.now())); },
                                    content),
                           0, Qt::AlignHCenter);
        } else {
            col->addWidget(textLabel(QStringLiteral("Pick a login to see it"),
                                     {{12.5, QFont::Medium}, whiteAt(0.5)}, content),
                           0, Qt::AlignHCenter);
        }
        // shortcutText may be unset, and calling an empty std::function throws, hence the check
        // and the fixed fallback.
        const QString keys = links_.shortcutText ? links_.shortcutText() : QStringLiteral("Ctrl+Alt+P");
        auto* tip = textLabel(QStringLiteral("Tip: click a login field in your browser, press ") + keys +
                                  QStringLiteral(", then Fill."),
                              {{11, QFont::Normal}, whiteAt(0.35)}, content);
        tip->setAlignment(Qt::AlignHCenter);
        tip->setWordWrap(true);
        tip->setContentsMargins(30, 4, 30, 0);
        col->addWidget(tip);
        col->addStretch();
    }
    paneContent_ = content;
    paneLayout_->addWidget(content);
    content->show();
    if (changed) {
        // Applies the layout at once instead of on the next turn of the event loop, so the content
        // has its final size and place before the fade-in begins.
        paneLayout_->activate();
        transitions::arrive(content, fade);
    }
}

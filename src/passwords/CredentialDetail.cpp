/*
 * Builds the page for one saved login and carries out its buttons. The constructor lays out
 * header, fields, dates and footer from the page's own copy of the login, so a later change in the
 * vault does not show here; afterwards only the password row changes, through toggleReveal. The
 * other actions pass their work on through links_: AutoFill types and copies, the vault deletes,
 * and say shows the short messages. The target given at construction serves both the tooltip and
 * the fill.
 */
#include "passwords/CredentialDetail.h"

#include "passwords/Vault.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/LiteralText.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

CredentialDetail::CredentialDetail(const PasswordsLinks& links, const Credential& credential,
                                   std::optional<FillTarget> target, std::function<void()> edit, QWidget* parent)
    : QWidget(parent), links_(links), credential_(credential), target_(std::move(target)), edit_(std::move(edit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SiteBadge(credential_.title, 34, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* title = textLabel(credential_.title, {{16, QFont::DemiBold}, whiteAt(1)}, this);
    // With an ignored size hint and a minimum of one pixel, a long title is cut off instead of
    // widening the page, and the buttons keep their room.
    title->setMinimumWidth(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(title);
    const QString host = Vault::host(credential_.website);
    if (!host.isEmpty())
        names->addWidget(vaultTextButton(host + QStringLiteral(" \u2197"), {}, 11, QFont::Normal, whiteAt(0.45), 0,
                                        [this] { openSite(); }, this),
                         0, Qt::AlignLeft);
    header->addLayout(names, 1);
    // edit_ is called unchecked, so the caller must pass a real function; an empty one would throw
    // on the click.
    header->addWidget(new Chip(QStringLiteral("Edit"), QStringLiteral("pencil"), false, Qt::white,
                               [this] { edit_(); }, this));
    auto* fillButton = vaultCapsule(
        QStringLiteral("Fill"), QStringLiteral("character.cursor.ibeam"), 12, 26, 12, [this] { fill(); },
        this);
    fillButton->setToolTip(fillHelp());
    header->addWidget(fillButton);
    column->addLayout(header);

    // Fields.
    auto* card = new RoundedGround(12, 0.05, this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(0);
    // Adds one captioned row and returns it with its layout, so that the caller can append its own
    // widgets. A height of 0 leaves the row free to grow and puts the caption at the top, as the
    // multi-line notes need.
    auto makeRow = [&](const QString& label, int height) {
        auto* row = new QWidget(card);
        if (height)
            row->setFixedHeight(height);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(fieldCaption(label, row), 0, height ? Qt::AlignVCenter : Qt::AlignTop);
        rows->addWidget(row);
        return std::pair{row, line};
    };
    {
        auto [row, line] = makeRow(QStringLiteral("Username"), 36);
        // The dash is for display only: copyUsername() reads credential_, not this label.
        auto* value =
            textLabel(credential_.username.isEmpty() ? QStringLiteral("\u2014") : credential_.username,
                      {{12.5, QFont::Medium}, whiteAt(1)}, row);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(value, 1);
        line->addSpacing(4);
        line->addWidget(new IconButton(QStringLiteral("doc.on.doc"), false, Qt::white, 10.5, QStringLiteral("Copy"),
                                       22, [this] { copyUsername(); }, row));
    }
    rows->addWidget(fieldDivider(card));
    {
        auto [row, line] = makeRow(QStringLiteral("Password"), 36);
        // reveal_ starts false, so the page opens with the mask. The label is kept in a member
        // because toggleReveal() rewrites it.
        password_ = textLabel(shownPassword(), {{12.5, QFont::Medium}, whiteAt(1)}, row);
        password_->setFont(passwordFont(12.5));
        password_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        password_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(password_, 1);
        line->addSpacing(4);
        line->addWidget(new StrengthPill(credential_.password, row));
        eye_ = new IconButton(QStringLiteral("eye"), false, Qt::white, 10.5, QStringLiteral("Show"), 22,
                              [this] { toggleReveal(); }, row);
        line->addWidget(eye_);
        line->addWidget(new IconButton(QStringLiteral("doc.on.doc"), false, Qt::white, 10.5,
                                       QStringLiteral("Copy (clears in 45s)"), 22, [this] { copyPassword(); }, row));
    }
    if (!credential_.notes.isEmpty()) {
        rows->addWidget(fieldDivider(card));
        auto [row, line] = makeRow(QStringLiteral("Notes"), 0);
        row->setContentsMargins(0, 9, 0, 9);
        // At most three lines are shown. The count is taken before the list is cut, or it could
        // never exceed three: five lines become the first three with … after the third, while
        // exactly three stay as they are.
        QStringList lines = credential_.notes.split(u'\n');
        const bool more = lines.size() > 3;
        lines = lines.mid(0, 3);
        auto* notes = textLabel(lines.join(u'\n') + (more ? QStringLiteral("…") : QString()),
                                {{12, QFont::Normal}, whiteAt(0.8)}, row);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notes->setWordWrap(true);
        line->addWidget(notes, 1);
    }
    column->addWidget(card);

    // Dates.
    auto* dates = new QHBoxLayout;
    dates->setSpacing(14);
    // One reading of the clock serves all the stamps, so their ages agree with each other. They
    // are not refreshed while the page is open.
    const QDateTime now = links_.clock.now();
    auto stamp = [&](const QString& label, const QDateTime& date, const QString& symbol) {
        auto* box = new QWidget(this);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(new SymbolView(symbol, 9.5, QFont::DemiBold, whiteAt(0.45), box));
        line->addWidget(
            textLabel(label + u' ' + relativeDate(date, now), {{10.5, QFont::Medium}, whiteAt(0.45)}, box));
        box->setToolTip(label + u' ' + stampDate(date));
        dates->addWidget(box);
    };
    stamp(QStringLiteral("Updated"), credential_.updatedAt, QStringLiteral("clock.arrow.circlepath"));
    stamp(QStringLiteral("Created"), credential_.createdAt, QStringLiteral("calendar"));
    if (credential_.lastFilledAt)
        stamp(QStringLiteral("Last filled"), *credential_.lastFilledAt, QStringLiteral("character.cursor.ibeam"));
    if (!credential_.history.isEmpty()) {
        auto* history = vaultTextButton(QString::number(credential_.history.size()) + QStringLiteral(" previous"),
                                       QStringLiteral("clock.badge.checkmark"), 10.5, QFont::Medium, whiteAt(0.45), 0,
                                       {}, this);
        history->setToolTip(QStringLiteral("Earlier passwords for this login"));
        // Set after the button exists, since the action uses it as the menu's parent and to place
        // the menu just below it.
        history->setAction([this, history] {
            QMenu menu(history);
            // Built on each click, so the ages are current. Item i stands for history entry i, the
            // index that copyPrevious() expects.
            const QStringList items = historyItems();
            for (int i = 0; i < items.size(); ++i)
                menu.addAction(literalText(items.at(i)), [this, i] { copyPrevious(i); });
            menu.exec(history->mapToGlobal(QPoint(0, history->height())));
        });
        dates->addWidget(history);
    }
    dates->addStretch();
    column->addLayout(dates);
    column->addStretch();

    // Footer.
    auto* footer = new QHBoxLayout;
    // A copy, so that lowering the alpha leaves the theme's colour as it is.
    QColor red = Theme::red;
    red.setAlphaF(0.8f);
    footer->addWidget(vaultTextButton(QStringLiteral("Delete"), QStringLiteral("trash"), 11.5, QFont::Medium, red, 0,
                                     [this] { confirmDelete(); }, this));
    footer->addStretch();
    footer->addWidget(new SymbolView(QStringLiteral("lock.shield.fill"), 10.5, QFont::Medium, whiteAt(0.3), this));
    footer->addWidget(
        textLabel(QStringLiteral("Encrypted on this computer"), {{10.5, QFont::Medium}, whiteAt(0.3)}, this));
    column->addLayout(footer);
}

QString CredentialDetail::shownPassword() const {
    return reveal_ ? credential_.password : passwordMask(credential_.password);
}

// A missing target and a target without a name both fall back to the general wording.
QString CredentialDetail::fillHelp() const {
    const QString name = target_ ? AutoFill::displayName(*target_) : QString();
    return QStringLiteral("Type the username, Tab, then the password into ") +
           (name.isEmpty() ? QStringLiteral("the app you were in") : name);
}

// The search goes through nested widgets too, so labels in the rows and the footer are included.
// While the password is hidden, its label gives the mask.
QStringList CredentialDetail::texts() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        out << l->text();
    return out;
}

QStringList CredentialDetail::historyItems() const {
    QStringList items;
    const QDateTime now = links_.clock.now();
    for (const Credential::Previous& p : credential_.history)
        items << QStringLiteral("Copy password retired ") + relativeDate(p.retiredAt, now);
    return items;
}

void CredentialDetail::fill() {
    links_.fill.fill(credential_, target_, AutoFill::Mode::both, links_.notch());
}

void CredentialDetail::copyUsername() {
    links_.fill.copyPlain(credential_.username);
    links_.say(QStringLiteral("Username copied"));
}

// The 45 s in the message and in the button's tooltip are fixed text; they must be changed
// together with AutoFill::clearAfterSeconds.
void CredentialDetail::copyPassword() {
    links_.fill.copy(credential_.password);
    links_.vault.touch();
    links_.say(QStringLiteral("Password copied · clears in 45s"));
}

// reveal_ flips first because shownPassword() reads it. The tooltip gives the full password when
// the label is too narrow for it, and is emptied on hiding so that the password does not stay
// readable there.
void CredentialDetail::toggleReveal() {
    links_.vault.touch();
    reveal_ = !reveal_;
    password_->setText(shownPassword());
    password_->setToolTip(reveal_ ? credential_.password : QString());
    eye_->setSymbol(reveal_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye_->setHelp(reveal_ ? QStringLiteral("Hide") : QStringLiteral("Show"));
}

// Index 0 is the first history entry. With three entries, 0 to 2 are copied; -1 or 3 does nothing
// and shows no message.
void CredentialDetail::copyPrevious(int index) {
    if (index < 0 || index >= credential_.history.size())
        return;
    links_.fill.copy(credential_.history.at(index).password);
    links_.say(QStringLiteral("Old password copied · clears in 45s"));
}

void CredentialDetail::confirmDelete() {
    // The answer may come after this page is gone; the deletion needs only
    // the vault.
    Vault& vault = links_.vault;
    // The vault, not this page, is passed along with the callback, and the login is captured by
    // value, so the callback uses nothing that dies with the page.
    links_.dialogs.confirm(
        Dialogs::Confirmation{
            .title = QStringLiteral("Delete ") + credential_.title + QStringLiteral("?"),
            .text = QStringLiteral("This can't be undone."),
            .confirmButton = QStringLiteral("Delete"),
            .cancelButton = QStringLiteral("Cancel"),
            .critical = true,
        },
        &vault, [&vault, credential = credential_](bool confirmed) {
            if (confirmed)
                vault.remove(credential);
        });
}

void CredentialDetail::openSite() {
    // Only the host is used: the link opens https at the site's root, whatever scheme or path was
    // saved. openUrl may be unset, so it is tested before the call.
    const QUrl url(QStringLiteral("https://") + Vault::host(credential_.website), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() && links_.openUrl)
        links_.openUrl(url);
}

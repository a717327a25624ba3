/*
 * Edits a draft copy of a login and stores it in the vault on save. Typing goes from the fields
 * into draft_, then changed() touches the vault and refresh() works out again what is shown and
 * enabled. The draft reaches the vault only through save() or saveAndFill(), so cancelling leaves
 * the stored login as it was. Saving and cancelling both report through done_, with the stored
 * login or with nullopt, and that call may destroy the editor.
 */
#include "passwords/CredentialEditor.h"

#include "passwords/Vault.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The base colour is transparent so that the rounded card behind the field stays visible.
void plain(QWidget* field, double size, bool mono = false) {
    field->setFont(mono ? passwordFont(size) : Symbols::systemFont(size, QFont::Normal));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, whiteAt(1));
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.25));
    field->setPalette(palette);
}

QLineEdit* lineField(const QString& placeholder, double size, QWidget* parent, bool mono = false) {
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    plain(field, size, mono);
    return field;
}

} // namespace

CredentialEditor::CredentialEditor(const PasswordsLinks& links, const Credential& draft, std::optional<QString> host,
                                   std::function<void(const std::optional<Credential>&)> done, QWidget* parent)
    : QWidget(parent), links_(links), draft_(draft), host_(std::move(host)), done_(std::move(done)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    caption_ = new SectionLabel(isNew() ? QStringLiteral("New login") : QStringLiteral("Edit login"), this);
    header->addWidget(caption_);
    header->addStretch();
    useHost_ = new Chip(QString(), QStringLiteral("globe"), false, Qt::white, [this] { useHost(); }, this);
    header->addWidget(useHost_);
    column->addLayout(header);

    auto* card = new RoundedGround(12, 0.05, this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(0);
    // The row's layout is returned so that the password row can append its strength pill and
    // buttons after the field.
    auto addRow = [&](const QString& label, QWidget* field) {
        auto* row = new QWidget(card);
        row->setFixedHeight(36);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(fieldCaption(label, row));
        field->setParent(row);
        line->addWidget(field, 1);
        rows->addWidget(row);
        return line;
    };
    title_ = lineField(QStringLiteral("Example"), 12.5, card);
    website_ = lineField(QStringLiteral("example.com"), 12.5, card);
    username_ = lineField(QStringLiteral("you@example.com"), 12.5, card);
    password_ = lineField(QStringLiteral("Required"), 12.5, card, true);
    password_->setEchoMode(QLineEdit::Password);
    title_->setText(draft_.title);
    website_->setText(draft_.website);
    username_->setText(draft_.username);
    password_->setText(draft_.password);
    addRow(QStringLiteral("Name"), title_);
    rows->addWidget(fieldDivider(card));
    addRow(QStringLiteral("Website"), website_);
    rows->addWidget(fieldDivider(card));
    addRow(QStringLiteral("Username"), username_);
    rows->addWidget(fieldDivider(card));
    QHBoxLayout* passwordRow = addRow(QStringLiteral("Password"), password_);
    strength_ = new StrengthPill(draft_.password, card);
    passwordRow->addWidget(strength_);
    eye_ = new IconButton(QStringLiteral("eye"), false, Qt::white, 10.5, QStringLiteral("Show"), 22,
                          [this] { toggleReveal(); }, card);
    passwordRow->addWidget(eye_);
    auto* generateChip =
        new Chip(QStringLiteral("Generate"), QStringLiteral("dice"), false, Qt::white, [this] { generate(); }, card);
    // The number repeats the length passed in generate(); change both together.
    generateChip->setToolTip(QStringLiteral("A random 20-character password"));
    passwordRow->addWidget(generateChip);
    rows->addWidget(fieldDivider(card));
    {
        auto* row = new QWidget(card);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* label = fieldCaption(QStringLiteral("Notes"), row);
        label->setContentsMargins(0, 9, 0, 0);
        line->addWidget(label, 0, Qt::AlignTop);
        notes_ = new QPlainTextEdit(row);
        notes_->setFrameShape(QFrame::NoFrame);
        notes_->setPlaceholderText(QStringLiteral("Security questions, recovery codes…"));
        notes_->setPlainText(draft_.notes);
        plain(notes_, 12);
        notes_->viewport()->setAutoFillBackground(false);
        // Measured after plain() has set the font. The height is three lines plus 18 pixels, for
        // the 9 above and the 9 below: a line spacing of 15 gives 63.
        const int lineHeight = QFontMetrics(notes_->font()).lineSpacing();
        notes_->setFixedHeight(lineHeight * 3 + 18);
        notes_->setContentsMargins(0, 9, 0, 9);
        line->addWidget(notes_, 1);
        rows->addWidget(row);
    }
    column->addWidget(card);

    historyNote_ = new QLabel(QStringLiteral("Changing the password keeps the old one in history."), this);
    historyNote_->setFont(Symbols::systemFont(10.5, QFont::Normal));
    QPalette notePalette = historyNote_->palette();
    notePalette.setColor(QPalette::WindowText, whiteAt(0.35));
    historyNote_->setPalette(notePalette);
    column->addWidget(historyNote_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addStretch();
    footer->addWidget(vaultTextButton(QStringLiteral("Cancel"), {}, 12, QFont::Medium, whiteAt(0.6), 8,
                                     [this] { cancel(); }, this));
    saveAndFill_ = vaultTextButton(QStringLiteral("Save & fill"), {}, 12, QFont::DemiBold, Theme::coral, 0,
                                  [this] { saveAndFill(); }, this);
    saveAndFill_->setToolTip(QStringLiteral("Save, then type it into the sign-up form"));
    footer->addWidget(saveAndFill_);
    save_ = vaultCapsule(
        QStringLiteral("Save"), {}, 12, 28, 16, [this] { save(); }, this);
    footer->addWidget(save_);
    column->addLayout(footer);
    column->addStretch();

    // textEdited reports only the user's typing, not setText(). useHost() and generate() therefore
    // write draft_ themselves and call changed().
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.title = t;
        changed();
    });
    connect(website_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.website = t;
        changed();
    });
    connect(username_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.username = t;
        changed();
    });
    connect(password_, &QLineEdit::textEdited, this, [this](const QString& t) {
        draft_.password = t;
        changed();
    });
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when code sets the text, so an unchanged text is filtered out
        // before it counts as an edit.
        if (notes_->toPlainText() == draft_.notes)
            return;
        draft_.notes = notes_->toPlainText();
        changed();
    });
    for (QLineEdit* field : {title_, website_, username_, password_})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (canSave())
                save();
        });
    // Comes last because it uses widgets created all through the constructor.
    refresh();
}

// Looks the draft's id up in the vault instead of keeping a flag, so the answer turns false once a
// login with that id is stored.
bool CredentialEditor::isNew() const {
    const QList<Credential>& items = links_.vault.items();
    return std::none_of(items.begin(), items.end(), [&](const Credential& c) { return c.id == draft_.id; });
}

// A password with a name or a website will do; a password with just a user name will not.
bool CredentialEditor::canSave() const {
    return !draft_.password.isEmpty() && (!draft_.title.isEmpty() || !draft_.website.isEmpty());
}

bool CredentialEditor::showsUseHost() const {
    return isNew() && host_ && draft_.website.isEmpty();
}

// Offered just for a new login, while a browser window is the live target and the draft could
// belong to its site: with host_ example.com, an empty website or one on that host passes, one on
// example.org does not. The answer holds for the moment of the refresh; saveAndFill() looks the
// window up again.
bool CredentialEditor::showsSaveAndFill() const {
    if (!isNew() || !host_)
        return false;
    const std::optional<FillTarget> target = links_.fill.liveTarget();
    if (!target || !AutoFill::isBrowser(*target))
        return false;
    return draft_.website.isEmpty() || Vault::host(draft_.website) == *host_;
}

// Without a host both the chip and the Save & fill button disappear; the draft is left alone.
void CredentialEditor::setHost(std::optional<QString> host) {
    host_ = std::move(host);
    refresh();
}

void CredentialEditor::changed() {
    links_.vault.touch();
    refresh();
}

// Derives the visible state from draft_, host_, reveal_, the vault and the live target, so it can
// be called after any change and repeated freely. It does not rewrite the field texts, which would
// move the cursor while the user types.
void CredentialEditor::refresh() {
    useHost_->setVisible(showsUseHost());
    // With no host the chip is already hidden and keeps its old title.
    if (host_)
        useHost_->setTitle(QStringLiteral("Use ") + *host_);
    strength_->setPassword(draft_.password);
    strength_->setVisible(!draft_.password.isEmpty());
    password_->setEchoMode(reveal_ ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setSymbol(reveal_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye_->setHelp(reveal_ ? QStringLiteral("Hide") : QStringLiteral("Show"));
    historyNote_->setVisible(!isNew());
    saveAndFill_->setVisible(showsSaveAndFill());
    saveAndFill_->setEnabled(canSave());
    save_->setEnabled(canSave());
}

void CredentialEditor::useHost() {
    if (!host_)
        return;
    draft_.website = *host_;
    website_->setText(*host_);
    changed();
}

void CredentialEditor::toggleReveal() {
    reveal_ = !reveal_;
    refresh();
}

void CredentialEditor::generate() {
    draft_.password = Vault::generatePassword(20);
    password_->setText(draft_.password);
    // Shows the new password so that the user can read it. Set before changed(), whose refresh
    // applies it to the field and the eye button.
    reveal_ = true;
    changed();
}

void CredentialEditor::cancel() {
    done_(std::nullopt);
}

void CredentialEditor::save() {
    if (!canSave())
        return;
    const Credential stored = links_.vault.upsert(draft_);
    // Hands on what upsert() returned instead of the draft. Nothing that uses the editor may
    // follow this call.
    done_(stored);
}

void CredentialEditor::saveAndFill() {
    if (!canSave())
        return;
    const Credential stored = links_.vault.upsert(draft_);
    // Looked up afresh, since the window may have closed after the last refresh. With nullopt the
    // fill copies the password instead of typing.
    const std::optional<FillTarget> target = links_.fill.liveTarget();
    // Locals replace the members from here on. The function is copied as well, or destroying the
    // editor would destroy it in the middle of its own call.
    const PasswordsLinks links = links_;
    auto done = done_;
    done(stored);
    // The editor may be gone once the browser has handled done.
    links.fill.fill(stored, target, AutoFill::Mode::both, links.notch());
}

void CredentialEditor::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && canSave()) {
        save();
        return;
    }
    // Other keys, and Return while the draft cannot be saved, take the default path, where they
    // can reach a parent widget.
    QWidget::keyPressEvent(event);
}

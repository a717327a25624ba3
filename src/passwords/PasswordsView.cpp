#include "passwords/PasswordsView.h"

#include "passwords/Vault.h"
#include "passwords/VaultBrowser.h"
#include "ui/Controls.h"
#include "ui/OwnerCheckGlyph.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QLabel>
#include <QVBoxLayout>

PasswordsView::PasswordsView(const PasswordsLinks& links, QWidget* parent) : QWidget(parent), links_(links) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    lockScreen_ = new QWidget(this);
    auto* column = new QVBoxLayout(lockScreen_);
    column->setSpacing(14);
    column->addStretch();
    auto* glyph = new OwnerCheckGlyph(OwnerCheckPhase::scanning, lockScreen_);
    glyph->setFixedSize(54, 54);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = textLabel(QString(), {Theme::type::title, whiteAt(1.0), false, Qt::AlignCenter}, lockScreen_);
    texts->addWidget(title_);
    note_ = textLabel(QString(), {{11.5, QFont::Normal}, whiteAt(0.45), false, Qt::AlignCenter}, lockScreen_);
    note_->setWordWrap(true);
    // Wrapped at a set width, so the layout gives it the height of its lines.
    note_->setFixedWidth(460);
    texts->addWidget(note_, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    unlock_ = vaultCapsule(
        QString(), QStringLiteral("touchid"), 12.5, 30, 16,
        [this] {
            // Without a secret the button asks again, for one set meanwhile.
            if (face_ == Face::secretNeeded) {
                refreshFace();
                return;
            }
            links_.vault.unlock();
        },
        lockScreen_);
    column->addWidget(unlock_, 0, Qt::AlignHCenter);
    column->addStretch();
    layout->addWidget(lockScreen_);

    connect(&links_.vault, &Vault::lockChanged, this, &PasswordsView::refresh);
    refreshFace();
    refresh();
}

void PasswordsView::showEvent(QShowEvent* event) {
    links_.fill.rememberFrontApp();
    // A password set or a vault made elsewhere shows the next time.
    refreshFace();
    QWidget::showEvent(event);
}

PasswordsView::Face PasswordsView::faceFor(bool hasSecret, bool hasFile) {
    if (!hasSecret)
        return Face::secretNeeded;
    return hasFile ? Face::locked : Face::firstUse;
}

void PasswordsView::refreshFace() {
    const Face face = faceFor(links_.vault.ownerHasSecret(), links_.vault.hasFile());
    if (face == face_ && !title_->text().isEmpty())
        return;
    face_ = face;
    switch (face) {
    case Face::secretNeeded:
        title_->setText(Vault::secretNeededText());
        note_->setText(QStringLiteral("Your passwords open only after your login password or a finger on the "
                                      "fingerprint reader confirms it's you, and this account has neither."));
        unlock_->setText(QStringLiteral("Check again"));
        unlock_->setSymbol(QStringLiteral("arrow.clockwise"));
        break;
    case Face::firstUse:
        title_->setText(QStringLiteral("Keep your passwords here"));
        note_->setText(QStringLiteral("Encrypted with AES-256 on this computer and guarded by your login "
                                      "password. The key never leaves your keyring."));
        unlock_->setText(QStringLiteral("Create your vault"));
        unlock_->setSymbol(QStringLiteral("touchid"));
        break;
    case Face::locked:
        title_->setText(QStringLiteral("Passwords are locked"));
        note_->setText(
            QStringLiteral("Encrypted with AES-256 on this computer. The key never leaves your keyring."));
        unlock_->setText(QStringLiteral("Unlock with your password or fingerprint"));
        unlock_->setSymbol(QStringLiteral("touchid"));
        break;
    }
    unlock_->updateGeometry();
    note_->setFixedHeight(note_->heightForWidth(note_->width()));
    // The button's new width and the note's lines before they are next drawn.
    lockScreen_->layout()->activate();
}

void PasswordsView::refresh() {
    const bool unlocked = links_.vault.isUnlocked();
    unlock_->setBusy(links_.vault.unlocking());
    unlock_->setEnabled(!links_.vault.unlocking());
    if (unlocked == wasUnlocked_ && (unlocked ? bool(browser_) : !lockScreen_->isHidden()))
        return;
    wasUnlocked_ = unlocked;
    // The faces swap with a fade on springSnappy.
    const ViewTransition swap;
    QWidget* arriving = nullptr;
    if (unlocked) {
        // Every unlock starts a fresh browser: no search, selection or draft survives a lock.
        browser_ = new VaultBrowser(links_, this);
        layout()->addWidget(browser_);
        transitions::leave(lockScreen_, swap);
        lockScreen_->hide();
        browser_->show();
        arriving = browser_;
    } else {
        if (browser_) {
            transitions::leave(browser_, swap);
            browser_->hide();
            browser_->deleteLater();
        }
        browser_ = nullptr;
        refreshFace();
        lockScreen_->show();
        arriving = lockScreen_;
    }
    layout()->activate();
    transitions::arrive(arriving, swap);
}

QString PasswordsView::titleText() const {
    return title_->text();
}

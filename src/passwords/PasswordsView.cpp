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
    texts->addWidget(textLabel(QStringLiteral("Passwords are locked"),
                               {Theme::type::title, whiteAt(1.0), false, Qt::AlignCenter}, lockScreen_));
    texts->addWidget(textLabel(
        QStringLiteral("Encrypted with AES-256 on this computer. The key never leaves your keyring."),
        {{11.5, QFont::Normal}, whiteAt(0.45), false, Qt::AlignCenter}, lockScreen_));
    column->addLayout(texts);
    Vault* vault = &links_.vault;
    unlock_ = vaultCapsule(
        QStringLiteral("Unlock with your password or fingerprint"), QStringLiteral("touchid"), 12.5, 30, 16,
        [vault] { vault->unlock(); }, lockScreen_);
    column->addWidget(unlock_, 0, Qt::AlignHCenter);
    column->addStretch();
    layout->addWidget(lockScreen_);

    connect(&links_.vault, &Vault::lockChanged, this, &PasswordsView::refresh);
    refresh();
}

void PasswordsView::showEvent(QShowEvent* event) {
    links_.fill.rememberFrontApp();
    QWidget::showEvent(event);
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
        lockScreen_->show();
        arriving = lockScreen_;
    }
    layout()->activate();
    transitions::arrive(arriving, swap);
}

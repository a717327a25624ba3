#pragma once

#include "passwords/PasswordsParts.h"
#include "passwords/VaultBrowser.h"

#include <QPointer>
#include <QWidget>

class CapsuleButton;

// The Passwords tab: the lock screen while the vault is locked, the browser
// while it is open. Each time it comes on screen it remembers the window the
// user was in, for a later fill.
class PasswordsView : public QWidget {
    Q_OBJECT
public:
    explicit PasswordsView(const PasswordsLinks& links, QWidget* parent = nullptr);

    VaultBrowser* browser() const { return browser_; }
    CapsuleButton* unlockButton() const { return unlock_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    PasswordsLinks links_;
    QWidget* lockScreen_ = nullptr;
    CapsuleButton* unlock_ = nullptr;
    QPointer<VaultBrowser> browser_;
    bool wasUnlocked_ = false;
};

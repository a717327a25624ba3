#pragma once

#include "passwords/PasswordsParts.h"
#include "passwords/VaultBrowser.h"

#include <QPointer>
#include <QWidget>

class CapsuleButton;
class QLabel;

// The Passwords tab: the lock screen while the vault is locked, the browser
// while it is open. Each time it comes on screen it remembers the window the
// user was in, for a later fill.
class PasswordsView : public QWidget {
    Q_OBJECT
public:
    explicit PasswordsView(const PasswordsLinks& links, QWidget* parent = nullptr);

    VaultBrowser* browser() const { return browser_; }
    CapsuleButton* unlockButton() const { return unlock_; }

    // What the locked page offers: to make the vault on its first use, to
    // unlock it, or, where the account has nothing to confirm the owner by,
    // what is needed first.
    enum class Face { firstUse, locked, secretNeeded };
    Face face() const { return face_; }
    static Face faceFor(bool hasSecret, bool hasFile);
    QString titleText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshFace();

    PasswordsLinks links_;
    QWidget* lockScreen_ = nullptr;
    CapsuleButton* unlock_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    Face face_ = Face::locked;
    QPointer<VaultBrowser> browser_;
    bool wasUnlocked_ = false;
};

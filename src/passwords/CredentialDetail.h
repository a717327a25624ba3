#pragma once

#include "passwords/Credential.h"
#include "passwords/PasswordsParts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class IconButton;

// One saved login: its site, user name, password, notes, dates and earlier
// passwords, with fill, copy, edit and delete.
class CredentialDetail : public QWidget {
    Q_OBJECT
public:
    CredentialDetail(const PasswordsLinks& links, const Credential& credential, std::optional<FillTarget> target,
                     std::function<void()> edit, QWidget* parent = nullptr);

    const Credential& credential() const { return credential_; }
    bool revealed() const { return reveal_; }
    QString shownPassword() const;
    QString fillHelp() const;
    // The labels' texts, for tests.
    QStringList texts() const;

    void fill();
    void copyUsername();
    void copyPassword();
    void toggleReveal();
    void copyPrevious(int index);
    void confirmDelete();
    void openSite();
    // The earlier passwords' menu item texts.
    QStringList historyItems() const;

private:
    PasswordsLinks links_;
    Credential credential_;
    std::optional<FillTarget> target_;
    std::function<void()> edit_;
    bool reveal_ = false;
    QLabel* password_ = nullptr;
    IconButton* eye_ = nullptr;
};

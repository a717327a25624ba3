#pragma once

#include "passwords/Credential.h"
#include "passwords/PasswordsParts.h"

#include <QWidget>

#include <functional>
#include <optional>

class Chip;
class IconButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class StrengthPill;
class TextButton;
class CapsuleButton;

// The form that adds a login or changes one; works on a private draft that
// reaches the vault only on Save.
class CredentialEditor : public QWidget {
    Q_OBJECT
public:
    CredentialEditor(const PasswordsLinks& links, const Credential& draft, std::optional<QString> host,
                     std::function<void(const std::optional<Credential>&)> done, QWidget* parent = nullptr);

    const Credential& draft() const { return draft_; }
    bool isNew() const;
    bool canSave() const;
    bool revealed() const { return reveal_; }
    bool showsUseHost() const;
    bool showsSaveAndFill() const;
    // The host can arrive after the editor opened; the draft stays.
    void setHost(std::optional<QString> host);

    QLineEdit* titleField() const { return title_; }
    QLineEdit* websiteField() const { return website_; }
    QLineEdit* usernameField() const { return username_; }
    QLineEdit* passwordField() const { return password_; }
    QPlainTextEdit* notesField() const { return notes_; }

    void useHost();
    void toggleReveal();
    void generate();
    void cancel();
    void save();
    void saveAndFill();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();
    void refresh();

    PasswordsLinks links_;
    Credential draft_;
    std::optional<QString> host_;
    std::function<void(const std::optional<Credential>&)> done_;
    bool reveal_ = false;

    QWidget* caption_ = nullptr;
    Chip* useHost_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* website_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    StrengthPill* strength_ = nullptr;
    IconButton* eye_ = nullptr;
    QLabel* historyNote_ = nullptr;
    TextButton* saveAndFill_ = nullptr;
    CapsuleButton* save_ = nullptr;
};

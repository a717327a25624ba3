#pragma once

#include "platform/OwnerAuthentication.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

// The PAM service an owner's password is checked against.
struct PamService {
    QString service;      // its file name in confdir
    QString user;         // the account whose password it is
    QString confdir = {}; // empty: the system's /etc/pam.d
};

// Runs pam_authenticate once for the service's user with `password` as the
// answer to every hidden prompt. Blocks for as long as PAM does (its fail
// delay included): call it on a worker thread. `password` is wiped before
// this returns, whatever the outcome.
bool pamCheckPassword(const PamService& service, QByteArray& password);

// What `passwd -S` says of the caller's account: whether it has a usable
// password ("P"), none that can be checked ("L" locked, "NP" none), or
// nothing when the output is not such a line.
std::optional<bool> passwordUsable(const QByteArray& passwdStatus);

// The owner check's own small window: why it asks, a password field, Cancel
// and Unlock.
class OwnerPromptWindow : public QWidget {
    Q_OBJECT
public:
    explicit OwnerPromptWindow(const QString& reason, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return password_; }
    QAbstractButton* unlockButton() const { return unlock_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QString message() const;
    void showMessage(const QString& text);
    // While a check runs the field and Unlock are off.
    void setBusy(bool busy);
    // Takes the typed password out of the field as UTF-8 and clears the
    // field, leaving no copy behind in the window.
    QByteArray takePassword();

Q_SIGNALS:
    void submitted();
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* message_;
    QLineEdit* password_;
    QAbstractButton* unlock_;
    QAbstractButton* cancel_;
    bool closingByCode_ = false;
    friend class PamOwnerAuthentication;
};

// A fingerprint check through fprintd on the system bus: asks only when the
// user has enrolled a finger on the default reader.
class FprintdVerifier : public QObject {
    Q_OBJECT
public:
    FprintdVerifier(QDBusConnection bus, QString user, QObject* parent = nullptr);
    ~FprintdVerifier() override;
    // Looks for the reader and the user's fingers; starts a scan if both are there.
    void start();
    void stop();
    bool scanning() const { return !device_.isEmpty(); }

Q_SIGNALS:
    void ready(); // a finger is enrolled and the reader waits for it
    void matched();
    void noMatch();

private Q_SLOTS:
    void verifyStatus(const QString& result, bool done);

private:
    void claim(const QString& device);
    void verifyStart();

    QDBusConnection bus_;
    QString user_;
    QString device_;
    bool stopped_ = false;
};

// The owner check of this computer: the account's password through PAM in a
// worker thread, or an enrolled finger through fprintd, in a prompt window of
// its own. The attempt limit counts wrong passwords and unknown fingers
// together.
class PamOwnerAuthentication final : public QObject, public OwnerAuthentication {
    Q_OBJECT
public:
    static constexpr int maxAttempts = 3;

    explicit PamOwnerAuthentication(PamService service, bool fingerprint = true, QObject* parent = nullptr);
    ~PamOwnerAuthentication() override;

    bool canAuthenticate() override;
    // The account's own password (as `passwd -S` tells it), else an enrolled
    // finger on the default reader.
    bool hasSecret() override;
    void authenticate(const QString& reason, std::function<void(Result)> done) override;

    // The prompt that is up, for tests; null when none is.
    OwnerPromptWindow* prompt() const { return prompt_; }
    int failedAttempts() const { return failures_; }

private:
    void submit();
    void checked(bool ok);
    void fingerFailed();
    void finish(Result result);

    PamService service_;
    bool fingerprint_;
    QPointer<OwnerPromptWindow> prompt_;
    FprintdVerifier* finger_ = nullptr;
    std::function<void(Result)> done_;
    int failures_ = 0;
    bool checking_ = false;
    // Tells a check still running on the worker that its prompt is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

// Confirms that the person at the computer is its owner: the account's own
// password or an enrolled fingerprint. The question is asked in a small
// window of its own that shows the reason, as the desktop's own prompts do.
class OwnerAuthentication {
public:
    enum class Result {
        success,
        failed,     // wrong password or fingerprint, or too many attempts
        cancelled,  // the owner closed the prompt
        unavailable // there is no way to ask on this computer
    };

    virtual ~OwnerAuthentication() = default;
    // Whether the owner can be asked at all (an account to check against).
    virtual bool canAuthenticate() = 0;
    // Whether the account has anything to be checked by: a usable password
    // or an enrolled finger. A locked or passwordless login has neither, and
    // every check of it fails. True where that cannot be told. May block
    // briefly; ask when it matters, not on every paint.
    virtual bool hasSecret() { return canAuthenticate(); }
    // Asks once and calls done exactly once, on the main thread. A request
    // made while another is open completes with cancelled at once.
    virtual void authenticate(const QString& reason, std::function<void(Result)> done) = 0;

    static OwnerAuthentication& system();

    // Dresses the check's window in the program's own look before it first
    // shows; the window draws nothing itself. Unset, it is a plain dialog.
    static void setWindowLook(std::function<void(QWidget& window)> look);
    static const std::function<void(QWidget& window)>& windowLook();

    // The program's own controls for the check's window, made when it is:
    // its buttons (the one that answers is prominent) and its password
    // field's look. Unset, plain Qt ones.
    struct PromptControls {
        std::function<QAbstractButton*(const QString& title, bool prominent, QWidget* parent)> button;
        std::function<void(QLineEdit& field)> field;
        // The texts' colours: the question, the hint, a problem.
        std::function<void(QWidget& title, QWidget& hint, QWidget& message)> texts;
    };
    static void setPromptControls(PromptControls controls);
    static const PromptControls& promptControls();
};

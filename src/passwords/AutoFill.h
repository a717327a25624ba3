#pragma once

#include "tool/ToolNotch.h"
#include "passwords/Credential.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;
class KeyPoster;
class Pasteboard;
class Vault;

// The window a fill types into: the one the user was in before the notch.
struct FillTarget {
    quint64 window = 0;
    RunningApp app;
    bool operator==(const FillTarget&) const = default;
};

// Puts a login where it is needed: typed into the window the user came from,
// or copied to the clipboard as a secret that clears itself. Main thread only.
class AutoFill : public QObject {
    Q_OBJECT
public:
    enum class Mode { both, password, username };

    struct Services {
        KeyPoster& keys;
        Pasteboard& pasteboard;
        Workspace& workspace;
        const Clock& clock;
    };
    // How a fill reaches the notch.
    using Notch = ToolNotch;

    AutoFill(Services services, Vault& vault, QObject* parent = nullptr);
    ~AutoFill() override;

    // The window in front becomes the target, unless it is ours; none in
    // front keeps the previous one.
    void rememberFrontApp();
    std::optional<FillTarget> fillTarget() const { return target_; }
    // The target while its window is still on screen.
    std::optional<FillTarget> liveTarget() const;
    bool isAlive(const FillTarget& target) const;
    // The application's name as its window class gives it ("Firefox").
    static QString displayName(const FillTarget& target);

    static bool isBrowser(const FillTarget& target);
    // Browsers do not tell their address on X11: the site is guessed from the
    // window's title, by the saved logins whose site or title it names, or
    // by a host written in it. None when nothing matches.
    std::optional<QString> browserHost(const FillTarget& target, const QList<Credential>& logins) const;
    static std::optional<QString> hostFromTitle(const QString& title, const QList<Credential>& logins);

    // Types the login into the target after the notch has closed; copies the
    // password instead when keys cannot be posted, when there is no target,
    // or when the target is no longer the window in front at typing time.
    void fill(const Credential& credential, std::optional<FillTarget> target, Mode mode, const Notch& notch);
    void typeCredential(const Credential& credential, Mode mode);

    // The secret on the clipboard, cleared 45 s later if nothing replaced it.
    void copy(const QString& text);
    // Plain text (a user name), never cleared.
    void copyPlain(const QString& text);
    // Clears the copied secret when its time has come (the timer calls it).
    void clearIfDue();
    // Drops a fill still waiting to type.
    void cancelPending();
    // A fill is waiting for its 0.35 s.
    bool fillPending() const { return typing_.isActive(); }

    static constexpr int typingDelayMs = 350;
    static constexpr int clearAfterSeconds = 45;

private:
    void typeNow();

    Services services_;
    Vault& vault_;
    std::optional<FillTarget> target_;

    struct PendingFill {
        Credential credential;
        std::optional<FillTarget> target;
        Mode mode;
        Notch notch;
    };
    std::optional<PendingFill> pendingFill_;
    QTimer typing_;

    struct PendingClear {
        qint64 changeCount;
        QDateTime due;
    };
    std::optional<PendingClear> pendingClear_;
    QTimer clearing_;
};

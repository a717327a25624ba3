/*
 * Types a login into the window the user came from, and falls back to copying the password when
 * that isn't possible. rememberFrontApp() records the window, fill() brings it forward and starts
 * a short delay, and typeNow() types only if that window really is in front by then. Copied
 * passwords get a second timer, which empties the pasteboard unless something else has been copied
 * since. Each timer works on a pending record that is taken out before use, so a late or repeated
 * timeout finds nothing to do.
 */
#include "passwords/AutoFill.h"

#include "passwords/Vault.h"
#include "platform/Clock.h"
#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Window classes (WM_CLASS) of the common browsers, lower-cased.
const QStringList& browserClasses() {
    // isBrowser() lower-cases the identifier and then compares it exactly, so a new entry has to
    // be in lower case.
    static const QStringList classes = {
        QStringLiteral("firefox"),        QStringLiteral("firefox-esr"),     QStringLiteral("librewolf"),
        QStringLiteral("chromium"),       QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),
        QStringLiteral("brave-browser"),  QStringLiteral("microsoft-edge"),  QStringLiteral("vivaldi-stable"),
        QStringLiteral("opera"),          QStringLiteral("epiphany"),        QStringLiteral("org.gnome.epiphany"),
    };
    return classes;
}

bool namesWord(const QString& title, const QString& word) {
    // Very short words turn up in too many titles. This also stops an empty login title, whose
    // pattern would match almost anything.
    if (word.size() < 3)
        return false;
    // The word must stand alone: "git" isn't found in "GitHub". A dot may follow but not precede
    // it, so "github" is found in "github.com" but not in "my.github". Escaping keeps the dots of
    // a host literal.
    const QRegularExpression pattern(QStringLiteral("(^|[^\\w.])") + QRegularExpression::escape(word) +
                                         QStringLiteral("($|[^\\w])"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(title).hasMatch();
}

// "github" of "github.com", "bbc" of "news.bbc.co.uk" is not attempted: the
// label before the last one, as the vault names a login after its host.
QString siteName(const QString& host) {
    // "news.bbc.co.uk" gives "co", which namesWord() then refuses as too short. A host of one
    // label gives itself, and an empty one gives an empty string.
    const QStringList pieces = host.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() >= 2)
        return pieces.at(pieces.size() - 2);
    return pieces.value(0);
}

} // namespace

AutoFill::AutoFill(Services services, Vault& vault, QObject* parent)
    : QObject(parent), services_(services), vault_(vault) {
    typing_.setSingleShot(true);
    typing_.setInterval(typingDelayMs);
    connect(&typing_, &QTimer::timeout, this, &AutoFill::typeNow);
    clearing_.setSingleShot(true);
    clearing_.setInterval(clearAfterSeconds * 1000);
    connect(&clearing_, &QTimer::timeout, this, &AutoFill::clearIfDue);
}

AutoFill::~AutoFill() = default;

// MARK: the target

void AutoFill::rememberFrontApp() {
    const std::optional<quint64> window = services_.keys.activeWindow();
    const std::optional<RunningApp> app = services_.workspace.frontApplication();
    if (!window || !app)
        return;
    // With tallyo itself in front the earlier target is kept, so opening the panel doesn't lose
    // the window to fill.
    if (app->pid == QCoreApplication::applicationPid())
        return;
    target_ = FillTarget{*window, *app};
}

bool AutoFill::isAlive(const FillTarget& target) const {
    const std::optional<QList<WindowInfo>> windows = services_.workspace.windows();
    // A window list that can't be read counts as not alive, which leads to copying instead of
    // typing.
    if (!windows)
        return false;
    return std::any_of(windows->begin(), windows->end(),
                       [&](const WindowInfo& w) { return w.id == target.window; });
}

// A target whose window is gone is withheld but not forgotten.
std::optional<FillTarget> AutoFill::liveTarget() const {
    if (target_ && isAlive(*target_))
        return target_;
    return std::nullopt;
}

QString AutoFill::displayName(const FillTarget& target) {
    QString name = target.app.identifier;
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

bool AutoFill::isBrowser(const FillTarget& target) {
    return browserClasses().contains(target.app.identifier.toLower());
}

std::optional<QString> AutoFill::browserHost(const FillTarget& target, const QList<Credential>& logins) const {
    // Only a browser's title names a site; a document in some other program could mention one by
    // chance.
    if (!isBrowser(target))
        return std::nullopt;
    return hostFromTitle(services_.workspace.windowTitle(target.window), logins);
}

std::optional<QString> AutoFill::hostFromTitle(const QString& title, const QList<Credential>& logins) {
    if (title.trimmed().isEmpty())
        return std::nullopt;
    // The first login that fits wins, so the order of the list matters. For "Sign in · GitHub" and
    // a login at github.com, the host isn't in the title but its site name is, and "github.com" is
    // returned.
    for (const Credential& c : logins) {
        const QString host = Vault::host(c.website);
        if (host.isEmpty())
            continue;
        if (namesWord(title, host) || namesWord(title, siteName(host)) || namesWord(title, c.title.trimmed()))
            return host;
    }
    // A page without a title of its own shows its address.
    static const QRegularExpression written(QStringLiteral("(?:^|\\s)((?:[a-z0-9-]+\\.)+[a-z]{2,})(?:[/:\\s]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "example.org/login" gives "example.org". "localhost:8000" gives nothing, because the pattern
    // needs a dot and a last label of at least two letters.
    const QRegularExpressionMatch match = written.match(title);
    if (match.hasMatch()) {
        const QString host = Vault::host(match.captured(1));
        if (!host.isEmpty())
            return host;
    }
    return std::nullopt;
}

// MARK: filling

void AutoFill::fill(const Credential& credential, std::optional<FillTarget> target, Mode mode, const Notch& notch) {
    if (!services_.keys.canPostKeys()) {
        copy(credential.password);
        if (notch.toast)
            notch.toast(QStringLiteral("Password copied · this desktop doesn't let tallyo type for you"));
        return;
    }
    // The panel folds up before the target is activated, so that it isn't in the way when the keys
    // arrive.
    if (notch.collapse)
        notch.collapse();
    if (target && isAlive(*target))
        services_.keys.activate(target->window);
    // Activation takes a moment, so typing waits for the timer. A second fill within the delay
    // replaces the first and starts the wait again.
    pendingFill_ = PendingFill{credential, target, mode, notch};
    typing_.start();
}

void AutoFill::cancelPending() {
    typing_.stop();
    pendingFill_.reset();
}

void AutoFill::typeNow() {
    if (!pendingFill_)
        return;
    // Taken out first, so the password doesn't linger in the member and a fill started from the
    // toast callback isn't wiped.
    const PendingFill fill = std::exchange(pendingFill_, std::nullopt).value();
    // Typing into whatever happens to be in front could hand the password to
    // another window: only the one the user came from gets it.
    const std::optional<quint64> front = services_.keys.activeWindow();
    // An unknown front window is treated like a wrong one. The check comes after the delay, since
    // the user may have switched windows meanwhile.
    if (!fill.target || !front || *front != fill.target->window) {
        copy(fill.credential.password);
        if (fill.notch.toast) {
            const bool gone = fill.target && !isAlive(*fill.target);
            fill.notch.toast(!fill.target ? QStringLiteral("Password copied · no app to type into")
                             : gone       ? QStringLiteral("Password copied · the app you were in is gone")
                                          : QStringLiteral("Password copied · another window came to the front"));
        }
        return;
    }
    typeCredential(fill.credential, fill.mode);
}

void AutoFill::typeCredential(const Credential& credential, Mode mode) {
    KeyPoster& keys = services_.keys;
    switch (mode) {
    case Mode::both:
        // Without a username the Tab is left out too, so the password goes into the field that
        // already has focus.
        if (!credential.username.isEmpty()) {
            keys.postText(credential.username);
            keys.postTab();
        }
        keys.postText(credential.password);
        break;
    case Mode::password:
        keys.postText(credential.password);
        break;
    case Mode::username:
        keys.postText(credential.username);
        break;
    }
    // Reached only after typing; a fill that ended in a copy isn't marked.
    vault_.markFilled(credential.id);
}

// MARK: copying

void AutoFill::copy(const QString& text) {
    services_.pasteboard.writeConcealedText(text);
    // The count is read after the write, because the write itself changes it; clearIfDue()
    // compares against this value.
    pendingClear_ = PendingClear{services_.pasteboard.changeCount(),
                                 services_.clock.now().addSecs(clearAfterSeconds)};
    clearing_.start();
}

void AutoFill::copyPlain(const QString& text) {
    // Dropping the pending clear first means ordinary text copied here stays on the pasteboard.
    pendingClear_.reset();
    clearing_.stop();
    services_.pasteboard.writeText(text);
}

void AutoFill::clearIfDue() {
    if (!pendingClear_)
        return;
    const QDateTime now = services_.clock.now();
    if (now < pendingClear_->due) {
        // The timer and the clock can disagree. If it fires 400 ms early, it is set again for
        // those 400 ms, and never for less than one.
        clearing_.start(int(std::max<qint64>(now.msecsTo(pendingClear_->due), 1)));
        return;
    }
    const PendingClear clear = std::exchange(pendingClear_, std::nullopt).value();
    // An unchanged count means the password is still the latest copy. Otherwise the pasteboard
    // holds something newer, which must stay.
    if (services_.pasteboard.changeCount() == clear.changeCount)
        services_.pasteboard.clearOwn();
}

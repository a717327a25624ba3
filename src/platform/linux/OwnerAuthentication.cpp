/*
 * Checks that the person at the screen is the account's owner, by password through PAM or by
 * finger through fprintd. authenticate() opens the prompt and may start the reader; a submitted
 * password is checked on a pool thread and its result is posted back to the GUI thread. All
 * outcomes of a running check meet in finish(), which closes everything and calls the callback
 * once. Password and finger failures share one count, and only one check runs at a time. A shared
 * flag, renewed for each check, cuts off results that come too late.
 */
#include "platform/linux/PamOwnerAuthentication.h"

#include "platform/OnDemandLibrary.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QVBoxLayout>

#include <security/pam_appl.h>


#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// explicit_bzero is used because a compiler may drop a plain memset on memory that is about to be
// released. data() detaches a shared array, so the password must be held by this one array for the
// overwrite to reach it.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// Borrowed pointers: the arrays behind them must stay unchanged until pam_end has returned.
struct Conversation {
    const char* user;
    const char* password;
};

// Answers PAM's prompts: the password to hidden ones, the user name to
// visible ones, nothing to its messages. PAM frees the answers (modules wipe
// the password copy before they do).
// PAM is opened at the first check rather than with the program.
#define TALLYO_PAM_FUNCTIONS(X) X(pam_start_confdir) X(pam_set_item) X(pam_authenticate) X(pam_end)
TALLYO_ON_DEMAND_LIBRARY(Pam, TALLYO_LIBPAM_SONAME, TALLYO_PAM_FUNCTIONS)

int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
    // Outside this range the count cannot be used to size the answers.
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const auto* conversation = static_cast<const Conversation*>(data);
    // Zeroed, so a message that needs no answer keeps a null reply. It comes from calloc, and the
    // texts from strdup, because PAM releases them with free.
    auto* answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            answers[i].resp = strdup(conversation->password);
            break;
        case PAM_PROMPT_ECHO_ON:
            answers[i].resp = strdup(conversation->user);
            break;
        default:
            break;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

// Empty when the account has no passwd entry, which makes canAuthenticate() answer false.
QString currentUser() {
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

// Our own service file when one is installed, else the login stack.
PamService systemService() {
    const bool own = QFile::exists(QStringLiteral("/etc/pam.d/tallyo"));
    return {own ? QStringLiteral("tallyo") : QStringLiteral("login"), currentUser()};
}

const QString fprintService = QStringLiteral("net.reactivated.Fprint");
const QString fprintDevice = QStringLiteral("net.reactivated.Fprint.Device");

} // namespace

// Blocks until PAM has decided, so it is run off the GUI thread. The caller's password is wiped on
// every return path, success or not, and cannot be used again afterwards.
bool pamCheckPassword(const PamService& service, QByteArray& password) {
    const QByteArray name = service.service.toLocal8Bit();
    const QByteArray user = service.user.toLocal8Bit();
    const QByteArray confdir = service.confdir.toLocal8Bit();
    // Without its file PAM would fall back to "other"; with neither there is
    // nothing to ask (and libpam leaks what it set up for the failed start).
    const QString dir = service.confdir.isEmpty() ? QStringLiteral("/etc/pam.d") : service.confdir;
    if (!QFile::exists(dir + u'/' + service.service) && !QFile::exists(dir + QStringLiteral("/other"))) {
        wipe(password);
        return false;
    }
    const Pam& pam = Pam::get();
    // Without the library and its functions no check can be made, and that counts as a refusal.
    if (!pam.complete) {
        wipe(password);
        return false;
    }
    password.append('\0');
    // Taken after the append above, which can move the buffer and would leave an earlier pointer
    // dangling.
    Conversation conversation{user.constData(), password.constData()};
    const pam_conv conv{&converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam.pam_start_confdir(name.constData(), user.constData(), &conv,
                                   confdir.isEmpty() ? nullptr : confdir.constData(), &handle);
    if (status == PAM_SUCCESS) {
        const QByteArray display = qgetenv("DISPLAY");
        if (!display.isEmpty())
            pam.pam_set_item(handle, PAM_TTY, display.constData());
        // Runs converse() for the prompts, on this same thread. PAM_SILENT asks the modules not to
        // produce messages.
        status = pam.pam_authenticate(handle, PAM_SILENT);
    }
    // The handle stays null when the start failed early. pam_end is given the last status, and the
    // password is wiped only after it, as modules may still be using the conversation until then.
    if (handle)
        pam.pam_end(handle, status);
    wipe(password);
    return status == PAM_SUCCESS;
}

// MARK: the prompt window

OwnerPromptWindow::OwnerPromptWindow(const QString& reason, QWidget* parent) : QWidget(parent, Qt::Dialog) {
    // Closing destroys the window, so whoever holds it must let go of the pointer after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Authentication"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("tallyo is trying to ") + reason + u'.', this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Enter your password to allow this."), this);
    column->addWidget(hint);
    const OwnerAuthentication::PromptControls& kit = OwnerAuthentication::promptControls();
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("Password"));
    // The field's text never reaches the clipboard or an input method's history.
    password_->setAttribute(Qt::WA_InputMethodEnabled, false);
    password_->setContextMenuPolicy(Qt::NoContextMenu);
    // The hooks in the kit are optional; a missing one leaves the plain Qt control as it is.
    if (kit.field)
        kit.field(*password_);
    column->addWidget(password_);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setVisible(false);
    column->addWidget(message_);
    if (kit.texts)
        kit.texts(*title, *hint, *message_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    const auto button = [&](const QString& text, bool prominent) -> QAbstractButton* {
        // The hook may also return null for a button it does not make, and then a plain one is
        // used.
        if (kit.button)
            if (QAbstractButton* made = kit.button(text, prominent, this))
                return made;
        auto* plain = new QPushButton(text, this);
        plain->setDefault(prominent);
        return plain;
    };
    cancel_ = button(QStringLiteral("Cancel"), false);
    unlock_ = button(QStringLiteral("Unlock"), true);
    buttons->addWidget(cancel_);
    buttons->addWidget(unlock_);
    column->addLayout(buttons);
    connect(cancel_, &QAbstractButton::clicked, this, &OwnerPromptWindow::cancelled);
    connect(unlock_, &QAbstractButton::clicked, this, &OwnerPromptWindow::submitted);
    connect(password_, &QLineEdit::returnPressed, this, &OwnerPromptWindow::submitted);
    setMinimumWidth(320);
}

QString OwnerPromptWindow::message() const {
    // A hidden label counts as no message. isVisible() is false too while the window itself is not
    // shown.
    return message_->isVisible() ? message_->text() : QString();
}

void OwnerPromptWindow::showMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

// Cancel stays enabled, so a slow check can be abandoned. The focus is given back explicitly
// because a disabled field loses it.
void OwnerPromptWindow::setBusy(bool busy) {
    password_->setEnabled(!busy);
    unlock_->setEnabled(!busy);
    if (!busy)
        password_->setFocus();
}

QByteArray OwnerPromptWindow::takePassword() {
    QString typed = password_->text();
    password_->clear();
    QByteArray bytes = typed.toUtf8();
    // The field's buffer is released; overwrite the one copy left here.
    typed.fill(QChar(0));
    return bytes;
}

void OwnerPromptWindow::closeEvent(QCloseEvent* event) {
    // Only a close by the user is a cancel; code that closes the window sets closingByCode_ first.
    if (!closingByCode_)
        Q_EMIT cancelled();
    event->accept();
}

void OwnerPromptWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

// MARK: fprintd

FprintdVerifier::FprintdVerifier(QDBusConnection bus, QString user, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), user_(std::move(user)) {}

FprintdVerifier::~FprintdVerifier() {
    stop();
}

// The first of a chain of asynchronous steps: find the default reader, list the user's fingers,
// claim the reader, start scanning. A missing bus or reader, an error or no enrolled finger ends
// the chain silently, and ready is then not emitted, leaving the password as the only way.
void FprintdVerifier::start() {
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        fprintService, QStringLiteral("/net/reactivated/Fprint/Manager"),
        QStringLiteral("net.reactivated.Fprint.Manager"), QStringLiteral("GetDefaultDevice"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // Each step checks stopped_ again, since stop() may have been called while the reply was
        // on its way.
        if (stopped_ || reply.isError())
            return;
        const QString device = reply.value().path();
        QDBusMessage list = QDBusMessage::createMethodCall(fprintService, device, fprintDevice,
                                                           QStringLiteral("ListEnrolledFingers"));
        list << user_;
        auto* fingers = new QDBusPendingCallWatcher(bus_.asyncCall(list, 3000), this);
        connect(fingers, &QDBusPendingCallWatcher::finished, this,
                [this, device](QDBusPendingCallWatcher* f) {
                    f->deleteLater();
                    const QDBusPendingReply<QStringList> enrolled = *f;
                    if (!stopped_ && !enrolled.isError() && !enrolled.value().isEmpty())
                        claim(device);
                });
    });
}

void FprintdVerifier::claim(const QString& device) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(fprintService, device, fprintDevice, QStringLiteral("Claim"));
    call << user_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, device](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (stopped_ || QDBusPendingReply<>(*w).isError())
            return;
        // Set only once the claim has succeeded, so a non-empty device_ means there is a claim to
        // release.
        device_ = device;
        // Connected before scanning starts, so the first result cannot slip by.
        bus_.connect(fprintService, device_, fprintDevice, QStringLiteral("VerifyStatus"), this,
                     SLOT(verifyStatus(QString, bool)));
        verifyStart();
        Q_EMIT ready();
    });
}

void FprintdVerifier::verifyStart() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(fprintService, device_, fprintDevice, QStringLiteral("VerifyStart"));
    // Any enrolled finger will do.
    call << QStringLiteral("any");
    bus_.asyncCall(call, 3000);
}

void FprintdVerifier::verifyStatus(const QString& result, bool done) {
    // A status that was already queued when stop() ran is dropped here.
    if (device_.isEmpty())
        return;
    if (result == QLatin1String("verify-match")) {
        Q_EMIT matched();
        return;
    }
    if (result == QLatin1String("verify-no-match"))
        Q_EMIT noMatch();
    // stopped_ is tested after noMatch was emitted, because its handler may have reached the
    // failure limit and called stop(). Otherwise "verify-no-match" with done true emits noMatch,
    // then ends this scan and begins the next.
    if (done && !stopped_) {
        // The reader ends a scan after each finger: ask for the next one.
        bus_.asyncCall(QDBusMessage::createMethodCall(fprintService, device_, fprintDevice,
                                                      QStringLiteral("VerifyStop")));
        verifyStart();
    }
}

void FprintdVerifier::stop() {
    // Set before the early return, so replies still on their way do nothing even if no reader was
    // claimed yet.
    stopped_ = true;
    if (device_.isEmpty())
        return;
    // The order matters: stop listening, end the scan, then release the reader. Clearing device_
    // last makes a second call, such as the destructor's, do nothing.
    bus_.disconnect(fprintService, device_, fprintDevice, QStringLiteral("VerifyStatus"), this,
                    SLOT(verifyStatus(QString, bool)));
    bus_.asyncCall(
        QDBusMessage::createMethodCall(fprintService, device_, fprintDevice, QStringLiteral("VerifyStop")));
    bus_.asyncCall(
        QDBusMessage::createMethodCall(fprintService, device_, fprintDevice, QStringLiteral("Release")));
    device_.clear();
}

// MARK: the owner check

PamOwnerAuthentication::PamOwnerAuthentication(PamService service, bool fingerprint, QObject* parent)
    : QObject(parent), service_(std::move(service)), fingerprint_(fingerprint) {}

PamOwnerAuthentication::~PamOwnerAuthentication() {
    *alive_ = false;
    // Flagged as closed by code, so no cancel is reported from a half-destroyed object. The
    // callback of a check still running is not called.
    if (prompt_) {
        prompt_->closingByCode_ = true;
        prompt_->close();
    }
}

// Reads the second field of the status line: "user P ..." gives true and "user L ..." false. A
// line that is too short or has another status gives nullopt, meaning not known.
std::optional<bool> passwordUsable(const QByteArray& passwdStatus) {
    const QList<QByteArray> fields = passwdStatus.simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    const QByteArray& status = fields[1];
    if (status == "P" || status == "PS")
        return true;
    if (status == "L" || status == "LK" || status == "NP")
        return false;
    return std::nullopt;
}

namespace {

// `passwd -S` of the caller's own account needs no privileges.
std::optional<bool> ownPasswordUsable() {
    QProcess passwd;
    passwd.start(QStringLiteral("passwd"), {QStringLiteral("-S")});
    // False for a timeout and also when the program could not be started. After the kill a short
    // second wait collects the process.
    if (!passwd.waitForFinished(2000)) {
        passwd.kill();
        passwd.waitForFinished(500);
        return std::nullopt;
    }
    if (passwd.exitStatus() != QProcess::NormalExit || passwd.exitCode() != 0)
        return std::nullopt;
    return passwordUsable(passwd.readAllStandardOutput());
}

bool fingerEnrolled(const QString& user) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(fprintService))
        return false;
    QDBusMessage device = QDBusMessage::createMethodCall(
        fprintService, QStringLiteral("/net/reactivated/Fprint/Manager"),
        QStringLiteral("net.reactivated.Fprint.Manager"), QStringLiteral("GetDefaultDevice"));
    // Both calls block the calling thread, for up to 1500 ms each; any failure counts as no
    // finger.
    const QDBusReply<QDBusObjectPath> path = bus.call(device, QDBus::Block, 1500);
    if (!path.isValid())
        return false;
    QDBusMessage list = QDBusMessage::createMethodCall(fprintService, path.value().path(), fprintDevice,
                                                       QStringLiteral("ListEnrolledFingers"));
    list << user;
    const QDBusReply<QStringList> fingers = bus.call(list, QDBus::Block, 1500);
    return fingers.isValid() && !fingers.value().isEmpty();
}

} // namespace

// Tells whether there is anything the user could prove themselves with. It may run a program and
// block on the bus, so it can take seconds in the worst case.
bool PamOwnerAuthentication::hasSecret() {
    if (!canAuthenticate())
        return false;
    // passwd -S tells only of the caller's account.
    const passwd* self = getpwuid(getuid());
    if (!self || QString::fromLocal8Bit(self->pw_name) != service_.user || !service_.confdir.isEmpty())
        return true;
    const std::optional<bool> password = ownPasswordUsable();
    // Not known counts as usable: only a definite no, such as a locked account, leads on to the
    // finger check.
    if (password.value_or(true))
        return true;
    return fingerprint_ && fingerEnrolled(service_.user);
}

bool PamOwnerAuthentication::canAuthenticate() {
    // The "minimal" platform shows no windows, so nobody could answer the prompt.
    if (service_.user.isEmpty() || QGuiApplication::platformName() == QLatin1String("minimal"))
        return false;
    const QString dir = service_.confdir.isEmpty() ? QStringLiteral("/etc/pam.d") : service_.confdir;
    return QFile::exists(dir + u'/' + service_.service) || QFile::exists(dir + QStringLiteral("/other"));
}

void PamOwnerAuthentication::authenticate(const QString& reason, std::function<void(Result)> done) {
    // One check at a time: a second request is answered as cancelled right away, and the running
    // one is left alone.
    if (done_) {
        done(Result::cancelled);
        return;
    }
    if (!canAuthenticate()) {
        // Queued, so this answer comes after authenticate() has returned, as it would from a real
        // prompt.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(Result::unavailable); }, Qt::QueuedConnection);
        return;
    }
    done_ = std::move(done);
    failures_ = 0;
    checking_ = false;
    *alive_ = false;
    // A new flag for each check; a worker left from an earlier one keeps the old flag, which is
    // false, and so cannot settle this one.
    alive_ = std::make_shared<bool>(true);
    prompt_ = new OwnerPromptWindow(reason);
    if (const auto& look = windowLook())
        look(*prompt_);
    connect(prompt_, &OwnerPromptWindow::submitted, this, &PamOwnerAuthentication::submit);
    connect(prompt_, &OwnerPromptWindow::cancelled, this, [this] { finish(Result::cancelled); });
    if (fingerprint_) {
        finger_ = new FprintdVerifier(QDBusConnection::systemBus(), service_.user, this);
        // Bound to the prompt, so the connection ends with the window it writes to.
        connect(finger_, &FprintdVerifier::ready, prompt_,
                [p = prompt_] { p->showMessage(QStringLiteral("Or touch the fingerprint reader.")); });
        connect(finger_, &FprintdVerifier::matched, this, [this] { finish(Result::success); });
        connect(finger_, &FprintdVerifier::noMatch, this, &PamOwnerAuthentication::fingerFailed);
        finger_->start();
    }
    // In the middle of the screen the pointer is on, where a desktop's own
    // prompts come up (with no window manager it would sit in the corner).
    prompt_->adjustSize();
    // Uses the size set just above. On a 1920 by 1080 screen at the origin, centre (959, 539), a
    // 340 by 180 prompt has its own centre at (169, 89) and is moved to (790, 450).
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()) ?: QGuiApplication::primaryScreen())
        prompt_->move(screen->geometry().center() - prompt_->rect().center());
    prompt_->show();
    prompt_->raise();
    prompt_->activateWindow();
    prompt_->passwordField()->setFocus();
}

void PamOwnerAuthentication::submit() {
    // Pressing Enter again during a check does nothing, and the field is not emptied for it.
    if (!prompt_ || checking_)
        return;
    QByteArray password = prompt_->takePassword();
    // An empty field is not sent to PAM and does not count as a failed attempt.
    if (password.isEmpty())
        return;
    checking_ = true;
    prompt_->setBusy(true);
    prompt_->showMessage({});
    QPointer<PamOwnerAuthentication> self(this);
    std::shared_ptr<bool> alive = alive_;
    // PAM can take seconds, above all after a wrong password, and would freeze the window. The
    // worker gets its own copy of the service and the password itself, so it does not touch this
    // object's members.
    QThreadPool::globalInstance()->start(
        [self, alive, service = service_, password = std::move(password)]() mutable {
            const bool ok = pamCheckPassword(service, password);
            if (!*alive)
                return;
            // Posted to the application object, because this one may be gone by now; self is only
            // looked at once back on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [self, alive, ok] {
                    // Tested again, since the check may have been finished between the posting and
                    // this call.
                    if (self && *alive)
                        self->checked(ok);
                },
                Qt::QueuedConnection);
        });
}

void PamOwnerAuthentication::checked(bool ok) {
    checking_ = false;
    if (ok) {
        finish(Result::success);
        return;
    }
    // The count is shared with fingerFailed(): were the limit 3, two wrong passwords and one
    // unknown finger would end the check.
    if (++failures_ >= maxAttempts) {
        finish(Result::failed);
        return;
    }
    if (prompt_) {
        prompt_->setBusy(false);
        prompt_->showMessage(QStringLiteral("Wrong password. Try again."));
    }
}

void PamOwnerAuthentication::fingerFailed() {
    if (++failures_ >= maxAttempts) {
        finish(Result::failed);
        return;
    }
    // Only the message changes; a password check may be running, and its busy state must stay.
    if (prompt_)
        prompt_->showMessage(QStringLiteral("Not recognised. Try again."));
}

void PamOwnerAuthentication::finish(Result result) {
    // The first outcome wins. A finger match, a cancel or a password result that follows finds no
    // callback and changes nothing.
    if (!done_)
        return;
    *alive_ = false;
    if (finger_) {
        finger_->stop();
        // Deleted later, not now, because this may be running inside a signal of that very
        // verifier.
        finger_->deleteLater();
        finger_ = nullptr;
    }
    if (prompt_) {
        // Must come before close(), which runs closeEvent at once. done_ is still set here, so a
        // cancelled signal would enter finish() again and report a cancel in place of the real
        // result.
        prompt_->closingByCode_ = true;
        prompt_->close();
        prompt_ = nullptr;
    }
    checking_ = false;
    // Emptied before the call and called last, so the callback may start a new authenticate()
    // without being turned away as busy.
    auto done = std::exchange(done_, {});
    done(result);
}

namespace {
// A static inside a function exists from its first use, so the look can be set from other static
// initialisers too.
std::function<void(QWidget&)>& lookStore() {
    static std::function<void(QWidget&)> look;
    return look;
}
} // namespace

// Read when a prompt is opened; one already on screen keeps its look.
void OwnerAuthentication::setWindowLook(std::function<void(QWidget& window)> look) {
    lookStore() = std::move(look);
}

const std::function<void(QWidget& window)>& OwnerAuthentication::windowLook() {
    return lookStore();
}

namespace {
OwnerAuthentication::PromptControls& controlsStore() {
    static OwnerAuthentication::PromptControls controls;
    return controls;
}
} // namespace

// The prompt window reads these in its constructor, so they have to be set before authenticate()
// to have an effect on it.
void OwnerAuthentication::setPromptControls(PromptControls controls) {
    controlsStore() = std::move(controls);
}

const OwnerAuthentication::PromptControls& OwnerAuthentication::promptControls() {
    return controlsStore();
}

OwnerAuthentication& OwnerAuthentication::system() {
    // Never deleted, so its destructor does not run at exit, when the application object may be
    // gone. The service is chosen at the first call and kept from then on.
    static auto* authentication = new PamOwnerAuthentication(systemService());
    return *authentication;
}

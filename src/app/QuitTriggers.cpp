#include "app/QuitTriggers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QVariantAnimation>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte; the event loop does the rest.
int signalPipe[2] = {-1, -1};
struct sigaction previous[std::size(quitSignals)];
QuitTriggers* current = nullptr;

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitTriggers::QuitTriggers(Steps steps, QObject* parent) : QObject(parent), steps_(std::move(steps)) {
    Q_ASSERT(!current);
    current = this;

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        for (const int fd : signalPipe)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitTriggers::signalArrived);
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(quitSignals); ++i)
            ::sigaction(quitSignals[i], &action, &previous[i]);
    } else {
        std::perror("tallyo: signal pipe");
    }

    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QuitTriggers::runQuitSteps);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            gui, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                // Started by the login item, not by the session's restore.
                manager.setRestartHint(QSessionManager::RestartNever);
                if (steps_.sessionSave)
                    steps_.sessionSave();
            },
            Qt::DirectConnection);
    }
}

QuitTriggers::~QuitTriggers() {
    if (signalPipe[0] >= 0) {
        for (size_t i = 0; i < std::size(quitSignals); ++i)
            ::sigaction(quitSignals[i], &previous[i], nullptr);
        notifier_.reset();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    current = nullptr;
}

void QuitTriggers::runQuitSteps() {
    if (ran_)
        return;
    ran_ = true;
    if (steps_.quit)
        steps_.quit();
}

namespace {

// exit() ends this thread's thread-locals before any exit handler runs, and
// Qt keeps its animation timers in thread-locals: a step that starts an
// animation (a view following a stopped timer) would find them gone. A
// thread-local's end runs first instead, while everything is still there.
struct ExitGuard {
    ~ExitGuard() { QuitTriggers::atExit(); }
};

} // namespace

void QuitTriggers::guardExit() {
    // Thread-locals end in the reverse order of their making: Qt's animation
    // timers are made first so that they outlast the guard.
    {
        QVariantAnimation warm;
        warm.setStartValue(0.0);
        warm.setEndValue(1.0);
        warm.setDuration(1);
        warm.start();
    }
    static thread_local ExitGuard guard;
    (void)guard;
}

void QuitTriggers::signalArrived() {
    char bytes[16];
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    if (steps_.requestQuit)
        steps_.requestQuit();
    else
        QCoreApplication::quit();
}

// Qt and Xlib leave by exit() when the display connection breaks (the X
// server went away at logout): the event loop never returns, so the steps
// run here.
void QuitTriggers::atExit() {
    if (current)
        current->runQuitSteps();
}

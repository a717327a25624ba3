#include "platform/DesktopSession.h"

#include "platform/NamedFile.h"

#include "platform/linux/WestonShell.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The process on the other end of the compositor's socket, by the kernel's
// word (SO_PEERCRED); 0 when none answers.
pid_t compositorProcess(const QProcessEnvironment& environment) {
    QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (!name.startsWith(u'/')) {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty())
            return {};
        name = runtime + u'/' + name;
    }
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return {};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Never waits: a compositor that does not take the call at once is not
    // asked again.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return {};
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool known = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0;
    ::close(fd);
    return known ? peer.pid : 0;
}

QString processName(pid_t pid) {
    if (pid <= 0)
        return {};
    const std::optional<QByteArray> comm = namedFile::read(QStringLiteral("/proc/%1/comm").arg(pid), 256);
    return comm ? QString::fromLocal8Bit(comm->trimmed()) : QString();
}

// Where weston's shell keeps its panel, and from which file that was read.
struct WestonPanel {
    QString position;
    QString source;
};

WestonPanel westonPanel(pid_t pid, const QProcessEnvironment& environment) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QStringList arguments;
    if (const std::optional<QByteArray> line = namedFile::read(proc + QStringLiteral("/cmdline"), 64 * 1024)) {
        for (const QByteArray& argument : line->split('\0'))
            arguments << QString::fromLocal8Bit(argument);
    }
    QString shell;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1StringView("--shell=")))
            shell = argument.mid(8);
    }
    QStringList candidates;
    if (const std::optional<QString> config = westonshell::configArgument(arguments)) {
        if (config->isEmpty())
            return {westonshell::panelPosition({}, shell), QStringLiteral("weston's defaults, --no-config")};
        // A relative name is weston's, from where weston was started.
        candidates << (QDir::isAbsolutePath(*config) ? *config : proc + QStringLiteral("/cwd/") + *config);
    } else {
        // As weston looks: the user's configuration folder, then the system's.
        QString home = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
        if (home.isEmpty() && !environment.value(QStringLiteral("HOME")).isEmpty())
            home = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
        if (!home.isEmpty())
            candidates << home + QStringLiteral("/weston.ini");
        QString dirs = environment.value(QStringLiteral("XDG_CONFIG_DIRS"));
        if (dirs.isEmpty())
            dirs = QStringLiteral("/etc/xdg");
        for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
            candidates << dir + QStringLiteral("/weston.ini");
    }
    for (const QString& candidate : candidates) {
        if (const std::optional<QByteArray> ini = namedFile::read(candidate, 1024 * 1024))
            return {westonshell::panelPosition(*ini, shell), candidate};
    }
    return {westonshell::panelPosition({}, shell), QStringLiteral("weston's defaults, no weston.ini found")};
}

// The session's compositor as it stood at start, read once.
struct Compositor {
    QString name;
    WestonPanel panel;
};

const Compositor& compositor() {
    static const Compositor found = [] {
        Compositor c;
        if (!DesktopSession::current().wayland)
            return c;
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const pid_t pid = compositorProcess(environment);
        c.name = processName(pid);
        if (c.name == QLatin1StringView("weston"))
            c.panel = westonPanel(pid, environment);
        return c;
    }();
    return found;
}

} // namespace

double DesktopSession::shellPanelTop() {
    return compositor().panel.position == QLatin1StringView("top") ? westonshell::panelHeight : 0.0;
}

QString DesktopSession::compositorNotice() {
    const Compositor& c = compositor();
    if (c.name != QLatin1StringView("weston") || c.panel.position != QLatin1StringView("top"))
        return {};
    // Weston's desktop shell puts its panel in a layer above every X11
    // window, and XWayland tells X nothing of it.
    return QStringLiteral("weston: its shell's panel is along the top of the screen (%1) and takes the pointer "
                          "above every X11 window, so the notch sits below it; panel-position=bottom (or none) "
                          "in the [shell] section of weston.ini gives the notch the top edge")
        .arg(c.panel.source);
}

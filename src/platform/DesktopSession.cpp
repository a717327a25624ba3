#include "platform/DesktopSession.h"

DesktopSession DesktopSession::fromEnvironment(const QProcessEnvironment& environment) {
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower();
    return DesktopSession{type == QLatin1StringView("wayland") ||
                          !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()};
}

const DesktopSession& DesktopSession::current() {
    static const DesktopSession session = fromEnvironment(QProcessEnvironment::systemEnvironment());
    return session;
}

QString DesktopSession::limitsNotice() const {
    if (!wayland)
        return {};
    return QStringLiteral(
        "Wayland session: running through XWayland. Hot keys reach tallyo only from X11 windows (use the "
        "desktop portal's shortcuts where offered, or bind \"tallyo --action NAME\" in the desktop's "
        "keyboard "
        "settings); screen time, the app lock, the fullscreen rule and password fill see only X11 windows; "
        "recording goes through the desktop portal");
}

QString DesktopSession::frontWindowNotice(FrontWindowUse use) {
    const QString cause = QStringLiteral("This Wayland session doesn't say which app is in front, so ");
    switch (use) {
    case FrontWindowUse::screenTime:
        return cause + QStringLiteral("screen time counts only X11 apps.");
    case FrontWindowUse::appLock:
        return cause + QStringLiteral("only X11 apps can be locked.");
    case FrontWindowUse::fullscreenRule:
        return cause + QStringLiteral("only fullscreen X11 apps hide tallyo.");
    case FrontWindowUse::fill:
        return cause + QStringLiteral("passwords fill only into X11 apps.");
    }
    return {};
}

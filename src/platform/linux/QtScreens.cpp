/*
 * Lists the application's screens and folds Qt's separate signals for added, removed, resized and
 * newly primary screens into the one screensChanged. No list is kept: screens() asks Qt anew on
 * each call, so a listener only has to call it again.
 */
#include "platform/linux/QtScreens.h"

#include "platform/DesktopSession.h"

#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens(QObject* parent) : Screens(parent) {
    // Connections are made only in this constructor, so the application object has to exist before
    // this one is built.
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Screens::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &Screens::screensChanged);
    // Screens already there send no screenAdded, so they are watched here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &Screens::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::screensChanged);
}

ScreenInfo QtScreens::info(const QScreen& screen) {
    ScreenInfo info;
    info.name = screen.name();
    info.frame = screen.geometry();
    info.visibleFrame = screen.availableGeometry();
    info.shellPanelTop = DesktopSession::shellPanelTop();
    return info;
}

QList<ScreenInfo> QtScreens::screens() const {
    QList<ScreenInfo> list;
    if (!qGuiApp)
        return list;
    // The primary screen goes first in the list, and the loop skips it.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        list << info(*primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            list << info(*screen);
    }
    return list;
}

Screens& Screens::system() {
    // Lives as long as the process, past the application object.
    static auto* screens = new QtScreens();
    return *screens;
}

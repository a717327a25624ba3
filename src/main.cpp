#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/QuitTriggers.h"
#include "app/SingleInstance.h"
#include "model/HotKeyCombo.h"
#include "model/Store.h"
#include "platform/DesktopSession.h"
#include "platform/FirstFrame.h"
#include "platform/LoginItem.h"
#include "platform/PermissionCenter.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// With TALLYO_STARTUP_MARKS set, the start-up steps print their moments
// (CLOCK_MONOTONIC, nanoseconds) to stdout for bench/coldstart.py; unset,
// nothing is installed.
const bool startupMarks = qEnvironmentVariableIsSet("TALLYO_STARTUP_MARKS");

void startupMark(const char* step) {
    if (!startupMarks)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("tallyo-mark %s %lld\n", step, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

QStringList rawArguments(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

QString actionNames() {
    QStringList names;
    for (const ShortcutAction action : allShortcutActions())
        names << shortcutActionCommand(action);
    return names.join(QStringLiteral(", "));
}

// The action named after "--action" ("--action NAME" or "--action=NAME");
// nothing without the option, an empty text when the name is missing.
std::optional<QString> actionArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1StringView("--action"))
            return i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (argument.startsWith(QLatin1StringView("--action=")))
            return argument.mid(9);
    }
    return std::nullopt;
}

// `tallyo --action NAME`: the running copy does one hot key's action, so a
// desktop's own shortcuts can call it. Needs no display.
int sendAction(int argc, char** argv, const QString& name) {
    QCoreApplication core(argc, argv);
    core.setApplicationName(QStringLiteral("tallyo"));
    if (!shortcutActionFromCommand(name)) {
        std::fprintf(stderr, "tallyo: unknown action \"%s\"; the actions are: %s\n", qPrintable(name),
                     qPrintable(actionNames()));
        return 2;
    }
    const QString dataFile = Store::defaultDataFile();
    SingleInstance instance(dataFile);
    switch (instance.sendAction(name)) {
    case SingleInstance::Delivery::delivered:
        return 0;
    case SingleInstance::Delivery::notRunning:
        std::fprintf(stderr, "tallyo: tallyo is not running; start it first\n");
        return 1;
    case SingleInstance::Delivery::noAnswer:
        std::fprintf(stderr, "tallyo: another copy is using %s and does not answer\n", qPrintable(dataFile));
        return 1;
    }
    return 1;
}

int launchApplication(int argc, char** argv) {
    if (const std::optional<QString> action = actionArgument(rawArguments(argc, argv)))
        return sendAction(argc, argv, *action);
    // The one-shot command needs no display.
    if (rawArguments(argc, argv).contains(QLatin1StringView(unregisterLoginItemArgument))) {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QStringLiteral("tallyo"));
        handlesUnregisterArgument(core.arguments(), LoginItem::system());
        return 0;
    }

    // Placing a panel over the top edge and grabbing global keys need X11; on
    // a Wayland session the program runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (const QString notice = DesktopSession::current().limitsNotice(); !notice.isEmpty())
        std::fprintf(stderr, "tallyo: %s\n", qPrintable(notice));
    QApplication app(argc, argv);
    startupMark("application");
    if (startupMarks)
        whenFirstFrameShown([] { startupMark("painted"); });
    app.setApplicationName(QStringLiteral("tallyo"));
    // An accessory program: no main window, no taskbar entry; closing a
    // window never ends it.
    app.setQuitOnLastWindowClosed(false);
    applyAppearance(app);

    // One running copy per data file: a later start hands its files over.
    const QList<QUrl> files = SingleInstance::filesFromArguments(app.arguments().mid(1), QDir::currentPath());
    const QString dataFile = Store::defaultDataFile();
    SingleInstance instance(dataFile);
    switch (instance.claim(files)) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::failed:
        std::fprintf(stderr, "tallyo: another copy is using %s and does not answer\n", qPrintable(dataFile));
        return 1;
    case SingleInstance::Role::running:
        break;
    }

    migrateDefaultsFromJorv();
    // An earlier settings file that could not be moved is told of once, in
    // the notch when it is up.
    const std::optional<QString> settingsNotice = UserDefaults::takeStandardNotice();
    if (settingsNotice)
        std::fprintf(stderr, "tallyo: %s\n", qPrintable(*settingsNotice));
    // A login item left pointing at a program that was moved or removed
    // starts this one again.
    LoginItem::system().repairItem();

    AppDelegate delegate(AppDelegate::Services::system());
    startupMark("services");
    QObject::connect(&instance, &SingleInstance::filesOpened, &delegate, &AppDelegate::openFiles);
    QObject::connect(&instance, &SingleInstance::actionRequested, &delegate,
                     [&delegate](const QString& name) {
                         if (const std::optional<ShortcutAction> action = shortcutActionFromCommand(name))
                             delegate.performAction(*action);
                     });
    delegate.openFiles(files);
    QuitTriggers quit(QuitTriggers::Steps{
        .quit = [&delegate] { delegate.applicationWillTerminate(); },
        .sessionSave = [&delegate] { delegate.saveForSession(); },
    });
    QObject::connect(&delegate, &AppDelegate::startUpFinished, &quit, &QuitTriggers::guardExit);
    QObject::connect(&delegate, &AppDelegate::startUpFinished, &delegate, [] { startupMark("started"); });
    if (settingsNotice) {
        QObject::connect(&delegate, &AppDelegate::startUpFinished, &delegate,
                         [&delegate, notice = *settingsNotice] { delegate.showMessage(notice); },
                         Qt::SingleShotConnection);
    }
    QTimer::singleShot(0, &delegate, &AppDelegate::didFinishLaunching);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    startupMark("main");
    const int status = launchApplication(argc, argv);
    // A restart asked for in the run starts the next copy only now, once this
    // one has let go of its data file.
    relaunch::runPending();
    return status;
}

#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/QuitTriggers.h"
#include "app/SingleInstance.h"
#include "app/StartFailure.h"
#include "model/HotKeyCombo.h"
#include "model/Store.h"
#include "platform/DesktopLibraries.h"
#include "platform/DesktopSession.h"
#include "platform/FirstFrame.h"
#include "platform/LoginItem.h"
#include "platform/PermissionCenter.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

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

// What the command line asks for, read before any window is made.
struct CommandLine {
    enum class Ask { run, help, version, action, unregister, error };
    Ask ask = Ask::run;
    QString action;
    QString text; // the help, or what was wrong
};

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A notch of tools at the top of the screen."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption action(QStringLiteral("action"),
                                    QStringLiteral("Ask the running copy to do what a hot key does, then exit. "
                                                   "NAME is one of: %1.")
                                        .arg(actionNames()),
                                    QStringLiteral("NAME"));
    // Written into the login item by an earlier copy; not for people.
    QCommandLineOption unregister(QString::fromLatin1(unregisterLoginItemArgument).mid(2));
    unregister.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, action, unregister});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Messaging invites (.n2n) to open."),
                                 QStringLiteral("[FILE...]"));
    // "-platform" is one unknown option, not seven letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.ask = CommandLine::Ask::error;
        line.text = parser.errorText();
        return line;
    }
    if (parser.isSet(help)) {
        line.ask = CommandLine::Ask::help;
        // The help names the program as an application instance tells it.
        int count = 1;
        char name[] = "tallyo";
        char* names[] = {name, nullptr};
        QCoreApplication core(count, names);
        line.text = parser.helpText();
    } else if (parser.isSet(version)) {
        line.ask = CommandLine::Ask::version;
    } else if (parser.isSet(action)) {
        line.ask = CommandLine::Ask::action;
        line.action = parser.value(action);
    } else if (parser.isSet(unregister)) {
        line.ask = CommandLine::Ask::unregister;
    }
    return line;
}

void sayNoAnswer() {
    std::fprintf(stderr, "tallyo: another copy is using %s and does not answer\n",
                 qPrintable(Store::dataFilePath()));
}

// The status of a start that only asks the running copy.
int deliveryStatus(SingleInstance::Delivery delivery, const QString& notRunning) {
    switch (delivery) {
    case SingleInstance::Delivery::delivered:
        return 0;
    case SingleInstance::Delivery::notRunning:
        std::fprintf(stderr, "tallyo: %s\n", qPrintable(notRunning));
        return 1;
    case SingleInstance::Delivery::noAnswer:
        sayNoAnswer();
        return 1;
    }
    return 1;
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
    // Asking makes nothing: no data folder where no copy ever ran.
    SingleInstance instance(Store::dataFilePath());
    return deliveryStatus(instance.sendAction(name), QStringLiteral("not running; start it first"));
}

// Writes an answer to standard output; false when it could not be written
// (a full disk, a closed pipe), which was said on standard error.
bool writeOut(const QByteArray& text) {
    if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) &&
        std::fflush(stdout) == 0)
        return true;
    std::fprintf(stderr, "tallyo: cannot write the answer: %s\n", std::strerror(errno));
    return false;
}

// Why the X display cannot be used, or nothing when it can. Qt's X11
// platform would abort with advice to reinstall instead.
std::optional<QString> displayProblem() {
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("cannot open display (DISPLAY is not set)");
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(name));
    return std::nullopt;
}

// Qt's own arguments with the X11 platform named. Placing a panel over the
// top edge and grabbing global keys need X11; on a Wayland session the
// program runs through XWayland. The platform is named on Qt's command line,
// never through QT_QPA_PLATFORM, which every program started from here would
// inherit.
std::vector<char*> qtArgumentsOf(int argc, char** argv) {
    static char platformOption[] = "-platform";
    static char platformName[] = "xcb";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, {platformOption, platformName});
    arguments.push_back(nullptr);
    return arguments;
}

// Shows the reason a start failed before any window in one of its own.
void showStartFailure(int argc, char** argv, const QString& text) {
    std::vector<char*> arguments = qtArgumentsOf(argc, argv);
    int count = int(arguments.size()) - 1;
    QApplication app(count, arguments.data());
    applyAppearance(app);
    startFailure::box(text)->exec();
}

int launchApplication(int argc, char** argv) {
    // The command line's answers need no display.
    const CommandLine line = readCommandLine(rawArguments(argc, argv));
    switch (line.ask) {
    case CommandLine::Ask::error:
        std::fprintf(stderr, "tallyo: %s\nTry \"tallyo --help\".\n", qPrintable(line.text));
        return 2;
    case CommandLine::Ask::help:
        return writeOut(line.text.toLocal8Bit()) ? 0 : 1;
    case CommandLine::Ask::version:
        return writeOut(QByteArrayLiteral("tallyo " TALLYO_VERSION "\n")) ? 0 : 1;
    case CommandLine::Ask::action:
        return sendAction(argc, argv, line.action);
    case CommandLine::Ask::unregister: {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QStringLiteral("tallyo"));
        handlesUnregisterArgument(core.arguments(), LoginItem::system());
        return 0;
    }
    case CommandLine::Ask::run:
        break;
    }

    // One running copy per data file: a later start hands its files over.
    QCoreApplication::setApplicationName(QStringLiteral("tallyo"));
    const QList<QUrl> files =
        SingleInstance::filesFromArguments(rawArguments(argc, argv).mid(1), QDir::currentPath());
    if (const std::optional<QString> problem = displayProblem()) {
        // Handing over needs no display; only running does.
        SingleInstance later(Store::dataFilePath());
        return deliveryStatus(later.sendFiles(files), *problem);
    }
    const QString dataFile = Store::defaultDataFile();
    SingleInstance instance(dataFile);
    switch (instance.claim(files)) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::failed:
        sayNoAnswer();
        return 1;
    case SingleInstance::Role::refused:
        std::fprintf(stderr,
                     "tallyo: another copy of tallyo, started in another session, is using the data file "
                     "(its lock %s); quit that copy first\n",
                     qPrintable(instance.dataLockPath()));
        return 1;
    case SingleInstance::Role::unlockable:
        std::fprintf(stderr,
                     "tallyo: cannot lock %s (%s); without that lock another copy could write the same "
                     "data file, so tallyo does not start\n",
                     qPrintable(instance.dataLockPath()), qPrintable(instance.dataLockError()));
        showStartFailure(argc, argv,
                         startFailure::dataFolderText(instance.dataLockPath(), instance.dataLockError()));
        return 1;
    case SingleInstance::Role::running:
        break;
    }

    if (const QString notice = DesktopSession::current().limitsNotice(); !notice.isEmpty()) {
        std::fprintf(stderr, "tallyo: %s\n", qPrintable(notice));
        if (const QString needs = DesktopSession::compositorNotice(); !needs.isEmpty())
            std::fprintf(stderr, "tallyo: %s\n", qPrintable(needs));
    }
    std::vector<char*> qtArguments = qtArgumentsOf(argc, argv);
    int qtArgc = int(qtArguments.size()) - 1;
    QApplication app(qtArgc, qtArguments.data());
    startupMark("application");
    if (startupMarks)
        whenFirstFrameShown([] { startupMark("painted"); });
    app.setApplicationVersion(QStringLiteral(TALLYO_VERSION));
    app.setDesktopFileName(QStringLiteral("app.tallyo.tallyo"));
    // An accessory program: no main window, no taskbar entry; closing a
    // window never ends it.
    app.setQuitOnLastWindowClosed(false);
    applyAppearance(app);
    instance.listen();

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
    desktop_libraries::onUpdated(
        [&delegate] { delegate.showMessage(QString::fromUtf8(desktop_libraries::updatedNotice)); });
    const auto forgetUpdated = qScopeGuard([] { desktop_libraries::onUpdated({}); });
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

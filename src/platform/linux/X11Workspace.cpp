#include "platform/linux/X11Workspace.h"

#include "platform/DesktopSession.h"
#include "platform/OnDemandLibrary.h"

#include "platform/linux/FlatpakInfo.h"
#include "platform/linux/XErrorTrap.h"

#include "platform/FirstFrame.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// XInput 2's client library, opened at the first use (see platform/OnDemandLibrary.h).
#define XINPUT_FUNCTIONS(X) X(XIQueryVersion) X(XISelectEvents)
TALLYO_ON_DEMAND_LIBRARY(XInputLibrary, "libXi.so.6", XINPUT_FUNCTIONS)

const XInputLibrary& xinput() {
    return XInputLibrary::get();
}

// One property's items of 32-bit format (as longs, the way Xlib returns them).
// Call inside an XErrorTrap: a vanished window's error then only fails the
// read, and the reply already says so without another round trip.
std::optional<QList<unsigned long>> longProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType,
                                          &format, &count, &remaining, &data);
    if (status != Success || !data || actualType != type || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    QList<unsigned long> list(items, items + count);
    XFree(data);
    return list;
}

} // namespace

X11Workspace::X11Workspace(std::optional<QByteArray> displayName, QObject* parent) : Workspace(parent) {
    connectDisplay(displayName);
}

X11Workspace::X11Workspace(AfterFirstFrame, QObject* parent) : Workspace(parent) {
    // Until the notch is on screen there is no front application and no
    // window list; then every listener hears them as news.
    QPointer<X11Workspace> self(this);
    whenFirstFrameShown([self] {
        if (!self || !self->connectDisplay(std::nullopt))
            return;
        Q_EMIT self->windowsChanged();
        Q_EMIT self->activeDesktopChanged();
        Q_EMIT self->applicationActivated();
    });
}

bool X11Workspace::connectDisplay(const std::optional<QByteArray>& displayName) {
    const X11QueuedEvents::After replies(queuedEvents_);
    display_ = XOpenDisplay(displayName ? displayName->constData() : nullptr);
    if (!display_)
        return false;
    root_ = DefaultRootWindow(display_);
    {
        XErrorTrap trap(display_);
        XSelectInput(display_, root_, PropertyChangeMask);
        // A drag source takes the XdndSelection; every new owner is a new drag.
        int errorBase = 0;
        if (XFixesQueryExtension(display_, &fixesEventBase_, &errorBase)) {
            XFixesSelectSelectionInput(display_, root_, atom("XdndSelection"),
                                       XFixesSetSelectionOwnerNotifyMask);
        } else {
            fixesEventBase_ = -1;
        }
        // From 2.1 on, raw events reach the root window even while another
        // client holds a grab.
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 2;
        if (XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) {
            if (!xinput().complete || xinput().XIQueryVersion(display_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
                xiOpcode_ = -1;
        } else {
            xiOpcode_ = -1;
        }
    }
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11Workspace::readEvents);
    unsigned long active = 0;
    {
        XErrorTrap trap(display_);
        active = activeWindow();
    }
    watchFront(active);
    lastFront_ = frontApplication();
    return true;
}

X11Workspace::~X11Workspace() {
    if (!display_)
        return;
    delete notifier_;
    XCloseDisplay(display_);
}

unsigned long X11Workspace::atom(const char* name) const {
    const QByteArray key(name);
    const auto it = atoms_.constFind(key);
    if (it != atoms_.constEnd())
        return *it;
    const Atom value = XInternAtom(display_, name, False);
    atoms_.insert(key, value);
    return value;
}

double X11Workspace::scale() const {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPointF X11Workspace::pointerPosition() const {
    return queryPointer().position;
}

Qt::MouseButtons X11Workspace::pressedMouseButtons() const {
    return queryPointer().buttons;
}

PointerState X11Workspace::queryPointer() const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_) {
        if (!qGuiApp)
            return {};
        return {QCursor::pos(), QGuiApplication::mouseButtons()};
    }
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // Asked of the root window, which cannot vanish: there is no error to
    // trap, and one round trip is all it costs.
    if (!XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
        return {};
    Qt::MouseButtons buttons;
    if (mask & Button1Mask)
        buttons |= Qt::LeftButton;
    if (mask & Button2Mask)
        buttons |= Qt::MiddleButton;
    if (mask & Button3Mask)
        buttons |= Qt::RightButton;
    const double ratio = scale();
    return {QPointF(rootX / ratio, rootY / ratio), buttons};
}

RunningApp X11Workspace::ownerOf(unsigned long window, bool withClass) const {
    RunningApp app;
    if (const auto pid = longProperty(display_, window, atom("_NET_WM_PID"), XA_CARDINAL);
        pid && !pid->isEmpty())
        app.pid = qint64(pid->first());
    if (!withClass)
        return app;
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display_, window, &hint) && hint.res_class)
        app.identifier = QString::fromLocal8Bit(hint.res_class);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return app;
}

QString X11Workspace::windowTitle(quint64 window) const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_ || !window)
        return {};
    XErrorTrap trap(display_);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, Window(window), atom("_NET_WM_NAME"), 0, 4096, False, atom("UTF8_STRING"),
                           &actualType, &format, &count, &remaining, &data) == Success &&
        data && format == 8 && count > 0) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
        XFree(data);
        return title;
    }
    if (data)
        XFree(data);
    char* name = nullptr;
    if (XFetchName(display_, Window(window), &name) && name) {
        const QString title = QString::fromLocal8Bit(name);
        XFree(name);
        return title;
    }
    return {};
}

unsigned long X11Workspace::activeWindow() const {
    const auto active = longProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return active && !active->isEmpty() ? active->first() : 0;
}

std::optional<RunningApp> X11Workspace::frontApplication() const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_)
        return std::nullopt;
    XErrorTrap trap(display_);
    const Window active = activeWindow();
    if (active == 0)
        return std::nullopt;
    return ownerOf(active, true);
}

std::optional<QList<WindowInfo>> X11Workspace::windows() const {
    if (sharedList_.active) {
        if (!sharedList_.list)
            sharedList_.list = list(nullptr);
        return *sharedList_.list;
    }
    return list(nullptr);
}

std::optional<QList<WindowInfo>> X11Workspace::windowsOf(const RunningApp& app) const {
    // Filtered from the list read for every listener.
    if (sharedList_.active)
        return Workspace::windowsOf(app);
    return list(&app);
}

std::optional<QList<WindowInfo>> X11Workspace::list(const RunningApp* owner) const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_)
        return std::nullopt;
    // One trap for the whole list: a window that vanishes meanwhile fails
    // its own reads, which say so in their replies.
    XErrorTrap trap(display_);
    const auto stacking = longProperty(display_, root_, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (!stacking)
        return std::nullopt;
    const Atom desktopType = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const QList<Atom> normalTypes{atom("_NET_WM_WINDOW_TYPE_NORMAL"), atom("_NET_WM_WINDOW_TYPE_DIALOG")};
    const Atom dialogType = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const Atom modalState = atom("_NET_WM_STATE_MODAL");
    const Atom fullscreenState = atom("_NET_WM_STATE_FULLSCREEN");
    const Atom aboveState = atom("_NET_WM_STATE_ABOVE");
    const double ratio = scale();

    QList<WindowInfo> list;
    // The stacking list runs bottom to top.
    for (auto it = stacking->crbegin(); it != stacking->crend(); ++it) {
        const Window window = *it;
        // Another application's window costs one read.
        std::optional<RunningApp> ownedBy;
        if (owner) {
            ownedBy = ownerOf(window, owner->pid == 0);
            if (!owns(*owner, ownedBy->pid, ownedBy->identifier))
                continue;
        }
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
            continue; // gone in the meantime, or hidden
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
            continue;
        const auto types = longProperty(display_, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
        if (types && !types->isEmpty() && types->first() == desktopType)
            continue;
        const auto states = longProperty(display_, window, atom("_NET_WM_STATE"), XA_ATOM);

        WindowInfo info;
        info.id = window;
        const RunningApp app = ownedBy && owner->pid == 0 ? *ownedBy : ownerOf(window, true);
        info.ownerPid = app.pid;
        info.ownerIdentifier = app.identifier;
        info.bounds = QRectF(x / ratio, y / ratio, attributes.width / ratio, attributes.height / ratio);
        const bool normalType = !types || types->isEmpty() || normalTypes.contains(types->first());
        info.normalLayer = normalType && !(states && states->contains(aboveState));
        info.fullscreen = states && states->contains(fullscreenState);
        Window transientFor = None;
        info.prompt = (types && types->contains(dialogType)) || (states && states->contains(modalState)) ||
                      (normalType && XGetTransientForHint(display_, window, &transientFor) && transientFor != None) ||
                      app.identifier.compare(QLatin1String("gcr-prompter"), Qt::CaseInsensitive) == 0;
        list << info;
    }
    return list;
}

void X11Workspace::watchFront(unsigned long window) {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (window == front_)
        return;
    XErrorTrap trap(display_);
    // Only this connection's interest in the old window is dropped; it may be
    // gone already.
    if (front_ != 0)
        XSelectInput(display_, front_, NoEventMask);
    trap.sync();
    trap.reset();
    front_ = window;
    frontSize_ = QSize();
    // A window already gone is not watched: the server hands its id to a
    // later window, which must not pass for it.
    if (front_ != 0) {
        XSelectInput(display_, front_, PropertyChangeMask | StructureNotifyMask);
        if (trap.sync())
            front_ = 0;
    }
}

void X11Workspace::watchPointer(bool on) {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (xiOpcode_ < 0 || on == watchingPointer_)
        return;
    watchingPointer_ = on;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        // A touch screen moves the pointer without raw motion.
        XISetMask(bits, XI_RawTouchBegin);
        XISetMask(bits, XI_RawTouchEnd);
        // XWayland sends raw motion only for a device's relative motion:
        // an absolute pointer (a remote desktop, a tablet, a virtual
        // pointer) moves it without any. Over the clear parts of our
        // windows, which take no input at rest, its motion goes to the
        // root.
        if (DesktopSession::current().wayland)
            XISetMask(bits, XI_Motion);
    }
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XErrorTrap trap(display_);
    xinput().XISelectEvents(display_, root_, &mask, 1);
    if (!trap.sync())
        return;
    // Refused: no more watches, and the one asked for ends at once so that
    // its watcher polls again.
    xiOpcode_ = -1;
    watchingPointer_ = false;
    if (on)
        QTimer::singleShot(0, this, [this] { Q_EMIT pointerMoved(); });
}

void X11Workspace::readEvents() {
    const X11QueuedEvents::After replies(queuedEvents_);
    bool pointerMoved = false;
    bool activeChanged = false;
    bool desktopChanged = false;
    bool windowsChanged = false;
    // Reading events makes no request, so needs no trap: the front window's
    // properties may change at every key typed into it.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
            // Those already queued when the watch ended count for nothing.
            if (watchingPointer_) {
                watchPointer(false);
                pointerMoved = true;
            }
            continue;
        }
        if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None)
                ++dragChanges_;
            continue;
        }
        if (front_ != 0 && event.xany.window == front_) {
            // Going fullscreen changes the front window's state and its size;
            // moving it (many events a second while dragged) changes neither.
            if (event.type == ConfigureNotify) {
                const QSize size(event.xconfigure.width, event.xconfigure.height);
                if (size != frontSize_) {
                    frontSize_ = size;
                    windowsChanged = true;
                }
            } else if (event.type == PropertyNotify && event.xproperty.atom == atom("_NET_WM_STATE")) {
                windowsChanged = true;
            } else if (event.type == DestroyNotify) {
                front_ = 0;
            }
            continue;
        }
        if (event.type != PropertyNotify || event.xproperty.window != root_)
            continue;
        if (event.xproperty.atom == atom("_NET_ACTIVE_WINDOW")) {
            activeChanged = true;
            windowsChanged = true;
        } else if (event.xproperty.atom == atom("_NET_CLIENT_LIST_STACKING")) {
            windowsChanged = true;
        } else if (event.xproperty.atom == atom("_NET_CURRENT_DESKTOP")) {
            desktopChanged = true;
        }
    }
    if (activeChanged) {
        unsigned long active = 0;
        {
            XErrorTrap trap(display_);
            active = activeWindow();
        }
        watchFront(active);
        std::optional<RunningApp> front = frontApplication();
        if (front != lastFront_) {
            lastFront_ = std::move(front);
            Q_EMIT applicationActivated();
        }
    }
    if (desktopChanged)
        Q_EMIT activeDesktopChanged();
    if (pointerMoved)
        Q_EMIT this->pointerMoved();
    if (windowsChanged)
        windowsChangedSoon();
}

// A window manager restacks as often as a program raises itself, and each
// listener reads the window list again: at most once a frame, the changes of
// a frame told together.
void X11Workspace::windowsChangedSoon() {
    if (!windowsClock_.isValid())
        windowsClock_.start();
    const std::optional<qint64> wait = windowsPace_.ask(windowsClock_.elapsed());
    if (!wait)
        return;
    if (*wait == 0) {
        tellWindowsChanged();
        return;
    }
    QTimer::singleShot(int(*wait), Qt::PreciseTimer, this, &X11Workspace::tellWindowsChanged);
}

void X11Workspace::tellWindowsChanged() {
    windowsPace_.ran(windowsClock_.elapsed());
    // One read of the list for every listener told now.
    const ListShared shared(sharedList_);
    Q_EMIT windowsChanged();
}

bool X11Workspace::iconifyWindow(quint64 window) {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_ || !window)
        return false;
    XErrorTrap trap(display_);
    const bool sent = XIconifyWindow(display_, Window(window), DefaultScreen(display_)) != 0;
    XFlush(display_);
    return sent;
}

bool X11Workspace::activateWindow(quint64 window) {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_ || !window)
        return false;
    XErrorTrap trap(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the user asked for it
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XMapRaised(display_, Window(window));
    XFlush(display_);
    return sent;
}

bool X11Workspace::windowIconified(quint64 window) const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_ || !window)
        return false;
    XErrorTrap trap(display_);
    const auto states = longProperty(display_, Window(window), atom("_NET_WM_STATE"), XA_ATOM);
    return states && states->contains(atom("_NET_WM_STATE_HIDDEN"));
}

std::optional<ProcessImage> X11Workspace::processImage(qint64 pid) const {
    return readProcessImage(QStringLiteral("/proc"), pid);
}

std::optional<ProcessImage> X11Workspace::readProcessImage(const QString& procRoot, qint64 pid) {
    if (pid <= 0)
        return std::nullopt;
    const QByteArray dir = QFile::encodeName(procRoot) + '/' + QByteArray::number(pid);
    const QByteArray exe = dir + "/exe";
    char target[PATH_MAX];
    const ssize_t n = ::readlink(exe.constData(), target, sizeof target - 1);
    if (n <= 0)
        return std::nullopt;
    ProcessImage image;
    image.executable = QFile::decodeName(QByteArray(target, qsizetype(n)));
    if (image.executable.endsWith(QLatin1String(" (deleted)")))
        image.executable.chop(10);
    // Through the link itself: the file the process runs, even inside a
    // sandbox whose paths mean something else here.
    struct stat st {};
    if (::stat(exe.constData(), &st) != 0)
        return std::nullopt;
    image.contentPath = QFile::decodeName(exe);
    image.device = quint64(st.st_dev);
    image.inode = quint64(st.st_ino);
    image.size = qint64(st.st_size);
    image.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    // A Flatpak sandbox names its application in /.flatpak-info.
    if (const std::optional<QString> id = flatpakInfoNameAt(QFile::decodeName(dir + "/root/.flatpak-info")))
        image.flatpakID = *id;
    return image;
}

Workspace& Workspace::system() {
    // Lives as long as the process.
    static auto* workspace = new X11Workspace(X11Workspace::AfterFirstFrame{});
    return *workspace;
}

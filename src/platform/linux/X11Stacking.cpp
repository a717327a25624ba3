#include "platform/AccessoryWindow.h"

#include "platform/linux/RunPace.h"
#include "platform/linux/X11Stacking.h"
#include "platform/linux/XErrorTrap.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace x11accessory {

namespace {

// Through XWayland the compositor shows our unmanaged windows above every
// other, but XWayland gives a click to the window X stacks on top at that
// place: a window the window manager raises (as it focuses it) would take
// the clicks on the notch. One it maps or raises above an unmanaged window
// of ours puts ours back on top, heard from the root's children, never on a
// clock. A move keeps the window's place in the stack and asks nothing.
class StackingWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        Display* display = x11Display();
        if (!display)
            return false;
        const auto root = xcb_window_t(DefaultRootWindow(display));
        // Only ours asked for the root's children's events: Qt, given them,
        // would count a child's move as the screens changing.
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->event != root || configure->window == root)
                return false;
            // A restack moves the others too, unheard: each is asked again
            // after one.
            const auto below = below_.constFind(configure->window);
            if (below == below_.cend() || *below != configure->above_sibling) {
                below_.clear();
                below_.insert(configure->window, configure->above_sibling);
                check(display, configure->window);
            }
            return true;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event != root || map->window == root)
                return false;
            if (!map->override_redirect)
                check(display, map->window);
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (destroy->event != root || destroy->window == root)
                return false;
            below_.remove(destroy->window);
            return true;
        }
        case XCB_UNMAP_NOTIFY:
            return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->event == root;
        case XCB_REPARENT_NOTIFY:
            return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->event == root;
        case XCB_GRAVITY_NOTIFY:
            return reinterpret_cast<const xcb_gravity_notify_event_t*>(event)->event == root;
        case XCB_CIRCULATE_NOTIFY:
            return reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->event == root;
        case XCB_CREATE_NOTIFY:
            return reinterpret_cast<const xcb_create_notify_event_t*>(event)->parent == root;
        default:
            return false;
        }
    }

private:
    // Whether `moved`, a child of the root, is a managed window shown above
    // an unmanaged window of ours without being ours or a prompt, or is an
    // unmanaged window of ours that went below such a window.
    void check(Display* display, xcb_window_t moved) {
        // A restack that waits for its turn puts ours on top anyway.
        if (pace_.waiting())
            return;
        XErrorTrap trap(display); // windows that went meanwhile
        QList<Window> ours;
        QList<Window> unmanaged;
        for (const QPointer<QWidget>& window : accessoryWindows()) {
            if (!window || !window->windowHandle() || !window->isVisible())
                continue;
            const Window id = Window(window->winId());
            if (window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
                unmanaged << id;
            else
                ours << topLevelOf(display, id);
        }
        if (unmanaged.isEmpty() || ours.contains(Window(moved)))
            return;
        const auto prompt = [&](Window window) {
            for (const quint64 id : promptWindows()) {
                if (topLevelOf(display, Window(id)) == window)
                    return true;
            }
            return false;
        };
        const bool oursMoved = unmanaged.contains(Window(moved));
        const auto covers = [&](Window window) {
            if (ours.contains(window) || unmanaged.contains(window) || prompt(window))
                return false;
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
                   !attributes.override_redirect;
        };
        if (!oursMoved && !covers(Window(moved)))
            return;
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
            return;
        bool above = false;
        bool passedOurs = false;
        for (unsigned int i = 0; i < count && !above; ++i) {
            if (unmanaged.contains(children[i])) {
                passedOurs = true;
                continue;
            }
            // Ours stacked below a window the window manager shows: by a
            // restack of Qt's or of the window manager's, unheard otherwise.
            above = passedOurs && (oursMoved ? covers(children[i]) : children[i] == Window(moved));
        }
        if (children)
            XFree(children);
        if (!above)
            return;
        // A window manager that raised its window again after each would
        // have us restack without end: eight times in any second at most. A
        // focus's short burst of raises is answered at once; one asked for
        // past the eight comes at its turn, so we do not stay below.
        const std::optional<qint64> wait = pace_.ask(clock_.elapsed());
        if (!wait)
            return;
        // Once the burst of the window manager's restacking is through.
        QTimer::singleShot(int(*wait), Qt::PreciseTimer, qGuiApp, [this] {
            pace_.ran(clock_.elapsed());
            restackAccessoryWindows();
        });
    }

    // What each child of the root was last seen above.
    QHash<xcb_window_t, xcb_window_t> below_;
    RunPace pace_{8, 1000};
    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
};

} // namespace

void watchStacking(Display* display) {
    static StackingWatch stacking;
    if (qGuiApp)
        qGuiApp->installNativeEventFilter(&stacking);
    // Added to what this client hears of the root already.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &attributes))
        XSelectInput(display, DefaultRootWindow(display), attributes.your_event_mask | SubstructureNotifyMask);
}

} // namespace x11accessory

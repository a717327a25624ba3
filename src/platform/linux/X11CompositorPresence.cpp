/*
 * Reports whether a compositing manager runs on the default X screen, and signals when that
 * changes. The X11 presence reads the selection's owner once, then follows XFixes notifications
 * through a native event filter. A shared wrapper sits in front of it: queries go to an override
 * if one is set, otherwise to the X11 presence, made on first need, and change signals take the
 * same route. Callers hold the wrapper, so their connections outlast a change of source.
 */
#include "platform/CompositorPresence.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <memory>

namespace {

// XFixesSelectionNotify as it reaches the toolkit's connection.
struct FixesSelectionEvent {
    uint8_t responseType;
    uint8_t subtype;
    uint16_t sequence;
    uint32_t window;
    uint32_t owner;
    uint32_t selection;
    uint32_t timestamp;
    uint32_t selectionTimestamp;
};

// A compositing manager owns _NET_WM_CM_S<screen> while it runs; the server
// tells every change of owner (a new one, or the old one gone) to whoever
// asked, so nothing polls.
class X11CompositorPresence final : public CompositorPresence, private QAbstractNativeEventFilter {
public:
    X11CompositorPresence() {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return; // nothing drawn by a display server: translucency shows as drawn
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        // False creates the atom if it does not exist yet, so a manager that starts later can
        // still be matched.
        selection_ = XInternAtom(display, name.constData(), False);
        int errorBase = 0;
        if (XFixesQueryExtension(display, &eventBase_, &errorBase)) {
            XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection_,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
            qGuiApp->installNativeEventFilter(this);
        } else {
            eventBase_ = -1;
        }
        // Read after subscribing: an owner that changes in between still arrives as an event,
        // whereas the other order could miss it.
        compositing_ = XGetSelectionOwner(display, selection_) != None;
    }
    ~X11CompositorPresence() override {
        if (eventBase_ >= 0 && qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool compositing() const override { return compositing_; }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const FixesSelectionEvent*>(message);
        // The top bit marks an event sent by a client, so it is masked off before the type is
        // compared.
        if ((event->responseType & 0x7f) != eventBase_ + XFixesSelectionNotify || event->selection != selection_)
            return false;
        // A manager's end arrives as another subtype or as an owner of None; both give false. One
        // manager replacing another gives true again, and no signal goes out.
        const bool now = event->subtype == XFixesSetSelectionOwnerNotify && event->owner != None;
        if (now != compositing_) {
            compositing_ = now;
            Q_EMIT compositingChanged(now);
        }
        return false;
    }

    Atom selection_ = None;
    int eventBase_ = -1;
    bool compositing_ = true;
};

// What every caller holds: the desktop's presence, or the one a test put in
// its place.
class SharedPresence final : public CompositorPresence {
public:
    bool compositing() const override { return source()->compositing(); }

    void use(CompositorPresence* presence) {
        // Taken before the swap, so that a signal goes out only if the answer differs: from true
        // to an override saying false, listeners get !true, which is false.
        const bool before = compositing();
        if (override_)
            disconnect(override_, nullptr, this, nullptr);
        override_ = presence;
        if (presence)
            connect(presence, &CompositorPresence::compositingChanged, this, &SharedPresence::tell);
        if (compositing() != before)
            Q_EMIT compositingChanged(!before);
    }

private:
    CompositorPresence* source() const {
        if (override_)
            return override_.data();
        if (!display_) {
            auto* self = const_cast<SharedPresence*>(this);
            display_ = std::make_unique<X11CompositorPresence>();
            connect(display_.get(), &CompositorPresence::compositingChanged, self, [self](bool now) {
                // While an override is set, the desktop's changes are held back; use(nullptr)
                // compares the two answers and reports any difference.
                if (!self->override_)
                    self->tell(now);
            });
        }
        return display_.get();
    }
    void tell(bool now) { Q_EMIT compositingChanged(now); }

    QPointer<CompositorPresence> override_;
    mutable std::unique_ptr<X11CompositorPresence> display_;
};

SharedPresence& shared() {
    // Kept to the end: windows ask it while they go.
    static auto* presence = new SharedPresence();
    return *presence;
}

} // namespace

CompositorPresence& CompositorPresence::system() {
    return shared();
}

void CompositorPresence::setSystem(CompositorPresence* presence) {
    shared().use(presence);
}

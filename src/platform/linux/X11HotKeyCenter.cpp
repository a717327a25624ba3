/*
 * Turns stored key combinations into X key grabs and X key events back into hotKeyPressed signals.
 * Registration translates the combination through x11keys, grabs it under each lock variant and
 * records it in grabs_; readEvents() later matches presses against that list. The Num Lock mask is
 * cached in numLock_ and dropped when the modifier mapping changes, while each Grab keeps the mask
 * it was made with. The public calls and readEvents() that use the display hold an
 * X11QueuedEvents::After, since waiting for a reply can move events into Xlib's queue, where the
 * socket no longer announces them.
 */
#include "platform/linux/X11HotKeyCenter.h"

#include "platform/linux/X11KeyTable.h"
#include "platform/linux/XErrorTrap.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>

namespace {

// The lock combinations every grab is repeated with.
QList<unsigned int> lockVariants(unsigned int numLock) {
    // X matches a grab's modifiers exactly, so lock keys need grabs of their own. With Num Lock on
    // mask 16 the variants are 0, 2, 16 and 18; with no Num Lock modifier only 0 and 2 remain, so
    // nothing is grabbed twice.
    QList<unsigned int> variants{0, LockMask};
    if (numLock != 0)
        variants << numLock << (numLock | LockMask);
    return variants;
}

} // namespace

X11HotKeyCenter::X11HotKeyCenter(std::optional<QByteArray> displayName, QObject* parent)
    : HotKeyCenter(parent), displayName_(std::move(displayName)) {}

bool X11HotKeyCenter::isConnected() {
    // The connection is made with the first registration: hot keys are
    // registered once the notch is on screen.
    if (display_ || triedToConnect_)
        return display_ != nullptr;
    // Set before the attempt, so a failed connection is remembered and later calls return false
    // without trying again.
    triedToConnect_ = true;
    display_ = XOpenDisplay(displayName_ ? displayName_->constData() : nullptr);
    if (!display_)
        return false;
    root_ = DefaultRootWindow(display_);
    // Held keys then repeat as presses without releases between them, so a
    // repeat can be told from a new press.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11HotKeyCenter::readEvents);
    return true;
}

X11HotKeyCenter::~X11HotKeyCenter() {
    if (!display_)
        return;
    // The notifier watches the connection's descriptor, so it has to go before XCloseDisplay()
    // closes that descriptor.
    delete notifier_;
    // Closing the connection releases its grabs.
    XCloseDisplay(display_);
}

unsigned int X11HotKeyCenter::numLockMask() {
    if (numLock_)
        return *numLock_;
    unsigned int mask = 0;
    const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display_);
    // This 0 is not cached, so the next call asks the server again.
    if (!map)
        return 0;
    // The map holds eight rows of max_keypermod key codes, one row per modifier bit. With four per
    // row, a match at index 16 is row 4, giving mask 1 << 4 = 16. Unused slots hold 0, hence the
    // test that numLock is not 0.
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    numLock_ = mask;
    return mask;
}

std::optional<HotKeyCenter::Registration> X11HotKeyCenter::registerHotKey(quint32 keyCode, quint32 modifiers,
                                                                          quint32 id) {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!isConnected())
        return std::nullopt;
    const auto keysym = x11keys::keysymForKeyCode(keyCode);
    const auto state = x11keys::x11Modifiers(modifiers);
    if (!keysym || !state)
        return std::nullopt;
    const unsigned int keycode = XKeysymToKeycode(display_, *keysym);
    // Key code 0 must not reach XGrabKey(), where it means AnyKey.
    if (keycode == 0)
        return std::nullopt; // the keyboard has no such key
    // The server reports no error when a client grabs its own combination again, so duplicates
    // within this object have to be found here.
    const bool taken = std::any_of(grabs_.begin(), grabs_.end(),
                                   [&](const Grab& g) { return g.keycode == keycode && g.state == *state; });
    if (taken)
        return std::nullopt;

    const Grab grab{nextRegistration_, id, keycode, *state, numLockMask()};
    bool refused = false;
    {
        // One round trip for all lock variants: a start-up registers many keys.
        XErrorTrap trap(display_);
        for (unsigned int lock : lockVariants(grab.numLock))
            XGrabKey(display_, int(keycode), *state | lock, root_, False, GrabModeAsync, GrabModeAsync);
        // XGrabKey() has no reply; a refusal arrives later as an error, so the result is known
        // only after this sync.
        refused = trap.sync();
    }
    if (refused) {
        // Leave nothing half-grabbed behind; ungrabbing releases only our own grabs.
        ungrab(grab);
        return std::nullopt;
    }
    grabs_.push_back(grab);
    ++nextRegistration_;
    return grab.registration;
}

// Being const, this does not open the connection; the answer reflects the keyboard only once
// something else has connected.
bool X11HotKeyCenter::hasKey(quint32 keyCode) const {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_)
        return true; // no keyboard to ask: every key counts as there
    const auto keysym = x11keys::keysymForKeyCode(keyCode);
    return keysym && XKeysymToKeycode(display_, *keysym) != 0;
}

// Uses the Num Lock mask stored in the grab, not the current one, so the same variants are
// released even if the modifier mapping has changed since.
void X11HotKeyCenter::ungrab(const Grab& grab) const {
    XErrorTrap trap(display_);
    for (unsigned int lock : lockVariants(grab.numLock))
        XUngrabKey(display_, int(grab.keycode), grab.state | lock, root_);
}

void X11HotKeyCenter::unregisterHotKey(Registration registration) {
    const X11QueuedEvents::After replies(queuedEvents_);
    const auto it = std::find_if(grabs_.begin(), grabs_.end(),
                                 [&](const Grab& g) { return g.registration == registration; });
    if (it == grabs_.end())
        return;
    ungrab(*it);
    held_.remove(it->keycode);
    grabs_.erase(it);
}

void X11HotKeyCenter::readEvents() {
    const X11QueuedEvents::After replies(queuedEvents_);
    if (!display_)
        return;
    bool mappingChanged = false;
    XErrorTrap trap(display_);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            // Xlib caches the keymap; without this refresh XKeysymToKeycode() would go on
            // answering from the old one.
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingModifier)
                numLock_.reset();
            if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier)
                mappingChanged = true;
            continue;
        }
        if (event.type == KeyRelease) {
            held_.remove(event.xkey.keycode);
            continue;
        }
        if (event.type != KeyPress)
            continue;
        const unsigned int keycode = event.xkey.keycode;
        if (held_.contains(keycode))
            continue; // a held key repeating
        // Drops the lock bits the variants added: Control with Num Lock on mask 16 arrives as 20
        // and is reduced to 4, the state stored in the grab.
        const unsigned int state = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        const auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
            return g.keycode == keycode && g.state == state;
        });
        if (grab == grabs_.end())
            continue;
        held_.insert(keycode);
        Q_EMIT hotKeyPressed(grab->id);
    }
    // Sent once after the queue is drained, however many notifications came. Existing grabs keep
    // their old key codes; nothing here grabs them anew.
    if (mappingChanged)
        Q_EMIT keyboardMappingChanged();
}

HotKeyCenter& HotKeyCenter::system() {
    // Lives as long as the process: its grabs end with it.
    static auto* center = new X11HotKeyCenter();
    return *center;
}

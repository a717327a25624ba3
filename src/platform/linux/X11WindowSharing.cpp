/*
 * Stores the sharing type on the QWindow itself, so the one shared instance keeps no state.
 */
#include "platform/linux/X11WindowSharing.h"

#include <QVariant>
#include <QWindow>

namespace {
constexpr const char* sharingProperty = "tallyoSharingType";
} // namespace

WindowSharing::Type X11WindowSharing::sharingType(const QWindow& window) const {
    const QVariant value = window.property(sharingProperty);
    // A window never set, or holding any number but none's, reads as readOnly.
    return value.isValid() && value.toInt() == int(Type::none) ? Type::none : Type::readOnly;
}

void X11WindowSharing::setSharingType(QWindow& window, Type type) {
    window.setProperty(sharingProperty, int(type));
}

WindowSharing& WindowSharing::system() {
    static X11WindowSharing sharing;
    return sharing;
}

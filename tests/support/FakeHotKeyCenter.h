#pragma once

#include "platform/HotKeyCenter.h"

#include <QList>
#include <QSet>

#include <algorithm>

// A hot-key center in memory. Combinations in `heldElsewhere` are refused as
// if another application held them; press() sends a press of a registered
// combination the way the system would.
class FakeHotKeyCenter final : public HotKeyCenter {
public:
    struct Grab {
        Registration registration;
        quint32 keyCode;
        quint32 modifiers;
        quint32 id;
    };

    using HotKeyCenter::HotKeyCenter;

    std::optional<Registration> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 id) override {
        ++attempts;
        if (heldElsewhere.contains({keyCode, modifiers}) || find(keyCode, modifiers))
            return std::nullopt;
        grabs << Grab{next_, keyCode, modifiers, id};
        return next_++;
    }
    void unregisterHotKey(Registration registration) override {
        ++releases;
        grabs.removeIf([&](const Grab& g) { return g.registration == registration; });
    }

    // Presses a combination; false when nothing of this program holds it.
    bool press(quint32 keyCode, quint32 modifiers) {
        const Grab* grab = find(keyCode, modifiers);
        if (!grab)
            return false;
        Q_EMIT hotKeyPressed(grab->id);
        return true;
    }
    void changeLayout() { Q_EMIT keyboardMappingChanged(); }

    const Grab* find(quint32 keyCode, quint32 modifiers) const {
        const auto it = std::find_if(grabs.begin(), grabs.end(), [&](const Grab& g) {
            return g.keyCode == keyCode && g.modifiers == modifiers;
        });
        return it == grabs.end() ? nullptr : &*it;
    }

    QList<Grab> grabs;
    QSet<QPair<quint32, quint32>> heldElsewhere;
    int attempts = 0;
    int releases = 0;

private:
    Registration next_ = 1;
};

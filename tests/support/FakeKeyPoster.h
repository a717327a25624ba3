#pragma once

#include "platform/KeyPoster.h"

#include <QList>
#include <QSet>

// Windows the test opens and closes by id; records the pastes.
class FakeKeyPoster final : public KeyPoster {
public:
    std::optional<quint64> activeWindow() const override { return active; }
    bool activate(quint64 window) override {
        if (!windows.contains(window))
            return false;
        active = window;
        return true;
    }
    bool canPostKeys() const override { return xtest; }
    bool postPaste() override {
        if (!active)
            return false;
        pastedInto << *active;
        return true;
    }

    std::optional<quint64> active;
    QSet<quint64> windows; // the ones that can still be activated
    bool xtest = true;
    QList<quint64> pastedInto;
};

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

    bool postText(const QString& text) override {
        if (!active || !xtest)
            return false;
        typed << Typed{*active, text};
        return true;
    }
    bool postTab() override { return postText(QStringLiteral("\t")); }

    // What went where, a Tab as "\t".
    struct Typed {
        quint64 window;
        QString text;
        bool operator==(const Typed&) const = default;
    };
    QList<Typed> typed;
    QString typedText() const {
        QString all;
        for (const Typed& t : typed)
            all += t.text;
        return all;
    }

    std::optional<quint64> active;
    QSet<quint64> windows; // the ones that can still be activated
    bool xtest = true;
    QList<quint64> pastedInto;
};

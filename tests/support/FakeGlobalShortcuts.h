#pragma once

#include "platform/GlobalShortcuts.h"

// The desktop's shortcuts in memory: bind() records the list and answers
// with `answer`; press() reports an activation as the desktop would.
class FakeGlobalShortcuts final : public GlobalShortcuts {
public:
    using GlobalShortcuts::GlobalShortcuts;

    State state() const override { return state_; }
    void bind(const QList<Shortcut>& shortcuts) override {
        binds << shortcuts;
        if (state_ != State::unavailable && state_ != State::checking)
            setState(answer);
    }
    QMap<QString, QString> triggers() const override { return {}; }

    void setState(State state) {
        state_ = state;
        Q_EMIT stateChanged();
    }
    void press(const QString& id) { Q_EMIT activated(id); }

    QList<QList<Shortcut>> binds;
    State answer = State::bound;

private:
    State state_ = State::available;
};

#pragma once

#include "ui/OwnerCheckGlyph.h"

#include <QObject>
#include <QString>

#include <optional>

// The app lock's unlock prompt.
struct LockPrompt {
    using Phase = OwnerCheckPhase;
    QString appID;
    QString title;
    QString subtitle;
    Phase phase = Phase::scanning;
    bool operator==(const LockPrompt&) const = default;
};

// Holds the unlock prompt that is up, if any. Inert: the app lock sets it;
// until then there is none.
class LockPrompts : public QObject {
    Q_OBJECT
public:
    explicit LockPrompts(QObject* parent = nullptr);

    std::optional<LockPrompt> lockPrompt() const { return lockPrompt_; }
    void setLockPrompt(const std::optional<LockPrompt>& prompt);

Q_SIGNALS:
    void lockPromptChanged();

private:
    std::optional<LockPrompt> lockPrompt_;
};

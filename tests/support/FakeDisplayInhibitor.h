#pragma once

#include "services/KeepAwake.h"

#include <QSet>
#include <QStringList>

// Holds in memory; `refuse` makes every acquire fail as a system would.
class FakeDisplayInhibitor final : public DisplayInhibitor {
public:
    quint32 acquire(const QString& name) override {
        names << name;
        if (refuse)
            return 0;
        held.insert(next);
        return next++;
    }
    void release(quint32 id) override {
        released << id;
        held.remove(id);
    }

    bool refuse = false;
    QSet<quint32> held;
    QList<quint32> released;
    QStringList names;

private:
    quint32 next = 1;
};

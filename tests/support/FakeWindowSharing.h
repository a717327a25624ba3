#pragma once

#include "platform/WindowSharing.h"

#include <QHash>

// Sharing types in memory, with counts of the reads and changes made.
class FakeWindowSharing final : public WindowSharing {
public:
    Type sharingType(const QWindow& window) const override {
        ++reads;
        return types.value(&window, Type::readOnly);
    }
    void setSharingType(QWindow& window, Type type) override {
        types.insert(&window, type);
        ++changes;
    }

    QHash<const QWindow*, Type> types;
    int changes = 0;
    mutable int reads = 0;
};

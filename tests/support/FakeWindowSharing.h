#pragma once

#include "platform/WindowSharing.h"

#include <QHash>

// Sharing types in memory, with a count of the changes made.
class FakeWindowSharing final : public WindowSharing {
public:
    Type sharingType(const QWindow& window) const override { return types.value(&window, Type::readOnly); }
    void setSharingType(QWindow& window, Type type) override {
        types.insert(&window, type);
        ++changes;
    }

    QHash<const QWindow*, Type> types;
    int changes = 0;
};

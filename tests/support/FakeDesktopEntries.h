/*
 * Answers application lookups by scanning one public list in order, so a test fills that list
 * directly and the first matching entry wins.
 */
#pragma once

#include "platform/DesktopEntries.h"

#include <QList>

// Installed applications the test lists.
class FakeDesktopEntries final : public DesktopEntries {
public:
    std::optional<DesktopEntry> forWindowClass(const QString& windowClass) const override {
        for (const DesktopEntry& e : entries) {
            // Either key matches, so an entry without a startupWMClass is still found by its id.
            if (e.startupWMClass == windowClass || e.id == windowClass)
                return e;
        }
        return std::nullopt;
    }
    std::optional<DesktopEntry> forId(const QString& id) const override {
        for (const DesktopEntry& e : entries) {
            if (e.id == id)
                return e;
        }
        return std::nullopt;
    }

    QList<DesktopEntry> applications() const override { return entries; }

    QList<DesktopEntry> entries;
};

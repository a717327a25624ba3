/*
 * Keeps the URLs, paths and desktop entries it is given in call order; open() reports success,
 * while launch() records the entry first and then returns `launches`.
 */
#pragma once

#include "platform/Opener.h"

#include <QList>

// Records what the program hands to the desktop.
class FakeOpener final : public Opener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
    void reveal(const QString& path) override { revealed << path; }
    bool launch(const DesktopEntry& entry) override {
        launched << entry;
        return launches;
    }

    QList<QUrl> opened;
    QStringList revealed;
    QList<DesktopEntry> launched;
    bool launches = true;
};

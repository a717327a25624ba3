#pragma once

#include "platform/DesktopEntries.h"

#include <QString>
#include <QUrl>

// Hands files, folders, addresses and applications to the desktop.
class Opener {
public:
    virtual ~Opener() = default;
    // With the default application; false when nothing could open it.
    virtual bool open(const QUrl& url) = 0;
    // Shows the file selected in the file manager, else opens its folder.
    virtual void reveal(const QString& path) = 0;
    // Starts the application as its Exec line says; false when it did not start.
    virtual bool launch(const DesktopEntry& entry) = 0;

    static Opener& system();
};

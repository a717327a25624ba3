#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The application id a Flatpak sandbox names in its /.flatpak-info: the
// "name" of its [Application] group; nothing when it names none.
std::optional<QString> flatpakInfoName(const QByteArray& info);
// The same of the file at `path` (another process's root holds it, so it may
// be anything: a FIFO there is not waited on, only its first 16 KiB are read).
std::optional<QString> flatpakInfoNameAt(const QString& path);

#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Reading freedesktop.org desktop entry files (.desktop).
namespace desktopFile {

// The keys of the [Desktop Entry] group, values as written (escapes kept);
// later duplicates win, as in most readers.
QHash<QString, QString> entryKeys(const QByteArray& bytes);

// An entry's [Desktop Entry] group as a desktop reads it (GLib's key file
// parser, as GIO's own readers use it).
struct Entry {
    QString name;     // Name in the locale's language (ll_CC, then ll), else the plain Name
    QStringList exec; // Exec's arguments with its quoting undone; field codes (%f, %U, ...) left out
    bool hidden = false;
    bool autostartEnabled = true; // X-GNOME-Autostart-enabled is not false
    QStringList onlyShowIn;
    QStringList notShowIn;
};
// None when the bytes are no key file or hold no [Desktop Entry] group.
std::optional<Entry> read(const QByteArray& bytes, const QLocale& locale);

// A link entry (Type=Link) named `name` that points at `url`: file managers
// and the desktop's opener take it to the URL. GLib writes the values with
// their escapes, so no text can end a value and start another key.
QByteArray linkEntry(const QString& name, const QString& url);
// The URL of a link entry; none for bytes that are no key file, or an entry
// of another type.
std::optional<QString> linkUrl(const QByteArray& bytes);

// Whether an entry with these OnlyShowIn and NotShowIn lists is shown on the
// session's desktops (names compared without case).
bool shownOn(const QStringList& onlyShowIn, const QStringList& notShowIn, const QStringList& desktops);
// The session's desktops, as XDG_CURRENT_DESKTOP names them.
QStringList sessionDesktops();

} // namespace desktopFile

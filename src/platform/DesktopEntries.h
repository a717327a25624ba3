#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// One installed application as its desktop entry describes it.
struct DesktopEntry {
    QString id;             // the desktop file id: "org.gnome.Nautilus" for org.gnome.Nautilus.desktop
    QString name;           // Name, in the user's language where the entry has it
    QString icon;           // Icon: a theme icon name or an absolute path; may be empty
    QString startupWMClass; // StartupWMClass; may be empty
    QString path;           // the .desktop file
    QString exec = {};      // Exec, string escapes undone, quoting kept
    bool operator==(const DesktopEntry&) const = default;
};

// The applications installed on the machine, found by the window class of
// their windows or by their id.
class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;

    // The entry whose StartupWMClass is the window class, else the one whose
    // id is the class (letter case ignored); nothing when none matches.
    virtual std::optional<DesktopEntry> forWindowClass(const QString& windowClass) const = 0;
    virtual std::optional<DesktopEntry> forId(const QString& id) const = 0;

    // The entries a menu lists on this desktop, in id order: NoDisplay and
    // Hidden ones left out, and those that OnlyShowIn or NotShowIn keep from
    // $XDG_CURRENT_DESKTOP.
    virtual QList<DesktopEntry> applications() const { return {}; }

    // The session's folders read afresh into a new list; safe on any thread.
    static QList<DesktopEntry> readApplications();

    // The Exec line as the arguments of a process: split at unquoted blanks,
    // quotes and backslashes undone, field codes replaced (%f and %u the
    // first of `files`, %F and %U all of them, %i "--icon" and the icon, %c
    // the name, %k the entry's file, %% a percent sign; the deprecated ones
    // dropped). Nothing when the line is empty or its quoting is broken.
    static std::optional<QStringList> execArguments(const DesktopEntry& entry, const QList<QUrl>& files = {});

    // The entry's icon from the icon theme, or the file it names; a null icon
    // when there is none.
    static QIcon icon(const DesktopEntry& entry);

    // The "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    static DesktopEntries& system();

    // The entries of `folders`, in order of precedence, read on first use.
    static std::unique_ptr<DesktopEntries> inFolders(const QStringList& folders);
    // The session's "applications" folders, Flatpak's exports among them,
    // highest precedence first.
    static QStringList sessionFolders();
    // The XDG autostart folders: $XDG_CONFIG_HOME's, then each of
    // $XDG_CONFIG_DIRS' (by default ~/.config and /etc/xdg), highest
    // precedence first.
    static QStringList autostartFolders();
};

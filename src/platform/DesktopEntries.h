#pragma once

#include <QIcon>
#include <QString>

#include <optional>

// One installed application as its desktop entry describes it.
struct DesktopEntry {
    QString id;             // the desktop file id: "org.gnome.Nautilus" for org.gnome.Nautilus.desktop
    QString name;           // Name, in the user's language where the entry has it
    QString icon;           // Icon: a theme icon name or an absolute path; may be empty
    QString startupWMClass; // StartupWMClass; may be empty
    QString path;           // the .desktop file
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

    // The entry's icon from the icon theme, or the file it names; a null icon
    // when there is none.
    static QIcon icon(const DesktopEntry& entry);

    // The "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    static DesktopEntries& system();
};

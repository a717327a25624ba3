#pragma once

#include "platform/DesktopEntries.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringList>

// Desktop entries read from XDG "applications" folders (and their
// subfolders, whose names join the id with "-"). An earlier folder wins for
// the same id; a Hidden entry removes the id. The folders are read on first
// use and again when a lookup misses and one of them has changed since.
class XdgDesktopEntries final : public DesktopEntries {
public:
    // `folders` in order of precedence; names are taken in `locale`'s
    // language; OnlyShowIn and NotShowIn are read against `desktops`.
    explicit XdgDesktopEntries(QStringList folders, QLocale locale = QLocale(),
                               QStringList desktops = sessionDesktops());

    std::optional<DesktopEntry> forWindowClass(const QString& windowClass) const override;
    std::optional<DesktopEntry> forId(const QString& id) const override;
    QList<DesktopEntry> applications() const override;

    // The "applications" folders of $XDG_DATA_HOME, each of $XDG_DATA_DIRS
    // and Flatpak's exports, highest precedence first.
    static QStringList sessionFolders();
    // $XDG_CURRENT_DESKTOP's names.
    static QStringList sessionDesktops();

private:
    void ensureIndex() const;
    bool foldersChanged() const;
    void scan() const;
    template <typename Lookup> std::optional<DesktopEntry> find(Lookup lookup) const;

    QStringList folders_;
    QLocale locale_;
    QStringList desktops_;
    mutable QStringList menu_; // ids a menu lists here
    mutable bool indexed_ = false;
    mutable QHash<QString, QDateTime> stamps_; // every scanned folder's modification time
    mutable QHash<QString, DesktopEntry> byId_;
    mutable QHash<QString, QString> byClass_;     // StartupWMClass -> id
    mutable QHash<QString, QString> byClassFold_; // lower-cased StartupWMClass -> id
    mutable QHash<QString, QString> byIdFold_;    // lower-cased id -> id
};

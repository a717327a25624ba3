#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's Trash (the freedesktop.org layout): the home
// trash in $XDG_DATA_HOME/Trash and the trash folders of other volumes.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves one file or folder into the trash of its volume, with its info
    // file. False when it did not move.
    virtual bool moveToTrash(const QString& path) = 0;

    // The allocated bytes of everything trashed; nothing when the home
    // trash cannot be listed.
    virtual std::optional<qint64> size() = 0;

    struct Emptied {
        bool listed = false; // the home trash could be read
        int failed = 0;      // entries that are still there
        qint64 removed = 0;  // allocated bytes really deleted
        bool ok() const { return listed && failed == 0; }
    };
    // Deletes everything trashed for good.
    virtual Emptied empty() = 0;

    static Trash& system();
};

// The freedesktop Trash below `dataHome` (its files/ and info/
// folders), and the trash folders of the mounted volumes for `uid`.
class FreedesktopTrash final : public Trash {
public:
    // `mounts` is the mount table the volumes' trash folders are found from.
    FreedesktopTrash(const QString& dataHome, unsigned uid, bool volumes = true,
                     QString mounts = QStringLiteral("/proc/self/mounts"));
    bool moveToTrash(const QString& path) override;
    std::optional<qint64> size() override;
    Emptied empty() override;

    QString homeTrash() const { return home_; }
    // Every trash folder there is now: the home trash first.
    QStringList trashFolders() const;

private:
    QString home_;
    unsigned uid_;
    bool volumes_;
    QString mounts_;
};

#pragma once

#include "disk/DiskEngine.h"
#include "disk/DiskTypes.h"
#include "disk/DuplicateFinder.h"
#include "platform/DiskUsage.h"
#include "platform/Trash.h"
#include "tool/Notices.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class Cleared;
class Sounds;

// What the disk page model works with: the Trash, sounds, the file system's
// answers and the folders it scans.
struct DiskServices {
    Trash& trash;
    Sounds& sounds;
    const Clock& clock;
    DiskEngine::Places places;
    // The home folder first, then the installed programs.
    QStringList roots;
    std::function<std::optional<VolumeSpace>(const QString&)> volumeSpace = ::volumeSpace;
    std::function<bool(const QString&)> reveal;
    DuplicateFinder::SharedBlocks sharedBlocks;
    // Scan workers; 0: one per processor, at least 2.
    int workers = 0;

    // The machine's: the user's home, the freedesktop Trash, FIEMAP.
    static DiskServices system(Trash& trash, Sounds& sounds, const Clock& clock);
};

// The model of the Disk tab: the scan and its report, the selection of
// clean-up items, the duplicate search, confirmations and the Trash.
class DiskScanner : public QObject {
    Q_OBJECT
public:
    enum class Mode { overview, cleanup, duplicates, apps };

    struct Scanning {
        qint64 files = 0;
        qint64 bytes = 0;
        bool operator==(const Scanning&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    using Phase = std::variant<Scanning, Idle, Done>;

    struct Running {
        QString step;
        int done = 0;
        int of = 0;
        bool operator==(const Running&) const = default;
    };
    using DupPhase = std::variant<Running, Idle, Done>;

    DiskScanner(DiskServices services, Cleared& cleared, QObject* parent = nullptr);
    ~DiskScanner() override;

    // The shared helpers of the disk pages and the app manager.
    static QString formatBytes(qint64 bytes) { return DiskText::formatBytes(bytes); }
    // Every folder of the user's own is open to the scan here.
    static bool canReadAllUserFolders() { return true; }
    QString home() const { return services_.places.home; }
    QString abbreviatePath(const QString& path) const { return DiskText::abbreviatePath(path, home()); }
    void showInFileManager(const QString& path) const;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const Phase& phase() const { return phase_; }
    bool scanning() const { return std::holds_alternative<Scanning>(phase_); }
    const std::optional<DiskReport>& report() const { return report_; }
    const QSet<QString>& selected() const { return selected_; }
    const QSet<CleanGroupID>& expanded() const { return expanded_; }
    void setExpanded(const QSet<CleanGroupID>& expanded);
    void toggleExpanded(CleanGroupID id);
    const DupPhase& dupPhase() const { return dupPhase_; }
    const QList<DupGroup>& dupGroups() const { return dupGroups_; }
    const QSet<QString>& staged() const { return staged_; }
    void toggleStaged(const QString& path);
    qint64 dupMinSize() const { return dupMinSize_; }
    void setDupMinSize(qint64 bytes);
    bool trashing() const { return trashing_; }
    std::optional<qint64> trashSize() const { return trashSize_; }
    bool emptying() const { return emptying_; }
    const std::optional<DiskConfirm>& confirm() const { return confirm_; }
    void setConfirm(std::optional<DiskConfirm> confirm);
    qint64 lastRemoved() const { return lastRemoved_; }
    Cleared& cleared() const { return cleared_; }
    // Grows whenever the report or the duplicate sets change, so pages
    // rebuild their lists only then.
    int version() const { return version_; }

    void setNotices(Notices& notices) { notices_ = &notices; }

    // Scanning and selection.
    void scan();
    std::optional<bool> selectionState(const CleanGroup& group) const;
    void toggleGroup(const CleanGroup& group);
    void togglePath(const QString& path);
    qint64 selectedBytes() const;

    // The duplicate search.
    void findDuplicates();
    // Back to the start screen of the search; the size stays.
    void resetDuplicates();
    qint64 stagedBytes() const;
    void setStaged(const DupGroup& group, bool on);
    void confirmTrashDuplicates();

    // Confirmations and the Trash.
    void confirmTrashSelected();
    void confirmTrash(const DiskItem& item);
    void confirmEmptyTrash();
    void moveToTrash(const QStringList& paths, qint64 bytes, std::function<void(const QSet<QString>&)> then);
    void emptyTrash();
    void refreshTrashSize();
    void refreshFreeSpace();
    void prune(const QSet<QString>& removed);

    static bool isRemoved(const QString& path, const QSet<QString>& removed);
    static QString listText(const QStringList& names);

    // Whether a path may go to the Trash at all: below the home folder, not
    // one of its base folders, and reached without a symbolic link.
    bool mayTrash(const QString& path) const;
    bool belowHome(const QString& path) const;

    // For tests: publishes a report as a finished scan would.
    void finishScan(const DiskReport& report, const std::shared_ptr<CancelFlag>& cancel);
    void setReportForTest(const DiskReport& report);

Q_SIGNALS:
    void changed();
    void confirmChanged();

private:
    Notices* notices_ = &Notices::none();
    void postProgress(const std::shared_ptr<CancelFlag>& cancel, qint64 files, qint64 bytes);
    void finishDuplicates(const QList<DupGroup>& sets, const std::shared_ptr<CancelFlag>& cancel);
    void finishTrash(const QSet<QString>& removed, int failed, qint64 bytes,
                     const std::function<void(const QSet<QString>&)>& then);
    void finishEmptyTrash(const Trash::Emptied& outcome);
    void message(const QString& text) const;
    // Moves the paths, then unticks the moved ones in `ticks`.
    void moveAndUntick(const QStringList& paths, qint64 bytes, QSet<QString> DiskScanner::*ticks);
    DiskConfirm makeConfirm(const QString& title, const QString& detail, const QString& button,
                            bool destructive, std::function<void(DiskScanner&)> action);

    DiskServices services_;
    Cleared& cleared_;
    QString canonicalHome_;
    Mode mode_ = Mode::overview;
    Phase phase_ = Idle{};
    std::optional<DiskReport> report_;
    QSet<QString> selected_;
    QSet<CleanGroupID> expanded_;
    DupPhase dupPhase_ = Idle{};
    QList<DupGroup> dupGroups_;
    QSet<QString> staged_;
    qint64 dupMinSize_ = 1048576;
    bool trashing_ = false;
    std::shared_ptr<CancelFlag> cancel_ = std::make_shared<CancelFlag>();
    std::optional<qint64> trashSize_;
    bool emptying_ = false;
    std::optional<DiskConfirm> confirm_;
    qint64 lastRemoved_ = 0;
    int version_ = 0;
};

#pragma once

#include "model/FeatureFile.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;

// What each application's processes cost over the last 24 hours, in
// five-minute slots: processor time, memory and disk traffic. Sampled once a
// minute from /proc alone (no process is started), kept in "activity.json".
class AppActivity : public QObject {
    Q_OBJECT
public:
    struct Bucket {
        double cpu = 0;     // seconds
        qint64 memory = 0;  // the largest footprint seen in the slot
        qint64 read = 0;    // bytes
        qint64 written = 0; // bytes
        bool operator==(const Bucket&) const = default;
    };
    struct Summary {
        double cpu = 0;
        qint64 peakMemory = 0;
        std::optional<QDateTime> peakAt;
        qint64 read = 0;
        qint64 written = 0;
        QList<double> hourly; // 24 clock hours, oldest first
        std::optional<QDateTime> busiestHour;
    };
    using Days = QHash<QString, QMap<qint64, Bucket>>;

    static constexpr qint64 slotSeconds = 300;
    static constexpr qint64 retainedSlots = 288;

    AppActivity(const QString& dir, const Clock& clock, QString procRoot = QStringLiteral("/proc"),
                QObject* parent = nullptr);

    // The application a process belongs to (its key), from its executable
    // and its Flatpak app id (empty when it runs outside Flatpak); empty:
    // none, and the process is not recorded.
    std::function<QString(const QString& executable, const QString& flatpakID)> keyFor;
    // Told once where an unreadable file was kept before a new one replaced it.
    void setNotices(Notices& notices) { notices_ = &notices; }

    // Samples every minute from the first tick on.
    void start();
    // The processes running now whose key is `key`.
    QList<qint32> processes(const QString& key) const;
    void sample();
    void save();
    std::optional<Summary> summary(const QString& key) const;

    const Days& days() const { return days_; }
    int dirty() const { return dirty_; }
    QString file() const { return file_.path(); }
    // How long the last sample took, in microseconds.
    qint64 lastSampleMicros() const { return lastCost_; }

    // The file's form; nothing when it does not decode.
    static std::optional<Days> decode(const QByteArray& bytes);
    static QByteArray encode(const Days& days);

private:
    Notices* notices_ = &Notices::none();
    struct Seen {
        QString key;
        quint64 cpu = 0;
        quint64 read = 0;
        quint64 written = 0;
    };

    FeatureFile file_;
    const Clock& clock_;
    QString proc_;
    Days days_;
    QHash<qint32, Seen> last_;
    // Processes found to belong to no application, by their start time, so
    // their executable is read only once.
    QHash<qint32, quint64> unowned_;
    QTimer timer_;
    int dirty_ = 0;
    double scale_;
    qint64 lastCost_ = 0;
};

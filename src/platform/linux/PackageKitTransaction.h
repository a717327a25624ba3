#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <mutex>
#include <set>

// One PackageKit transaction, run to its end on the calling thread (one of
// the tools' workers): its Package signals collected, its exit code kept.
// The quit waits for those workers, and PackageKit may take its time or
// never finish: `stopAll` ends every wait at once, and none starts after it.
class PackageKitTransaction : public QObject {
    Q_OBJECT
public:
    explicit PackageKitTransaction(QDBusConnection bus) : bus_(std::move(bus)) {
        const std::lock_guard lock(registry().mutex);
        registry().running.insert(this);
    }
    ~PackageKitTransaction() override {
        const std::lock_guard lock(registry().mutex);
        registry().running.erase(this);
    }

    static inline const QString packageKit = QStringLiteral("org.freedesktop.PackageKit");
    static inline const QString transactionInterface =
        QStringLiteral("org.freedesktop.PackageKit.Transaction");
    static constexpr uint exitSuccess = 1;
    // How long PackageKit may take to answer a call (the transaction itself
    // has the time its caller gives).
    static constexpr int callTimeoutMs = 10000;

    // From any thread: the transactions under way give up (run() is false)
    // and later ones do not start. PackageKit itself finishes what it was
    // asked, so an installation under way is not broken off.
    static void stopAll() {
        const std::lock_guard lock(registry().mutex);
        registry().stopped = true;
        for (PackageKitTransaction* transaction : registry().running)
            QMetaObject::invokeMethod(&transaction->loop_, &QEventLoop::quit, Qt::QueuedConnection);
    }
    static bool stopped() {
        const std::lock_guard lock(registry().mutex);
        return registry().stopped;
    }
    // For tests, which stop and start again in one process.
    static void allowAgain() {
        const std::lock_guard lock(registry().mutex);
        registry().stopped = false;
    }

    bool run(const QString& method, const QList<QVariant>& arguments, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs + 2 * callTimeoutMs);
        QTimer::singleShot(int(deadline.remainingTime()), &loop_, &QEventLoop::quit);
        QDBusMessage create =
            QDBusMessage::createMethodCall(packageKit, QStringLiteral("/org/freedesktop/PackageKit"),
                                           packageKit, QStringLiteral("CreateTransaction"));
        const std::optional<QDBusMessage> created = answer(create, deadline);
        if (!created || created->type() != QDBusMessage::ReplyMessage || created->arguments().isEmpty())
            return false;
        path_ = created->arguments().first().value<QDBusObjectPath>().path();
        bus_.connect(packageKit, path_, transactionInterface, QStringLiteral("Package"), this,
                     SLOT(package(uint, QString, QString)));
        bus_.connect(packageKit, path_, transactionInterface, QStringLiteral("Finished"), this,
                     SLOT(finished(uint, uint)));
        QDBusMessage call = QDBusMessage::createMethodCall(packageKit, path_, transactionInterface, method);
        call.setArguments(arguments);
        const std::optional<QDBusMessage> started = answer(call, deadline);
        if (!started || started->type() != QDBusMessage::ReplyMessage)
            return false;
        waitUntil([this] { return done_; }, deadline);
        return done_ && exit_ == exitSuccess;
    }
    QStringList packageIDs;

private Q_SLOTS:
    void package(uint, const QString& id, const QString&) { packageIDs.append(id); }
    void finished(uint exit, uint) {
        exit_ = exit;
        done_ = true;
        loop_.quit();
    }

private:
    struct Registry {
        std::mutex mutex;
        std::set<PackageKitTransaction*> running;
        bool stopped = false;
    };
    static Registry& registry() {
        static Registry r;
        return r;
    }

    // Runs the loop until `ready`, the deadline or a stop; whether it is ready.
    template <typename Ready>
    bool waitUntil(Ready ready, const QDeadlineTimer& deadline) {
        while (!ready()) {
            if (stopped() || deadline.hasExpired())
                return false;
            loop_.exec();
        }
        return true;
    }

    std::optional<QDBusMessage> answer(const QDBusMessage& message, const QDeadlineTimer& deadline) {
        if (stopped())
            return std::nullopt;
        QDBusPendingCallWatcher watcher(bus_.asyncCall(message, callTimeoutMs));
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop_, &QEventLoop::quit);
        if (!waitUntil([&watcher] { return watcher.isFinished(); }, deadline))
            return std::nullopt;
        return watcher.reply();
    }

    QDBusConnection bus_;
    QString path_;
    QEventLoop loop_;
    bool done_ = false;
    uint exit_ = 0;
};

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

// One PackageKit transaction, run to its end on the calling thread: its
// Package signals collected, its exit code kept.
class PackageKitTransaction : public QObject {
    Q_OBJECT
public:
    explicit PackageKitTransaction(QDBusConnection bus) : bus_(std::move(bus)) {}

    static inline const QString packageKit = QStringLiteral("org.freedesktop.PackageKit");
    static inline const QString transactionInterface =
        QStringLiteral("org.freedesktop.PackageKit.Transaction");
    static constexpr uint exitSuccess = 1;

    bool run(const QString& method, const QList<QVariant>& arguments, int timeoutMs) {
        QDBusMessage create =
            QDBusMessage::createMethodCall(packageKit, QStringLiteral("/org/freedesktop/PackageKit"),
                                           packageKit, QStringLiteral("CreateTransaction"));
        const QDBusMessage created = bus_.call(create, QDBus::Block, 10000);
        if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
            return false;
        path_ = created.arguments().first().value<QDBusObjectPath>().path();
        bus_.connect(packageKit, path_, transactionInterface, QStringLiteral("Package"), this,
                     SLOT(package(uint, QString, QString)));
        bus_.connect(packageKit, path_, transactionInterface, QStringLiteral("Finished"), this,
                     SLOT(finished(uint, uint)));
        QDBusMessage call = QDBusMessage::createMethodCall(packageKit, path_, transactionInterface, method);
        call.setArguments(arguments);
        if (bus_.call(call, QDBus::Block, 10000).type() != QDBusMessage::ReplyMessage)
            return false;
        if (!done_) {
            QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
            loop_.exec();
        }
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
    QDBusConnection bus_;
    QString path_;
    QEventLoop loop_;
    bool done_ = false;
    uint exit_ = 0;
};

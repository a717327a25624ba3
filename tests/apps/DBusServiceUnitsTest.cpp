/*
 * Runs SystemdServiceUnits against a fake systemd manager over a real session bus. The fake sits
 * on a named connection of its own and owns systemd's bus name there, while the units object under
 * test calls through the default session connection. Each request runs on a worker while the main
 * thread keeps handling events, because the answer comes from the main thread and a blocking call
 * made there would wait for itself. The tests then compare what the calls return with the states
 * and the call log that the fake keeps.
 */
#include "platform/linux/SystemdServiceUnits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

// One row of the ListUnitFiles reply. The two strings travel in this order, so a list of rows has
// the D-Bus signature a(ss).
struct UnitFileState {
    QString path;
    QString state;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(UnitFileState)

namespace {

// The structure calls bind the two strings into one (ss) value; without them each row would go out
// as two loose strings.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitFileState& unit) {
    argument.beginStructure();
    argument << unit.path << unit.state;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order they were written. The fake only sends rows, but
// qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitFileState& unit) {
    argument.beginStructure();
    argument >> unit.path >> unit.state;
    argument.endStructure();
    return argument;
}

// A systemd manager played on the test's own session bus: unit files with
// their states, enabling and disabling them, and every call recorded.
class FakeManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Each path answers the call itself and returns true, which tells Qt the message is dealt
    // with. A method not named here gets an empty reply.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString method = message.member();
        const QList<QVariant> arguments = message.arguments();
        // Logged before any name is looked up, so refused requests show up too. An entry reads
        // like "EnableUnitFiles missing.service"; a call without arguments keeps the space after
        // its name.
        calls << method + u' ' + (arguments.isEmpty() ? QString() : names(arguments.first()).join(u','));
        QDBusMessage reply = message.createReply();
        if (method == QLatin1String("ListUnitFiles")) {
            QList<UnitFileState> list;
            // QMap walks its keys in sorted order, so backup.service comes before indexer.service,
            // and the listing test relies on that for its first row.
            for (auto it = states.begin(); it != states.end(); ++it)
                list.append({QStringLiteral("/etc/user/") + it.key(), it.value()});
            reply << QVariant::fromValue(list);
        } else if (method == QLatin1String("GetUnitFileState")) {
            const QString name = arguments.value(0).toString();
            if (!states.contains(name)) {
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), name));
                // Leaving here keeps the normal reply below from going out as a second answer to
                // the same call.
                return true;
            }
            reply << states.value(name);
        } else if (method == QLatin1String("EnableUnitFiles") ||
                   method == QLatin1String("DisableUnitFiles")) {
            const QStringList files = names(arguments.value(0));
            for (const QString& file : files) {
                if (!states.contains(file)) {
                    connection.send(message.createErrorReply(
                        QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), file));
                    return true;
                }
                // Only the Enable and Disable methods reach this line, so the first letter is
                // enough to tell them apart.
                states[file] =
                    method.startsWith(u'E') ? QStringLiteral("enabled") : QStringLiteral("disabled");
            }
            reply << true;
        } else if (method == QLatin1String("StartUnit") || method == QLatin1String("StopUnit")) {
            reply << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1")));
        }
        connection.send(reply);
        return true;
    }
    // Accepts a still marshalled array, a string list or a plain string. The last line gives at
    // least one entry: a value that yields no list falls back to its string form, which may be
    // empty.
    static QStringList names(const QVariant& value) {
        if (value.canConvert<QDBusArgument>()) {
            QStringList list;
            value.value<QDBusArgument>() >> list;
            return list;
        }
        return value.toStringList().isEmpty() ? QStringList{value.toString()} : value.toStringList();
    }

    QMap<QString, QString> states;
    QStringList calls;
};

class DBusServiceUnits : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of its CTest entry";
        // The row and the list of rows are registered separately, and both must be known before
        // the first reply, or the list cannot be marshalled.
        qDBusRegisterMetaType<UnitFileState>();
        qDBusRegisterMetaType<QList<UnitFileState>>();
        manager.states = {{QStringLiteral("backup.service"), QStringLiteral("enabled")},
                          {QStringLiteral("indexer.service"), QStringLiteral("disabled")}};
        ASSERT_TRUE(bus.isConnected());
        // Fails if another connection already owns the name, so the test stops instead of talking
        // to a different manager.
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.systemd1")));
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1"), &manager));
    }
    // Qt keeps named connections in a process-wide table; without this the next test's
    // connectToBus would get the old connection back.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd")); }
    // The manager answers on the main thread; the calls block a worker, as in the program.
    template <typename F> auto offMain(F f) {
        // The check is an EXPECT because this function returns a value, which an ASSERT does not
        // allow. After a timeout, result() still blocks until the call ends.
        auto future = QtConcurrent::run(f);
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 10000));
        return future.result();
    }

    FakeManager manager;
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-systemd"));
    SystemdServiceUnits units{QDBusConnection::sessionBus()};
};

TEST_F(DBusServiceUnits, ListsSwitchesAndReadsBackUnitFiles) {
    const auto listed = offMain([this] { return units.list(); });
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ(listed->at(0),
              (UnitFile{QStringLiteral("backup.service"), QStringLiteral("/etc/user/backup.service"),
                        QStringLiteral("enabled")}));

    EXPECT_TRUE(offMain([this] { return units.disable(QStringLiteral("backup.service")); }));
    EXPECT_EQ(offMain([this] { return units.state(QStringLiteral("backup.service")); }),
              QStringLiteral("disabled"));
    EXPECT_TRUE(offMain([this] { return units.enable(QStringLiteral("indexer.service")); }));
    EXPECT_EQ(manager.states.value(QStringLiteral("indexer.service")), QStringLiteral("enabled"));
    // Switching a unit on also starts it, and switching it off also stops it; the order of the
    // calls is not checked here.
    EXPECT_TRUE(manager.calls.contains(QStringLiteral("StartUnit indexer.service")));
    EXPECT_TRUE(manager.calls.contains(QStringLiteral("StopUnit backup.service")));

    // A unit the manager does not know fails, and nothing is started for it.
    manager.calls.clear();
    EXPECT_FALSE(offMain([this] { return units.enable(QStringLiteral("missing.service")); }));
    EXPECT_EQ(manager.calls, QStringList{QStringLiteral("EnableUnitFiles missing.service")});
    EXPECT_FALSE(offMain([this] { return units.state(QStringLiteral("missing.service")); }));
}

TEST_F(DBusServiceUnits, NoManagerMeansNothingListed) {
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
    // Qt closes a connection only when its last handle is gone, so the fixture's own handle is
    // replaced as well. Only then does the bus name lose its owner.
    bus = QDBusConnection(QString());
    EXPECT_FALSE(offMain([this] { return units.list(); }));
    EXPECT_FALSE(offMain([this] { return units.disable(QStringLiteral("backup.service")); }));
}

} // namespace

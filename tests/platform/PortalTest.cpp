/*
 * Tests the shortcut and screen-cast clients against a fake desktop portal on a private session
 * bus, and the text of the capture pipeline without any bus. A test first fills in what the fake
 * offers and answers, then starts a client; its calls travel over D-Bus to the fake, which records
 * them, replies with a request path and later sends the Response signal. Fake and client live in
 * the same process, so nothing moves unless waitFor() runs the event loop. Afterwards the test
 * inspects the recorded calls and the closed sessions.
 */
#include "platform/linux/CaptureDescription.h"
#include "platform/linux/PortalGlobalShortcuts.h"
#include "platform/linux/PortalScreenCapture.h"
#include "platform/linux/PortalScreenCast.h"
#include "support/FakeScreenCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// One entry of the shortcut lists in BindShortcuts, on the wire a structure of a string and a map,
// (sa{sv}).
struct WireShortcut {
    QString id;
    QVariantMap properties;
};
// One entry of the "streams" result of Start, on the wire (ua{sv}). The node must stay a quint32,
// as the integer type is part of the D-Bus signature.
struct WireStream {
    quint32 node = 0;
    QVariantMap properties;
};

// Qt needs both directions to register a type for D-Bus, and it derives the signature from what
// the writing operator emits. The order of the fields here must therefore match the reading
// operator below.
QDBusArgument& operator<<(QDBusArgument& a, const WireShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const WireStream& s) {
    a.beginStructure();
    a << s.node << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireStream& s) {
    a.beginStructure();
    a >> s.node >> s.properties;
    a.endStructure();
    return a;
}

} // namespace

// The macro specialises a Qt template and must stand at global scope, which is why the unnamed
// namespace is closed above and opened again below.
Q_DECLARE_METATYPE(WireShortcut)
Q_DECLARE_METATYPE(WireStream)

namespace {

// Returns true as soon as the condition holds, testing it before the first round of events, or
// false once the time is up. Several tests pass a condition that is never true, to let a fixed
// time go by and show that nothing more arrives.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The object the fake is registered at; request and session paths are built beneath it.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The desktop portal as xdg-desktop-portal answers, played from a
// connection of its own: every call that makes a request replies with the
// request's path and then sends its Response, as `answer` says.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    // One accepted call. Property reads, Close and refused calls are not recorded, so an empty
    // list means that no portal method got through.
    struct Call {
        QString member;
        QVariantList arguments;
        QVariantMap options; // the last argument
    };
    std::vector<Call> calls;
    QStringList closedSessions;
    // By method: the response code and results; unset methods answer 0 and
    // nothing.
    std::map<QString, std::pair<uint, QVariantMap>> answers;
    // The interfaces whose "version" the portal reports.
    QStringList offered;
    // Properties read ("version").
    int reads = 0;
    // Offered once a call to an interface not offered was refused: a portal
    // whose back-end was still starting.
    QStringList offeredAfterRefusal;
    // Counts calls to interfaces not offered. Refused property reads are not included.
    int refused = 0;
    int sessions = 0;

    // Copies the matching calls in the order they came, so a result stays valid while later calls
    // are added.
    std::vector<Call> callsOf(const QString& member) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.member == member)
                out.push_back(c);
        return out;
    }

    QString introspect(const QString&) const override { return {}; }

    // The order of the branches matters: property reads and Close are settled first, then calls to
    // interfaces not offered are refused, and only what is left is recorded and answered. Each
    // branch returns true, which tells Qt that the message has been dealt with.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        Q_UNUSED(connection);
        const QString member = message.member();
        if (message.interface() == u"org.freedesktop.DBus.Properties" && member == u"Get") {
            ++reads;
            const QString interface = message.arguments().value(0).toString();
            // An interface that is not offered fails already when its version is read, which is
            // how a client can tell without calling any of its methods.
            if (!offered.contains(interface)) {
                bus_.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
                return true;
            }
            bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        // Handled ahead of the check of offered interfaces, because Close belongs to the session
        // object's interface, which the tests never list. The message's path tells which session
        // is meant.
        if (member == u"Close") {
            closedSessions << message.path();
            bus_.send(message.createReply());
            return true;
        }
        if (!offered.contains(message.interface())) {
            ++refused;
            // The list is moved over and emptied, yet this call is still refused. With the screen
            // cast in it, the first call fails and a repeated one succeeds; with an empty list,
            // repeated calls go on failing.
            offered << std::exchange(offeredAfterRefusal, {});
            bus_.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        Call call{member, message.arguments(), {}};
        // Arguments arrive still packed as D-Bus data, so the option map has to be unpacked before
        // its tokens can be read.
        if (!call.arguments.isEmpty())
            call.options = qdbus_cast<QVariantMap>(call.arguments.last());
        calls.push_back(call);
        // This method answers directly with a descriptor and has no request or Response, so it
        // leaves before the common path below.
        if (member == u"OpenPipeWireRemote") {
            // A pipe is enough here, since the tests look only at whether the descriptor they
            // receive is open.
            int pipe[2];
            if (::pipe(pipe) != 0) {
                bus_.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("pipe")));
                return true;
            }
            // QDBusUnixFileDescriptor duplicates the descriptor it is given, so both ends of the
            // pipe can be closed right after the reply without harming the one being sent.
            bus_.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(pipe[0]))));
            ::close(pipe[0]);
            ::close(pipe[1]);
            return true;
        }
        QString sender = message.service();
        // Turns the caller's bus name into a path element as the portal does: ":1.42" loses its
        // colon and becomes "1_42". With the token "t" the request is then .../request/1_42/t, a
        // path the client can work out before it calls.
        sender.remove(0, 1).replace(u'.', u'_');
        const QString token = call.options.value(QStringLiteral("handle_token")).toString();
        const QString request = portalPath + QStringLiteral("/request/") + sender + u'/' + token;
        bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        // Both values are copies, so the session handle added below does not end up in the answers
        // kept for later calls.
        auto [code, results] = answers.count(member) ? answers[member] : std::pair<uint, QVariantMap>{0, {}};
        // A refused CreateSession makes no session, and lastSession keeps the one before. The
        // handle is sent as a plain string, although later calls pass the session as an object
        // path.
        if (member == u"CreateSession" && code == 0) {
            const QString session = portalPath + QStringLiteral("/session/") + sender + u'/' +
                                    call.options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), session);
            ++sessions;
            lastSession = session;
        }
        // Sending from the next turn of the event loop puts the Response after the method's reply.
        // The path, code and results are captured by value because they must outlive this call.
        QTimer::singleShot(0, [this, request, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            bus_.send(response);
        });
        return true;
    }

    // Sends the signal a desktop sends when a shortcut is pressed. The session goes with it, so a
    // test can also play another program's activation. The types are those of the wire format,
    // hence the unsigned 64-bit timestamp.
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                       QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        bus_.send(signal);
    }

    // Path of the newest session. A test that needs an older one must keep a copy before the
    // client opens another.
    QString lastSession;

private:
    // QDBusConnection is a shared handle, so this is the fixture's connection and not a further
    // one.
    QDBusConnection bus_;
};

// Plays the portal on the private session bus of dbus-run-session.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, but TearDown() still runs, which is why that one
        // checks for a missing peer.
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the platform_portal test";
        // Must come before any of these types is put into a message or taken out of one; Qt cannot
        // pack a type it has not been told about. The lists need registering separately from their
        // elements.
        qDBusRegisterMetaType<WireShortcut>();
        qDBusRegisterMetaType<QList<WireShortcut>>();
        qDBusRegisterMetaType<WireStream>();
        qDBusRegisterMetaType<QList<WireStream>>();
        // A named connection of its own gives the fake a bus name different from that of
        // sessionBus(), which the clients use, so their messages really cross the bus.
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")));
        ASSERT_TRUE(peer->isConnected());
        fake = std::make_unique<FakePortal>(*peer);
        // SubPath sends calls for every path beneath the portal's to the same object, so sessions
        // can be closed without registering each one.
        ASSERT_TRUE(peer->registerVirtualObject(portalPath, fake.get(), QDBusConnection::SubPath));
        // The name is claimed last: once a client can find the service, the object behind it is
        // already there to answer.
        ASSERT_TRUE(peer->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void TearDown() override {
        if (!peer)
            return;
        // The reverse of SetUp(): the object is taken off the bus before it is deleted, and the
        // fixture's handles are gone before the connection is dropped, leaving its name free for
        // the next test.
        peer->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        peer->unregisterObject(portalPath, QDBusConnection::UnregisterTree);
        fake.reset();
        peer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    std::unique_ptr<QDBusConnection> peer;
    std::unique_ptr<FakePortal> fake;
};

using State = GlobalShortcuts::State;

TEST_F(PortalTest, ShortcutsAreBoundInASessionAndItsActivationsArrive) {
    fake->offered << PortalGlobalShortcuts::interface;
    // Only one of the two shortcuts asked for is granted, and its trigger is worded differently
    // from the request, so the text checked below can only have come from the portal.
    QList<WireShortcut> granted{
        {QStringLiteral("record"), {{QStringLiteral("trigger_description"), "Ctrl+Alt+R"}}}};
    fake->answers[QStringLiteral("BindShortcuts")] = {
        0, {{QStringLiteral("shortcuts"), QVariant::fromValue(granted)}}};

    PortalGlobalShortcuts shortcuts(QDBusConnection::sessionBus());
    // Asked for before the portal has said it offers them.
    shortcuts.bind(
        {{QStringLiteral("record"), QStringLiteral("Start / stop recording"), QStringLiteral("CTRL+ALT+r")},
         {QStringLiteral("backdrop"), QStringLiteral("Backdrop"), QString()}});
    ASSERT_TRUE(waitFor([&] { return shortcuts.state() == State::bound; }));

    const auto binds = fake->callsOf(QStringLiteral("BindShortcuts"));
    ASSERT_EQ(binds.size(), 1u);
    // The first argument is the session, the second the list of shortcuts; the session must be the
    // one CreateSession has just handed out.
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(binds[0].arguments[0]).path(), fake->lastSession);
    const auto sent = qdbus_cast<QList<WireShortcut>>(binds[0].arguments[1]);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].id, QStringLiteral("record"));
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("description")).toString(), "Start / stop recording");
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("preferred_trigger")).toString(), "CTRL+ALT+r");
    // A shortcut without a wished-for key leaves the option out instead of sending an empty
    // string.
    EXPECT_FALSE(sent[1].properties.contains(QStringLiteral("preferred_trigger")));
    EXPECT_EQ(shortcuts.triggers().value(QStringLiteral("record")), QStringLiteral("Ctrl+Alt+R"));

    QStringList pressed;
    QObject::connect(&shortcuts, &GlobalShortcuts::activated, [&](const QString& id) { pressed << id; });
    // Another session's activation is not ours.
    fake->activate(portalPath + QStringLiteral("/session/1_99/other"), QStringLiteral("backdrop"));
    // Sent after the foreign one and with another id. When this press arrives the foreign signal
    // has normally been seen too, and the list would show it.
    fake->activate(fake->lastSession, QStringLiteral("record"));
    ASSERT_TRUE(waitFor([&] { return !pressed.isEmpty(); }));
    // Leaves time for a late or doubled activation before the list is compared.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(pressed, QStringList{QStringLiteral("record")});

    // A changed list goes into a new session; the old one is closed.
    const QString first = fake->lastSession;
    shortcuts.bind(
        {{QStringLiteral("record"), QStringLiteral("Start / stop recording"), QStringLiteral("CTRL+r")}});
    // Waits for the second BindShortcuts first, because the state may still read bound from the
    // first session and would prove nothing yet.
    ASSERT_TRUE(waitFor([&] { return fake->callsOf(QStringLiteral("BindShortcuts")).size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return shortcuts.state() == State::bound; }));
    EXPECT_NE(fake->lastSession, first);
    EXPECT_TRUE(waitFor([&] { return fake->closedSessions.contains(first); }));
    // The same list again binds nothing more.
    shortcuts.bind(
        {{QStringLiteral("record"), QStringLiteral("Start / stop recording"), QStringLiteral("CTRL+r")}});
    waitFor([] { return false; }, 200);
    EXPECT_EQ(fake->callsOf(QStringLiteral("BindShortcuts")).size(), 2u);
}

// Two different endings: unavailable when the portal lacks the interface, failed when it has the
// interface but the request was turned down.
TEST_F(PortalTest, ShortcutsThatArePassedOverOrNotOfferedSaySo) {
    {
        // The portal runs without the interface (an older desktop).
        PortalGlobalShortcuts shortcuts(QDBusConnection::sessionBus());
        shortcuts.bind({{QStringLiteral("record"), QStringLiteral("Record"), {}}});
        ASSERT_TRUE(waitFor([&] { return shortcuts.state() == State::unavailable; }));
        // Reading the version settles it, and no session is opened in vain.
        EXPECT_TRUE(fake->calls.empty());
    }
    fake->offered << PortalGlobalShortcuts::interface;
    fake->answers[QStringLiteral("BindShortcuts")] = {1, {}}; // the user declined
    PortalGlobalShortcuts shortcuts(QDBusConnection::sessionBus());
    shortcuts.bind({{QStringLiteral("record"), QStringLiteral("Record"), {}}});
    EXPECT_TRUE(waitFor([&] { return shortcuts.state() == State::failed; }));
}

// A desktop none of whose portal back-ends keeps shortcuts: the portal is
// not touched at all (that would start every back-end, the screen cast's too).
TEST_F(PortalTest, ShortcutsNoBackEndDeclaresAreUnavailableWithoutAskingThePortal) {
    fake->offered << PortalGlobalShortcuts::interface;
    // The second argument says that no back-end declares shortcuts. The fake offers them all the
    // same, so a client that asked anyway would be found out by the counts below.
    PortalGlobalShortcuts shortcuts(QDBusConnection::sessionBus(), false);
    EXPECT_EQ(shortcuts.state(), State::unavailable);
    shortcuts.bind({{QStringLiteral("record"), QStringLiteral("Record"), {}}});
    waitFor([] { return false; }, 200);
    EXPECT_EQ(shortcuts.state(), State::unavailable);
    // Even reading the version would reach the portal, so reads must stay at 0 as well as calls.
    EXPECT_EQ(fake->reads, 0);
    EXPECT_TRUE(fake->calls.empty());
}

// Checks the reading of .portal files: one counts if its [portal] group lists the shortcuts
// interface and its UseIn names one of the current desktops, or if it has no UseIn at all.
TEST(PortalShortcutsDeclared, OnlyABackEndListingThemForTheDesktopCounts) {
    const QByteArray wlr = "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.wlr\n"
                           "Interfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.ScreenCast;\n"
                           "UseIn=wlroots;sway;Wayfire;river;phosh;Hyprland;\n";
    const QByteArray kde = "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.kde\n"
                           "Interfaces=org.freedesktop.impl.portal.FileChooser;"
                           "org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.ScreenCast;\n"
                           "UseIn=KDE\n";
    const QByteArray anywhere = "[portal]\nDBusName=org.example.portal\n"
                                "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts\n";
    // The shortcuts interface stands in a foreign group while [portal] lists only printing, so a
    // search through the whole text would wrongly accept it.
    const QByteArray otherGroup = "[other]\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts\n"
                                  "[portal]\nDBusName=org.example.portal\nInterfaces=org.freedesktop.impl.portal.Print\n";
    struct Case {
        const char* name;
        std::map<QString, QByteArray> files;
        QStringList desktops;
        bool declared;
    };
    const std::vector<Case> cases{
        {"sway with the wlroots back-end", {{"wlr.portal", wlr}}, {"sway"}, false},
        {"the KDE back-end outside Plasma", {{"wlr.portal", wlr}, {"kde.portal", kde}}, {"sway"}, false},
        {"the KDE back-end in Plasma", {{"wlr.portal", wlr}, {"kde.portal", kde}}, {"KDE"}, true},
        {"desktops are matched without case", {{"kde.portal", kde}}, {"ubuntu", "kde"}, true},
        {"a back-end naming no desktop", {{"any.portal", anywhere}}, {}, true},
        {"only a [portal] group counts", {{"other.portal", otherGroup}}, {"sway"}, false},
        {"not a .portal file", {{"kde.portal.bak", kde}}, {"KDE"}, false},
        {"no back-ends", {}, {"KDE"}, false},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps the files of one from counting in the next.
        TempDir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        EXPECT_EQ(PortalGlobalShortcuts::declared(dir.path(), c.desktops), c.declared) << c.name;
    }
    // A directory that does not exist is treated like an empty one.
    EXPECT_FALSE(PortalGlobalShortcuts::declared(QStringLiteral("/nonexistent/portals"), {"KDE"}));
}

TEST_F(PortalTest, AScreenCastGivesTheStreamsNodeAndARemoteAndRestoresItsSourceNextTime) {
    fake->offered << PortalScreenCast::interface;
    QDBusArgument size;
    // The size inside a stream's properties is a structure of two integers, (ii). No type is
    // registered for it, so it is packed by hand.
    size.beginStructure();
    size << 1280 << 720;
    size.endStructure();
    const QList<WireStream> streams{{42, {{QStringLiteral("size"), QVariant::fromValue(size)}}}};
    fake->answers[QStringLiteral("Start")] = {0,
                                              {{QStringLiteral("streams"), QVariant::fromValue(streams)},
                                               {QStringLiteral("restore_token"), "again"}}};

    // The client makes its calls in turn, each waiting for the Response to the one before, and
    // reports through the callback once it has a stream and a descriptor or has given up.
    PortalScreenCast cast(QDBusConnection::sessionBus());
    std::optional<PortalScreenCast::Stream> got;
    bool done = false;
    cast.start(PortalScreenCast::monitor | PortalScreenCast::window, QString(),
               [&](std::optional<PortalScreenCast::Stream> stream, const QString&) {
                   got = stream;
                   done = true;
               });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->node, 42u);
    EXPECT_EQ(got->size, QSize(1280, 720));
    // F_GETFD fails with -1 on a closed descriptor, which makes it a test for being open that
    // changes nothing. It is used the other way round after stop().
    EXPECT_NE(fcntl(got->fd, F_GETFD), -1) << "the remote is open";
    EXPECT_EQ(cast.restoreToken(), QStringLiteral("again"));

    const auto select = fake->callsOf(QStringLiteral("SelectSources"));
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(select[0].arguments[0]).path(), fake->lastSession);
    // Both kinds of source are asked for, and the flags add up: monitor is 1 and window is 2,
    // giving 3. The second start below asks for a monitor alone and sends 1.
    EXPECT_EQ(select[0].options.value(QStringLiteral("types")).toUInt(), 3u);
    EXPECT_EQ(select[0].options.value(QStringLiteral("multiple")).toBool(), false);
    EXPECT_EQ(select[0].options.value(QStringLiteral("persist_mode")).toUInt(), 1u);
    // An empty token is left out. The option appears only in the second start, which passes the
    // token the first one was given.
    EXPECT_FALSE(select[0].options.contains(QStringLiteral("restore_token")));
    ASSERT_EQ(fake->callsOf(QStringLiteral("OpenPipeWireRemote")).size(), 1u);

    // The number is copied before stop(), to be tested once the client has given the descriptor
    // up.
    const int fd = got->fd;
    const QString session = fake->lastSession;
    cast.stop();
    // Checked before any more events run, so stop() has to close the descriptor itself. The
    // session's Close travels over the bus and is waited for.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "stop() closes the remote";
    EXPECT_TRUE(waitFor([&] { return fake->closedSessions.contains(session); }));

    done = false;
    // The same object can be started again after stop(), and it still has the token from its first
    // run.
    cast.start(PortalScreenCast::monitor, cast.restoreToken(),
               [&](std::optional<PortalScreenCast::Stream> stream, const QString&) {
                   got = stream;
                   done = true;
               });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(got);
    const auto again = fake->callsOf(QStringLiteral("SelectSources"));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].options.value(QStringLiteral("restore_token")).toString(), QStringLiteral("again"));
    EXPECT_EQ(again[1].options.value(QStringLiteral("types")).toUInt(), 1u);
}

TEST_F(PortalTest, ADeclinedScreenCastEndsTheSessionWithAReason) {
    fake->offered << PortalScreenCast::interface;
    // Creating the session and selecting sources succeed, as they have no answer set; the refusal
    // comes at Start, when a session is already open and has to be closed again.
    fake->answers[QStringLiteral("Start")] = {1, {}};
    PortalScreenCast cast(QDBusConnection::sessionBus());
    bool done = false;
    std::optional<PortalScreenCast::Stream> got;
    QString error;
    cast.start(PortalScreenCast::monitor, {},
               [&](std::optional<PortalScreenCast::Stream> s, const QString& e) {
                   got = s;
                   error = e;
                   done = true;
               });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(got);
    EXPECT_EQ(error, QStringLiteral("The screen was not shared"));
    // Without a shared stream there is no reason to ask for a remote.
    EXPECT_TRUE(fake->callsOf(QStringLiteral("OpenPipeWireRemote")).empty());
    EXPECT_TRUE(waitFor([&] { return fake->closedSessions.contains(fake->lastSession); }));
}

// The recorder's capture on a Wayland session: the segment waits for the
// portal, then records the shared stream through the media pipeline, at the
// stream's size where the portal tells it (even on both sides, as the
// encoder wants), else at the size asked for.
TEST_F(PortalTest, ARecordingSegmentRecordsTheSharedStreamAtItsSize) {
    struct Case {
        std::optional<QSize> streamSize;
        QSize recorded;
    };
    // Without a size from the portal the 1280x720 asked for is used. With 1513x982 the width is
    // rounded down to 1512 and the height, already even, stays.
    for (const Case& c : {Case{std::nullopt, QSize(1280, 720)}, Case{QSize(1513, 982), QSize(1512, 982)}}) {
        QVariantMap properties;
        if (c.streamSize) {
            QDBusArgument size;
            size.beginStructure();
            size << c.streamSize->width() << c.streamSize->height();
            size.endStructure();
            properties.insert(QStringLiteral("size"), QVariant::fromValue(size));
        }
        // The fake lives through both rounds, so the list is replaced here, not added to.
        fake->offered = {PortalScreenCast::interface};
        const QList<WireStream> streams{{57, properties}};
        fake->answers[QStringLiteral("Start")] = {0, {{QStringLiteral("streams"), QVariant::fromValue(streams)}}};
        // Stands in for the media pipeline and keeps the settings it was given; what the portal
        // contributed can be read from them.
        FakeScreenCapture inner;
        PortalScreenCapture capture(inner, QDBusConnection::sessionBus());
        CaptureSettings settings;
        settings.size = QSize(1280, 720);
        settings.microphone = true;
        TempDir dir;
        std::unique_ptr<CaptureSegment> segment = capture.record(settings, dir.file("a.mp4"), nullptr);
        ASSERT_TRUE(segment);
        bool started = false;
        bool finished = false;
        // Connected only after record() has returned. That is early enough because the portal's
        // answers need the event loop, which has not run yet.
        QObject::connect(segment.get(), &CaptureSegment::started, [&] { started = true; });
        QObject::connect(segment.get(), &CaptureSegment::finished, [&] { finished = true; });
        ASSERT_TRUE(waitFor([&] { return started; }));
        ASSERT_EQ(inner.requests.size(), 1u);
        EXPECT_EQ(inner.requests[0].pipewireNode, 57u);
        EXPECT_GE(inner.requests[0].pipewireFd, 0);
        // Settings that have nothing to do with the portal must pass through unchanged.
        EXPECT_TRUE(inner.requests[0].microphone);
        EXPECT_EQ(inner.requests[0].size, c.recorded);
        segment->finish();
        ASSERT_TRUE(waitFor([&] { return finished; }));
        // Finishing the segment also ends the portal session, so the desktop does not go on
        // sharing the screen.
        EXPECT_TRUE(waitFor([&] { return fake->closedSessions.contains(fake->lastSession); }));
    }
}

// A portal not yet ready at the first recording is asked once more; a user
// who declines is not asked again.
TEST_F(PortalTest, ARecordingAsksAPortalThatFailedOnceMore) {
    struct Case {
        QStringList offered;
        QStringList offeredAfterRefusal;
        uint startAnswer;
        bool records;
        size_t starts;
    };
    // The first portal refuses one call and then offers the interface, so the second attempt
    // records. The second refuses throughout, so Start is never reached. The third is ready but
    // the user declines, and the single Start shows that no second question was put.
    for (const Case& c : {Case{{}, {PortalScreenCast::interface}, 0, true, 1},
                          Case{{}, {}, 0, false, 0},
                          Case{{PortalScreenCast::interface}, {}, 1, false, 1}}) {
        // The fake is shared by all three rounds, so its record and count start again from
        // nothing.
        fake->calls.clear();
        fake->refused = 0;
        fake->offered = c.offered;
        fake->offeredAfterRefusal = c.offeredAfterRefusal;
        const QList<WireStream> streams{{57, {}}};
        // The stream is included even when the code is 1, so a client that ignored the code and
        // looked only at the results would start recording.
        fake->answers[QStringLiteral("Start")] = {c.startAnswer,
                                                  {{QStringLiteral("streams"), QVariant::fromValue(streams)}}};
        FakeScreenCapture inner;
        PortalScreenCapture capture(inner, QDBusConnection::sessionBus());
        TempDir dir;
        std::unique_ptr<CaptureSegment> segment = capture.record(CaptureSettings{}, dir.file("a.mp4"), nullptr);
        ASSERT_TRUE(segment);
        bool started = false;
        bool failed = false;
        QObject::connect(segment.get(), &CaptureSegment::started, [&] { started = true; });
        QObject::connect(segment.get(), &CaptureSegment::failed, [&] { failed = true; });
        ASSERT_TRUE(waitFor([&] { return started || failed; }));
        EXPECT_EQ(started, c.records);
        EXPECT_EQ(fake->callsOf(QStringLiteral("Start")).size(), c.starts);
        // One refusal for the first attempt and one for the repeat is the limit; a client that
        // kept trying would go beyond it.
        EXPECT_LE(fake->refused, 2) << "asked more than twice";
        if (started) {
            segment->finish();
            // Lets the closing messages be handled before the segment, the capture and the
            // directory go out of scope.
            waitFor([&] { return false; }, 50);
        }
    }
}

TEST(CaptureDescription, AStreamIsReadFromPipeWireAndTheXScreenFromItsArea) {
    CaptureSettings s;
    s.size = QSize(1920, 1080);
    s.framesPerSecond = 30;
    s.area = QRect(100, 50, 1920, 1080);
    const QString x = captureDescription(s);
    EXPECT_TRUE(x.startsWith("ximagesrc name=screen ")) << qPrintable(x);
    // The end coordinates are inclusive: 100 + 1920 - 1 = 2019 and 50 + 1080 - 1 = 1129. Without
    // the subtraction the picture would be a pixel too large each way.
    EXPECT_TRUE(x.contains("startx=100 starty=50 endx=2019 endy=1129")) << qPrintable(x);
    EXPECT_FALSE(x.contains("pipewiresrc"));

    // A descriptor and a node switch the source to PipeWire. The area is still set from above but
    // no X screen source may appear any more.
    s.pipewireFd = 9;
    s.pipewireNode = 42;
    s.systemAudio = true;
    const QString wayland = captureDescription(s);
    EXPECT_TRUE(wayland.startsWith("pipewiresrc name=screen fd=9 path=42 ")) << qPrintable(wayland);
    EXPECT_FALSE(wayland.contains("ximagesrc"));
    EXPECT_TRUE(wayland.contains("videorate ! video/x-raw,framerate=30/1")) << qPrintable(wayland);
    EXPECT_TRUE(wayland.contains("width=1920,height=1080"));
    EXPECT_TRUE(wayland.contains("pulsesrc name=system"));
    // Each sound source is added for its own setting: system audio is on and the microphone was
    // never asked for.
    EXPECT_FALSE(wayland.contains("name=mic"));
}

} // namespace

// A recording whose pipeline names an element the media framework lacks (its
// encoders are recommended, not required) says which package brings it.
TEST(CaptureDescription, AMissingElementNamesThePackageThatBringsIt) {
    CaptureSettings settings;
    settings.size = {1280, 720};
    // Needed for the test itself: the sound source and the sound encoder are checked for below, so
    // the pipeline must have sound in it.
    settings.microphone = true;
    const QString description = captureDescription(settings);
    const struct {
        const char* element;
        const char* package;
    } cases[] = {
        {"x264enc", "gstreamer1.0-plugins-ugly"},
        {"h264parse", "gstreamer1.0-plugins-bad"},
        {"avenc_aac", "gstreamer1.0-libav"},
        {"pulsesrc", "gstreamer1.0-pulseaudio"},
    };
    for (const auto& c : cases) {
        const QString element = QString::fromLatin1(c.element);
        // The space after the name makes sure a whole element is found and not the start of a
        // longer name. It also ties the table to the real pipeline, so an element no longer used
        // there fails here.
        EXPECT_TRUE(description.contains(element + u' ')) << c.element << " is in the pipeline";
        EXPECT_EQ(missingElementText(element),
                  QStringLiteral("Recording needs GStreamer's %1: install the package %2")
                      .arg(element, QLatin1String(c.package)));
    }
    // An element with no known package still gets a message naming it, but no advice on what to
    // install.
    EXPECT_EQ(missingElementText(QStringLiteral("frobsink")),
              QStringLiteral("Recording needs GStreamer's frobsink, which is not installed"));
}

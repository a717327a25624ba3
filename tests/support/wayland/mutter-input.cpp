// A pointer and a keyboard for a headless mutter, which has no devices of
// its own: made through its remote-desktop service on the session bus, as a
// remote-desktop client makes them. Driven by lines on standard input, each
// answered with "ok" once mutter has taken it (an error ends the program):
//   move X Y     the pointer to (X, Y) of the monitor
//   click X Y    there, then the left button pressed and let go
//   press / release   the left button
//   type TEXT    the text, one key after another
//   key NAME     the key of that key symbol (Return, Escape, ...) pressed
//                and let go
// Usage: mutter-input (DBUS_SESSION_BUS_ADDRESS names mutter's bus).
//
// Absolute motion needs a screen-cast stream, and so PipeWire; relative
// motion does not. The pointer is first pushed into the top-left corner,
// where mutter stops it, and from there each move is the difference to the
// last place: mutter does not accelerate a virtual device's motion.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QPoint>
#include <QString>
#include <QTextStream>

#include <xkbcommon/xkbcommon.h>

#include <cstdio>

namespace {

constexpr int leftButton = 0x110; // BTN_LEFT

class Session {
public:
    explicit Session(QDBusConnection bus) : bus(std::move(bus)) {}

    bool open(QString& error) {
        QDBusInterface service("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                               "org.gnome.Mutter.RemoteDesktop", bus);
        const QDBusReply<QDBusObjectPath> created = service.call("CreateSession");
        if (!created.isValid()) {
            error = created.error().message();
            return false;
        }
        session = std::make_unique<QDBusInterface>("org.gnome.Mutter.RemoteDesktop", created.value().path(),
                                                   "org.gnome.Mutter.RemoteDesktop.Session", bus);
        // The session's keyboard comes with its first key, which it loses:
        // a lone Shift first.
        return call(error, "Start") && key(XKB_KEY_Shift_L, error);
    }

    template <typename... Args> bool call(QString& error, const char* method, Args... args) {
        const QDBusMessage reply = session->call(QLatin1StringView(method), QVariant::fromValue(args)...);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            error = QStringLiteral("%1: %2").arg(QLatin1StringView(method), reply.errorMessage());
            return false;
        }
        return true;
    }

    bool moveTo(QPoint to, QString& error) {
        if (!homed) {
            if (!call(error, "NotifyPointerMotionRelative", -100000.0, -100000.0))
                return false;
            homed = true;
            at = {};
        }
        const QPoint by = to - at;
        if (by.isNull())
            return true;
        at = to;
        return call(error, "NotifyPointerMotionRelative", double(by.x()), double(by.y()));
    }
    bool button(bool down, QString& error) { return call(error, "NotifyPointerButton", leftButton, down); }
    bool key(xkb_keysym_t sym, QString& error) {
        return call(error, "NotifyKeyboardKeysym", uint(sym), true) &&
               call(error, "NotifyKeyboardKeysym", uint(sym), false);
    }

private:
    QDBusConnection bus;
    std::unique_ptr<QDBusInterface> session;
    bool homed = false;
    QPoint at;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fprintf(stderr, "mutter-input: no session bus\n");
        return 1;
    }
    Session session(bus);
    QString error;
    if (!session.open(error)) {
        fprintf(stderr, "mutter-input: no remote-desktop session: %s\n", qPrintable(error));
        return 1;
    }
    printf("ok\n");
    fflush(stdout);

    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(u' ');
        const QString verb = words.value(0);
        bool done = false;
        if ((verb == u"move" || verb == u"click") && words.size() == 3) {
            done = session.moveTo({words[1].toInt(), words[2].toInt()}, error);
            if (done && verb == u"click")
                done = session.button(true, error) && session.button(false, error);
        } else if (verb == u"press" || verb == u"release") {
            done = session.button(verb == u"press", error);
        } else if (verb == u"type") {
            done = true;
            for (const char32_t c : line.mid(5).toUcs4()) {
                if (!(done = session.key(xkb_utf32_to_keysym(c), error)))
                    break;
            }
        } else if (verb == u"key" && words.size() == 2) {
            const xkb_keysym_t sym = xkb_keysym_from_name(qPrintable(words[1]), XKB_KEYSYM_NO_FLAGS);
            done = sym != XKB_KEY_NoSymbol && session.key(sym, error);
            if (sym == XKB_KEY_NoSymbol)
                error = QStringLiteral("no key named ") + words[1];
        } else {
            error = QStringLiteral("cannot read: ") + line;
        }
        if (!done) {
            fprintf(stderr, "mutter-input: %s\n", qPrintable(error));
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}

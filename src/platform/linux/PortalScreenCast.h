#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// One screen shared through the desktop portal's screen cast: the portal
// (and the user, in its dialog) chooses a monitor or window, and PipeWire
// carries its frames.
class PortalScreenCast : public QObject {
    Q_OBJECT
public:
    // What the portal may offer the user.
    enum SourceType : uint { monitor = 1, window = 2 };

    struct Stream {
        int fd = -1;      // the PipeWire remote; owned by the cast, closed by stop()
        quint32 node = 0; // the stream's node on that remote
        QSize size;       // as the portal reports it; empty when it does not
    };
    using Done = std::function<void(std::optional<Stream> stream, const QString& error)>;

    explicit PortalScreenCast(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalScreenCast() override;

    // Opens a session and asks for one stream; `done` gets it, or the reason
    // there is none, on the main thread. `restoreToken` (from an earlier
    // cast) lets the portal share the same source without asking again.
    void start(uint sourceTypes, const QString& restoreToken, Done done);
    // Ends the session and closes the remote.
    void stop();

    // The token to pass to the next cast's start(); empty when the portal
    // gave none.
    QString restoreToken() const { return restoreToken_; }

    static const QString interface;
    // The reason given when the user declined to share.
    static const QString declined;

private:
    void fail(const QString& reason);
    void selectSources(uint sourceTypes, const QString& restoreToken);
    void startSession();
    void openRemote(quint32 node, QSize size);

    QDBusConnection bus_;
    QString session_;
    QString restoreToken_;
    int fd_ = -1;
    Done done_;
};

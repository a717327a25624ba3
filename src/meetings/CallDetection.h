#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct RecordingClient;

// A call found on the computer.
struct DetectedCall {
    QString bundleID; // the entry of the call-app table that matched
    QString appName;
    std::optional<QString> title;
    bool operator==(const DetectedCall&) const = default;
};

// One entry of the call-app table: its identity, the program names that
// carry it on Linux (binary or window class prefixes, lower case) and the
// name to show.
struct CallApp {
    QString bundleID;
    QStringList programs;
    QString name;
};

namespace CallDetection {

// In the order that decides which app wins when several record at once.
const QList<CallApp>& table();

// The table entry whose program a client's binary name starts with.
std::optional<CallApp> matchProgram(const QString& binary);

// The call among the recording clients (this process left out): the first
// table entry that any client matches. `titles`, when given, lists the
// window names of that client's program, front to back.
std::optional<DetectedCall>
detect(const QList<RecordingClient>& clients, qint64 ownPid,
       const std::function<QStringList(const RecordingClient&, const CallApp&)>& titles);

// The meeting title the window names give, front to back; nothing when no
// rule matches.
std::optional<QString> callTitle(const QStringList& windowNames);

} // namespace CallDetection

/*
 * Works out which call app is recording audio and what its meeting is called. detect() walks the
 * fixed app table against the recording clients, using the same prefix rule as matchProgram(), and
 * stops at the first hit. For that hit alone it asks the caller for window names, which
 * callTitle() turns into a title.
 */
#include "meetings/CallDetection.h"

#include "platform/AudioCapture.h"

#include <QRegularExpression>

namespace CallDetection {

const QList<CallApp>& table() {
    // Built once on first use; callers share this one list by reference. Prefixes are compared
    // with lower-cased names, so one containing a capital could not match, and an empty one would
    // match any binary.
    static const QList<CallApp> apps{
        {"us.zoom.xos", {"zoom"}, "Zoom"},
        {"com.microsoft.teams", {"teams"}, "Microsoft Teams"},
        {"com.tinyspeck.slackmacgap", {"slack"}, "Slack"},
        {"com.apple.FaceTime", {}, "FaceTime"},
        {"com.cisco.webexmeetingsapp", {"webex"}, "Webex"},
        {"Cisco-Systems.Spark", {"ciscocollabhost"}, "Webex"},
        {"com.hnc.Discord", {"discord"}, "Discord"},
        {"net.whatsapp.WhatsApp", {"whatsapp"}, "WhatsApp"},
        {"com.google.Chrome", {"chrome", "google-chrome", "chromium"}, "Google Chrome"},
        {"com.apple.Safari", {"epiphany"}, "Web"},
        {"company.thebrowser.Browser", {}, "Arc"},
        {"company.thebrowser.dia", {}, "Dia"},
        {"com.microsoft.edgemac", {"msedge", "microsoft-edge"}, "Microsoft Edge"},
        {"org.mozilla.firefox", {"firefox"}, "Firefox"},
        {"com.brave.Browser", {"brave"}, "Brave"},
        {"com.vivaldi.Vivaldi", {"vivaldi"}, "Vivaldi"},
        {"com.operasoftware.Opera", {"opera"}, "Opera"},
        {"app.zen-browser.zen", {"zen"}, "Zen"},
    };
    return apps;
}

namespace {

bool matches(const CallApp& app, const QString& binary) {
    const QString lower = binary.toLower();
    // An entry without programs matches nothing here. "google-chrome-stable" matches through the
    // prefix "google-chrome".
    for (const QString& program : app.programs)
        if (lower.startsWith(program))
            return true;
    return false;
}

} // namespace

std::optional<CallApp> matchProgram(const QString& binary) {
    for (const CallApp& app : table())
        if (matches(app, binary))
            return app;
    return std::nullopt;
}

std::optional<DetectedCall>
detect(const QList<RecordingClient>& clients, qint64 ownPid,
       const std::function<QStringList(const RecordingClient&, const CallApp&)>& titles) {
    // The table is the outer loop so that its order decides, not the order of the clients: if
    // Firefox comes before Zoom among the clients, Zoom is still returned.
    for (const CallApp& app : table()) {
        for (const RecordingClient& client : clients) {
            // A pid of 0 is not taken for this process, even when ownPid is 0 as well.
            if (client.pid != 0 && client.pid == ownPid)
                continue;
            if (!matches(app, client.binary))
                continue;
            DetectedCall call{app.bundleID, app.name.isEmpty() ? QStringLiteral("a call app") : app.name,
                              std::nullopt};
            if (titles)
                call.title = callTitle(titles(client, app));
            return call;
        }
    }
    return std::nullopt;
}

std::optional<QString> callTitle(const QStringList& windowNames) {
    static const QRegularExpression code(QStringLiteral("^[a-z]{3}-[a-z]{4}-[a-z]{3}$"));
    const QString meet = QStringLiteral("Meet - ");
    const QString meetDash = QStringLiteral("Meet \u2013 ");
    const QString teams = QStringLiteral(" | Microsoft Teams");
    for (const QString& name : windowNames) {
        if (name.startsWith(meet) || name.startsWith(meetDash)) {
            // Both prefixes are seven characters long, so one offset fits either. "Meet - Weekly
            // sync - Google Chrome" gives "Weekly sync", while "Meet - abc-defg-hij - Google
            // Chrome" holds just a code and gives the generic name.
            const QStringList pieces = name.mid(meet.size()).split(QStringLiteral(" - "), Qt::SkipEmptyParts);
            const QString first = pieces.isEmpty() ? QString() : pieces.first();
            if (code.match(first).hasMatch() || first.isEmpty())
                return QStringLiteral("Google Meet call");
            return first;
        }
        if (name.contains(QLatin1String("Zoom Meeting")))
            return QStringLiteral("Zoom meeting");
        // "Weekly sync | Microsoft Teams" gives "Weekly sync".
        if (const qsizetype at = name.indexOf(teams); at >= 0)
            return name.left(at);
    }
    return std::nullopt;
}

} // namespace CallDetection

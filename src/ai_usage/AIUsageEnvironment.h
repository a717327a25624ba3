#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class Clock;
class ForeignSecrets;
class TerminalLauncher;
class UserDefaults;

// Where the AI usage tool looks: the user's home, its own folder, the other
// tools' folders, the services' base addresses, and the platform services it
// uses. Tests point every part at temporary folders and a local server.
struct AIUsageEnvironment {
    QString home;
    // ~/.local/share/Jorv: the accounts and status-line files. It does not
    // follow the data file when that is moved elsewhere.
    QString dataDirectory;
    // $CODEX_HOME, else ~/.codex.
    QString codexHome;
    // The private runtime folder, for the sign-in script.
    QString runtimeDirectory;
    QUrl claudeBase;
    QUrl codexBase;
    const Clock* clock = nullptr;
    // Reached on first need only (the keyring library loads then).
    std::function<ForeignSecrets&()> secrets;
    TerminalLauncher* terminal = nullptr;
    // Set when requests under way should end (the monitor goes away).
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);

    QString claudeSettingsPath() const { return home + QStringLiteral("/.claude/settings.json"); }
    QString claudeAccountPath() const { return home + QStringLiteral("/.claude.json"); }
    QString dataFile(const QString& name) const { return dataDirectory + u'/' + name; }

    // The user's: base addresses from the settings "ai.claudeBaseURL" and
    // "ai.codexBaseURL" when set.
    static AIUsageEnvironment system(const Clock& clock, const UserDefaults& defaults);
};

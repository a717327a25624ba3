#pragma once

#include "ai_usage/AIUsageEnvironment.h"
#include "ai_usage/AIUsageRecords.h"

#include <QJsonObject>

#include <optional>

class ClaudeAPI;

// The status-line hook: a small script set as Claude Code's "statusLine"
// command that saves the plan limits from its input and then runs the user's
// own status-line command. Only the "statusLine" member of Claude Code's
// settings is ever changed.
namespace ClaudeStatusLine {

inline const QString unreadableSettings =
    QStringLiteral("Couldn't read ~/.claude/settings.json. Is it valid JSON?");
inline const QString scriptName = QStringLiteral("claude-statusline.sh");
inline const QString limitsName = QStringLiteral("claude-rate-limits.json");
inline const QString previousName = QStringLiteral("claude-statusline-previous.json");

// s in single quotes for a POSIX shell.
QString shellQuote(const QString& s);

// The settings object; an empty one when the file does not exist; nothing
// when it exists but cannot be read or is not a JSON object.
std::optional<QJsonObject> readSettings(const AIUsageEnvironment& env);
// An error text, or nothing on success.
std::optional<QString> writeSettings(const AIUsageEnvironment& env, const QJsonObject& settings);

// The entry's command: the script's path quoted for the shell that runs it.
QString hookCommand(const AIUsageEnvironment& env);
QString hookScript(const QString& limitsPath, const QString& next);

// Each gives an error text, or nothing on success.
std::optional<QString> install(const AIUsageEnvironment& env);

enum class Removal { restored, leftAsEdited };
struct RemoveResult {
    std::optional<Removal> done; // none: failed with `error`
    QString error;
};
// Restores the user's previous entry only while the entry is still the
// hook's; an entry the user changed since is left as it is.
RemoveResult remove(const AIUsageEnvironment& env);

bool isInstalled(const AIUsageEnvironment& env);
std::optional<ProviderUsage> readLimits(const AIUsageEnvironment& env);

// Writes the sign-in script into the runtime folder and opens it in a
// terminal; an error text, or nothing.
QString signInScript();
std::optional<QString> openClaudeSignIn(const AIUsageEnvironment& env);

} // namespace ClaudeStatusLine

namespace ClaudeUsage {

inline const QString waitingText =
    QStringLiteral("Waiting for Claude Code. Your limits show up after your next message in `claude`.");

// The plan from Claude Code's account file, for display.
std::optional<QString> claudePlan(const AIUsageEnvironment& env);

// Where the Claude card's figures come from on a refresh: fresh status-line
// figures, else the live client when `keychain` allows it, else older
// status-line figures.
ProviderState fetch(const AIUsageEnvironment& env, ClaudeAPI& api, bool keychain,
                    const std::optional<QString>& account, const QDateTime& since);

} // namespace ClaudeUsage

#include "ai_usage/ClaudeStatusLine.h"

#include "ai_usage/ClaudeAPI.h"
#include "ai_usage/ClaudeLimits.h"
#include "platform/Clock.h"
#include "platform/PrivateFile.h"
#include "platform/TerminalLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimeZone>

namespace ClaudeStatusLine {

namespace {

QString scriptPath(const AIUsageEnvironment& env) {
    return env.dataFile(scriptName);
}

// A file of ours gets its `permissions` before its first byte; the file of
// another program (no permissions given) keeps the mode it has.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes,
                                       std::optional<QFileDevice::Permissions> permissions = std::nullopt) {
    QSaveFile file(path);
    if (permissions ? !privateFile::open(file, *permissions) : !file.open(QIODevice::WriteOnly))
        return file.errorString().isEmpty() ? QStringLiteral("Couldn't write ") + path : file.errorString();
    file.write(bytes);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

const QFileDevice::Permissions ownScript = privateFile::fileMode | QFileDevice::ExeOwner;

std::optional<QString> savedCommand(const AIUsageEnvironment& env) {
    const auto previous = readJsonObject(env.dataFile(previousName));
    if (previous && previous->value("command").isString())
        return previous->value("command").toString();
    return std::nullopt;
}

bool isOurs(const AIUsageEnvironment& env, const QJsonValue& entry) {
    if (!entry.isObject() || !entry.toObject().value("command").isString())
        return false;
    const QString command = entry.toObject().value("command").toString();
    return command == hookCommand(env) || command.contains(scriptPath(env));
}

} // namespace

QString shellQuote(const QString& s) {
    QString quoted = s;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

std::optional<QJsonObject> readSettings(const AIUsageEnvironment& env) {
    const QString path = env.claudeSettingsPath();
    if (!QFileInfo::exists(path))
        return QJsonObject();
    return readJsonObject(path);
}

std::optional<QString> writeSettings(const AIUsageEnvironment& env, const QJsonObject& settings) {
    if (!QDir().mkpath(QFileInfo(env.claudeSettingsPath()).path()))
        return QStringLiteral("Couldn't create ~/.claude");
    return writeAtomically(env.claudeSettingsPath(), QJsonDocument(settings).toJson(QJsonDocument::Indented));
}

QString hookCommand(const AIUsageEnvironment& env) {
    // Claude Code hands the command to a shell: the path is one word there,
    // whatever spaces, quotes or $(...) it holds.
    return shellQuote(scriptPath(env));
}

QString hookScript(const QString& limitsPath, const QString& next) {
    return QStringLiteral(
               "#!/bin/sh\n"
               "# Written by Jorv. Saves Claude Code's plan limits for the notch, then runs your own "
               "status line.\n"
               "# Remove it from Jorv (AI usage \u2192 Disconnect) and your previous status line comes "
               "back.\n"
               "input=$(cat)\n") +
           QStringLiteral("out=") + shellQuote(limitsPath) + u'\n' +
           QStringLiteral(
               "(umask 077; printf '%s' \"$input\" | jq -ce '.rate_limits | objects' >\"$out.tmp\" 2>/dev/null) && "
               "mv -f \"$out.tmp\" \"$out\"\n") +
           QStringLiteral("NEXT=") + shellQuote(next) + u'\n' +
           QStringLiteral("[ -n \"$NEXT\" ] && printf '%s' \"$input\" | /bin/sh -c \"$NEXT\"\n"
                          "exit 0\n");
}

std::optional<QString> install(const AIUsageEnvironment& env) {
    auto settings = readSettings(env);
    if (!settings)
        return unreadableSettings;
    if (!privateFile::makeFolder(env.dataDirectory))
        return QStringLiteral("Couldn't create ") + env.dataDirectory;
    const QJsonValue current = settings->value("statusLine");
    const QJsonObject entry = current.toObject();
    const bool isObject = current.isObject();
    const bool hasCommand = isObject && entry.value("command").isString();
    const bool ours = isOurs(env, current);
    // The user's own command (d), or the one saved at an earlier install.
    QString next;
    if (hasCommand && !ours)
        next = entry.value("command").toString();
    else
        next = savedCommand(env).value_or(QString());
    if (isObject && !ours) {
        if (auto error = writeAtomically(env.dataFile(previousName),
                                         QJsonDocument(entry).toJson(QJsonDocument::Compact), privateFile::fileMode))
            return error;
    }
    if (auto error =
            writeAtomically(scriptPath(env), hookScript(env.dataFile(limitsName), next).toUtf8(), ownScript))
        return error;
    QJsonObject hook{{"type", "command"}, {"command", hookCommand(env)}};
    if (isObject && entry.contains("padding"))
        hook.insert("padding", entry.value("padding"));
    settings->insert("statusLine", hook);
    return writeSettings(env, *settings);
}

RemoveResult remove(const AIUsageEnvironment& env) {
    auto settings = readSettings(env);
    if (!settings)
        return {std::nullopt, unreadableSettings};
    Removal done = Removal::leftAsEdited;
    if (isOurs(env, settings->value("statusLine"))) {
        if (const auto previous = readJsonObject(env.dataFile(previousName)))
            settings->insert("statusLine", *previous);
        else
            settings->remove("statusLine");
        if (auto error = writeSettings(env, *settings))
            return {std::nullopt, *error};
        done = Removal::restored;
    }
    for (const QString& name : {scriptName, limitsName, previousName})
        QFile::remove(env.dataFile(name));
    return {done, {}};
}

bool isInstalled(const AIUsageEnvironment& env) {
    const auto settings = readSettings(env);
    return settings && isOurs(env, settings->value("statusLine")) && QFileInfo::exists(scriptPath(env));
}

std::optional<ProviderUsage> readLimits(const AIUsageEnvironment& env) {
    const QString path = env.dataFile(limitsName);
    const auto object = readJsonObject(path);
    if (!object)
        return std::nullopt;
    const QDateTime now = env.clock->now();
    const auto windows = ClaudeUsage::parseUsage(*object, QStringLiteral("used_percentage"), now);
    if (windows.isEmpty())
        return std::nullopt;
    const QDateTime modified = QFileInfo(path).lastModified().toUTC();
    return ProviderUsage{ClaudeUsage::claudePlan(env), windows, modified.isValid() ? modified : now,
                         ProviderUsage::Source::statusLine};
}

QString signInScript() {
    return QStringLiteral(
        "#!/bin/sh -l\n"
        "clear\n"
        "echo \"Signing the claude command line in for tallyo\u2026\"\n"
        "echo\n"
        "claude auth login || { echo; echo \"Couldn't run claude. Is Claude Code installed?\"; }\n"
        "echo\n"
        "echo \"Done? Switch back to tallyo and tap Try again. You can close this window.\"");
}

std::optional<QString> openClaudeSignIn(const AIUsageEnvironment& env) {
    const QString dir = env.runtimeDirectory.isEmpty() ? QDir::tempPath() : env.runtimeDirectory;
    const QString path = dir + QStringLiteral("/jorv-claude-login.command");
    if (auto error =
            writeAtomically(path, signInScript().toUtf8(), ownScript))
        return error;
    if (!env.terminal || !env.terminal->openScript(path))
        return QStringLiteral("Couldn't open a terminal. Run claude auth login in one yourself.");
    return std::nullopt;
}

} // namespace ClaudeStatusLine

namespace ClaudeUsage {

std::optional<QString> claudePlan(const AIUsageEnvironment& env) {
    const std::optional<QJsonObject> account = readJsonObject(env.claudeAccountPath());
    if (!account)
        return std::nullopt;
    const QJsonValue type = account->value("oauthAccount")
                                .toObject()
                                .value("organizationType");
    if (!type.isString())
        return std::nullopt;
    const QString t = type.toString();
    QString n = t;
    n.remove(QStringLiteral("claude_"));
    if (n.isEmpty() || (n == t && t.contains(u'_')))
        return std::nullopt;
    n[0] = n[0].toUpper();
    return n;
}

ProviderState fetch(const AIUsageEnvironment& env, ClaudeAPI& api, bool keychain,
                    const std::optional<QString>& account, const QDateTime& since) {
    auto limits = ClaudeStatusLine::readLimits(env);
    if (limits && limits->asOf.value_or(distantPast()) < since)
        limits.reset();
    const QDateTime now = env.clock->now();
    if (limits && limits->asOf && limits->asOf->msecsTo(now) < 300'000)
        return ProviderState::ok(*limits);
    if (keychain) {
        const ProviderState state = api.fetch(account);
        if (state.is(ProviderState::Kind::ok))
            return state;
        if (limits)
            return ProviderState::ok(*limits);
        if (state.is(ProviderState::Kind::signedOut))
            return state;
        if (const auto good = api.lastGood())
            return ProviderState::ok(*good);
        return state;
    }
    if (limits)
        return ProviderState::ok(*limits);
    return ProviderState::failed(waitingText);
}

} // namespace ClaudeUsage

#include "ai_usage/AIUsageEnvironment.h"

#include "platform/ForeignSecrets.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QUrl setting(const UserDefaults& defaults, const QString& key, const QString& fallback) {
    if (const auto value = defaults.object(key); value && !value->toString().isEmpty())
        return QUrl(value->toString());
    return QUrl(fallback);
}

} // namespace

AIUsageEnvironment AIUsageEnvironment::system(const Clock& clock, const UserDefaults& defaults) {
    AIUsageEnvironment e;
    e.home = QDir::homePath();
    e.dataDirectory =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Jorv");
    const QString codex = qEnvironmentVariable("CODEX_HOME");
    e.codexHome = qEnvironmentVariableIsSet("CODEX_HOME") ? codex : e.home + QStringLiteral("/.codex");
    e.runtimeDirectory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    e.claudeBase =
        setting(defaults, QStringLiteral("ai.claudeBaseURL"), QStringLiteral("https://api.anthropic.com"));
    e.codexBase = setting(defaults, QStringLiteral("ai.codexBaseURL"), QStringLiteral("https://chatgpt.com"));
    e.clock = &clock;
    e.secrets = []() -> ForeignSecrets& { return ForeignSecrets::system(); };
    e.terminal = &TerminalLauncher::system();
    return e;
}

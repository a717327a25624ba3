#pragma once

#include "ai_usage/AIUsageEnvironment.h"
#include "support/FakeForeignSecrets.h"
#include "support/FakeTerminalLauncher.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

// A temporary home with the other tools' folders, a manual clock, a fake
// keyring and terminal, and a local server playing both services.
struct AIUsageFixture {
    TempDir home;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    FakeForeignSecrets secrets;
    FakeTerminalLauncher terminal;
    LocalHttpServer server;

    AIUsageFixture() { EXPECT_TRUE(server.listen()); }

    AIUsageEnvironment env() {
        AIUsageEnvironment e;
        e.home = home.path();
        e.dataDirectory = home.path() + QStringLiteral("/.local/share/Jorv");
        e.codexHome = home.path() + QStringLiteral("/.codex");
        e.runtimeDirectory = home.path() + QStringLiteral("/run");
        QDir().mkpath(e.runtimeDirectory);
        e.claudeBase = server.url();
        e.codexBase = server.url();
        e.clock = &clock;
        FakeForeignSecrets* fake = &secrets;
        e.secrets = [fake]() -> ForeignSecrets& { return *fake; };
        e.terminal = &terminal;
        return e;
    }

    QString write(const QString& relative, const QByteArray& bytes) {
        const QString path = home.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& relative) const { return home.read(relative); }
    QJsonObject readObject(const QString& relative) const {
        return QJsonDocument::fromJson(home.read(relative)).object();
    }

    // Claude Code's credentials file with a token that expires at `expires`
    // (Unix seconds), or none.
    void claudeCredentials(const QByteArray& token, std::optional<qint64> expires,
                           const QByteArray& plan = "max") {
        QByteArray json =
            "{\"claudeAiOauth\":{\"accessToken\":\"" + token + "\",\"subscriptionType\":\"" + plan + "\"";
        if (expires)
            json += ",\"expiresAt\":" + QByteArray::number(*expires);
        write(QStringLiteral(".claude/.credentials.json"), json + "}}");
    }
};

// Runs `f` on a thread of its own while this thread's event loop serves the
// local server; the result of `f`.
template <class F> auto onWorker(F f) -> decltype(f()) {
    std::optional<decltype(f())> result;
    QThread* thread = QThread::create([&] { result = f(); });
    thread->start();
    widgettest::spinUntil([&] { return thread->isFinished(); }, 60'000);
    thread->wait();
    delete thread;
    return *result;
}
